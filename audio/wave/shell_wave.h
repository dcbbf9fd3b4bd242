#pragma once

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "audio/streams/wave_stream.h"
#include "shell/items/item.h"
#include "shell/items/item_kind_registry.h"

class CAudioDevice;
class CChannelMap;
class CShell;
class CTimedPort;

// A WAVE item: the shell that made it and its stream (none for an item made
// without one). The item holds the stream with those that read it later (a
// sequence's Wave segment), so the stream outlives whichever goes first.
class CShellWave : public CItem {
 public:
  static constexpr int kTypeCode = 9;

  CShellWave(CShell* shell, std::unique_ptr<CWaveStream> stream) : m_pShell(shell), m_pStream(std::move(stream)) {}
  // Stops a device that still plays or records the stream.
  ~CShellWave() override;

  // The kind's registration: NEW WAVE, names "W#...", a source of
  // assignments.
  static SItemKind Kind();

  CShell* GetShell() const { return m_pShell; }
  // The stream when type is 0 or the stream's type; null otherwise.
  CWaveStream* GetStream(int type = 0) const {
    return m_pStream && (type == 0 || m_pStream->GetType() == type) ? m_pStream.get() : nullptr;
  }
  const std::shared_ptr<CWaveStream>& ShareStream() const { return m_pStream; }

  // Readers from other threads (signal atoms of SPU circuits) hold the item
  // for as long as they may open cursors on its stream. A reader that may
  // outlive the item (its circuit goes after it when the shell ends) holds
  // a share of the count and of the stream instead.
  void AddReader() { ++*m_pReaders; }
  void RemoveReader() { --*m_pReaders; }
  int GetReaders() const { return *m_pReaders; }
  const std::shared_ptr<std::atomic<int>>& ShareReaders() const { return m_pReaders; }
  // True when no reader holds the item and nobody uses its stream (a
  // cursor, a copy stream built on it), so that it may be deleted.
  bool CanRelease() const { return *m_pReaders == 0 && (!m_pStream || m_pStream->IsUnused()); }

  // Plays (access 0x1000) or records (0x3000) the stream on the selected
  // device; the transfer runs in the device's thread and its end comes back
  // to the shell as STOP (done) or EXIT (stopped or failed). A return code:
  // 0, 1 when the buffers cannot be had, 7 when a device is in use already
  // or none accepts the request; `why` then says which.
  int OpenDevice(int flags, int begin, int end, int bufferCount, int bufferFrames, CTimedPort* timer,
                 const CChannelMap* map, float gain, std::wstring& why);
  // Asks the device to stop; its end message follows.
  void StopDevice();
  CAudioDevice* GetDevice() const { return m_pDevice; }
  // The code of the write that ended the last recording (0: none failed),
  // known from its end message on; the attributes RC and EMSG.
  int GetEndError() const { return m_nEndError; }
  // True the first time the item reports a mistake of this key: a fallback
  // that a macro reads in a loop is named once in a run.
  bool FirstReport(std::wstring key) { return m_reported.insert(std::move(key)).second; }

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
  // Lets the device go when its end message arrives.
  bool OnMessage(CShell& shell, const platform::ThreadMessage& msg) override;

 private:
  // The environment deletes the device: nothing else uses it.
  void ReleaseDevice();

  CShell* m_pShell;
  std::shared_ptr<CWaveStream> m_pStream;
  std::shared_ptr<std::atomic<int>> m_pReaders = std::make_shared<std::atomic<int>>(0);
  CAudioDevice* m_pDevice = nullptr;  // owned by the environment while it plays or records
  int m_nEndError = 0;
  std::set<std::wstring> m_reported;
};
