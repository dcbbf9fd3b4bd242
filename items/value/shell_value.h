#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "shell/core/shell_port_relay.h"
#include "shell/items/item.h"
#include "shell/values/sp_in.h"
#include "shell/values/sp_out.h"
#include "shell/values/timed_port.h"

class CShell;
class CNumMatrix;
class CShellData;
class CTableNumberReader;

// The VALUE item: a named tagged value that its shell publishes through an
// output port, that may follow another output through its input port, and
// that can give its shell TIMER messages. It lives in its shell's thread
// only; the value itself sits in the output port, whose lock orders the
// item's writes with readers in other threads.
class CShellValue : public CItem, public CTimedPort {
 public:
  static constexpr int kTypeCode = 5;

  // Milliseconds of a free-running 32-bit clock.
  using TickSource = uint32_t (*)();

  CShellValue(CShell* pShell, bool bStartTimer, int32_t nInterval, int32_t nTimeout, bool bDataOnly);
  ~CShellValue() override;

  CShell* GetShell() const { return m_pShell; }
  CSPIn& GetInput() { return m_input; }
  CSPOut& GetOutput() { return m_output; }
  bool IsDataOnly() const { return m_bDataOnly; }
  void SetDataOnly(bool bOn) { m_bDataOnly = bOn; }
  int32_t GetInterval() const { return m_nInterval; }
  void SetInterval(int32_t nInterval) { m_nInterval = nInterval; }
  int32_t GetTimeout() const { return m_nTimeout; }
  void SetTimeout(int32_t nTimeout) { m_nTimeout = nTimeout; }
  bool IsTimerRunning() const { return m_nTimerId != 0; }
  uint32_t GetTimerId() const { return m_nTimerId; }
  uint32_t Now() const { return m_pNow(); }
  // Replaces the clock (tests).
  void SetTickSource(TickSource pNow) { m_pNow = pNow; }

  // Locks the output for writing (none in synchronous mode); with bRefresh a
  // connected, not synchronously linked input first copies its source in.
  CShellData* LockData(bool bRefresh);
  // Unlocks the output; with bNotify its subscribers hear of new data.
  void UnlockData(bool bNotify);
  bool IsLocked() const { return m_pLocked != nullptr; }

  // Restarts (bOn and a positive interval) or stops the thread timer; true
  // when a timer runs afterwards.
  bool SetTimer(bool bOn) override;
  // Id 0: 1 when a timer runs. The item's own id: 1 (the time-out may stop
  // the timer, this tick still counts). Any other id: 0.
  int OnTimer(uint32_t nTimerId);
  uint32_t GetElapsed(bool bUpToLastTick) const;

  // A port message (SYNC or DATA) for an input; false when the input is
  // not this item's. A data message that brought nothing new gets id 0.
  bool OnPortMessage(CSPIn* pInput, uint32_t& nMessage, uintptr_t nParam) override;

  // The writers; each returns a return code. Index texts: row, then column
  // (absent or "*" for all).
  // Kind 0 string, 1 number, 2 vector (count [fill]), 3 matrix (rows
  // columns [fill]); refused while anything follows the output.
  int SetFromArguments(std::span<const std::wstring> words, int nKind);
  int SetText(std::span<const std::wstring> indexes, const std::wstring* pText, bool bNotify);
  int SetElements(std::span<const std::wstring> indexes, const CNumMatrix& matrix, bool bNotify);
  int SetFromTable(std::span<const std::wstring> indexes, const CTableNumberReader* pTable, bool bNotify);
  int SetFromData(std::span<const std::wstring> indexes, const CShellData& source, bool bNotify);

  // The item as the shell sees it: SET commands, attributes, its row count
  // and value text, its output port (whatever port name is given),
  // assignments and timer ticks.
  int GetTypeCode() const override { return kTypeCode; }
  int32_t RunCommand(CShell& shell, std::span<const CommandWord> words, std::span<const OptionEntry> options) override;
  void AppendAttribute(CShell& shell, const std::vector<std::wstring>& args, std::wstring& text) override;
  std::wstring GetCountText() override;
  bool GetValueText(std::wstring& text) override;
  CSPOut* GetOutPort(const std::wstring_view* pPort, bool* pSpu) override;
  int32_t AssignWhole(CShell& shell, SItemNode& self, SItemNode* pSource, const std::wstring& value) override;
  int32_t AssignElements(CShell& shell, SItemNode& self, const std::vector<std::wstring>& args, SItemNode* pSource,
                         const std::wstring& value) override;
  bool ClaimTimer(uint32_t nTimerId, uintptr_t* pElapsed) override;

 private:
  // Copies the input's data into the locked output.
  void TakeInputData();
  int WriteElements(CShellData& value, std::span<const std::wstring> indexes, const CNumMatrix& matrix);

  CShell* m_pShell;
  uint32_t m_nTimerId = 0;
  uint32_t m_nStartTick = 0;
  uint32_t m_nLastTick = 0;
  CShellData* m_pLocked = nullptr;
  int32_t m_nInterval;
  int32_t m_nTimeout;
  std::optional<CShellPortRelay> m_relay;  // the input's owner: outlives it
  CSPIn m_input;
  CSPOut m_output;
  bool m_bDataOnly;
  TickSource m_pNow;
};
