/*
 * Runs NEW command lines through the fixture and compares the return code, the value left in
 * m_strValue, the variable "#NEW" and the items then found in the shell. Tables of cases pair a
 * line with its expected outcome and share one shell, so an item made by one case is deleted
 * before the next uses the name again. The last test needs two shells of one environment and a
 * second thread, because it checks a take-over while the item's lock is held elsewhere.
 */
#include "library/commands/new_command.h"

#include <unistd.h>

#include <cstdio>
#include <thread>

#include "items/file/shell_file.h"
#include "library/commands/command_test_support.h"
#include "platform/sync/event.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell_env.h"
#include "shell/core/shell_test_support.h"

namespace {

// Describe turns a table into one string, so that a single comparison covers the slots, their
// types, names and gaps, and the table kind.
class NewCommandTest : public CommandTest {
 protected:
  // "type:name" per slot ("-" for an undefined one), then the kind letters.
  std::wstring Describe(std::wstring_view name) {
    CShellTable* table = Table(name);
    if (!table) return L"none";
    std::wstring text;
    for (int32_t slot = 0; slot < table->GetFieldCount(false); ++slot) {
      const STableField* field = table->GetField(slot);
      text += field && field->IsDefined() ? std::to_wstring(field->m_nType) + L":" + field->m_strName : L"-";
      text += L' ';
    }
    // The letters follow the space after the last slot, so a table without either kind still ends
    // in a space, as in "2:A ".
    if (table->IsExtended()) text += L'E';
    if (table->IsParameter()) text += L'P';
    return text;
  }
};

// With "*" for the count, the slots come from the definitions: "Number:x:3 y" needs 3 + 1 = 4 and
// fills x0, x1, x2 and y. A "*" among the definitions leaves its slot undefined. The type word "3"
// is a position in the type list counted from 0, so it gives type 4, and "n" finds Name before
// Number. "/I=0 /N" expects 110, not 111, because a failure of N is reported ahead of one of I.
TEST_F(NewCommandTest, TableDefinitions) {
  const struct {
    const wchar_t* pszLine;
    int32_t nCode;
    const wchar_t* pszFields;
  } cases[] = {
      {L"NEW TABLE t", 0, L"2:A "},
      {L"NEW TABLE t 1", 0, L"- E"},
      {L"NEW TABLE t 3 Integer:a * c", 0, L"3:a - 2:c E"},
      {L"NEW TABLE t * Number:x:3 y", 0, L"4:x0 4:x1 4:x2 2:y E"},
      {L"NEW TABLE t * int:a n:b 3:c", 0, L"3:a 1:b 4:c E"},
      {L"NEW TABLE t 2 a b /P", 0, L"4:a 4:b EP"},
      {L"NEW TABLE t 2 Float:a", 112, L"none"},
      {L"NEW TABLE t 2 Float:a /L", 409, L"none"},
      {L"NEW TABLE t 1 :a", 112, L"none"},
      {L"NEW TABLE t 1 Integer:a:0", 113, L"none"},
      {L"NEW TABLE t 1 Integer:a:x /L", 446, L"none"},
      {L"NEW TABLE t 1 a b", 114, L"none"},
      {L"NEW TABLE t 2 a a /L", 420, L"none"},
      {L"NEW TABLE t 2 Name:1a", 114, L"none"},
      {L"NEW TABLE t x", 66, L"none"},
      {L"NEW TABLE t x /L", 365, L"none"},
      {L"NEW TABLE t 0", 2, L"none"},
      {L"NEW TABLE t -1 /L", 351, L"none"},
      {L"NEW TABLE t 1 /I=0", 111, L"none"},
      {L"NEW TABLE t 1 /I", 110, L"none"},
      {L"NEW TABLE t /I=5", 110, L"none"},
      {L"NEW TABLE t 1 /I=x /N=0", 111, L"none"},
      {L"NEW TABLE t 1 /I=0 /N", 110, L"none"},
      {L"NEW TABLE t 1 /I=7 /N=60", 0, L"- E"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.pszLine), c.nCode) << c.pszLine;
    EXPECT_EQ(m_strValue, c.nCode == 0 ? L"t" : L"*") << c.pszLine;
    // A failing line expects "*" here because the table of the last success has been deleted.
    // While that item still exists, a failure leaves its name in "#NEW", as NamesAndFlags checks.
    EXPECT_EQ(m_shell.GetVariable(L"#NEW"), c.nCode == 0 ? L"t" : L"*") << c.pszLine;
    EXPECT_EQ(Describe(L"t"), c.pszFields) << c.pszLine;
    // Frees the name for the next case, which would otherwise end with 265, the code for a name in
    // use.
    if (Table(L"t")) m_shell.DeleteItem(m_shell.FindItemNode(L"t"));
  }
}

