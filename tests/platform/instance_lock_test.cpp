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
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace vestrand::platform {
namespace {

namespace fs = std::filesystem;
using Outcome = InstanceLock::Outcome;

constexpr const char* kStore = "vestrand.sqlite";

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

  static std::string read_all(const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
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
    InstanceLock first = InstanceLock::take(dir, kStore);
    ASSERT_EQ(first.outcome(), Outcome::held);
    c.change(dir / kInstanceLockFileName, root / (c.what + ".outside"));
    InstanceLock second = InstanceLock::take(dir, kStore);
    EXPECT_EQ(second.outcome(), Outcome::in_use);
    // The refused start still brings the running window forward.
    EXPECT_TRUE(second.ask_holder_to_show());
    EXPECT_TRUE(turns(first).shown);
  }
}

TEST_F(InstanceLockTest, ALockFileThatIsALinkIsNeverFollowed) {
  // A dangling link: nothing is made where it points.
  fs::path lone = folder("lone");
  fs::create_symlink(root / "made-outside", lone / kInstanceLockFileName);
  {
    InstanceLock lock = InstanceLock::take(lone, kStore);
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
  InstanceLock on_a = InstanceLock::take(a, kStore);
  InstanceLock on_b = InstanceLock::take(b, kStore);
  EXPECT_EQ(on_a.outcome(), Outcome::held);
  EXPECT_EQ(on_b.outcome(), Outcome::held);
  EXPECT_TRUE(InstanceLock::take(b, kStore).ask_holder_to_show());
  EXPECT_TRUE(turns(on_b).shown);
  EXPECT_FALSE(turns(on_a).shown);
}

TEST_F(InstanceLockTest, AStoreLinkedIntoASecondFolderIsHeldByOneProgramOnly) {
  struct Case {
    std::string what;
    std::function<void(const fs::path& target, const fs::path& link)> make;
  };
  const std::vector<Case> cases = {
      {"symbolic link", [](const fs::path& target, const fs::path& link) { fs::create_symlink(target, link); }},
      {"hard link", [](const fs::path& target, const fs::path& link) { fs::create_hard_link(target, link); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path first_dir = folder(c.what + " first");
    fs::path second_dir = folder(c.what + " second");
    std::ofstream(first_dir / kStore) << "stored";
    c.make(first_dir / kStore, second_dir / kStore);
    // Whichever folder starts first, the other is refused, and its refusal reaches the program that holds the file.
    for (const auto& [holder_dir, refused_dir] : {std::pair{first_dir, second_dir}, std::pair{second_dir, first_dir}}) {
      InstanceLock holder = InstanceLock::take(holder_dir, kStore);
      ASSERT_EQ(holder.outcome(), Outcome::held);
      InstanceLock refused = InstanceLock::take(refused_dir, kStore);
      EXPECT_EQ(refused.outcome(), Outcome::store_in_use);
      EXPECT_TRUE(refused.ask_holder_to_show());
      EXPECT_TRUE(turns(holder).shown);
    }
    EXPECT_EQ(read_all(first_dir / kStore), "stored");
  }
}

TEST_F(InstanceLockTest, AMissingStoreIsMadeInTheFolderAndALinkToNothingIsRefused) {
  // A first start holds the file its database is about to be made in.
  fs::path fresh = folder("fresh");
  InstanceLock holder = InstanceLock::take(fresh, kStore);
  ASSERT_EQ(holder.outcome(), Outcome::held);
  ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(fresh / kStore)));
  EXPECT_EQ(fs::file_size(fresh / kStore), 0u);
  fs::path linked = folder("linked to fresh");
  fs::create_symlink(fresh / kStore, linked / kStore);
  EXPECT_EQ(InstanceLock::take(linked, kStore).outcome(), Outcome::store_in_use);

  // A link to nothing makes nothing where it points, and no start takes it up, however often it is tried.
  fs::path dangling = folder("dangling");
  fs::create_symlink(root / "missing" / kStore, dangling / kStore);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(InstanceLock::take(dangling, kStore).outcome(), Outcome::store_broken);
  EXPECT_FALSE(fs::exists(fs::symlink_status(root / "missing")));
  EXPECT_TRUE(fs::is_symlink(dangling / kStore));

  // Anything but a file in the store's place is left for the database to refuse; a pipe never holds the start up.
  fs::path piped = folder("piped");
  ASSERT_EQ(mkfifo((piped / kStore).c_str(), 0600), 0);
  EXPECT_EQ(InstanceLock::take(piped, kStore).outcome(), Outcome::held);
  fs::path nested = folder("nested");
  fs::create_directory(nested / kStore);
  EXPECT_EQ(InstanceLock::take(nested, kStore).outcome(), Outcome::held);
}

TEST_F(InstanceLockTest, ClientsThatConnectAndSendNothingNeverMakeTheWindowWait) {
  fs::path dir = folder("poked");
  InstanceLock lock = InstanceLock::take(dir, kStore);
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
  EXPECT_TRUE(InstanceLock::take(dir, kStore).ask_holder_to_show());
  EXPECT_TRUE(turns(lock).shown);
  for (int s : {silent[0], silent[1], silent[3]}) close(s);
  for (int s : more) close(s);
}

}  // namespace
}  // namespace vestrand::platform
