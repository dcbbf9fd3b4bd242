#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/end_cut_line.h"
#include "app/log_echo.h"
#include "items/dde/zeq_dde_server.h"
#include "platform/dde/dde_server_endpoint.h"
#include "platform/ui/gui_platform.h"
#include "platform/ui/one_shot_timer.h"
#include "platform/ui/window.h"
#include "shell/core/master_window_requests.h"

class CShell;
class CShellEnv;
class LogListModel;
class LogListView;
class MasterWidget;
class QEventLoop;
class QWidget;

// The program's one top-level window: starts the interpreter, shows the log,
// carries the menu bar the master macro defines and relays window events to
// the master shell. The program lives as long as its modal loop.
class MasterDialog : public platform::Window {
 public:
  static constexpr uint32_t kFirstMenuId = 1100;
  static constexpr uint32_t kLastMenuId = 1199;
  static constexpr size_t kMaxLogLines = 500;

  // `commandLine` is the program's arguments joined as one text. The log
  // list is left out when `bLogList` is false (by default when windows
  // cannot be seen): the window then keeps its last lines without it, and
  // makes its Qt window only when something asks for it.
  explicit MasterDialog(std::wstring commandLine, bool bLogList = !platform::IsHeadless());
  ~MasterDialog() override;

  // Runs start-up, then the program's loop until the dialog ends; the
  // dialog's result (1 after the last shell, 2 after a start-up failure).
  int DoModal();
  // Start-up; false when it ended the dialog.
  bool OnInitDialog();
  // The last step of start-up: the master shell, sent the command line;
  // false when it ended the dialog, saying why on standard error.
  bool StartMasterShell();

  // What the user does to the window, relayed to the master shell: a menu
  // bar item (by its id), a system command (true when the window should
  // carry it out itself), the close box, files dropped on the window.
  void OnMenuCommand(uint32_t id);
  bool OnSysCommand(uintptr_t command);
  void OnCloseBox();
  void OnDropFiles(const std::vector<std::wstring>& paths);
  // Ends the program when no shell is left.
  void OnClose();
  // Ends the program at a signal (SIGTERM, SIGINT, SIGHUP) as its own end
  // does: every shell is told to end, the programs shells wait for get the
  // signal, and the last shell to end closes the program; the exit status
  // is 128 + the signal's number.
  void EndBySignal(int signal);
  // What the window shows, for threads that ask (SendRequest of a
  // FactsRequest); the geometry is the normal position's.
  struct SFacts {
    bool bEnabled = false;
    bool bVisible = false;
    bool bMinimized = false;
    bool bMaximized = false;
    bool bActive = false;
    int32_t nLeft = 0, nTop = 0, nWidth = 0, nHeight = 0;
    std::wstring strTitle;
  };
  using FactsRequest = platform::TypedRequest<SFacts>;

  // Takes the master_window requests of shells, and answers FactsRequest.
  void OnRequest(platform::WindowRequest& request) override;

  // "MASTERSHELL " and the command line with double quotes made apostrophes
  // (those escaped by a backquote stay).
  static std::wstring BuildMasterCommand(const std::wstring& commandLine);

  void ShowWindow(const master_window::SShow& request);
  // The Qt window (made now if it was not yet), and changes to it that are
  // the program's, not the user's (they are not relayed to the master
  // shell). GUI thread only.
  QWidget* GetWidget();
  void ChangeWindow(const std::function<void(QWidget&)>& change);

  // State, for the window's own widgets and for tests.
  CShellEnv* GetEnvironment() const { return m_pEnv.get(); }
  std::vector<std::wstring> GetLogLines() const;
  bool HasMenuBar() const { return m_bMenuBar; }
  bool IsEnded() const { return m_nResult != 0; }
  int GetResult() const { return m_nResult; }
  // The program's exit status: the master shell's last result when it is a
  // whole number from 0 to 255, else 0; 1 after a start-up failure, when a
  // sound file's last writes failed at the end, or, where the result was 0,
  // when log lines were dropped or could not be written (standard output,
  // the log file); 128 + n after signal n.
  int GetExitStatus() const { return m_nExitStatus; }
  // Lets a caller (tests, embedding code) provide the environment before start-up.
  void SetEnvironment(std::unique_ptr<CShellEnv> env);
  void SetStarted(bool started) { m_bStarted = started; }

