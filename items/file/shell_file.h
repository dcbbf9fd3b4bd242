#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "items/file/binary_vector_file.h"
#include "items/table/refused_item.h"
#include "items/table/table_row_feeder.h"
#include "platform/files/path_kind.h"
#include "shell/core/named_list.h"
#include "shell/items/item.h"
#include "shell/items/shell_item.h"
#include "shell/language/text_encoding.h"
#include "shell/language/text_file.h"
#include "shell/values/vector_record_reader.h"

class CFileTableAccess;
class CNumMatrix;
class CShellTable;
class CXmlDocType;
class CXmlDocument;
struct SXmlCondition;
struct SXmlEditMark;
struct SXmlSortKey;
class CXmlFile;
namespace platform {
class CWriteNote;
}

// The FILE item: one file or one directory listing. Its type and access
// word holds the type (FILE, LIST, TEXT, BINARY, SECTION, XML, GDX) masked by
// kTypeMask and the access bits below it; a failed construction leaves the
// word 0. The item also describes the file its path names (drive,
// directory, name, extension, times, attributes, size) once ReadFileInfo
// found it. Paths from macros accept "\" and "/"; paths built here use "/".
// Every public operation holds the item's critical section.
class CShellFile : public CItem, public CShellItem, public CVectorRecordReader {
 public:
  static constexpr int kTypeCode = 3;

  enum : uint32_t {
    kFile = 0,
    kList = 0x10,
    kText = 0x20,
    kBinary = 0x40,
    kSection = 0x80,
    kXml = 0x100,
    kGdx = 0x200,
    kTypeMask = 0xFF0,
    kRead = 1,
    kWrite = 2,
    kAppend = 4,
    kCreateNew = 8,        // BINARY and GDX: truncate an existing file
    kXmlKeepOpen = 0x1000  // XML: the document keeps its file open
  };
  // Directory search modes of FindFirst.
  enum : int { kFindFiles = 1, kFindDirectories = 2 };

  // The item as the shell sees it (file_item.cpp): SET commands, attributes,
  // the size as its count, and the release of a share.
  int GetTypeCode() const override { return kTypeCode; }
  int32_t RunCommand(CShell& shell, std::span<const CommandWord> words, std::span<const OptionEntry> options) override;
  void AppendAttribute(CShell& shell, const std::vector<std::wstring>& args, std::wstring& text) override;
  std::wstring GetCountText() override;
  int32_t AssignElements(CShell& shell, SItemNode& self, const std::vector<std::wstring>& args, SItemNode* pSource,
                         const std::wstring& value) override;
  void Destroy(CShell& shell) override { ReleaseFrom(shell); }
  // The last share of a section item writes its changed sections back: a
  // refusal answers 7 with the line that names the file and the reason.
  int32_t Finish(CShell& shell, std::wstring& problem) override;
  void Unmake(CShell& shell) override {
    RemoveMadeFile();
    Destroy(shell);
  }

  // Builds the item by type; rc tells why a file could not be opened.
  CShellFile(CShell* shell, uint32_t typeAccess, const std::wstring& path, int& rc);
  // A GDX item on a random-access vector file made or opened at the path;
  // 279 when it cannot be set up (the item then has type word 0).
  static CShellFile* CShellFileNewBinary(CShell* shell, uint32_t flags, const std::wstring& path, int kind,
                                         int dimension, int count, int& rc);
  ~CShellFile() override;

  void Describe(std::wstring& text) override;
  // The describer's text for the item named without an attribute.
  std::wstring GetSummaryText();

  uint32_t GetTypeAccess() const;
  uint32_t GetType() const { return GetTypeAccess() & kTypeMask; }

