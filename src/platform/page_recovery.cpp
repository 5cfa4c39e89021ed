/*
 * Chooses what follows the end of a page's process, a reload or a message, and supplies the texts
 * for standard error and the window.
 */
#include "page_recovery.h"

namespace vestrand::platform {

// Time counts from the last reload, not the last end: after a reload at 0 s, an end at 29 s gives
// up, while one at 30 s reloads and restarts the count. Giving up is final for this object.
PageRecovery::Action PageRecovery::on_page_ended(Clock::time_point now) {
  if (gave_up_ || (last_reload_ && now - *last_reload_ < kLoopWindow)) {
    gave_up_ = true;
    return Action::show_message;
  }
  last_reload_ = now;
  return Action::reload;
}

std::string page_end_reason(PageEnd end) {
  switch (end) {
    case PageEnd::crashed:
      return "the web process crashed";
    case PageEnd::memory_limit:
      return "the web process exceeded its memory limit";
    case PageEnd::stopped:
      return "the web process was terminated";
  }
  return "the web process ended";
}

PageLostMessage page_lost_message(PageEnd end) {
  std::string why;
  switch (end) {
    case PageEnd::crashed:
      why = "Visningen gik ned to gange lige efter hinanden.";
      break;
    case PageEnd::memory_limit:
      why = "Visningen brugte mere hukommelse, end den må, to gange lige efter hinanden.";
      break;
    case PageEnd::stopped:
      why = "Visningen blev stoppet to gange lige efter hinanden.";
      break;
  }
  return {"Vestrand kan ikke vise dit arbejde lige nu",
          why + " Det, der var gemt, er urørt. Luk vinduet, og start Vestrand igen."};
}

}  // namespace vestrand::platform
