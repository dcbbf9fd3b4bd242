#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "items/xml/xml_document.h"

// Where an edit of an XML file began, to put it back there.
struct SXmlEditMark {
  CXmlDocument::SUndoMark undo;
  int nChanges = 0;
  int nUnsorted = 0;
};

// The document of an XML FILE item, bound to its file: loads a file whole in
// UTF-8, UTF-16 little-endian, windows-1252 or ISO-8859-1, saves it in UTF-8
// or, when its declaration names windows-1252, in windows-1252; counts the
// text changes since the last load or save; can keep its file open and
// exclusively locked between load and save; and carries named positions
// through re-parses and removals in the reserved attribute "#posmap".
class CXmlFile : public CXmlDocument {
 public:
  // Open modes of OpenFile, combined by "or".
  enum : int { kOpenRead = 0, kOpenReadWrite = 1, kOpenCreate = 2 };

  explicit CXmlFile(bool keepOpen = false);
  explicit CXmlFile(std::wstring_view text);
  // A literal text must not pick the keep-open constructor.
  explicit CXmlFile(const wchar_t* text) : CXmlFile(std::wstring_view(text ? text : L"")) {}
  CXmlFile(const CXmlFile& other);
  CXmlFile& operator=(const CXmlFile&) = delete;
  ~CXmlFile() override;

  std::unique_ptr<CXmlFile> Clone();
  // An undo frame that also keeps the change and unsorted counts.
  SXmlEditMark BeginEdit();
  void EndEdit(const SXmlEditMark& mark, bool rollback);
  // Copies `other` into this document when `keep` is set; `other` is freed.
  void TakeOver(std::unique_ptr<CXmlFile> other, bool keep);

  // Return codes: 46 not found (or not a plain file), 47 access denied,
  // 48 device not ready, 49 sharing violation, 50 empty or short file,
  // 53 file too large or disk full, 282 undecodable text, 247 other system
  // failures. A file that is read but not well formed gives false with 0,
  // or with 211 when its elements nest too deeply (GetError tells which).
  bool Load(std::wstring_view path, int& rc);
  // Why the last load refused the file's text, for the log behind the
  // file's name: "is not well formed, " where the parse stopped ("line 3,
  // column 7", or the encoding the text was read in where a place would
  // mean nothing) and the parser's message; for 282 "is not UTF-8: " the
  // first such byte, its line and column, and a declaration that was not
  // read, or the byte order mark that is not read. Empty after a load that
  // did not get that far or succeeded.
  std::wstring GetLoadFailure();
  // After a Save that failed in place past its reservation, what the file
  // holds ("'x' written in place only in part: ..."); else empty.
  const std::string& GetInPlacePart() const { return m_strInPlacePart; }
  // Writes the document through a temporary file renamed over `path`, so a
  // failed save leaves the old file as it was.
  bool Save(std::wstring_view path);

  bool OpenFile(std::wstring_view path, int mode, int* rc);
  void CloseFile();
  bool ReadFromFile(int& rc);
  bool WriteToFile(int& rc);

  void PositionsToAttributes();
  void PositionsFromAttributes();
  bool RemoveElementKeepingPositions();
  bool RemoveChildElementKeepingPositions();

  void ReplaceText(int start, int length, std::wstring_view text) override;

  int GetChangeCount();
  void SetChangeCount(int count);
  int GetUnsortedCount();
  void SetUnsortedCount(int count);

 private:
  int m_nUnsorted = 0;
  int m_nChanges = 1;
  int m_nFile = -1;  // descriptor of the open file, or -1
  std::string m_strFilePath;
  std::wstring m_strLoadFailure;
  std::string m_strInPlacePart;  // see GetInPlacePart
  bool m_bKeepOpen = false;
  int m_nPosMapDepth = 0;
};
