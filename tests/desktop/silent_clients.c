/* Connects to the socket of the program that holds a data folder every few milliseconds and sends nothing, keeping
   every connection, until it is ended; prints a line for each connection made.
   usage: vestrand_silent_clients <data folder> <milliseconds between connections> */
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: vestrand_silent_clients <data folder> <milliseconds between connections>\n");
    return 2;
  }
  struct stat folder;
  if (stat(argv[1], &folder) != 0) {
    perror(argv[1]);
    return 1;
  }
  /* The program names its socket after the folder's identity, in the abstract namespace. */
  char name[96];
  int length = snprintf(name, sizeof name, "dk.vestrand.app/%llu/%llu", (unsigned long long)folder.st_dev,
                        (unsigned long long)folder.st_ino);
  struct sockaddr_un address;
  memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  memcpy(address.sun_path + 1, name, (size_t)length);
  socklen_t size = (socklen_t)(offsetof(struct sockaddr_un, sun_path) + 1 + (size_t)length);
  long pause = atol(argv[2]);
  struct timespec wait = {pause / 1000, (pause % 1000) * 1000000L};
  setvbuf(stdout, NULL, _IOLBF, 0);
  for (;;) {
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (s >= 0 && connect(s, (const struct sockaddr*)&address, size) == 0) {
      printf("connected\n");
    } else if (s >= 0) {
      close(s);
    }
    nanosleep(&wait, NULL);
  }
}
