#include <future>

#include "fixtures.h"
#include "json_text.h"
#include "validation.h"

namespace vestrand::testing {
namespace {

std::string outcome(const std::string& text) {
  auto r = validate_workspace(text);
  return r.ok() ? "ok" : r.error();
}

std::string nested_in_settings(int levels) {
  return "{\"schemaVersion\":1,\"projects\":[],\"settings\":{\"deep\":" + std::string(levels, '[') +
         std::string(levels, ']') + "}}";
}

TEST(HostValidation, SizeLimitCountsBytes) {
  EXPECT_EQ(outcome(workspace_of_size(50'000'000)), "ok");
  EXPECT_EQ(outcome(workspace_of_size(50'000'001)), "Data exceeds 50 MB");
  // Two bytes per character: far fewer characters than bytes.
  EXPECT_EQ(outcome(workspace_of_size(50'000'000, "\xC3\xB8")), "ok");
  EXPECT_EQ(outcome(workspace_of_size(50'000'001, "\xC3\xB8")), "Data exceeds 50 MB");
  // The size check comes first: an oversized text is not even parsed.
  EXPECT_EQ(outcome(std::string(50'000'001, '[')), "Data exceeds 50 MB");
}

TEST(HostValidation, SchemaAndShape) {
  auto with = [](auto edit) {
    WorkspaceSpec w;
    edit(w);
    return w.json();
  };
  struct Case {
    const char* label;
    std::string text;
    std::string expected;
  } cases[] = {
      {"minimal", with([](WorkspaceSpec&) {}), "ok"},
      {"version 1.0", with([](WorkspaceSpec& w) { w.schema_version = "1.0"; }), "Unsupported workspace schema"},
      {"version 1e0", with([](WorkspaceSpec& w) { w.schema_version = "1e0"; }), "Unsupported workspace schema"},
      {"version \"1\"", with([](WorkspaceSpec& w) { w.schema_version = "\"1\""; }), "Unsupported workspace schema"},
      {"version 2", with([](WorkspaceSpec& w) { w.schema_version = "2"; }), "Unsupported workspace schema"},
      {"version true", with([](WorkspaceSpec& w) { w.schema_version = "true"; }), "Unsupported workspace schema"},
      {"version missing", with([](WorkspaceSpec& w) { w.schema_version = ""; }), "Unsupported workspace schema"},
      {"projects object", with([](WorkspaceSpec& w) { w.projects_text = "{}"; }), "Unsupported workspace schema"},
      {"projects missing", with([](WorkspaceSpec& w) { w.projects_text = "-"; }), "Unsupported workspace schema"},
      {"settings array", with([](WorkspaceSpec& w) { w.settings = "[]"; }), "Unsupported workspace schema"},
      {"settings missing", with([](WorkspaceSpec& w) { w.settings = ""; }), "Unsupported workspace schema"},
      {"top-level array", "[]", "Unsupported workspace schema"},
      {"top-level string", "\"x\"", "Unsupported workspace schema"},
      {"later duplicate key wins", "{\"schemaVersion\":2,\"schemaVersion\":1,\"projects\":[],\"settings\":{}}", "ok"},
      {"white space around", "\n\t " + with([](WorkspaceSpec&) {}) + " \r\n", "ok"},
      {"unknown keys allowed", with([](WorkspaceSpec& w) { w.folders = "{\"odd\":true}"; }), "ok"},
      {"127 levels", nested_in_settings(125), "ok"},
      {"127 top-level arrays", std::string(127, '[') + std::string(127, ']'), "Unsupported workspace schema"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(outcome(c.text), c.expected);
  }
}

TEST(HostValidation, ReaderErrorsNameLineAndColumn) {
  std::string valid = WorkspaceSpec().json();
  struct Case {
    const char* label;
    std::string text;
    std::string expected;
  } cases[] = {
      {"empty text", "", "The document is empty at line 1 column 1"},
      {"trailing characters", valid + " x", "trailing characters at line 1 column " + std::to_string(valid.size() + 2)},
      {"trailing NUL byte", valid + std::string(1, '\0'), "trailing characters at line 1 column " + std::to_string(valid.size() + 1)},
      {"second line", "{\n  \"schemaVersion\": 1,\n  oops}", "Missing a name for object member at line 3 column 3"},
      {"128 levels in settings", nested_in_settings(126), "recursion limit exceeded at line 1 column 178"},
      {"128 top-level arrays", std::string(128, '[') + std::string(128, ']'), "recursion limit exceeded at line 1 column 128"},
      {"lone low surrogate", "{\"schemaVersion\":1,\"projects\":[],\"settings\":{\"s\":\"\\udc00\"}}",
       "invalid unicode code point at line 1 column 57"},
      {"invalid UTF-8", "{\"schemaVersion\":1,\"projects\":[],\"settings\":{\"s\":\"\xff\"}}",
       "Invalid encoding in string at line 1 column 51"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(outcome(c.text), c.expected);
  }
}

// A workspace whose settings hold one member `"s":` followed by `value_text`, the value starting at column 50.
std::string with_setting_value(const std::string& value_text) {
  return "{\"schemaVersion\":1,\"projects\":[],\"settings\":{\"s\":" + value_text + "}}";
}

TEST(HostValidation, EncodingAndEscapes) {
  struct Case {
    const char* label;
    std::string text;
    std::string expected;
  } cases[] = {
      {"pair of surrogate escapes", with_setting_value("\"\\ud83d\\ude00\""), "ok"},
      {"four-byte character", with_setting_value("\"\xF0\x9F\x98\x80\""), "ok"},
      {"noncharacters", with_setting_value("\"\xEF\xBF\xBF\xEF\xB7\x90\\uffff\""), "ok"},
      {"escaped NUL and controls", with_setting_value("\"\\u0000\\u001f\\b\\/\""), "ok"},
      {"DEL unescaped", with_setting_value("\"\x7F\""), "ok"},
      {"lone high surrogate", with_setting_value("\"\\ud800\""), "The surrogate pair in string is invalid at line 1 column 51"},
      {"high surrogate before a letter", with_setting_value("\"\\ud800\\u0041\""), "The surrogate pair in string is invalid at line 1 column 51"},
      {"lone low surrogate in a key", "{\"schemaVersion\":1,\"projects\":[],\"settings\":{\"\\udc00\":1}}", "invalid unicode code point at line 1 column 53"},
      {"surrogate written as UTF-8", with_setting_value("\"\xED\xA0\x80\""), "invalid unicode code point at line 1 column 54"},
      {"overlong slash", with_setting_value("\"\xC0\xAF\""), "Invalid encoding in string at line 1 column 51"},
      {"past U+10FFFF", with_setting_value("\"\xF4\x90\x80\x80\""), "Invalid encoding in string at line 1 column 51"},
      {"cut-off sequence", with_setting_value("\"\xE2\x82\""), "Invalid encoding in string at line 1 column 51"},
      {"invalid byte outside a string", with_setting_value("1") + "\xC3", "trailing characters at line 1 column 53"},
      {"NUL in a string", with_setting_value(std::string("\"a\0b\"", 5)), "Missing a closing quotation mark in string at line 1 column 52"},
      {"NUL between members", std::string("{\"schemaVersion\":1,\0\"projects\":[],\"settings\":{}}", 48), "Missing a name for object member at line 1 column 20"},
      {"control character in a string", with_setting_value("\"\x01\""), "Invalid escape character in string at line 1 column 51"},
      {"unknown escape", with_setting_value("\"\\x\""), "Invalid escape character in string at line 1 column 51"},
      {"byte order mark", "\xEF\xBB\xBF" + with_setting_value("1"), "Invalid value at line 1 column 1"},
      {"form feed as white space", with_setting_value("1") + "\f", "trailing characters at line 1 column 53"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(outcome(c.text), c.expected);
  }
}

TEST(HostValidation, Numbers) {
  struct Case {
    std::string number;
    std::string expected;
  } cases[] = {
      {"-0", "ok"},
      {"18446744073709551615", "ok"},
      {"18446744073709551616", "ok"},
      {"-9223372036854775809", "ok"},
      {"123456789012345678901234567890", "ok"},
      {"1.7976931348623157e308", "ok"},
      {"5e-324", "ok"},
      {"1e-400", "ok"},
      {"0e400", "ok"},  // zero, as the page's own reader takes it, however large its exponent
      {"1e400", "Number too big to be stored in double at line 1 column 50"},
      {"-1e400", "Number too big to be stored in double at line 1 column 50"},
      {"01", "Missing a comma or '}' after an object member at line 1 column 51"},
      {"1.", "Miss fraction part in number at line 1 column 52"},
      {".5", "Invalid value at line 1 column 50"},
      {"+1", "Invalid value at line 1 column 50"},
      {"1e", "Miss exponent in number at line 1 column 52"},
      {"-", "Invalid value at line 1 column 51"},
      {"NaN", "Invalid value at line 1 column 50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(outcome(with_setting_value(c.number)), c.expected);
  }
  WorkspaceSpec negative_zero;
  negative_zero.schema_version = "-0";
  EXPECT_EQ(outcome(negative_zero.json()), "Unsupported workspace schema");
}

// The check's facts match those the backup commands read from any text.
TEST(HostValidation, FactsOfTheLastSettings) {
  struct Case {
    std::string text;
    std::optional<std::string> directory;
    std::optional<std::uint64_t> retention;
  } cases[] = {
      {workspace_with_settings("{\"backupDirectory\":\"/b\",\"backupRetention\":7}"), "/b", 7},
      {workspace_with_settings("{\"backupRetention\":0}"), std::nullopt, 0},
      {workspace_with_settings("{\"backupRetention\":-0}"), std::nullopt, std::nullopt},
      {workspace_with_settings("{\"backupRetention\":0.0}"), std::nullopt, std::nullopt},
      {workspace_with_settings("{\"backupRetention\":18446744073709551615}"), std::nullopt, 18446744073709551615u},
      {workspace_with_settings("{\"backupRetention\":18446744073709551616}"), std::nullopt, std::nullopt},
      {workspace_with_settings("{\"backupRetention\":3,\"backupRetention\":\"4\"}"), std::nullopt, std::nullopt},
      {workspace_with_settings("{\"backupDirectory\":5,\"backupDirectory\":\"/a\\u0000b\"}"), std::string("/a\0b", 4), std::nullopt},
      {workspace_with_settings("{\"backupDirectory\":\"/a\",\"backupDirectory\":null}"), std::nullopt, std::nullopt},
      {"{\"schemaVersion\":1,\"projects\":[],\"settings\":{\"backupRetention\":3},\"settings\":{\"backupRetention\":4}}",
       std::nullopt, 4},
      {"{\"schemaVersion\":1,\"settings\":{\"nested\":{\"backupRetention\":9}},\"projects\":[]}", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Result<WorkspaceFacts> valid = validate_workspace(c.text);
    ASSERT_TRUE(valid.ok()) << valid.error();
    EXPECT_EQ(valid.value().backup_directory, c.directory);
    EXPECT_EQ(valid.value().backup_retention, c.retention);
    std::optional<WorkspaceFacts> read = read_workspace_facts(c.text);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->backup_directory, c.directory);
    EXPECT_EQ(read->backup_retention, c.retention);
  }
}

TEST(HostValidation, Projects) {
  auto with_projects = [](std::vector<ProjectSpec> projects) {
    WorkspaceSpec w;
    w.projects = std::move(projects);
    return w.json();
  };
  auto edited = [](std::string id, auto edit) {
    ProjectSpec p = project(id);
    edit(p);
    return p;
  };
  struct Case {
    const char* label;
    std::string text;
    std::string expected;
  } cases[] = {
      {"ids differ in case", with_projects({project("a"), project("A")}), "ok"},
      {"duplicate id", with_projects({project("a"), project("b"), project("a")}), "Invalid project"},
      {"numeric id", with_projects({edited("a", [](ProjectSpec& p) { p.id = "7"; })}), "Missing project ID"},
      {"element not an object", with_projects({}).replace(with_projects({}).find("[]"), 2, "[42]"), "Missing project ID"},
      {"name missing", with_projects({edited("a", [](ProjectSpec& p) { p.name = ""; })}), "Invalid project"},
      {"name empty string", with_projects({edited("a", [](ProjectSpec& p) { p.name = "\"\""; })}), "ok"},
      {"name a number", with_projects({edited("a", [](ProjectSpec& p) { p.name = "3"; })}), "Invalid project"},
      {"tasks object", with_projects({edited("a", [](ProjectSpec& p) { p.tasks = "{}"; })}), "Invalid project"},
      {"phases missing", with_projects({edited("a", [](ProjectSpec& p) { p.phases = ""; })}), "Invalid project"},
      {"dependencies null", with_projects({edited("a", [](ProjectSpec& p) { p.dependencies = "null"; })}), "Invalid project"},
      {"first failing project decides",
       with_projects({edited("a", [](ProjectSpec& p) { p.tasks = ""; }), edited("b", [](ProjectSpec& p) { p.id = ""; })}),
       "Invalid project"},
      {"missing id before a later duplicate",
       with_projects({project("a"), edited("x", [](ProjectSpec& p) { p.id = ""; }), project("a")}), "Missing project ID"},
      {"a later projects array decides",
       "{\"schemaVersion\":1,\"projects\":[7],\"projects\":[" + project("a").json() + "],\"settings\":{}}", "ok"},
      {"a later failing projects array decides",
       "{\"schemaVersion\":1,\"projects\":[],\"projects\":[" + project("a").json() + "," + project("a").json() +
           "],\"settings\":{}}",
       "Invalid project"},
      {"a later projects object decides", "{\"schemaVersion\":1,\"projects\":[],\"projects\":{},\"settings\":{}}",
       "Unsupported workspace schema"},
      {"last id of a project counts", with_projects({edited("a", [](ProjectSpec& p) { p.extra = "\"id\":5"; })}),
       "Missing project ID"},
      {"ids compared after unescaping", with_projects({project("a"), project("\\u0061")}), "Invalid project"},
      {"other members unchecked", with_projects({edited("a", [](ProjectSpec& p) { p.extra = "\"milestones\":7"; })}), "ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(outcome(c.text), c.expected);
  }
}

// The reader keeps its buffers between checks: texts that grow past them, shrink, or come from two threads at
// once keep their verdicts.
TEST(HostValidation, VerdictsHoldAcrossSizesAndThreads) {
  const std::string small = WorkspaceSpec().json(), large = workspace_of_size(3'000'000);
  const std::string larger = workspace_of_size(4'000'000);
  std::string broken = larger, small_broken = small;
  broken.back() = ']';
  small_broken.pop_back();
  const std::string broken_message = "Missing a comma or '}' after an object member at line 1 column 4000000";
  const std::string small_message = "Missing a comma or '}' after an object member at line 1 column " + std::to_string(small.size());
  struct Case {
    const std::string& text;
    const std::string& expected;
  } sequence[] = {{small, "ok"}, {large, "ok"}, {broken, broken_message}, {larger, "ok"}, {small_broken, small_message},
                  {small, "ok"}, {large, "ok"}};
  for (const Case& c : sequence) EXPECT_EQ(outcome(c.text), c.expected);

  auto run = [](const std::string& good, const std::string& bad, const std::string& message) {
    std::vector<std::string> mismatches;
    for (int i = 0; i < 20; ++i) {
      const bool valid = i % 2 == 0;
      std::string got = outcome(valid ? good : bad);
      if (got != (valid ? std::string("ok") : message)) mismatches.push_back(got);
    }
    return mismatches;
  };
  auto other = std::async(std::launch::async, run, std::cref(large), std::cref(broken), std::cref(broken_message));
  EXPECT_EQ(run(small, small_broken, small_message), std::vector<std::string>{});
  EXPECT_EQ(other.get(), std::vector<std::string>{});

  // Two threads whose every text outgrows the buffers, so each check sets them up again beside the other's.
  std::vector<std::string> growing;
  for (double bytes = 1'100'000; growing.size() < 12; bytes *= 1.2) growing.push_back(workspace_of_size(bytes));
  auto grow = [&growing](std::size_t first) {
    int wrong = 0;
    for (std::size_t i = first; i < growing.size(); i += 2) wrong += outcome(growing[i]) != "ok";
    return wrong;
  };
  auto odd = std::async(std::launch::async, grow, 1);
  EXPECT_EQ(grow(0), 0);
  EXPECT_EQ(odd.get(), 0);
}

TEST(HostValidation, JsonStringEscapes) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain", "\"plain\""},
      {"q\"b\\s/", "\"q\\\"b\\\\s/\""},
      {"\b\t\n\f\r", "\"\\b\\t\\n\\f\\r\""},
      {std::string("\x00\x01\x1f", 3), "\"\\u0000\\u0001\\u001f\""},
      {"\x7f\xC3\xB8\xE2\x80\x93", "\"\x7f\xC3\xB8\xE2\x80\x93\""},
  };
  for (const Case& c : cases) EXPECT_EQ(json_string(c.in), c.out);
}

}  // namespace
}  // namespace vestrand::testing
