// Releases mouse button 1 and reports how long the screen took to show it: the milliseconds from the release until
// a region of the screen first differs from what it showed just before.
//   screen_change <x> <y> <width> <height> <timeout ms>
// Prints the milliseconds, or "timeout". Needs $DISPLAY (Xvfb) with the XTest extension.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// Reads the region through shared memory where the server offers it: a plain XGetImage of a card's region costs Xvfb
// about 10 ms (its reply crosses the socket in pieces), which coarsens the figure and holds back the program's drawing.
typedef struct {
  Display* display;
  int x, y, width, height;
  XShmSegmentInfo segment;
  int shared;
  XImage* image;
} Reader;

static void open_shared(Reader* reader) {
  if (!XShmQueryExtension(reader->display)) return;
  int screen = DefaultScreen(reader->display);
  XImage* image = XShmCreateImage(reader->display, DefaultVisual(reader->display, screen),
                                  (unsigned)DefaultDepth(reader->display, screen), ZPixmap, NULL, &reader->segment,
                                  (unsigned)reader->width, (unsigned)reader->height);
  if (!image) return;
  reader->segment.shmid = shmget(IPC_PRIVATE, (size_t)image->bytes_per_line * image->height, IPC_CREAT | 0600);
  if (reader->segment.shmid < 0) {
    XDestroyImage(image);
    return;
  }
  reader->segment.shmaddr = image->data = shmat(reader->segment.shmid, NULL, 0);
  reader->segment.readOnly = False;
  XShmAttach(reader->display, &reader->segment);
  XSync(reader->display, False);
  // Removed once both sides let go, even if this process is killed.
  shmctl(reader->segment.shmid, IPC_RMID, NULL);
  reader->image = image;
  reader->shared = 1;
}

// Refreshes reader->image with the region as the screen shows it now; false when it cannot be read.
static int read_region(Reader* reader) {
  if (reader->shared)
    return XShmGetImage(reader->display, DefaultRootWindow(reader->display), reader->image, reader->x, reader->y,
                        AllPlanes);
  if (reader->image) XDestroyImage(reader->image);
  reader->image = XGetImage(reader->display, DefaultRootWindow(reader->display), reader->x, reader->y,
                            (unsigned)reader->width, (unsigned)reader->height, AllPlanes, ZPixmap);
  return reader->image != NULL;
}

static int differs(const XImage* image, const char* before) {
  const size_t row = (size_t)image->width * (image->bits_per_pixel / 8);
  for (int y = 0; y < image->height; y++) {
    if (memcmp(image->data + (size_t)y * image->bytes_per_line, before + (size_t)y * image->bytes_per_line, row) != 0)
      return 1;
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 6) {
    fprintf(stderr, "usage: screen_change <x> <y> <width> <height> <timeout ms>\n");
    return 2;
  }
  Reader reader = {0};
  reader.x = atoi(argv[1]);
  reader.y = atoi(argv[2]);
  reader.width = atoi(argv[3]);
  reader.height = atoi(argv[4]);
  double timeout = atof(argv[5]);
  reader.display = XOpenDisplay(NULL);
  if (!reader.display) {
    fprintf(stderr, "screen_change: no X display\n");
    return 2;
  }
  open_shared(&reader);
  if (!read_region(&reader)) {
    fprintf(stderr, "screen_change: the region cannot be read\n");
    return 2;
  }
  const size_t size = (size_t)reader.image->bytes_per_line * reader.image->height;
  char* before = malloc(size);
  memcpy(before, reader.image->data, size);
  XTestFakeButtonEvent(reader.display, 1, False, CurrentTime);
  XFlush(reader.display);
  double start = now_ms();
  double result = -1;
  while (now_ms() - start < timeout) {
    if (read_region(&reader) && differs(reader.image, before)) {
      result = now_ms() - start;
      break;
    }
    usleep(500);
  }
  if (result >= 0) printf("%.1f\n", result);
  else printf("timeout\n");
  free(before);
  if (reader.shared) XShmDetach(reader.display, &reader.segment);
  XDestroyImage(reader.image);
  if (reader.shared) shmdt(reader.segment.shmaddr);
  XCloseDisplay(reader.display);
  return result >= 0 ? 0 : 1;
}
