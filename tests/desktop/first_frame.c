/* Watches the program's main window from the moment it shows and reports how bright it was: the mean
   brightness (0 to 255) of its central region, sampled every few milliseconds, for `ms to watch` after it
   first shows. Prints one line of JSON: the number of samples, the brightest and darkest means and the last.
     vestrand_first_frame <timeout ms> <ms to watch>     (needs $DISPLAY; start it before the program) */
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "window_watch.h"

/* Mean brightness of the window's central 480 x 320 pixels as the screen shows them; a small region
   keeps the samples close together. */
static int brightness(Display* display, const XWindowAttributes* window, double* mean) {
  const int width = 480, height = 320;
  XImage* image = watch_window_centre(display, window, width, height);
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
  Display* display = watch_open_display();
  if (!display) {
    fprintf(stderr, "cannot open display\n");
    return 1;
  }
  double start = watch_now_ms(), shown = 0, brightest = -1, darkest = 256, last = 0;
  long samples = 0;
  while (watch_now_ms() - start < timeout) {
    XWindowAttributes window = {0};
    double mean;
    if (watch_main_window(display, &window) && brightness(display, &window, &mean)) {
      if (!shown) shown = watch_now_ms();
      samples++;
      if (mean > brightest) brightest = mean;
      if (mean < darkest) darkest = mean;
      last = mean;
      if (watch_now_ms() - shown >= watch) break;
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
