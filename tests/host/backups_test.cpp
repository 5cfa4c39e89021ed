/*
 * Runs the backup commands against a real database in a temporary folder, with the clock set by
 * the test, and checks both their answers and the files they leave. Most cases save a workspace,
 * place files by hand in the backup folder, run a command, then compare the whole folder or the
 * exact error text. The stored workspace steers the commands: its settings choose the folder and
 * how many backups are kept, so the save has to come first. Tests without the fixture check the
 * pure parts: checksum, retention number, number in a name, and the snapshot reader and writer.
 * The clock and the folder opener are shared by the whole process, so tests that change them
 * affect later ones unless they are set again.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "backups.h"
#include "commands.h"
#include "database.h"
#include "fixtures.h"
#include "files.h"
#include "json_text.h"
#include "snapshot.h"
#include "workspace_row.h"

namespace vestrand::testing {
namespace {

using Clock = std::chrono::system_clock;

// Milliseconds since 1970, the number that ends up in the file name: this value gives
// vestrand-1700000000123.backup.
Clock::time_point fixed_time = Clock::time_point(std::chrono::milliseconds(1'700'000'000'123));
// Reads the variable at each call, so a test that moves fixed_time changes the next backup's name
// without setting state->now again.
Clock::time_point fixed_now() { return fixed_time; }

// Lists folders and temporary files too, so comparing the result also catches strays. Sorting is
// needed because directory iteration has no set order; it goes by byte, which puts "Vestrand-1"
// before "backup-1".
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The default single byte is no readable snapshot. That is enough for pruning and listing, which
// go by name and size; tests that read a file back pass real contents.
void touch(const fs::path& p, const std::string& bytes = "x") { write_bytes(p, bytes); }

// The file form of a snapshot, with each member's JSON text given by the test.
std::string snapshot_text(const std::string& data, const std::string& checksum_override = "",
                          const std::string& version = "1") {
  // An empty override means the right checksum for data, so a file with an empty checksum can't be
  // made this way.
  std::string checksum = checksum_override.empty() ? checksum_hex(data) : checksum_override;
  // The created member is 1 whatever name the file gets, and version is pasted in as raw JSON, so
  // a caller could give something other than a number.
  return "{\"schema_version\":" + version + ",\"created\":1,\"checksum\":" + json_string(checksum) +
         ",\"data\":" + json_string(data) + "}";
}

// Gives each test its own data folder, an open store on it and a clock at the same starting time.
// The helpers work on that store, so a test that replaces state also redirects save and
// opener_arguments.
class HostBackups : public ::testing::Test {
 protected:
  void SetUp() override {
    state = open_store(tmp.path());
    ASSERT_TRUE(state);
    state->now = &fixed_now;
    // Tests move this shared variable forward or before 1970; without the reset, names would
    // depend on which test ran before.
    fixed_time = Clock::time_point(std::chrono::milliseconds(1'700'000'000'123));
  }
  // A failed ASSERT here leaves only this helper: the failure is recorded, but the calling test
  // goes on with the workspace stored before.
  void save(const std::string& text) { ASSERT_TRUE(save_workspace(*state, text).ok()); }
  // The folder used when the settings name none. It is a path only; nothing here creates it.
  fs::path backups() const { return tmp / "backups"; }

  // What a stand-in file manager is given by open_backup_folder: its argument count and first argument.
  std::string opener_arguments() {
    fs::path script = tmp / "opener.sh";
    fs::path out = tmp / "opened.txt";
    // A result left by an earlier call would end the wait below at once and be read as this call's
    // answer.
    fs::remove(out);
    // The script writes to a .part file and then renames it, so the awaited name appears with its
    // contents complete. The answer has the form "1|/some/path": argument count, a bar, first
    // argument.
    write_bytes(script, "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" + out.string() + ".part\" && mv \"" +
                            out.string() + ".part\" \"" + out.string() + "\"\n");
    // The script is started as a program, so it needs the execute permission.
    fs::permissions(script, fs::perms::owner_all);
    set_folder_opener(script.string());
    auto opened = dispatch_command(*state, "open_backup_folder", "{}");
    // Put back before the result is looked at, so the early return on an error leaves the usual
    // opener in place too.
    set_folder_opener("xdg-open");
    // The error text is returned in place of the arguments, so the caller's comparison fails with
    // the reason shown.
    if (!opened.ok()) return opened.error();
    EXPECT_EQ(opened.value().json(), "null");
    // The script may finish after the command has answered. Waits at most 1000 times 10 ms, about
    // ten seconds; after that the read below finds no file.
    for (int i = 0; i < 1000 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return read_bytes(out);
  }

  // Declared before state, so it is destroyed after it: the store goes while its folder still
  // exists.
  TempDir tmp;
  std::unique_ptr<AppState> state;
};

// The digests are the well-known SHA-256 values of the empty text and "abc", in lower case. Stored
// backups are compared with this form, so a change of letter case would make existing files
// unreadable.
TEST(HostChecksum, Sha256Hex) {
  EXPECT_EQ(checksum_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(checksum_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// Pins the file format byte for byte: member order, no spaces, and which characters are escaped.
// Comparing with text built here, not with the program's own writer, is what makes a change of
// format show.
TEST_F(HostBackups, FileBytesAreCompactInMemberOrderWithEscapes) {
  WorkspaceSpec w;
  ProjectSpec p = project("p1");
  p.name = "\"q\\\"b\\\\s / \x7f \xC3\xB8 \\u0001\"";
  w.projects = {p};
  // Adds a line feed, a tab and a carriage return around the workspace's members, to show that the
  // text is stored and backed up as given and not reformatted.
  const std::string text = "{\n\t" + w.json().substr(1) + "\r\n";
  save(text);
  auto made = create_backup(*state);
  ASSERT_TRUE(made.ok()) << made.error();
  EXPECT_EQ(made.value(), "vestrand-1700000000123.backup");

  std::string escaped = text;
  std::string expected_data;
  for (char c : text) {
    switch (c) {
      case '"': expected_data += "\\\""; break;
      case '\\': expected_data += "\\\\"; break;
      case '\n': expected_data += "\\n"; break;
      case '\r': expected_data += "\\r"; break;
      case '\t': expected_data += "\\t"; break;
      default: expected_data += c;
    }
  }
  const std::string expected = "{\"schema_version\":1,\"created\":1700000000123,\"checksum\":\"" + checksum_hex(text) +
                               "\",\"data\":\"" + expected_data + "\"}";
  EXPECT_EQ(read_bytes(backups() / made.value()), expected);
  // The fixed part is 55 bytes of names and punctuation plus 64 checksum digits, 119 in all; the
  // 13 are the digits of the time.
  EXPECT_EQ(expected.size(), expected_data.size() + 119 + 13);
  EXPECT_EQ(names_in(backups()), std::vector<std::string>{"vestrand-1700000000123.backup"});

  auto read = read_backup(*state, made.value());
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read.value(), text);
}

// With no stored workspace there are no settings to find the folder by, so the commands fail on
// the missing row. The last read shows the order of checks: a bad name is refused before the
// database is asked.
TEST_F(HostBackups, NothingBeforeTheFirstSave) {
  set_folder_opener("true");
  EXPECT_EQ(create_backup(*state).error(), "Query returned no rows");
  EXPECT_EQ(list_backups(*state).error(), "Query returned no rows");
  EXPECT_EQ(open_backup_folder(*state).error(), "Query returned no rows");
  EXPECT_EQ(read_backup(*state, "vestrand-1.backup").error(), "Query returned no rows");
  EXPECT_EQ(read_backup(*state, "backup-1.backup").error(), "Invalid backup filename");
  // Listing and opening create the folder when they succeed, so its absence shows that they
  // stopped before that step.
  EXPECT_FALSE(fs::exists(backups()));
}

TEST_F(HostBackups, InvalidStoredTextWritesNothing) {
  // Written straight into the table, because a save checks the text first. The array is valid JSON
  // but no workspace, so this reaches the check that create_backup makes itself.
  sqlite3_exec(state->db.connection, "INSERT INTO workspace VALUES(1,'[1,2]',0)", nullptr, nullptr, nullptr);
  EXPECT_EQ(create_backup(*state).error(), "Unsupported workspace schema");
  EXPECT_FALSE(fs::exists(backups()));
}

// A whole number from 0 up to the largest 64-bit value is held between 2 and 100: 0 gives 2, 150
// gives 100. Anything else counts as not set and gives 20, also 20.0, 1e1 and -0. So
// 18446744073709551615 gives 100, while one more no longer fits and gives 20.
TEST(HostRetention, ClampsAndDefaults) {
  struct Case {
    std::string settings;
    std::uint64_t keep;
  } cases[] = {
      {"{\"backupRetention\":0}", 2},
      {"{\"backupRetention\":1}", 2},
      {"{\"backupRetention\":7}", 7},
      {"{\"backupRetention\":150}", 100},
      {"{\"backupRetention\":18446744073709551615}", 100},
      {"{}", 20},
      {"{\"backupRetention\":-3}", 20},
      {"{\"backupRetention\":-0}", 20},
      {"{\"backupRetention\":5.5}", 20},
      {"{\"backupRetention\":20.0}", 20},
      {"{\"backupRetention\":1e1}", 20},
      {"{\"backupRetention\":\"10\"}", 20},
      {"{\"backupRetention\":18446744073709551616}", 20},
      {"{\"backupRetention\":null}", 20},
  };
  // Unreadable text and a missing setting both come out as no value, which retention_keep turns
  // into the default of 20.
  auto retention = [](std::string_view text) {
    std::optional<WorkspaceFacts> facts = read_workspace_facts(text);
    return facts ? facts->backup_retention : std::nullopt;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    EXPECT_EQ(retention_keep(retention(workspace_with_settings(c.settings))), c.keep);
  }
  EXPECT_EQ(retention_keep(retention("not json")), 20u);
  EXPECT_EQ(retention_keep(retention("{\"settings\":[]}")), 20u);
}

TEST_F(HostBackups, PruneKeepsTheNewestTwentyOfThirteenDigitNames) {
  save(WorkspaceSpec().json());
  fs::create_directories(backups());
  std::vector<std::string> old;
  // Counting from 10 keeps the suffix at two digits, so the numbers run from 1600000000010 to
  // 1600000000034, all of 13 digits.
  for (int i = 0; i < 25; ++i) {
    old.push_back("vestrand-16000000000" + std::to_string(10 + i) + ".backup");
    touch(backups() / old.back());
  }
  auto made = create_backup(*state);
  ASSERT_TRUE(made.ok()) << made.error();
  // The new backup makes 26 files and 20 are kept, so the six oldest go, those ending in 10 to 15.
  std::vector<std::string> expected(old.begin() + 6, old.end());
  expected.push_back(made.value());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names_in(backups()), expected);
}

// Two things are checked: age goes by the number and not by the text, and files whose names don't
// match exactly, letter case included, are neither counted nor deleted.
TEST_F(HostBackups, PruneOrdersByNumberAndSelectsByName) {
  save(workspace_with_settings("{\"backupRetention\":2}"));
  fs::create_directories(backups());
  // Shorter numbers, as a wrong clock writes them, are older: the list shows them last.
  for (const char* name : {"vestrand-5.backup", "vestrand-10.backup", "vestrand-1.BACKUP", "backup-1.backup",
                           "Vestrand-1.backup"}) {
    touch(backups() / name);
  }
  auto made = create_backup(*state);
  ASSERT_TRUE(made.ok()) << made.error();
  // The matching numbers are 5, 10 and 1700000000123, and two are kept, so 5 goes. Sorted as text,
  // "10" would come first and be deleted in its place.
  EXPECT_EQ(names_in(backups()),
            (std::vector<std::string>{"Vestrand-1.backup", "backup-1.backup", "vestrand-1.BACKUP",
                                      "vestrand-10.backup", "vestrand-1700000000123.backup"}));

  // A name without digits counts too, as number 0, the oldest.
  touch(backups() / "vestrand-notes.backup");
  // A new millisecond gives a new name; at the same time the second backup would replace the
  // first. The numbers are then 0, 10 and the two new ones, so the first two go.
  fixed_time += std::chrono::milliseconds(1);
  ASSERT_TRUE(create_backup(*state).ok());
  EXPECT_EQ(names_in(backups()),
            (std::vector<std::string>{"Vestrand-1.backup", "backup-1.backup", "vestrand-1.BACKUP",
                                      "vestrand-1700000000123.backup", "vestrand-1700000000124.backup"}));
}

// The two numbered .backup.tmp files go. The others stay: a name without a number, one with the
// wrong letter case, an unrelated file, a folder, and a file that is still being written.
TEST_F(HostBackups, StaleTemporaryFilesAreRemovedWhenABackupIsMade) {
  save(WorkspaceSpec().json());
  fs::create_directories(backups());
  for (const char* name : {"vestrand-1600000000000.backup.tmp", "vestrand-7.backup.tmp", "notes.tmp",
                           "vestrand-x.backup.tmp", "vestrand-1.BACKUP.tmp"}) {
    touch(backups() / name);
  }
  // A folder that bears a temporary file's name has to be left alone and must not make the backup
  // fail.
  fs::create_directories(backups() / "vestrand-2.backup.tmp");
  // Another copy of the program is still writing this one.
  DurableFile writing;
  // Kept open past create_backup, which has to tell this file from an abandoned one. Opening
  // creates just the temporary name; vestrand-3.backup itself does not appear in the folder.
  ASSERT_TRUE(writing.open(backups() / "vestrand-3.backup", backups() / "vestrand-3.backup.tmp").ok());
  auto made = create_backup(*state);
  ASSERT_TRUE(made.ok()) << made.error();
  EXPECT_EQ(names_in(backups()),
            (std::vector<std::string>{"notes.tmp", "vestrand-1.BACKUP.tmp", "vestrand-1700000000123.backup",
                                      "vestrand-2.backup.tmp", "vestrand-3.backup.tmp", "vestrand-x.backup.tmp"}));
}

TEST_F(HostBackups, BackupFolderSettingMustBeAnAbsolutePath) {
  // If a folder were wrongly accepted, starting this opener would fail with another error, and no
  // real file manager or browser would open.
  set_folder_opener((tmp / "no-such-opener").string());
  // Makes a relative path resolve inside the temporary folder, where the check at the end would
  // find anything that was created.
  CwdGuard cwd(tmp.path());
  for (const char* folder : {"relative/backups", "https://example.com/x", "mailto:someone@example.com", "file:///tmp"}) {
    SCOPED_TRACE(folder);
    // Saving takes such a setting without complaint; the refusal comes when a backup command
    // resolves the folder.
    save(workspace_with_settings("{\"backupDirectory\":" + json_string(folder) + "}"));
    EXPECT_EQ(create_backup(*state).error(), kRelativeFolderMessage);
    EXPECT_EQ(list_backups(*state).error(), kRelativeFolderMessage);
    EXPECT_EQ(open_backup_folder(*state).error(), kRelativeFolderMessage);
    EXPECT_EQ(read_backup(*state, "vestrand-1.backup").error(), kRelativeFolderMessage);
  }
  set_folder_opener("xdg-open");
  // Nothing was written anywhere: the data folder holds only the database.
  for (const auto& entry : fs::directory_iterator(tmp.path())) {
    // The prefix also admits the files SQLite keeps beside its database, such as the write-ahead
    // log.
    EXPECT_EQ(entry.path().filename().string().rfind("vestrand.sqlite", 0), 0u) << entry.path();
  }
}

// Both zzz names read as number 0, since their tails are not whole numbers, so they are older than
// the new backup although they sort after it as text. Two of the three are kept, and of the equal
// pair zzz1 goes.
TEST_F(HostBackups, PruneNeverDeletesTheBackupJustWritten) {
  save(workspace_with_settings("{\"backupRetention\":2}"));
  fs::create_directories(backups());
  touch(backups() / "vestrand-zzz1.backup");
  touch(backups() / "vestrand-zzz2.backup");
  auto made = create_backup(*state);
  ASSERT_TRUE(made.ok()) << made.error();
  EXPECT_EQ(names_in(backups()), (std::vector<std::string>{made.value(), "vestrand-zzz2.backup"}));
  EXPECT_TRUE(read_backup(*state, made.value()).ok());
}

// "0ld" is not a number, so the folder counts as 0, the oldest of three with two to keep. Pruning
// tries to delete it and fails with EISDIR; the command reports that error although the new backup
// is already written and stays.
TEST_F(HostBackups, FolderAmongTheOldestFailsAfterWriting) {
  save(workspace_with_settings("{\"backupRetention\":2}"));
  fs::create_directories(backups() / "vestrand-0ld.backup");
  touch(backups() / "vestrand-1.backup");
  auto made = create_backup(*state);
  ASSERT_FALSE(made.ok());
  EXPECT_EQ(made.error(), os_error_message(EISDIR));
  EXPECT_TRUE(fs::exists(backups() / "vestrand-1700000000123.backup"));
  EXPECT_TRUE(fs::exists(backups() / "vestrand-1.backup"));
}

TEST_F(HostBackups, SameMillisecondAndPre1970Names) {
  save(WorkspaceSpec().json());
  EXPECT_EQ(create_backup(*state).value(), "vestrand-1700000000123.backup");
  // The same millisecond gives the same name, so the second backup replaces the first and both
  // calls succeed.
  EXPECT_EQ(create_backup(*state).value(), "vestrand-1700000000123.backup");
  EXPECT_EQ(names_in(backups()).size(), 1u);
  // A time before 1970 becomes 0 in the file name as well as in the record, where a cast of -5 to
  // an unsigned number would give a huge one.
  fixed_time = Clock::time_point(std::chrono::milliseconds(-5));
  EXPECT_EQ(create_backup(*state).value(), "vestrand-0.backup");
  EXPECT_NE(read_bytes(backups() / "vestrand-0.backup").find("\"created\":0,"), std::string::npos);
}

TEST_F(HostBackups, BackupDirectorySetting) {
  // Neither level exists yet, so making the backup has to create the whole path.
  fs::path custom = tmp / "elsewhere" / "deep";
  save(workspace_with_settings("{\"backupDirectory\":" + json_string(custom.string()) + "}"));
  auto made = create_backup(*state);
  ASSERT_TRUE(made.ok()) << made.error();
  EXPECT_TRUE(fs::exists(custom / made.value()));
  EXPECT_FALSE(fs::exists(backups()));

  // Empty or non-string settings fall back to the data folder.
  EXPECT_EQ(backup_dir(tmp.path(), workspace_with_settings("{\"backupDirectory\":\"\"}")).value(), backups());
  EXPECT_EQ(backup_dir(tmp.path(), workspace_with_settings("{\"backupDirectory\":7}")).value(), backups());
  // Text that can't be read as JSON falls back to the data folder as well, without an error.
  EXPECT_EQ(backup_dir(tmp.path(), "{oops").value(), backups());

  // The folder follows the current settings: older backups are out of reach by name.
  save(WorkspaceSpec().json());
  // The file still exists in the custom folder; it is the lookup that has moved back to the
  // standard one.
  EXPECT_EQ(read_backup(*state, made.value()).error(), os_error_message(ENOENT));
  EXPECT_EQ(list_backups(*state).value().size(), 0u);

  // A regular file stands where a parent folder is needed, so creating the path fails with EEXIST.
  touch(tmp / "blocker");
  save(workspace_with_settings("{\"backupDirectory\":" + json_string((tmp / "blocker" / "sub").string()) + "}"));
  EXPECT_EQ(create_backup(*state).error(), os_error_message(EEXIST));
}

// The folder is remembered between commands; a save by another connection must still move it.
TEST_F(HostBackups, FolderFollowsSavesFromAnotherConnection) {
  fs::path first = tmp / "first", second = tmp / "second";
  save(workspace_with_settings("{\"backupDirectory\":" + json_string(first.string()) + "}"));
  auto made = create_backup(*state);
  ASSERT_TRUE(made.ok()) << made.error();
  // Makes this connection resolve and use the first folder before the other one changes the
  // setting.
  EXPECT_EQ(list_backups(*state).value().size(), 1u);

  // A second store on the same data folder has its own connection, so nothing in the first state
  // learns of its saves directly.
  auto other = open_store(tmp.path());
  ASSERT_TRUE(other);
  ASSERT_TRUE(save_workspace(*other, workspace_with_settings("{\"backupDirectory\":" + json_string(second.string()) + "}")).ok());
  EXPECT_EQ(list_backups(*state).value().size(), 0u);
  // The listing through the first state has created the new folder, which shows that it went there
  // and did not merely fail to find the old one.
  EXPECT_TRUE(fs::is_directory(second));
  EXPECT_EQ(read_backup(*state, made.value()).error(), os_error_message(ENOENT));

  ASSERT_TRUE(save_workspace(*other, workspace_with_settings("{\"backupDirectory\":" + json_string(first.string()) + "}")).ok());
  auto read = read_backup(*state, made.value());
  ASSERT_TRUE(read.ok()) << read.error();
}

// Answers handed back are reused for later reads, which must still return exactly their own text.
TEST_F(HostBackups, RecycledBuffersGiveExactTexts) {
  WorkspaceSpec big;
  // Makes the first text far longer than the second, so leftovers of a reused buffer would show at
  // the end of the short one.
  for (int i = 0; i < 200; ++i) big.projects.push_back(project("p" + std::to_string(i)));
  const std::string small = WorkspaceSpec().json();
  save(big.json());
  auto large_name = create_backup(*state);
  ASSERT_TRUE(large_name.ok()) << large_name.error();
  fixed_time += std::chrono::milliseconds(1);
  save(small);
  auto small_name = create_backup(*state);
  ASSERT_TRUE(small_name.ok()) << small_name.error();

  auto large = read_backup(*state, large_name.value());
  ASSERT_TRUE(large.ok()) << large.error();
  EXPECT_EQ(large.value(), big.json());
  // Hands back a buffer that still holds the large text; the next read returns the small one and
  // must not keep its tail or length.
  recycle_text(*state, large.take_value());
  EXPECT_EQ(read_backup(*state, small_name.value()).value(), small);
  // The same for a buffer of other contents, longer than any text here, and this time for
  // load_workspace.
  recycle_text(*state, std::string(big.json().size() * 2, 'x'));
  EXPECT_EQ(load_workspace(*state).value().value(), small);
  // A read that fails partway must not spoil the read after it, so a broken file is read before
  // the large backup is read again.
  touch(backups() / "vestrand-1.backup", "{\"broken\"");
  EXPECT_FALSE(read_backup(*state, "vestrand-1.backup").ok());
  EXPECT_EQ(read_backup(*state, large_name.value()).value(), big.json());
}

// Repeated prefixes and suffixes are all stripped, then the rest must be a whole unsigned 64-bit
// number, with one leading plus allowed: "vestrand-+7.backup" gives 7, "vestrand-++7.backup" gives
// 0. Overflow gives 0 too, so a name with too large a number counts among the oldest.
TEST(HostBackupNames, CreatedNumber) {
  struct Case {
    const char* name;
    std::uint64_t created;
  } cases[] = {
      {"vestrand-42.backup", 42},
      {"vestrand-007.backup", 7},
      {"vestrand-+7.backup", 7},
      {"vestrand-vestrand-12.backup.backup", 12},
      {"vestrand-18446744073709551615.backup", 18446744073709551615ull},
      {"vestrand-.backup", 0},
      {"vestrand-abc.backup", 0},
      {"vestrand--7.backup", 0},
      {"vestrand-+.backup", 0},
      {"vestrand-++7.backup", 0},
      {"vestrand-7 .backup", 0},
      {"vestrand-18446744073709551616.backup", 0},
      {"vestrand-99999999999999999999.backup", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(created_from_name(c.name), c.created) << c.name;
}

TEST_F(HostBackups, ListFiltersSortsAndReportsSizes) {
  save(WorkspaceSpec().json());
  fs::create_directories(backups());
  touch(backups() / "vestrand-old.backup", "");
  touch(backups() / "vestrand-42.backup", "12345");
  touch(backups() / "vestrand-5.backup");
  touch(backups() / "vestrand-05.backup");
  touch(backups() / "vestrand-+5.backup");
  for (const char* ignored : {"vestrand-1.backup.tmp", "Vestrand-1.backup", "vestrand-1.BACKUP", "notes.txt"}) {
    touch(backups() / ignored);
  }
  auto list = list_backups(*state);
  ASSERT_TRUE(list.ok()) << list.error();
  // Expected newest first: 42, then the three names that read as 5, then "old", which reads as 0.
  ASSERT_EQ(list.value().size(), 5u);
  EXPECT_EQ(list.value()[0].name, "vestrand-42.backup");
  EXPECT_EQ(list.value()[0].created, 42u);
  EXPECT_EQ(list.value()[0].size, 5u);
  EXPECT_EQ(list.value()[4].name, "vestrand-old.backup");
  EXPECT_EQ(list.value()[4].created, 0u);
  EXPECT_EQ(list.value()[4].size, 0u);

  // Equal numbers keep the order in which the folder lists them.
  std::vector<std::string> listing_order;
  // The folder's own order differs between file systems, so the expected order of the three fives
  // is read here and not written down.
  auto listing = read_dir(backups());
  for (const DirEntry& e : listing.value()) {
    if (created_from_name(e.name) == 5 && is_backup_name(e.name)) listing_order.push_back(e.name);
  }
  std::vector<std::string> fives = {list.value()[1].name, list.value()[2].name, list.value()[3].name};
  EXPECT_EQ(fives, listing_order);

  auto json = dispatch_command(*state, "list_backups", "{}");
  ASSERT_TRUE(json.ok());
  // The first 52 characters are the bracket and the first entry. The entries after it are left out
  // because the order of the fives is not fixed.
  EXPECT_EQ(json.value().json().substr(0, 52), "[{\"name\":\"vestrand-42.backup\",\"created\":42,\"size\":5}");
}

// Backups are the folder's own regular files: a link is neither listed nor followed, and a folder or a pipe named
// like a backup is no backup; an empty file is one, which reads as a broken one.
TEST_F(HostBackups, ListsAndReadsOnlyRegularFiles) {
  const std::string good = WorkspaceSpec().json();
  save(good);
  fs::create_directories(backups());
  // A valid snapshot, so a link that was followed would give "ok" and not the expected error.
  touch(tmp / "elsewhere", snapshot_text(good));
  touch(backups() / "vestrand-1.backup", snapshot_text(good));
  touch(backups() / "vestrand-2.backup", "");
  fs::create_directories(backups() / "vestrand-3.backup");
  fs::create_symlink(tmp / "elsewhere", backups() / "vestrand-4.backup");
  fs::create_symlink(backups() / "vestrand-1.backup", backups() / "vestrand-5.backup");
  fs::create_symlink(tmp / "missing", backups() / "vestrand-6.backup");
  // Opening a pipe for reading normally waits for a writer, and none comes here, so a plain open
  // would hang the test.
  ASSERT_EQ(::mkfifo((backups() / "vestrand-7.backup").c_str(), 0600), 0);

  auto list = list_backups(*state);
  ASSERT_TRUE(list.ok()) << list.error();
  std::vector<std::string> listed;
  for (const BackupInfo& info : list.value()) listed.push_back(info.name);
  EXPECT_EQ(listed, (std::vector<std::string>{"vestrand-2.backup", "vestrand-1.backup"}));

  const std::string absent = os_error_message(ENOENT);
  struct Case {
    const char* name;
    std::string expected;  // "ok" means the good text comes back
  } cases[] = {
      {"vestrand-1.backup", "ok"},
      {"vestrand-2.backup", "The document is empty at line 1 column 1"},
      {"vestrand-3.backup", absent},
      {"vestrand-4.backup", absent},
      {"vestrand-5.backup", absent},
      {"vestrand-6.backup", absent},
      {"vestrand-7.backup", absent},
  };
  for (const Case& c : cases) {
    auto read = read_backup(*state, c.name);
    // Every outcome becomes one string, so a success with the wrong text fails as clearly as a
    // wrong error.
    EXPECT_EQ(read.ok() ? (read.value() == good ? "ok" : "wrong text") : read.error(), c.expected) << c.name;
  }
}

TEST_F(HostBackups, ListCreatesTheFolderAndShowsLossyNames) {
  save(WorkspaceSpec().json());
  auto empty = dispatch_command(*state, "list_backups", "{}");
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty.value().json(), "[]");
  EXPECT_TRUE(fs::is_directory(backups()));
  // The byte 0xFF is never valid in UTF-8, so the list shows U+FFFD in its place. The shown name
  // therefore differs from the one on disk.
  touch(backups() / "vestrand-\xff.backup");
  auto list = list_backups(*state);
  ASSERT_EQ(list.value().size(), 1u);
  EXPECT_EQ(list.value()[0].name, "vestrand-\xEF\xBF\xBD.backup");
}

TEST_F(HostBackups, ReadBackupNameCheck) {
  save(WorkspaceSpec().json());
  // Path separators of both kinds, a colon, a wrong prefix and a wrong letter case are refused by
  // the name alone, before any file is looked for.
  for (const char* bad : {"../vestrand-1.backup", "vestrand-1/x.backup", "backup-1.backup", "vestrand-1:x.backup",
                          "vestrand-1\\x.backup", "vestrand-1.BACKUP", "vestrand-/../../x.backup"}) {
    EXPECT_EQ(read_backup(*state, bad).error(), "Invalid backup filename") << bad;
  }
  // Two dots without a separator can't leave the folder, so this name passes the check and is
  // simply not found.
  EXPECT_EQ(read_backup(*state, "vestrand-..backup").error(), os_error_message(ENOENT));
  // The length is given because the name holds a zero byte: 9 characters, the zero and 7 more make
  // 17. It passes the name check and is refused as a path, not cut short at the zero.
  EXPECT_EQ(read_backup(*state, std::string("vestrand-\0.backup", 17)).error(), os_error_message(EINVAL));
}

TEST_F(HostBackups, ReadBackupVerifiesChecksumAndContent) {
  save(WorkspaceSpec().json());
  fs::create_directories(backups());
  const std::string good = workspace_with_settings("{\"k\":1}");
  WorkspaceSpec v2;
  // This text gets a matching checksum, so it passes the first check and is stopped by the
  // workspace check that follows.
  v2.schema_version = "2";
  std::string upper = checksum_hex(good);
  std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
  std::string changed = good;
  // Just the checksum of this altered text is used: the file pairs it with the unaltered data, as
  // if a byte had changed after writing.
  changed[changed.size() - 3] = 'x';
  struct Case {
    const char* label;
    std::string file;
    std::string expected;  // "ok" means the good text comes back
  } cases[] = {
      {"object form", snapshot_text(good), "ok"},
      {"line break after", snapshot_text(good) + "\r\n", "ok"},
      {"array form", "[1,5," + json_string(checksum_hex(good)) + "," + json_string(good) + "]", "ok"},
      {"reordered with extra member",
       "{\"data\":" + json_string(good) + ",\"extra\":{\"a\":[1,2]},\"checksum\":" + json_string(checksum_hex(good)) +
           ",\"created\":9,\"schema_version\":1}",
       "ok"},
      {"upper-case checksum", snapshot_text(good, upper), "Corrupted backup: checksum mismatch"},
      {"schema_version 2", snapshot_text(good, "", "2"), "Corrupted backup: checksum mismatch"},
      {"data changed", snapshot_text(good, checksum_hex(changed)), "Corrupted backup: checksum mismatch"},
      {"verified but unsupported", snapshot_text(v2.json()), "Unsupported workspace schema"},
  };
  // A wrong schema_version gives the checksum message too, although its checksum is right. Extra
  // members, another member order, the array form and trailing line breaks are accepted.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    touch(backups() / "vestrand-1.backup", c.file);
    auto read = read_backup(*state, "vestrand-1.backup");
    EXPECT_EQ(read.ok() ? (read.value() == good ? "ok" : "wrong text") : read.error(), c.expected);
  }
}

// The messages are compared whole, position included. Columns count from 1: in the first case the
// closing brace is character 121, a space follows, and the stray x is reported at column 123.
TEST(HostSnapshot, ParseErrors) {
  const std::string sum = json_string(checksum_hex("d"));
  struct Case {
    const char* label;
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"trailing character", "{\"schema_version\":1,\"created\":1,\"checksum\":" + sum + ",\"data\":\"d\"} x",
       "trailing characters at line 1 column 123"},
      {"missing checksum", "{\"schema_version\":1,\n\"created\":1,\"data\":\"d\"}", "missing field `checksum` at line 2 column 23"},
      {"missing all", "{}", "missing field `schema_version` at line 1 column 2"},
      {"duplicate", "{\"data\":\"d\",\"data\":\"d\"}", "duplicate field `data` at line 1 column 18"},
      {"short array", "[1,2,\"c\"]", "invalid length 3, expected struct Snapshot with 4 elements at line 1 column 9"},
      {"long array", "[1,2,\"c\",\"d\",5]", "invalid length 5, expected struct Snapshot with 4 elements at line 1 column 15"},
      {"top-level string", "\"x\"", "invalid type: string, expected struct Snapshot at line 1 column 3"},
      {"top-level number", " 7", "invalid type: integer `7`, expected struct Snapshot at line 1 column 2"},
      {"negative version", "{\"schema_version\":-1}", "invalid value: integer `-1`, expected u32 at line 1 column 19"},
      {"version above u32", "{\"schema_version\":4294967296}",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 19"},
      {"created fraction", "{\"created\":1.5}", "invalid type: floating point `1.5`, expected u64 at line 1 column 12"},
      {"data a number", "{\"data\":3}", "invalid type: integer `3`, expected a string at line 1 column 9"},
      {"checksum an object", "{\"checksum\":{}}", "invalid type: map, expected a string at line 1 column 13"},
      {"deep ignored member", "{\"x\":" + std::string(127, '[') + std::string(127, ']') + "}",
       "recursion limit exceeded at line 1 column 132"},
      {"empty file", "", "The document is empty at line 1 column 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto parsed = parse_snapshot(c.bytes);
    EXPECT_EQ(parsed.ok() ? "ok" : parsed.error(), c.expected);
  }
  // The deepest nesting that passes: the outer object and 126 arrays make 127 levels. With one
  // array more, the case above fails at column 132, which is the 5 characters before the arrays
  // plus 127.
  auto fine = parse_snapshot("{\"x\":" + std::string(126, '[') + std::string(126, ']') +
                             ",\"schema_version\":1,\"created\":2,\"checksum\":\"c\",\"data\":\"d\"}");
  ASSERT_TRUE(fine.ok()) << fine.error();
  EXPECT_EQ(fine.value().created, 2u);
  EXPECT_EQ(fine.value().data, "d");
}

TEST(HostSnapshot, WriteThenReadRoundTrips) {
  TempDir tmp;
  Snapshot s;
  // The largest 64-bit value, which would be changed by a signed number or a double on the way.
  s.created = 18446744073709551615ull;
  // A quote, a backslash, a raw control character, a line feed and a two-byte letter. The length
  // is given as 7 bytes.
  s.data = std::string("a\"\\\x01\n\xC3\xB8", 7);
  s.checksum = checksum_hex(s.data);
  ASSERT_TRUE(write_snapshot(tmp / "s.backup", tmp / "s.backup.tmp", s.created, s.checksum, s.data).ok());
  // The announced size has to count the characters that escaping adds, not just the length of the
  // data.
  EXPECT_EQ(fs::file_size(tmp / "s.backup"), snapshot_file_size(s.created, s.checksum, s.data));
  EXPECT_FALSE(fs::exists(tmp / "s.backup.tmp"));
  auto parsed = read_snapshot(tmp / "s.backup");
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  EXPECT_EQ(parsed.value().created, s.created);
  EXPECT_EQ(parsed.value().checksum, s.checksum);
  EXPECT_EQ(parsed.value().data, s.data);
}

TEST_F(HostBackups, SizeLimitCoversEveryWrittenBackup) {
  save(WorkspaceSpec().json());
  fs::create_directories(backups());
  // Sparse files: the size is checked before anything is read.
  auto sized = [&](const char* name, std::uint64_t size) {
    // Creates an empty file which truncate then lengthens without writing any data, so files of
    // this size cost almost no disk space or time.
    touch(backups() / name, "");
    ASSERT_EQ(truncate((backups() / name).c_str(), static_cast<off_t>(size)), 0);
  };
  sized("vestrand-1.backup", kMaxBackupFileBytes + 1);
  EXPECT_EQ(read_backup(*state, "vestrand-1.backup").error(), "Backup too large");
  // Exactly at the limit the size is allowed, and the read goes on to fail on the contents, hence
  // with some other message.
  sized("vestrand-2.backup", kMaxBackupFileBytes);
  auto at_limit = read_backup(*state, "vestrand-2.backup");
  ASSERT_FALSE(at_limit.ok());
  EXPECT_NE(at_limit.error(), "Backup too large");
  fs::remove(backups() / "vestrand-1.backup");
  fs::remove(backups() / "vestrand-2.backup");

  // A workspace at the size limit made of quotes escapes to nearly twice its size and still reads back.
  const std::string text = workspace_of_size(kMaxWorkspaceBytes, "\\\"");
  save(text);
  auto made = create_backup(*state);
  ASSERT_TRUE(made.ok()) << made.error();
  EXPECT_GT(fs::file_size(backups() / made.value()), 99'000'000u);
  auto read = read_backup(*state, made.value());
  ASSERT_TRUE(read.ok()) << read.error();
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both very long texts on a failure.
  EXPECT_TRUE(read.value() == text);
}

TEST_F(HostBackups, OpenFolderPassesThePathAsOneArgument) {
  // Spaces, both kinds of quote, a semicolon and a command substitution: a shell that got this
  // path in a command line would split it or run part of it.
  fs::path odd = tmp / "back ups \"$(touch pwned)\"; 'x'";
  save(workspace_with_settings("{\"backupDirectory\":" + json_string(odd.string()) + "}"));
  EXPECT_EQ(opener_arguments(), "1|" + odd.string());
  EXPECT_TRUE(fs::is_directory(odd));
  EXPECT_FALSE(fs::exists(tmp / "pwned"));

  set_folder_opener((tmp / "no-such-opener").string());
  // A program that can't be started is reported by the command itself and not lost in the started
  // process.
  EXPECT_EQ(open_backup_folder(*state).error(), os_error_message(ENOENT));
  set_folder_opener("xdg-open");
}

// The data folder renamed while the program runs: the standard backup folder, its list and its pruning stay beside
// the open database, and a new folder at the old name is left alone; once nothing reaches the folder, they are
// refused, while a folder chosen in the settings still serves.
TEST_F(HostBackups, TheStandardFolderStaysInTheDataFolderTheProgramHolds) {
  const fs::path opened_at = tmp / "data";
  const fs::path moved = tmp / "moved";
  // Replaces the fixture's store with one in a subfolder that can be renamed. The new state has
  // its own clock setting, so now has to be set again.
  state = open_store(opened_at);
  ASSERT_TRUE(state);
  state->now = &fixed_now;
  save(workspace_with_settings("{\"backupRetention\":2}"));
  std::vector<std::string> made = {create_backup(*state).value()};

  fs::rename(opened_at, moved);
  fs::create_directories(opened_at / "backups");
  // Their numbers are lower than those of the real backups, so pruning by the old path would
  // delete these two first.
  const std::vector<std::string> strangers = {"vestrand-1.backup", "vestrand-2.backup"};
  for (const std::string& name : strangers) touch(opened_at / "backups" / name);

  save(workspace_with_settings("{\"backupRetention\":2,\"userName\":\"Flyttet\"}"));
  for (int i = 0; i < 2; ++i) {
    fixed_time += std::chrono::milliseconds(1);
    auto next = create_backup(*state);
    ASSERT_TRUE(next.ok()) << next.error();
    made.push_back(next.value());
  }
  // Three backups were made and two are kept, so the one from before the rename is gone: pruning
  // followed the folder to its new name.
  EXPECT_EQ(names_in(moved / "backups"), (std::vector<std::string>{made[1], made[2]}));
  EXPECT_EQ(names_in(opened_at / "backups"), strangers);
  auto list = list_backups(*state);
  ASSERT_TRUE(list.ok()) << list.error();
  ASSERT_EQ(list.value().size(), 2u);
  EXPECT_EQ(list.value()[0].name, made[2]);
  auto read = read_backup(*state, made[2]);
  ASSERT_TRUE(read.ok()) << read.error();
  // This name was saved after the rename, so finding it shows that the backup holds the current
  // text and not the one from before.
  EXPECT_NE(read.value().find("Flyttet"), std::string::npos);
  EXPECT_EQ(opener_arguments(), "1|" + (moved / "backups").string());

  // Deleted with the folder, the database is lost: nothing more is read through its connection.
  fs::remove_all(moved);
  // The message names the path the database was opened at, not the one it was moved to.
  const std::string gone = "Vestrand can no longer save: the database " + (opened_at / kDatabaseFileName).string() +
                           " was deleted or replaced while Vestrand runs";
  // Searching backwards from position 0 finds a match only at the very start, so this tests for a
  // prefix; what follows it is checked further down.
  EXPECT_EQ(create_backup(*state).error().rfind(gone, 0), 0u) << create_backup(*state).error();
  EXPECT_EQ(list_backups(*state).error().rfind(gone, 0), 0u);
  EXPECT_EQ(read_backup(*state, made[2]).error().rfind(gone, 0), 0u);
  EXPECT_EQ(open_backup_folder(*state).error().rfind(gone, 0), 0u);
  EXPECT_EQ(names_in(opened_at / "backups"), strangers);
  // Restarting would lose the work only the window still holds: the advice is what keeps it.
  const std::string refused = list_backups(*state).error();
  EXPECT_NE(refused.find(kKeepWorkAdvice), std::string::npos) << refused;
  EXPECT_EQ(refused.find("restart"), std::string::npos) << refused;

  // A folder the settings chose before takes no backup either: the text it would hold is read through the lost
  // connection.
  const fs::path chosen = tmp / "chosen";
  state = open_store(opened_at);
  ASSERT_TRUE(state);
  save(workspace_with_settings("{\"backupDirectory\":" + json_string(chosen.string()) + "}"));
  // No backup has been made in the chosen folder yet, so it does not exist, and the check at the
  // end can tell whether the refused command created it.
  fs::remove_all(opened_at);
  EXPECT_FALSE(save_workspace(*state, workspace_with_settings("{}")).ok());
  EXPECT_EQ(create_backup(*state).error().rfind(gone, 0), 0u);
  EXPECT_FALSE(fs::exists(chosen));
}

}  // namespace
}  // namespace vestrand::testing
