// The resource script generator run on the real layout files and on small
// broken ones: each dialog and control comes out with the Windows class,
// styles and rectangle the window needs, texts are quoted as the resource
// compiler reads them, and a layout it cannot map stops the build with a
// message naming the file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/update_file.h"

namespace {

struct RunResult {
  int status = -1;
  std::string script;  // the .rc written
  std::string output;  // what cmake printed, spaces and line breaks as one space
};

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

RunResult Generate(const test_support::TempDir& dir, const std::vector<std::string>& dialogs) {
  std::string list;
  for (const std::string& d : dialogs) list += (list.empty() ? "" : ";") + d;
  const std::string rc = dir.File("out.rc");
  const std::string log = dir.File("cmake.txt");
  const std::string command = Quoted(CMAKE_COMMAND) + " " + Quoted("-DDIALOGS=" + list) + " " +
                              Quoted("-DOUTPUT=" + rc) + " -DVERSION=1.1.2.3 -P " + Quoted(RESOURCE_GENERATOR) +
                              " >" + Quoted(log) + " 2>&1";
  RunResult result;
  result.status = std::system(command.c_str());
  result.script = test_support::ReadTextFile(rc);
  // CMake wraps its messages at spaces; one line reads better in a check.
  std::istringstream words(test_support::ReadTextFile(log));
  for (std::string word; words >> word;) result.output += (result.output.empty() ? "" : " ") + word;
  return result;
}

std::vector<std::string> RealDialogs() {
  std::vector<std::string> files;
  for (int number : {102, 104, 108, 130}) files.push_back(std::string(DIALOGS_DIR) + "/" + std::to_string(number) + ".json");
  return files;
}

std::string Trim(std::string s) {
  s.erase(0, s.find_first_not_of(" \t"));
  s.erase(s.find_last_not_of(" \t\r") + 1);
  return s;
}

std::vector<std::string> Split(const std::string& s, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, separator)) parts.push_back(Trim(part));
  return parts;
}

std::set<std::string> StyleSet(const std::string& styles) {
  std::set<std::string> set;
  for (const std::string& s : Split(styles, '|')) set.insert(s);
  return set;
}

// One CONTROL statement: text, id, class, styles, x, y, width, height.
struct Control {
  std::string text;
  std::string id;
  std::string className;
  std::set<std::string> styles;
  std::string rect;
};

// One DIALOGEX block as written.
struct Dialog {
  std::string size;
  std::set<std::string> styles;
  std::string exStyle;
  std::string caption;
  std::string font;
  std::vector<Control> controls;
};

// The text of a CONTROL line up to its first comma outside the string.
Control ParseControl(const std::string& line) {
  Control c;
  std::string rest = Trim(line.substr(std::string("CONTROL").size()));
  size_t end = 0;
  if (rest[0] == '"') {
    end = 1;
    while (end < rest.size() && !(rest[end] == '"' && (end + 1 >= rest.size() || rest[end + 1] != '"'))) {
      end += rest[end] == '"' ? 2 : 1;
    }
    ++end;
  } else {
    end = rest.find(',');
  }
  c.text = rest.substr(0, end);
  std::vector<std::string> fields = Split(rest.substr(rest.find(',', end) + 1), ',');
  if (fields.size() != 7) return c;
  c.id = fields[0];
  c.className = fields[1];
  c.styles = StyleSet(fields[2]);
  c.rect = fields[3] + " " + fields[4] + " " + fields[5] + " " + fields[6];
  return c;
}

