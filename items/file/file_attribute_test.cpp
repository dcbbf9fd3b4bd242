/*
 * Checks attribute reads on real files in a temporary directory: a text file, an item without a
 * path and a GDX vector file. The fixture supplies the shell and the directory, and its Read
 * helper starts from an empty text, so an empty result means that the read wrote nothing or wrote
 * an empty text.
 */
#include "items/file/file_attribute.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "items/file/shell_file.h"
#include "platform/text/utf8.h"
#include "shell/core/shell.h"
#include "shell/core/shell_services.h"
#include "shell/items/numeric_temp.h"
#include "shell/values/num_matrix.h"

namespace {

namespace fs = std::filesystem;

// Items are given up through Release, so the unique_ptr needs this deleter in place of a plain
// delete.
struct SItemRelease {
  void operator()(CShellFile* item) const { item->Release(); }
};
using ItemPtr = std::unique_ptr<CShellFile, SItemRelease>;

class FileAttribute : public ::testing::Test {
 protected:
  FileAttribute() {
    m_shell.SetName(L"X00000007");
    // The process id keeps test processes that run side by side apart; the directory is cleared
    // first in case an earlier process with the same id left one.
    m_dir = fs::temp_directory_path() / ("zeq_fileattr_" + std::to_string(::getpid()));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  ~FileAttribute() override { fs::remove_all(m_dir); }
  std::wstring Path(const std::string& name) const { return platform::FromUtf8((m_dir / name).string()); }
  std::wstring Read(CShellFile& file, std::vector<std::wstring> args) {
    std::wstring text;
    ReadFileAttribute(m_shell, text, static_cast<int>(args.size()), args.data(), file);
    return text;
  }

  // Declared before the shell, which holds a pointer to it, so that it is built first and
  // destroyed last.
  CShellServices m_services;
  CShell m_shell{nullptr, &m_services};
  fs::path m_dir;
};

TEST_F(FileAttribute, GeneralKeywordsByNameAndPosition) {
  // The unnamed stream closes at the end of this statement, so all 5 bytes are in the file before
  // the item opens it.
  std::ofstream(m_dir / "data.txt") << "12345";
  int rc = -1;
  ItemPtr file(new CShellFile(&m_shell, CShellFile::kText | CShellFile::kRead, Path("data.txt"), rc));
  ASSERT_EQ(rc, 0);
  // The cases cover full names, shortened ones (!EXT, !ATTR) and positions. 16 is one past the
  // last position, and !XROOT and !DATA give nothing on a text file.
  struct Case {
    std::vector<std::wstring> args;
    std::wstring text;
  } cases[] = {
      {{L"!NAME"}, L"data"},   {{L"3"}, L"data"},     {{L"!EXT"}, L".txt"},     {{L"!SIZE"}, L"5"},
      {{L"9"}, L"5"},          {{L"16"}, L""},        {{L"!TYPE"}, L"TEXT"},   {{L"!SHELL"}, L"X00000007"},
      {{L"!USERS"}, L"1"},     {{L"!ACCESS"}, L"Read"}, {{L"!BININFO"}, L"-1"}, {{L"!ATTR"}, L"Normal"},
      {{L"!PATH"}, Path("data.txt")}, {{L"!NOTHING"}, L""}, {{L"!XROOT"}, L""}, {{L"!DATA"}, L""},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(*file, c.args), c.text) << c.args[0];
  EXPECT_EQ(Read(*file, {L"!CHANGED"}), L"0");
  file->SetChanged();
  EXPECT_EQ(Read(*file, {L"!CHANGED"}), L"1");
  // This read still returns the old 1 while it clears the flag; the next one shows the 0.
  EXPECT_EQ(Read(*file, {L"!CHANGED", L"1"}), L"1");
  EXPECT_EQ(Read(*file, {L"!CHANGED"}), L"0");
  std::wstring description;
  ReadFileAttribute(m_shell, description, -1, nullptr, *file);
  EXPECT_EQ(description, file->GetSummaryText());
}

TEST_F(FileAttribute, PathKeywordsNeedAValidPath) {
  int rc = -1;
  ItemPtr file(new CShellFile(&m_shell, CShellFile::kFile, L"", rc));
  EXPECT_EQ(Read(*file, {L"!PATH"}), L"");
  EXPECT_EQ(Read(*file, {L"!SIZE"}), L"");
  EXPECT_EQ(Read(*file, {L"!TYPE"}), L"FILE");
}

TEST_F(FileAttribute, VectorFileRecords) {
  int rc = -1;
  ItemPtr gdx(CShellFile::CShellFileNewBinary(&m_shell, CShellFile::kGdx, Path("v.gdx"), 4, 2, 5, rc));
  ASSERT_EQ(rc, 0);
  CNumMatrix records(2, 3);
  // Element k goes to row k % 2 of column k / 2, so record c holds 2c and 2c + 1. The first number
  // of a record therefore tells which one was read: 2 for record 1, 4 for record 2.
  for (int k = 0; k < 6; ++k) *records.GetElementPtr(k % 2, k / 2) = k;
  ASSERT_TRUE(gdx->GetBinaryVectorFile()->WriteVector(records, -1));
  EXPECT_EQ(Read(*gdx, {L"!NROW"}), L"2");
  EXPECT_EQ(Read(*gdx, {L"!NCOL"}), L"5");
  EXPECT_EQ(Read(*gdx, {L"3"}), L"v");  // positions name the general keywords first
  EXPECT_EQ(Read(*gdx, {L"!NWRITTEN"}), L"3");
  struct Case {
    std::vector<std::wstring> args;
    int columns;
    double first;
  } cases[] = {{{L"!DATA"}, 3, 0}, {{L"!DATA", L"1", L"2"}, 2, 2}, {{L"!DATA", L"2"}, 1, 4}, {{L"!DATA", L"x", L"y"}, 1, 0}};
  for (const Case& c : cases) {
    // !DATA answers with the name of a temporary item, which is looked up in the shell to reach
    // the numbers.
    auto* temp = CNumericTemp::MatrixOf(m_shell.FindItem(Read(*gdx, c.args), CShell::kNumericTemp));
    ASSERT_TRUE(temp) << c.args.size();
    EXPECT_EQ(temp->GetElementCount(), 2 * c.columns);
    EXPECT_EQ(temp->GetAt(0, 0), c.first);
  }
  // The file was created for 5 records but only 0 to 2 are written. The lock must be free again
  // after this refused read too.
  EXPECT_EQ(Read(*gdx, {L"!DATA", L"3"}), L"");  // nothing written there
  EXPECT_EQ(gdx->GetLockOwner(), LockOwner::kNone);
}

}  // namespace
