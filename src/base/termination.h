#pragma once

namespace vestrand {

// The system's requests to end (SIGTERM at a log-out or shut-down, SIGHUP, SIGINT), turned into a descriptor that
// becomes readable, so the program ends as at a close instead of in the middle of a save.
class TerminationRequests {
 public:
  // Takes the three signals for the life of the process; -1 from fd() when that failed.
  static TerminationRequests& take();
  int fd() const { return read_fd_; }
  // True when a request came since the last call; never waits.
  bool take_request();

 private:
  TerminationRequests();
  int read_fd_ = -1;
};

}  // namespace vestrand
