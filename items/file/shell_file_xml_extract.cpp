// Copying out of an XML FILE item: tables of positions and attributes, and
// a pruned copy of the document in another XML item whose elements name
// their originals by position.

#include <algorithm>

#include "items/file/shell_file.h"
#include "items/file/shell_file_xml_support.h"
#include "items/xml/xml_file.h"

namespace {

using Guard = platform::CriticalSectionLock;

bool IsCopiedAttribute(const std::wstring& name) { return name != L"sort" && !name.empty() && name[0] != L'#'; }

}  // namespace

void CShellFile::ExtractTable(CShellTable& table, const SExtractFields& fields, std::wstring_view tag, int mode,
                              bool onParent, bool recurse, bool byBase, STableLoss& loss) {
  Guard guard(m_guard);
  if (!IsXml()) return;
  SortPending();
  CXmlDocument& document = *m_pDocument;
  GoToLevelStart();
  while (document.FindElement()) {
    if (recurse && EnterLevel(document)) {
      ExtractTable(table, fields, tag, mode, onParent, recurse, byBase, loss);
      document.OutOfElement();
    }
    if (!TagMatches(tag, byBase)) continue;
    ++loss.m_nWalked;
    std::vector<std::wstring> values;
    for (const std::wstring& name : fields.m_names) values.push_back(document.GetAttribute(name));
    auto present = [](const std::wstring& value) { return !value.empty(); };
    if ((mode == 1 && std::none_of(values.begin(), values.end(), present)) ||
        (mode == 2 && !std::all_of(values.begin(), values.end(), present)))
      continue;
    // The row is asked for at the first cell the element gives; once the
    // table has refused one, the elements after it are only counted.
    int row = -1;
    bool gives = false;
    auto write = [&](int field, const std::wstring& text) {
      if (field < 0) return;
      if (!gives) {
        gives = true;
        row = loss.m_rows.AddRow();
      }
      if (row >= 0 && !table.SetCellWrittenText(row, field, text, nullptr)) loss.m_rows.Refused({row, field, text});
    };
    if (fields.m_nPosition >= 0) {
      CXmlCursorKeeper keeper(document);
      bool up = onParent && document.OutOfElement();
      if (!onParent || up) write(fields.m_nPosition, SaveNewPosition());
    }
    write(fields.m_nTag, document.GetNodeName());
    for (size_t n = 0; n < values.size(); ++n)
      if (!values[n].empty()) write(fields.m_fields[n], values[n]);
    // Past the conditions, an element without a cell to give is lost.
    if (!gives && loss.m_nElement == 0) {
      loss.m_nElement = loss.m_nWalked;
      loss.m_strTag = document.GetNodeName();
    }
  }
}

void CShellFile::CollectElementInfo(CShellTable& table, const SExtractFields& fields, bool taggedOnly) {
  Guard guard(m_guard);
  if (!IsXml()) return;
  for (int32_t row = -1; table.NextEntry(row);) {
    if (taggedOnly && !table.IsRowTagged(row)) continue;
    if (!RestorePosition(CellText(table, row, fields.m_nPosition))) continue;
    // A field that refuses a tag or an attribute keeps its cell.
    if (fields.m_nTag >= 0) (void)table.SetCellText(row, fields.m_nTag, m_pDocument->GetNodeName(), nullptr);
    for (size_t n = 0; n < fields.m_names.size(); ++n)
      if (fields.m_fields[n] >= 0)
        (void)table.SetCellWrittenText(row, fields.m_fields[n], m_pDocument->GetAttribute(fields.m_names[n]), nullptr);
  }
}

void CShellFile::CollectAttributeNames(CShellTable& table, const std::vector<int>& fields,
                                       const std::vector<std::wstring>& tags, bool recurse, bool byBase) {
  Guard guard(m_guard);
  if (!IsXml()) return;
  CXmlDocument& document = *m_pDocument;
  GoToLevelStart();
  while (document.FindElement()) {
    if (recurse && EnterLevel(document)) {
      CollectAttributeNames(table, fields, tags, recurse, byBase);
      document.OutOfElement();
    }
    for (size_t i = 0; i < tags.size(); ++i) {
      if (!TagMatches(tags[i], byBase)) continue;
      for (int n = 0;; ++n) {
        std::wstring name = document.GetAttributeName(n);
        if (name.empty()) break;
        int32_t found = -1;
        if (table.FindNextRow(found, false, fields[i], &name, false)) continue;
        int32_t rows = table.GetRowCount(), row = 0;
        while (row < rows && !CellText(table, row, fields[i]).empty()) ++row;
        if (row == rows) row = AppendTableRow(table);
        // A row the table refuses, or a field that refuses the name, leaves
        // the name out and the walk goes on.
        if (row >= 0) (void)table.SetCellText(row, fields[i], name, nullptr);
      }
    }
  }
}

bool CShellFile::RemoveLinkedPositions(CShellFile& other, std::wstring_view attribute) {
  Guard guard(m_guard);
  if (!IsXml() || !other.IsXml() || attribute.empty()) return false;
  if (other.GoToRoot()) {
    do {
      std::wstring name = other.GetAttribute(attribute);
      if (!name.empty()) RemovePosition(name, false);
    } while (other.NextElementInTree());
  }
  return other.SetRoot({});
}

bool CShellFile::ExtractFile(CShellFile* other, std::wstring_view attribute, const std::vector<std::wstring>& tags,
                             const std::vector<int>& flags) {
  Guard guard(m_guard);
  if (!other || attribute.empty() || tags.empty()) return true;
  if (!IsXml() || !other->IsXml() || other == this) return false;
  SortPending();
  CXmlDocument& document = *m_pDocument;
  CXmlCursorKeeper keeper(document);
  RemoveLinkedPositions(*other, attribute);
  if (!GoToRoot() || !other->SetRoot(document.GetNodeName())) return false;
  // Names this item's current element on the other item's current one and
  // copies its attributes.
  auto link = [&]() {
    other->SetElementAttribute(attribute, SaveNewPosition());
    for (int n = 0;; ++n) {
      std::wstring name = document.GetAttributeName(n);
      if (name.empty()) break;
      if (IsCopiedAttribute(name) && name != attribute) other->SetElementAttribute(name, document.GetAttribute(name));
    }
  };
  link();
  // Depth first over this document; the other one follows level by level.
  if (!EnterLevel(document) || !other->GoToFirstChild()) return true;
  other->GoToLevelStart();
  int depth = 0;
  while (true) {
    if (!document.FindElement()) {
      if (depth-- == 0) break;
      document.OutOfElement();
      other->GoToParent();
      continue;
    }
    auto it = std::find(tags.begin(), tags.end(), document.GetNodeName());
    if (it == tags.end()) continue;
    if (!other->AddElement(*it, false)) continue;
    link();
    size_t index = size_t(it - tags.begin());
    if (index < flags.size() && flags[index] > 0 && EnterLevel(document)) {
      other->GoToFirstChild();
      other->GoToLevelStart();
      ++depth;
    }
  }
  return true;
}
