#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/sync/critical_section.h"

// Node kinds; bit values so that a search can ask for several in one mask.
enum : int {
  kXmlElement = 1,
  kXmlText = 2,
  kXmlWhitespace = 4,
  kXmlCData = 8,
  kXmlProcessingInstruction = 16,
  kXmlComment = 32,
  kXmlDocumentType = 64,
};

// One element of the index; offsets are character indices into the text.
struct SXmlElement {
  int32_t nStartTag = 0;     // '<' of the start tag
  int32_t nStartTagEnd = 0;  // '>' of the start tag
  int32_t nEndTag = 0;       // '<' of the end tag; the '/' of an empty element
  int32_t nEndTagEnd = 0;    // '>' of the end tag; == nStartTagEnd when empty
  int32_t iParent = 0;
  int32_t iFirstChild = 0;
  int32_t iNext = 0;
};

struct SXmlPosition {
  int32_t iParent = 0;
  int32_t iElement = 0;
  int32_t iChild = 0;
};

// The whole cursor: the position and the current node, which may be a
// comment, a processing instruction or other non-element node.
struct SXmlCursor {
  SXmlPosition position;
  int32_t nNodeKind = 0;
  int32_t nNodeOffset = 0;
  int32_t nNodeLength = 0;
};

// A cursor over the document text for the tokenizer.
struct SXmlToken {
  int32_t start = 0;
  int32_t end = -1;  // inclusive
  int32_t next = 0;
  const wchar_t* text = nullptr;  // zero-terminated
  bool quoted = false;
};

// An XML document held as its text plus an index of element records that
// point into the text. Reading works on the text through the offsets; edits
// splice the text and shift the offsets behind the splice, so that record
// indices and named positions stay valid until the next SetDocument.
// Clients move a cursor (parent level, element on it, child of that element,
// and optionally a non-element node) and read what stands under it.
// Every public operation holds the document's (recursive) lock. Operations
// never raise errors: they return false, 0 or an empty text.
class CXmlDocument {
 public:
  // Deepest element nesting the parser accepts.
  static constexpr int kMaxDepth = 1000;

  CXmlDocument();
  explicit CXmlDocument(std::wstring_view text);
  CXmlDocument(const CXmlDocument&) = delete;
  CXmlDocument& operator=(const CXmlDocument& other);
  virtual ~CXmlDocument();

  // Whole document.
  bool SetDocument(std::wstring_view text);
  bool IsWellFormed();
  std::wstring GetText();
  std::wstring GetError();  // message of the last parse failure
  // Line and column (from 1, in characters) of the place where the last
  // parse failure stopped: the '<' of the tag at fault, or the end of the
  // text. false when the text was not parsed.
  bool GetErrorPlace(int& line, int& column);
  // Return code of the last parse failure: 211 when elements were nested
  // beyond kMaxDepth, else 0 (a syntax error has no code of its own).
  int GetErrorCode();
  virtual void ReplaceText(int start, int length, std::wstring_view text);

  // Navigation; on false the position is unchanged.
  bool FindElement(std::wstring_view path = {});
  bool FindChildElement(std::wstring_view path = {});
  bool IntoElement();
  bool OutOfElement();
  int FindNode(int mask);
  bool FindElementWithAttribute(std::wstring_view name, std::optional<std::wstring_view> value,
                                bool caseSensitive);
  void SetPosition(int parent, int element, int child);
  bool SetPosition(const SXmlPosition& position);
  SXmlPosition GetPosition();
  SXmlCursor GetCursor();
  void SetCursor(const SXmlCursor& cursor);
  int GetNodeKind();  // 0 when there is no current node
  // The parent of an element record (0 at the top or for no record).
  int GetParentElement(int element);

  // Reading.
  std::wstring GetTagName(int element);
  std::wstring GetNodeName();
  std::wstring GetAttribute(int element, std::wstring_view name);
  std::wstring GetAttribute(std::wstring_view name);
  std::wstring GetAttributeName(int n);
  std::wstring GetData(int element);
  std::wstring GetData();
  std::wstring GetSubDocument(int element);
  std::wstring GetSubDocument();
  std::wstring GetChildSubDocument();
  bool IsDataCData();
  // Child elements of the current element, whatever child the cursor holds;
  // 0 when the current node is not an element.
  int CountChildren();

  // Named positions.
  bool SavePosition(std::wstring_view name);
  bool RestorePosition(std::wstring_view name);
  bool RemovePosition(std::wstring_view name, bool subtree);
  bool IsSamePosition(std::wstring_view name1, std::wstring_view name2, int mask);

