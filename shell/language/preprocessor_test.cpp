/*
 * Feeds short macro texts to Preprocess and checks its verdict, the code lines it gives and the
 * messages it logs. RunPP splits the text, runs Preprocess with fresh output and include lists,
 * and flattens the code lines into one string to compare. The constants list belongs to the
 * caller, so a test can define names before a run and look for new ones after it. Tests that read
 * include files use a fixture that writes them to a folder made before each test and removed after
 * it.
 */
#include "shell/language/preprocessor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "shell/language/log_capture_test_support.h"
#include "shell/language/source_lines.h"
#include "shell/language/source_path.h"

namespace {

struct SResult {
  bool bOk;
  std::wstring code;  // code lines joined with "|"
};

SResult RunPP(CCapturedLog& capture, const std::wstring& text, NamedList& constants,
            const std::wstring* pDirectory = nullptr) {
  auto pLines = SplitSourceLines(text);
  NamedList output(true), includes(true);
  // The text itself runs at depth 0, and messages about its own !include lines say depth 1. The
  // code is collected whatever the verdict, so a test can also check what a failed run gave.
  SResult result{Preprocess(*pLines, output, constants, includes, 0, pDirectory, capture.m_log), L""};
  for (SNamedNode* p = output.GetHead(); p; p = p->m_pNext)
    result.code += std::wstring(p->GetKey()) + L"@" + std::to_wstring(p->m_nFlags) + L"|";
  return result;
}

TEST(Preprocessor, CleansCommentsIndentationAndChecksQuotes) {
  struct {
    const wchar_t* pszText;
    bool bOk;
    const wchar_t* pszCode;
  } cases[] = {
      {L"[MACRO m]\n   a b  // note\n", true, L"[MACRO m]@0|a b@1|"},
      {L"[MACRO m]\na/*x*/b\n", true, L"[MACRO m]@0|a b@1|"},
      {L"[MACRO m]\na /* x\ny */ b\nc\n", true, L"[MACRO m]@0|a@1|b@2|c@3|"},
      {L"[MACRO m]\n'a://b'\n", false, L"[MACRO m]@0|'a:@1|"},
      {L"[MACRO m]\na `// b\n", true, L"[MACRO m]@0|a `// b@1|"},
      {L"[MACRO m]\na /* open\n", false, L"[MACRO m]@0|a@1|"},
      {L"[MACRO m]\n", false, L"[MACRO m]@0|"},
  };
  for (const auto& c : cases) {
    CCapturedLog capture;
    NamedList constants(true);
    SResult result = RunPP(capture, c.pszText, constants);
    EXPECT_EQ(result.bOk, c.bOk) << c.pszText << capture.All();
    EXPECT_EQ(result.code, c.pszCode) << c.pszText;
  }
  CCapturedLog capture;
  NamedList constants(true);
  // The line with the odd quote still counts as a code line, hence 2 and not 1.
  RunPP(capture, L"[MACRO m]\n'a://b'\n", constants);
  EXPECT_TRUE(capture.Has(L"line 2: odd number of quotes")) << capture.All();
  EXPECT_TRUE(capture.Has(L"2 source lines -> 2 code lines"));
}

TEST(Preprocessor, ConditionalBranches) {
  struct {
    const wchar_t* pszDirective;
    bool bActive;
  } cases[] = {
      {L"!if defined(A) || defined B", true},  {L"!if defined(A) && defined B", false},
      {L"!ifndef A", false},                   {L"!ifdef A", true},
      {L"!if true && defined A", true},        {L"!if true||false", true},
      {L"!if !!true", true},                   {L"!if ! ( defined a )", false},
      {L"!ifdefined A", true},                 {L"!if", false},
      {L"!if defined(A_1)", false},            {L"!if maybe", false},
  };
  for (const auto& c : cases) {
    CCapturedLog capture;
    NamedList constants(true);
    constants.Add(L"A", nullptr, 0);
    std::wstring text = std::wstring(L"[MACRO m]\n") + c.pszDirective + L"\nyes\n!else\nno\n!endif\n";
    // The verdict is not checked here, because malformed conditions such as a bare !if are among
    // the rows; they must select the !else branch.
    SResult result = RunPP(capture, text, constants);
    EXPECT_NE(result.code.find(c.bActive ? L"yes" : L"no"), std::wstring::npos) << c.pszDirective;
    // The first search alone would also pass if both branches came through.
    EXPECT_EQ(result.code.find(c.bActive ? L"no" : L"yes"), std::wstring::npos) << c.pszDirective;
  }
  CCapturedLog capture;
  NamedList constants(true);
  EXPECT_FALSE(RunPP(capture, L"[MACRO m]\n!if\nx\n!endif\n!if defined(A_1)\n!endif\n", constants).bOk);
  EXPECT_TRUE(capture.Has(L"line 2: empty conditional preprocessor expression")) << capture.All();
  EXPECT_TRUE(capture.Has(L"line 5: if the argument to the preprocessor functor 'defined' is preceded by '(', it must be "
                          L"followed by ')'"));
}

TEST(Preprocessor, ElifElseAndDefinitions) {
  CCapturedLog capture;
  NamedList constants(true);
  // With B defined and A not, the !elif branch gives b at index 5, and !else if true is skipped
  // although its condition holds, since a branch was already taken. After !undef B the second
  // block gives e at index 13. The two faulty directives at the end fail the run but leave the
  // code before them in place.
  SResult result = RunPP(capture,
                       L"[MACRO m]\n!defineB\n!if defined A\na\n!elif defined B\nb\n!else if true\nc\n!endif\n"
                       L"!undef B\n!ifdef B\nd\n!else\ne\n!end if\n!define A 1\n!elif x\n",
                       constants);
  EXPECT_EQ(result.code, L"[MACRO m]@0|b@5|e@13|");
  EXPECT_FALSE(result.bOk);
  EXPECT_TRUE(capture.Has(L"!define in line 16: \"A 1\" is not a valid preprocessor constant")) << capture.All();
  EXPECT_TRUE(capture.Has(L"preprocessor !elif without corresponding !if in line 17"));
}

TEST(Preprocessor, NestingLimit) {
  auto nested = [](int nLevels) {
    std::wstring text = L"[MACRO m]\n";
    for (int i = 0; i < nLevels; ++i) text += L"!if true\n";
    text += L"x\n";
    for (int i = 0; i < nLevels; ++i) text += L"!endif\n";
    return text;
  };
  CCapturedLog capture;
  NamedList constants(true);
  EXPECT_TRUE(RunPP(capture, nested(11), constants).bOk);
  SResult deep = RunPP(capture, nested(12), constants);
  EXPECT_FALSE(deep.bOk);
  EXPECT_TRUE(capture.Has(L"nesting too deeply in line 13, preprocessor supports only 12 levels")) << capture.All();
  EXPECT_EQ(deep.code.find(L"x@"), std::wstring::npos);
}

TEST(Preprocessor, DiagnosticDirectives) {
  CCapturedLog capture;
  NamedList constants(true);
  constants.Add(L"X", nullptr, 0);
  SResult result = RunPP(capture, L"[MACRO m]\na\n!warning careful\n!showdef X\n!showdef\n!bogus\n!error stop\n", constants);
  EXPECT_FALSE(result.bOk);
  for (const wchar_t* pszLine :
       {L"issuing WARNING on user request in line 3: careful", L"line 4: preprocessor constant \"X\" is DEFINED",
        L"There are the following preprocessor items defined in source line 5:", L"1. X",
        L"There are 1 preprocessor items defined in source line 5", L"invalid preprocessor command \"!bogus\" in line 6",
        L"issuing ERROR on user request in line 7: stop"})
    EXPECT_TRUE(capture.Has(pszLine)) << pszLine << "\n" << capture.All();
}

class PreprocessorInclude : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder.
    m_dir = std::filesystem::temp_directory_path() / ("zeq_pp_" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_dir);
  }
  void TearDown() override { std::filesystem::remove_all(m_dir); }
  // The stream is a temporary, so the file is flushed and closed when the statement ends, before
  // Preprocess opens it.
  void Write(const char* pszName, const char* pszText) { std::ofstream(m_dir / pszName) << pszText; }

  std::filesystem::path m_dir;
};

