// Releases mouse button 1 and reports how long the screen took to show it: the milliseconds from the release until
// a region of the screen first differs from what it showed just before.
//   screen_change <x> <y> <width> <height> <timeout ms>
// Prints the milliseconds, or "timeout". Needs $DISPLAY (Xvfb) with the XTest extension.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static int differs(const XImage* a, const XImage* b) {
  for (int row = 0; row < a->height; row++) {
    if (memcmp(a->data + row * a->bytes_per_line, b->data + row * b->bytes_per_line,
               (size_t)a->width * (a->bits_per_pixel / 8)) != 0)
      return 1;
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 6) {
    fprintf(stderr, "usage: screen_change <x> <y> <width> <height> <timeout ms>\n");
    return 2;
  }
  int x = atoi(argv[1]), y = atoi(argv[2]), width = atoi(argv[3]), height = atoi(argv[4]);
  double timeout = atof(argv[5]);
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "screen_change: no X display\n");
    return 2;
  }
  Window root = DefaultRootWindow(display);
  XImage* before = XGetImage(display, root, x, y, width, height, AllPlanes, ZPixmap);
  if (!before) {
    fprintf(stderr, "screen_change: the region cannot be read\n");
    return 2;
  }
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XFlush(display);
  double start = now_ms();
  double result = -1;
  while (now_ms() - start < timeout) {
    XImage* image = XGetImage(display, root, x, y, width, height, AllPlanes, ZPixmap);
    int changed = image && differs(before, image);
    if (image) XDestroyImage(image);
    if (changed) {
      result = now_ms() - start;
      break;
    }
    usleep(500);
  }
  if (result >= 0) printf("%.1f\n", result);
  else printf("timeout\n");
  XDestroyImage(before);
  XCloseDisplay(display);
  return result >= 0 ? 0 : 1;
}
