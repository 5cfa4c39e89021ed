// Starts a program and reports how long it took from exec until its window first shows painted
// content: a region at the window's centre that is no longer one flat colour.
//   paint_watch <timeout ms> <program> [arguments...]
// Prints the milliseconds, or "timeout"; the program is ended afterwards. Needs $DISPLAY (Xvfb).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// A window may vanish between listing and reading it; that is no reason to stop watching.
static int ignore_error(Display* display, XErrorEvent* error) {
  (void)display;
  (void)error;
  return 0;
}

// The largest viewable top-level window: the program's main window (GTK's leader window is tiny).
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

// Painted: more than one in 200 pixels of the central region differs from its first pixel.
static int painted(Display* display, const XWindowAttributes* window) {
  const int width = 480, height = 320;
  int x = window->x + (window->width - width) / 2, y = window->y + (window->height - height) / 2;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, width, height, AllPlanes, ZPixmap);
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
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "paint_watch: no X display\n");
    return 2;
  }
  XSetErrorHandler(ignore_error);
  double start = now_ms();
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
  while (now_ms() - start < timeout) {
    XWindowAttributes window = {0};
    if (main_window(display, &window) && painted(display, &window)) {
      result = now_ms() - start;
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
