#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "display_items/display_requests.h"
#include "display_items/window_proxy.h"

class CShellTable;
struct SGraphAppearance;
struct SDisplayLayout;
struct SPictureFileError;

// A shell thread's hand on a display window for one item command. The
// layout and appearance edit copies are fetched at most once and committed
// when the proxy ends (applied when the proxy was marked modified). Every
// operation of a proxy for no window, or for a window that is gone, does
// nothing and answers 0, false or null.
class CDisplayProxy : public CWindowProxy {
 public:
  explicit CDisplayProxy(platform::WindowHandle hDisplay) : CWindowProxy(hDisplay) {}
  ~CDisplayProxy() override;

  // The edit copies, which the shell edits until the commit.
  SDisplayLayout* GetLayout();
  // GetLayout, and the commit at the end applies it.
  SDisplayLayout* ModifyLayout();
  SGraphAppearance* GetAppearance();
  // Commits the copies fetched so far: apply makes them take effect now,
  // else they wait in the display for a later commit.
  bool CommitEdits(bool apply);

  // A graph in the cell position (pane 0 or 1 of a two-pane cell) with the
  // inputs "X", "Y0" .. "Y<yInputs-1>" and the kind word; its messages name
  // pSender (the GRAPH item). 0 when the display refuses the place.
  platform::WindowHandle NewGraph(int32_t yInputs, uint32_t kindWord, int32_t cell, int32_t pane,
                                  uint32_t creationFlags, const void* pSender);
  // Removes the graph from its cell and destroys it.
  int32_t RemoveGraph(platform::WindowHandle hGraph);
  // The graph windows' sizes per cell, as the display has laid them out.
  display_req::SMeasureCells MeasureCells();
  // With a graph, makes it the active one first; the active graph (0 none).
  platform::WindowHandle ActivateGraph(platform::WindowHandle hGraph = 0);

  // Mode 0 hidden and disabled, 1 hidden and enabled, 2 shown and
  // disabled, 3 shown and enabled; others do nothing.
  void ShowAndEnable(int32_t mode, bool foreground);
  // Mode 0 minimised, 1 restored, 2 maximised, 3 shown; others do nothing.
  void SetShowState(int32_t mode);
  // A display without caption (type 2) keeps the empty one.
  void SetCaption(const std::wstring& text);
  int32_t Center();
  // x, y, width, height from the words; a word missing, not a number, or
  // (width, height) below 20 keeps the current value. Nothing without words.
  void SetPositionFromArgs(std::span<const CommandWord> words);
  // The window's normal rectangle (x, y, width, height): set sends it, else
  // it is read into `rect`.
  bool Placement(std::array<int32_t, 4>& rect, bool set);

  // Buttons 4001-4099 are commands, 0 separators; 1 made, 0 not.
  int32_t CreateToolBar(int32_t id, const std::wstring& name, std::span<const int32_t> buttons);
  void ShowToolBar(int32_t id, bool show);
  // -1 leaves each state as it is, 0 clears it, 1 sets it.
  int32_t SetToolBarButton(int32_t command, int32_t enable, int32_t check, int32_t checkStyle);
  void DestroyToolBar(int32_t id);

  // One more popup of the menu bar, titled by the name word, from the
  // words' texts or the first column of the table's rows.
  void BuildMenu(const CommandWord& name, std::span<const CommandWord> words);
  void BuildMenu(const CommandWord& name, const CShellTable& table);
  // Options D/E and U/C for every item code among the words.
  void SetMenuItemStates(std::span<const CommandWord> words, std::span<const OptionEntry> options);
  void RemoveMenu();

  // Shows the dialog pane (show) and sets its mode: 0 a new empty dialog,
  // 1 hidden, 2 shown and disabled, 3 shown and enabled.
  int32_t SetDialogPane(bool show, int32_t mode, CShell* pShell = nullptr);
  // The MENU item that the hosted dialog's messages name.
  void SetDialogSender(const CItem* pSender);
  // The hosted dialog's item and window state; all empty when the display is gone.
  display_req::SGetDialogState GetDialogState();

  // The Print keyword (arguments from word 2 on), after storing the options
  // in the print settings: copies the picture to the clipboard, saves it to
  // a file, prints it (PRINTER), or lets the print dialog decide (no word).
  // False when copying or saving failed or the dialog was cancelled; a
  // picture file that could not be written fills pError.
  bool PrintOrCopy(std::span<const CommandWord> arguments, std::span<const OptionEntry> options,
                   SPictureFileError* pError = nullptr);

 private:
  template <class Request>
  bool Send(Request& request) {
    return CWindowProxy::Send<display_req::Request>(request);
  }

  std::shared_ptr<SDisplayLayout> m_pLayout;
  std::shared_ptr<SGraphAppearance> m_pAppearance;
};