  // Path and directory information.
  void SetPath(std::wstring_view path);
  bool ReadFileInfo(std::wstring_view path);
  bool HasPath() const;
  std::wstring MakePath() const;
  // The note of a SAVE of a table or matrix (not XML) that the running
  // statement, holding the item, makes: an end cut short names the file.
  platform::CWriteNote NoteSave() const;
  void GetPath(std::wstring& path) const;
  std::wstring GetPath() const;
  std::wstring GetDrive() const;
  std::wstring GetDirectory() const;
  std::wstring GetName() const;
  std::wstring GetExtension() const;
  void FormatTime(time_t time, std::wstring& text) const;
  std::wstring GetCreatedText() const;
  std::wstring GetModifiedText() const;
  std::wstring GetAccessedText() const;
  std::wstring GetAttributesText() const;
  std::wstring GetAccessText() const;
  std::wstring GetSizeText() const;
  std::wstring GetTypeText() const;
  int GetBinInfo() const;
  int IsChanged() const;
  void SetChanged();
  void ClearChanged();
  int NextPositionId();
  CBinaryVectorFile* GetBinaryVectorFile();
  // The BINARY or GDX file's records for readers outside the item.
  bool GetVectorLayout(SLayout& layout) override;
  bool ReadVectorRecord(double* values, int index) override;
  CXmlFile* GetDocument() { return m_pDocument.get(); }

  // File operations on any item; each first describes the source.
  bool DeleteFile(std::wstring_view path, int& rc);
  bool RenameFile(std::wstring_view oldPath, std::wstring_view newPath, int& rc);
  bool CopyFile(std::wstring_view source, std::wstring_view destination, int& rc);

  // Directory listing (LIST items).
  bool FindFirst(std::wstring_view pattern, int mode);
  bool FindNext();

  // TEXT items.
  bool ReadTextLine(std::wstring& line);
  // Appends the text to the file. A wait for another program's lock is
  // that of CTextFile::WhileLocked: onLongLockWait once it has lasted a
  // second; the end signal ends it, the text not written (errno EINTR).
  bool WriteText(std::wstring_view text, const std::function<void()>& onLongLockWait = {});
  // Whether the item writes to a stream (CTextFile::IsStream).
  bool WritesToStream() const { return m_textFile.IsStream(); }
  // Why the last text write failed, for a statement's reason: the file,
  // the step that failed and the system's reason (error).
  std::wstring TextWriteFailure(int error) const;
  // Right behind a failed WriteText into a stream, the code of the system's
  // reason (53 for a full device), which the stream answers with; 0 for any
  // other file, and where there is none (a refusal, the end signal).
  int StreamWriteFailureRC() const;
  // The line that names the path the last open, delete, rename or copy
  // refused: its side, its kind and the system's reason; empty when none was.
  const std::wstring& GetPathRefusal() const { return m_strPathRefusal; }

  // SECTION items (TEXT items for the table transfers too).
  bool ReadSections(int& rc);
  bool WriteSections();
  // New rows from the section's or the text's lines; refused takes the
  // first item a field did not take.
  bool LoadToTable(CFileTableAccess& table, std::wstring_view name, std::wstring_view value, int& rc,
                   SRefusedItem& refused);
  bool SaveFromTable(CFileTableAccess& table, std::wstring_view name, std::wstring_view value, int& rc);
  bool ListSections(CFileTableAccess& table, std::wstring_view name, std::wstring_view value, int& rc);
  bool Sync();

  // BINARY items.
  bool ListBlocks(CFileTableAccess& table, int& rc);
  // Reads block n into the matrix (dimension rows, count columns).
  bool LoadBinary(CNumMatrix& matrix, int block, int& rc);
  // With a source: appends a block (block < 0) or overwrites block n of the
  // same shape. Without: empties the file (block < 0) or deletes block n.
  // `cut` receives the first value an integer element could not hold.
  bool SaveBinary(const CNumMatrix* source, int block, int kind, int& rc,
                  std::optional<CBinaryVectorFile::SCutValue>* cut = nullptr);

  // XML items: loads the document from, or saves it to, the path (the
  // item's own path when empty).
  bool LoadSaveXml(std::wstring_view path, bool save, int& rc);

