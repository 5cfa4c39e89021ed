#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "assets.h"
#include "files.h"

namespace vestrand {
namespace {

namespace fs = std::filesystem;

TEST(Utf8Repair, EachBrokenPartBecomesOneReplacementAsThePageDecodes) {
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    std::string bytes, expected;
  } cases[] = {
      {"\xE2\x82" "A", r + "A"},                // a three-byte sequence cut after two
      {"\xF0\x9F\x98" "A", r + "A"},            // a four-byte sequence cut after three
      {"\xC3", r},                              // cut at the end
      {"\xED\xA0\x80", r + r + r},              // a surrogate is three broken parts
      {"\xC0\xAF", r + r},                      // an overlong form
      {"\xFF" "a\xC3\xB8", r + "a\xC3\xB8"},    // valid text after it is kept
      {"\xE2\x82\xAC", "\xE2\x82\xAC"},
  };
  for (const Case& c : cases) EXPECT_EQ(to_utf8_lossy(c.bytes), c.expected) << testing::PrintToString(c.bytes);
  // The asset paths use the same repair.
  EXPECT_EQ(platform::percent_decode_path("/%E2%82A.js"), "/" + r + "A.js");
}

class DurableWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vestrand-files-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir;
};

TEST_F(DurableWrite, ReplacesTheWholeFileThroughItsTemporaryFile) {
  fs::path file = dir / "out.txt";
  std::ofstream(file) << "an older and longer text";
  ASSERT_TRUE(write_whole_file(file, "new").ok());
  EXPECT_EQ(read(file), "new");
  EXPECT_FALSE(fs::exists(dir / "out.txt.tmp"));
  auto refused = write_whole_file(dir / "missing" / "out.txt", "x");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), os_error_message(ENOENT));
}

TEST_F(DurableWrite, ACleanerLeavesAFileBeingWritten) {
  DurableFile file;
  ASSERT_TRUE(file.open(dir / "a.backup", dir / "a.backup.tmp").ok());
  ASSERT_TRUE(file.write("half").ok());
  EXPECT_FALSE(remove_if_unlocked(dir / "a.backup.tmp"));
  ASSERT_TRUE(file.commit().ok());
  EXPECT_EQ(read(dir / "a.backup"), "half");

  // Once its writer is gone, a leftover is removed; folders and missing files stay as they are.
  { DurableFile abandoned; ASSERT_TRUE(abandoned.open(dir / "b.backup", dir / "b.backup.tmp").ok()); }
  EXPECT_TRUE(remove_if_unlocked(dir / "b.backup.tmp"));
  EXPECT_FALSE(fs::exists(dir / "b.backup.tmp"));
  fs::create_directory(dir / "c.backup.tmp");
  EXPECT_FALSE(remove_if_unlocked(dir / "c.backup.tmp"));
  EXPECT_FALSE(remove_if_unlocked(dir / "none.tmp"));
}

}  // namespace
}  // namespace vestrand
