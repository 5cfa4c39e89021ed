/* Watching the program's main window from outside, under X11: shared by the desktop first-frame test
   and the start-up benchmark. */
#ifndef VESTRAND_WINDOW_WATCH_H
#define VESTRAND_WINDOW_WATCH_H

#include <X11/Xlib.h>
#include <X11/Xutil.h>

/* Milliseconds on the monotonic clock. */
double watch_now_ms(void);

/* Opens $DISPLAY, ignoring X errors from windows that vanish while they are read; NULL without a display. */
Display* watch_open_display(void);

/* The largest viewable top-level window: the program's main window (GTK's leader window is tiny). */
int watch_main_window(Display* display, XWindowAttributes* found);

/* The pixels of the window's central width x height region as the screen shows them; NULL when unreadable. */
XImage* watch_window_centre(Display* display, const XWindowAttributes* window, int width, int height);

#endif
