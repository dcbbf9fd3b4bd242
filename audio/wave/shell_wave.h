#pragma once

#include <atomic>
#include <memory>

#include "audio/streams/wave_stream.h"
#include "shell/items/item.h"
#include "shell/items/item_kind_registry.h"

class CShell;

// A WAVE item: the shell that made it and its stream (owned; none for an
// item made without one).
class CShellWave : public CItem {
 public:
  static constexpr int kTypeCode = 9;

  CShellWave(CShell* shell, std::unique_ptr<CWaveStream> stream) : m_pShell(shell), m_pStream(std::move(stream)) {}

  // The kind's registration: NEW WAVE, names "W#...", a source of
  // assignments.
  static SItemKind Kind();

  CShell* GetShell() const { return m_pShell; }
  // The stream when type is 0 or the stream's type; null otherwise.
  CWaveStream* GetStream(int type = 0) const {
    return m_pStream && (type == 0 || m_pStream->GetType() == type) ? m_pStream.get() : nullptr;
  }

  // Readers from other threads (signal atoms of SPU circuits) hold the item
  // for as long as they may open cursors on its stream.
  void AddReader() { ++m_nReaders; }
  void RemoveReader() { --m_nReaders; }
  int GetReaders() const { return m_nReaders; }
  // True when no reader holds the item and nobody uses its stream (a
  // cursor, a copy stream built on it), so that it may be deleted.
  bool CanRelease() const { return m_nReaders == 0 && (!m_pStream || m_pStream->IsUnused()); }

  // The item's face towards its shell (wave_item.cpp).
  int GetTypeCode() const override { return kTypeCode; }
  int32_t RunCommand(CShell& shell, std::span<const CommandWord> words, std::span<const OptionEntry> options) override;
  void AppendAttribute(CShell& shell, const std::vector<std::wstring>& args, std::wstring& text) override;
  int32_t AssignWhole(CShell& shell, SItemNode& self, SItemNode* pSource, const std::wstring& value) override;
  int32_t AssignElements(CShell& shell, SItemNode& self, const std::vector<std::wstring>& args, SItemNode* pSource,
                         const std::wstring& value) override;
  bool ReadSourceMatrix(CNumMatrix& matrix) override;
  // 375 while readers or stream users hold the item.
  int CheckDeletion(CShell& shell) override;

 private:
  CShell* m_pShell;
  std::unique_ptr<CWaveStream> m_pStream;
  std::atomic<int> m_nReaders{0};
};
