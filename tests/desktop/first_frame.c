/* Watches the program's main window from the moment it shows and reports how bright it was: the mean
   brightness (0 to 255) of its central region, sampled every few milliseconds, for `ms to watch` after it
   first shows. Prints one line of JSON: the number of samples, the brightest and darkest means and the last.
     vestrand_first_frame <timeout ms> <ms to watch>     (needs $DISPLAY; start it before the program) */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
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

/* The largest viewable top-level window: the program's main window (GTK's leader window is tiny). */
static int main_window(Display* display, XWindowAttributes* found) {
  Window root_return, parent, *children = NULL;
  unsigned int count = 0;
  int best = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count)) return 0;
  for (unsigned int i = 0; i < count; i++) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, children[i], &attributes)) continue;
    if (attributes.map_state != IsViewable || attributes.width < 400 || attributes.height < 300) continue;
    if (!best || attributes.width * attributes.height > found->width * found->height) {
      *found = attributes;
      best = 1;
    }
  }
  if (children) XFree(children);
  return best;
}

/* Mean brightness of the window's central 480 x 320 pixels as the screen shows them; a small region
   keeps the samples close together. */
static int brightness(Display* display, const XWindowAttributes* window, double* mean) {
  const int width = 480, height = 320;
  XImage* image = XGetImage(display, DefaultRootWindow(display), window->x + (window->width - width) / 2,
                            window->y + (window->height - height) / 2, width, height, AllPlanes, ZPixmap);
  if (!image) return 0;
  double sum = 0;
  long count = 0;
  for (int y = 0; y < height; y += 2) {
    for (int x = 0; x < width; x += 2) {
      unsigned long p = XGetPixel(image, x, y);
      sum += 0.2126 * ((p >> 16) & 255) + 0.7152 * ((p >> 8) & 255) + 0.0722 * (p & 255);
      count++;
    }
  }
  XDestroyImage(image);
  *mean = count ? sum / count : 0;
  return 1;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: vestrand_first_frame <timeout ms> <ms to watch>\n");
    return 2;
  }
  double timeout = atof(argv[1]), watch = atof(argv[2]);
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "cannot open display\n");
    return 1;
  }
  XSetErrorHandler(ignore_error);
  double start = now_ms(), shown = 0, brightest = -1, darkest = 256, last = 0;
  long samples = 0;
  while (now_ms() - start < timeout) {
    XWindowAttributes window = {0};
    double mean;
    if (main_window(display, &window) && brightness(display, &window, &mean)) {
      if (!shown) shown = now_ms();
      samples++;
      if (mean > brightest) brightest = mean;
      if (mean < darkest) darkest = mean;
      last = mean;
      if (now_ms() - shown >= watch) break;
    }
    usleep(2000);
  }
  if (!samples) {
    printf("{\"samples\":0}\n");
  } else {
    printf("{\"samples\":%ld,\"brightest\":%.1f,\"darkest\":%.1f,\"last\":%.1f}\n", samples, brightest, darkest, last);
  }
  XCloseDisplay(display);
  return 0;
}