  // ---- XML: reading and moving (false: the position is unchanged) ----
  // Search kinds of the node searches: elements, comments, processing
  // instructions, document types; any other kind finds any node.
  enum : int { kSeekElement = 1, kSeekComment = 2, kSeekProcessing = 4, kSeekDocType = 8 };
  std::wstring GetTagName();
  std::wstring GetAttributeName(int index);
  std::wstring GetAttribute(std::wstring_view name);
  std::wstring GetElementText();
  bool HasCurrentElement();
  bool GoToParent();
  bool GoToFirstChild();
  bool GoToLevelStart();
  bool GoToRoot();
  bool FindNextNode(std::wstring_view tag, int kind);
  bool FindFirstNode(std::wstring_view tag, int kind);
  // To the first element named by the tag's text before its first "/" or
  // "*", or forward to the last match on the level.
  bool SeekNode(std::wstring_view tag, int kind);
  bool NextElementInTree();
  bool RemoveCurrentNode();
  // Marks where an edit begins; restoring with rollback puts the document
  // back there, named positions and cursor included.
  SXmlEditMark SnapshotDocument();
  void RestoreDocument(const SXmlEditMark& mark, bool rollback);

  // Named positions.
  bool SavePosition(std::wstring_view name);
  bool RestorePosition(std::wstring_view name);
  // Without a name: the positions on the current element (and inside it).
  bool RemovePosition(std::wstring_view name, bool inside);
  bool PopPosition(std::wstring_view name);
  bool IsSamePosition(std::wstring_view name1, std::wstring_view name2);
  // A new "P#n" position on the current element; empty when it cannot be saved.
  std::wstring SaveNewPosition();

  // Paths of "ID" attributes from the root: "/id/id...".
  bool GoToIdPath(std::wstring_view path);
  bool GetIdPath(std::wstring& path);

  // Searches: tag and conditions ("name:op:operand" and joiners).
  bool TagMatches(std::wstring_view name, bool byBase);
  int FindElement(std::span<const std::wstring> args, bool restart, bool byBase, int kind);
  int FindAllElements(CTableRowFeeder<CShellTable>& rows, int field, std::span<const std::wstring> args, bool recurse, bool byBase);

  // ---- XML schema ----
  bool DefineSchema(std::span<const std::wstring> words);
  bool GetSchemaAttribute(std::span<const std::wstring> args, std::wstring& text);
  // Validation flags: ancestors, child counts, attributes, recursion,
  // fragment inserted after the current element, position names in the
  // report.
  enum : int {
    kCheckAncestors = 1, kCheckChildren = 2, kCheckAttributes = 4, kCheckRecurse = 8, kCheckFragmentAfter = 16,
    kCheckNamePositions = 32
  };
  // The findings go to rows, one a row, when given.
  bool Validate(int flags, CTableRowFeeder<CShellTable>* rows, const std::wstring* text);
  bool CheckAttributes(bool checkValues, bool withDocument);
  bool GetElementDisplayText(std::wstring& label);
  // Whether a tree shows the current element's children: the schema's word,
  // always without a closed schema.
  bool ShowsChildren();
  // The child elements of the current element.
  int CountChildren();
  // The whole document as text (empty for other FILE items).
  std::wstring GetDocumentText();