// The sanitizers' allocators end the program where the system's throws.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kAllocationFailureThrows = false;
#elif defined(__has_feature)
// Clang reports its sanitizers through __has_feature, GCC through the macros tested above. The
// call stands in a branch of its own because a preprocessor without __has_feature could not parse
// it.
constexpr bool kAllocationFailureThrows = !__has_feature(address_sanitizer) && !__has_feature(thread_sanitizer);
#else
constexpr bool kAllocationFailureThrows = true;
#endif

// The count lies below the 32-bit limit of 2147483647, so it parses as a valid number and the
// refusal has to come from the memory side, with no table left under the name.
TEST_F(NewCommandTest, MoreFieldsThanMemoryHoldsGiveTheMemoryCode) {
  if (!kAllocationFailureThrows) GTEST_SKIP() << "the sanitizer's allocator does not throw";
  EXPECT_EQ(Run(L"NEW TABLE t 2000000000"), 1);
  EXPECT_EQ(m_strValue, L"*");
  EXPECT_EQ(Table(L"t"), nullptr);
}

TEST_F(NewCommandTest, SizeOptionsReachTheTable) {
  ASSERT_EQ(Run(L"NEW TABLE t 1 /I=70 /N=80"), 0);
  EXPECT_EQ(Table(L"t")->GetStartSize(), 70);
  EXPECT_EQ(Table(L"t")->GetChunkSize(), 80);
}

// Generated names take a letter for the kind and a number from 0 that runs separately for each
// kind: the first file is F#0 although T#0 and T#1 exist.
TEST_F(NewCommandTest, NamesAndFlags) {
  EXPECT_EQ(Run(L"NEW TABLE *"), 0);
  EXPECT_EQ(m_strValue, L"T#0");
  EXPECT_EQ(Run(L"NEW TABLE * /G"), 0);
  EXPECT_EQ(m_strValue, L"T#1");
  EXPECT_TRUE(m_shell.FindItemNode(L"T#1")->m_nFlags & CShell::kTemporaryFlag);
  EXPECT_EQ(Run(L"NEW FILE *"), 0);
  EXPECT_EQ(m_strValue, L"F#0");

  // A name in use: 265, and "#NEW" keeps the name of the last success.
  EXPECT_EQ(Run(L"NEW TABLE T#0"), 265);
  EXPECT_EQ(m_strValue, L"*");
  EXPECT_EQ(m_shell.GetVariable(L"#NEW"), L"F#0");

  // The depth in force when the item is made is stored in its flag bits, so a depth of 2 must come
  // back as 2 after masking and shifting. The case of the letter matters: /u protects, /U makes
  // the item exclusive.
  m_shell.SetDepth(2);
  EXPECT_EQ(Run(L"NEW TABLE p /u"), 0);
  const uint32_t flags = m_shell.FindItemNode(L"p")->m_nFlags;
  EXPECT_TRUE(flags & CShell::kProtectedFlag);
  EXPECT_EQ((flags & CShell::kDepthMask) >> CShell::kDepthShift, 2u);

  std::wstring temp;
  ASSERT_TRUE(m_shell.AddNumericTemp(temp, CNumMatrix(1.0)));
  EXPECT_EQ(Run(L"NEW TABLE x /U"), 0);
  // Making an exclusive item puts the hold flag on the named items already there and on the new
  // one itself, but not on the numeric temporary.
  for (const wchar_t* name : {L"T#0", L"T#1", L"F#0", L"p", L"x"})
    EXPECT_TRUE(m_shell.FindItemNode(name)->m_nFlags & CShell::kHoldFlag) << name;
  EXPECT_FALSE(m_shell.FindItemNode(temp)->m_nFlags & CShell::kHoldFlag);
  EXPECT_TRUE(m_shell.FindItemNode(L"x")->m_nFlags & CShell::kExclusiveFlag);
  // A second exclusive item is refused before anything is made.
  EXPECT_EQ(Run(L"NEW TABLE y /U"), 5);
  EXPECT_EQ(m_shell.FindItemNode(L"y"), nullptr);
  EXPECT_EQ(m_shell.GetVariable(L"#NEW"), L"x");
}

