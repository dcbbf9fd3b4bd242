/*
 * Tests loading, replacing and unloading of sources by writing small files, loading them and
 * checking the captured log lines, the registered sections and the dump of their compiled code.
 * The fixture gives each test its own registry and log and a temporary folder that is removed
 * afterwards. Use counts are changed by hand to stand for running sections. The hooks are
 * process-wide, so a test that sets one must reset it before it ends. SplitSourceLines is tested
 * by itself from a table of cases.
 */
#include "shell/language/source_registry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>
#include <vector>

#include "platform/process/unprivileged_child_test_support.h"
#include "platform/text/utf8.h"
#include "shell/language/log_capture_test_support.h"
#include "shell/language/macro_dump.h"
#include "shell/language/source_lines.h"

namespace {

class SourceRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = std::filesystem::temp_directory_path() / ("zeq_src_" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_dir);
  }
  void TearDown() override { std::filesystem::remove_all(m_dir); }

  std::wstring Write(const char* pszName, const std::string& text) {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before its path is returned. Binary mode keeps line ends and zero bytes as given.
    std::ofstream(m_dir / pszName, std::ios::binary) << text;
    return (m_dir / pszName).wstring();
  }
  bool Load(const std::wstring& path) {
    m_capture.m_lines.clear();
    NamedList constants(true);
    return m_registry.LoadSourceFile(path, constants, &m_capture.m_log);
  }
  std::string ReadBytes(const char* pszName) {
    std::ifstream in(m_dir / pszName, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path m_dir;
  CCapturedLog m_capture;
  CSourceRegistry m_registry;
};

TEST_F(SourceRegistryTest, LinksGoodSectionsAndLogsEach) {
  // CLASS b names a parent that is still pending in the same load, so the order of the first two
  // sections matters.
  std::wstring path = Write("good.zeq", "[CLASS a]\nx\n[CLASS b a]\ny\n[SPU s in out]\nline\n[MACRO m]\nz\n");
  ASSERT_TRUE(Load(path)) << m_capture.All();
  for (const wchar_t* pszLine : {L"-- section #1 - CLASS a - loaded - linked (add)", L"-- section #2 - CLASS b - loaded - linked (add)",
                                 L"-- section #3 - SPU s - loaded - linked (add)", L"-- section #4 - MACRO m - loaded - linked (add)",
                                 L"4 sections of 4 loaded"})
    EXPECT_TRUE(m_capture.Has(pszLine)) << pszLine << "\n" << m_capture.All();
  // Found with "B" though written as "b": lookups ignore case, and GetMacroName below gives the
  // spelling of the source.
  CMacroCode* pB = m_registry.FindMacro(L"B");
  ASSERT_NE(pB, nullptr);
  EXPECT_EQ(pB->GetParent(), m_registry.FindMacro(L"a"));
  // The count of 1 comes from b, which derives from a.
  EXPECT_EQ(pB->GetParent()->GetUseCount(), 1u);
  EXPECT_EQ(m_registry.GetMacroName(pB), L"b");
  ASSERT_NE(m_registry.FindSpu(L"s"), nullptr);
  EXPECT_EQ(m_registry.FindSpu(L"s")->GetTypeName(), L"SPU");
  EXPECT_EQ(m_registry.FindMacro(L"m")->GetSourceFile(), m_registry.FindSourceFile(path));
  // The header is on the seventh line; positions count from 0.
  EXPECT_EQ(m_registry.FindMacro(L"m")->GetLinePosition(), 6);
}

TEST_F(SourceRegistryTest, BadHeadersAreReportedAndNothingIsLinked) {
  // Sections 1, 2, 3 and 6 are passed by, and 4 and 5 are errors. Either error alone keeps the
  // compiled section 7 from being linked.
  std::wstring path = Write("bad.zeq",
                            "[MACRO]\nx\n[MACRO '']\nx\n[MACRO t] x\ny\n[MACRO u\nz\n[CLASS b a]\nw\n[DATA d]\nv\n[MACRO good]\nu\n");
  EXPECT_FALSE(Load(path));
  for (const wchar_t* pszLine : {L"-- section #1 - header does not contain type and/or name - skipped",
                                 L"-- section #2 - header does not contain type and/or name - skipped",
                                 L"-- section #3 - unexpected text or end-of-section behind header - skipped",
                                 L"-- section #4 - missing ']'", L"-- section #5 - invalid parent class A",
                                 L"-- section #6 - skipping non-source section of type DATA",
                                 L"-- section #7 - MACRO good - loaded - linked (add)", L"1 sections of 7 loaded"})
    EXPECT_TRUE(m_capture.Has(pszLine)) << pszLine << "\n" << m_capture.All();
  EXPECT_EQ(m_registry.FindMacro(L"good"), nullptr);
  EXPECT_EQ(m_registry.FindSourceFile(path), nullptr);
}

TEST_F(SourceRegistryTest, FailedLoadKeepsOlderSectionsOfAnotherSource) {
  std::wstring first = Write("first.zeq", "[MACRO m]\nold\n");
  // The new m compiles and waits as pending; the END without a block then fails the load, so m
  // must be dropped unlinked.
  std::wstring second = Write("second.zeq", "[MACRO m]\nnew\n[MACRO bad]\nEND\n");
  ASSERT_TRUE(Load(first));
  CMacroCode* pOld = m_registry.FindMacro(L"m");
  EXPECT_FALSE(Load(second));
  EXPECT_EQ(m_registry.FindMacro(L"m"), pOld);
  EXPECT_EQ(DumpMacroCode(*pOld), L"0: do {old}\n1: exit\n");
}

// Each source that loads is handed on once, with a flag word per line;
// one that fails is not.
TEST_F(SourceRegistryTest, TheLoadedHookSeesEachSourceThatLoads) {
  // Static because the hook is a plain function pointer, so its lambda cannot capture; cleared in
  // case the test is repeated in one process.
  static std::vector<std::pair<std::wstring, size_t>> s_loaded;
  s_loaded.clear();
  SetSourceLoadedHook([](SourceFile& file) { s_loaded.emplace_back(file.m_strName, file.m_lineFlags.GetCount()); });
  std::wstring good = Write("good.zeq", "[MACRO m]\n// note\nx = 1\n");
  std::wstring bad = Write("bad.zeq", "[MACRO bad]\nEND\n");
  EXPECT_TRUE(Load(good));
  EXPECT_FALSE(Load(bad));
  EXPECT_TRUE(Load(good));
  SetSourceLoadedHook(nullptr);
  EXPECT_TRUE(Load(good));
  // The 3 counts raw source lines, the note among them, not the preprocessed ones.
  EXPECT_EQ(s_loaded, (std::vector<std::pair<std::wstring, size_t>>{{good, 3}, {good, 3}}));
}

// Each header a load passes by reaches the hook with its line from 1 and
// the loader's line for it, also when the load logs nothing; headers that
// load or fail do not.
TEST_F(SourceRegistryTest, TheSkippedHookHearsEachHeaderPassedBy) {
  static std::vector<std::tuple<std::wstring, int32_t, std::wstring>> s_skipped;
  s_skipped.clear();
  SetSectionSkippedHook([](const SourceFile& file, int32_t nLine, std::wstring_view text) {
    s_skipped.emplace_back(file.m_strName, nLine, text);
  });
  std::wstring path = Write("skips.zeq", "[MACRO main]\nWRITELOG one\n[MACRP step2]\nWRITELOG two\n// note\n"
                                         "[MACRO x] y\nz\n[MACRO]\nw\n[CLASS c missing]\nv\n");
  NamedList constants(true);
  // With a null log the loader builds its line in a private one, so the hook still gets the text.
  EXPECT_FALSE(m_registry.LoadSourceFile(path, constants, nullptr));
  SetSectionSkippedHook(nullptr);
  EXPECT_FALSE(Load(path));  // heard no more
  using Skip = std::tuple<std::wstring, int32_t, std::wstring>;
  EXPECT_EQ(s_skipped, (std::vector<Skip>{
                           {path, 3, L"-- section #2 - skipping non-source section of type MACRP"},
                           {path, 6, L"-- section #3 - unexpected text or end-of-section behind header - skipped"},
                           {path, 8, L"-- section #4 - header does not contain type and/or name - skipped"},
                       }));
}

TEST_F(SourceRegistryTest, ReplacingAndReloadingFollowTheUseCounts) {
  std::wstring first = Write("first.zeq", "[MACRO m]\nold\n");
  std::wstring second = Write("second.zeq", "[MACRO m]\nnew\n");
  ASSERT_TRUE(Load(first));
  m_registry.FindMacro(L"m")->ChangeUseCount(1);

  // An active section is neither replaced nor reloaded.
  EXPECT_FALSE(Load(second));
  EXPECT_TRUE(m_capture.Has(L"-- section #1 - cannot replace active MACRO m")) << m_capture.All();
  // Fails earlier than the load above: the unload of the file's own older version is refused
  // before a section is compiled.
  EXPECT_FALSE(Load(first));
  EXPECT_TRUE(m_capture.Has(L"Sourcefile " + first + L" unload failed because all/some code objects are in use"));
  EXPECT_EQ(DumpMacroCode(*m_registry.FindMacro(L"m")), L"0: do {old}\n1: exit\n");

  m_registry.FindMacro(L"m")->ChangeUseCount(-1);
  ASSERT_TRUE(Load(second));
  EXPECT_TRUE(m_capture.Has(L"-- section #1 - MACRO m - loaded - linked (replace)"));
  EXPECT_EQ(m_registry.FindMacro(L"m")->GetSourceFile(), m_registry.FindSourceFile(second));
  // The replaced section left its old record, which can still be unloaded.
  ASSERT_NE(m_registry.FindSourceFile(first), nullptr);
  // Deleting the replaced section took it out of its record, which is why the record is empty but
  // still there.
  EXPECT_EQ(m_registry.FindSourceFile(first)->m_sections.GetCount(), 0);
  EXPECT_TRUE(m_registry.UnloadSource(&first, false, &m_capture.m_log));

  // The file's own source is unloaded first, so m is gone by the time it is linked and the log
  // says add, not replace.
  ASSERT_TRUE(Load(second));
  EXPECT_TRUE(m_capture.Has(L"Sourcefile " + second + L" unloaded."));
  EXPECT_TRUE(m_capture.Has(L"-- section #1 - MACRO m - loaded - linked (add)"));
}

TEST_F(SourceRegistryTest, UnloadRetryRemovesIdleSectionsInTrials) {
  std::wstring path = Write("two.zeq", "[MACRO a]\nx\n[MACRO b]\ny\n");
  ASSERT_TRUE(Load(path));
  m_registry.FindMacro(L"b")->ChangeUseCount(1);
  m_capture.m_lines.clear();
  // Trial 1 removes the idle a; trial 2 finds only b, which is in use, and gives up.
  EXPECT_FALSE(m_registry.UnloadSource(&path, true, &m_capture.m_log));
  EXPECT_EQ(m_capture.m_lines,
            (std::vector<std::wstring>{L"Unload sourcefile " + path + L". Trial #1", L"  1 code objects removed - try again",
                                       L"Unload sourcefile " + path + L". Trial #2", L"  1 remaining code objects - failed!"}));
  EXPECT_EQ(m_registry.FindMacro(L"a"), nullptr);
  m_registry.FindMacro(L"b")->ChangeUseCount(-1);
  EXPECT_TRUE(m_registry.UnloadSource(nullptr, true, &m_capture.m_log));
  EXPECT_EQ(m_registry.FindMacro(L"b"), nullptr);
  std::wstring missing = L"missing";
  EXPECT_FALSE(m_registry.UnloadSource(&missing, false, nullptr));
}

TEST_F(SourceRegistryTest, PreparedLibraryRoundTrip) {
  std::wstring one = Write("one.zeq", "[MACRO m]\n  IF a == 1 THEN // note\n    x := 1\n  END\n");
  std::wstring two = Write("two.zeq", "[MACRO n]\nWRITE 'caf\xc3\xa9 \xce\xa9'\n");  // needs UTF-8
  std::wstring library = (m_dir / "zeq.lib").wstring();
  NamedList constants(true);
  ASSERT_TRUE(CSourceRegistry::AddSourceToLibrary(one, library, constants, &m_capture.m_log)) << m_capture.All();
  EXPECT_TRUE(m_capture.Has(L"add source file '" + one + L"' to library '" + library + L"'"));
  // The length is given because the text holds zeros: 6 for the marker, 10, 15, 7 and 4 for the
  // lines with their zeros, and 1 for the empty line that ends the library, 43 in all. Indents and
  // the note are gone.
  EXPECT_EQ(ReadBytes("zeq.lib"), std::string("ZEQBCL[MACRO m]\0IF a == 1 THEN\0x := 1\0END\0\0", 43));

  // Loading the UTF-8 source writes it as UTF-8 to the one-line library.
  Write("two.zeq", "\xEF\xBB\xBF[MACRO n]\nWRITE 'caf\xc3\xa9 \xce\xa9'\n");
  ASSERT_TRUE(CSourceRegistry::AddSourceToLibrary(two, library, constants, &m_capture.m_log)) << m_capture.All();
  std::string bytes = ReadBytes("zeq.lib");
  EXPECT_TRUE(bytes.starts_with("\xEF\xBB\xBFZEQBCL")) << bytes;
  EXPECT_TRUE(bytes.ends_with(std::string("WRITE 'caf\xc3\xa9 \xce\xa9'\0\0", 18)));

  // A third addition goes behind the mark; the library keeps one end.
  ASSERT_TRUE(CSourceRegistry::AddSourceToLibrary(one, library, constants, &m_capture.m_log)) << m_capture.All();
  ASSERT_TRUE(Load(library)) << m_capture.All();
  // 4 lines from one.zeq, 2 from two.zeq and 4 again make 10, so no old end was left between the
  // additions; an empty line there would have stopped the count early.
  EXPECT_TRUE(m_capture.Has(L"10 code lines loaded")) << m_capture.All();
  // The first m is still pending when the second is compiled, so the replacement happens inside
  // this load.
  EXPECT_TRUE(m_capture.Has(L"-- section #3 - MACRO m - loaded - linked (replace)"));
  EXPECT_EQ(DumpMacroCode(*m_registry.FindMacro(L"m")), L"0: if-false ->2 {a == 1}\n1: do {x} := {1}\n2: exit\n");
  EXPECT_EQ(DumpMacroCode(*m_registry.FindMacro(L"n")), L"0: do @WRITE {'caf\u00e9 \u03a9'}\n1: exit\n");
}

TEST_F(SourceRegistryTest, NonLibraryFilesAreRefusedButLoadAsSource) {
  std::wstring source = Write("plain.zeq", "[MACRO m]\nx\n");
  NamedList constants(true);
  // The file is no library because it lacks the marker, and the load below shows that it is still
  // usable as source.
  EXPECT_FALSE(CSourceRegistry::AddSourceToLibrary(source, source, constants, &m_capture.m_log));
  EXPECT_TRUE(m_capture.Has(L"'" + source + L"' is not a library file"));
  EXPECT_TRUE(Load(source));
}

TEST_F(SourceRegistryTest, PreparedLibraryLogsWarningsAndGoesOn) {
  // Prepared lines are numbered from 1, and messages add one.
  std::wstring library = Write("warn.lib", std::string("ZEQBCL[MACRO m]\0DO FOREVER\0END x\0\0", 33));
  ASSERT_TRUE(Load(library)) << m_capture.All();
  EXPECT_TRUE(m_capture.Has(L"[line 4] warning: END-statement do not need arguments")) << m_capture.All();
  // The warnings flag is global, so it must be off again once the load is over.
  EXPECT_FALSE(LoaderWarningsAllowed());
}

TEST_F(SourceRegistryTest, ReadErrorsAndEmptyTables) {
  NamedList constants(true);
  EXPECT_FALSE(Load((m_dir / "missing.zeq").wstring()));
  const std::wstring missing = (m_dir / "missing.zeq").wstring();
  EXPECT_TRUE(m_capture.Has(L"open file '" + missing + L"' failed: No such file or directory")) << m_capture.All();
  EXPECT_FALSE(Load(m_dir.wstring()));
  EXPECT_TRUE(m_capture.Has(L"read file '" + m_dir.wstring() + L"' failed (it is a folder): Is a directory")) << m_capture.All();
  EXPECT_FALSE(Load(Write("empty.zeq", "")));
  EXPECT_TRUE(m_capture.Has(L"invalid file size"));
  // FF FE alone is the UTF-16 mark; the two zeros behind it make it the UTF-32 one, which is
  // refused.
  EXPECT_FALSE(Load(Write("utf32.zeq", std::string("\xFF\xFE\0\0x", 5))));
  EXPECT_TRUE(m_capture.Has(L"unsupported byte order mark"));
  EXPECT_FALSE(m_registry.LoadSourceTable({L"", L""}, constants, &m_capture.m_log));
  EXPECT_TRUE(m_capture.Has(L"code table is empty"));
  EXPECT_TRUE(m_registry.LoadSourceTable({L"[MACRO t]", L"", L"x"}, constants, nullptr));
  EXPECT_NE(m_registry.FindSourceFile(L"*"), nullptr);
  // Put there by the table load just above; the failed one before it had no text and returned
  // before the constants are touched.
  EXPECT_NE(constants.Find(L"ZEQRELEASE"), nullptr);
}

TEST_F(SourceRegistryTest, AFileThatMayNotBeReadSaysSo) {
  const std::wstring path = Write("secret.zeq", "[MACRO m]\nx := 1\n");
  // The mode bits do not hold back a privileged user, so the load runs in a child without those
  // rights and hands its log back as UTF-8 text.
  std::filesystem::permissions(m_dir / "secret.zeq", std::filesystem::perms::none);
  std::optional<std::string> lines = RunUnprivileged((m_dir / "secret.zeq").string(), [&] {
    Load(path);
    return platform::ToUtf8(m_capture.All());
  });
  if (!lines) GTEST_SKIP() << "cannot run without the right to read everything";
  EXPECT_EQ(platform::FromUtf8(*lines),
            L"load sources from file '" + path + L"'\nopen file '" + path + L"' failed: Permission denied\n");
}

TEST(SourceLines, JoinsContinuedLinesKeepingTheirNumbers) {
  struct {
    const wchar_t* pszText;
    const wchar_t* pszLines;  // joined with "|"; none for no list
  } cases[] = {
      {L"a`\nb", L" |ab|"},       {L"a`\r\nb\r\nc", L" |ab|c|"}, {L"a``\nb", L"a``|b|"},
      {L"a\n\nb\n", L"a| |b|"},   {L"a`", nullptr},              {L"", nullptr},
      {L"x\0y", L"x|"},
  };
  for (const auto& c : cases) {
    auto pLines = SplitSourceLines(c.pszText);
    if (!c.pszLines) {
      EXPECT_EQ(pLines, nullptr) << c.pszText;
      continue;
    }
    ASSERT_NE(pLines, nullptr) << c.pszText;
    std::wstring joined;
    // The bar behind each line makes a blank one visible: "a\n\nb\n" becomes "a| |b|".
    for (SNamedNode* p = pLines->GetHead(); p; p = p->m_pNext) joined += std::wstring(p->GetKey()) + L"|";
    EXPECT_EQ(joined, c.pszLines) << c.pszText;
  }
}

}  // namespace
