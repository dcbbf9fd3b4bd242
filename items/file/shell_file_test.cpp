/*
 * Drives CShellFile against real files in a scratch folder and compares return codes, refusal
 * lines and the bytes left on disk. The fixture supplies the folder, the shell and a maker of
 * items; in-memory tables stand in for the table side of LOAD, SAVE and LIST. A changed section
 * item writes its file at SYNC or at its last release, so where a test ends an item's scope or
 * resets it, that point is part of the check. Checks that depend on permissions run through
 * RunUnprivileged and are skipped where it gives no answer. Return codes are written as plain
 * numbers, so a renumbering in the shell shows up here.
 */
#include "items/file/shell_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "items/file/fake_table_test_support.h"
#include "items/xml/xml_file.h"
#include "platform/files/file_size_limit_test_support.h"
#include "platform/files/full_device_test_support.h"
#include "platform/process/unprivileged_child_test_support.h"
#include "platform/text/utf16.h"
#include "platform/text/utf8.h"
#include "shell/core/shell.h"
#include "shell/values/num_matrix.h"

namespace shell_file_test {

namespace fs = std::filesystem;

// Gives up the holder's reference through Release instead of deleting the item. The section tests
// build on this: the last release is what writes pending sections, so a closing brace or a reset()
// is a step of the test, not mere cleanup.
struct SItemRelease {
  void operator()(CShellFile* item) const { item->Release(); }
};
using ItemPtr = std::unique_ptr<CShellFile, SItemRelease>;

// Items are locals of the test bodies, so they are gone before TearDown removes the folder and
// before m_shell, whose address they were given, is destroyed. An item kept as a fixture member
// would be released after TearDown and could write into a folder that no longer exists.
class ShellFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs that run at the same time out of each other's folder.
    // Tests within one process reuse the name one after another, which is why the folder is
    // emptied first; that also clears what a killed run with the same id left.
    m_dir = fs::temp_directory_path() / ("zeq_file_" + std::to_string(::getpid()));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override {
    // Some tests take the write permission from the folder. Without it an ordinary user cannot
    // remove the entries inside, so the owner's rights are added back before the removal.
    fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(m_dir);
  }
  // The name is appended as it stands, so it may hold backslashes or wildcards and need not exist.
  std::wstring Path(const std::string& name) const { return platform::FromUtf8((m_dir / name).string()); }
  void Write(const std::string& name, const std::string& bytes) const {
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before the next line runs. An existing file is truncated, and the string's own length
    // counts, so zero bytes are written too.
    std::ofstream(m_dir / name, std::ios::binary) << bytes;
  }
  // A file that is missing or cannot be opened reads as an empty string. An expectation of ""
  // therefore does not show that the file exists; tests that need to know ask fs::exists as well.
  std::string Read(const std::string& name) const {
    std::ifstream in(m_dir / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The result is not null even when the constructor refuses the file: a refused item has a
  // GetTypeAccess of 0 and the cause in rc. An empty name makes an item without a path instead of
  // one naming the folder.
  ItemPtr Make(uint32_t type, const std::string& name, int& rc) {
    return ItemPtr(new CShellFile(&m_shell, type, name.empty() ? std::wstring() : Path(name), rc));
  }

  CShell m_shell{nullptr, nullptr};
  fs::path m_dir;
};

TEST_F(ShellFileTest, PathPartsAcceptBothSeparators) {
  fs::create_directory(m_dir / "data");
  Write("data/a.txt", "12345");
  int rc = -1;
  ItemPtr item = Make(CShellFile::kFile, "", rc);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(item->GetPath(), L"") << "no path yet";
  // Mixes both separators and a step up and down again: data\..\data\a.txt has to come back as
  // data/a.txt, with the folder, the name and the extension taken from that cleaned path.
  std::wstring mixed = Path("data\\..\\data\\a.txt");
  ASSERT_TRUE(item->ReadFileInfo(mixed));
  EXPECT_EQ(item->GetDrive(), L"");
  EXPECT_EQ(item->GetDirectory(), Path("data"));
  EXPECT_EQ(item->GetName(), L"a");
  EXPECT_EQ(item->GetExtension(), L".txt");
  EXPECT_EQ(item->GetPath(), Path("data/a.txt"));
  EXPECT_EQ(item->GetSizeText(), L"5");
  EXPECT_EQ(item->GetAttributesText(), L"Normal");
  EXPECT_EQ(item->GetModifiedText().size(), 17u);  // "yyyy.mm.dd  hh.mm"
  EXPECT_EQ(item->GetModifiedText()[4], L'.');

  // A folder in the root: an empty directory part, and PATH rebuilds it.
  ASSERT_TRUE(item->ReadFileInfo(L"\\proc"));
  EXPECT_EQ(item->GetDirectory(), L"");
  EXPECT_EQ(item->GetName(), L"proc");
  EXPECT_EQ(item->GetPath(), L"/proc");
  EXPECT_EQ(item->GetAttributesText(), L"Directory");

  // The item still describes /proc from the lookup before. A failed lookup has to clear those
  // fields, or a caller would read the old file's data under the new name.
  EXPECT_FALSE(item->ReadFileInfo(Path("data/missing.txt")));
  for (const std::wstring& text : {item->GetPath(), item->GetName(), item->GetSizeText(), item->GetAccessText(),
                                   item->GetCreatedText(), item->GetAttributesText()})
    EXPECT_EQ(text, L"");

  // Wildcards in the name describe the first entry that matches.
  Write("data/b.txt", "");
  // Both a.txt and b.txt fit the pattern, since ? stands for one character and t* for the
  // extension; a.txt is the one expected.
  ASSERT_TRUE(item->ReadFileInfo(Path("data/?.t*")));
  EXPECT_EQ(item->GetName(), L"a");
}

TEST_F(ShellFileTest, TypeAccessAndDescription) {
  Write("s.ini", "[a]\r\n");
  Write("ro.ini", "[a]\r\n");
  fs::permissions(m_dir / "ro.ini", fs::perms::owner_read);
  int rc = 0;
  ItemPtr section = Make(CShellFile::kSection, "s.ini", rc);
  ItemPtr readOnly = Make(CShellFile::kSection, "ro.ini", rc);
  ItemPtr list = Make(CShellFile::kList, "", rc);
  ItemPtr gdx(CShellFile::CShellFileNewBinary(&m_shell, CShellFile::kGdx, Path("v.gdx"), 4, 2, 3, rc));
  ItemPtr xml = Make(CShellFile::kXml, "", rc);
  EXPECT_EQ(section->GetTypeText(), L"SECTION");
  EXPECT_EQ(section->GetAccessText(), L"Write");
  EXPECT_EQ(readOnly->GetAccessText(), L"Read");
  EXPECT_EQ(list->GetTypeText(), L"LIST");
  EXPECT_EQ(gdx->GetTypeAccess(), 0x202u);
  EXPECT_EQ(gdx->GetTypeText(), L"GDX");
  EXPECT_EQ(gdx->GetAccessText(), L"Write");
  EXPECT_EQ(xml->GetTypeText(), L"XML");

  // The size is 5 because "[a]" with CR LF is five bytes.
  EXPECT_EQ(section->GetSummaryText(),
            L"type=SECTION, path=" + Path("s.ini") + L", size=5, attr=Normal/Write");
  std::wstring description;
  section->Describe(description);
  EXPECT_NE(description.find(L"SECTION (filename \"s\", path \"" + Path("s.ini") + L"\"), usage count 1"),
            std::wstring::npos)
      << description;

  EXPECT_EQ(section->IsChanged(), 0);
  section->SetChanged();
  EXPECT_EQ(section->IsChanged(), 1);
  section->ClearChanged();
  EXPECT_EQ(section->IsChanged(), 0);
  // Each call hands out the next number, counted from 1, so two calls on the same item do not give
  // the same id.
  EXPECT_EQ(section->NextPositionId(), 1);
  EXPECT_EQ(section->NextPositionId(), 2);
}

TEST_F(ShellFileTest, TextFilesReadLineByLine) {
  // Three lines: one with text, an empty one between two breaks, and a last one that no break
  // ends. The reader must deliver the empty line and the unfinished one, and report the end only
  // after them.
  Write("t.txt", "a\r\n\r\nb");
  Write("u16.txt", std::string("\xFF\xFEx\0\r\0\n\0\xE9\0", 10));
  // The UTF-32 mark begins with the same two bytes as the little-endian UTF-16 one. A reader that
  // looked at two bytes alone would take this file for UTF-16 text with zero characters in it; it
  // has to be refused with 485 instead.
  Write("u32.txt", std::string("\xFF\xFE\0\0a\0\0\0", 8));
  int rc = -1;
  ItemPtr text = Make(CShellFile::kText | CShellFile::kRead, "t.txt", rc);
  ASSERT_EQ(text->GetType(), CShellFile::kText);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(text->GetAccessText(), L"Read");
  std::wstring line;
  for (const wchar_t* expected : {L"a", L"", L"b"}) {
    ASSERT_TRUE(text->ReadTextLine(line));
    EXPECT_EQ(line, expected);
  }
  EXPECT_FALSE(text->ReadTextLine(line));
  EXPECT_FALSE(text->WriteText(L"x")) << "read access only";

  ItemPtr utf16 = Make(CShellFile::kText | CShellFile::kRead, "u16.txt", rc);
  ASSERT_TRUE(utf16->ReadTextLine(line));
  EXPECT_EQ(line, L"x");
  ASSERT_TRUE(utf16->ReadTextLine(line));
  EXPECT_EQ(line, L"\u00E9");

  // One way of opening a text file that must fail: the access asked for and the code the
  // constructor leaves in rc.
  struct Failure {
    const char* name;
    uint32_t access;
    int rc;
  };
  // Read and write access together is refused although the file is there, and rc stays 0. Callers
  // must therefore look at GetTypeAccess to learn whether there is an item; rc alone does not
  // tell.
  for (const Failure& f : {Failure{"u32.txt", CShellFile::kRead, 485}, Failure{"missing.txt", CShellFile::kRead, 46},
                           Failure{"t.txt", CShellFile::kRead | CShellFile::kWrite, 0},
                           Failure{"nodir/x.txt", CShellFile::kWrite, 279}}) {
    ItemPtr failed = Make(CShellFile::kText | f.access, f.name, rc);
    EXPECT_EQ(failed->GetTypeAccess(), 0u) << f.name;
    EXPECT_EQ(rc, f.rc) << f.name;
  }
  ItemPtr noPath = Make(CShellFile::kText | CShellFile::kRead, "", rc);
  EXPECT_EQ(noPath->GetTypeAccess(), 0u);
}

TEST_F(ShellFileTest, TextFilesAndTables) {
  // LF CR is one break, CR CR is two and the closing CR LF is one. That gives a, b, an empty row
  // and c; the break at the very end adds no fifth row, because nothing follows it.
  Write("in.txt", "a\n\rb\r\rc\r\n");
  Write("out.txt", "old\r\n");
  int rc = -1;
  ItemPtr in = Make(CShellFile::kText | CShellFile::kRead, "in.txt", rc);
  CFakeTable table;
  SRefusedItem refused;
  ASSERT_TRUE(in->LoadToTable(table, L"", L"", rc, refused));
  EXPECT_EQ(table.m_rows, (std::vector<std::wstring>{L"a", L"b", L"", L"c"}));
  std::wstring line;
  ASSERT_TRUE(in->ReadTextLine(line)) << "loading consumes nothing";
  EXPECT_EQ(line, L"a");
  // The item was opened for reading, so the save is turned away with 218 before a row is looked
  // at; loading from the append item below is its mirror image and gives 217.
  EXPECT_FALSE(in->SaveFromTable(table, L"", L"", rc));
  EXPECT_EQ(rc, 218);

  ItemPtr append = Make(CShellFile::kText | CShellFile::kAppend, "out.txt", rc);
  EXPECT_EQ(append->GetAccessText(), L"Append");
  CFakeTable rows({L"r1", L"r2"});
  ASSERT_TRUE(append->SaveFromTable(rows, L"", L"", rc));
  EXPECT_EQ(Read("out.txt"), "old\r\nr1\r\nr2\r\n");
  EXPECT_FALSE(append->LoadToTable(table, L"", L"", rc, refused));
  EXPECT_EQ(rc, 217);
  ASSERT_TRUE(append->WriteText(L"\u20AC"));  // fits windows-1252
  EXPECT_EQ(Read("out.txt"), "old\r\nr1\r\nr2\r\n\x80");

  // Opened while the append item still exists; the file is emptied by the opening itself, before
  // anything is written.
  ItemPtr write = Make(CShellFile::kText | CShellFile::kWrite, "out.txt", rc);
  EXPECT_EQ(Read("out.txt"), "") << "write access starts the file anew";
  ASSERT_TRUE(write->WriteText(L"\u00E9"));
  // Up to here the file holds the single byte E9. The new character forces the whole file over to
  // UTF-8, not just the added part: the mark EF BB BF comes first, E9 turns into C3 A9, and D0 96
  // follows.
  ASSERT_TRUE(write->WriteText(L"\u0416"));  // no windows-1252 code: the file turns UTF-8
  EXPECT_EQ(Read("out.txt"), "\xEF\xBB\xBF\xC3\xA9\xD0\x96");

  // A plain FILE item is neither a section nor a text file, so the load ends in the default branch
  // with 220.
  ItemPtr plain = Make(CShellFile::kFile, "", rc);
  EXPECT_FALSE(plain->LoadToTable(table, L"", L"", rc, refused));
  EXPECT_EQ(rc, 220);
}

// A table that takes no more rows (memory, or the cells a table holds)
// stops a LOAD or LIST with code 1: the rows it took stay, and the log
// hears how many of how many lines those were.
TEST_F(ShellFileTest, LoadAndListStopWhereTheTableTakesNoMore) {
  Write("in.txt", "a\nb\nc\nd\ne");
  // Three lines under [s] for the LOAD case and three headers for the LIST case, so that a table
  // of two rows overflows by one in both.
  Write("s.ini", "[s]\nx=1\ny=2\nz=3\n[t]\n[u]\n");
  int rc = -1;
  ItemPtr text = Make(CShellFile::kText | CShellFile::kRead, "in.txt", rc);
  ItemPtr sections = Make(CShellFile::kSection, "s.ini", rc);
  ItemPtr binary = Make(CShellFile::kBinary | CShellFile::kWrite, "v.bin", rc);
  CNumMatrix block(2, 1);
  // Block -1 appends. Kind 4 is listed as F64, so each of the four blocks gives the row "4 2 1
  // F64": kind, rows, columns, name of the kind.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(binary->SaveBinary(&block, -1, 4, rc));
  SRefusedItem refused;
  // One command that fills a table, as a function, so that the same command can run against a full
  // table and against a roomy one. The functions refer to the test's rc, items and refused, which
  // have to outlive them.
  struct Case {
    const char* what;
    std::function<bool(CFakeTable&)> run;
    std::vector<std::wstring> rows;  // what a table of two rows keeps
    std::wstring heard;
  };
  const Case cases[] = {
      {"TEXT LOAD", [&](CFakeTable& t) { return text->LoadToTable(t, L"", L"", rc, refused); }, {L"a", L"b"},
       L"LOAD: 2 of 5 rows taken; the table took no more"},
      {"SECTION LOAD", [&](CFakeTable& t) { return sections->LoadToTable(t, L"s", L"", rc, refused); },
       {L"x=1", L"y=2"}, L"LOAD: 2 of 3 rows taken; the table took no more"},
      {"SECTION LIST", [&](CFakeTable& t) { return sections->ListSections(t, L"", L"", rc); }, {L"s", L"t"},
       L"LIST: 2 of 3 rows taken; the table took no more"},
      {"BINARY LIST", [&](CFakeTable& t) { return binary->ListBlocks(t, rc); }, {L"4 2 1 F64", L"4 2 1 F64"},
       L"LIST: 2 of 4 rows taken; the table took no more"},
  };
  for (const Case& c : cases) {
    CFakeTable table;
    table.m_nAppendsLeft = 2;
    // Set to a value no case expects, so that a run that leaves rc alone cannot pass on the code
    // of the run before.
    rc = -1;
    EXPECT_FALSE(c.run(table)) << c.what;
    EXPECT_EQ(rc, 1) << c.what;
    EXPECT_EQ(table.m_rows, c.rows) << c.what;
    EXPECT_EQ(table.m_noMore, std::vector<std::wstring>{c.heard}) << c.what;
    CFakeTable roomy;  // the same lines into a table with room: all of them, nothing heard
    // Five is the longest source, the lines of in.txt, so each command fits completely. Running it
    // a second time also shows that a load cut short took nothing away from the item.
    roomy.m_nAppendsLeft = 5;
    EXPECT_TRUE(c.run(roomy)) << c.what;
    EXPECT_EQ(rc, 0) << c.what;
    EXPECT_TRUE(roomy.m_noMore.empty()) << c.what;
  }
  EXPECT_EQ(binary->GetBinInfo(), 4) << "the blocks are counted though the table took no more";
}

TEST_F(ShellFileTest, SectionFilesWriteBackWholeLines) {
  // Covers the cases the section code tells apart: a line before the first header with a comment
  // behind it, a header with a name and a value, and one that merely begins like another. The
  // comment is dropped in reading, so "pre // c" is written back as "pre".
  Write("s.ini", "pre // c\r\n[a]\r\nx = 1\r\n[b v]\r\ny=2\r\n[bc]\r\n");
  int rc = -1;
  {
    ItemPtr file = Make(CShellFile::kSection, "s.ini", rc);
    ASSERT_EQ(file->GetTypeAccess(), CShellFile::kSection);
    EXPECT_EQ(rc, 0);
    CFakeTable table;
    SRefusedItem refused;
    // The key is name, blank, value, so "B" and "v" look for "B v" and find [b v]; case does not
    // count.
    ASSERT_TRUE(file->LoadToTable(table, L"B", L"v", rc, refused));
    EXPECT_EQ(table.m_rows, std::vector<std::wstring>{L"y=2"});
    EXPECT_FALSE(file->LoadToTable(table, L"b", L"", rc, refused)) << "[b v] is not [b]";
    // A section that is not there gives false but leaves rc at 0, unlike the call without name and
    // value below, which is a mistake of the caller and gives 221.
    EXPECT_EQ(rc, 0);
    EXPECT_FALSE(file->LoadToTable(table, L"", L"", rc, refused));
    EXPECT_EQ(rc, 221);

    CFakeTable headers;
    // With a name and no value LIST compares just as many characters as the name has, so "b" takes
    // in both [b v] and [bc]. LOAD compares the whole header instead.
    ASSERT_TRUE(file->ListSections(headers, L"b", L"", rc));
    EXPECT_EQ(headers.m_rows, (std::vector<std::wstring>{L"b v", L"bc"}));
    CFakeTable all;
    ASSERT_TRUE(file->ListSections(all, L"", L"", rc));
    EXPECT_EQ(all.m_rows.size(), 3u);

    CFakeTable rows({L"z=3", L"w \u20AC"});
    // [a] is found without regard to case and removed, then the section is added anew at the end
    // of the list. The header is therefore written as "A", the way the save spelled it, and moves
    // behind [b v].
    ASSERT_TRUE(file->SaveFromTable(rows, L"A", L"", rc));
    CFakeTable empty;
    // A table without rows removes the section and adds no header for it, so saving an empty table
    // is how a section is deleted.
    ASSERT_TRUE(file->SaveFromTable(empty, L"bc", L"", rc));  // removes [bc]
    EXPECT_EQ(Read("s.ini"), "pre // c\r\n[a]\r\nx = 1\r\n[b v]\r\ny=2\r\n[bc]\r\n") << "not before the end";
  }
  // Lines before the first header stay; the saved section goes to the end.
  EXPECT_EQ(Read("s.ini"), "pre\r\n[b v]\r\ny=2\r\n[A]\r\nz=3\r\nw \x80\r\n");

  {
    ItemPtr file = Make(CShellFile::kSection, "s.ini", rc);
    CFakeTable rows({L"k=\u0416"});
    ASSERT_TRUE(file->SaveFromTable(rows, L"n", L"v", rc));
    ASSERT_TRUE(file->Sync());
    // The euro sign was the single byte 80 until now. One character that windows-1252 lacks makes
    // the whole file UTF-8, so it is written as E2 82 AC, though its section was not touched.
    EXPECT_EQ(Read("s.ini"), "\xEF\xBB\xBFpre\r\n[b v]\r\ny=2\r\n[A]\r\nz=3\r\nw \xE2\x82\xAC\r\n[n v]\r\nk=\xD0\x96\r\n");
  }
  // Read back from UTF-8, unchanged: nothing is written.
  fs::permissions(m_dir / "s.ini", fs::perms::owner_read);
  ItemPtr again = Make(CShellFile::kSection, "s.ini", rc);
  CFakeTable table;
  SRefusedItem refused;
  ASSERT_TRUE(again->LoadToTable(table, L"n", L"v", rc, refused));
  EXPECT_EQ(table.m_rows, std::vector<std::wstring>{L"k=\u0416"});
}

// SYNC writes a section file back in the encoding it was read in: a file an
// editor saved in UTF-8 without a mark stays so, a marked one keeps its
// mark, a UTF-16 one its byte order; one that reads as windows-1252 stays
// windows-1252 while every character fits.
TEST_F(ShellFileTest, SectionFilesKeepTheEncodingTheyWereReadIn) {
  // Makes the expected bytes without the code under test doing the marking: the text as
  // little-endian pairs, swapped two by two for the other byte order, with the matching mark in
  // front.
  const auto utf16 = [](const std::wstring& text, bool bigEndian) {
    std::string bytes = platform::ToUtf16Le(text);
    if (bigEndian)
      for (size_t i = 0; i < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
    return (bigEndian ? "\xFE\xFF" : "\xFF\xFE") + bytes;
  };
  const std::wstring before = L"[s]\r\nname=caf\u00E9\r\n", after = before + L"[t]\r\nk=th\u00E9\r\n";
  const std::pair<std::string, std::string> cases[] = {
      {"[s]\r\nname=caf\xC3\xA9\r\n", "[s]\r\nname=caf\xC3\xA9\r\n[t]\r\nk=th\xC3\xA9\r\n"},
      {"\xEF\xBB\xBF[s]\r\nname=caf\xC3\xA9\r\n", "\xEF\xBB\xBF[s]\r\nname=caf\xC3\xA9\r\n[t]\r\nk=th\xC3\xA9\r\n"},
      {utf16(before, false), utf16(after, false)},
      {utf16(before, true), utf16(after, true)},
      {"[s]\r\nname=caf\xE9\r\n", "[s]\r\nname=caf\xE9\r\n[t]\r\nk=th\xE9\r\n"},
      {"[s]\r\nname=x\r\n", "[s]\r\nname=x\r\n[t]\r\nk=th\xE9\r\n"},
  };
  for (const auto& [read, written] : cases) {
    SCOPED_TRACE(testing::PrintToString(read));
    Write("e.ini", read);
    int rc = -1;
    // The item lives inside the loop body, so its release comes before the next round writes its
    // own e.ini under the same name.
    ItemPtr file = Make(CShellFile::kSection, "e.ini", rc);
    CFakeTable rows({L"k=th\u00E9"});
    ASSERT_TRUE(file->SaveFromTable(rows, L"t", L"", rc));
    ASSERT_TRUE(file->Sync());
    EXPECT_EQ(Read("e.ini"), written);
  }
}

TEST_F(ShellFileTest, SectionFilesThatCannotBeReadMakeNoItem) {
  const std::string utf32("\xFF\xFE\0\0[\0\0\0", 8);
  Write("u32.ini", utf32);
  int rc = -1;
  ItemPtr file = Make(CShellFile::kSection, "u32.ini", rc);
  EXPECT_EQ(rc, 485);
  EXPECT_EQ(file->GetTypeAccess(), 0u);
  // Releases the refused item before the file is read. Had it passed for an empty section file, a
  // write at this point would have destroyed the content.
  file.reset();
  EXPECT_EQ(Read("u32.ini"), utf32);

  // A file still to be made: an empty list and the open failure's code.
  ItemPtr fresh = Make(CShellFile::kSection, "new.ini", rc);
  // Here 46 is no failure: the type access is that of a working section item, and the code merely
  // tells the caller that the file is not there yet.
  EXPECT_EQ(rc, 46);
  EXPECT_EQ(fresh->GetTypeAccess(), CShellFile::kSection);
  CFakeTable rows({L"k=v"});
  ASSERT_TRUE(fresh->SaveFromTable(rows, L"s", L"", rc));
  fresh.reset();
  EXPECT_EQ(Read("new.ini"), "[s]\r\nk=v\r\n");
}

// A file whose folders are not made yet is a new one as well: its SYNC is
// refused naming the missing folder until the folder is there.
TEST_F(ShellFileTest, ASectionFileInAFolderNotMadeYetIsNewUntilItsSync) {
  int rc = -1;
  ItemPtr file = Make(CShellFile::kSection, "cfg/sub/s.ini", rc);
  EXPECT_EQ(rc, 46);
  ASSERT_EQ(file->GetTypeAccess(), CShellFile::kSection);
  EXPECT_EQ(file->GetPathRefusal(), L"");
  CFakeTable rows({L"k=v"});
  ASSERT_TRUE(file->SaveFromTable(rows, L"s", L"", rc));
  // A refused SYNC keeps both the lines in memory and the note that they changed. That is why the
  // second SYNC, once the folders exist, can write the section without another save.
  EXPECT_FALSE(file->Sync());
  EXPECT_EQ(platform::ToUtf8(file->GetPathRefusal()), "'" + (m_dir / "cfg/sub/s.ini").string() +
                                                          "' lies in a folder that does not exist: No such file or directory");
  fs::create_directories(m_dir / "cfg/sub");
  EXPECT_TRUE(file->Sync());
  EXPECT_EQ(Read("cfg/sub/s.ini"), "[s]\r\nk=v\r\n");
}

// A file that is there but cannot be read is no new file: no item, the
// cause's code and a line naming the path; the file stays as it was.
TEST_F(ShellFileTest, SectionFilesThatCannotBeOpenedAreNeverTakenAsNew) {
  fs::create_directory(m_dir / "sub");
  Write("file", "a file where a folder is named");
  // The two links point at each other, so opening either one fails as a loop and not as a missing
  // file. Only a missing file or folder may count as new.
  fs::create_symlink("loop2", m_dir / "loop1");
  fs::create_symlink("loop1", m_dir / "loop2");
  // The paths fail at different points. The loop and the path through a regular file are refused
  // by the open; a folder can be opened for reading and is refused only when its content is read,
  // hence the different code 47.
  const struct {
    const char* name;
    int rc;
    const char* words;
  } cases[] = {
      {"loop1", 279, "is a loop of symbolic links: "},
      {"file/x.ini", 279, "lies in a folder that does not exist: "},
      {"sub", 47, "is a folder: "},
  };
  for (const auto& c : cases) {
    int rc = -1;
    ItemPtr file = Make(CShellFile::kSection, c.name, rc);
    EXPECT_EQ(rc, c.rc) << c.name;
    EXPECT_EQ(file->GetTypeAccess(), 0u) << c.name;
    // Searches for the beginning instead of comparing the whole line, because the system's own
    // wording follows the colon.
    EXPECT_NE(file->GetPathRefusal().find(L"'" + Path(c.name) + L"' " + platform::FromUtf8(c.words)),
              std::wstring::npos)
        << c.name << ": " << platform::ToUtf8(file->GetPathRefusal());
  }

  // A file of the user's own that the user may read no more.
  const std::string kept = "[Main]\r\na = 1\r\n[Other]\r\nkeep = me\r\n";
  Write("w.ini", kept);
  fs::permissions(m_dir / "w.ini", fs::perms::owner_write);
  // The mode gives a right to the owner alone, so when the test runs as root the file has to
  // change hands before it can be a file its owner may write but not read.
  if (::geteuid() == 0 && ::chown((m_dir / "w.ini").c_str(), 65534, 65534) != 0) GTEST_SKIP() << "no chown";
  // In a folder nobody may write: the old content would be written in place.
  fs::permissions(m_dir,
                  fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
  std::optional<std::string> answer = RunUnprivileged(m_dir, [this] {
    int rc = -1;
    ItemPtr file = Make(CShellFile::kSection, "w.ini", rc);
    CFakeTable rows({L"y = 3"});
    // The result is left unchecked on purpose: an item of type 0 is refused in the default branch,
    // which adds no section and leaves the refusal line of the constructor in place for the
    // answer.
    file->SaveFromTable(rows, L"New", L"", rc);
    return std::to_string(file->GetTypeAccess()) + " " + platform::ToUtf8(file->GetPathRefusal());
  });
  if (!answer) GTEST_SKIP() << "no user for whom permissions bind";
  EXPECT_EQ(*answer, "0 '" + (m_dir / "w.ini").string() + "': Permission denied");
  // Reading has to be allowed again first; otherwise Read would return an empty string for an
  // ordinary user and the comparison would fail for the wrong reason.
  fs::permissions(m_dir / "w.ini", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Read("w.ini"), kept);
}

// A SYNC the system refuses keeps the line naming the path and the reason.
TEST_F(ShellFileTest, RefusedSyncNamesThePathAndTheReason) {
  Write("s.ini", "[a]\r\nx=1\r\n");
  int rc = -1;
  ItemPtr file = Make(CShellFile::kSection, "s.ini", rc);
  CFakeTable rows({L"y=2"});
  ASSERT_TRUE(file->SaveFromTable(rows, L"b", L"", rc));
  // Puts a folder in the file's place while a section is waiting to be written. The item has read
  // its lines already, so the obstacle is met by the SYNC alone.
  fs::remove(m_dir / "s.ini");
  fs::create_directory(m_dir / "s.ini");
  EXPECT_FALSE(file->Sync());
  EXPECT_EQ(platform::ToUtf8(file->GetPathRefusal()),
            "'" + (m_dir / "s.ini").string() + "' is a folder: Is a directory");
  fs::remove(m_dir / "s.ini");
  EXPECT_TRUE(file->Sync());
  // SYNC clears the refusal line at its start, so the reason of an earlier attempt does not
  // outlive a successful one.
  EXPECT_EQ(file->GetPathRefusal(), L"");
}

// A switch to UTF-8 that a killed program left settled: the copy of the
// old content beside the file, the file's first bytes already the pending
// mark. A program that may not write the file reads the switched text;
// where it may not read the copy either, the item is not made.
TEST_F(ShellFileTest, TextItemsOfAProgramThatCannotFinishASwitchReadItsText) {
  Write(".t.txt.utf8-old", "caf\xE9\r\n");
  Write(".t.txt.utf8-appended", "");
  Write("t.txt", std::string("\xEF\xBB\xBF\xFF\r\n\0\0\0\0", 10));
  // Others may enter and list the folder but not make names in it, so the reading program cannot
  // complete the switch itself and has to work from the copy.
  fs::permissions(m_dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  for (const char* name : {"t.txt", ".t.txt.utf8-old", ".t.txt.utf8-appended"})
    fs::permissions(m_dir / name, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                      fs::perms::others_read);
  // Kept as a function because it runs twice, before and after the copy is closed to others. The
  // code comes first in the answer, so an item that was not made shows as "rc 47:" with no lines
  // behind it.
  auto readLines = [this] {
    return RunUnprivileged((m_dir / "t.txt").string(), [this] {
      int rc = -1;
      ItemPtr text = Make(CShellFile::kText | CShellFile::kRead, "t.txt", rc);
      std::wstring line, lines = L"rc " + std::to_wstring(rc) + L":";
      while (text->ReadTextLine(line)) lines += L" " + line;
      return platform::ToUtf8(lines);
    });
  };
  std::optional<std::string> answer = readLines();
  if (!answer) GTEST_SKIP() << "no user that may read the file but not write it";
  EXPECT_EQ(*answer, "rc 0: caf\xC3\xA9");
  // Takes the copy away from all but its owner. Without it the old text cannot be recovered, and
  // the item has to be refused instead of showing the unfinished content of t.txt.
  fs::permissions(m_dir / ".t.txt.utf8-old", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(readLines(), "rc 47:");
}

// A rename that a folder refuses names that folder's side: the folder the
// name is to go into, or the one it is to leave.
TEST_F(ShellFileTest, RenamesRefusedByAFolderNameItsSide) {
  fs::create_directory(m_dir / "ro");
  Write("src.txt", "a");
  Write("ro/held.txt", "b");
  // The outer folder is opened to everyone so that "ro" is the one folder that can refuse. Each of
  // the two renames then has exactly one side to blame.
  fs::permissions(m_dir, fs::perms::all);
  fs::permissions(m_dir / "ro", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  std::optional<std::string> answer = RunUnprivileged((m_dir / "ro").string(), [this] {
    std::string lines;
    // The system gives the same error for both. RenameFile tells them apart by asking whether the
    // destination's folder takes changes: "ro" does not in the first rename, so the destination is
    // named; in the second the outer folder does, so the blame falls on the source.
    for (const auto& [from, to] : {std::pair{"src.txt", "ro/dst.txt"}, std::pair{"ro/held.txt", "out.txt"}}) {
      int rc = -1;
      ItemPtr item = Make(CShellFile::kFile, "", rc);
      item->RenameFile(Path(from), Path(to), rc);
      lines += std::to_string(rc) + " " + platform::ToUtf8(item->GetPathRefusal()) + "\n";
    }
    return lines;
  });
  fs::permissions(m_dir, fs::perms::owner_all);
  if (!answer) GTEST_SKIP() << "no user for whom permissions bind";
  EXPECT_EQ(*answer, "47 the folder of the destination '" + (m_dir / "ro/dst.txt").string() +
                         "': Permission denied\n47 the folder of the source '" + (m_dir / "ro/held.txt").string() +
                         "': Permission denied\n");
  EXPECT_TRUE(fs::exists(m_dir / "src.txt"));
  EXPECT_TRUE(fs::exists(m_dir / "ro/held.txt"));
}

TEST_F(ShellFileTest, ListsFilesOrFolders) {
  // Folders and files are made in reverse order of name, so the sorted lists expected below cannot
  // come from the order of creation.
  fs::create_directories(m_dir / "d" / "sub2");
  fs::create_directories(m_dir / "d" / "sub1");
  Write("d/b.txt", "bb");
  Write("d/a.txt", "a");
  Write("d/c.dat", "");
  int rc = 0;
  ItemPtr list = Make(CShellFile::kList, "", rc);
  // Runs one search to its end. The search lives in the item, not in the function, and each
  // FindFirst replaces the one before, so two searches on the same item cannot be interleaved.
  auto names = [&](const std::wstring& pattern, int mode) {
    std::vector<std::wstring> found;
    for (bool more = list->FindFirst(pattern, mode); more; more = list->FindNext())
      found.push_back(list->GetName() + list->GetExtension());
    return found;
  };
  EXPECT_EQ(names(Path("d\\*.txt"), CShellFile::kFindFiles), (std::vector<std::wstring>{L"a.txt", L"b.txt"}));
  EXPECT_EQ(names(Path("d/*"), CShellFile::kFindFiles), (std::vector<std::wstring>{L"a.txt", L"b.txt", L"c.dat"}));
  EXPECT_EQ(names(Path("d/*"), CShellFile::kFindDirectories), (std::vector<std::wstring>{L"sub1", L"sub2"}));
  EXPECT_EQ(names(Path("d/*.none"), CShellFile::kFindFiles), std::vector<std::wstring>{});
  EXPECT_FALSE(list->FindNext()) << "no search running";
  EXPECT_FALSE(list->FindFirst(L"", CShellFile::kFindFiles));
  EXPECT_FALSE(list->FindFirst(Path("d/*"), 3));
  // A match fills in the item as a file lookup does, so the size of the found b.txt, two bytes, is
  // there without another call.
  ASSERT_TRUE(list->FindFirst(Path("d/b*"), CShellFile::kFindFiles));
  EXPECT_EQ(list->GetSizeText(), L"2");
  // Searching belongs to LIST items; a FILE item refuses the same pattern that succeeds above.
  ItemPtr plain = Make(CShellFile::kFile, "", rc);
  EXPECT_FALSE(plain->FindFirst(Path("d/*"), CShellFile::kFindFiles));
}

TEST_F(ShellFileTest, FileOperationsNeverLoseData) {
  fs::create_directory(m_dir / "folder");
  int rc = 0;
  ItemPtr item = Make(CShellFile::kFile, "", rc);
  // An operation with its expected code. A code of 0 means that it has to succeed, so no separate
  // result is listed; whatever the outcome, the files a and b must keep their content.
  struct Case {
    const char* what;
    char operation;  // D delete, R rename, C copy
    const char* from;
    const char* to;
    int rc;
  };
  // "Onto itself" succeeds without doing anything, because both names lead to the same device and
  // inode. For a copy this test has to come before the destination is opened for writing, or the
  // source would be emptied. Renaming a onto b gives 47 since an existing name is not replaced.
  const Case cases[] = {
      {"delete a missing file", 'D', "missing", "", 46},
      {"delete a folder", 'D', "folder", "", 47},
      {"rename a missing file", 'R', "missing", "x", 46},
      {"rename onto an existing file", 'R', "a", "b", 47},
      {"rename onto itself", 'R', "a", "a", 0},
      {"copy a missing file", 'C', "missing", "x", 46},
      {"copy onto itself", 'C', "a", "a", 0},
      {"copy onto a folder", 'C', "a", "folder", 47},
      {"copy into a missing folder", 'C', "a", "nodir/x", 279},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Written anew for each case, so that one that damages a file fails alone and does not drag
    // the later ones along.
    Write("a", "content a");
    Write("b", "content b");
    rc = -1;
    bool ok = c.operation == 'D'   ? item->DeleteFile(Path(c.from), rc)
              : c.operation == 'R' ? item->RenameFile(Path(c.from), Path(c.to), rc)
                                   : item->CopyFile(Path(c.from), Path(c.to), rc);
    EXPECT_EQ(ok, c.rc == 0);
    EXPECT_EQ(rc, c.rc);
    EXPECT_EQ(Read("a"), "content a");
    EXPECT_EQ(Read("b"), "content b");
  }
  // The copy works in pieces of 16384 bytes, so 100000 bytes take six full pieces and a last one
  // of 1696. The odd byte at 54321 lies in the fourth piece; pieces that were repeated or swapped
  // would otherwise go unnoticed among equal bytes.
  std::string big(100000, 'x');
  big[54321] = 'y';
  Write("big", big);
  // The destination b exists with a shorter content from the last case, so this covers the
  // replacement of a file and not the making of a new one.
  ASSERT_TRUE(item->CopyFile(Path("big"), Path("b"), rc));
  EXPECT_EQ(Read("b"), big);
  ASSERT_TRUE(item->RenameFile(Path("b"), Path("c"), rc));
  EXPECT_FALSE(fs::exists(m_dir / "b"));
  EXPECT_EQ(Read("c"), big);
  ASSERT_TRUE(item->DeleteFile(Path("c"), rc));
  EXPECT_FALSE(fs::exists(m_dir / "c"));
}

TEST_F(ShellFileTest, CopiesOntoDevicesAndPipesWriteThemAndNeverReplaceThem) {
  Write("a", "content a");
  int rc = -1;
  ItemPtr item = Make(CShellFile::kFile, "", rc);
  // The reader is there before the copy, which fits into the pipe.
  const fs::path pipe = m_dir / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // Opening without waiting matters: a plain open for reading would block until a writer came, and
  // the writer is the copy further down in the same thread.
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_TRUE(item->CopyFile(Path("a"), Path("pipe"), rc));
  EXPECT_EQ(rc, 0);
  char received[32] = {};
  EXPECT_EQ(::read(reader, received, sizeof received), 9);
  ::close(reader);
  EXPECT_STREQ(received, "content a");
  // Had the copy gone through a temporary file and a rename, a regular file would now stand where
  // the pipe was.
  EXPECT_TRUE(fs::is_fifo(pipe));

  // Comes after the pipe checks, so that a machine without such a device still runs those before
  // the test is skipped.
  const std::optional<fs::path> full = MakeFullDevice(m_dir);
  if (!full) GTEST_SKIP() << "no device that reports a full disk can be opened here";
  const fs::path& device = *full;
  EXPECT_FALSE(item->CopyFile(Path("a"), platform::FromUtf8(device.string()), rc));
  EXPECT_EQ(rc, 53);  // "short on magnetic storage"
  EXPECT_TRUE(fs::is_character_file(device));
}

TEST_F(ShellFileTest, WritableFilesInAFolderThatTakesNoNewFileAreWrittenInPlace) {
  Write("source", "copied content");
  Write("copy", "old");
  Write("d.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<old/>");
  Write("new.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<top a=\"1\"><in/></top>");
  Write("s.ini", "[a]\r\nx=1\r\n");
  // The files may be written by anyone while the folder, closed just below, takes no new name. A
  // temporary file is thus impossible, and writing into the existing file is the one way left.
  for (const char* name : {"copy", "d.xml", "s.ini"}) fs::permissions(m_dir / name, fs::perms::all);
  fs::permissions(m_dir,
                  fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
  // The answer collects four numbers: the codes of the copy, of the XML save and of the section
  // save, then the result of SYNC, where 1 is success. That is why "0 0 0 1" is the good outcome.
  std::optional<std::string> answer = RunUnprivileged(m_dir, [&] {
    std::string codes;
    int rc = -1;
    ItemPtr item = Make(CShellFile::kFile, "", rc);
    item->CopyFile(Path("source"), Path("copy"), rc);
    codes += std::to_string(rc) + " ";
    ItemPtr xml = Make(CShellFile::kXml, "new.xml", rc);
    xml->LoadSaveXml(Path("d.xml"), true, rc);
    codes += std::to_string(rc) + " ";
    ItemPtr section = Make(CShellFile::kSection, "s.ini", rc);
    CFakeTable rows({L"y=2"});
    section->SaveFromTable(rows, L"b", L"", rc);
    codes += std::to_string(rc) + " " + std::to_string(section->Sync());
    return codes;
  });
  if (!answer) GTEST_SKIP() << "cannot run without the right to write everywhere";
  EXPECT_EQ(*answer, "0 0 0 1");
  EXPECT_EQ(Read("copy"), "copied content");
  EXPECT_EQ(Read("d.xml"), Read("new.xml"));
  EXPECT_EQ(Read("s.ini"), "[a]\r\nx=1\r\n[b]\r\ny=2\r\n");
}

TEST_F(ShellFileTest, BinaryFilesListLoadAndSaveBlocks) {
  int rc = -1;
  ItemPtr file = Make(CShellFile::kBinary | CShellFile::kWrite, "v.bin", rc);
  ASSERT_EQ(file->GetType(), CShellFile::kBinary);
  // Before the first listing there is no count to report, and -1 tells that apart from a file with
  // 0 blocks.
  EXPECT_EQ(file->GetBinInfo(), -1);
  CNumMatrix a(2, 3), b(4, 1);
  a.SetAll(1);
  b.SetAll(2);
  for (const CNumMatrix* m : {&a, &b, &a}) ASSERT_TRUE(file->SaveBinary(m, -1, 1, rc));
  CFakeTable table;
  ASSERT_TRUE(file->ListBlocks(table, rc));
  EXPECT_EQ(table.m_rows, (std::vector<std::wstring>{L"1 2 3 I16", L"1 4 1 I16", L"1 2 3 I16"}));
  EXPECT_EQ(file->GetBinInfo(), 3);

  const std::string before = Read("v.bin");
  // Block 1 has four rows and one column, the matrix two rows and three columns. An overwrite must
  // keep the shape, since a block of another size would run into its neighbour or leave a gap.
  EXPECT_FALSE(file->SaveBinary(&a, 1, 1, rc));
  EXPECT_EQ(rc, 231);
  EXPECT_EQ(Read("v.bin"), before);

  CNumMatrix c(4, 1);
  c.SetAll(-5);
  ASSERT_TRUE(file->SaveBinary(&c, 1, 3, rc));  // overwrite in the block's own kind
  EXPECT_EQ(file->GetBinInfo(), 1);
  CNumMatrix loaded;
  ASSERT_TRUE(file->LoadBinary(loaded, 1, rc));
  EXPECT_EQ(loaded.GetRows(), 4);
  EXPECT_EQ(loaded.GetAt(3, 0), -5);
  // Blocks count from 0, so with three blocks the last is 2 and 3 is past the end. A negative
  // number, which means "append" to a save, has no meaning for a load and gets its own code.
  EXPECT_FALSE(file->LoadBinary(loaded, 3, rc));
  EXPECT_EQ(rc, 224);
  EXPECT_FALSE(file->LoadBinary(loaded, -1, rc));
  EXPECT_EQ(rc, 223);

  ASSERT_TRUE(file->SaveBinary(nullptr, 0, 1, rc));  // delete block 0
  // Deleting a block moves the later ones up by one: the -5 matrix, block 1 until now, answers as
  // block 0. Numbers a caller kept from before are off by one afterwards.
  ASSERT_TRUE(file->LoadBinary(loaded, 0, rc));
  EXPECT_EQ(loaded.GetAt(0, 0), -5);
  ASSERT_TRUE(file->SaveBinary(nullptr, -1, 1, rc));  // empty the file
  EXPECT_EQ(Read("v.bin"), "");

  // A damaged file is listed up to the damage and never appended to.
  Write("bad.bin", std::string("\x02\x01\0\0\x01\0\0\0\x01\0\0\0\x05\0" "garbage!!!!!", 26));
  // The file is one whole block of 14 bytes followed by 12 bytes that are none, 26 together. The
  // listing delivers the good block before it fails, while the append is refused outright, because
  // a block behind the damage could not be reached.
  ItemPtr bad = Make(CShellFile::kBinary | CShellFile::kWrite, "bad.bin", rc);
  CFakeTable rows;
  EXPECT_FALSE(bad->ListBlocks(rows, rc));
  EXPECT_EQ(rc, 226);
  EXPECT_EQ(rows.m_rows, std::vector<std::wstring>{L"1 1 1 I16"});
  EXPECT_FALSE(bad->SaveBinary(&a, -1, 1, rc));
  EXPECT_EQ(rc, 231);
  EXPECT_EQ(Read("bad.bin").size(), 26u);

  // Read access: a failed append leaves no partial block behind.
  Write("ro.bin", "");
  ItemPtr readOnly = Make(CShellFile::kBinary | CShellFile::kRead, "ro.bin", rc);
  ASSERT_EQ(readOnly->GetType(), CShellFile::kBinary);
  EXPECT_FALSE(readOnly->SaveBinary(&a, -1, 1, rc));
  EXPECT_EQ(Read("ro.bin"), "");
  fs::create_directory(m_dir / "folder");
  ItemPtr folder = Make(CShellFile::kBinary | CShellFile::kRead, "folder", rc);
  EXPECT_EQ(folder->GetTypeAccess(), 0u);
  EXPECT_EQ(rc, 47);
  // A section item has no blocks; the refusal is 229, not the 231 of a save that failed on a
  // vector file.
  ItemPtr section = Make(CShellFile::kSection, "x.ini", rc);
  EXPECT_FALSE(section->SaveBinary(&a, -1, 1, rc));
  EXPECT_EQ(rc, 229);
}

TEST_F(ShellFileTest, RandomAccessItemNeedsAWholeBlock) {
  int rc = -1;
  ItemPtr gdx(CShellFile::CShellFileNewBinary(&m_shell, CShellFile::kGdx, Path("v.gdx"), 2, 3, 4, rc));
  ASSERT_EQ(rc, 0);
  ASSERT_NE(gdx->GetBinaryVectorFile(), nullptr);
  EXPECT_EQ(gdx->GetBinaryVectorFile()->GetCount(), 4);
  gdx.reset();
  std::string bytes = Read("v.gdx");
  // Nothing but the 12 bytes of the header: making the item writes no records.
  ASSERT_EQ(bytes.size(), 12u);
  // A whole block here is 4 * 3 * 4 = 48 bytes after the header. The second file has 47, one too
  // few, and must be refused instead of being read past its end.
  Write("full.gdx", bytes + std::string(4 * 3 * 4, '\0'));
  Write("short.gdx", bytes + std::string(4 * 3 * 4 - 1, '\0'));
  // The sizes passed are all 1, yet four records are reported: for an existing file the header
  // counts and the arguments do not.
  ItemPtr full(CShellFile::CShellFileNewBinary(&m_shell, CShellFile::kGdx, Path("full.gdx"), 1, 1, 1, rc));
  EXPECT_EQ(full->GetTypeAccess(), 0x202u);
  EXPECT_EQ(full->GetBinaryVectorFile()->GetRecordsPresent(), 4);
  ItemPtr shortFile(CShellFile::CShellFileNewBinary(&m_shell, CShellFile::kGdx, Path("short.gdx"), 1, 1, 1, rc));
  EXPECT_EQ(rc, 279);
  EXPECT_EQ(shortFile->GetTypeAccess(), 0u);
  EXPECT_EQ(shortFile->GetBinaryVectorFile(), nullptr);
}

// A header the disk takes no more of: the reason, and no empty file left
// where there was none (an empty file that was there stays).
TEST_F(ShellFileTest, RandomAccessFileThatTakesNoHeaderIsNotLeft) {
  Write("empty.gdx", "");
  int rc = -1, rcEmpty = -1;
  // Declared outside the block below, so that the items outlive the size limit and can be asked
  // for their code and refusal line once it is gone.
  ItemPtr fresh, empty;
  {
    CFileSizeLimit full(0);
    fresh.reset(CShellFile::CShellFileNewBinary(&m_shell, CShellFile::kGdx, Path("new.gdx"), 1, 1, 1, rc));
    empty.reset(CShellFile::CShellFileNewBinary(&m_shell, CShellFile::kGdx, Path("empty.gdx"), 1, 1, 1, rcEmpty));
  }
  EXPECT_EQ(rc, 279);
  EXPECT_EQ(fresh->GetTypeAccess(), 0u);
  EXPECT_EQ(platform::ToUtf8(fresh->GetPathRefusal()), "'" + (m_dir / "new.gdx").string() + "': File too large");
  EXPECT_FALSE(fs::exists(m_dir / "new.gdx"));
  EXPECT_EQ(rcEmpty, 279);
  EXPECT_TRUE(fs::exists(m_dir / "empty.gdx"));
}

// A vector file's SAVE that the disk refuses (an append, an overwrite of
// a block) keeps the file and names it with the system's reason; a block
// of the wrong shape, which no system refused, is told by its code alone.
TEST_F(ShellFileTest, ARefusedVectorSaveNamesTheFileAndTheReason) {
  int rc = -1;
  ItemPtr file = Make(CShellFile::kBinary | CShellFile::kWrite, "v.bin", rc);
  CNumMatrix a(2, 3), wide(4, 4);
  a.SetAll(1);
  wide.SetAll(3);
  ASSERT_TRUE(file->SaveBinary(&a, -1, 1, rc));
  const std::string before = Read("v.bin");
  const std::string named = "'" + (m_dir / "v.bin").string() + "': File too large";
  for (const int block : {-1, 0}) {
    SCOPED_TRACE(block);
    {
      // One byte less than the file has now. That stops both saves: the append needs more room,
      // and the overwrite of the only block has to write up to the file's last byte.
      CFileSizeLimit full(before.size() - 1);
      EXPECT_FALSE(file->SaveBinary(&a, block, 4, rc));
    }
    EXPECT_EQ(rc, 231);
    EXPECT_EQ(platform::ToUtf8(file->GetPathRefusal()), named);
    EXPECT_EQ(Read("v.bin"), before);
  }
  EXPECT_FALSE(file->SaveBinary(&wide, 0, 1, rc));
  EXPECT_EQ(rc, 231);
  // The line of the refused write before must be gone. Here the shape was wrong and the system was
  // not asked, so an old reason would mislead.
  EXPECT_EQ(file->GetPathRefusal(), L"");
}

// A rename onto a symbolic link that leads nowhere is refused as the
// destination's, saying what the name is.
TEST_F(ShellFileTest, ARenameOntoADanglingLinkSaysItIsOne) {
  Write("src.txt", "a");
  fs::create_symlink("nowhere.txt", m_dir / "dang.txt");
  int rc = -1;
  ItemPtr item = Make(CShellFile::kFile, "", rc);
  // Looking through the link finds no file, so the shortcut for two names of one file does not
  // apply. The rename that must not replace looks at the name itself, finds it taken and reports
  // that it exists, which becomes 47 on the destination's side.
  EXPECT_FALSE(item->RenameFile(Path("src.txt"), Path("dang.txt"), rc));
  EXPECT_EQ(rc, 47);
  EXPECT_EQ(platform::ToUtf8(item->GetPathRefusal()),
            "the destination '" + (m_dir / "dang.txt").string() + "' is a symbolic link that leads to no file: File exists");
  EXPECT_TRUE(fs::is_symlink(m_dir / "dang.txt"));
  EXPECT_EQ(Read("src.txt"), "a");
}

}  // namespace

namespace shell_file_test {

TEST_F(ShellFileTest, XmlItemsLoadAndSaveTheirDocument) {
  Write("d.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<top a=\"1\"><in/></top>");
  Write("broken.xml", "<top><in></top>");
  int rc = -1;
  ItemPtr xml = Make(CShellFile::kXml, "d.xml", rc);
  ASSERT_EQ(xml->GetTypeAccess(), CShellFile::kXml);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(xml->IsChanged(), 0);
  // Compares the first 22 characters, up to the start of the path part, since the path changes
  // with the process id.
  EXPECT_EQ(xml->GetSummaryText().substr(0, 22), L"type=XML, root=top; pa");
  xml->SetChanged();
  EXPECT_EQ(xml->IsChanged(), 1);
  ASSERT_TRUE(xml->LoadSaveXml(Path("copy.xml"), true, rc));
  EXPECT_EQ(Read("copy.xml"), Read("d.xml"));
  EXPECT_EQ(xml->GetName(), L"copy") << "the item follows the saved file";

  ItemPtr broken = Make(CShellFile::kXml, "broken.xml", rc);
  EXPECT_EQ(broken->GetTypeAccess(), 0u);
  ItemPtr missing = Make(CShellFile::kXml, "missing.xml", rc);
  EXPECT_EQ(missing->GetTypeAccess(), 0u);
  EXPECT_EQ(rc, 46);
  // No path is different from a path that leads nowhere: the item is made with an empty document,
  // which can be filled later but has nowhere to be saved without a name.
  ItemPtr empty = Make(CShellFile::kXml, "", rc);
  EXPECT_EQ(empty->GetTypeAccess(), CShellFile::kXml);
  EXPECT_FALSE(empty->LoadSaveXml(L"", true, rc)) << "no path to save to";
}

// What a tree of the document asks of the current element: its children,
// whether the schema shows them, and the text it was built from.
TEST_F(ShellFileTest, XmlItemsAnswerWhatATreeAsks) {
  int rc = -1;
  ItemPtr xml = Make(CShellFile::kXml, "", rc);
  const std::wstring text = L"<top><box><a/><b/></box><leaf/></top>";
  xml->GetDocument()->SetDocument(text);
  EXPECT_EQ(xml->GetDocumentText(), text);
  ASSERT_TRUE(xml->GoToRoot());
  EXPECT_EQ(xml->CountChildren(), 2);
  ASSERT_TRUE(xml->GoToFirstChild());  // box
  EXPECT_EQ(xml->CountChildren(), 2);
  EXPECT_TRUE(xml->ShowsChildren()) << "no schema: every element shows its children";
  // The schema is built statement by statement, as a user would type it. The "no" at the end of
  // box's line is what hides its children; the final statements name the root and the schema and
  // close it, so the question is asked after the whole list.
  for (const wchar_t* statement : {L"element top", L"element box * * * * yes no", L"element leaf", L"element a",
                                   L"element b", L"root top", L"name s", L"close"}) {
    // Splits the statement at blanks into the word list DefineSchema takes.
    std::wistringstream in(statement);
    const std::vector<std::wstring> words(std::istream_iterator<std::wstring, wchar_t>(in), {});
    ASSERT_TRUE(xml->DefineSchema(words)) << statement;
  }
  EXPECT_FALSE(xml->ShowsChildren()) << "the schema hides box's children";
  EXPECT_EQ(xml->CountChildren(), 2) << "they are there all the same";
  ASSERT_TRUE(xml->FindNextNode(L"", CShellFile::kSeekElement));  // leaf
  EXPECT_EQ(xml->CountChildren(), 0);

  // An item without a document answers the same questions with an empty text, 0 and false, so a
  // tree can ask any item without checking its type first.
  ItemPtr text_file = Make(CShellFile::kText, "", rc);
  EXPECT_EQ(text_file->GetDocumentText(), L"");
  EXPECT_EQ(text_file->CountChildren(), 0);
  EXPECT_FALSE(text_file->ShowsChildren());
}

}  // namespace
