/*
 * Runs SET FILE statements against real files in a temporary folder and checks return codes, file
 * contents, lock ownership and messages. The fixture owns one shell and a fake items access whose
 * maps play the shell's tables, numeric values and other items. Each test fills those maps, makes
 * items with Make and sends statements through Run, which builds the words and options a real
 * statement would carry. Codes are compared as plain numbers, so a renumbered constant shows up
 * here as a failure.
 */
#include "items/file/set_file_command.h"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "items/file/fake_table_test_support.h"
#include "items/file/shell_file.h"
#include "platform/files/error_text.h"
#include "platform/text/utf8.h"
#include "shell/core/shell.h"
#include "shell/language/encoded_file_copy.h"
#include "shell/values/num_matrix.h"

namespace set_file_command_test {

namespace fs = std::filesystem;

// The shell's items as SET FILE sees them: tables, numeric values, and
// names of items of other types.
class CFakeItems : public CFileCommandItems {
 public:
  // The pointer leads into the map; map nodes do not move when others are added, so it holds until
  // that entry is erased.
  CFileTableAccess* FindTable(const std::wstring& name) override {
    auto found = m_tables.find(name);
    return found == m_tables.end() ? nullptr : &found->second;
  }
  // True for a name in any of the three maps, so a name can exist and still be neither a table nor
  // a matrix.
  bool ItemExists(const std::wstring& name) override {
    return m_tables.count(name) || m_values.count(name) || m_others.count(name);
  }
  int GetItemMatrix(const std::wstring& name, CNumMatrix& matrix) override {
    auto found = m_values.find(name);
    // The tests expect this 230, and the 226 below, to come back from the statement unchanged.
    if (found == m_values.end()) return 230;
    matrix = found->second;
    return 0;
  }
  int PutItemMatrix(const std::wstring& name, CNumMatrix& matrix) override {
    if (!m_values.count(name)) return 226;
    m_values[name] = matrix;
    return 0;
  }
  bool CopyFileEncoded(const std::wstring& source, const std::wstring& target, const std::wstring& password,
                       bool decode) override {
    std::wstring message;
    // The leading "::" picks the free function. Without it the name would find this member, which
    // takes no message. The message is dropped, as the command sees only success or failure.
    return ::CopyFileEncoded(source, target, password, decode, message);
  }