  // Editing.
  bool SetAttribute(int element, std::wstring_view name, std::wstring_view value);
  bool SetAttribute(std::wstring_view name, std::wstring_view value);
  bool SetAttributeInt(int element, std::wstring_view name, int value);
  bool RemoveAttribute(int element, std::wstring_view name);
  // Adds "<name/>" or "<name>data</name>", then a line break: as a child of
  // the current element (before or after the current child), or as a
  // sibling on the current level (on the document level only as the root).
  bool AddElement(std::wstring_view name, std::wstring_view data, bool insertBefore, bool asChild);
  // Inserts a fragment from its first element on, indexing that element.
  bool AddSubDocument(std::wstring_view fragment, bool insertBefore, bool asChild);
  bool AddNode(int kind, std::wstring_view content, bool insertBefore);
  bool SetData(int element, std::wstring_view content, bool asCData);
  bool RemoveElement();
  bool RemoveChildElement();
  bool RemoveNode();

  // Edits between BeginUndo and EndUndo are journalled (the text ranges they
  // replace, the first old value of every record they change, the named
  // positions they touch), so that EndUndo with rollback puts the document
  // back as it was at BeginUndo, cursor included, at the cost of the edits
  // made rather than of the document's size. Frames nest. A SetDocument
  // inside a frame cannot be rolled back.
  struct SUndoMark {
    size_t nJournal = 0;
    SXmlCursor cursor;
    int32_t nRecordsUsed = 1;
    uint32_t nGeneration = 0;
  };
  SUndoMark BeginUndo();
  void EndUndo(const SUndoMark& mark, bool rollback);

  // Text syntax helpers, usable without a document.
  static bool SkipWhitespace(const wchar_t* text, int& offset);
  static bool FindChar(const wchar_t* text, int& offset, wchar_t c);
  static bool NextToken(SXmlToken& token);
  static bool TokenMatches(const SXmlToken& token, std::wstring_view name);
  static std::wstring GetTokenText(const SXmlToken& token);
  static int ScanNode(SXmlToken& token);
  // Escapes the five entities (quotes only in attributes); writes a line
  // break or tab of an attribute, and with `windows1252` a character that
  // code page lacks, as a character reference.
  static std::wstring EscapeText(std::wstring_view text, bool attribute, bool windows1252 = false);
  // Resolves the five entities and character references; an unknown entity
  // or a reference to no allowed character stays as written.
  static std::wstring UnescapeText(const wchar_t* text, int start, int end);
  // False when the content cannot make a well-formed node of that kind.
  static bool CreateNodeText(int kind, std::wstring_view content, std::wstring& out, bool windows1252 = false);
  // Whether a text can stand as an element or attribute name.
  static bool IsValidName(std::wstring_view name);

 protected:
  // For the file-bound subclass; the caller holds m_csLock.
  // Replaces `length` characters at `offset` and shifts the offsets behind
  // the change (and the end of every record enclosing it).
  void SpliceText(int offset, int length, std::wstring_view text);
  // The attribute operations without the cursor preconditions.
  bool ReadAttribute(int element, std::wstring_view name, std::wstring& value);
  bool WriteAttribute(int element, std::wstring_view name, std::wstring_view value);
  bool EraseAttribute(int element, std::wstring_view name);
  // Whether the record is still part of the element tree (not removed).
  bool IsLinked(int element) const;
  // Lands on the first processing instruction of the document level and
  // tells which encoding it names (the one a save writes, when it can).
  enum class EDeclaredEncoding { kNone, kUtf8, kWindows1252 };
  EDeclaredEncoding FindDeclaration();
  const SXmlElement& Record(int i) const { return m_aRecords[i]; }
  // Offset and length of the current non-element node (0 and 0 otherwise).
  int NodeOffset() const { return m_nNodeOffset; }
  int NodeLength() const { return m_nNodeLength; }
  std::vector<std::pair<std::wstring, SXmlPosition>> TakePositions();
  void PutPosition(const std::wstring& name, const SXmlPosition& position);

  mutable platform::CriticalSection m_csLock;

