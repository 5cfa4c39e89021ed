// Prints throughput of the host's workspace and backup paths on generated workspaces.
#include <sqlite3.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "backups.h"
#include "commands.h"
#include "database.h"
#include "json_text.h"
#include "storage.h"
#include "validation.h"
#include "workspace_row.h"

namespace fs = std::filesystem;
using namespace vestrand;

namespace {

// A workspace shaped like real ones: projects of phases, tasks and dependencies, just under `bytes`.
std::string generate_workspace(std::size_t bytes) {
  std::string out = "{\"schemaVersion\":1,\"projects\":[";
  const std::string tail = "],\"folders\":[],\"settings\":{\"theme\":\"light\",\"backupRetention\":20}}";
  for (int p = 0;; ++p) {
    std::string project = std::string(p ? "," : "") + "{\"id\":\"project-" + std::to_string(p) +
                          "\",\"name\":\"Projekt " + std::to_string(p) + " \\\"Vestrand\\\" – plan\",\"phases\":[";
    for (int ph = 0; ph < 5; ++ph) {
      project += std::string(ph ? "," : "") + "{\"id\":\"phase-" + std::to_string(p) + "-" + std::to_string(ph) +
                 "\",\"name\":\"Fase " + std::to_string(ph) + "\",\"color\":\"#a0b1c2\",\"height\":180}";
    }
    project += "],\"tasks\":[";
    for (int t = 0; t < 100; ++t) {
      project += std::string(t ? "," : "") + "{\"id\":\"3f2b8c1e-" + std::to_string(p) + "-" + std::to_string(t) +
                 "\",\"title\":\"Opgave " + std::to_string(t) +
                 " med en længere beskrivelse\",\"phaseId\":\"phase-0\",\"start\":\"2026-03-01\",\"end\":\"2026-03-09\","
                 "\"status\":\"progress\",\"priority\":\"normal\",\"x\":120.5,\"y\":48,\"hours\":12,"
                 "\"tags\":[\"design\",\"review\"],\"notes\":\"Linje 1\\nLinje 2\\tmed tab\",\"locked\":false}";
    }
    project += "],\"dependencies\":[";
    for (int d = 0; d < 20; ++d) {
      project += std::string(d ? "," : "") + "{\"id\":\"dep-" + std::to_string(d) + "\",\"from\":\"a\",\"to\":\"b\"}";
    }
    project += "],\"milestones\":[]}";
    if (out.size() + project.size() + tail.size() > bytes) break;
    out += project;
  }
  return out + tail;
}

// The whole process's CPU time: a large save checks its text on a second thread.
double cpu_seconds() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

// The process's resident memory, from /proc.
double resident_megabytes() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0;
  char line[256];
  double kilobytes = 0;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmRSS: %lf kB", &kilobytes) == 1) break;
  }
  std::fclose(status);
  return kilobytes / 1024;
}

struct Timing {
  double wall = 1e9;  // best wall-clock time of the runs
  double cpu = 1e9;   // best CPU time of the process, steadier on a busy machine
};

