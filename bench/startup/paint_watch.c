// Starts a program and reports how long it took from exec until its window first shows painted
// content: a region at the window's centre that is no longer one flat colour.
//   paint_watch <timeout ms> <program> [arguments...]
// Prints the milliseconds, or "timeout"; the program is ended afterwards. Needs $DISPLAY (Xvfb).
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "window_watch.h"

// Painted: more than one in 200 pixels of the central region differs from its first pixel.
static int painted(Display* display, const XWindowAttributes* window) {
  const int width = 480, height = 320;
  XImage* image = watch_window_centre(display, window, width, height);
  if (!image) return 0;
  unsigned long first = XGetPixel(image, 0, 0);
  long differing = 0;
  for (int row = 0; row < height; row++)
    for (int column = 0; column < width; column++) differing += XGetPixel(image, column, row) != first;
  XDestroyImage(image);
  return differing * 200 > (long)width * height;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: paint_watch <timeout ms> <program> [arguments...]\n");
    return 2;
  }
  double timeout = atof(argv[1]);
  Display* display = watch_open_display();
  if (!display) {
    fprintf(stderr, "paint_watch: no X display\n");
    return 2;
  }
  double start = watch_now_ms();
  pid_t child = fork();
  if (child == 0) {
    // The program's output would hold our own output open after we are done.
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    // Its own process group, so its helper processes end with it.
    setpgid(0, 0);
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  double result = -1;
  while (watch_now_ms() - start < timeout) {
    XWindowAttributes window = {0};
    if (watch_main_window(display, &window) && painted(display, &window)) {
      result = watch_now_ms() - start;
      break;
    }
    int status;
    if (waitpid(child, &status, WNOHANG) == child) break;
    usleep(1000);
  }
  if (result >= 0) printf("%.1f\n", result);
  else printf("timeout\n");
  fflush(stdout);
  kill(-child, SIGTERM);
  for (int i = 0; i < 50 && waitpid(child, NULL, WNOHANG) == 0; i++) usleep(100000);
  kill(-child, SIGKILL);
  waitpid(child, NULL, 0);
  XCloseDisplay(display);
  return result >= 0 ? 0 : 1;
}
