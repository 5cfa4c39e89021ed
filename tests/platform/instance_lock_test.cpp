#include "instance_lock.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace vestrand::platform {
namespace {

namespace fs = std::filesystem;
using Outcome = InstanceLock::Outcome;

class InstanceLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("vestrand-instance-lock-test-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }

  fs::path folder(const std::string& name) {
    fs::path dir = root / name;
    fs::create_directories(dir);
    return dir;
  }

  // A client on the socket of the program that holds `dir`, as any local program can make one.
  static int connect_to_holder(const fs::path& dir) {
    struct stat identity {};
    if (stat(dir.c_str(), &identity) != 0) return -1;
    std::string name = "dk.vestrand.app/" + std::to_string(identity.st_dev) + "/" + std::to_string(identity.st_ino);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connect(s, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
      close(s);
      return -1;
    }
    return s;
  }

  static bool readable(int fd) {
    pollfd ready{fd, POLLIN, 0};
    return poll(&ready, 1, 0) == 1;
  }

  // The window's thread's turns while the holder's watch is readable: whether one showed the window, and how long
  // they took together.
  struct Turns {
    bool shown = false;
    std::chrono::milliseconds took{};
  };
  static Turns turns(InstanceLock& lock) {
    Turns out;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 50 && readable(lock.watch_fd()); ++i) out.shown = lock.take_show_request() || out.shown;
    out.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return out;
  }

  // True once the holder has ended the client's connection.
  static bool ended_by_holder(int client) {
    char byte;
    return recv(client, &byte, 1, MSG_DONTWAIT) == 0;
  }

  fs::path root;
};

TEST_F(InstanceLockTest, TheFolderStaysHeldWhateverHappensToItsLockFile) {
  struct Case {
    std::string what;
    std::function<void(const fs::path& file, const fs::path& outside)> change;
  };
  const std::vector<Case> cases = {
      {"deleted", [](const fs::path& file, const fs::path&) { fs::remove(file); }},
      {"deleted and made anew",
       [](const fs::path& file, const fs::path&) {
         fs::remove(file);
         std::ofstream(file) << "";
       }},
      {"replaced by a link to a file outside",
       [](const fs::path& file, const fs::path& outside) {
         fs::remove(file);
         std::ofstream(outside) << "";
         fs::create_symlink(outside, file);
       }},
      {"replaced by a dangling link",
       [](const fs::path& file, const fs::path& outside) {
         fs::remove(file);
         fs::create_symlink(outside, file);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path dir = folder(c.what);
    InstanceLock first = InstanceLock::take(dir);
    ASSERT_EQ(first.outcome(), Outcome::held);
    c.change(dir / kInstanceLockFileName, root / (c.what + ".outside"));
    EXPECT_EQ(InstanceLock::take(dir).outcome(), Outcome::in_use);
    // The refused start still brings the running window forward.
    EXPECT_TRUE(ask_holder_to_show(dir));
    EXPECT_TRUE(turns(first).shown);
  }
}

TEST_F(InstanceLockTest, ALockFileThatIsALinkIsNeverFollowed) {
  // A dangling link: nothing is made where it points.
  fs::path lone = folder("lone");
  fs::create_symlink(root / "made-outside", lone / kInstanceLockFileName);
  {
    InstanceLock lock = InstanceLock::take(lone);
    EXPECT_EQ(lock.outcome(), Outcome::held);
    EXPECT_FALSE(fs::exists(fs::symlink_status(root / "made-outside")));
    EXPECT_TRUE(fs::is_symlink(lone / kInstanceLockFileName));
  }

  // Two folders whose lock files link to one file: each is held by its own program, which alone it brings forward.
  fs::path a = folder("a");
  fs::path b = folder("b");
  std::ofstream(root / "shared.lock") << "";
  fs::create_symlink(root / "shared.lock", a / kInstanceLockFileName);
  fs::create_symlink(root / "shared.lock", b / kInstanceLockFileName);
  InstanceLock on_a = InstanceLock::take(a);
  InstanceLock on_b = InstanceLock::take(b);
  EXPECT_EQ(on_a.outcome(), Outcome::held);
  EXPECT_EQ(on_b.outcome(), Outcome::held);
  EXPECT_TRUE(ask_holder_to_show(b));
  EXPECT_TRUE(turns(on_b).shown);
  EXPECT_FALSE(turns(on_a).shown);
}

TEST_F(InstanceLockTest, ClientsThatConnectAndSendNothingNeverMakeTheWindowWait) {
  fs::path dir = folder("poked");
  InstanceLock lock = InstanceLock::take(dir);
  ASSERT_EQ(lock.outcome(), Outcome::held);
  ASSERT_GE(lock.watch_fd(), 0);

  std::vector<int> silent;
  for (int i = 0; i < 4; ++i) silent.push_back(connect_to_holder(dir));
  for (int s : silent) ASSERT_GE(s, 0);
  Turns quiet = turns(lock);
  EXPECT_FALSE(quiet.shown);
  // Far below the time a single wait for a silent client's request would take.
  EXPECT_LT(quiet.took.count(), 150);

  // A client that asks only later is still heard; one that leaves without a word shows nothing.
  ASSERT_EQ(send(silent[1], "S", 1, MSG_NOSIGNAL), 1);
  EXPECT_TRUE(turns(lock).shown);
  close(silent[2]);
  EXPECT_FALSE(turns(lock).shown);

  // A client that keeps connecting in silence holds only a few connections; the oldest are let go.
  std::vector<int> more;
  for (int i = 0; i < 20; ++i) {
    more.push_back(connect_to_holder(dir));
    ASSERT_GE(more.back(), 0);
    EXPECT_LT(turns(lock).took.count(), 150);
  }
  EXPECT_TRUE(ended_by_holder(silent[0]));
  EXPECT_TRUE(ended_by_holder(more.front()));
  EXPECT_FALSE(ended_by_holder(more.back()));

  // A later start still brings the window forward.
  EXPECT_TRUE(ask_holder_to_show(dir));
  EXPECT_TRUE(turns(lock).shown);
  for (int s : {silent[0], silent[1], silent[3]}) close(s);
  for (int s : more) close(s);
}

}  // namespace
}  // namespace vestrand::platform