 private:
  void Reset(std::wstring_view text);
  // A record in use that has not been removed.
  bool IsRecord(int i) const { return i > 0 && i < m_nRecordsUsed && m_aRecords[i].iParent >= 0; }
  // A record to change: inside an undo frame its old value is journalled
  // the first time.
  SXmlElement& Rec(int i) {
    if (m_nUndoDepth > 0 && i < m_nUndoRecords && m_aTouched[i] != m_nEpoch) NoteRecord(i);
    return m_aRecords[i];
  }
  void NoteRecord(int i);
  void NotePosition(const std::wstring& name);
  void RollBack(const SUndoMark& mark);
  // The live records in document order, for shifting only what follows a
  // change.
  void RebuildOrder();
  void InsertOrder(int first);
  void EraseOrder(int element);
  const wchar_t* Text() const { return m_strText.c_str(); }
  int TextLength() const { return static_cast<int>(m_strText.size()); }
  void LandOn(int parent, int element, int child);
  void ShiftRecords(int offset, int delta);

  int NewRecord();
  int ParseElement(int parent, int depth);
  int ParseError(const wchar_t* message, const std::wstring* tagName, int offset, int code = 0);
  bool FindAttributeToken(SXmlToken& token, std::wstring_view name);
  int FindElementByPath(int parent, int previous, std::wstring_view path);
  // The CDATA section whose whitespace ends at or after `from`, ending before
  // `limit`: its text is [start, end) and `from` moves behind it; false with
  // `from` behind the whitespace where none is there.
  bool FindCDataSection(int& from, int limit, int& start, int& end) const;
  // The element's first section, where its content begins with one.
  bool FindCData(int element, int& start, int& end) const;
  // The content of an element that begins with the section [start, end): the
  // texts of all its sections joined where nothing but whitespace lies
  // between and after them (the usual way of writing "]]>" in CDATA splits a
  // text so), else the first section's.
  std::wstring CDataContent(int element, int start, int end) const;
  // Whether a save writes windows-1252, whose missing characters new text
  // must carry as references; the cursor stays.
  bool SavesWindows1252();
  std::wstring Slice(int start, int end) const;  // characters [start, end)
  // The end of the whitespace from `offset` when it runs to a '<' or the end
  // of the text (the line break behind a tag), else `offset`.
  int BreakEnd(int offset) const;
  int UnlinkElement(int element, bool withWhitespace);
  bool IsEmptyElement(int element) const;
  int Depth(int element) const;

  // Where new text goes on a level, and the sibling it follows (0: first).
  struct SInsertion {
    int nOffset = 0;
    int iPrevious = 0;
  };
  SInsertion LocateInsertion(int parent, int relative, bool withNode, bool insertBefore, bool keepWhitespace);
  // Inserts the text, opening an empty parent ("<p/>" becomes "<p>" text
  // "</p>", with a line break after "<p>" when asked); returns the offset
  // where the text starts.
  int InsertText(int parent, const SInsertion& at, std::wstring_view text, bool breakOnOpen);
  bool CanOpen(int parent);
  void LinkChild(int parent, int previous, int element);
  // Links a new element and lands on it: as the current child when it was
  // added as a child, else as the current element.
  void AttachElement(int parent, int previous, int element, bool asChild);

  std::wstring m_strText;
  std::wstring m_strError;
  int32_t m_nErrorCode = 0;
  int32_t m_nErrorOffset = -1;  // where the last parse failure stopped
  std::vector<SXmlElement> m_aRecords;
  int32_t m_iParent = 0;
  int32_t m_iElement = 0;
  int32_t m_iChild = 0;
  int32_t m_nRecordsUsed = 1;
  int32_t m_nNodeKind = 0;
  int32_t m_nNodeOffset = 0;
  int32_t m_nNodeLength = 0;
  std::unordered_map<std::wstring, SXmlPosition> m_mapPositions;
  std::vector<int32_t> m_aOrder;

  struct SUndoEntry {
    enum : uint8_t { kRecord, kText, kPosition } nKind = kRecord;
    int32_t nIndex = 0;   // record index, or where the text was replaced
    int32_t nLength = 0;  // length of the replacing text
    SXmlElement record;   // the record's old value
    std::wstring strText;  // the replaced text, or the position's name
    bool bHad = false;     // the name was saved, at `position`
    SXmlPosition position;
  };
  std::vector<SUndoEntry> m_aJournal;
  std::vector<uint32_t> m_aTouched;  // per record: the frame epoch that noted it
  uint32_t m_nEpoch = 0;
  uint32_t m_nGeneration = 0;  // counts SetDocument calls
  int32_t m_nUndoDepth = 0;
  int32_t m_nUndoRecords = 0;  // records in use when the outer frame began
};