  std::map<std::wstring, CFakeTable> m_tables;
  std::map<std::wstring, CNumMatrix> m_values;
  std::set<std::wstring> m_others;
};

// Items are given up through Release, not delete, so the smart pointer needs a deleter of its own.
struct SItemRelease {
  void operator()(CShellFile* item) const { item->Release(); }
};
using ItemPtr = std::unique_ptr<CShellFile, SItemRelease>;

std::vector<CommandWord> Words(std::initializer_list<std::wstring> texts) {
  std::vector<CommandWord> words;
  for (const std::wstring& text : texts) words.push_back({CommandWord::kPlain, text});
  return words;
}

std::vector<OptionEntry> Options(std::wstring_view letters) {
  std::vector<OptionEntry> options;
  // One entry for each letter, with an empty parameter: "ZE" becomes the options Z and E.
  for (wchar_t c : letters) options.push_back({c, L""});
  return options;
}

class SetFileCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs that run side by side out of each other's folder. The
    // folder is cleared first in case one with the same id was left behind.
    m_dir = fs::temp_directory_path() / ("zeq_setfile_" + std::to_string(::getpid()));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  // An empty name gives the folder itself with a separator at its end, which the lock test uses as
  // a path sure to exist.
  std::wstring Path(const std::string& name) const { return platform::FromUtf8((m_dir / name).string()); }
  void Write(const std::string& name, const std::string& bytes) const {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the test goes on.
    std::ofstream(m_dir / name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(m_dir / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Drops the constructor's code, so a test that depends on the file opening must build the item
  // itself. An empty name stays an empty path and does not become the folder.
  ItemPtr Make(uint32_t type, const std::string& name) {
    int rc = 0;
    return ItemPtr(new CShellFile(&m_shell, type, name.empty() ? std::wstring() : Path(name), rc));
  }
  int Run(CShellFile* file, std::initializer_list<std::wstring> words, std::wstring_view options = L"",
          CShell* shell = nullptr) {
    // The fixture's shell runs the statement unless the test names another, which is how two
    // shells meet on one item.
    return SetFileCommand(shell ? shell : &m_shell, Words(words), Options(options), file, &m_items);
  }

  CShell m_shell{nullptr, nullptr};
  CFakeItems m_items;
  fs::path m_dir;
};

// Follows one item's lock through two shells. The order matters, since each step starts from the
// owner the one before it left.
TEST_F(SetFileCommandTest, LockUnlockAndTryLock) {
  ItemPtr file = Make(CShellFile::kFile, "");
  CShell other{nullptr, nullptr};
  EXPECT_EQ(Run(file.get(), {L"f", L"LOCK"}), 0);
  // Refused as not executed, yet the lock stays held, as the TRYLOCK after it shows.
  EXPECT_EQ(Run(file.get(), {L"f", L"LOCK"}), 7);
  EXPECT_EQ(Run(file.get(), {L"f", L"TRYLOCK"}), 383);
  EXPECT_EQ(Run(file.get(), {L"f", L"TRYLOCK"}, L"S"), 384);
  EXPECT_EQ(Run(file.get(), {L"f", L"STATUS", Path("")}), 0) << "the shell's own lock lets it through";
  EXPECT_EQ(file->GetLockOwner(), LockOwnerOf(m_shell)) << "and stays held";
  // Another shell is refused at once, however long it offers to wait.
  EXPECT_EQ(Run(file.get(), {L"f", L"TRYLOCK", L"600000"}, L"", &other), 381);
  // "x" is no number, so the default timeout applies; the small s counts as option S and gives the
  // soft code.
  EXPECT_EQ(Run(file.get(), {L"f", L"TRYLOCK", L"x"}, L"s", &other), 382);
  EXPECT_EQ(Run(file.get(), {L"f", L"UNLOCK"}), 0);
  EXPECT_EQ(file->GetLockOwner(), LockOwner::kNone);
  // The lock taken just for this statement must not stay behind, though the UNLOCK itself fails.
  EXPECT_EQ(Run(file.get(), {L"f", L"UNLOCK"}), 7);
  EXPECT_EQ(file->GetLockOwner(), LockOwner::kNone);
  EXPECT_EQ(Run(file.get(), {L"f", L"STATUS", Path("")}, L"", &other), 0) << "proceeds after the unlock";
  EXPECT_EQ(file->GetLockOwner(), LockOwner::kNone) << "a plain statement gives the lock back";
  // TRYLOCK runs without the guard, so a lock it wins outlasts the statement.
  EXPECT_EQ(Run(file.get(), {L"f", L"TRYLOCK"}, L"", &other), 0);
  EXPECT_EQ(file->GetLockOwner(), LockOwnerOf(other));
  EXPECT_EQ(Run(file.get(), {L"f", L"UNLOCK"}, L"", &other), 0);
}

TEST_F(SetFileCommandTest, ReturnCodesOfTheSubCommands) {
  Write("a", "a");
  Write("s.ini", "[x]\r\nk\r\n");
  Write("r.txt", "line\r\n");
  // Naming the key is enough to create an empty table.
  m_items.m_tables[L"t"];
  // "w" exists but is neither table nor value. It fails as a table, gets past the existence test
  // for binary items, and then fails at the block, the file or the matrix.
  m_items.m_others.insert(L"w");
  ItemPtr plain = Make(CShellFile::kFile, "");
  ItemPtr section = Make(CShellFile::kSection, "s.ini");
  ItemPtr textIn = Make(CShellFile::kText | CShellFile::kRead, "r.txt");
  ItemPtr textOut = Make(CShellFile::kText | CShellFile::kWrite, "w.txt");
  ItemPtr binary = Make(CShellFile::kBinary | CShellFile::kWrite, "v.bin");
  ItemPtr xml = Make(CShellFile::kXml, "");
  struct Case {
    CShellFile* file;
    // Aggregate initialization keeps these strings alive as long as the array; a Case filled by a
    // constructor would leave the lists dangling.
    std::initializer_list<std::wstring> words;
    const wchar_t* options;
    int rc;
  };
  // The cases run in order on shared items and files. Several show which check comes first: LOAD
  // without arguments on a plain item reports the missing argument (351 with S), while LOAD t
  // reports the wrong type (195). "STAT" is taken for STATUS and fails only on the missing path
  // (66), where "BOGUS" gives 65. STATUS with "*" counts as having no argument. The 230 for SAVE w
  // comes from the fake and shows that the item's own code is passed on.
  const Case cases[] = {
      {plain.get(), {L"f"}, L"", 2},
      {plain.get(), {L"f", L"STATUS"}, L"", 2},
      {plain.get(), {L"f", L"STATUS", L"*"}, L"S", 313},
      {plain.get(), {L"f", L"STAT", Path("missing")}, L"", 66},
      {plain.get(), {L"f", L"STATUS", Path("missing")}, L"S", 313},
      {plain.get(), {L"f", L"STATUS", Path("a")}, L"", 0},
      {plain.get(), {L"f", L"DELETE"}, L"", 2},
      {plain.get(), {L"f", L"DELETE"}, L"S", 351},
      {plain.get(), {L"f", L"DELETE", Path("missing")}, L"", 46},
      {plain.get(), {L"f", L"DELETE", Path("missing")}, L"S", 314},
      {plain.get(), {L"f", L"RENAME", Path("a")}, L"", 2},
      {plain.get(), {L"f", L"RENAME", Path("missing"), Path("b")}, L"", 46},
      {plain.get(), {L"f", L"RENAME", Path("missing"), Path("b")}, L"S", 315},
      {plain.get(), {L"f", L"COPY", Path("a")}, L"", 2},
      {plain.get(), {L"f", L"COPY", Path("missing"), Path("b")}, L"", 46},
      {plain.get(), {L"f", L"COPY", Path("a")}, L"Z", 6},
      {plain.get(), {L"f", L"COPY"}, L"ZE", 2},
      {plain.get(), {L"f", L"COPY", Path("missing")}, L"ZE", 7},
      {plain.get(), {L"f", L"FIND", L"*"}, L"", 280},
      {plain.get(), {L"f", L"NEXT"}, L"", 281},
      {plain.get(), {L"f", L"LOAD", L"t"}, L"", 195},
      {plain.get(), {L"f", L"LOAD"}, L"S", 351},
      {plain.get(), {L"f", L"LIST", L"t"}, L"", 196},
      {plain.get(), {L"f", L"SYNC"}, L"", 0},
      {plain.get(), {L"f", L"GOTO"}, L"", 65},
      {plain.get(), {L"f", L"BOGUS"}, L"", 65},
      {xml.get(), {L"f", L"POSITION"}, L"", 6},
      {section.get(), {L"f", L"LIST"}, L"", 2},
      {section.get(), {L"f", L"LIST", L"nosuch"}, L"", 66},
      {section.get(), {L"f", L"LIST", L"nosuch"}, L"S", 365},
      {section.get(), {L"f", L"LIST", L"t", L"x"}, L"", 0},
      {section.get(), {L"f", L"LOAD", L"t", L"nosuch"}, L"", 235},
      {section.get(), {L"f", L"LOAD", L"t", L"nosuch"}, L"S", 316},
      {section.get(), {L"f", L"LOAD", L"t", L"*"}, L"", 221},
      {section.get(), {L"f", L"LOAD", L"t", L"x"}, L"", 0},
      {textIn.get(), {L"f", L"LOAD", L"w"}, L"", 66},
      {textIn.get(), {L"f", L"SAVE", L"t"}, L"", 218},
      {textIn.get(), {L"f", L"SAVE", L"t"}, L"S", 317},
      {textOut.get(), {L"f", L"LOAD", L"t"}, L"", 217},
      {textOut.get(), {L"f", L"LOAD", L"t"}, L"S", 316},
      {binary.get(), {L"f", L"LOAD", L"nosuch"}, L"", 66},
      {binary.get(), {L"f", L"LOAD", L"w", L"x"}, L"", 67},
      {binary.get(), {L"f", L"LOAD", L"w", L"x"}, L"S", 366},
      {binary.get(), {L"f", L"LOAD", L"w"}, L"", 223},
      {binary.get(), {L"f", L"LOAD", L"w", L"0"}, L"S", 316},
      {binary.get(), {L"f", L"SAVE", L"w"}, L"", 230},
      {binary.get(), {L"f", L"SAVE", L"*", L"3"}, L"", 231},
      {binary.get(), {L"f", L"SAVE", L"*", L"3"}, L"S", 317},
  };
  for (const Case& c : cases) {
    std::wstring statement;
    for (const std::wstring& word : c.words) statement += word + L" ";
    EXPECT_EQ(Run(c.file, c.words, c.options), c.rc) << platform::ToUtf8(statement + L"/" + c.options);
    EXPECT_EQ(c.file->GetLockOwner(), LockOwner::kNone) << "every way out releases the lock";
  }
  // Two cases fill the table: LIST adds the section name "x", then LOAD of that section adds its
  // line "k". The refused ones must add nothing.
  EXPECT_EQ(m_items.m_tables[L"t"].m_rows, (std::vector<std::wstring>{L"x", L"k"}));
}

TEST_F(SetFileCommandTest, TextSaveAppendsLinesAndCopiesRoundTrip) {
  m_items.m_tables[L"t"] = CFakeTable({L"one", L"two"});
  Write("w.txt", "zero\r\n");
  // Opened for appending, so the line already in the file has to survive the save.
  ItemPtr text = Make(CShellFile::kText | CShellFile::kAppend, "w.txt");
  EXPECT_EQ(Run(text.get(), {L"f", L"SAVE", L"t"}), 0);
  EXPECT_EQ(Read("w.txt"), "zero\r\none\r\ntwo\r\n");

  std::string content;
  for (int i = 0; i < 200; ++i) content += "line " + std::to_string(i) + "\r\n";
  Write("in.txt", content);
  ItemPtr plain = Make(CShellFile::kFile, "");
  EXPECT_EQ(Run(plain.get(), {L"f", L"COPY", Path("in.txt"), Path("e.bin"), L"secret"}, L"ZE"), 0);
  // Without this check an encoded copy that merely copied the bytes would pass the round trip
  // below.
  EXPECT_NE(Read("e.bin"), content);
  // Gives the source with backslashes, to show that an encoded copy converts its paths before it
  // opens them.
  std::wstring backslashed = Path("e.bin");
  for (wchar_t& c : backslashed)
    if (c == L'/') c = L'\\';
  EXPECT_EQ(Run(plain.get(), {L"f", L"COPY", backslashed, Path("d.txt"), L"secret"}, L"ZD"), 0);
  EXPECT_EQ(Read("d.txt"), content);
  EXPECT_EQ(Run(plain.get(), {L"f", L"COPY", Path("d.txt"), Path("c.txt")}), 0);
  EXPECT_EQ(Read("c.txt"), content);
}

// A write that the system refuses keeps SAVE's code and names the file,
// the step that failed and the system's reason: the append of a row, or,
// for a row windows-1252 lacks, the copy the switch to UTF-8 needs beside
// the file. /proc/version opens for writing to root only, and then
// refuses every write.
TEST_F(SetFileCommandTest, ARefusedTextSaveNamesTheFileTheStepAndTheSystemsReason) {
  const struct {
    const wchar_t* row;
    std::wstring reason;
  } cases[] = {
      {L"one", L"the row cannot be appended: " + platform::ErrorText(EIO)},
      {L"\u03A9", L"the copy beside it that its switch to UTF-8 needs cannot be made: " + platform::ErrorText(ENOENT)},
  };
  for (const auto& c : cases) {
    // A fresh table for each round, so that only this case's row is saved.
    m_items.m_tables[L"t"] = CFakeTable({c.row});
    int rc = 0;
    ItemPtr text(new CShellFile(&m_shell, CShellFile::kText | CShellFile::kAppend, L"/proc/version", rc));
    if (rc != 0) GTEST_SKIP() << "/proc/version does not open for writing here (rc " << rc << ")";
    const int code = Run(text.get(), {L"f", L"SAVE", L"t"});
    ASSERT_EQ(code, 236);
    // The reason was tied to the code during the statement; setting that code is what makes EMSG
    // show it.
    m_shell.SetReturnCode(code);
    EXPECT_EQ(m_shell.GetVariable(L"EMSG"), L"unspecified error on writing text file: '/proc/version': " + c.reason);
  }
}

// A source that is no file is refused with the path it was found at, also
// where wildcards name it.
TEST_F(SetFileCommandTest, ACopyFromAFifoOrAFolderNamesIt) {
  // A blocking open of a FIFO for reading waits until a writer comes, so a copy that opened it
  // that way before refusing would hang the test.
  ASSERT_EQ(::mkfifo((m_dir / "p.fifo").c_str(), 0600), 0);
  fs::create_directory(m_dir / "sub");
  const struct {
    std::string source;
    std::wstring reason;
  } cases[] = {{"p.fi?o", L"the source '" + Path("p.fifo") + L"' is a FIFO"},
               {"su*", L"the source '" + Path("sub") + L"' is a folder"},
               {"p.fifo", L"the source '" + Path("p.fifo") + L"' is a FIFO"}};
  // No type flag is needed, since COPY works from its arguments and not from the item's own file.
  ItemPtr plain = Make(0, "");
  for (const auto& c : cases) {
    const int code = Run(plain.get(), {L"f", L"COPY", Path(c.source), Path("out.txt")});
    ASSERT_EQ(code, 47) << c.source;
    m_shell.SetReturnCode(code);
    const std::wstring message = m_shell.GetVariable(L"EMSG");
    // Searches from the end and skips the two characters ": ", so whatever text stands before the
    // reason does not matter.
    EXPECT_EQ(message.substr(message.rfind(L": the source '") + 2), c.reason) << c.source;
  }
}

TEST_F(SetFileCommandTest, BinarySaveLoadAndList) {
  // The value neither is whole nor fits 16 bits, so the first save has to cut it both ways.
  CNumMatrix value(2, 2);
  value.SetAll(40000.7);
  m_items.m_values[L"v"] = value;
  // LOAD stores only into an item that exists, so the target is created empty beforehand.
  m_items.m_values[L"r"];
  m_items.m_tables[L"t"];
  ItemPtr binary = Make(CShellFile::kBinary | CShellFile::kWrite, "v.bin");
  EXPECT_EQ(Run(binary.get(), {L"f", L"SAVE", L"v"}, L"1"), 0);
  EXPECT_EQ(Run(binary.get(), {L"f", L"SAVE", L"v"}), 0);
  const std::string saved = Read("v.bin");
  // Each block has 12 bytes before its four elements: 4 * 2 = 8 bytes as 16-bit integers, then 4 *
  // 8 = 32 as doubles. Saving without a block index added the second behind the first.
  EXPECT_EQ(saved.size(), 12u + 8u + 12u + 32u);
  EXPECT_EQ(Run(binary.get(), {L"f", L"SAVE", L"nosuch"}), 66);
  EXPECT_EQ(Run(binary.get(), {L"f", L"SAVE", L"nosuch"}, L"S"), 365);
  EXPECT_EQ(Read("v.bin"), saved) << "a missing source leaves the file alone";

  EXPECT_EQ(Run(binary.get(), {L"f", L"LIST", L"t"}), 0);
  // The leading number is the kind passed to SaveBinary: 1 from option 1, and 4 from the default.
  EXPECT_EQ(m_items.m_tables[L"t"].m_rows, (std::vector<std::wstring>{L"1 2 2 I16", L"4 2 2 F64"}));
  EXPECT_EQ(binary->GetBinInfo(), 2);

  EXPECT_EQ(Run(binary.get(), {L"f", L"LOAD", L"r", L"0"}), 0);
  // The fraction is dropped and the low 16 bits are kept: 40000 - 65536 = -25536.
  EXPECT_EQ(m_items.m_values[L"r"].GetAt(1, 1), static_cast<int16_t>(40000));
  // "t" exists, so the block is read from the file and the refusal comes only when the matrix is
  // stored.
  EXPECT_EQ(Run(binary.get(), {L"f", L"LOAD", L"t", L"1"}), 226) << "the fake takes matrices into values only";

  // "*" without a block index saves no matrix and leaves the file empty.
  EXPECT_EQ(Run(binary.get(), {L"f", L"SAVE", L"*"}), 0);
  EXPECT_EQ(Read("v.bin"), "");
}

TEST_F(SetFileCommandTest, FindWalksFilesOrFolders) {
  // The folder "d" holds one folder and one file, so each search must find exactly one entry and
  // NEXT must then fail.
  fs::create_directories(m_dir / "d" / "sub");
  Write("d/x.txt", "");
  ItemPtr list = Make(CShellFile::kList, "");
  EXPECT_EQ(Run(list.get(), {L"f", L"FIND", Path("d/*")}, L"D"), 0);
  EXPECT_EQ(list->GetName(), L"sub");
  EXPECT_EQ(Run(list.get(), {L"f", L"NEXT"}), 281);
  // A new FIND starts over, though the search before it had already run out.
  EXPECT_EQ(Run(list.get(), {L"f", L"FIND", Path("d/*")}), 0);
  // The name comes without its extension: "x.txt" gives "x".
  EXPECT_EQ(list->GetName(), L"x");
  EXPECT_EQ(Run(list.get(), {L"f", L"NEXT"}), 281);
}

}  // namespace
