#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "library/eval/eval_resolver.h"
#include "shell/core/key_compare.h"
#include "shell/core/named_list.h"
#include "shell/values/num_matrix.h"

// A resolver over plain maps, for tests and benchmarks: tables (with an
// item node each), temporaries and ports. An operand that is empty stands
// for one whose load fails.
class CFakeEvalResolver : public CEvalResolver {
 public:
  enum class EKind { kTable, kTemporary, kPort };

  void Set(const std::wstring& name, EKind kind, CNumMatrix value) {
    SOperand& operand = m_operands[Folded(name)];
    operand.m_eKind = kind;
    operand.m_Value = std::move(value);
    if (kind == EKind::kTable && !operand.m_pNode) operand.m_pNode = m_nodes.Add(name.c_str(), &operand, 0);
  }
  const CNumMatrix& Get(const std::wstring& name) const { return m_operands.at(Folded(name)).m_Value; }

  bool LoadOperand(std::wstring_view name, CNumMatrix& value, SItemNode** tableNode) override {
    m_strLastLookup = name;
    auto it = m_operands.find(Folded(std::wstring(name)));
    if (it == m_operands.end() || !it->second.m_Value.IsValid()) return false;
    value = it->second.m_Value;
    if (it->second.m_eKind == EKind::kTable) *tableNode = it->second.m_pNode;
    return true;
  }

  int32_t WriteBackTable(SItemNode* tableNode, const CNumMatrix& value) override {
    if (m_nWriteBackCode != 0) return m_nWriteBackCode;
    static_cast<SOperand*>(tableNode->m_pValue)->m_Value = value;
    ++m_nWriteBacks;
    return 0;
  }

  void WriteLog(const std::wstring& text) override { m_log.push_back(text); }
  std::wstring TempFolder() const override { return m_strTempFolder; }
  // Says stop from the given question on (counted from 1); 0 never.
  bool IsStopping() const override {
    if (m_onStopQuestion) m_onStopQuestion();
    const int asked = ++m_nStopQuestions;
    return m_nStopFrom > 0 && asked >= m_nStopFrom;
  }
  const CShell* GetShell() const override { return nullptr; }
  void ReportInternalError(const std::wstring& text) override { m_reports.push_back(text); }

  std::wstring m_strLastLookup;  // the last name asked for
  std::vector<std::wstring> m_reports;
  std::vector<std::wstring> m_log;   // the lines written to the log
  std::wstring m_strTempFolder = L"/tmp";
  int m_nWriteBacks = 0;
  int32_t m_nWriteBackCode = 0;  // what a write-back answers; 0 writes
  int m_nStopFrom = 0;
  mutable std::atomic<int> m_nStopQuestions{0};  // asked from the threads of a function too
  std::function<void()> m_onStopQuestion;         // called at every question, from the thread asking

 private:
  // A table operand stands in the node list as an item of its own.
  struct SOperand : CItem {
    int GetTypeCode() const override { return 2; }
    EKind m_eKind = EKind::kTemporary;
    CNumMatrix m_Value;
    SItemNode* m_pNode = nullptr;
  };
  static std::wstring Folded(std::wstring name) {
    for (wchar_t& c : name) c = FoldCase(c);
    return name;
  }

  std::map<std::wstring, SOperand> m_operands;
  TNamedList<CItem> m_nodes{true};
};

// A vector (one element: a scalar) of the given values.
inline CNumMatrix MakeVector(std::initializer_list<double> values) {
  CNumMatrix matrix(static_cast<int>(values.size()), 1);
  int k = 0;
  for (double value : values) *matrix.GetElementPtr(k++, 0) = value;
  return matrix;
}
