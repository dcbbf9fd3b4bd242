#pragma once

// Atom test harness: runs one atom outside any circuit, as an SPU would.
//
//   CAtomHarness h(L"ADD");               // a clone from the registry, or
//   CAtomHarness h(std::make_unique<AddAtom>()->Clone());
//   h.SetConstant(L"B", 2.0);             // a constant input (number or text)
//   h.Feed(L"A").SetScalar(1.0);          // a VALUE input the test writes
//   h.AddItem(L"t", CShell::kTable, &t);  // a shell item the atom may look up
//   auto w = MakeWave(1, 8000.0, samples);  // a WAVE item in memory
//   h.AddItem(L"w", CShellWave::kTypeCode, w.get());  // (spu/wave_test_support.h)
//   ASSERT_TRUE(h.Prepare());             // both preparation steps
//   h.Run(3, [&](int n) { h.Feed(L"A").SetScalar(n); });  // cycles, fed first
//   EXPECT_TRUE(h.RunSteady(100));        // the same, allocating nothing
//   h.Output(L"Y").GetScalar(); h.Error(); h.LogLines(); h.IsDone(); h.Stop();
//
// Run starts the atom when needed and returns the cycles whose Process
// succeeded; it stops early at a failed cycle or once the atom set done.
// A refused Prepare that leaves no error text fails the test.

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell/items/item.h"
#include "platform/memory/allocation_count.h"
#include "spu/atom_registry.h"

class CAtomHarness : public CAtomOwner {
 public:
  explicit CAtomHarness(std::unique_ptr<AtomBase> pAtom) : m_pAtom(std::move(pAtom)) {
    if (m_pAtom) m_pAtom->SetOwner(this);
  }
  explicit CAtomHarness(const wchar_t* pszKeyword) : CAtomHarness(CloneAtom(pszKeyword, nullptr)) {}

  AtomBase& Atom() { return *m_pAtom; }
  bool IsValid() const { return m_pAtom != nullptr; }

  // Inputs, by port name; false for a port the atom does not have.
  bool SetConstant(const wchar_t* pszInput, double value) {
    CSPIn* pInput = m_pAtom->InputByName(pszInput);
    return pInput && pInput->SetConstant(value);
  }
  bool SetConstant(const wchar_t* pszInput, const std::wstring& text) {
    CSPIn* pInput = m_pAtom->InputByName(pszInput);
    return pInput && pInput->SetConstantString(text);
  }
  // The value of a source port connected to the input, made on first use;
  // the test writes it between cycles.
  CShellData& Feed(const wchar_t* pszInput) {
    std::unique_ptr<CSPOut>& pSource = m_sources[pszInput];
    if (!pSource) {
      pSource = std::make_unique<CSPOut>();
      if (CSPIn* pInput = m_pAtom->InputByName(pszInput)) pInput->Connect(pSource.get());
    }
    return pSource->GetValue();
  }
  // A shell item the atom finds through GetShellItem.
  void AddItem(const std::wstring& name, int nType, CItem* pItem) { m_items[name] = {nType, pItem}; }
  // The same for an item the harness keeps until the atom has gone, as the
  // shell keeps an item an atom holds a share of.
  template <class T>
  T* AddOwnedItem(const std::wstring& name, int nType, std::unique_ptr<T> pItem) {
    T* p = pItem.get();
    m_ownedItems.push_back(std::move(pItem));
    AddItem(name, nType, p);
    return p;
  }

