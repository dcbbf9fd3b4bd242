#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/messages/window_messages.h"
#include "shell/core/shell.h"
#include "shell/items/item.h"

// An item that lives in a display (GRAPH, MENU): deleting the display's
// item takes it along.
class CDisplayPart {
 public:
  virtual ~CDisplayPart() = default;
  virtual platform::WindowHandle GetDisplay() const = 0;
};

// A DISPLAY item: a display window that lives in the GUI thread. The shell
// reaches it only through CDisplayProxy; deleting the item takes its GRAPH
// items along and closes the window.
class CDisplayItem : public CItem {
 public:
  static constexpr int kTypeCode = CShell::kDisplay;

  CDisplayItem() = default;
  ~CDisplayItem() override;

  int GetTypeCode() const override { return kTypeCode; }
  int32_t RunCommand(CShell& shell, std::span<const CommandWord> words, std::span<const OptionEntry> options) override;
  void AppendAttribute(CShell& shell, const std::vector<std::wstring>& args, std::wstring& text) override;
  void Destroy(CShell& shell) override;
  // A dialog-only display is its dialog: it reports for the MENU item that
  // holds the dialog.
  const CItem* GetMessageSender() override;

  platform::WindowHandle GetWindow() const { return m_hDisplay; }
  void SetWindow(platform::WindowHandle hDisplay) { m_hDisplay = hDisplay; }

 private:
  platform::WindowHandle m_hDisplay = 0;
};

// A GRAPH item: a graph window in one of its display's cells. The display
// owns the window; deleting the item asks the display to remove it.
class CGraphItem : public CItem, public CDisplayPart {
 public:
  static constexpr int kTypeCode = CShell::kGraph;

  CGraphItem(platform::WindowHandle hDisplay) : m_hDisplay(hDisplay) {}

  int GetTypeCode() const override { return kTypeCode; }
  int32_t RunCommand(CShell& shell, std::span<const CommandWord> words, std::span<const OptionEntry> options) override;
  void AppendAttribute(CShell& shell, const std::vector<std::wstring>& args, std::wstring& text) override;
  // "graph.name": the graph's output of that name; the graph itself has none.
  CSPOut* GetOutPort(const std::wstring_view* pPort, bool* pSpu) override;
  void Destroy(CShell& shell) override;

  platform::WindowHandle GetDisplay() const override { return m_hDisplay; }
  platform::WindowHandle GetWindow() const { return m_hGraph; }
  void SetWindow(platform::WindowHandle hGraph) { m_hGraph = hGraph; }

 private:
  const platform::WindowHandle m_hDisplay;
  platform::WindowHandle m_hGraph = 0;
};

// The name of the shell's item of the kind whose window is hWnd; "*" for none.
std::wstring ItemNameOfWindow(CShell& shell, int nType, platform::WindowHandle hWnd);
