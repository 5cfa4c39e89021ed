/*
 * Checks that window states saved under labels in one file read back intact, and that unusable
 * content reads as no state rather than an error. Each test works on its own file below the
 * temporary folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "window_state.h"

namespace vestrand::platform {
namespace {

class WindowStateFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep parallel runs apart; remove_all clears what an earlier run
    // with the same id left.
    dir_ = std::filesystem::temp_directory_path() /
           ("vestrand-window-state-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    // The parent folder is not created here, so the first write in the round trip must make it.
    file_ = dir_ / "dk.vestrand.app" / kWindowStateFileName;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_, file_;
};

TEST_F(WindowStateFile, RoundTripsAndKeepsOtherWindows) {
  WindowState main{120, 80, 1300, 900, true, false, true, false};
  WindowState other{0, 0, 400, 300, false, true, true, true};
  ASSERT_EQ(write_window_state(file_, "other", other), std::nullopt);
  // The second save must merge into the file: "other" is read back below.
  ASSERT_EQ(write_window_state(file_, "main", main), std::nullopt);
  auto read = read_window_state(file_, "main");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->x, 120);
  EXPECT_EQ(read->width, 1300);
  EXPECT_EQ(read->height, 900);
  EXPECT_TRUE(read->maximized);
  EXPECT_FALSE(read->fullscreen);
  EXPECT_FALSE(read->decorated);
  ASSERT_TRUE(read_window_state(file_, "other"));
  EXPECT_TRUE(read_window_state(file_, "other")->fullscreen);
}

TEST_F(WindowStateFile, MissingOrDamagedFilesRestoreNothing) {
  EXPECT_EQ(read_window_state(file_, "main"), std::nullopt);
  // An ofstream creates no folders, so without this the texts would never reach the disk.
  std::filesystem::create_directories(file_.parent_path());
  // From no JSON at all to a wrong root, a non-object entry, a zero width and a width given as
  // text.
  for (const char* text : {"", "not json", "[]", R"({"main": 3})", R"({"main": {"width": 0, "height": 600}})",
                           R"({"main": {"width": "1440", "height": 940}})"}) {
    std::ofstream(file_) << text;
    EXPECT_EQ(read_window_state(file_, "main"), std::nullopt) << text;
  }
  // A damaged file is replaced by the next save.
  ASSERT_EQ(write_window_state(file_, "main", {1, 2, 1000, 700, false, false, true, true}), std::nullopt);
  EXPECT_EQ(read_window_state(file_, "main")->width, 1000);
}

}  // namespace
}  // namespace vestrand::platform
