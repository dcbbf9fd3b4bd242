/*
 * Drives CXmlFile from outside, mostly with real files: a test writes raw bytes into its own
 * scratch directory, loads them, perhaps edits, saves, and compares bytes, return codes and change
 * counts. The fixture supplies the directory and the byte-exact read and write helpers, so that
 * encodings and line breaks reach the checks untouched. One test hands its files to Python's XML
 * parser as an independent judge of what the values mean. The tests of positions and copies need
 * no file and work on documents built from literal text.
 */
#include "items/xml/xml_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/text/utf8.h"

namespace {

namespace fs = std::filesystem;

// Must match byte for byte what WriteToFile puts in when a document has no usable declaration, its
// line break included.
const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// Gives each test a directory named by process id and test name, so that tests running in parallel
// processes do not meet in one place.
class XmlFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("zeq_xml_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A process id can come round again, so leftovers of an earlier run under the same name go
    // first; FileCount relies on an empty start.
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  // The calls take an error code because most tests have no ro.xml, and the throwing form would
  // turn that into a failure.
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(m_dir / "ro.xml", fs::perms::owner_all, ignored);
    fs::remove_all(m_dir, ignored);
  }

  std::wstring Path(const char* name) { return platform::FromUtf8((m_dir / name).string()); }
  // The stream is a temporary that closes at the end of the statement, so the bytes are in the
  // file before the next line loads it. Binary mode and std::string keep line breaks and zero
  // bytes as given.
  void Write(const char* name, const std::string& bytes) {
    std::ofstream(m_dir / name, std::ios::binary) << bytes;
  }
  // A file that does not exist reads as an empty string, so absence has to be checked with
  // fs::exists.
  std::string Read(const char* name) {
    std::ifstream in(m_dir / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Counts whatever entries the directory holds, so a temporary file left by a save shows up as
  // one too many.
  size_t FileCount() { return static_cast<size_t>(std::distance(fs::directory_iterator(m_dir), {})); }

  fs::path m_dir;
};

// Puts the little-endian mark first, then two bytes for each wchar_t: U+20AC becomes AC 20. Higher
// bits are dropped, so a character above U+FFFF must be passed as its two surrogates, as D83D DE00
// for U+1F600.
std::string Utf16Le(const std::wstring& text) {
  std::string bytes = "\xFF\xFE";
  for (wchar_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>((c >> 8) & 0xFF);
  }
  return bytes;
}

TEST_F(XmlFileTest, LoadsEachEncodingAndSavesByTheDeclaration) {
  struct Case {
    const char* what;
    std::string bytes;
    const wchar_t* data;  // of the root element
    std::string saved;
  };
  // A replaced declaration brings its own line break and the one behind the old declaration stays,
  // hence two in the UTF-16 case. The two zero bytes form one zero character, where decoding
  // stops, so <b/> is not part of the text. Byte 81 comes in as U+0081 and must go out as 81
  // again. A style sheet instruction is kept, with the declaration put before it.
  const Case cases[] = {
      {"UTF-8 with mark", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xC3\xA9</a>", L"\u00E9",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xC3\xA9</a>"},
      {"UTF-16", Utf16Le(L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<a>\u00E9\u20AC</a>"), L"\u00E9\u20AC",
       std::string(kDeclaration) + "\r\n<a>\xC3\xA9\xE2\x82\xAC</a>"},
      {"UTF-16 up to a zero character", Utf16Le(L"<a>\xD83D\xDE00</a>") + std::string("\0\0<b/>", 6), L"\U0001F600",
       std::string(kDeclaration) + "<a>\xF0\x9F\x98\x80</a>"},
      {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>", L"\u00E9",
       std::string(kDeclaration) + "<a>\xC3\xA9</a>"},
      {"windows-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>\xE9\x80\x81</a>", L"\u00E9\u20AC\u0081",
       "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>\xE9\x80\x81</a>"},
      {"single quotes", "<?xml version='1.0' encoding='UTF-8'?><a>\xC3\xA9</a>", L"\u00E9",
       "<?xml version='1.0' encoding='UTF-8'?><a>\xC3\xA9</a>"},
      {"no declaration", "<a>x</a>", L"x", std::string(kDeclaration) + "<a>x</a>"},
      {"style sheet only", "<?xml-stylesheet href=\"s.xsl\"?><a>x</a>", L"x",
       std::string(kDeclaration) + "<?xml-stylesheet href=\"s.xsl\"?><a>x</a>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("in.xml", c.bytes);
    CXmlFile document;
    // Starting from -1 shows that Load itself set the 0.
    int rc = -1;
    ASSERT_TRUE(document.Load(Path("in.xml"), rc));
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(document.GetChangeCount(), 0);
    ASSERT_TRUE(document.FindElement(L"a"));
    EXPECT_EQ(document.GetData(), c.data);
    ASSERT_TRUE(document.Save(Path("out.xml")));
    EXPECT_EQ(Read("out.xml"), c.saved);
    EXPECT_EQ(document.GetChangeCount(), 0);
    // The saved text is still indexed, and the position is kept.
    EXPECT_EQ(document.GetData(), c.data);
    ASSERT_TRUE(document.FindElement(L"/a"));
  }
}

// Every element of a file as Python's ElementTree reads it: tag, attributes
// and text, one line; empty when the file does not parse.
std::string ReadByElementTree(const fs::path& dir, const char* name) {
  // Script and output lie in the test's own directory and go away with it.
  const fs::path script = dir / "tree.py", out = dir / "tree.txt";
  // ascii() keeps the output on one line whatever the locale, and sorting makes the order of
  // attributes irrelevant to the comparison.
  std::ofstream(script) << "import sys, xml.etree.ElementTree as ET\n"
                           "root = ET.parse(sys.argv[1]).getroot()\n"
                           "print(ascii([(e.tag, sorted(e.attrib.items()), e.text) for e in root.iter()]))\n";
  const std::string command = "python3 '" + script.string() + "' '" + (dir / name).string() + "' > '" +
                              out.string() + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) return {};
  std::ifstream in(out);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What a value reads as is what it saves as: copying every attribute and
// every element's data onto itself changes nothing another parser sees,
// character references, line breaks in attributes and characters the
// file's code page lacks included.
TEST_F(XmlFileTest, ValuesCopiedOntoThemselvesReadTheSameInAnotherParser) {
  if (std::system("python3 -c 'import xml.etree.ElementTree' 2>/dev/null") != 0) GTEST_SKIP() << "no python3";
  // The text is pure ASCII, so the same bytes are valid under both declarations. U+4E2D and
  // U+1F600 have no windows-1252 byte and can only survive there as references. The references to
  // line feed, tab and carriage return matter because an XML parser turns such characters, written
  // literally in an attribute, into blanks.
  const std::string body =
      "<doc>\r\n"
      "<r a=\"caf&#233; &#x41;\" b=\"l1&#10;l2\" c=\"t&#9;x&#13;y\" d=\"&lt;&amp;&quot;&apos;&gt;\" "
      "e=\"&#x4E2D;&#x1F600;\">x &#233;&amp;&#x4E2D; y</r>\r\n"
      "<s k='&#65;'>&#xe9;</s>\r\n"
      "</doc>";
  const std::string files[] = {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + body,
                               "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n" + body};
  for (const std::string& bytes : files) {
    SCOPED_TRACE(bytes.substr(0, 60));
    Write("in.xml", bytes);
    const std::string expected = ReadByElementTree(m_dir, "in.xml");
    ASSERT_FALSE(expected.empty());
    CXmlFile document;
    int rc = -1;
    ASSERT_TRUE(document.Load(Path("in.xml"), rc));
    // An unedited file saves byte for byte.
    ASSERT_TRUE(document.Save(Path("same.xml")));
    EXPECT_EQ(Read("same.xml"), bytes);

    document.SetPosition(0, 0, 0);
    ASSERT_TRUE(document.FindElement());
    ASSERT_TRUE(document.IntoElement());
    ASSERT_TRUE(document.FindElement(L"r"));
    EXPECT_EQ(document.GetAttribute(L"a"), L"caf\u00e9 A");
    EXPECT_EQ(document.GetAttribute(L"b"), L"l1\nl2");
    // Keeps the parent but clears the element, so that the search starts again before the first
    // child and the loop meets both r and s.
    document.SetPosition(document.GetPosition().iParent, 0, 0);
    while (document.FindElement()) {
      for (int n = 0;; ++n) {
        const std::wstring name = document.GetAttributeName(n);
        // An empty name marks the end of the attribute list.
        if (name.empty()) break;
        ASSERT_TRUE(document.SetAttribute(name, document.GetAttribute(name)));
      }
      ASSERT_TRUE(document.SetData(document.GetPosition().iElement, document.GetData(), false));
    }
    ASSERT_TRUE(document.Save(Path("copied.xml")));
    // Compares what the parser sees, not the bytes, since a value may be written in another form
    // than before, such as A for &#x41;.
    EXPECT_EQ(ReadByElementTree(m_dir, "copied.xml"), expected);
  }
}

TEST_F(XmlFileTest, LoadFailuresGiveTheirCodes) {
  Write("empty.xml", "");
  Write("latin.xml", "<a>\xE9</a>");  // undeclared, and no UTF-8
  Write("broken.xml", "<a><b></a>");
  fs::create_directory(m_dir / "dir.xml");
  Write("huge.xml", "<a/>");
  // 2^31 is one more than INT_MAX, so ReadFromFile gives 53 from the size alone, before it
  // allocates a buffer.
  fs::resize_file(m_dir / "huge.xml", 1ull << 31);  // sparse; never read
  std::string deep;
  // The loop runs kMaxDepth + 1 times, one level deeper than allowed. The tags are not closed
  // either, but the depth is what must be reported.
  for (int i = 0; i <= CXmlDocument::kMaxDepth; ++i) deep += "<e>";
  Write("deep.xml", deep);
  struct Case {
    const char* name;
    int rc;
  };
  for (const Case& c : {Case{"missing.xml", 46}, Case{"empty.xml", 50}, Case{"dir.xml", 46}, Case{"latin.xml", 282},
                        Case{"broken.xml", 0}, Case{"huge.xml", 53},
                        Case{"deep.xml", 211}}) {
    CXmlFile document(L"<kept/>");
    int rc = -1;
    EXPECT_FALSE(document.Load(Path(c.name), rc)) << c.name;
    EXPECT_EQ(rc, c.rc) << c.name;
    // Holds on two paths: a load that stops before the parse leaves the initial 1 alone, while one
    // whose parse fails sets it to 1.
    EXPECT_EQ(document.GetChangeCount(), 1) << c.name;
  }
  // Only a text that was read replaces the document.
  CXmlFile document(L"<kept/>");
  int rc;
  document.Load(Path("latin.xml"), rc);
  EXPECT_EQ(document.GetText(), L"<kept/>");
  // The decoded text goes to SetDocument, which keeps it although the parse fails; latin.xml was
  // refused before that step.
  document.Load(Path("broken.xml"), rc);
  EXPECT_EQ(document.GetText(), L"<a><b></a>");
  EXPECT_FALSE(document.IsWellFormed());
}

// A text refused as no UTF-8 (282) says why: the first byte that is none
// with its line and column, the declaration that was not read because of
// how it is written, or the byte order mark that is not read.
TEST_F(XmlFileTest, RefusedTextSaysWhy) {
  struct Case {
    const char* what;
    std::string bytes;
    const wchar_t* why;
  };
  const Case cases[] = {
      {"ElementTree's ISO-8859-1", "<?xml version='1.0' encoding='iso-8859-1'?>\n<r a=\"caf\xE9\" />",
       L"is not UTF-8: byte E9 at line 2, column 10; its declaration's encoding='iso-8859-1' is not read "
       L"(single quotes, another case): write encoding=\"ISO-8859-1\""},
      {"a stray byte", "<r>caf\xE9</r>", L"is not UTF-8: byte E9 at line 1, column 7"},
      {"UTF-16 big-endian", std::string("\xFE\xFF\0<\0r\0/\0>", 10),
       L"starts with FE FF, the byte order mark of UTF-16 big-endian, which is not read: write it in UTF-8, or in "
       L"UTF-16 little-endian (mark FF FE)"},
      {"blanks", "<?xml version=\"1.0\" encoding = \"windows-1252\"?>\r\n\r<r>\xE2\x82\xAC\x80</r>",
       L"is not UTF-8: byte 80 at line 3, column 5; its declaration's encoding = \"windows-1252\" is not read "
       L"(blanks around the equals sign): write encoding=\"windows-1252\""},
      {"a name not read", "<?xml version='1.0' encoding='latin-1'?>\n<r a=\"caf\xE9\" />",
       L"is not UTF-8: byte E9 at line 2, column 10; its declaration's encoding='latin-1' is not one read: an "
       L"8-bit file loads with encoding=\"ISO-8859-1\" or encoding=\"windows-1252\""},
      {"a UTF-8 mark before", "\xEF\xBB\xBF<?xml version='1.0' encoding='iso-8859-1'?>\r\n<r>\xE9</r>",
       L"is not UTF-8: byte E9 at line 2, column 4"},
      {"a cut character at the end", "<r/>\n\xC3", L"is not UTF-8: byte C3 at line 2, column 1"},
  };
  for (const Case& c : cases) {
    Write("refused.xml", c.bytes);
    CXmlFile document;
    int rc = 0;
    EXPECT_FALSE(document.Load(Path("refused.xml"), rc)) << c.what;
    EXPECT_EQ(rc, 282) << c.what;
    EXPECT_EQ(document.GetLoadFailure(), c.why) << c.what;
  }
}

TEST_F(XmlFileTest, FailedSavesLeaveTheOldFileAlone) {
  Write("ro.xml", "<old/>");
  // With no write bit for anyone the file counts as read-only even when the tests run as the
  // super-user.
  fs::permissions(m_dir / "ro.xml", fs::perms::owner_read | fs::perms::group_read);
  CXmlFile document(L"<new/>");
  EXPECT_FALSE(document.Save(Path("ro.xml")));
  EXPECT_EQ(Read("ro.xml"), "<old/>");
  // A directory exists but is no regular file, so Save refuses it before opening anything.
  EXPECT_FALSE(document.Save(platform::FromUtf8(m_dir.string())));

  // A character that windows-1252 cannot hold, where no character reference
  // can stand for it, fails the save instead of being written as something
  // else.
  Write("cp.xml", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>x</a>");
  CXmlFile ansi;
  int rc;
  ASSERT_TRUE(ansi.Load(Path("cp.xml"), rc));
  ASSERT_TRUE(ansi.FindElement(L"a"));
  ASSERT_TRUE(ansi.SetData(ansi.GetPosition().iElement, L"\u0416", true));
  EXPECT_FALSE(ansi.Save(Path("cp.xml")));
  EXPECT_EQ(Read("cp.xml"), "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>x</a>");
  // Opening with kOpenCreate has already made fresh.xml when the encoding fails; Save must remove
  // it because it did not exist before.
  EXPECT_FALSE(ansi.Save(Path("fresh.xml")));
  EXPECT_FALSE(fs::exists(m_dir / "fresh.xml"));
  // The two are ro.xml and cp.xml.
  EXPECT_EQ(FileCount(), 2u);  // no temporary file is left behind
}

TEST_F(XmlFileTest, SaveKeepsTheFileModeAndReplacesTheWholeContent) {
  // Much longer than the new content, so a write that did not cut the file would leave a visible
  // tail.
  Write("long.xml", "<a>" + std::string(1000, 'x') + "</a>");
  // Mode 0604 is one that a newly created file would hardly get by default, so finding it
  // afterwards shows it was carried over to the replacement.
  fs::permissions(m_dir / "long.xml", fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  CXmlFile document(L"<?xml version=\"1.0\" encoding=\"UTF-8\"?><b/>");
  ASSERT_TRUE(document.Save(Path("long.xml")));
  EXPECT_EQ(Read("long.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><b/>");
  EXPECT_EQ(fs::status(m_dir / "long.xml").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  EXPECT_EQ(FileCount(), 1u);
}

TEST_F(XmlFileTest, KeepOpenHoldsTheFileExclusively) {
  Write("shared.xml", "<a/>");
  int rc = -1;
  {
    CXmlFile holder(true);
    ASSERT_TRUE(holder.Load(Path("shared.xml"), rc));
    // The lock belongs to the open descriptor, not to the process, so two objects in one program
    // shut each other out just as two programs would.
    CXmlFile other(true);
    EXPECT_FALSE(other.Load(Path("shared.xml"), rc));
    EXPECT_EQ(rc, 49);
    CXmlFile plain;
    EXPECT_FALSE(plain.Save(Path("shared.xml")));
    // The holder itself reloads and saves through its open file, and keeps
    // holding it after the save.
    ASSERT_TRUE(holder.FindElement());
    ASSERT_TRUE(holder.SetAttribute(L"v", L"1"));
    ASSERT_TRUE(holder.Save(Path("shared.xml")));
    // The save put a new file in place of the locked one. It stays locked because WriteToFile
    // locks the new file before writing it and only then closes the old descriptor.
    EXPECT_FALSE(other.Load(Path("shared.xml"), rc));
    EXPECT_EQ(rc, 49);
    ASSERT_TRUE(holder.Load(Path("shared.xml"), rc));
    ASSERT_TRUE(holder.FindElement());
    EXPECT_EQ(holder.GetAttribute(L"v"), L"1");
  }
  CXmlFile plain;
  // Without keep-open, Load closes the file before it returns, so this object does not block the
  // next one although it still lives.
  EXPECT_TRUE(plain.Load(Path("shared.xml"), rc));  // and lets go afterwards
  CXmlFile after(true);
  EXPECT_TRUE(after.Load(Path("shared.xml"), rc));
  after.CloseFile();
  CXmlFile next(true);
  EXPECT_TRUE(next.Load(Path("shared.xml"), rc));
}

TEST_F(XmlFileTest, CountsChanges) {
  CXmlFile document;
  // A document that was never loaded or saved counts as changed.
  EXPECT_EQ(document.GetChangeCount(), 1);
  Write("c.xml", "<a><b/></a>");
  int rc;
  ASSERT_TRUE(document.Load(Path("c.xml"), rc));
  EXPECT_EQ(document.GetChangeCount(), 0);
  ASSERT_TRUE(document.FindElement(L"/a/b"));
  document.SetAttribute(L"x", L"1");
  document.SetAttribute(L"x", L"2");
  EXPECT_EQ(document.GetChangeCount(), 2);
  ASSERT_TRUE(document.Save(Path("c.xml")));
  EXPECT_EQ(document.GetChangeCount(), 0);
  document.SetChangeCount(5);
  EXPECT_EQ(document.GetChangeCount(), 5);
}

TEST(XmlFilePositions, SurviveARemovalExceptOnTheRemovedElement) {
  CXmlFile document(L"<r>\r\n<a><x/></a>\r\n<b/>\r\n<c/>\r\n</r>");
  ASSERT_TRUE(document.FindElement(L"/r/a/x"));
  document.SavePosition(L"inside");
  ASSERT_TRUE(document.FindElement(L"/r/a"));
  document.SavePosition(L"removed");
  ASSERT_TRUE(document.FindElement(L"c"));
  document.SavePosition(L"c1");
  document.SavePosition(L"c2");
  ASSERT_TRUE(document.FindElement(L"/r"));
  document.SavePosition(L"root");
  // This position has no element to carry the attribute, so the first removal drops it.
  document.SetPosition(0, 0, 0);
  document.SavePosition(L"nowhere");

  ASSERT_TRUE(document.FindElement(L"/r/b"));
  ASSERT_TRUE(document.RemoveElementKeepingPositions());
  EXPECT_EQ(document.GetText(), L"<r>\r\n<a><x/></a>\r\n<c/>\r\n</r>");
  // After b is removed the current position is on a, the element before it.
  EXPECT_EQ(document.GetNodeName(), L"a");
  ASSERT_TRUE(document.FindElement(L"/r/a"));
  ASSERT_TRUE(document.RemoveElementKeepingPositions());
  EXPECT_EQ(document.GetText(), L"<r>\r\n<c/>\r\n</r>");
  // The names on a and x were written into text that was then removed, so nothing is left to read
  // them back from.
  for (const wchar_t* gone : {L"inside", L"removed", L"nowhere"}) EXPECT_FALSE(document.RestorePosition(gone)) << gone;
  for (const wchar_t* name : {L"c1", L"c2"}) {
    ASSERT_TRUE(document.RestorePosition(name));
    EXPECT_EQ(document.GetNodeName(), L"c");
  }
  EXPECT_TRUE(document.IsSamePosition(L"c1", L"c2", 7));
  ASSERT_TRUE(document.RestorePosition(L"root"));
  EXPECT_EQ(document.GetNodeName(), L"r");
}

TEST(XmlFilePositions, CarriedThroughAReparseAndNestedPairsActOnce) {
  CXmlFile document(L"<r><a/><b/></r>");
  ASSERT_TRUE(document.FindElement(L"/r/b"));
  document.SavePosition(L"one");
  document.SavePosition(L"two");
  document.PositionsToAttributes();
  // The second call only raises the depth to 2; if it wrote again, the names would already have
  // been taken from the table.
  document.PositionsToAttributes();
  std::wstring carried = document.GetText();
  // Either order is accepted, as the order in which the positions are taken out is not part of the
  // contract.
  EXPECT_TRUE(carried == L"<r><a/><b #posmap=\"one,two\"/></r>" || carried == L"<r><a/><b #posmap=\"two,one\"/></r>")
      << carried;
  // While carried, a name exists only in the text and cannot be restored.
  EXPECT_FALSE(document.RestorePosition(L"one"));
  document.SetDocument(carried);
  // Lowers the depth from 2 to 1 and leaves the attributes; the call that reaches 0 reads them
  // back and erases them.
  document.PositionsFromAttributes();
  EXPECT_EQ(document.GetText(), carried);
  document.PositionsFromAttributes();
  EXPECT_EQ(document.GetText(), L"<r><a/><b/></r>");
  ASSERT_TRUE(document.RestorePosition(L"two"));
  EXPECT_EQ(document.GetNodeName(), L"b");

  document.SetPosition(0, 0, 0);
  ASSERT_TRUE(document.FindChildElement(L"a"));
  // The position has r as its element and a as its child, so the name is carried on r, which
  // survives the removal of b.
  document.SavePosition(L"a");
  ASSERT_TRUE(document.FindChildElement(L"b"));
  ASSERT_TRUE(document.RemoveChildElementKeepingPositions());
  EXPECT_EQ(document.GetText(), L"<r><a/></r>");
  EXPECT_FALSE(document.RestorePosition(L"one"));
  ASSERT_TRUE(document.RestorePosition(L"a"));
  EXPECT_EQ(document.GetTagName(document.GetPosition().iElement), L"r");
  EXPECT_EQ(document.GetPosition().iChild, 0);  // carried positions lose their child
}

TEST(XmlFileCopies, CloneAndTakeOver) {
  CXmlFile source(L"<a/>");
  ASSERT_TRUE(source.FindElement());
  source.SavePosition(L"p");
  source.SetChangeCount(0);
  std::unique_ptr<CXmlFile> clone = source.Clone();
  EXPECT_EQ(clone->GetText(), L"<a/>");
  // The copy takes over the document with its positions but not the count, which starts at 1 again
  // although the source has 0.
  EXPECT_EQ(clone->GetChangeCount(), 1);
  EXPECT_TRUE(clone->RestorePosition(L"p"));

  CXmlFile target(L"<t/>");
  // The clone is freed here even though nothing is copied from it.
  target.TakeOver(std::move(clone), false);
  EXPECT_EQ(target.GetText(), L"<t/>");
  target.TakeOver(source.Clone(), true);
  EXPECT_EQ(target.GetText(), L"<a/>");
  EXPECT_TRUE(target.RestorePosition(L"p"));
  target.TakeOver(nullptr, true);
  EXPECT_EQ(target.GetText(), L"<a/>");
}

}  // namespace
