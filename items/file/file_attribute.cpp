/*
 * Reads and assigns the attributes of a FILE item by keyword. Both directions look the first
 * argument up among the general keywords, and only when that finds none do they turn to what the
 * item's type adds: an XML file's document or a GDX file's vectors. A read that matches nothing
 * leaves the caller's text as it was, so callers pass an empty one. Vector records travel as
 * matrices, and both directions hold the item's lock while they touch the vector file.
 */
#include "items/file/file_attribute.h"

#include <utility>

#include "items/file/shell_file.h"
#include "items/table/source_matrix.h"
#include "items/xml/xml_attribute.h"
#include "items/xml/xml_file.h"
#include "shell/core/keyword_table.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/items/item_attribute.h"
#include "shell/items/item_lock_guard.h"
#include "shell/values/num_matrix.h"
#include "shell/values/number_parser.h"

namespace {

// Each value is the index of its word in kKeywords, so the two lists must keep the same order.
// Scripts may also give the index itself ("3" reads the same as !NAME), so a new keyword inserted
// in the middle would change what existing positions mean.
enum {
  kPath, kDrive, kDirectory, kName, kExtension, kCreated, kModified, kAttributes, kAccess, kSize, kType, kShell,
  kUsers, kLastAccess, kBinInfo, kChanged
};
constexpr const wchar_t* kKeywords[] = {L"PATH",       L"DRIVE",    L"DIRECTORY",  L"NAME",   L"EXTENSION",
                                        L"CREATED",    L"MODIFIED", L"ATTRIBUTES", L"ACCESS", L"SIZE",
                                        L"TYPE",       L"SHELL",    L"USERS",      L"LASTACCESS", L"BININFO",
                                        L"CHANGED",    nullptr};
// These need a path that names something.
constexpr int kFirstWithoutPath = kType;

// Indices into kVectorKeywords, in the same order. They are reached by name: a position such as 3
// is already taken by the general keywords and gives NAME, not NCOL.
enum { kData, kDataType, kRows, kColumns, kWritten };
constexpr const wchar_t* kVectorKeywords[] = {L"DATA", L"DATATYPE", L"NROW", L"NCOL", L"NWRITTEN", nullptr};

// The path test relies on the enum's order: kPath (0) to kSize (9) leave the text untouched when
// the item has no path, while kType (10) and what follows are answered for such an item too.
void ReadGeneral(CShellFile& file, int nKeyword, int nCount, const std::wstring* pArgs, std::wstring& text) {
  if (nKeyword < kFirstWithoutPath && !file.HasPath()) return;
  switch (nKeyword) {
    case kPath: text = file.GetPath(); break;
    case kDrive: text = file.GetDrive(); break;
    case kDirectory: text = file.GetDirectory(); break;
    case kName: text = file.GetName(); break;
    case kExtension: text = file.GetExtension(); break;
    case kCreated: text = file.GetCreatedText(); break;
    case kModified: text = file.GetModifiedText(); break;
    case kAttributes: text = file.GetAttributesText(); break;
    case kAccess: text = file.GetAccessText(); break;
    case kSize: text = file.GetSizeText(); break;
    case kType: text = file.GetTypeText(); break;
    case kShell: text = ShellKeyText(file.GetShell()); break;
    case kUsers: text = std::to_wstring(file.GetShareCount()); break;
    case kLastAccess: text = file.GetAccessedText(); break;
    case kBinInfo: text = std::to_wstring(file.GetBinInfo()); break;
    // The text is taken before the flag is cleared, so a second argument of 1 reads and resets in
    // one call: it returns the old flag and the next read gives 0. Any other second argument
    // leaves the flag alone.
    case kChanged: {
      text = std::to_wstring(file.IsChanged());
      int32_t nClear = 0;
      if (nCount >= 2 && ParseInteger(pArgs[1], nClear) && nClear == 1) file.ClearChanged();
      break;
    }
    default: break;
  }
}

void ReadVectorFile(CShell& shell, CShellFile& file, int nCount, const std::wstring* pArgs, std::wstring& text) {
  static const KeywordTable keywords(kVectorKeywords);
  int32_t nKeyword = SelectAttributeKeyword(keywords, pArgs[0], true);
  if (nKeyword < 0) return;
  CItemLockGuard lock(&shell, &file);  // released too when memory runs out
  if (CBinaryVectorFile* pVectors = file.GetBinaryVectorFile()) {
    switch (nKeyword) {
      case kData: {
        // Without more arguments all records present are read from 0. Once an index is given, the
        // count falls back to 1: with 3 records written, "1", "2" reads records 1 and 2, "2" reads
        // record 2 alone, and "x", "y" reads record 0 alone.
        int32_t nFirst = 0, nRecords = pVectors->GetRecordsPresent();
        if (nCount >= 2) {
          if (!ParseInteger(pArgs[1], nFirst) || nFirst < 0) nFirst = 0;
          if (nCount < 3 || !ParseInteger(pArgs[2], nRecords) || nRecords < 1) nRecords = 1;
        }
        CNumMatrix matrix;
        std::wstring name;
        // The count is noted before the matrix is created, so that the check below answers only
        // for failures since this point and not for older ones.
        const unsigned failures = CNumMatrix::AllocationFailures();
        // Each record is a column with one row per dimension. The text becomes the temporary
        // item's name, not the numbers, and only once every step has succeeded; with no records
        // written, or an index the file refuses, it stays empty.
        if (nRecords >= 1 && matrix.Create(pVectors->GetDimension(), nRecords) &&
            pVectors->ReadVector(matrix, nFirst) && shell.AddNumericTemp(name, std::move(matrix))) {
          text = name;
        } else {
          // Records that memory could not hold are no empty text: the
          // statement answers for them.
          CNumMatrix::ThrowIfAllocationFailedSince(failures);
        }
        break;
      }
      case kDataType: text = std::to_wstring(pVectors->GetTypeWord()); break;
      case kRows: text = std::to_wstring(pVectors->GetDimension()); break;
      case kColumns: text = std::to_wstring(pVectors->GetCount()); break;
      case kWritten: text = std::to_wstring(pVectors->GetRecordsPresent()); break;
      default: break;
    }
  }
}

}  // namespace