Timing best_of(int reps, const std::function<void()>& run, const std::function<void()>& setup = [] {}) {
  Timing best;
  for (int i = 0; i < reps; ++i) {
    setup();
    auto start = std::chrono::steady_clock::now();
    double cpu_start = cpu_seconds();
    run();
    best.cpu = std::min(best.cpu, cpu_seconds() - cpu_start);
    best.wall = std::min(best.wall, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

void report(const char* what, std::size_t bytes, Timing t) {
  std::printf("  %-36s %8.1f MB/s %8.1f ms wall | %8.1f MB/s %8.1f ms cpu\n", what, bytes / t.wall / 1e6, t.wall * 1e3,
              bytes / t.cpu / 1e6, t.cpu * 1e3);
}

// The first call of a fresh state, then the median of `reps` repeated calls; `run` returns the
// answer's text, handed back for reuse as the app's caller would.
void first_and_repeated(const char* what, std::size_t bytes, int reps, const std::function<std::string()>& run,
                        AppState& state) {
  std::vector<double> walls;
  for (int i = 0; i <= reps; ++i) {
    auto start = std::chrono::steady_clock::now();
    std::string answer = run();
    walls.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    recycle_text(state, std::move(answer));
  }
  double first = walls.front();
  std::vector<double> rest(walls.begin() + 1, walls.end());
  std::sort(rest.begin(), rest.end());
  double median = rest[rest.size() / 2];
  std::printf("  %-36s first %8.1f MB/s %8.1f ms | repeated median %8.1f MB/s %8.1f ms\n", what, bytes / first / 1e6,
              first * 1e3, bytes / median / 1e6, median * 1e3);
}

void must(bool ok, const std::string& what) {
  if (!ok) {
    std::fprintf(stderr, "failed: %s\n", what.c_str());
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string pattern = (fs::temp_directory_path() / "vestrand-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  fs::path root = pattern;

  // Large fresh buffers dominate the 50 MB figures on machines where first-touch memory is slow.
  Timing fresh = best_of(3, [] {
    std::string buffer(50'000'000, 'x');
    must(buffer[49'999'999] == 'x', "fresh buffer");
  });
  std::printf("first touch of a fresh 50 MB buffer: %.1f ms\n", fresh.wall * 1e3);

  // `host_bench 50` measures only the 50 MB workspace.
  std::vector<std::size_t> sizes = {1, 10, 50};
  if (argc > 1) sizes = {static_cast<std::size_t>(std::atoi(argv[1]))};
  for (std::size_t mb : sizes) {
    std::size_t target = mb == 50 ? kMaxWorkspaceBytes : mb * 1'000'000;
    std::string text = generate_workspace(target);
    int reps = mb == 50 ? 3 : 5;
    std::printf("workspace %zu MB (%zu bytes)\n", mb, text.size());
    fs::path dir = root / std::to_string(mb);
    auto opened = setup_storage(dir.string(), Result<fs::path>(root));
    must(opened.ok(), "setup");
    AppState& state = *opened.value();

    // The first check of a size sets up the reader's buffers, as the first load or save after start does.
    double resident_before = resident_megabytes();
    report("validate_workspace (first)", text.size(), best_of(1, [&] { must(validate_workspace(text).ok(), "validate"); }));
    report("validate_workspace", text.size(), best_of(reps, [&] { must(validate_workspace(text).ok(), "validate"); }));
    std::printf("  resident memory kept by the check: %.0f MB\n", resident_megabytes() - resident_before);
    report("save_workspace (command)", text.size(),
           best_of(reps, [&] { must(dispatch_command(state, "save_workspace", "{}", text).ok(), "save"); }));
    report("load_workspace (command)", text.size(),
           best_of(reps, [&] { must(dispatch_command(state, "load_workspace", "{}").ok(), "load"); }));
    // Read before the window opens, so its time is added to every start.
    report("stored_theme (start)", text.size(), best_of(reps, [&] { must(stored_theme(dir).has_value(), "theme"); }));
    std::string name;
    report("create_backup", text.size(), best_of(reps, [&] {
             auto made = create_backup(state);
             must(made.ok(), "backup");
             name = made.value();
           }));
    report("read_backup", text.size(),
           best_of(reps, [&] { must(read_backup(state, name).ok(), "read_backup"); }));
    std::string name_args = "{\"name\":" + json_string(name) + "}";
    report("read_backup (command)", text.size(),
           best_of(reps, [&] { must(dispatch_command(state, "read_backup", name_args).ok(), "read_backup"); }));

    // A fresh state (as after start-up) for the first calls, then repeated calls with answers handed back.
    {
      auto reopened = setup_storage(dir.string(), Result<fs::path>(root));
      must(reopened.ok(), "reopen");
      AppState& fresh_state = *reopened.value();
      first_and_repeated("load_workspace (command)", text.size(), reps + 2, [&] {
        auto loaded = dispatch_command(fresh_state, "load_workspace", "{}");
        must(loaded.ok(), "load");
        return loaded.take_value().body;
      }, fresh_state);
      first_and_repeated("read_backup (command)", text.size(), reps + 2, [&] {
        auto read = dispatch_command(fresh_state, "read_backup", name_args);
        must(read.ok(), "read_backup");
        return read.take_value().body;
      }, fresh_state);
    }

    // The same upsert on a bare connection with the same journal settings, timed in turns with the
    // save so that both see the same load on the machine.
    sqlite3* db = nullptr;
    sqlite3_open_v2((dir / "bare.sqlite").c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; CREATE TABLE t(id INTEGER PRIMARY KEY CHECK(id=1),"
                 "data TEXT NOT NULL,updated INTEGER NOT NULL);",
                 nullptr, nullptr, nullptr);
    const std::string* current = &text;
    auto bare_upsert = [&] {
      sqlite3_exec(db, "BEGIN DEFERRED", nullptr, nullptr, nullptr);
      sqlite3_stmt* stmt = nullptr;
      sqlite3_prepare_v2(db,
                         "INSERT INTO t(id,data,updated) VALUES(1,?1,?2) ON CONFLICT(id) DO UPDATE SET "
                         "data=excluded.data, updated=excluded.updated",
                         -1, &stmt, nullptr);
      sqlite3_bind_text64(stmt, 1, current->data(), current->size(), SQLITE_STATIC, SQLITE_UTF8);
      sqlite3_bind_int64(stmt, 2, 1);
      must(sqlite3_step(stmt) == SQLITE_DONE, "bare upsert");
      sqlite3_finalize(stmt);
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    };
    // Twice: the same text saved again (as the explicit save and the save-back at start do), and texts of
    // changing length taken in turns (as edits make them), each round writing the other text.
    std::string shorter = generate_workspace(target - 4096);
    for (bool changing : {false, true}) {
      Timing save_best, bare_best;
      for (int round = 0; round < reps + 2; ++round) {
        current = changing && round % 2 == 0 ? &shorter : &text;
        Timing save = best_of(1, [&] { must(save_workspace(state, *current).ok(), "save"); });
        Timing bare = best_of(1, bare_upsert);
        save_best = {std::min(save_best.wall, save.wall), std::min(save_best.cpu, save.cpu)};
        bare_best = {std::min(bare_best.wall, bare.wall), std::min(bare_best.cpu, bare.cpu)};
      }
      std::printf("  %s\n", changing ? "texts of changing length:" : "the same text again:");
      report("save_workspace (body)", text.size(), save_best);
      report("bare SQLite upsert", text.size(), bare_best);
      std::printf("  save / bare upsert: %.2fx wall, %.2fx cpu\n", save_best.wall / bare_best.wall,
                  save_best.cpu / bare_best.cpu);
    }
    // The files stay near the workspace's size however many texts are saved.
    auto megabytes = [&](const char* file) {
      std::error_code missing;
      std::uintmax_t bytes = fs::file_size(dir / file, missing);
      return missing ? 0.0 : bytes / 1e6;
    };
    std::printf("  after %d saves: database %.1f MB + log %.1f MB | bare: %.1f MB + log %.1f MB\n", 2 * (reps + 2) + reps,
                megabytes("vestrand.sqlite"), megabytes("vestrand.sqlite-wal"), megabytes("bare.sqlite"),
                megabytes("bare.sqlite-wal"));
    sqlite3_close(db);
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