// A take-over makes no second table: both names lead to the same object, and its share count rises
// by one each time, from 1 to 3 here. The shell word "=" stands for the running shell. In the
// failing lines, S next to Z selects the soft code, as 349 and 350 show for the same unknown item.
TEST_F(NewCommandTest, TakeOverWithinTheShell) {
  ASSERT_EQ(Run(L"NEW TABLE x"), 0);
  EXPECT_EQ(Run(L"NEW TABLE t x /Z"), 0);
  EXPECT_EQ(Table(L"t"), Table(L"x"));
  EXPECT_EQ(Table(L"x")->GetShareCount(), 2);
  EXPECT_EQ(Run(L"NEW TABLE u x = /Z"), 0);
  EXPECT_EQ(Table(L"x")->GetShareCount(), 3);

  const struct {
    const wchar_t* pszLine;
    int32_t nCode;
  } failures[] = {
      {L"NEW TABLE v /Z", 2},     {L"NEW TABLE v /Z/S", 351},  {L"NEW TABLE v nothing /Z", 349},
      {L"NEW TABLE v nothing /Z/S", 350},   {L"NEW FILE v x /Z", 349},   {L"NEW MENU v x /Z", 96},
      {L"NEW GRAPH v x /Z/S", 352},         {L"NEW TABLE v x other /Z", 15},
  };
  for (const auto& c : failures) {
    EXPECT_EQ(Run(c.pszLine), c.nCode) << c.pszLine;
    EXPECT_EQ(m_shell.FindItemNode(L"v"), nullptr) << c.pszLine;
  }
  // A refused take-over must not keep a share, or the table would outlive its last name.
  EXPECT_EQ(Table(L"x")->GetShareCount(), 3);
}

// The source has three rows, of which only the second is tagged. A plain copy therefore has 0
// rows, one with T has 1 and one with A has 3. No copy line gives N, so the chunk size of 70 must
// come from the source.
TEST_F(NewCommandTest, CopiesOfTablesAndSoundFileSegments) {
  ASSERT_EQ(Run(L"NEW TABLE s 2 Integer:a Number:b /N=70"), 0);
  CShellTable* source = Table(L"s");
  for (int k = 0; k < 3; ++k) {
    int32_t row = 0;
    EXPECT_TRUE(source->AppendRows(row, 1));
    source->SetCellNumber(row, 0, k, nullptr);
  }
  source->SetRowTag(1, 1, nullptr);
  const struct {
    const wchar_t* pszLine;
    int32_t nRows;
  } copies[] = {{L"NEW TABLE c s /C", 0}, {L"NEW TABLE c s /C/T", 1}, {L"NEW TABLE c s /C/A", 3}};
  for (const auto& c : copies) {
    ASSERT_EQ(Run(c.pszLine), 0) << c.pszLine;
    EXPECT_EQ(Table(L"c")->GetRowCount(), c.nRows) << c.pszLine;
    EXPECT_EQ(Table(L"c")->GetChunkSize(), 70) << c.pszLine;
    EXPECT_EQ(Table(L"c")->FindField(L"b"), 1) << c.pszLine;
    m_shell.DeleteItem(m_shell.FindItemNode(L"c"));
  }
  EXPECT_EQ(Run(L"NEW TABLE c /C"), 2);
  EXPECT_EQ(Run(L"NEW TABLE c nothing /C/L"), 352);
  // No current sound file: its lock's code.
  EXPECT_EQ(Run(L"NEW TABLE c /S"), 108);
}

