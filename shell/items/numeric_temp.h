#pragma once

#include <utility>

#include "shell/core/return_codes.h"
#include "shell/items/item.h"
#include "shell/items/item_kind_registry.h"
#include "shell/values/num_matrix.h"

// A numeric temporary: the matrix an expression left behind, named "N#..."
// and swept after the statement that made it. It has no attributes and no
// type name, and refuses item commands as an unsupported kind (261).
class CNumericTemp : public CItem {
 public:
  static constexpr int kTypeCode = 14;

  explicit CNumericTemp(CNumMatrix matrix) : m_matrix(std::move(matrix)) {}

  static SItemKind Kind() { return {kTypeCode, nullptr, L"N", nullptr, SItemKind::kSource}; }

  // The matrix of an item that is a numeric temporary; none otherwise.
  static CNumMatrix* MatrixOf(CItem* pItem) {
    return pItem && pItem->GetTypeCode() == kTypeCode ? &static_cast<CNumericTemp*>(pItem)->m_matrix : nullptr;
  }

  int GetTypeCode() const override { return kTypeCode; }
  int32_t RunCommand(CShell&, std::span<const CommandWord>, std::span<const OptionEntry>) override {
    return rc::kUnsupportedItemType;
  }
  CNumMatrix& GetMatrix() { return m_matrix; }

 private:

  CNumMatrix m_matrix;
};