  // Both preparation steps.
  bool Prepare() {
    const bool bPrepared = m_pAtom->Prepare() && m_pAtom->Prepare();
    if (!bPrepared && m_strError.empty())
      ADD_FAILURE() << "a refused Prepare of " << testing::PrintToString(std::wstring(m_pAtom->GetKeyword()))
                    << " left no error text";
    return bPrepared;
  }
  int Run(int nCycles, const std::function<void(int)>& feed = nullptr) {
    if (m_pAtom->GetState() == AtomBase::kPrepared) m_pAtom->Start();
    int nDone = 0;
    for (int n = 0; n < nCycles && !m_bDone; ++n) {
      if (feed) feed(n);
      const int64_t nBefore = g_nThreadAllocations;
      const bool bProcessed = m_pAtom->Process();
      m_pAtom->ResumeAfterStep();
      if (n > 0) m_nSteadyAllocations += g_nThreadAllocations - nBefore;
      if (!bProcessed) break;
      ++nDone;
      ++m_nRunCount;
    }
    return nDone;
  }
  // Runs the cycles (fed as by Run) and is true when all were processed and
  // no cycle after the first allocated beyond what the test allows: the
  // growth of an item the atom writes into (nItemAllocations in all) and,
  // with bHistory, a history the atom keeps for the run, growing
  // geometrically (about log2(nCycles) allocations). The feeding itself is
  // not counted. Needs counting_new.h in the test program.
  testing::AssertionResult RunSteady(int nCycles, const std::function<void(int)>& feed = nullptr,
                                     int64_t nItemAllocations = 0, bool bHistory = false) {
    if (!g_bAllocationsCounted) return testing::AssertionFailure() << "the program does not count allocations";
    m_nSteadyAllocations = 0;
    const int nDone = Run(nCycles, feed);
    if (nDone != nCycles) return testing::AssertionFailure() << nDone << " of " << nCycles << " cycles processed";
    const int64_t nAllowed =
        nItemAllocations + (bHistory ? std::bit_width(static_cast<uint32_t>(nCycles)) + 1 : 0);
    if (m_nSteadyAllocations > nAllowed)
      return testing::AssertionFailure() << m_nSteadyAllocations << " allocations after the first cycle, "
                                         << nAllowed << " allowed";
    return testing::AssertionSuccess();
  }
  bool Stop() { return m_pAtom->Stop(); }

  const CShellData& Output(const wchar_t* pszOutput) { return m_pAtom->OutputByName(pszOutput)->GetValue(); }
  const std::wstring& Error() const { return m_strError; }
  // The lines the atom wrote to the log.
  const std::vector<std::wstring>& LogLines() const { return m_log; }
  bool IsDone() const { return m_bDone; }

  // CAtomOwner.
  bool SetError(const wchar_t* pszText) override {
    m_bDone = true;
    if (m_strError.empty()) m_strError = pszText ? pszText : L"atom evaluation failed - no reasen given";
    return false;
  }
  void SetDone() override { m_bDone = true; }
  int32_t GetRunCount(bool bLimit) const override { return bLimit ? 0 : m_nRunCount; }  // no MAXRUN
  CItem* GetShellItem(const std::wstring& name, int nType) const override {
    auto it = m_items.find(name);
    if (it == m_items.end() || (nType != 0 && it->second.first != nType)) return nullptr;
    return it->second.second;
  }
  void WriteLog(const std::wstring& text) override { m_log.push_back(text); }
  // Says stop from the given question on (counted from 1); 0 never.
  bool IsStopping() const override {
    const int asked = ++*m_pStopQuestions;
    return m_nStopFrom > 0 && asked >= m_nStopFrom;
  }
  void StopFromQuestion(int question) { m_nStopFrom = question; }
  int StopQuestions() const { return *m_pStopQuestions; }

 private:
  // Items and sources first: they outlive the atom, whose shares and
  // inputs let go of them when it goes.
  std::vector<std::unique_ptr<CItem>> m_ownedItems;
  std::map<std::wstring, std::unique_ptr<CSPOut>> m_sources;
  std::unique_ptr<AtomBase> m_pAtom;
  std::map<std::wstring, std::pair<int, CItem*>> m_items;
  std::wstring m_strError;
  std::vector<std::wstring> m_log;
  int m_nStopFrom = 0;
  // Asked from a step's threads too; held apart, so that a harness moves.
  std::unique_ptr<std::atomic<int>> m_pStopQuestions = std::make_unique<std::atomic<int>>(0);
  bool m_bDone = false;
  int32_t m_nRunCount = 0;
  int64_t m_nSteadyAllocations = 0;
};
