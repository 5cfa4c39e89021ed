/*
 * Runs host commands by name against a store opened on a temporary directory, and compares each
 * answer or refusal with its exact text. A command goes through the dispatcher, which picks it by
 * name, checks its arguments and only then reaches the database behind the state's lock. The tests
 * follow that order: unknown names, bad arguments, JSON and plain results, saves sent as a change
 * to an earlier text, size and depth limits, and last the lock itself, held or poisoned. Within a
 * test the calls share one store, so later expectations rest on what earlier calls stored.
 */
#include <future>

#include "commands.h"
#include "database.h"
#include "fixtures.h"
#include "json_text.h"
#include "workspace_row.h"

namespace vestrand::testing {
namespace {

// Gives each test its own store. Members are destroyed in reverse order, so `state` goes before
// `tmp` and the store is let go while its directory object still exists; keep `tmp` declared
// first.
class HostCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    state = open_store(tmp.path());
    // A failed ASSERT in SetUp keeps the test body from running, so the bodies may use `*state`
    // without checking it.
    ASSERT_TRUE(state);
  }
  // Folds success and failure into one string so a test can compare either with a single
  // EXPECT_EQ. A plain text result comes out of `json()` quoted and escaped, which is why the
  // tests expect `json_string(text)` here but the bare text in `body`.
  std::string call(std::string_view name, std::string_view args) {
    auto r = dispatch_command(*state, name, args);
    return r.ok() ? r.value().json() : "error: " + r.error();
  }
  TempDir tmp;
  std::unique_ptr<AppState> state;
};

// Names match exactly, including case and spaces. The refusal repeats the name as given, so the
// one with a leading space shows two spaces in a row.
TEST_F(HostCommands, UnknownNamesAreNotFound) {
  EXPECT_EQ(call("load_workspaces", "{}"), "error: command load_workspaces not found");
  EXPECT_EQ(call("Load_workspace", "{}"), "error: command Load_workspace not found");
  EXPECT_EQ(call(" load_workspace", "{}"), "error: command  load_workspace not found");
  EXPECT_TRUE(is_host_command("open_backup_folder"));
  EXPECT_FALSE(is_host_command("dialog_save"));
}

