#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace vestrand::platform {

// Why the page's process ended, as the web view tells it.
enum class PageEnd { crashed, memory_limit, stopped };

// What the window does when its page's process ends: it loads the page again, which reads the stored workspace as
// at start-up, unless the page ended again soon after the last reload; then it shows a message instead of
// reloading forever.
class PageRecovery {
 public:
  using Clock = std::chrono::steady_clock;
  // An end this soon after a reload counts as a crash loop.
  static constexpr std::chrono::seconds kLoopWindow{30};

  enum class Action { reload, show_message };
  Action on_page_ended(Clock::time_point now);

 private:
  std::optional<Clock::time_point> last_reload_;
  bool gave_up_ = false;
};

// The reason for standard error, in English as the program's other start and failure lines are.
std::string page_end_reason(PageEnd end);

// The window's message in place of a page that keeps ending: a heading and the text below it.
struct PageLostMessage {
  std::string heading;
  std::string text;
};
PageLostMessage page_lost_message(PageEnd end);

}  // namespace vestrand::platform