TEST_F(PreprocessorInclude, IncludesOnceEachAndRefusesRecursion) {
  Write("inc.zeq", "!define FROM_INC\nincluded `\n continued\n");
  Write("self.zeq", "!include 'self.zeq'\n");
  std::wstring directory = m_dir.wstring();
  CCapturedLog capture;
  NamedList constants(true);
  // Including a file twice in a row is no recursion, so its text comes twice. The backquote joins
  // indexes 1 and 2 of inc.zeq into one code line, which carries the later index.
  SResult twice = RunPP(capture, L"[MACRO m]\n!include 'inc.zeq'\n!include \"inc.zeq\"\n", constants, &directory);
  EXPECT_TRUE(twice.bOk) << capture.All();
  EXPECT_EQ(twice.code, L"[MACRO m]@0|included  continued@2|included  continued@2|");
  EXPECT_TRUE(constants.Find(L"FROM_INC"));

  CCapturedLog recursive;
  EXPECT_FALSE(RunPP(recursive, L"[MACRO m]\n!include 'self.zeq'\n", constants, &directory).bOk);
  EXPECT_TRUE(recursive.Has(L"line 1, depth 2: using the !include statement recursively")) << recursive.All();
  EXPECT_TRUE(recursive.Has(L"line 2, depth 1: !include failed due to reason(s) shown above"));
}