std::map<int, Dialog> ParseDialogs(const std::string& script) {
  std::map<int, Dialog> dialogs;
  std::istringstream in(script);
  std::string line;
  Dialog* current = nullptr;
  while (std::getline(in, line)) {
    const std::string trimmed = Trim(line);
    if (size_t at = trimmed.find(" DIALOGEX 0, 0, "); at != std::string::npos) {
      current = &dialogs[std::stoi(trimmed.substr(0, at))];
      current->size = trimmed.substr(at + 16);
    } else if (!current) {
      continue;
    } else if (trimmed.rfind("STYLE ", 0) == 0) {
      current->styles = StyleSet(trimmed.substr(6));
    } else if (trimmed.rfind("EXSTYLE ", 0) == 0) {
      current->exStyle = trimmed.substr(8);
    } else if (trimmed.rfind("CAPTION ", 0) == 0) {
      current->caption = trimmed.substr(8);
    } else if (trimmed.rfind("FONT ", 0) == 0) {
      current->font = trimmed.substr(5);
    } else if (trimmed.rfind("CONTROL ", 0) == 0) {
      current->controls.push_back(ParseControl(trimmed));
    } else if (trimmed == "END") {
      current = nullptr;
    }
  }
  return dialogs;
}

// The script generated from the layout files in res/dialogs.
class RealLayouts : public testing::Test {
 protected:
  void SetUp() override {
    m_run = Generate(m_dir, RealDialogs());
    ASSERT_EQ(m_run.status, 0) << m_run.output;
    m_dialogs = ParseDialogs(m_run.script);
  }

  test_support::TempDir m_dir;
  RunResult m_run;
  std::map<int, Dialog> m_dialogs;
};

struct DialogCase {
  int number;
  std::string size;
  std::set<std::string> styles;
  std::string exStyle;
  std::string caption;
  std::string font;
};

TEST_F(RealLayouts, EachTemplateBecomesADialogOfItsKind) {

  const std::set<std::string> topLevel = {"WS_POPUP", "WS_CAPTION", "WS_SYSMENU", "DS_MODALFRAME", "DS_SHELLFONT"};
  std::set<std::string> main = topLevel;
  main.insert("WS_MINIMIZEBOX");
  // The pages are siblings of its tab control: both clip them.
  main.insert("WS_CLIPSIBLINGS");
  const std::set<std::string> page = {"WS_CHILD", "DS_CONTROL", "DS_SETFONT"};
  const std::vector<DialogCase> cases = {
      {102, "351, 198", main, "WS_EX_APPWINDOW", "\"Veltrona\"", "8, \"MS Shell Dlg\", 0, 0, 0x1"},
      {104, "332, 170", page, "", "", "8, \"MS Sans Serif\", 0, 0, 0x1"},
      {108, "332, 170", page, "", "", "8, \"MS Sans Serif\", 0, 0, 0x1"},
      {130, "219, 83", topLevel, "", "\"State Message\"", "8, \"MS Shell Dlg\", 0, 0, 0x1"},
  };
  ASSERT_EQ(m_dialogs.size(), cases.size());
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(c.number);
    const Dialog& d = m_dialogs[c.number];
    EXPECT_EQ(d.size, c.size);
    // Exactly these: no WS_VISIBLE (the program shows its windows), no
    // DS_CENTER (they open at the template origin), no sizing border.
    EXPECT_EQ(d.styles, c.styles);
    EXPECT_EQ(d.exStyle, c.exStyle);
    EXPECT_EQ(d.caption, c.caption);
    EXPECT_EQ(d.font, c.font);
  }
}

struct ControlCase {
  int dialog;
  std::string id;
  std::string className;
  std::set<std::string> styles;
  std::string rect;
  std::string text;
};