TEST_F(HostCommands, ArgumentsAreCheckedFirst) {
  // The key is named in each refusal, followed by the reason. Null, an empty argument string, a
  // key in another case and an array in place of the object all count as a missing key; only a
  // present value of another type gives "expected a string".
  const std::string refused_data = "error: invalid argument `data` for command save_workspace: ";
  struct Case {
    const char* name;
    std::string args;
    std::string expected;
  } cases[] = {
      {"save_workspace", "{}", refused_data + "missing required key `data`"},
      {"save_workspace", "", refused_data + "missing required key `data`"},
      {"save_workspace", "{\"data\":null}", refused_data + "missing required key `data`"},
      {"save_workspace", "{\"data\":5}", refused_data + "expected a string"},
      {"save_workspace", "{\"Data\":\"x\"}", refused_data + "missing required key `data`"},
      {"save_workspace", "[1]", refused_data + "missing required key `data`"},
      {"read_backup", "{}", "error: invalid argument `name` for command read_backup: missing required key `name`"},
      {"read_backup", "{\"name\":[]}", "error: invalid argument `name` for command read_backup: expected a string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(call(c.name, c.args), c.expected);
  }
  // With no row stored the load answers null, which shows that none of the refused saves above
  // left anything behind.
  EXPECT_EQ(call("load_workspace", "{}"), "null");
}

TEST_F(HostCommands, ResultsAreJson) {
  // The settings hold an escaped quote, so the text must be escaped a second time to travel as a
  // JSON string and come back unchanged.
  const std::string text = workspace_with_settings("{\"n\":\"\\\"\"}");
  // Keys the command does not know are passed over; `load_workspace` below does not even need its
  // arguments to be JSON.
  EXPECT_EQ(call("save_workspace", "{\"other\":1,\"data\":" + json_string(text) + "}"), "null");
  EXPECT_EQ(call("load_workspace", "this is ignored"), json_string(text));
  std::string name = call("create_backup", "{\"name\":\"ignored\"}");
  // The answer is still a quoted JSON string: one quote and the nine characters of "vestrand-"
  // make the 10 compared. It also shows that the name passed in had no effect.
  ASSERT_EQ(name.substr(0, 10), "\"vestrand-");
  std::string bare = name.substr(1, name.size() - 2);
  // `name` keeps its quotes and can be spliced in as a JSON value, while `bare` is for building a
  // different name inside new quotes.
  EXPECT_EQ(call("read_backup", "{\"name\":" + name + "}"), json_string(text));
  // The opening `[{"name":` is 9 characters and the comma 1, hence 10 plus the quoted name. The
  // fields after it are left unchecked.
  EXPECT_EQ(call("list_backups", "{}").substr(0, 10 + name.size()), "[{\"name\":" + name + ",");
  EXPECT_EQ(call("read_backup", "{\"name\":\"../" + bare + "\"}"), "error: Invalid backup filename");
}

TEST_F(HostCommands, DataPassedApartIsTakenAsItIs) {
  // A quote and a non-ASCII letter would both show up if the text were escaped or decoded on its
  // way in or out.
  const std::string text = workspace_with_settings("{\"q\":\"\\\"\\u00e6\"}");
  auto saved = dispatch_command(*state, "save_workspace", "{}", text);
  ASSERT_TRUE(saved.ok()) << saved.error();
  // The workspace texts come back as plain strings, which the bridge hands over unescaped.
  auto loaded = dispatch_command(*state, "load_workspace", "");
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  EXPECT_TRUE(loaded.value().plain);
  EXPECT_EQ(loaded.value().body, text);
  auto backup = dispatch_command(*state, "create_backup", "");
  ASSERT_TRUE(backup.ok()) << backup.error();
  // The body of a `create_backup` result already carries its JSON quotes, unlike the workspace
  // texts, so it goes in as it is.
  auto read = dispatch_command(*state, "read_backup", "{\"name\":" + backup.value().body + "}");
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read.value().body, text);
  // Every save is validated, however it arrives.
  EXPECT_EQ(dispatch_command(*state, "save_workspace", "{}", "[]").error(), "Unsupported workspace schema");
  EXPECT_EQ(dispatch_command(*state, "nope", "{}", text).error(), "command nope not found");
}