  // ---- XML editing ----
  bool AddElement(std::wstring_view name, bool before);
  // Kinds: 1 element, 2 comment, 4 processing instruction, 8 document type.
  bool AddNode(int kind, std::wstring_view text, bool before);
  bool SetElementAttribute(std::wstring_view name, std::wstring_view value);
  bool SetParentAttribute(std::wstring_view name, std::wstring_view value);
  bool SetRootAttribute(std::wstring_view name, std::wstring_view value);
  using AttributePairs = std::vector<std::pair<std::wstring, std::wstring>>;
  void SetAttributesWhere(std::wstring_view tag, const AttributePairs& pairs, bool recurse, bool byBase);
  // Without a tag path the current element, else the matches on its level.
  bool DeleteElements(std::wstring_view tag);
  bool DeleteChildren(std::wstring_view tag);
  // Removes the current element so that what is added next takes its place:
  // after the element before it, or (before set) in front of the one that
  // followed it when it was the first.
  bool ReplaceCurrentElement(bool& before);
  // Without a name removes the root; with one makes a new root of that name
  // that keeps the old root's attributes and child elements.
  bool SetRoot(std::wstring_view name);
  bool InsertDocument(std::wstring_view text, bool before, bool validate, bool asChild,
                      CTableRowFeeder<CShellTable>* rows, int& rc);

  // ---- XML element data ----
  bool SetElementText(std::wstring_view text, bool asCData);
  // Fields [first, first + count) or, with count 0, all fields.
  bool TableToElement(CShellTable& table, bool asCData, bool byColumns, int first, int count);
  bool TableLinesToElement(CShellTable& table, bool asCData);
  bool ElementToTable(CShellTable& table, bool byColumns, int first, int count);
  // A copy from XML into a table: its rows, taken until the table takes no
  // more and then only counted, with the first item a field did not take;
  // and the first element that had nothing to give a row (its number among
  // the matching elements, and its tag).
  struct STableLoss {
    explicit STableLoss(CShellTable& table) : m_rows(table) {}
    CTableRowFeeder<CShellTable> m_rows;
    int m_nElement = 0;
    std::wstring m_strTag;
    int m_nWalked = 0;  // matching elements met so far
  };
  bool ElementLinesToTable(CShellTable& table, STableLoss& loss);
  std::wstring GetElementData();

  // ---- XML sorting and extraction ----
  void SetSortKeys(const std::wstring* keys);
  void SortPending();
  struct SExtractFields {
    int m_nPosition = -1;
    int m_nTag = -1;
    std::vector<int> m_fields;
    std::vector<std::wstring> m_names;
  };
  // Condition modes: none, at least one attribute, all attributes present.
  void ExtractTable(CShellTable& table, const SExtractFields& fields, std::wstring_view tag, int mode, bool onParent,
                    bool recurse, bool byBase, STableLoss& loss);
  void CollectElementInfo(CShellTable& table, const SExtractFields& fields, bool taggedOnly);
  void CollectAttributeNames(CShellTable& table, const std::vector<int>& fields, const std::vector<std::wstring>& tags,
                             bool recurse, bool byBase);
  bool RemoveLinkedPositions(CShellFile& other, std::wstring_view attribute);
  bool ExtractFile(CShellFile* other, std::wstring_view attribute, const std::vector<std::wstring>& tags,
                   const std::vector<int>& flags);

