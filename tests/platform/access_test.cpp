/*
 * Checks the rules that decide which calls and writes a page gets through: the table of granted
 * commands, the split of page addresses into local and remote, the pattern match on window labels,
 * and the set of writable paths. The access tests begin with the list that the program's own
 * configuration builds, so a change to that configuration shows up here as a failure. The tests
 * with a case table run each row through one function and print the row's text on a mismatch.
 */
#include <gtest/gtest.h>

#include "access.h"
#include "app_context.h"

namespace vestrand::platform {
namespace {

using Route = CallDecision::Route;

// The address stays the application's own even in the remote rows, so a refusal there comes from
// the origin kind handed in and not from the address.
CallSite site(const char* window, OriginKind origin) { return {window, window, origin, "vestrand://localhost/"}; }

TEST(AccessList, DecidesEveryCallAgainstTheTable) {
  const AccessList access = config::build_access_list();
  struct Case {
    const char* what;
    CallSite from;
    const char* command;
    // Says which side the command belongs to. With false, a local call goes to the host even for a
    // name no table knows, while a remote one is still refused.
    bool platform;
    Route route;
    const char* error;
  } cases[] = {
      {"granted", site("main", OriginKind::local), "dialog_save", true, Route::platform, ""},
      {"granted", site("main", OriginKind::local), "file_write", true, Route::platform, ""},
      {"granted", site("main", OriginKind::local), "window_destroy", true, Route::platform, ""},
      {"not granted", site("main", OriginKind::local), "window_set_title", true, Route::refused,
       "window_set_title not allowed"},
      {"not granted", site("main", OriginKind::local), "window_maximize", true, Route::refused,
       "window_maximize not allowed"},
      {"host command", site("main", OriginKind::local), "save_workspace", false, Route::host, ""},
      {"unknown name goes to the host, which reports it", site("main", OriginKind::local), "load_workspaces", false,
       Route::host, ""},
      {"other origin, platform", site("main", OriginKind::remote), "dialog_save", true, Route::refused,
       "dialog_save not allowed"},
      {"other origin, host", site("main", OriginKind::remote), "load_workspace", false, Route::refused,
       "load_workspace not allowed"},
      {"other window label", site("settings", OriginKind::local), "webview_set_zoom", true, Route::refused,
       "webview_set_zoom not allowed"},
  };
  for (const Case& c : cases) {
    CallDecision d = decide_call(access, c.from, c.command, c.platform);
    EXPECT_EQ(d.route, c.route) << c.what << ": " << c.command;
    EXPECT_EQ(d.error, c.error) << c.what << ": " << c.command;
  }
}

TEST(AccessList, GrantsTheBridgeCommandsForTheMainWindowOnly) {
  const AccessList access = config::build_access_list();
  for (const char* command : {"dialog_save", "dialog_pick_folder", "file_write", "webview_set_zoom",
                              "window_close_listen", "window_close_unlisten", "window_close", "window_destroy",
                              "window_state_save"}) {
    auto it = access.allowed.find(command);
    // Has to stop the test here on a miss, because the next lines read through the iterator; the
    // size check likewise comes before the first use of element 0.
    ASSERT_NE(it, access.allowed.end()) << command;
    ASSERT_EQ(it->second.size(), 1u);
    EXPECT_EQ(it->second[0].windows, std::vector<std::string>{"main"});
    EXPECT_TRUE(it->second[0].webviews.empty());
    EXPECT_EQ(it->second[0].origin.kind, OriginKind::local);
    EXPECT_FALSE(it->second[0].scope.has_value());
  }
  // The nine names above were each found, so a size of nine leaves no room for a tenth grant.
  EXPECT_EQ(access.allowed.size(), 9u);
  EXPECT_TRUE(access.denied.empty() && access.command_scopes.empty() && access.global_scopes.empty());
  EXPECT_FALSE(access.app_commands_checked);
}

TEST(AccessList, DeniedEntriesWinAndAppCommandsCanBeChecked) {
  AccessList access = config::build_access_list();
  // The grant for file_write stays in the allowed list, so the refusal below shows that a denied
  // entry is stronger than a grant for the same window.
  access.denied["file_write"].push_back({std::nullopt, {"*"}, {}, {OriginKind::local, ""}});
  EXPECT_EQ(decide_call(access, site("main", OriginKind::local), "file_write", true).route, Route::refused);
  // While this flag is off, local host commands pass without a grant. Once it is on,
  // load_workspace needs one, has none, and is refused with the same text as a platform command.
  access.app_commands_checked = true;
  EXPECT_EQ(decide_call(access, site("main", OriginKind::local), "load_workspace", false).error,
            "load_workspace not allowed");
}

TEST(Origin, OnlyTheApplicationsOwnPagesAreLocal) {
  // The rows are near misses of this base. A longer host name, a port or a user name makes another
  // origin, and the base's own text later in an address counts for nothing, so a plain prefix or
  // substring search would not do.
  const char* base = "vestrand://localhost/";
  struct Case {
    const char* url;
    OriginKind kind;
  } cases[] = {
      {"vestrand://localhost/index.html", OriginKind::local},
      {"vestrand://localhost/", OriginKind::local},
      {"vestrand://localhost.example/index.html", OriginKind::remote},
      {"vestrand://localhost:8080/index.html", OriginKind::remote},
      {"vestrand://user@localhost/index.html", OriginKind::remote},
      {"https://localhost/index.html", OriginKind::remote},
      {"http://example.com/vestrand://localhost/", OriginKind::remote},
      {"about:blank", OriginKind::remote},
      {"", OriginKind::remote},
  };
  for (const Case& c : cases) EXPECT_EQ(classify_origin(c.url, base), c.kind) << c.url;
}

TEST(Glob, MatchesWindowLabels) {
  EXPECT_TRUE(glob_match("main", "main"));
  EXPECT_FALSE(glob_match("main", "main2"));
  EXPECT_TRUE(glob_match("*", "anything"));
  EXPECT_TRUE(glob_match("ma?n", "main"));
  // The star takes "ountai" and leaves the final n to match the pattern's last letter. In the
  // "m*x" line below nothing can match the x, so the whole label fails.
  EXPECT_TRUE(glob_match("m*n", "mountain"));
  EXPECT_FALSE(glob_match("m*x", "main"));
}

TEST(WritablePaths, OnlyPickedPathsAreWritable) {
  WritablePaths paths;
  // A picked file opens exactly that path, and its folder stays closed. A picked folder opens what
  // lies below it at any depth, but not the folder itself.
  paths.allow_file("/home/anna/Eksport/plan.vestrand-projekt");
  paths.allow_folder("/home/anna/Backups");
  struct Case {
    const char* path;
    bool writable;
  } cases[] = {
      {"/home/anna/Eksport/plan.vestrand-projekt", true},
      {"/home/anna/Eksport/./plan.vestrand-projekt", true},
      {"/home/anna/Eksport/other.png", false},
      {"/home/anna/Eksport", false},
      {"plan.vestrand-projekt", false},
      {"", false},
      {"/home/anna/Backups/vestrand-1.backup", true},
      {"/home/anna/Backups/sub/file.txt", true},
      {"/home/anna/Backups", false},
      {"/home/anna/Backups/../.bashrc", false},
      {"/home/anna/BackupsOther/file.txt", false},
      {"/etc/passwd", false},
  };
  // Paths are compared by their parts after dots are resolved: "Backups/../.bashrc" ends up
  // outside the folder, and "BackupsOther" only shares its first letters. Relative and empty paths
  // are refused.
  for (const Case& c : cases) EXPECT_EQ(paths.permits(c.path), c.writable) << c.path;
  EXPECT_EQ(forbidden_path_error("/etc/passwd"), "forbidden path: /etc/passwd");
}

}  // namespace
}  // namespace vestrand::platform
