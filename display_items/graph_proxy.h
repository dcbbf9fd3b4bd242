#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "display_items/graph_requests.h"
#include "display_items/window_proxy.h"

class CShellTable;
class CSPIn;
class CSPOut;
class SSPFunctionParams;
class SSPGraphSettings;
class SMetaSegmentInfo;
struct SPictureFileError;

// A shell thread's hand on a graph window for one item command. The
// settings edit copy is fetched at most once and committed when the proxy
// ends (applied when the proxy was marked modified).
class CGraphProxy : public CWindowProxy {
 public:
  explicit CGraphProxy(platform::WindowHandle hWnd) : CWindowProxy(hWnd) {}
  ~CGraphProxy() override;

  // The graph's settings edit copy, which the shell edits until the commit.
  SSPGraphSettings* GetSettings();
  // Adds the inputs "X", "Y0" .. "Y<count-1>"; false for a count below 1.
  bool AddAxisInputs(int32_t count);
  int32_t GetYInputCount();
  CSPIn* GetXInput();
  CSPIn* GetYInput(int32_t i);
  CSPOut* GetOutputByName(const std::wstring& name);
  // A plot of the kind for input "Y<i>"; XY, spectrogram and waterfall plots
  // also read the input "X". False when the graph made none (no window, or
  // a kind it does not know).
  bool CreatePlot(int32_t i, int32_t type);
  // The function parameters of the plot "Y<i>" in the settings edit copy.
  SSPFunctionParams* GetYFunctionParams(int32_t i);
  // The title from the first word, or the first two on two lines; with
  // send also shown at once.
  bool SetTitle(std::span<const CommandWord> words, bool send);
  void ClearPopup();
  void SetPopupItems(std::span<const CommandWord> words);
  // The first column of every row, until a row has no text.
  void SetPopupItemsFromTable(const CShellTable& table);
  void SetPopupItemStates(std::span<const CommandWord> words, std::span<const OptionEntry> options);

  // One printed page of the graph's picture in a picture mode (0 screen, 1
  // printer colours) on the printer of the print settings; the owning shell
  // hears STOP once it is printed. False when the window did not answer.
  bool PrintOnPrinter(int32_t pictureMode);
  // The print dialog for the graph's picture, in the GUI thread; when
  // confirmed, one page on the printer chosen there (the owner then hears
  // STOP). False when cancelled, always so without a display.
  bool PrintWithDialog(int32_t pictureMode);
  // The Print keyword (arguments from word 2 on), after storing the options
  // in the print settings: copies the picture to the clipboard, saves it to
  // a file, prints it (PRINTER), or lets the print dialog decide (no word).
  // False when copying or saving failed or the dialog was cancelled; a
  // picture file that could not be written fills pError.
  bool PrintOrCopy(std::span<const CommandWord> arguments, std::span<const OptionEntry> options,
                   SPictureFileError* pError = nullptr);
  // Cursor 1 or 2 of every view at once (move mode as the request says);
  // returns once view 1's cursor state is out on "Cursors".
  void SetCursorPosition(int32_t cursor, double x, double y, int32_t mode);
  void ShowPlayCursor(double x, double y);
  void HidePlayCursor();
  // Marks in every view.
  void AddSegment(const std::wstring& text, double x1, double x2, double y, uint32_t style);
  void ClearSegments();
  void AddMarker(const std::wstring& text, double x, double y, uint32_t style);
  // Adds or updates a meta segment; none only repaints the graph.
  void AddMetaSegment(const SMetaSegmentInfo* pInfo, bool repaint);
  // An empty name removes every meta segment.
  void RemoveMetaSegment(const std::wstring& name);
  // Without a record: index becomes the number of meta segments. With one:
  // the meta segment at index, or for a negative index the one of the
  // record's name (index becomes its position), is copied into the record.
  // False when nothing was copied.
  bool GetMetaSegment(SMetaSegmentInfo* pInfo, int32_t& index);

 private:
  template <class Request>
  bool Send(Request& request) {
    return CWindowProxy::Send<graph_req::Request>(request);
  }

  // Shared with the graph: valid while the proxy lives, even when the
  // graph goes or another shell commits first.
  std::shared_ptr<SSPGraphSettings> m_pSettings;
};
