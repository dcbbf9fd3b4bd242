/*
 * Runs XML sub-commands of SET FILE against a real shell and checks return codes, the document's
 * text, its cursor and its saved positions. Run splits a list of words into the command words and
 * options that SetFileXmlCommand takes, so a test step reads much like a macro line. The fixture
 * gives every test a fresh shell with a target document, a second document to copy from and a
 * table to fill. The tests cover refused edits and moves, replacements, exact output, table data
 * written and read back, and random edits compared with a fresh parse.
 */
#include "items/file/set_file_xml_command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "items/file/shell_file.h"
#include "items/table/shell_table.h"
#include "items/xml/xml_file.h"
#include "shell/core/shell.h"

namespace set_file_xml_command_test {

// Ends a unique_ptr's hold on an item with Release instead of delete. ItemPtr serves a table that
// is not handed to m_shell with AddItem and so has no other owner.
struct SRelease {
  void operator()(CShellItem* item) const { item->Release(); }
};
template <class T>
using ItemPtr = std::unique_ptr<T, SRelease>;

// Three elements and a comment on one level give the tests a first, a middle and a last element to
// work on, and a current node that is no element. b has a child, so one of the three is more than
// an empty tag.
constexpr wchar_t kList[] = L"<r>\r\n<a ID=\"1\"/>\r\n<!--c-->\r\n<b ID=\"2\"><x/></b>\r\n<c ID=\"3\"/>\r\n</r>\r\n";

// An XML item "x" of a shell, a second XML item "src" and a table "t" with
// the fields tag and v, all named as macros name them; the shell owns its
// items and deletes them when it ends.
class SetFileXmlTest : public ::testing::Test {
 protected:
  SetFileXmlTest() {
    m_x = MakeXml(L"x", kList);
    m_source = MakeXml(L"src", L"<s><f k=\"1\"/></s>");
    m_table = new CShellTable(&m_shell, 2, CShellTable::kExtended, 0, 0);
    m_table->DefineField(false, nullptr, 0, 2, L"tag", 0, 0);
    m_table->DefineField(false, nullptr, 1, 2, L"v", 0, 0);
    m_shell.AddItem(L"t", m_table, 0);
  }

  // With an empty path the constructor loads nothing, so rc stays 0 and the text goes straight
  // into the document. GoToRoot then makes the root current, the state a test starts from.
  CShellFile* MakeXml(const wchar_t* name, const wchar_t* text) {
    int rc = 0;
    auto* file = new CShellFile(&m_shell, CShellFile::kXml, L"", rc);
    file->GetDocument()->SetDocument(text);
    file->GoToRoot();
    m_shell.AddItem(name, file, 0);
    return file;
  }

  // Words after the item name; "/X" or "/X=value" words are options.
  int Run(std::initializer_list<std::wstring> words, CShellFile* file = nullptr) {
    // The item's name takes place 0, so the sub-command's keyword stands at index 1, where the
    // loop below compares it.
    std::vector<CommandWord> command{{CommandWord::kPlain, L"x"}};
    std::vector<OptionEntry> options;
    for (const std::wstring& word : words) {
      // The letter after the slash names the option and all from the fourth character on is its
      // value: "/X=5" gives X with "5", "/F" gives F with an empty value. A lone "/" is too short
      // for an option and stays a plain word.
      if (word.size() >= 2 && word[0] == L'/')
        options.push_back({word[1], word.size() > 3 ? word.substr(3) : std::wstring()});
      else
        command.push_back({CommandWord::kPlain, word});
    }
    int index = 0;
    for (const wchar_t* keyword : {L"FIND", L"POSITION", L"ADDFILE", L"ADDTABLE", L"ADDELEMENT", L"SETATTRIBUTE",
                                   L"DELETEELEMENT", L"SETDATA", L"GOTO", L"ROOT", L"ADDNODE", L"SORT", L"DOCTYPE"}) {
      // Entry n here must be the sub-command of keyword n above, because index only counts the
      // keywords passed. A new keyword needs the same place in both arrays, or Run would send
      // another command than the test names.
      static const int kIndexes[] = {kFileFind,       kFilePosition,      kFileAddFile,  kFileAddTable,  kFileAddElement,
                                     kFileSetAttribute, kFileDeleteElement, kFileSetData, kFileGoto, kFileRoot,
                                     kFileAddNode,    kFileSort, kFileDocType};
      if (command[1].m_strText == keyword) return SetFileXmlCommand(&m_shell, command, options, file ? *file : *m_x,
                                                                    kIndexes[index]);
      ++index;
    }
    // A misspelt keyword fails the test here, also in tests that ignore Run's result.
    ADD_FAILURE() << "no such keyword";
    return -1;
  }