TEST_F(RealLayouts, EachControlHasItsClassStylesAndRectangle) {

  const std::string button = "\"Button\"";
  const std::string label = "\"Static\"";
  const std::set<std::string> list = {"CBS_DROPDOWNLIST", "WS_VSCROLL", "WS_TABSTOP"};
  const std::set<std::string> push = {"BS_PUSHBUTTON", "WS_TABSTOP"};
  const std::set<std::string> frame = {"BS_GROUPBOX"};
  const std::set<std::string> leftLabel = {"SS_LEFTNOWORDWRAP"};
  const std::set<std::string> rightLabel = {"SS_RIGHT"};
  // Every control of every template, in template order.
  const std::vector<ControlCase> cases = {
      {102, "1000", "\"SysTabControl32\"", {"WS_CLIPSIBLINGS"}, "7 7 337 184", "\"\""},
      {104, "1014", "\"ComboBox\"", list, "90 24 84 62", "\"\""},
      {104, "1015", "\"ComboBox\"", list, "90 36 84 106", "\"\""},
      {104, "1016", "\"ComboBox\"", {"CBS_DROPDOWNLIST", "WS_VSCROLL", "WS_TABSTOP", "NOT WS_VISIBLE"}, "246 24 72 62", "\"\""},
      {104, "1002", button, push, "252 38 66 12", "\"Search new port\""},
      {104, "1003", "\"Edit\"", {"ES_LEFT", "ES_AUTOHSCROLL", "WS_BORDER", "WS_TABSTOP"}, "18 78 252 14", "\"\""},
      {104, "1004", button, push, "276 79 44 12", "\"Browse\""},
      {104, "1006", button, push, "276 130 44 12", "\"Program\""},
      {104, "1008", button, frame, "6 12 318 42", "\"1. Select serial port for update\""},
      {104, "IDC_STATIC", label, leftLabel, "30 26 34 8", "\"Serial port:\""},
      {104, "1009", button, frame, "6 66 318 36", "\"2. Select update file\""},
      {104, "1010", button, frame, "6 117 318 36", "\"3. Program update file\""},
      {104, "1005", "\"msctls_progress32\"", {"WS_BORDER"}, "18 129 252 14", "\"\""},
      {104, "1007", button, {"BS_AUTOCHECKBOX", "WS_TABSTOP", "NOT WS_VISIBLE"}, "1 159 37 10", "\"Debug\""},
      {104, "1012", label, rightLabel, "204 162 128 8", "\"Device found\""},
      {104, "1011", label, rightLabel, "204 154 128 8", "\"BootLoader version\""},
      {104, "IDC_STATIC", label, leftLabel, "30 38 20 8", "\"Baud:\""},
      {104, "IDC_STATIC", label, {"SS_LEFTNOWORDWRAP", "NOT WS_VISIBLE"}, "198 26 41 8", "\"Device type:\""},
      {108, "IDC_STATIC", button, frame, "12 12 102 48", "\"PC program\""},
      {108, "1008", label, {"SS_CENTER"}, "24 30 84 18", "\"Statisch\""},
      {108, "1009", label, {"SS_LEFTNOWORDWRAP", "SS_NOTIFY"}, "258 156 69 8", "\"IDC_STATIC2\""},
      {108, "1010", label, {"SS_LEFTNOWORDWRAP", "SS_NOTIFY"}, "258 146 69 8", "\"IDC_STATIC3\""},
      // A picture names its bitmap resource instead of a text.
      {108, "1012", label, {"SS_BITMAP"}, "120 18 200 39", "146"},
      {130, "2", button, push, "162 62 50 14", "\"Cancel\""},
      // The state message's text wraps at word boundaries.
      {130, "1008", label, {"SS_CENTER"}, "7 7 205 51", "\"Statisch\""},
  };
  std::map<int, size_t> seen;
  for (const ControlCase& c : cases) {
    const size_t index = seen[c.dialog]++;
    SCOPED_TRACE(testing::Message() << "dialog " << c.dialog << ", control " << index << " (" << c.id << ")");
    const std::vector<Control>& controls = m_dialogs[c.dialog].controls;
    ASSERT_LT(index, controls.size());
    const Control& control = controls[index];
    EXPECT_EQ(control.id, c.id);
    EXPECT_EQ(control.className, c.className);
    EXPECT_EQ(control.styles, c.styles);
    EXPECT_EQ(control.rect, c.rect);
    EXPECT_EQ(control.text, c.text);
  }
  for (const auto& [number, count] : seen) EXPECT_EQ(m_dialogs[number].controls.size(), count) << "dialog " << number;
}

