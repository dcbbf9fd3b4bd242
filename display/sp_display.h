#pragma once

#include <QPointer>
#include <QWidget>
#include <QRect>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "display/display_picture.h"
#include "display/display_thread.h"
#include "display/hosted_dialog.h"
#include "display_items/display_layout.h"
#include "display_items/display_owner.h"
#include "display_items/display_requests.h"
#include "display_items/graph_owner.h"
#include "display_items/menu_items.h"
#include "display_items/new_display_args.h"
#include "graph/graph_appearance.h"
#include "platform/ui/window.h"

class CDisplayCommandBars;
class CDisplayDialogPane;
class CDisplayExport;
class CDisplayFullScreen;
class CDisplayJoystick;
class CSPGraph;
class CSPGraphContainerWnd;
class QMainWindow;

// Requests a display takes besides the shells' (display_req): the end of
// its item, and a modal child's close that enables it again.
struct SEndDisplay {};
struct SEnableDisplay {};

// A display: a top-level frame in the GUI thread holding up to 20 graph
// cells, toolbars, a menu bar and one hosted dialog. Shells reach it only
// through typed requests (CDisplayProxy); what the user does goes to the
// owning shell with the display's item as sender. The frame, its graphs,
// layout and placement are the display's own; the command bars, the dialog
// pane, full screen and the joystick are parts it hands their requests to.
class CSPDisplay : public platform::Window, public CGraphOwner, public IDialogHost {
 public:
  CSPDisplay();
  ~CSPDisplay() override;

  // Makes the frame; false when it could not be made. A modal display
  // disables its parent (which lives in this thread too) until it ends.
  bool Create(const SDisplayCreation& creation, CSPDisplay* pParent);
  QMainWindow* Frame() const { return m_pFrame.get(); }
  CSPGraphContainerWnd* Container() const { return m_pContainer; }
  IHostedDialog* Dialog() const;
  uint32_t Type() const { return m_nKind & kDisplayTypeMask; }
  const std::shared_ptr<SDisplayOwnerLink>& OwnerLink() const { return m_pOwnerLink; }
  // The graph at a cell position; null when there is none.
  CSPGraph* GetCellGraph(int cell, int pane) const;

  // The display's picture in screen colours (mode 0) or printer colours
  // (1): what it shows, drawn into a rectangle of any context or recorded at
  // the client size (null for an empty client area).
  SDisplayPictureParts PictureParts() const;
  void DrawPicture(platform::DrawingContext& dc, const platform::Rect& target, int mode) const {
    DrawDisplayPicture(PictureParts(), dc, target, mode);
  }
  // Recorded at the client size, for playing at the output size (empty: the
  // client size too).
  std::unique_ptr<platform::MetafileWriter> CreateMetafile(int mode, platform::Size outputSize = {}) const;

  // The item is deleted: hide now, go once the plot workers have ended.
  void End();
  // Plot workers: counted while they run, waited for before the window goes.
  int BusyCount() const { return m_nBusy.load(); }

  // CGraphOwner
  bool IsClosing() const override { return m_bClosing.load(); }
  void ChangeBusyCount(int delta) override { m_nBusy += delta; }
  void PostOwnerNotification(const void* pSender, uint32_t code, uintptr_t param) override;
  void PostOwnerNotification(const void* pSender, uint32_t code, shell_msg::Payload payload) override;
  void PostOwnerLogLine(std::wstring line) override;
  std::wstring GetPrintTitle() const override;
  std::unique_ptr<platform::MetafileWriter> CreatePicture(int mode, platform::Size outputSize) const override {
    return CreateMetafile(mode, outputSize);
  }
  platform::Size GetPictureSize() const override;
  void PassFocusOn(platform::WindowHandle hGraph, bool backwards) override;
  void OnGraphClicked(platform::WindowHandle hGraph) override;
  void TakeFocus() override;

  // IDialogHost
  void PostDialogNotification(uint32_t code, uintptr_t param) override;
  void PostDialogNotification(uint32_t code, shell_msg::Payload payload) override;
  void OnDialogResized(QSize size) override;
  void ToggleDialogFocus() override;

  // platform::Window
  void OnRequest(platform::WindowRequest& request) override;

  // What the frame reports of the user (GUI thread).
  void OnCloseRequested();
  void OnKey(int virtualKey, bool control, bool shift);
  void OnWheel(int delta, bool control, bool shift, bool left, bool right);
  void OnDroppedFiles(const std::vector<std::wstring>& paths);
  bool AcceptsDroppedFiles() const { return m_nKind != 0; }

 private:
  class CFrame;

  void Handle(display_req::SCreateGraph& r);
  void Handle(display_req::SRemoveGraph& r);
  void Handle(display_req::SGetLayout& r);
  void Handle(display_req::SCommitLayout& r);
  void Handle(display_req::SGetAppearance& r);
  void Handle(display_req::SCommitAppearance& r);
  void Handle(display_req::SSetPlacement& r);
  void Handle(display_req::SGetPlacement& r);
  void Handle(display_req::SShowAndEnable& r);
  void Handle(display_req::SSetShowState& r);
  void Handle(display_req::SCenter& r);
  void Handle(display_req::SSetCaption& r);
  void Handle(display_req::SActivateGraph& r);
  void Handle(display_req::SMeasureCells& r);
  void Handle(display_req::SSetDialogSender& r);
  void Handle(display_req::SGetDialogState& r);
  void Handle(display_req::SSync&) {}
  void Handle(display_req::SGetClientSize& r);

  // The request goes to the part that handles its kind, else to the display.
  template <class Request>
  void Dispatch(Request& r);
  // A message to the owner with the display's item as sender.
  void PostToOwner(uint32_t code, uintptr_t param);
  void SetCaption(const std::wstring& text);
  CSPGraph* GraphOf(platform::WindowHandle hGraph) const;
  void ApplyLayout();
  void Place(const QRect& placement);
  void ApplyAppearanceToGraph(CSPGraph& graph);
  void EnableParent();

  std::unique_ptr<QMainWindow> m_pFrame;
  CSPGraphContainerWnd* m_pContainer = nullptr;  // owned by the frame
  SDisplayLayout m_layout;
  std::shared_ptr<SDisplayLayout> m_pLayoutCopy;
  SGraphAppearance m_appearance;
  std::shared_ptr<SGraphAppearance> m_pAppearanceCopy;
  std::vector<std::unique_ptr<CSPGraph>> m_graphs;
  std::shared_ptr<SDisplayOwnerLink> m_pOwnerLink = std::make_shared<SDisplayOwnerLink>();
  platform::WindowHandle m_hParent = 0;  // a modal display's parent, enabled again at the end
  QPointer<QWidget> m_pParentFrame;      // the parent display's frame, to centre on
  uint32_t m_nKind = 0;
  // The parts, made with the frame.
  std::unique_ptr<CDisplayCommandBars> m_pBars;
  std::unique_ptr<CDisplayDialogPane> m_pDialogPane;
  std::unique_ptr<CDisplayExport> m_pExport;
  std::unique_ptr<CDisplayFullScreen> m_pFullScreen;
  std::unique_ptr<CDisplayJoystick> m_pJoystick;
  std::atomic<bool> m_bClosing = false;
  std::atomic<int> m_nBusy = 0;
};