void ReadFileAttribute(CShell& shell, std::wstring& text, int nCount, const std::wstring* pArgs, CShellFile& file) {
  static const KeywordTable keywords(kKeywords);
  // A null pArgs counts as asking for the description whatever nCount says, so the code below can
  // index pArgs once nCount is at least 1.
  if (nCount == kDescribeItem || !pArgs) {
    text = file.GetSummaryText();
    return;
  }
  if (nCount < 1) return;
  int32_t nKeyword = SelectAttributeKeyword(keywords, pArgs[0], true);
  if (nKeyword >= 0) {
    ReadGeneral(file, nKeyword, nCount, pArgs, text);
  } else if (file.GetType() == CShellFile::kXml) {
    CXmlFile* pDocument = file.GetDocument();
    // The schema is asked only when the document does not know the attribute.
    if (pDocument && !ReadXmlAttribute(*pDocument, nCount, pArgs, text))
      file.GetSchemaAttribute(std::span<const std::wstring>(pArgs, size_t(nCount)), text);
  } else if (file.GetType() == CShellFile::kGdx) {
    ReadVectorFile(shell, file, nCount, pArgs, text);
  }
}

// A return of 0 does not prove that something was written: a keyword that is not writable and a
// !CHANGED value that is no integer are passed over with 0 as well.
int32_t AssignFileAttribute(CShell& shell, const std::wstring* pArgs, int nCount, SItemNode* pSource,
                            const std::wstring& value, CShellFile& file) {
  static const KeywordTable keywords(kKeywords);
  static const KeywordTable vectorKeywords(kVectorKeywords);
  if (nCount < 1) return 0;
  int32_t nKeyword = SelectAttributeKeyword(keywords, pArgs[0], true);
  if (nKeyword == kChanged) {
    int32_t nFlag = 0;
    if (!ParseInteger(value, nFlag)) return 0;
    if (nFlag == 0)
      file.ClearChanged();
    else
      file.SetChanged();
    return 0;
  }
  // As when reading, the general keywords and their positions come first.
  if (nKeyword >= 0 || file.GetType() != CShellFile::kGdx ||
      SelectAttributeKeyword(vectorKeywords, pArgs[0], true) != kData)
    return 0;
  // The source is turned into a matrix before the file is locked, so a source that gives none ends
  // the assignment with the file untouched.
  CNumMatrix matrix;
  if (!TakeSourceMatrix(shell, pSource, matrix)) return rc::kAssignmentFailed;
  int32_t nIndex = -1;
  // Unlike a read, which turns a negative index into 0, a negative number given here goes to
  // WriteVector as it is.
  if (nCount >= 2 && !ParseInteger(pArgs[1], nIndex)) nIndex = -1;
  CItemLockGuard lock(&shell, &file);
  CBinaryVectorFile* pVectors = file.GetBinaryVectorFile();
  return pVectors && pVectors->WriteVector(matrix, nIndex) ? 0 : rc::kIncompatibleAssignment;
}