  std::wstring Text() { return m_x->GetDocument()->GetText(); }
  // The tags of the level that holds the current element, in order.
  std::wstring Level() {
    // Position zero under the same parent lies before the level's first child, so the loop meets
    // the whole level wherever the current element was. For kList the result is "abc": the comment
    // adds nothing. The cursor is put back so that a check does not move the document.
    CXmlFile& document = *m_x->GetDocument();
    SXmlCursor cursor = document.GetCursor();
    document.SetPosition(cursor.position.iParent, 0, 0);
    std::wstring tags;
    while (document.FindElement()) tags += document.GetNodeName();
    document.SetCursor(cursor);
    return tags;
  }

  CShell m_shell{nullptr, nullptr};
  CShellFile* m_x;
  CShellFile* m_source;
  CShellTable* m_table;
};

// Each case is a command that must be refused with the given code. Several fail only half way:
// k="1" is a valid pair and could already be written when "bad name" is refused, so the command
// has to take it back. Text, element, node kind and node offset are therefore compared one by one.
TEST_F(SetFileXmlTest, FailedUndoableEditsLeaveTextAndCursorAsTheyWere) {
  struct SCase {
    std::initializer_list<std::wstring> command;
    int rc;
    bool onRoot = false;  // else on the comment inside the root
  } cases[] = {
      {{L"ADDELEMENT", L"a b"}, 127},
      {{L"ADDELEMENT", L"n", L"k", L"1", L"bad name", L"2", L"/I"}, 131},
      {{L"ADDELEMENT", L"n", L"/O"}, 127},  // a second root
      {{L"SETATTRIBUTE", L"k", L"1", L"bad name", L"2"}, 131, true},
      {{L"SETATTRIBUTE", L"k", L"1", L"/P"}, 133, true},
      {{L"SETDATA", L"text"}, 134, true},
      {{L"ROOT", L"*", L"k", L"1", L"bad name", L"2"}, 138},
      {{L"ADDNODE", L"x--y", L"/C", L"/R"}, 288},
      {{L"ADDNODE", L"n", L"/E", L"bad name", L"1"}, 131},
      {{L"ADDFILE", L"src", L"/R"}, 125},  // the source has no current element
      {{L"ADDTABLE", L"t", L"tag", L"/F", L"/R"}, 127},
  };
  // Row 0 holds a usable tag and row 1 one with blanks. ADDTABLE thus has a good first row to
  // withdraw when the second is refused.
  int32_t row = 0;
  EXPECT_TRUE(m_table->AppendRows(row, 2));
  EXPECT_TRUE(m_table->SetCellText(0, 0, L"ok", nullptr));
  EXPECT_TRUE(m_table->SetCellText(1, 0, L"not ok", nullptr));
  // Moves src off its root element, the state in which the ADDFILE case expects 125.
  m_source->GoToLevelStart();
  for (const SCase& c : cases) {
    // Fresh text for each case, so that an edit which wrongly stayed in one case does not upset
    // those after it.
    m_x->GetDocument()->SetDocument(kList);
    m_x->GoToRoot();
    if (!c.onRoot) {
      // Goes to the comment between a and b. There the element index alone does not describe the
      // cursor; kind and offset of the node have to be restored as well.
      m_x->GoToFirstChild();
      m_x->FindNextNode({}, CShellFile::kSeekComment);
    }
    // Saved before the command and restored after it: a refused edit must not lose positions that
    // a macro saved earlier.
    m_x->SavePosition(L"mark");
    std::wstring text = Text();
    SXmlCursor before = m_x->GetDocument()->GetCursor();
    EXPECT_EQ(Run(c.command), c.rc) << c.command.begin()[0] << " " << c.command.begin()[1];
    SXmlCursor after = m_x->GetDocument()->GetCursor();
    EXPECT_EQ(Text(), text) << c.command.begin()[0];
    EXPECT_EQ(after.position.iElement, before.position.iElement) << c.command.begin()[0];
    EXPECT_EQ(after.nNodeKind, before.nNodeKind) << c.command.begin()[0];
    EXPECT_EQ(after.nNodeOffset, before.nNodeOffset) << c.command.begin()[0];
    EXPECT_TRUE(m_x->RestorePosition(L"mark"));
  }
}

// Two moves that find nothing, one by a tag that does not occur and one to a further comment where
// kList has a single one. Neither may drop the comment that the first GOTO made current.
TEST_F(SetFileXmlTest, AFailedGotoKeepsACommentCurrent) {
  m_x->GoToFirstChild();
  ASSERT_EQ(Run({L"GOTO", L"/C", L"/F"}), 0);
  SXmlCursor before = m_x->GetDocument()->GetCursor();
  EXPECT_EQ(Run({L"GOTO", L"nosuch"}), 136);
  EXPECT_EQ(Run({L"GOTO", L"/C", L"/N"}), 136);
  SXmlCursor after = m_x->GetDocument()->GetCursor();
  EXPECT_EQ(after.nNodeKind, kXmlComment);
  EXPECT_EQ(after.nNodeOffset, before.nNodeOffset);
}

// Replaces the first, the middle and the last element and reads the level back. With two table
// rows on b, "abc" must become "apqc": both new elements stand where b stood, in row order.
TEST_F(SetFileXmlTest, ReplacementsLandWhereTheElementStood) {
  struct SCase {
    const wchar_t* target;
    std::initializer_list<std::wstring> command;
    const wchar_t* level;
  } cases[] = {
      {L"a", {L"ADDELEMENT", L"n", L"/R"}, L"nbc"},
      {L"b", {L"ADDELEMENT", L"n", L"/R"}, L"anc"},
      {L"c", {L"ADDELEMENT", L"n", L"/R"}, L"abn"},
      {L"a", {L"ADDFILE", L"src", L"/R"}, L"fbc"},
      {L"c", {L"ADDFILE", L"src", L"/R"}, L"abf"},
      {L"a", {L"ADDTABLE", L"t", L"tag", L"/F", L"/R"}, L"pqbc"},
      {L"b", {L"ADDTABLE", L"t", L"tag", L"/F", L"/R"}, L"apqc"},
  };
  int32_t row = 0;
  EXPECT_TRUE(m_table->AppendRows(row, 2));
  EXPECT_TRUE(m_table->SetCellText(0, 0, L"p", nullptr));
  EXPECT_TRUE(m_table->SetCellText(1, 0, L"q", nullptr));
  // Makes f current in src. ADDFILE copies the current element, so the expected levels show f and
  // not the root s.
  m_source->GoToFirstChild();
  for (const SCase& c : cases) {
    m_x->GetDocument()->SetDocument(kList);
    m_x->GoToRoot();
    m_x->GoToFirstChild();
    ASSERT_TRUE(m_x->FindFirstNode(c.target, CShellFile::kSeekElement));
    EXPECT_EQ(Run(c.command), 0) << c.command.begin()[0] << " on " << c.target;
    EXPECT_EQ(Level(), c.level) << c.command.begin()[0] << " on " << c.target;
    // Parses the text anew, since Level reads through the document's own index and could look
    // right over damaged text.
    EXPECT_TRUE(CXmlDocument(Text()).IsWellFormed());
  }
}

// Builds a document from nothing and compares the whole text, line ends included. Each command
// relies on the current node the one before left: SETDATA fills the element just added, and the
// comment lands behind b. In the data of c the ">" must be escaped, because XML does not allow
// "]]>" in character data.
TEST_F(SetFileXmlTest, BuiltDocumentIsSavedByteExact) {
  m_x->GetDocument()->SetDocument(L"");
  ASSERT_EQ(Run({L"ROOT", L"doc", L"v", L"a\"<&>"}), 0);
  // Steps inside the root, so that the elements added next become its children.
  ASSERT_EQ(Run({L"GOTO", L"/I"}), 0);
  ASSERT_EQ(Run({L"ADDELEMENT", L"a"}), 0);
  ASSERT_EQ(Run({L"ADDELEMENT", L"b", L"n", L"1"}), 0);
  ASSERT_EQ(Run({L"SETDATA", L"x<y"}), 0);
  ASSERT_EQ(Run({L"ADDNODE", L"note", L"/C"}), 0);
  ASSERT_EQ(Run({L"ADDELEMENT", L"c", L"/L"}), 0);
  ASSERT_EQ(Run({L"SETDATA", L"1]]>2", L"/C"}), 0);
  EXPECT_EQ(Text(),
            L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            L"<doc v=\"a&quot;&lt;&amp;&gt;\">\r\n"
            L"<a/>\r\n"
            L"<b n=\"1\">x&lt;y</b>\r\n"
            L"<!--note-->\r\n"
            L"<c>1]]&gt;2</c>\r\n"
            L"</doc>\r\n");
}

// Writes three rows of two fields into one element and reads them into an empty table. The
// attribute dim tells the layout, "3 2" by rows and "2 3" by columns, and both must come back as
// three rows.
TEST_F(SetFileXmlTest, TableNumbersRoundTripByRowsAndByColumns) {
  auto* numbers = new CShellTable(&m_shell, 2, CShellTable::kExtended, 0, 0);
  numbers->DefineField(false, nullptr, 0, 4, L"a", 0, 0);
  numbers->DefineField(false, nullptr, 1, 4, L"b", 0, 0);
  m_shell.AddItem(L"n", numbers, 0);
  int32_t row = 0;
  EXPECT_TRUE(numbers->AppendRows(row, 3));
  // Each cell gets its own value, row 2 and field 1 for example 21.5, so swapped rows and fields
  // would show. Halves are exact in binary, which lets the test compare with EXPECT_EQ.
  for (int r = 0; r < 3; ++r)
    for (int f = 0; f < 2; ++f) numbers->SetCellNumber(r, f, r * 10 + f + 0.5, nullptr);
  m_x->GoToFirstChild();
  for (bool byColumns : {false, true}) {
    std::initializer_list<std::wstring> set = {L"SETDATA", L"n", L"/T", L"/N"};
    std::initializer_list<std::wstring> setColumns = {L"SETDATA", L"n", L"/T", L"/N", L"/V"};
    ASSERT_EQ(Run(byColumns ? setColumns : set), 0);
    EXPECT_EQ(m_x->GetAttribute(L"dim"), byColumns ? L"2 3" : L"3 2");
    ItemPtr<CShellTable> back(new CShellTable(&m_shell, 2, CShellTable::kExtended, 0, 0));
    back->DefineField(false, nullptr, 0, 4, L"a", 0, 0);
    back->DefineField(false, nullptr, 1, 4, L"b", 0, 0);
    ASSERT_TRUE(m_x->ElementToTable(*back, false, 0, 0));
    ASSERT_EQ(back->GetEntryCount(), 3);
    for (int r = 0; r < 3; ++r)
      for (int f = 0; f < 2; ++f) {
        double value = 0.0;
        back->GetCellNumber(r, f, &value);
        EXPECT_EQ(value, r * 10 + f + 0.5);
      }
  }
}

// What the item writes for a number that is not finite, as element data or
// as an attribute, it reads back as that number.
TEST_F(SetFileXmlTest, NonFiniteNumbersReadBackFromDataAndAttributes) {
  const double values[2][2] = {{std::nan(""), 1.5}, {HUGE_VAL, -HUGE_VAL}};
  auto numericTable = [this](const wchar_t* name) {
    auto* table = new CShellTable(&m_shell, 2, CShellTable::kExtended, 0, 0);
    table->DefineField(false, nullptr, 0, 4, L"a", 0, 0);
    table->DefineField(false, nullptr, 1, 4, L"b", 0, 0);
    m_shell.AddItem(name, table, 0);
    return table;
  };
  // Compares two rows of the table, starting at row first, with values. NaN is unequal even to
  // itself, so it needs isnan where the others can be compared directly.
  auto expectValues = [&values](CShellTable& table, int32_t first) {
    for (int r = 0; r < 2; ++r)
      for (int f = 0; f < 2; ++f) {
        double value = 0.0;
        EXPECT_TRUE(table.GetCellNumber(first + r, f, &value)) << r << "," << f;
        if (std::isnan(values[r][f])) EXPECT_TRUE(std::isnan(value)) << value;
        else EXPECT_EQ(value, values[r][f]) << r << "," << f;
      }
  };
  CShellTable* numbers = numericTable(L"n");
  int32_t row = 0;
  EXPECT_TRUE(numbers->AppendRows(row, 2));
  for (int r = 0; r < 2; ++r)
    for (int f = 0; f < 2; ++f) numbers->SetCellNumber(r, f, values[r][f], nullptr);
  m_x->GoToFirstChild();
  for (bool byColumns : {false, true}) {
    std::initializer_list<std::wstring> set = {L"SETDATA", L"n", L"/T", L"/N"};
    std::initializer_list<std::wstring> setColumns = {L"SETDATA", L"n", L"/T", L"/N", L"/V"};
    ASSERT_EQ(Run(byColumns ? setColumns : set), 0);
    CShellTable* back = numericTable(byColumns ? L"columns" : L"rows");
    ASSERT_TRUE(m_x->ElementToTable(*back, false, 0, 0));
    ASSERT_EQ(back->GetEntryCount(), 2) << m_x->GetElementData();
    expectValues(*back, 0);
  }
  // Adds one element e per row, with the fields as attributes. The last one is current afterwards,
  // so the two checks below see row 1, the infinities.
  ASSERT_EQ(Run({L"ADDTABLE", L"n", L"e"}), 0);
  EXPECT_EQ(m_x->GetAttribute(L"a"), L"inf");
  EXPECT_EQ(m_x->GetAttribute(L"b"), L"-inf");
  CShellTable* extracted = numericTable(L"e");
  CShellFile::SExtractFields fields;
  // Fields and names pair up by place: column 0 is filled from attribute a, column 1 from b.
  fields.m_fields = {0, 1};
  fields.m_names = {L"a", L"b"};
  // Up and down again to the first child, because ADDTABLE left the last e current and the first
  // one has to be found too.
  m_x->GoToParent();
  m_x->GoToFirstChild();
  CShellFile::STableLoss loss(*extracted);
  m_x->ExtractTable(*extracted, fields, L"e", 0, false, false, false, loss);
  ASSERT_EQ(extracted->GetEntryCount(), 2);
  expectValues(*extracted, 0);
  // From saved positions the cells are filled again from the attributes.
  CShellTable* positions = new CShellTable(&m_shell, 3, CShellTable::kExtended, 0, 0);
  positions->DefineField(false, nullptr, 0, 4, L"a", 0, 0);
  positions->DefineField(false, nullptr, 1, 4, L"b", 0, 0);
  positions->DefineField(false, nullptr, 2, 2, L"pos", 0, 0);
  m_shell.AddItem(L"p", positions, 0);
  fields.m_nPosition = 2;
  CShellFile::STableLoss positionsLoss(*positions);
  m_x->ExtractTable(*positions, fields, L"e", 0, false, false, false, positionsLoss);
  // Empties the cells that ExtractTable filled, so the values checked at the end can only come
  // from CollectElementInfo.
  for (int r = 0; r < 2; ++r)
    for (int f = 0; f < 2; ++f) EXPECT_TRUE(positions->SetCellText(r, f, L"", nullptr));
  m_x->CollectElementInfo(*positions, fields, false);
  expectValues(*positions, 0);
}

// Random edits through the FILE item: afterwards the index must equal a
// fresh parse of the text, and positions saved on elements that were not
// removed must still name them.
TEST_F(SetFileXmlTest, RandomEditsKeepTheIndexAndThePositions) {
  // A fixed seed gives the same edits in every run, so a failing step can be repeated.
  std::mt19937 random(7);
  CXmlFile& document = *m_x->GetDocument();
  document.SetDocument(L"<r>\r\n</r>\r\n");
  m_x->GoToRoot();
  int ids = 0;
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int step = 0; step < 400; ++step) {
    // Somewhere in the tree.
    m_x->GoToRoot();
    // Walks zero to five elements on from the root in document order, so the edits hit different
    // depths. The walk ends early when the tree does.
    for (int moves = pick(6); moves > 0 && m_x->NextElementInTree(); --moves) {
    }
    std::wstring id = std::to_wstring(++ids);
    switch (pick(7)) {
      case 0:
        // Adding beside the root would make a second root, so only elements below it get siblings;
        // deleting and sorting keep off the root likewise.
        if (m_x->GetTagName() != L"r") Run({L"ADDELEMENT", L"e", L"ID", id, pick(2) ? L"/B" : L"/A"});
        break;
      case 1:
        Run({L"ADDELEMENT", L"e", L"ID", id, L"/I"});
        Run({L"SETATTRIBUTE", L"p", id});
        break;
      case 2:
        if (m_x->GetTagName() != L"r") Run({L"DELETEELEMENT"});
        break;
      case 3:
        Run({L"SETATTRIBUTE", L"k", std::to_wstring(pick(100))});
        break;
      case 4:
        Run({L"ADDNODE", L"n" + id, L"/C", pick(2) ? L"/B" : L"/A"});
        break;
      case 5:
        if (m_x->GetTagName() != L"r") Run({L"SORT", L"k", L"N", pick(2) ? L"D" : L"A"});
        break;
      default:
        // Only e elements carry an ID. The position's name repeats it, "at17" for ID 17, which
        // lets the last loop tell whether a position still names its element.
        if (m_x->GetTagName() == L"e") m_x->SavePosition(L"at" + m_x->GetAttribute(L"ID"));
        break;
    }
    // Index against a fresh parse, element by element in document order.
    CXmlDocument fresh(document.GetText());
    ASSERT_TRUE(fresh.IsWellFormed()) << step;
    SXmlCursor cursor = document.GetCursor();
    document.SetPosition(0, 0, 0);
    fresh.SetPosition(0, 0, 0);
    bool more = m_x->NextElementInTree();
    for (int n = 0; more; ++n) {
      // Takes fresh to the next element in document order: a child or a later sibling if there is
      // one, otherwise it climbs until an ancestor has a next sibling. It gives false, and ends
      // the test, when fresh runs out of elements before the document does.
      ASSERT_TRUE(fresh.FindElement() || [&] {
        while (fresh.OutOfElement())
          if (fresh.FindElement()) return true;
        return false;
      }()) << step;
      EXPECT_EQ(fresh.GetNodeName(), document.GetNodeName()) << step;
      EXPECT_EQ(fresh.GetSubDocument(), document.GetSubDocument()) << step;
      // Enters the element and stands before its first child, so the next FindElement looks at the
      // children first. For an element without any, that search fails and the climb above takes
      // over.
      fresh.IntoElement();
      fresh.SetPosition(fresh.GetPosition().iParent, 0, 0);
      more = m_x->NextElementInTree();
    }
    document.SetCursor(cursor);
  }
  // Every saved position still names the element whose ID it carries.
  for (int id = 1; id <= ids; ++id) {
    std::wstring name = L"at" + std::to_wstring(id);
    // Fails for an ID under which no position was saved, and may fail for an element removed
    // since; those are passed over.
    if (m_x->RestorePosition(name)) {
      EXPECT_EQ(m_x->GetAttribute(L"ID"), std::to_wstring(id)) << name;
    }
  }
}

}  // namespace