TEST_F(NewCommandTest, Files) {
  char pattern[] = "/tmp/zeq_new_file_XXXXXX";
  // mkstemp creates the file, so the T lines find an existing empty one to open. Only its name is
  // needed, hence the close.
  const int descriptor = mkstemp(pattern);
  ASSERT_GE(descriptor, 0);
  close(descriptor);
  // Quoted, so that the slashes of the path start no options.
  const std::wstring path = kMarkerQuote + std::wstring(pattern, pattern + sizeof(pattern) - 1) + kMarkerQuote;

  const struct {
    std::wstring strLine;
    int32_t nCode;
    uint32_t nType;
  } cases[] = {
      {L"NEW FILE f", 0, CShellFile::kFile},
      {L"NEW FILE f /L", 0, CShellFile::kList},
      {L"NEW FILE f /X/E", 0, CShellFile::kXml},
      {L"NEW FILE f " + path + L" /T", 0, CShellFile::kText},
      {L"NEW FILE f " + path + L" /T/W", 0, CShellFile::kText},
      {L"NEW FILE f /T", 2, 0},
      {L"NEW FILE f /T/I", 351, 0},
      {L"NEW FILE f /B", 2, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.strLine), c.nCode) << c.strLine;
    auto* file = m_shell.FindItemOf<CShellFile>(L"f");
    EXPECT_EQ(file != nullptr, c.nCode == 0) << c.strLine;
    if (!file) continue;
    EXPECT_EQ(file->GetType(), c.nType) << c.strLine;
    m_shell.DeleteItem(m_shell.FindItemNode(L"f"));
  }
  std::remove(pattern);

  // A file that cannot be opened: the constructor's code, never hard with I.
  const std::wstring missing = std::wstring(L"NEW FILE f ") + kMarkerQuote + std::wstring(L"/nonexistent/zeq/none.txt") + kMarkerQuote + L" /T";
  const int32_t code = Run(missing);
  EXPECT_NE(code, 0);
  EXPECT_EQ(m_shell.FindItemNode(L"f"), nullptr);
  EXPECT_TRUE(IsSoftRC(Run(missing + L"/I")));
  EXPECT_EQ(m_shell.FindItemNode(L"f"), nullptr);
}

TEST_F(NewCommandTest, ItemTypesStillMissingAnswerNotBuilt) {
  for (const wchar_t* line : {L"NEW MENU m"}) {
    EXPECT_EQ(Run(line), rc::kCommandNotBuilt) << line;
    EXPECT_EQ(m_shell.GetItemTable().GetCount(), 0) << line;
  }
}

// Two shells of one environment: a take-over from the other shell, while
// that shell is deleting its own name for the item and holds the item's lock.
TEST_F(NewCommandTest, TakeOverFromAnotherShellWhileItDeletesTheItem) {
  RecordingWindowRouter router;
  CShellEnv env(77);
  CShell* owner = env.CreateShell(nullptr, nullptr);
  CShell* taker = env.CreateShell(nullptr, nullptr);
  ASSERT_TRUE(owner && taker);
  ASSERT_EQ(RunIn(*owner, L"NEW TABLE x"), 0);
  auto* table = owner->FindItemOf<CShellTable>(L"x");

  // The two events fix the order: the thread takes the item's lock, then the other shell takes the
  // item over, then the thread releases its share. takenOver is set only after the NEW line
  // returns, so a take-over that waited for the item's lock would hang this test.
  platform::Event locked;
  platform::Event takenOver;
  std::thread deleting([&] {
    const bool stillHeld = table->Lock(LockOwnerOf(owner), false);
    locked.Set();
    takenOver.Wait();
    EXPECT_FALSE(table->Release());  // the other shell's share keeps it
    table->Unlock(stillHeld);
  });
  locked.Wait();
  const std::wstring line = L"NEW TABLE t x " + owner->GetName() + L" /Z";
  EXPECT_EQ(RunIn(*taker, line), 0);
  takenOver.Set();
  deleting.join();
  // The thread has already given back the owner's share, so only the name is removed here. The
  // count of 1 checked below is the taker's share.
  owner->GetItemTable().Remove(owner->FindItemNode(L"x"));

  EXPECT_EQ(taker->FindItem(L"t", CShell::kTable), table);
  EXPECT_EQ(table->GetShareCount(), 1);
  EXPECT_EQ(RunIn(*taker, L"NEW TABLE u x X0 /Z"), 15);
}

}  // namespace
