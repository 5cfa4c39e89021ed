/*
 * Finds the largest viewable top-level window and copies its centre from the root window, with a
 * millisecond clock for timing. The attributes that watch_main_window fills in place the capture.
 */
#include "window_watch.h"

#include <time.h>

double watch_now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/* A window may vanish between listing and reading it; that is no reason to stop watching. */
static int ignore_error(Display* display, XErrorEvent* error) {
  (void)display;
  (void)error;
  return 0;
}

Display* watch_open_display(void) {
  Display* display = XOpenDisplay(NULL);
  /* Xlib's default handler exits the process on a protocol error; this one, set process-wide, lets
     the failed call return instead. */
  if (display) XSetErrorHandler(ignore_error);
  return display;
}

int watch_main_window(Display* display, XWindowAttributes* found) {
  Window root_return, parent, *children = NULL;
  unsigned int count = 0;
  int best = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count)) return 0;
  for (unsigned int i = 0; i < count; i++) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, children[i], &attributes)) continue;
    if (attributes.map_state != IsViewable || attributes.width < 400 || attributes.height < 300) continue;
    /* Testing best first avoids reading found before a match has filled it; equal areas keep the
       earlier child. */
    if (!best || attributes.width * attributes.height > found->width * found->height) {
      *found = attributes;
      best = 1;
    }
  }
  if (children) XFree(children);
  return best;
}

XImage* watch_window_centre(Display* display, const XWindowAttributes* window, int width, int height) {
  /* Positions are root-relative: x 100, window width 1000 and region width 200 give 500. */
  int x = window->x + (window->width - width) / 2, y = window->y + (window->height - height) / 2;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  return XGetImage(display, DefaultRootWindow(display), x, y, width, height, AllPlanes, ZPixmap);
}