 private:
  std::wstring JoinPath() const;  // the guard held, or nothing may change the parts
  CShellFile(CShell* shell);
  void OpenText(const std::wstring& path, int& rc);
  void OpenBinary(const std::wstring& path, int& rc);
  void OpenSection(const std::wstring& path, int& rc);
  void OpenXml(const std::wstring& path, int& rc);
  // Logs why the vector file open at fd was refused when it ends inside a
  // record.
  // The constructor's open, by type.
  void Open(uint32_t typeAccess, const std::wstring& path, int& rc);
  void LogPieceOfRecord(int fd, const std::wstring& path);
  // Keeps the line of a refused path (see GetPathRefusal).
  void RefusePath(platform::EPathSide side, std::wstring_view path, int error);
  // The open creates the file at `native` where none was: noted, so that an
  // item that cannot be made takes it away again (RemoveMadeFile).
  void NoteFileToMake(const std::string& native);
  void RemoveMadeFile();
  void CloseFile();
  void CloseSearch();
  bool HasOpenFile() const { return m_nFile >= 0 || m_textFile.IsOpen(); }
  bool TakeTextLine(std::wstring& line);
  bool TakeFoundFile(const std::wstring& entryName);
  bool MatchesFindMode(const std::string& nativePath, std::string_view entryName) const;
  bool StatInfo(const std::string& nativePath);
  bool AppendBlock(const CNumMatrix& source, int kind);
  SNamedNode* FindHeader(std::wstring_view key);
  void RemoveSection(SNamedNode* header);
  bool IsXml() const { return (m_nType & kTypeMask) == kXml && m_pDocument; }
  bool FindElements(CTableRowFeeder<CShellTable>* rows, int field, std::wstring_view tag, const std::vector<SXmlCondition>& conditions,
                    bool recurse, bool byBase);
  // With `levelWalked` the caller checks every element of this level in
  // turn, so each needs comparing only with the siblings after it.
  bool ValidateTree(bool recurse, CTableRowFeeder<CShellTable>* rows, int flags, bool levelWalked);
  void ApplyDefaultAttributes();
  void MarkUnsorted(const std::wstring* name);
  void SortLevel(const std::vector<SXmlSortKey>& keys);
  bool DeleteMatching(std::wstring_view tag, bool children);
  bool ReplaceRootBy(const std::wstring& fragment);
  int CountUnsortedMarks();

  CBinaryVectorFile m_vectorFile;
  int32_t m_nBinInfo = -1;
  NamedList m_lines{true};  // SECTION: flags 0 ordinary line, else a header
  EFileEncoding m_eSectionEncoding = EFileEncoding::kWindows1252;  // SECTION: as the file was read
  std::unique_ptr<CXmlFile> m_pDocument;
  std::unique_ptr<CXmlDocType> m_pDocType;
  int32_t m_nPositionCounter = 0;
  int m_nFile = -1;        // TEXT read, BINARY and GDX
  CTextFile m_textFile;    // TEXT write and append
  std::wstring m_strPathRefusal;  // see GetPathRefusal
  std::string m_strMadeFile;      // TEXT write or append, BINARY write: the file its open created
  std::wstring m_strText;  // TEXT read: the decoded file
  size_t m_nTextRead = 0;  // characters of m_strText already taken
  uint32_t m_nType = 0;
  // The running search: the suitable entries of the folder, in name order.
  std::vector<std::wstring> m_aFound;
  size_t m_nFoundNext = 0;
  bool m_bSearching = false;
  bool m_bPathValid = false;
  bool m_bSectionsChanged = false;
  uint32_t m_nAttributes = 0;
  std::wstring m_strDrive;
  std::wstring m_strDirectory;
  std::wstring m_strName;
  std::wstring m_strExtension;
  time_t m_tCreated = 0;
  time_t m_tModified = 0;
  time_t m_tAccessed = 0;
  double m_dSize = 0.0;
  bool m_bChanged = false;
};

// Return code of a failed open, read or write of a file (errno value);
// 50 "unexpected end of file" for a short read (error 0).
int FileErrorToRC(int error);
// The same for a failed open of the path: a file whose folder does not
// exist is a bad path (279), not a file not found.
int OpenErrorToRC(int error, const std::string& nativePath);
// Reads a whole text file open for reading at fd (nativePath: its name) as
// ReadTextFileContent gives it and decodes it by its byte order mark: 0,
// or the code of the failure. A switch to UTF-8 that another program left
// and whose copies cannot be read fails as the read would, with a line in
// the shell's log, as a wait for another program's lock that has lasted a
// second has. A stream (a device, a FIFO) is read to its end
// (ReadTextStream); one longer than a text file may be gives 107, a folder
// 47. The encoding found goes to *pEncoding when given.
[[nodiscard]] int ReadDecodedText(int fd, const std::string& nativePath, std::wstring& text, CShell* pShell,
                    EFileEncoding* pEncoding = nullptr);
// Native (UTF-8, "/"-separated) form of a path from a macro.
std::string NativePath(std::wstring_view path);