TEST_F(HostCommands, ASaveMayCarryOnlyItsChangeToTheLastNamedSavesText) {
  const std::string before = workspace_with_settings("{\"note\":\"bl\u00e5 \u20ac\",\"k\":1}");
  const std::string after = workspace_with_settings("{\"note\":\"gr\u00f8n \u20ac\",\"k\":1}");
  // Lacks the comma between the two members, so it differs from `after` by one byte and is no
  // longer valid JSON.
  const std::string broken = workspace_with_settings("{\"note\":\"gr\u00f8n \u20ac\"\"k\":1}");
  // The bytes that differ between `before` and a text: the same head and tail are kept.
  auto change_to = [&](const std::string& base, const std::string& next, const std::string& base_serial,
                       const std::string& serial) {
    // Counts the equal bytes at the front. Bytes, not characters, are the unit of every offset
    // here.
    std::size_t head = 0;
    while (head < base.size() && head < next.size() && base[head] == next[head]) ++head;
    // The tail may not reach into the head, hence the bound `size() - head`; otherwise repeated
    // bytes could be counted twice and `from` could pass `to`.
    std::size_t tail = 0;
    while (tail < base.size() - head && tail < next.size() - head && base[base.size() - 1 - tail] == next[next.size() - 1 - tail]) ++tail;
    // `from` and `to` bound the replaced bytes of the base, and `size` is the length of the whole
    // new text. From `before` to `after`, the 4 bytes of "blå" give way to the 5 of "grøn", so
    // `size` is one more than the base.
    std::string args = "{\"serial\":\"" + serial + "\",\"change\":{\"base\":\"" + base_serial + "\",\"from\":" +
                       std::to_string(head) + ",\"to\":" + std::to_string(base.size() - tail) +
                       ",\"size\":" + std::to_string(next.size()) + "}}";
    return std::make_pair(args, next.substr(head, next.size() - tail - head));
  };
  auto save = [&](const std::string& args, const std::string& text) {
    auto r = dispatch_command(*state, "save_workspace", args, text);
    return r.ok() ? r.value().json() : "error: " + r.error();
  };
  // Reads `body` rather than `json()`, so the result compares directly with the unescaped texts.
  auto stored = [&] { return dispatch_command(*state, "load_workspace", "").value().body; };
  const std::string not_held = "error: " + std::string(kBaseNotHeldMessage);

  // A change needs a named base, so the first save sends the whole text under a name.
  ASSERT_EQ(save("{\"serial\":\"p1-1\"}", before), "null");
  auto [args, text] = change_to(before, after, "p1-1", "p1-2");
  // Makes sure that only the differing bytes are sent, not most of the text.
  ASSERT_LT(text.size(), 10u);
  EXPECT_EQ(save(args, text), "null");
  EXPECT_EQ(stored(), after);

  // Only a change to the text last stored is taken, and only when its sizes agree with that text.
  struct Case {
    // The backwards range has a size that adds up: 5 bytes of head, nothing new, and the tail from
    // byte 4 give `after.size() + 1`. Only comparing `from` with `to` can refuse it. The column in
    // the broken text is the second quote's: the zero-based find position, plus one for that quote
    // and one because columns count from 1.
    std::string what, args, text, expected;
  } refused[] = {
      {"an older base", change_to(before, after, "p1-1", "p1-3").first, text, not_held},
      {"an unknown base", change_to(after, before, "zz-9", "p1-3").first, change_to(after, before, "zz-9", "p1-3").second, not_held},
      {"a size that does not add up", "{\"serial\":\"p1-3\",\"change\":{\"base\":\"p1-2\",\"from\":0,\"to\":0,\"size\":5}}", "x", not_held},
      {"a range past the end", "{\"serial\":\"p1-3\",\"change\":{\"base\":\"p1-2\",\"from\":0,\"to\":" + std::to_string(after.size() + 1) + ",\"size\":1}}", "{", not_held},
      {"a range backwards", "{\"serial\":\"p1-3\",\"change\":{\"base\":\"p1-2\",\"from\":5,\"to\":4,\"size\":" + std::to_string(after.size() + 1) + "}}", "", not_held},
      {"no name of its own", "{\"change\":{\"base\":\"p1-2\",\"from\":0,\"to\":0,\"size\":1}}", "x",
       "error: invalid argument `change` for command save_workspace: expected a named save's base, from, to and size"},
      {"a negative offset", "{\"serial\":\"p1-3\",\"change\":{\"base\":\"p1-2\",\"from\":-1,\"to\":0,\"size\":1}}", "x",
       "error: invalid argument `change` for command save_workspace: expected a named save's base, from, to and size"},
      {"a name with other characters", "{\"serial\":\"../x\"}", after,
       "error: invalid argument `serial` for command save_workspace: expected a save name"},
      // The composed text is checked whole: a change that breaks it, or cuts a character in two, is refused.
      {"a change that breaks the text", change_to(after, broken, "p1-2", "p1-3").first, change_to(after, broken, "p1-2", "p1-3").second,
       "error: Missing a comma or '}' after an object member at line 1 column " + std::to_string(broken.find("\"\"k") + 2)},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(save(c.args, c.text), c.expected);
    // Checked after each case, since a refusal must leave the row as it was, and the next case
    // relies on that.
    EXPECT_EQ(stored(), after);
  }
  // Half of the "ø": the text composed is not UTF-8.
  std::size_t o = after.find("\xc3\xb8");
  // "ø" is the two bytes C3 B8. Replacing the first with "x" keeps the size right but leaves a
  // lone B8, which is not valid UTF-8.
  std::string cut = "{\"serial\":\"p1-3\",\"change\":{\"base\":\"p1-2\",\"from\":" + std::to_string(o) + ",\"to\":" +
                    std::to_string(o + 1) + ",\"size\":" + std::to_string(after.size()) + "}}";
  EXPECT_NE(save(cut, "x").substr(0, 7), "null");
  EXPECT_EQ(stored(), after);

  // After refusals the last stored text is still the base; an unnamed save leaves none.
  auto [back, back_text] = change_to(after, before, "p1-2", "p1-4");
  EXPECT_EQ(save(back, back_text), "null");
  EXPECT_EQ(stored(), before);
  EXPECT_EQ(save("{}", after), "null");
  // Offsets and size fit the stored text exactly, so the refusal can only come from the base name:
  // the unnamed save replaced the text of "p1-4".
  EXPECT_EQ(save(change_to(after, before, "p1-4", "p1-5").first, change_to(after, before, "p1-4", "p1-5").second), not_held);
  EXPECT_EQ(stored(), after);
}

