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
