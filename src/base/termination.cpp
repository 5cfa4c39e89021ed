#include "termination.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace vestrand {
namespace {

int write_end = -1;

void on_request(int) {
  // Only what a signal handler may do: one byte into the pipe, the error number kept for the code it interrupted.
  int saved = errno;
  if (write_end >= 0) {
    [[maybe_unused]] ssize_t n = write(write_end, "t", 1);
  }
  errno = saved;
}

}  // namespace

TerminationRequests::TerminationRequests() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  read_fd_ = ends[0];
  write_end = ends[1];
  struct sigaction action {};
  action.sa_handler = &on_request;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) sigaction(signal, &action, nullptr);
}

TerminationRequests& TerminationRequests::take() {
  static TerminationRequests requests;
  return requests;
}

bool TerminationRequests::take_request() {
  if (read_fd_ < 0) return false;
  bool requested = false;
  char bytes[64];
  for (ssize_t n; (n = read(read_fd_, bytes, sizeof bytes)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    requested = true;
  }
  return requested;
}

}  // namespace vestrand