TEST_F(HostCommands, DeepOrHugeArgumentsAreRefusedWithATextNotACrash) {
  // Deep enough to exhaust the stack of a reader that recurses without a limit. At the edge tested
  // below, the object is one level and the 126 arrays inside make 127.
  const std::string deep = std::string(200'000, '[') + std::string(200'000, ']');
  EXPECT_EQ(call("save_workspace", "{\"data\":" + deep + "}"),
            "error: invalid arguments for command save_workspace: nested deeper than 127 levels");
  EXPECT_EQ(call("read_backup", deep), "error: invalid arguments for command read_backup: nested deeper than 127 levels");
  // 127 levels are still read (and then refused for what they hold).
  EXPECT_EQ(call("read_backup", "{\"name\":" + std::string(126, '[') + std::string(126, ']') + "}"),
            "error: invalid argument `name` for command read_backup: expected a string");
  // The key, quotes and braces add 11 bytes to the filler, so the whole argument text is just over
  // the limit.
  const std::string huge = "{\"data\":\"" + std::string(kMaxArgumentBytes, 'a') + "\"}";
  EXPECT_EQ(call("save_workspace", huge), "error: invalid arguments for command save_workspace: larger than " +
                                              std::to_string(kMaxArgumentBytes) + " bytes");
  EXPECT_EQ(call("load_workspace", "null"), "null");
}

TEST_F(HostCommands, ChecksRunBeforeTheLock) {
  // Held by this thread for the whole test, so a command that waited for the lock could not
  // finish.
  std::unique_lock<std::mutex> held(state->db.mutex);
  // Runs on another thread because locking a std::mutex twice from the same thread is undefined.
  auto pending = std::async(std::launch::async, [&] {
    return std::make_pair(call("save_workspace", "{\"data\":\"[]\"}"), call("read_backup", "{\"name\":\"x\"}"));
  });
  // The time limit turns a wait on the lock into a failed assertion instead of an endless `get`.
  ASSERT_EQ(pending.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  auto [save, read] = pending.get();
  EXPECT_EQ(save, "error: Unsupported workspace schema");
  EXPECT_EQ(read, "error: Invalid backup filename");
}

TEST_F(HostCommands, PoisonedLockRefusesEveryLaterCommand) {
  // Shows that the store works before the lock is poisoned, so the refusals below come from the
  // exception.
  EXPECT_EQ(call("save_workspace", "{\"data\":" + json_string(WorkspaceSpec().json()) + "}"), "null");
  // The exception passes through `with_db` to the caller and leaves the lock marked as poisoned;
  // nothing in this test clears the mark.
  EXPECT_THROW(with_db(*state, [](sqlite3*) -> Status { throw std::runtime_error("boom"); }), std::runtime_error);
  EXPECT_TRUE(state->db.poisoned);
  const std::string poisoned = std::string("error: ") + kPoisonedLockMessage;
  for (const char* name : {"load_workspace", "create_backup", "list_backups", "open_backup_folder"}) {
    EXPECT_EQ(call(name, "{}"), poisoned) << name;
  }
  // This save and the read after it need arguments that pass their own checks, or they would be
  // refused before reaching the lock.
  EXPECT_EQ(call("save_workspace", "{\"data\":" + json_string(WorkspaceSpec().json()) + "}"), poisoned);
  EXPECT_EQ(call("read_backup", "{\"name\":\"vestrand-1.backup\"}"), poisoned);
  // Checks that need no stored data still report their own failures first.
  EXPECT_EQ(call("save_workspace", "{\"data\":\"\"}"), "error: The document is empty at line 1 column 1");
  EXPECT_EQ(call("read_backup", "{\"name\":\"a\"}"), "error: Invalid backup filename");
}

}  // namespace
}  // namespace vestrand::testing
