#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dde/dde_client_conversation.h"
#include "shell/items/item.h"
#include "shell/items/link_item_views.h"
#include "shell/items/shell_item.h"

class CShellTable;

// A DDECONV item: a macro's client conversation with a DDE server. Its
// transactions run in its shell's thread and wait for the server at most
// their time-out; advise data and the server's end arrive as messages of
// the shell, which update the item before the macro sees them.
class CShellDDEConv : public CItem, public CShellItem, public CDdeConvView, public platform::DdeClientListener {
 public:
  static constexpr int kTypeCode = 11;
  // Format indexes, as SET and the attributes name them.
  enum Format : int32_t { kText = 0, kXlTable = 1, kCsv = 2, kUnicodeText = 3 };

  struct SAdvise {
    std::wstring m_strItem;
    int32_t m_nFormat = kText;
    std::wstring m_strTarget;  // variable or TABLE item of a hot link; empty for a warm one
    bool m_bWidthNamed = false;  // the log named an XlTable of another width than the target's
    uint64_t m_nId = 0;  // the loop's identity, which the updates sent for it carry
    int32_t m_nQueued = 0;  // its updates posted to the shell and not yet taken
  };

  explicit CShellDDEConv(CShell* shell);
  ~CShellDDEConv() override;

  // False, with the reason in `failure` (which names service and topic)
  // where the service did not answer.
  bool Connect(const std::wstring& service, const std::wstring& topic, std::wstring& failure);
  bool Disconnect();
  bool ClearConversation();
  bool Poke(const std::wstring& item, int32_t format, const std::string& data);
  bool Execute(const std::wstring& command);
  // The statement's code, with the reason in `failure`: the transaction
  // failed or brought XlTable data that are no XlTable (the table then kept
  // as it was), or memory refused a row of the table (the rows before it
  // kept).
  int32_t Request(const std::wstring& item, int32_t format, const std::wstring& target, uint32_t timeout,
               std::wstring& failure);
  // mode 1 hot, 0 warm. The item's loops on one item name (in any case)
  // and format share one loop of the partner; where the partner cannot
  // keep one behind them, they end, and the log names them.
  bool Advise(const std::wstring& item, int32_t format, const std::wstring& target, int mode);
  // Stops the first loop with exactly that name; an empty name stops
  // every loop, first to last. The updates still queued for the loops it
  // stops are dropped as they are taken, and the log counts them once the
  // last is.
  bool StopAdvise(const std::wstring& item);
  // The first entry with exactly that item name, or -1.
  int32_t FindAdvise(const std::wstring& item) const;
  // Why the last operation that failed did: the conversation's reason, or
  // that there is no conversation.
  std::wstring GetFailure() const;

  // CItem
  int GetTypeCode() const override { return kTypeCode; }
  int32_t RunCommand(CShell& shell, std::span<const CommandWord> words, std::span<const OptionEntry> options) override;
  void AppendAttribute(CShell& shell, const std::vector<std::wstring>& args, std::wstring& text) override;
  void Destroy(CShell& shell) override { ReleaseFrom(shell); }
  bool OnMessage(CShell& shell, const platform::ThreadMessage& msg) override;
  void Describe(std::wstring& text) override;

  // CDdeConvView
  std::wstring GetService() const override { return m_strService; }
  std::wstring GetTopic() const override { return m_strTopic; }
  std::wstring GetFormats() const override { return m_strFormats; }
  int32_t GetAdviseCount() const override { return static_cast<int32_t>(m_advises.size()); }
  bool GetAdvise(int32_t n, CDdeConvView::SAdvise& advise) const override;
  int32_t FindLoop(uint64_t loop) const override;

 private:
  // Called in the GUI thread: posts to the shell.
  void OnAdviseData(const std::wstring& item, const std::wstring& format, bool hasData,
                    const std::string& data) override;
  void OnDisconnected() override;
  // Stores what an advise loop brought into the target of entry n (-1:
  // none, nothing stored).
  void StoreAdviseData(int32_t n, bool hasData, const std::string& data);
  // Stores received bytes by format into a variable or a TABLE item; the
  // log names the first table cell not stored as the data wrote it, and an
  // XlTable of another width than the table, once per advise loop (`loop`;
  // null for a request). False, the table kept as it was and the log
  // naming them, for XlTable data that are no XlTable. Its code, the reason
  // in `failure`, as for Request.
  int32_t Store(int32_t format, const std::wstring& item, const std::wstring& target, const std::string& data,
                SAdvise* loop, std::wstring& failure);
  CShell* Owner() const { return GetShell(); }
  // Logs what a change of the loops on the item and format did to the
  // partner's loop beyond itself, and drops the entries it ended (not the
  // loop `kept`, the one just asked for).
  void OnLoopChange(const std::wstring& item, int32_t format,
                    const platform::DdeClientConversation::LoopChange& change, uint64_t kept = 0);
  // The identities of the loops an update of the item in the format feeds,
  // those spelled as the update first, each counted as queued; from any
  // thread.
  std::vector<uint64_t> QueueUpdate(const std::wstring& item, int32_t format);
  // The entry of the loop an update was sent for, the update no longer
  // counted as queued (taken by the shell, or never posted); -1 for a loop
  // that has ended, where the last update queued for the loops a
  // STOPADVISE stopped logs how many were dropped. From any thread.
  int32_t TakeUpdate(uint64_t loop);

  // The updates still queued for the loops one STOPADVISE stopped.
  struct SStopped {
    std::wstring m_strCommand;  // the STOPADVISE as the log names it
    bool m_bAll = false;  // it stopped every loop
    int32_t m_nQueued = 0;
    int32_t m_nDropped = 0;
  };
  struct SStoppedLoop {
    int32_t m_nQueued = 0;
    std::shared_ptr<SStopped> m_pStop;
  };

  std::unique_ptr<platform::DdeClientConversation> m_pConversation;  // none when not connected
  std::wstring m_strService;
  std::wstring m_strTopic;
  std::wstring m_strFormats;
  std::vector<SAdvise> m_advises;
  std::map<uint64_t, SStoppedLoop> m_stopped;  // by the identity of a loop stopped
  uint64_t m_nLastLoop = 0;
  // Taken by the shell's thread to change the entries, and by both threads
  // to count the updates queued for them.
  mutable std::mutex m_advisesLock;
};

// The format name a conversation uses for a format index.
const wchar_t* DdeFormatName(int32_t format);
// The format index of a name (case-insensitive), or -1.
int32_t DdeFormatIndex(const std::wstring& name);