TEST_F(PreprocessorInclude, IncludesAreReadLikeEveryMacroSource) {
  // The literal is split before the e because e is a hex digit and would otherwise become part of
  // the escape.
  Write("utf8.zeq", "Gr\xC3\xBC\xC3\x9F" "e\n");
  Write("marked.zeq", "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e\n");
  Write("cp1252.zeq", "Gr\xFC\xDF" "e\n");
  std::wstring directory = m_dir.wstring();
  CCapturedLog capture;
  NamedList constants(true);
  // All three encodings must give the same text, and each line has index 0, its place in its own
  // file.
  SResult result = RunPP(capture, L"[MACRO m]\n!include 'utf8.zeq'\n!include 'marked.zeq'\n!include 'cp1252.zeq'\n",
                         constants, &directory);
  EXPECT_TRUE(result.bOk) << capture.All();
  EXPECT_EQ(result.code, L"[MACRO m]@0|Gr\u00FC\u00DFe@0|Gr\u00FC\u00DFe@0|Gr\u00FC\u00DFe@0|");
}

TEST_F(PreprocessorInclude, IncludeErrors) {
  std::wstring directory = m_dir.wstring();
  struct {
    const wchar_t* pszLine;
    std::wstring message;
  } cases[] = {
      {L"!include inc", L"line 2, depth 1: filename in !include statement must be quoted"},
      {L"!include 'inc", L"line 2, depth 1: unmatched quotation marks in !include statement"},
      {L"!include 'a' b", L"line 2, depth 1: trailing garbage after !include statement"},
      {L"!include ''", L"line 2, depth 1: !include statement missing a filename"},
      // The last path tried, and why it did not open.
      {L"!include 'missing.zeq'", L"line 2, depth 1: cannot open include file '" + directory +
                                      L"/missing.zeq' does not exist: No such file or directory"},
  };
  for (const auto& c : cases) {
    // A fresh log for each row keeps a message from an earlier row from satisfying this one.
    CCapturedLog capture;
    NamedList constants(true);
    EXPECT_FALSE(RunPP(capture, std::wstring(L"[MACRO m]\n") + c.pszLine + L"\nx\n", constants, &directory).bOk);
    EXPECT_TRUE(capture.Has(c.message)) << c.pszLine << "\n" << capture.All();
  }
}

// A source named without a folder has its include files looked for in
// the current folder only, never in a folder named after the source.
TEST(IncludeDirectory, IsTheSourcesFolderOrNone) {
  EXPECT_EQ(IncludeDirectoryOf(L"incl.mac"), std::nullopt);
  EXPECT_EQ(IncludeDirectoryOf(L"*"), std::nullopt);
  EXPECT_EQ(IncludeDirectoryOf(L"d/incl.mac"), L"d");
  // Either kind of slash separates folders, and the last one ends the folder part.
  EXPECT_EQ(IncludeDirectoryOf(L"d\\e\\incl.mac"), L"d\\e");
}

TEST_F(PreprocessorInclude, DeepIncludeChainStopsAtTheLimit) {
  // Each file includes the next: the chain is longer than the limit.
  for (int i = 0; i < 50; ++i) {
    std::string text = "line" + std::to_string(i) + "\n!include 'f" + std::to_string(i + 1) + ".zeq'\n";
    Write(("f" + std::to_string(i) + ".zeq").c_str(), text.c_str());
  }
  std::wstring directory = m_dir.wstring();
  CCapturedLog capture;
  NamedList constants(true);
  EXPECT_FALSE(RunPP(capture, L"[MACRO m]\n!include 'f0.zeq'\n", constants, &directory).bOk);
  EXPECT_TRUE(capture.Has(L"line 2, depth 44: nesting includes too deeply")) << capture.All();
}

}  // namespace