TEST_F(RealLayouts, ScriptSetsUpTheCompilerAndTheOtherResources) {
  // Texts are UTF-8; without the code page the compiler reads them as ANSI.
  EXPECT_NE(m_run.script.find("#pragma code_page(65001)\n"), std::string::npos);
  EXPECT_NE(m_run.script.find("#define IDC_STATIC (-1)\n"), std::string::npos);
  EXPECT_NE(m_run.script.find("FILEVERSION 1,1,2,3\nPRODUCTVERSION 1,1,2,3\n"), std::string::npos);
  EXPECT_NE(m_run.script.find("VALUE \"FileVersion\", \"1.1.2.3\""), std::string::npos);
}

std::string OneControl(const std::string& control) {
  return R"({ "number": 7, "window": "message", "size": [10, 10], "font": { "points": 9, "face": "Tahoma" },
             "controls": [ )" +
         control + " ] }";
}

TEST(DialogResources, TextsAreQuotedForTheResourceCompiler) {
  test_support::TempDir dir;
  test_support::WriteTextFile(dir.File("7.json"),
            OneControl(R"({ "id": 5, "kind": "button", "text": "Say \"hi\" \\ now\nnext, ok", "rect": [1, 2, 3, 4] })"));
  RunResult run = Generate(dir, {dir.File("7.json")});
  ASSERT_EQ(run.status, 0) << run.output;
  const Control control = ParseDialogs(run.script)[7].controls.at(0);
  // A quote is doubled, a backslash and a line feed are escaped; the comma
  // inside the text does not end it.
  EXPECT_EQ(control.text, R"("Say ""hi"" \\ now\nnext, ok")");
  EXPECT_EQ(control.id, "5");
  EXPECT_EQ(control.rect, "1 2 3 4");
  // A face other than the shell's dialog font is set as it stands.
  EXPECT_EQ(ParseDialogs(run.script)[7].font, "9, \"Tahoma\", 0, 0, 0x1");
  EXPECT_TRUE(ParseDialogs(run.script)[7].styles.count("DS_SETFONT"));
}

TEST(DialogResources, LayoutsItCannotMapStopTheBuildWithAReason) {
  struct Case {
    const char* name;
    std::string json;
    std::string message;
  };
  const std::string button = R"({ "id": 5, "kind": "button", "rect": [1, 2, 3, 4] })";
  const std::vector<Case> cases = {
      {"unknown kind", OneControl(R"({ "id": 5, "kind": "slider", "rect": [1, 2, 3, 4] })"),
       "control 0 (id 5): unknown kind \"slider\""},
      {"three numbers for a rectangle", OneControl(R"({ "id": 5, "kind": "button", "rect": [1, 2, 3] })"),
       "\"rect\" is not a list of 4 numbers"},
      {"text for a number", OneControl(R"({ "id": 5, "kind": "button", "rect": [1, "2", 3, 4] })"),
       "\"rect\" is not a list of 4 numbers"},
      {"unknown alignment", OneControl(R"({ "kind": "label", "align": "justify", "rect": [1, 2, 3, 4] })"),
       "control 0 (id -1): unknown alignment \"justify\""},
      {"no window kind", R"({ "number": 7, "size": [10, 10], "font": { "face": "Tahoma" }, "controls": [ )" + button + "] }",
       "no \"window\""},
      {"unknown window kind",
       R"({ "number": 7, "window": "sheet", "size": [10, 10], "font": { "face": "Tahoma" }, "controls": [] })",
       "unknown window kind \"sheet\""},
      {"no font", R"({ "number": 7, "window": "page", "size": [10, 10], "controls": [] })", "no \"font\""},
      {"not JSON", "{ \"number\": 7,", "not JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TempDir dir;
    test_support::WriteTextFile(dir.File("7.json"), c.json);
    RunResult run = Generate(dir, {dir.File("7.json")});
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("7.json: " + c.message), std::string::npos) << run.output;
    EXPECT_EQ(run.script, "") << "a script written despite the error";
  }
}

}  // namespace
