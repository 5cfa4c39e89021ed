/*
 * Drives the platform layer without a screen: calls go in as a page would send them, and a backend
 * that records instead of drawing shows what came out. The records are static members, because the
 * backend object is handed away by make_backend and tests hold no pointer to it; they last from
 * one test to the next until they are reset. Tasks for the window's thread and timers are queued
 * and run only when a test runs them, so the test sets the order of events. Page recovery, the
 * addresses open to posted saves and to navigation, and the lock for one instance per folder are
 * checked here too.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "app_context.h"
#include "backend.h"
#include "json.h"
#include "platform.h"

namespace vestrand::test {
platform::AssetTable fixture_asset_table();
}

namespace vestrand::platform {
namespace {

// A windowing system that shows nothing: the bridge's own decisions are all these tests look at.
class QuietBackend final : public Backend {
 public:
  std::optional<std::string> init(const AppContext&) override { return std::nullopt; }
  // A folder under the temporary directory keeps the tests away from the user's real settings. It
  // is the same one for each Platform made here.
  std::string user_config_dir() override { return (std::filesystem::temp_directory_path() / "vestrand-bridge-test").string(); }
  void create_window(const AppContext&, const WindowConfig&, const std::optional<WindowState>&, const std::string&,
                     const std::string&, const PageStart&) override {}
  // Returns at once, so run() comes back and the tests can go on calling the platform afterwards
  // on the same thread.
  void run_loop() override {}
  // Tasks wait for the test's own thread, as the window's thread runs them at its next turn.
  void post_to_main(std::function<void()> task) override {
    // Some tests post from a second thread, so the queue is locked on both sides.
    std::lock_guard<std::mutex> lock(mutex);
    posted.push_back(std::move(task));
  }
  // Runs the oldest task first and goes on until the queue is empty, so a task posted by another
  // task still runs within the same call.
  static void run_posted() {
    for (;;) {
      std::function<void()> task;
      {
        // The lock covers only the removal. It must be free again before the task runs, because a
        // task that posts another would otherwise lock the same mutex twice on one thread.
        std::lock_guard<std::mutex> lock(mutex);
        if (posted.empty()) return;
        task = std::move(posted.front());
        posted.erase(posted.begin());
      }
      task();
    }
  }
  // A timer waits for the test, which runs it as if its time had come; nothing waits for real time.
  void post_after(std::chrono::milliseconds delay, std::function<void()> task) override {
    // The delay is stored beside the task so that a test can compare it with the deadline it
    // expects.
    timers.push_back({delay, std::move(task)});
  }
  // Answers before it returns, so when the platform asks a second time from inside the callback,
  // that dialog runs nested in the first and takes the next answer in the queue.
  void show_save_dialog(const std::optional<std::string>& default_path, const std::string&,
                        const std::vector<std::string>&, PathCallback done) override {
    // Each dialog leaves an entry, an empty one when no name was proposed, so the length of this
    // list tells how often the user was asked.
    shown_names.push_back(default_path.value_or(""));
    std::optional<std::string> chosen;
    // An empty queue counts as cancelling, so a dialog the test did not plan for picks nothing but
    // still shows up in the list of names.
    if (!chosen_paths.empty()) {
      chosen = chosen_paths.front();
      chosen_paths.pop_front();
    }
    done(chosen);
  }
  // The folder dialog is always cancelled here.
  void show_folder_dialog(const std::optional<std::string>&, PathCallback done) override { done(std::nullopt); }
  void set_zoom(double factor) override { zoom = factor; }
  void request_close() override {}
  // Counted and not just flagged, so that a second destruction of the same window would be
  // noticed.
  void destroy_window() override { ++destroyed; }
  WindowState window_state() override { return {}; }
  void dispatch_page_event(const std::string& name) override { page_events.push_back(name); }
  // Keeps the callback for the test to call in place of a loop that notices the descriptor. A
  // later watch replaces an earlier one.
  void watch_readable(int fd, std::function<void()> ready) override {
    watched_fd = fd;
    on_readable = std::move(ready);
  }
  void present_window() override { ++presented; }
  void reload_page(const std::string& url) override { reloads.push_back(url); }
  void show_message(const std::string& heading, const std::string&) override { messages.push_back(heading); }

  // Has to run before a test relies on the records, since they may still hold entries, tasks or
  // callbacks from earlier work. The zoom factor is not among the things put back.
  static void reset() {
    chosen_paths.clear();
    shown_names.clear();
    page_events.clear();
    reloads.clear();
    messages.clear();
    watched_fd = -1;
    on_readable = nullptr;
    presented = 0;
    posted.clear();
    timers.clear();
    destroyed = 0;
  }

  static inline double zoom = 1;
  // What the user picks in each save dialog in turn (nullopt: cancelled), and the names the dialogs showed.
  static inline std::deque<std::optional<std::string>> chosen_paths;
  static inline std::vector<std::string> shown_names;
  static inline std::vector<std::string> page_events;
  static inline std::vector<std::string> reloads;
  static inline std::vector<std::string> messages;
  static inline int watched_fd = -1;
  static inline std::function<void()> on_readable;
  static inline int presented = 0;
  static inline std::mutex mutex;
  static inline std::vector<std::function<void()>> posted;
  static inline std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> timers;
  static inline int destroyed = 0;
};

}  // namespace

// Needs external linkage to be found from other source files, so it stands between the two unnamed
// namespaces while the class it creates stays inside one.
std::unique_ptr<Backend> make_backend(Platform&) { return std::make_unique<QuietBackend>(); }

namespace {

class Bridge : public ::testing::Test {
 protected:
  void SetUp() override {
    QuietBackend::reset();
    // build() hands back something that tests as true when it fails, so false is the good outcome.
    // The order is build, then the command handler, then run.
    ASSERT_FALSE(app.build(config::build_app_context(config::embedded_asset_table())));
    app.set_command_handler([this](std::string_view name, std::string args, std::optional<PageText> data,
                                   Responder respond) {
      // Notes a call as one line, with the data after a bar only if there is any: "save_workspace
      // {} | text" with data, "read_backup {}" without.
      host_calls.push_back(std::string(name) + " " + args + (data ? " | " + std::string(data->text) : ""));
      respond(CommandReply{true, "null"});
    });
    ASSERT_EQ(app.run(), 0);
  }
  // Sends one command from the application's own page and returns its answer. The callback writes
  // to a local variable, so the answer has to arrive before this returns; if none does, the caller
  // gets a default reply.
  CommandReply call(std::string_view command, std::string args, std::optional<std::string> data = std::nullopt) {
    CommandReply reply;
    std::optional<PageText> text;
    if (data) {
      // The text is a view paired with the owner of its memory. Putting the string in shared
      // ownership first keeps the view valid for as long as someone holds the pair.
      auto owned = std::make_shared<std::string>(std::move(*data));
      text = PageText{owned, *owned};
    }
    app.handle_call("vestrand://localhost/index.html", command, std::move(args), std::move(text),
                    [&](CommandReply r) { reply = std::move(r); });
    // Answers reach the page through the queue of the window's thread, so without this the reply
    // would still be empty here.
    QuietBackend::run_posted();
    return reply;
  }
  Platform app;
  std::vector<std::string> host_calls;
};

TEST_F(Bridge, DeepOrHugeArgumentsAreRefusedWithATextNotACrash) {
  // A parser that calls itself for each bracket could use up the stack on 200,000 levels. The
  // depth limit has to stop it long before that.
  CommandReply deep = call("webview_set_zoom", std::string(200'000, '[') + std::string(200'000, ']'));
  EXPECT_FALSE(deep.ok);
  EXPECT_EQ(deep.text, "invalid args for command `webview_set_zoom`: nested deeper than 127 levels");
  // The string value alone is as long as the limit, so the braces, names and quotes around it push
  // the whole over.
  CommandReply huge = call("webview_set_zoom", "{\"factor\":1,\"x\":\"" + std::string(kMaxArgumentBytes, 'a') + "\"}");
  EXPECT_FALSE(huge.ok);
  EXPECT_EQ(huge.text, "invalid args for command `webview_set_zoom`: larger than " + std::to_string(kMaxArgumentBytes) + " bytes");
  // The object is one level and the arrays inside it are 126 more, which makes 127, the deepest
  // that is still accepted. The extra member does not stop the zoom factor from being used.
  CommandReply fine = call("webview_set_zoom", "{\"factor\":1.25,\"x\":" + std::string(126, '[') + std::string(126, ']') + "}");
  EXPECT_TRUE(fine.ok) << fine.text;
  EXPECT_EQ(QuietBackend::zoom, 1.25);
}

TEST_F(Bridge, HostCommandsGetTheirArgumentsAndAStringDataAsGiven) {
  EXPECT_TRUE(call("save_workspace", "{}", std::string("{\"a\":\"\\\"\"}")).ok);
  EXPECT_TRUE(call("read_backup", "{\"name\":\"x\"}").ok);
  // The backslash inside the data is still there, so the text was passed on as it came and was not
  // parsed and written again.
  EXPECT_EQ(host_calls, (std::vector<std::string>{"save_workspace {} | {\"a\":\"\\\"\"}", "read_backup {\"name\":\"x\"}"}));
}

// The ending goes by the filter the page gives; a name already ending in it (any letter case) is kept.
TEST_F(Bridge, SaveDialogAddsTheFormatsEndingToANameWithout) {
  namespace fs = std::filesystem;
  // The process number keeps two test runs at the same time out of each other's folders.
  const fs::path dir = fs::temp_directory_path() / ("vestrand-bridge-ending-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string d = dir.string() + "/";
  struct Case {
    std::string extension;
    std::string chosen;
    std::string saved;
  };
  // Only the end of the last path part counts. "plan.csv.bak" gets a second ending, "plan." gets
  // no second dot, the dot in "mappe.v2" belongs to the folder, and "PNG" in the middle of a name
  // is no ending at all.
  for (const Case& c : {Case{"vestrand-projekt", "plan", "plan.vestrand-projekt"},
                        Case{"vestrand-projekt", "Plan.Vestrand-Projekt", "Plan.Vestrand-Projekt"},
                        Case{"pdf", "plan.vestrand", "plan.vestrand.pdf"},
                        Case{"pdf", "PLAN.PDF", "PLAN.PDF"},
                        Case{"png", "plan.", "plan.png"},
                        Case{"csv", "plan.csv.bak", "plan.csv.bak.csv"},
                        Case{"zip", "Plan-PNG-felter", "Plan-PNG-felter.zip"},
                        Case{"csv", "mappe.v2/plan", "mappe.v2/plan.csv"}}) {
    SCOPED_TRACE(c.chosen);
    QuietBackend::reset();
    QuietBackend::chosen_paths = {d + c.chosen};
    CommandReply reply = call("dialog_save", "{\"defaultPath\":\"x." + c.extension + "\",\"filter\":{\"name\":\"X\",\"extensions\":[\"" +
                                                 c.extension + "\"]}}");
    ASSERT_TRUE(reply.ok) << reply.text;
    EXPECT_EQ(reply.text, json_string(d + c.saved));
    // None of these targets exists, so the user must not be asked again after the first choice.
    EXPECT_EQ(QuietBackend::shown_names.size(), 1u);
  }

  // Where the ending names a file that exists, the dialog asks again with that name, so its own question about
  // replacing the file comes; cancelling then saves nothing, and the page may write only the name it was given.
  std::ofstream(dir / "plan.csv") << "old";
  const std::string csv = "{\"defaultPath\":\"Plan.csv\",\"filter\":{\"name\":\"CSV\",\"extensions\":[\"csv\"]}}";
  QuietBackend::reset();
  // The first answer grows to "plan.csv", which is there already, so a second dialog opens with
  // that full path as its proposal and takes the second answer.
  QuietBackend::chosen_paths = {d + "plan", d + "plan.csv"};
  CommandReply replaced = call("dialog_save", csv);
  EXPECT_EQ(replaced.text, json_string(d + "plan.csv"));
  EXPECT_EQ(QuietBackend::shown_names, (std::vector<std::string>{"Plan.csv", d + "plan.csv"}));
  QuietBackend::reset();
  QuietBackend::chosen_paths = {d + "plan", std::nullopt};
  CommandReply cancelled = call("dialog_save", csv);
  EXPECT_TRUE(cancelled.ok);
  EXPECT_EQ(cancelled.text, "null");
  EXPECT_EQ(QuietBackend::shown_names.size(), 2u);
  // The user did pick "plan" in the first dialog, but the cancelled second one ended the matter,
  // so that pick must not have opened the path for writing.
  CommandReply refused = call("file_write", "{\"path\":" + json_string(d + "plan") + ",\"base64\":\"\"}");
  EXPECT_FALSE(refused.ok);
  fs::remove_all(dir);
}

// A page whose process ends is loaded again; one that ends again soon after gives way to a message. Without a
// live page the window closes by itself.
TEST_F(Bridge, EndedPageIsReloadedOnceThenExplained) {
  EXPECT_TRUE(call("window_close_listen", "{}").ok);
  // True means that the page has been told and the window stays open for now; false lets the
  // window close without waiting for a page.
  EXPECT_TRUE(app.on_close_requested());
  EXPECT_EQ(QuietBackend::page_events.size(), 1u);

  app.on_web_process_terminated(PageEnd::crashed);
  EXPECT_EQ(QuietBackend::reloads, (std::vector<std::string>{"vestrand://localhost/index.html"}));
  // The listening ended with the old page process. Had it been kept, the close would wait for an
  // answer from a page that no longer exists.
  EXPECT_FALSE(app.on_close_requested());
  EXPECT_TRUE(call("window_close_listen", "{}").ok);  // the reloaded page listens again
  EXPECT_TRUE(app.on_close_requested());

  // This follows the first end almost at once in real time, well within the recovery's loop
  // window, so the list of reloads stays at one entry and a message is shown instead.
  app.on_web_process_terminated(PageEnd::memory_limit);
  EXPECT_EQ(QuietBackend::reloads.size(), 1u);
  EXPECT_EQ(QuietBackend::messages, (std::vector<std::string>{page_lost_message(PageEnd::memory_limit).heading}));
  EXPECT_FALSE(app.on_close_requested());
}

// What the host tells the page stays told: a word from the storage thread reaches the page from the window's thread,
// a word found by the close request's own look comes before that request, every later request is preceded by it, and
// a page loaded afresh hears it once it listens.
TEST_F(Bridge, WhatTheHostToldComesBeforeEachCloseRequestAndToAPageLoadedAfresh) {
  using Events = std::vector<std::string>;
  // The host names only the bare word, "storage-lost"; the page receives it with the "vestrand:"
  // prefix in front.
  const std::string lost = "vestrand:storage-lost", close = "vestrand:close-requested";
  bool found = false;
  // Runs as part of each close request, before the page is told of it, so that something the host
  // finds at that moment can still be told first.
  app.set_before_close([&] {
    if (found) app.tell_page("storage-lost");
  });
  EXPECT_TRUE(call("window_close_listen", "{}").ok);
  EXPECT_TRUE(app.on_close_requested());
  EXPECT_EQ(QuietBackend::page_events, (Events{close}));

  found = true;
  EXPECT_TRUE(app.on_close_requested());
  EXPECT_EQ(QuietBackend::page_events, (Events{close, lost, close}));
  found = false;
  // The look finds nothing this time, yet the word is sent again, because what was told once is
  // remembered and repeated ahead of each close request.
  EXPECT_TRUE(app.on_close_requested());
  EXPECT_EQ(QuietBackend::page_events, (Events{close, lost, close, lost, close}));

  QuietBackend::page_events.clear();
  // Joining first makes sure that the telling is over, so the empty list below means that the
  // event is waiting in the queue and not that the thread is late.
  std::thread([&] { app.tell_page("storage-lost"); }).join();
  EXPECT_TRUE(QuietBackend::page_events.empty());
  QuietBackend::run_posted();
  EXPECT_EQ(QuietBackend::page_events, (Events{lost}));

  QuietBackend::page_events.clear();
  app.on_web_process_terminated(PageEnd::crashed);
  // The host says nothing new after the reload. The remembered word is sent because the fresh page
  // has started to listen.
  EXPECT_TRUE(call("window_close_listen", "{}").ok);
  EXPECT_EQ(QuietBackend::page_events, (Events{lost}));
}

// A request to end (a log-out, a shut-down, Ctrl+C) goes to a page that listens for close requests, which stores what
// it holds and destroys the window itself; the window goes at once when no page can do that, at a second request, or
// when the page has not closed it by the deadline, whose timer runs here only when the test says its time has come.
TEST_F(Bridge, AnEndRequestLetsAListeningPageCloseTheWindowUntilTheDeadline) {
  const std::string ended = "vestrand:end-requested";
  using Events = std::vector<std::string>;
  // One way an end request can go. The last two fields are what the page must have been sent, and
  // whether the window is already gone before the deadline's task is run.
  struct Case {
    const char* name;
    bool listens;
    std::function<void(Platform&)> then;  // what happens after the request
    Events events;
    bool closed_before_deadline;
  };
  // Does what a page does once its work is stored. It empties the queue itself, since it speaks to
  // the platform of its own case and not to the fixture's.
  auto page_destroys = [this](Platform& p) {
    p.handle_call("vestrand://localhost/index.html", "window_destroy", "{}", std::nullopt, [](CommandReply) {});
    QuietBackend::run_posted();
  };
  const Case cases[] = {
      {"no page listens yet", false, [](Platform&) {}, {}, true},
      {"the page listens and closes the window", true, page_destroys, {ended}, true},
      {"the page listens and never closes it", true, [](Platform&) {}, {ended}, false},
      {"a second request comes while the page works", true, [](Platform& p) { p.request_end(); }, {ended}, true},
      {"the page's process ends while it works", true, [](Platform& p) { p.on_web_process_terminated(PageEnd::crashed); },
       {ended}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuietBackend::reset();
    // Each case gets a platform of its own, because an end request changes how the next request
    // and the loss of the page are handled.
    Platform p;
    ASSERT_FALSE(p.build(config::build_app_context(config::embedded_asset_table())));
    ASSERT_EQ(p.run(), 0);
    if (c.listens) {
      p.handle_call("vestrand://localhost/index.html", "window_close_listen", "{}", std::nullopt, [](CommandReply) {});
      QuietBackend::run_posted();
    }
    p.request_end();
    // Checked only with a listening page; without one, the window is already destroyed when
    // request_end() returns.
    if (c.listens) {
      EXPECT_EQ(QuietBackend::destroyed, 0) << "the page has its say first";
    }
    c.then(p);
    EXPECT_EQ(QuietBackend::page_events, c.events);
    // A crash while the page is at work counts as closed early: nobody is left to close the
    // window, so it goes at once, and the usual reload and message are both left out.
    EXPECT_EQ(QuietBackend::destroyed, c.closed_before_deadline ? 1 : 0);
    EXPECT_TRUE(QuietBackend::reloads.empty()) << "an ending program loads no page again";
    EXPECT_TRUE(QuietBackend::messages.empty());
    // The deadline was set only where a page was told; once it comes the window is gone, and gone once.
    ASSERT_EQ(QuietBackend::timers.size(), c.listens ? 1u : 0u);
    if (c.listens) {
      // The timer's task is run by hand below, also in the cases where the window is already gone,
      // to show that a late deadline does no harm.
      EXPECT_EQ(QuietBackend::timers[0].first, kEndDeadline);
      QuietBackend::timers[0].second();
    }
    // In the case where the page never closes the window, the deadline takes the count from 0 to
    // 1. In the other cases it must stay at 1.
    EXPECT_EQ(QuietBackend::destroyed, 1);
  }
  // A page that stopped listening, as at its unmount, leaves the window to close at once.
  QuietBackend::reset();
  // The fixture's own platform is used again here. The cases above had their own, so no end
  // request has reached this one yet.
  EXPECT_TRUE(call("window_close_listen", "{}").ok);
  EXPECT_TRUE(call("window_close_unlisten", "{}").ok);
  app.request_end();
  EXPECT_EQ(QuietBackend::destroyed, 1);
  EXPECT_TRUE(QuietBackend::page_events.empty());
}

TEST(PageRecovery, ReloadsUnlessThePageEndsWithinTheLoopWindowOfTheLastReload) {
  using namespace std::chrono_literals;
  // Times are passed in and not read from a clock, so the test can step over minutes without
  // waiting.
  const PageRecovery::Clock::time_point t0{};
  using A = PageRecovery::Action;
  struct Step {
    std::chrono::seconds at;
    A expected;
  };
  // The gap is measured from the last reload, not from the first. In the first run, 30 seconds
  // after the reload at 0 still earns a new one, while 59 is only 29 after the reload at 30 and
  // brings the message. In the second run, the long wait until 500 does not undo a message already
  // shown.
  const std::vector<std::vector<Step>> runs = {
      {{0s, A::reload}, {30s, A::reload}, {59s, A::show_message}},
      {{0s, A::reload}, {29s, A::show_message}, {500s, A::show_message}},  // a message, once shown, stays
  };
  for (const auto& run : runs) {
    // The object remembers its last reload and whether it has given up, so each run needs a new
    // one.
    PageRecovery recovery;
    for (const Step& step : run) {
      SCOPED_TRACE(step.at.count());
      EXPECT_EQ(recovery.on_page_ended(t0 + step.at), step.expected);
    }
  }
}

TEST_F(Bridge, PostedRequestsCarryTheSaveOnlyFromTheOwnPageByPostToItsAddressWithTheRunsKey) {
  const std::string page = "vestrand://localhost/index.html";
  const std::string save = "vestrand://localhost/ipc/save_workspace";
  // Most refused rows change one thing from an accepted one. The method must be POST in capitals,
  // a missing origin is accepted but the text "null" is not, and the address must match to its
  // end, so a trailing slash is refused, and so is a query that is only "x".
  struct Case {
    std::string page_url, url, method;
    std::optional<std::string> origin;
    bool carried;
  } cases[] = {
      {page, save, "POST", std::nullopt, true},
      {page, save, "POST", "vestrand://localhost", true},
      {"vestrand://localhost/", save, "POST", "vestrand://localhost", true},
      {page, save, "PUT", std::nullopt, false},
      {page, save, "post", std::nullopt, false},
      {page, save, "POST", "null", false},
      {page, save, "POST", "http://localhost", false},
      {page, save, "POST", "vestrand://localhost.evil", false},
      {"http://localhost/index.html", save, "POST", std::nullopt, false},
      {"vestrand://localhostx/index.html", save, "POST", std::nullopt, false},
      {"", save, "POST", std::nullopt, false},
      {page, save + "?x", "POST", std::nullopt, false},
      {page, save + "/", "POST", std::nullopt, false},
      {page, "vestrand://localhost/ipc/load_workspace", "POST", std::nullopt, false},
      {page, "vestrand://localhost/ipc/create_backup", "POST", std::nullopt, false},
      {page, "vestrand://localhost/index.html", "POST", std::nullopt, false},
      {page, "vestrand://other/ipc/save_workspace", "POST", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page_url + " " + c.method + " " + c.url + " " + c.origin.value_or("-"));
    // Each row comes with the right key, so a refusal here is due to the page, address, method or
    // origin in that row.
    PostedCommand got = app.posted_command({c.page_url, c.url, c.method, c.origin, app.save_key()});
    if (c.carried) {
      EXPECT_EQ(got.command, "save_workspace");
      EXPECT_EQ(got.refused, "");
      EXPECT_EQ(got.args_json, "{}");
    } else {
      EXPECT_EQ(got.command, "");
      // The refusal repeats the method and address as given, and the command stays empty, so a
      // caller can tell the two outcomes apart by either field.
      EXPECT_EQ(got.refused, c.method + " " + c.url + " not allowed");
    }
  }
  // Anything but the run's key, which only the page's bridge knows, is refused before the body is read.
  const std::string key = app.save_key();
  // The last two are the real key with its first character missing and with one added at the end,
  // so only a match of the whole text will do.
  const std::optional<std::string> others[] = {std::nullopt, "", std::string(32, '0'), key.substr(1), key + "0"};
  for (const std::optional<std::string>& other : others) {
    SCOPED_TRACE(other.value_or("(none)"));
    PostedCommand got = app.posted_command({page, save, "POST", std::nullopt, other});
    EXPECT_EQ(got.command, "");
    EXPECT_EQ(got.refused, "POST " + save + " not allowed");
  }
}

TEST_F(Bridge, APostedSavesAddressNamesItAndTheBytesItChangesAndNothingElse) {
  const std::string page = "vestrand://localhost/index.html";
  // Ends in the question mark, so that each row has to hold only the query.
  const std::string save = "vestrand://localhost/ipc/save_workspace?";
  const std::string change = "base=k3-1&from=10&to=12&size=400";
  // The serial is needed exactly once, and the four change fields come together or not at all.
  // Numbers are plain decimal digits: a leading zero as in "010", a sign, an exponent or too many
  // digits is refused. Names may have 64 characters but not 65, and an escape such as "%2D" is
  // refused, not decoded. The order in the query is free, while the arguments are always written
  // in one fixed order.
  struct Case {
    std::string query;
    std::string args;  // empty: refused
  } cases[] = {
      {"serial=k3-2", "{\"serial\":\"k3-2\"}"},
      {"serial=k3-2&" + change, "{\"serial\":\"k3-2\",\"change\":{\"base\":\"k3-1\",\"from\":10,\"to\":12,\"size\":400}}"},
      {"size=0&to=0&from=0&base=A_b-9&serial=" + std::string(64, 'z'),
       "{\"serial\":\"" + std::string(64, 'z') + "\",\"change\":{\"base\":\"A_b-9\",\"from\":0,\"to\":0,\"size\":0}}"},
      {"", ""},
      {"serial=", ""},
      {"serial", ""},
      {"serial=" + std::string(65, 'z'), ""},
      {"serial=k3%2D2", ""},
      {"serial=..%2Fx", ""},
      {"serial=k3 2", ""},
      {"serial=k3-2&serial=k3-3", ""},
      {"serial=k3-2&other=1", ""},
      {"serial=k3-2&base=k3-1&from=10&to=12", ""},
      {"serial=k3-2&base=k3-1&from=010&to=12&size=400", ""},
      {"serial=k3-2&base=k3-1&from=-1&to=12&size=400", ""},
      {"serial=k3-2&base=k3-1&from=1e3&to=12&size=400", ""},
      {"serial=k3-2&base=k3-1&from=1000000000000000&to=12&size=400", ""},
      {"serial=k3-2&" + change + "&", ""},
      {"serial=k3-2&" + change + "#x", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    PostedCommand got = app.posted_command({page, save + c.query, "POST", std::nullopt, app.save_key()});
    // No expected arguments means a refusal, whose text must carry the whole query as it was sent.
    if (c.args.empty()) {
      EXPECT_EQ(got.refused, "POST " + save + c.query + " not allowed");
    } else {
      EXPECT_EQ(got.refused, "");
      EXPECT_EQ(got.args_json, c.args);
    }
  }
}

TEST_F(Bridge, EachRunHasItsOwnUnguessableSaveKey) {
  // Never built or run, yet it has a key already, so the key exists from construction on. It
  // belongs to the object and not to the process, which is why the two differ.
  Platform other;
  EXPECT_EQ(app.save_key().size(), 32u);
  EXPECT_EQ(app.save_key().find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(app.save_key(), other.save_key());
}

TEST(Navigation, TheWindowGoesOnlyToTheApplicationsOwnDocumentsByGet) {
  // Built but never run, because the decision needs only the configuration and the asset table.
  Platform app;
  ASSERT_FALSE(app.build(config::build_app_context(test::fixture_asset_table())));
  // A query or a fragment does not change which document is meant. A script file is no document,
  // and "missing.html" is refused here although the asset lookup would answer such a path with the
  // index document. A POST is refused even for the index document itself.
  struct Case {
    std::string url, method;
    bool own;
  } cases[] = {
      {"vestrand://localhost/index.html", "GET", true},
      {"vestrand://localhost/", "GET", true},
      {"vestrand://localhost/index.html#arbejdsrum", "GET", true},
      {"vestrand://localhost/index.html?x=1", "GET", true},
      {"vestrand://localhost/about.html", "GET", true},
      {"vestrand://localhost/index.html", "POST", false},
      {"vestrand://localhost/ipc/save_workspace", "GET", false},
      {"vestrand://localhost/ipc/save_workspace", "POST", false},
      {"vestrand://localhost/ipc/save_workspace?serial=k1-1", "GET", false},
      {"vestrand://localhost/ipc/load_workspace", "GET", false},
      {"vestrand://localhost/assets/", "GET", false},
      {"vestrand://localhost/assets/chunk-e5f6a7b8.js", "GET", false},
      {"vestrand://localhost/missing.html", "GET", false},
      {"vestrand://localhost.evil/index.html", "GET", false},
      {"https://example.com/index.html", "GET", false},
      {"about:blank", "GET", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.url);
    EXPECT_EQ(app.is_own_page(c.url, c.method), c.own);
  }
}

TEST(InstanceLock, OneHolderPerFolderAndALaterStartAsksItToShowItsWindow) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("vestrand-instance-lock-" + std::to_string(getpid()));
  const fs::path other = dir.string() + "-other";
  for (const fs::path& d : {dir, other}) {
    fs::remove_all(d);
    fs::create_directories(d);
  }
  QuietBackend::reset();
  {
    Platform first;
    ASSERT_FALSE(first.build(config::build_app_context(config::embedded_asset_table())));
    InstanceLock lock = InstanceLock::take(dir, "store");
    ASSERT_EQ(lock.outcome(), InstanceLock::Outcome::held);
    // Has to be read before the lock is moved into the platform in the next line; afterwards this
    // variable no longer holds it.
    int listening = lock.watch_fd();
    first.set_instance_lock(std::move(lock));
    ASSERT_EQ(first.run(), 0);
    // run() must hand the lock's descriptor to the backend, or a later start's request would never
    // be noticed.
    ASSERT_EQ(QuietBackend::watched_fd, listening);

    // The lock is taken through a second open of the file, as a second program takes it.
    InstanceLock second = InstanceLock::take(dir, "store");
    EXPECT_EQ(second.outcome(), InstanceLock::Outcome::in_use);
    EXPECT_TRUE(second.ask_holder_to_show());
    // Stands in for the loop that would see the request arrive. The callback takes the request
    // from the lock and brings the window to the front.
    QuietBackend::on_readable();
    EXPECT_EQ(QuietBackend::presented, 1);
    // A holder that lets go frees its socket names with its locks.
    EXPECT_EQ(InstanceLock::take(other, "store").outcome(), InstanceLock::Outcome::held);
    // The lock taken in the line above was a temporary and is gone by the end of that statement,
    // so the same folder can be taken again at once.
    InstanceLock next = InstanceLock::take(other, "store");
    EXPECT_EQ(next.outcome(), InstanceLock::Outcome::held);
    // A usable descriptor shows that the socket came back with the lock, so the new holder can be
    // asked to show its window too.
    EXPECT_GE(next.watch_fd(), 0);
  }
  // The platform that owned the first lock ended with the block above and released it, so the
  // folder is free for a new holder.
  EXPECT_EQ(InstanceLock::take(dir, "store").outcome(), InstanceLock::Outcome::held);
  for (const fs::path& d : {dir, other}) fs::remove_all(d);
}

TEST_F(Bridge, AHostAnswerGivenOnAnotherThreadReachesThePageOnTheWindowsThread) {
  std::promise<void> answered;
  // Replaces the fixture's handler with one that answers from another thread, as a host with slow
  // work might.
  app.set_command_handler([&](std::string_view, std::string, std::optional<PageText> data, Responder respond) {
    // Copied out of the view, because the thread may still be running after this handler has
    // returned and its data is gone.
    std::string text(data ? data->text : "");
    std::thread([respond, text, &answered] {
      respond(CommandReply{false, "refused " + text});
      // Set only after the answer has been given, so once the future is ready, the answer is sure
      // to be in the queue. The thread is detached, which leaves the future as the only way to
      // wait for it.
      answered.set_value();
    }).detach();
  });
  std::optional<CommandReply> reply;
  std::thread::id answered_on;
  auto owned = std::make_shared<std::string>("{}");
  app.handle_call("vestrand://localhost/index.html", "save_workspace", "{}", PageText{owned, *owned},
                  [&](CommandReply r) {
                    reply = std::move(r);
                    answered_on = std::this_thread::get_id();
                  });
  // The time limit turns a lost answer into a failed test where it would otherwise hang.
  ASSERT_EQ(answered.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_FALSE(reply) << "the page is answered only on the window's thread";
  // Runs the waiting answer on this thread, which plays the window's thread; the thread id noted
  // in the callback is compared with it at the end.
  QuietBackend::run_posted();
  ASSERT_TRUE(reply);
  EXPECT_FALSE(reply->ok);
  EXPECT_EQ(reply->text, "refused {}");
  EXPECT_EQ(answered_on, std::this_thread::get_id());
}

}  // namespace
}  // namespace vestrand::platform
