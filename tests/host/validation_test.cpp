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
      {"other members unchecked", with_projects({edited("a", [](ProjectSpec& p) { p.extra = "\"milestones\":7"; })}), "ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(outcome(c.text), c.expected);
  }
}

// The quick reader takes texts of the page's own shape and leaves the rest to the general reader; either way the
// verdict, the message and the facts are the general reader's.
TEST(HostValidation, QuickReaderAgreesWithTheGeneralReader) {
  const std::string head = "{\"schemaVersion\":1,\"projects\":[{\"id\":\"a\",\"name\":\"A\",\"phases\":[],\"tasks\":[";
  const std::string tail = "],\"dependencies\":[]}],\"settings\":{\"backupRetention\":7,\"backupDirectory\":\"/b\"}}";
  auto in_tasks = [&](const std::string& value) { return head + value + tail; };
  auto in_string = [&](const std::string& inside) { return in_tasks("\"" + inside + "\""); };
  auto settings = [](const std::string& members) {
    return "{\"schemaVersion\":1,\"projects\":[],\"settings\":{" + members + "}}";
  };
  const std::string sixteen = "0123456789abcdef";
  const std::vector<std::string> texts = {
      // Strings: escapes, non-ASCII at every place around a 16-byte block, and every kind of broken UTF-8.
      in_string("plain"), in_string("q\\\"b\\\\s\\/\\b\\f\\n\\r\\t"), in_string("\\u00f8\\u20ac\\u0000\\u007F"),
      in_string("\\ud83d\\ude00"), in_string("\\ud800"), in_string("\\udc00"), in_string("\\u12"), in_string("\\u12g4"),
      in_string("\\x"), in_string("\\"), in_string("tab\there"), in_string(std::string("nul\0here", 8)),
      in_string(sixteen.substr(0, 15) + "\xC3\xB8"), in_string(sixteen + "\xE2\x80\x93" + sixteen),
      in_string(sixteen.substr(0, 14) + "\xF0\x9F\x98\x80" + sixteen), in_string("\x7f"),
      in_string("\xC0\x80"), in_string("\xC3"), in_string("\xE0\x80\x80"), in_string("\xED\xA0\x80"),
      in_string("\xED\x9F\xBF"), in_string("\xEF\xBF\xBF"), in_string("\xF4\x90\x80\x80"), in_string("\xF4\x8F\xBF\xBF"),
      in_string("\xF5\x80\x80\x80"), in_string("\x80"), in_string("\xE2\x80"), head + "\"\xC3",
      // Numbers and literals.
      in_tasks("0"), in_tasks("-0"), in_tasks("1.5"), in_tasks("-1.25"), in_tasks("1e2"), in_tasks("1E-2"), in_tasks("01"),
      in_tasks("-"), in_tasks("1."), in_tasks(".5"), in_tasks("9999999999999999999"), in_tasks("-9999999999999999999"),
      in_tasks("18446744073709551616"), in_tasks("1" + std::string(400, '0')), in_tasks("true"), in_tasks("false"),
      in_tasks("null"), in_tasks("tru"), in_tasks("nul"), in_tasks("+1"),
      // Containers, white space and the text's end.
      in_tasks("{}"), in_tasks("[]"), in_tasks("{\"a\":[{},[[]]]}"), in_tasks("{\"a\" : 1 , \"b\":\n2}"), in_tasks("[1,]"),
      in_tasks("{\"a\":1,}"), in_tasks("{,}"), in_tasks("{\"a\"}"), in_tasks("{1:2}"), head, head + "1,", " \n\t\r" + in_tasks("1") + "\r\n",
      in_tasks("1") + "x", in_tasks("1") + std::string(1, '\0'), "\xEF\xBB\xBF" + in_tasks("1"), "",
      // The facts and the checks read from strings, escaped or not, and from keys.
      settings("\"backupRetention\":3"), settings("\"backupRetention\":3.0"), settings("\"backupRetention\":-3"),
      settings("\"backupRetention\":4294967296"), settings("\"backupRetention\":1,\"backupRetention\":2"),
      settings("\"backupDirectory\":\"\\/home\\/\\u00f8\""), settings("\"backupDirectory\":7"),
      settings("\"backup\\u0044irectory\":\"/x\""),
      "{\"schemaVersion\":1,\"projects\":[{\"id\":\"a\",\"name\":\"A\",\"phases\":[],\"tasks\":[],\"dependencies\":[]},"
      "{\"id\":\"\\u0061\",\"name\":\"B\",\"phases\":[],\"tasks\":[],\"dependencies\":[]}],\"settings\":{}}",
      "{\"schema\\u0056ersion\":1,\"projects\":[],\"settings\":{}}",
      "{\"schemaVersion\":1,\"projects\":[],\"settings\":{},\"settings\":[]}",
      "{\"schemaVersion\":01,\"projects\":[],\"settings\":{}}",
      nested_in_settings(125), nested_in_settings(126),
  };
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE("text " + std::to_string(i) + ": " + texts[i]);
    Result<WorkspaceFacts> quick = validate_workspace(texts[i]);
    Result<WorkspaceFacts> general = validate_workspace_general(texts[i]);
    ASSERT_EQ(quick.ok(), general.ok()) << (quick.ok() ? general.error() : quick.error());
    if (!quick.ok()) {
      EXPECT_EQ(quick.error(), general.error());
      continue;
    }
    EXPECT_EQ(quick.value().backup_directory, general.value().backup_directory);
    EXPECT_EQ(quick.value().backup_retention, general.value().backup_retention);
  }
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
