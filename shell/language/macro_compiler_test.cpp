/*
 * Checks the statements that macro source compiles to and the log lines that a load gives. The
 * golden tests load a .zeq file and compare its dump with a stored one, while the error and
 * warning tables push short bodies through CompileRows and search the log it hands back. The
 * remaining tests look directly at labels, members, copied statements and argument defaults. Log
 * capture, registry and constants are local to a test or helper call, so no compiled section
 * carries over from one table row to the next.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/text/utf8.h"
#include "shell/language/log_capture_test_support.h"
#include "shell/language/macro_dump.h"
#include "shell/language/source_registry.h"

namespace {

const std::filesystem::path kTestData = std::filesystem::path(ZEQ_SOURCE_DIR) / "shell/language/testdata";

// Binary mode keeps line ends as stored, so they are compared byte for byte. A file that cannot be
// opened gives an empty string, so a missing expected file shows up as a failed comparison and not
// as an exception.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every macro of the source dumped as "== name" and its statements, in
// section order; set ZEQ_UPDATE_GOLDEN=1 to rewrite the expected file.
void ExpectGolden(const char* pszName) {
  CCapturedLog capture;
  CSourceRegistry registry;
  NamedList constants(true);
  std::filesystem::path source = kTestData / (std::string(pszName) + ".zeq");
  // ASSERT_TRUE returns from this helper alone, which is why the helper must return void. The
  // early return also guards the loop below, which uses the result of FindSourceFile without a
  // null check and must pass the same path string as the load.
  ASSERT_TRUE(registry.LoadSourceFile(source.wstring(), constants, &capture.m_log)) << capture.All();
  std::wstring dump;
  for (SNamedNode* pNode = registry.FindSourceFile(source.wstring())->m_sections.GetHead(); pNode; pNode = pNode->m_pNext) {
    // The cast is unchecked: m_sections must hold nothing but CMacroCode values here.
    auto* pCode = static_cast<CMacroCode*>(pNode->m_pValue);
    dump += L"== " + registry.GetMacroName(pCode) + L"\n" + DumpMacroCode(*pCode);
  }
  std::filesystem::path expected = kTestData / (std::string(pszName) + ".dump");
  // The temporary stream is closed at the end of this statement, before ReadFile opens the file,
  // so in update mode the comparison reads back what was just written.
  if (std::getenv("ZEQ_UPDATE_GOLDEN")) std::ofstream(expected, std::ios::binary) << platform::ToUtf8(dump);
  EXPECT_EQ(platform::ToUtf8(dump), ReadFile(expected)) << pszName;
}

TEST(MacroCompiler, ControlStructuresMatchTheirDump) { ExpectGolden("control_structures"); }
TEST(MacroCompiler, CommandLinesMatchTheirDump) { ExpectGolden("command_lines"); }

// Loads one macro from table rows; the log lines and the section (or none).
struct SCompiled {
  bool bLoaded;
  std::wstring log;
  std::wstring dump;
};
SCompiled CompileRows(const std::wstring& text, bool bIgnoreWarnings = false) {
  CCapturedLog capture;
  CSourceRegistry registry;
  NamedList constants(true);
  std::vector<std::wstring> rows;
  std::wistringstream in(text);
  for (std::wstring line; std::getline(in, line);) rows.push_back(line);
  if (bIgnoreWarnings) rows.push_back(L"!define IgnoreLoaderWarnings");
  // Braced initializers are evaluated from left to right, so the load has finished before
  // capture.All() is read. Moving log ahead of bLoaded in SCompiled would read the log too early.
  SCompiled result{registry.LoadSourceTable(rows, constants, &capture.m_log), capture.All(), L""};
  // The dump is made while the local registry still exists. It stays empty when no macro m is
  // found.
  if (CMacroCode* pCode = registry.FindMacro(L"m")) result.dump = DumpMacroCode(*pCode);
  return result;
}

TEST(MacroCompiler, ErrorsFailTheSection) {
  struct {
    const wchar_t* pszBody;
    const wchar_t* pszMessage;
  } cases[] = {
      {L"ELSE", L"[line 2] error: invalid ELSE"},
      {L"IF a == 1 THEN\nELSE\nELSE\nEND", L"[line 4] error: invalid ELSE"},
      {L"END", L"[line 2] error: invalid END"},
      {L"BREAK", L"[line 2] error: invalid BREAK"},
      {L"IF a == 1 BREAK", L"line 2: invalid BREAK"},
      {L"IF a == 1 THEN", L"[line 2] error: missing END statement (level 1)"},
      // The innermost block left open names its line; a closed one does not count.
      {L"x\nIF a == 1 THEN\nDO FOREVER\ny", L"[line 4] error: missing END statement (level 2)"},
      {L"WHILE a == 1\nIF a == 2 THEN\nELSE\nEND", L"[line 2] error: missing END statement (level 1)"},
      {L"IF a b c", L"[line 2] error: missing compare operator"},
      {L"IF a == b", L"[line 2] error: missing THEN in \"IF cond THEN\""},
      {L"IFNOT a != 'b c'", L"[line 2] error: missing THEN in \"IFNOT cond THEN\""},
      {L"IF a 'b' '=='", L"[line 2] error: missing compare operator"},  // a quoted word is no operator
      {L"WHILE a", L"[line 2] error: too few condition arguments"},
      {L"DO", L"[line 2] error: missing keyword in DO-statement"},
      {L"DO x", L"[line 2] error: invalid keyword x in DO-statement"},
      {L"x := COND a == 1 ? b ? c : d", L"[line 2] error: multiple/misplaced \"?\" in COND-statement"},
      {L"x := COND a == 1 ? b : c : d", L"[line 2] error: multiple/misplaced \":\" in COND-statement"},
      {L"x := COND a == 1 ? b :", L"[line 2] error: missing condition, expr1 and/or expr2 in COND-statement"},
      {L"IF a == 1 THEN\nELSE x\nEND", L"[line 3] syntax error \"ELSE x\" - expexted: \"ELSE IF|IFNOT cond THEN\""},
      {L"l:\nl: x", L"[line 3] error: duplicate or invalid label l"},
      {L"a := b := c", L"line 2: invalid multiple assignments on one command level"},
      {L":= x", L"line 2: invalid assignment - target is empty"},
      {L"x := $(", L"[line 2] error: invalid end-of-line (inline-level=1)"},
      {L"x $ y", L"line 2: invalid empty variable name"},
      {L"GOTO x := y", L"line 2: control commands can not be used in an assignment"},
      {L"x := $()", L"line 2: invalid empty inline-command"},
      {L"x := $(y", L"[line 2] error: invalid end-of-line (inline-level=1)"},
  };
  for (const auto& c : cases) {
    SCompiled result = CompileRows(std::wstring(L"[MACRO m]\n") + c.pszBody);
    // EXPECT lets the loop go on to the remaining rows after a failure; the printed body tells
    // which row it was.
    EXPECT_FALSE(result.bLoaded) << c.pszBody;
    EXPECT_NE(result.log.find(c.pszMessage), std::wstring::npos) << c.pszBody << "\n" << result.log;
  }
}

TEST(MacroCompiler, WarningsFailUnlessIgnored) {
  // A warning fails the load just as an error does, unless the source holds IgnoreLoaderWarnings.
  // Both runs must log it.
  struct {
    const wchar_t* pszBody;
    const wchar_t* pszWarning;
  } cases[] = {
      {L"IF a == 1 x == 2 GOTO L\nL: y", L"[line 2] warning: invalid arg5 - logical operator expexted in \"IF cond\""},
      {L"IF a 1 2 THEN\nEND", L"[line 2] warning: invalid arg3 - compare operator expexted in \"IF cond THEN\""},
      {L"WHILE a == 1 OR b\nEND", L"[line 2] warning: ill-formed conditional expressions in \"WHILE cond\""},
      {L"DO FOREVER\nEND x", L"[line 3] warning: END-statement do not need arguments"},
      {L"FOR i := 0 TO i < 2 TO 3\nEND", L"[line 2] warning: multiple/misplaced TO in FOR-statement - ignored"},
  };
  for (const auto& c : cases) {
    SCompiled strict = CompileRows(std::wstring(L"[MACRO m]\n") + c.pszBody);
    EXPECT_FALSE(strict.bLoaded) << c.pszBody;
    EXPECT_NE(strict.log.find(c.pszWarning), std::wstring::npos) << c.pszBody << "\n" << strict.log;
    SCompiled lenient = CompileRows(std::wstring(L"[MACRO m]\n") + c.pszBody, true);
    EXPECT_TRUE(lenient.bLoaded) << c.pszBody << "\n" << lenient.log;
    // The added line feed demands that the warning ends its log line, which the strict check above
    // does not ask.
    EXPECT_NE(lenient.log.find(std::wstring(c.pszWarning) + L"\n"), std::wstring::npos) << lenient.log;
  }
  // END with arguments still closes its block.
  EXPECT_EQ(CompileRows(L"[MACRO m]\nDO FOREVER\nEND x", true).dump, L"0: jump ->0\n1: exit\n");
}

TEST(MacroCompiler, CopiesAreDeep) {
  MacroStatement statement;
  std::wstring message;
  // ParseCommandLine takes text in marker form: \x11 is kMarkerInlineOpen (17), \x05 is
  // kMarkerVariable and \x12 is kMarkerInlineClose (18). The literal stands for x := $(UPPER $y).
  std::wstring text = L"x := \x11UPPER \x05y\x12";
  ASSERT_TRUE(ParseCommandLine(statement, text, message)) << message;
  MacroStatement copy = statement;
  // Parsing took UPPER out of the inline command's words, so m_words[0] is the variable y. A copy
  // that shared the inline statement would now dump $changed.
  statement.m_words[0].m_pCommand->m_words[0].m_strText = L"changed";
  EXPECT_EQ(DumpMacroStatement(copy), L"do {x} := $(do @UPPER $y)");
}

}  // namespace

namespace {

TEST(MacroCompiler, LabelsAndMembers) {
  CCapturedLog capture;
  CSourceRegistry registry;
  NamedList constants(true);
  ASSERT_TRUE(registry.LoadSourceTable({L"[CLASS c]", L"start: a", L"Public_Run: b", L"private_hidden:", L"c"}, constants,
                                       &capture.m_log))
      << capture.All();
  CMacroCode* pCode = registry.FindMacro(L"c");
  ASSERT_NE(pCode, nullptr);
  int nAccess = 0;
  // Lookups ignore case and return statement indexes. private_hidden stands alone on its line, so
  // it takes the index of the next statement, c, which is 2.
  EXPECT_EQ(pCode->FindLabel(L"START"), 0);
  EXPECT_EQ(pCode->FindLabel(L"public_run"), 1);
  EXPECT_EQ(pCode->FindLabel(L"nowhere"), -1);
  // A member is found by its name without the prefix; the access value is 1 for public_ and 3 for
  // private_. A label without such a prefix is no member, so start gives -1.
  EXPECT_EQ(pCode->FindMember(L"run", nAccess), 1);
  EXPECT_EQ(nAccess, 1);
  EXPECT_EQ(pCode->FindMember(L"HIDDEN", nAccess), 2);
  EXPECT_EQ(nAccess, 3);
  EXPECT_EQ(pCode->FindMember(L"start", nAccess), -1);
}

// A label that made a member is listed once, as the member; a second
// prefixed label of the same name made no member and stays a label.
TEST(MacroCompiler, LabelsListedWithTheirLinesAndMembersApart) {
  CCapturedLog capture;
  CSourceRegistry registry;
  NamedList constants(true);
  ASSERT_TRUE(registry.LoadSourceTable({L"[CLASS c]", L"start: a", L"Public_Run: b", L"// note", L"private_run:",
                                        L"protected_x: c", L"loop:", L"d"},
                                       constants, &capture.m_log))
      << capture.All();
  CMacroCode* pCode = registry.FindMacro(L"c");
  ASSERT_NE(pCode, nullptr);
  using L = CMacroCode::SLabel;
  // The fields are name, access and row, with the header as row 0 and the comment row counted, so
  // loop is at 6. Public_Run came first and made the member RUN; private_run keeps its full name
  // and access 0.
  EXPECT_EQ(pCode->GetLabels(), (std::vector<L>{{L"LOOP", 0, 6}, {L"START", 0, 1}, {L"PRIVATE_RUN", 0, 4},
                                                {L"X", 2, 5}, {L"RUN", 1, 2}}));
  ASSERT_TRUE(registry.LoadSourceTable({L"[MACRO m]", L"x"}, constants, &capture.m_log));
  EXPECT_TRUE(registry.FindMacro(L"m")->GetLabels().empty());
}

TEST(MacroCompiler, EmptyDefaultArgumentIsAWarning) {
  CCapturedLog capture;
  CSourceRegistry registry;
  NamedList constants(true);
  EXPECT_FALSE(registry.LoadSourceTable({L"[MACRO m a e=]", L"x"}, constants, &capture.m_log));
  EXPECT_TRUE(capture.Has(L"-- section #1 - MACRO m - [line 1] warning: invalid default argument assignment (no name and/or "
                          L"value)"))
      << capture.All();
  // The load also works without a log.
  EXPECT_TRUE(registry.LoadSourceTable({L"[MACRO m a e=]", L"x", L"!define IgnoreLoaderWarnings"}, constants, nullptr));
  // Statement 0 comes from the argument list in the header, and e stays in that list although its
  // default is empty.
  EXPECT_EQ(DumpMacroCode(*registry.FindMacro(L"m")), L"0: do @READVAR {#ARGC} := {#ARGV a e}\n1: do {x}\n2: exit\n");
}

}  // namespace