 private:
  struct PopupItem {
    std::wstring text;
    uint32_t flags;  // bit 0 enabled, bit 1 checked
  };
  struct Popup {
    std::wstring title;
    std::vector<PopupItem> items;
  };

  // Takes the request as OnRequest does, memory permitting.
  void Take(platform::WindowRequest& request);
  // Inside a catch block: a request that memory could not hold is dropped
  // and counted (anything else is rethrown); TellDropped says how many were
  // once memory allows.
  void DropRequest(platform::WindowRequest& request);
  void TellDropped();
  // One handler for each kind of request.
  void Handle(master_window::SLogLine& request);
  void Handle(master_window::SClearLog& request);
  void Handle(master_window::SClose& request);
  void Handle(master_window::SShow& request);
  void Handle(master_window::SHide& request);
  void Handle(master_window::SAddPopup& request);
  void Handle(master_window::SMenuBar& request);
  void Handle(master_window::SLogFile& request);
  void StartDdeServer();
  void BuildMenuBar();
  void RemoveMenuBar();
  // The log file and the echo take the lines of a frame at once; where
  // memory cannot hold the timer of that frame, they take them now.
  void FlushLogSoon();
  // false where the log file or the echo failed.
  bool FlushLog();
  void CloseLogFile();
  // A log file that cannot take the log is given up, and said so once.
  void GiveUpLogFile(const char* pszProblem, int nError);
  // Tells a failed write or flush of the log's copy on standard output;
  // whether there was one.
  bool TellEchoFailure();
  // The last of the log at the end: what was dropped said, the log file
  // closed, standard output flushed, each failure told.
  void EndLog();
  MasterWidget& Widget();
  void EndDialog(int result);
  bool Echoes() const;
  // The end-cut step at the bound: the statements under way read, and
  // what the program's own end waited for.
  void ReadAtBound();
  // The end-cut step: the statements that did not stop (or what the end
  // waited for) and the files whose writes it stops named on standard
  // error and in the log, whose buffered lines it writes.
  void CutShort();
  void LeaveEndCut();
  CShell* FindMasterShell() const;
  void PostToMasterShell(uint32_t message, uintptr_t wParam);

  friend class MasterWidget;

  std::wstring m_strCommandLine;
  platform::DdeServerEndpoint m_ddeEndpoint;  // outlives the server that speaks through it
  CZeqDDEServer m_ddeServer;
  bool m_bStarted = false;
  bool m_bReady = true;
  std::unique_ptr<CShellEnv> m_pEnv;
  std::vector<Popup> m_popups;
  bool m_bMenuBar = false;
  FILE* m_pLogFile = nullptr;
  std::string m_strLogFile;  // its name as given, for the line saying it failed
  bool m_bLogCut = false;  // lines dropped or not written: the run did not go as its status says
  size_t m_nDroppedLines = 0;     // log lines memory could not hold, not yet told
  int64_t m_nLinesLost = 0;       // log lines memory could not hold, told or not
  size_t m_nDroppedRequests = 0;  // other requests
  LogEcho m_logEcho{stdout};  // batch runs: the log on standard output
  platform::OneShotTimer m_logFlushTimer;
  int m_nResult = 0;
  int m_nExitStatus = 0;
  bool m_bClosing = false;
  int m_nEndSignal = 0;
  std::wstring m_strFirstShell;   // the name of the shell that runs MASTERSHELL
  std::wstring m_strFirstResult;  // its RESULT, last seen
  std::unique_ptr<LogListModel> m_pLogLines;  // outlives the list that shows it
  bool m_bLogList;
  bool m_bShown = false;  // the modal loop has shown the window
  std::unique_ptr<MasterWidget> m_pWidget;  // none until needed, without a list
  LogListView* m_pLogList = nullptr;  // none without a list
  QEventLoop* m_pLoop = nullptr;
  // The end-cut steps, while the master loop runs, until the end is the
  // program's own.
  int m_nBoundStep = -1;
  int m_nEndCutStep = -1;
  // What the program's own end waits for, as it goes; the end cut reads it.
  std::atomic<const char*> m_pszEndWaitsFor{"the window's thread to take the signal"};
  SEndCutReading m_atBound;  // the end cut's thread only
};
