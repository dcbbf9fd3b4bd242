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
#include "platform/ui/window.h"

class QPrinter;
class CSPGraph;
class CSPGraphContainerWnd;
class CSPToolBar;
class QDockWidget;
class QMainWindow;
class QMenu;
class QSplitter;
namespace platform {
class Joystick;
}

// Requests a display takes besides the shells' (display_req): the end of
// its item, and a modal child's close that enables it again.
struct SEndDisplay {};
struct SEnableDisplay {};

// A display: a top-level frame in the GUI thread holding up to 20 graph
// cells, toolbars, a menu bar and one hosted dialog. Shells reach it only
// through typed requests (CDisplayProxy); what the user does goes to the
// owning shell with the display's item as sender.
class CSPDisplay : public platform::Window, public CGraphOwner, public IDialogHost {
 public:
  CSPDisplay();
  ~CSPDisplay() override;

  // Makes the frame; false when it could not be made. A modal display
  // disables its parent (which lives in this thread too) until it ends.
  bool Create(const SDisplayCreation& creation, CSPDisplay* pParent);
  QMainWindow* Frame() const { return m_pFrame.get(); }
  CSPGraphContainerWnd* Container() const { return m_pContainer; }
  IHostedDialog* Dialog() const { return m_pDialog.get(); }
  uint32_t Type() const { return m_nKind & 7u; }
  const std::shared_ptr<SDisplayOwnerLink>& OwnerLink() const { return m_pOwnerLink; }
  // The graph at a cell position; null when there is none.
  CSPGraph* GetCellGraph(int cell, int pane) const;
  const SDisplayLayout& Layout() const { return m_layout; }

  // The display's picture in screen colours (mode 0) or printer colours
  // (1): what it shows, drawn into a rectangle of any context, recorded at
  // the client size (null for an empty client area), put on the clipboard or
  // saved as a picture file (format 0 EMF, 1 bitmap, 2 PNG). False when
  // nothing could be copied or written.
  SDisplayPictureParts PictureParts() const;
  void DrawPicture(platform::DrawingContext& dc, const platform::Rect& target, int mode) const {
    DrawDisplayPicture(PictureParts(), dc, target, mode);
  }
  std::unique_ptr<platform::MetafileWriter> CreateMetafile(int mode) const {
    return CreateDisplayMetafile(PictureParts(), mode);
  }
  bool CopyToClipboard(int mode) const;
  bool SaveToFile(const std::string& path, int mode, int format) const;

  // The item is deleted: hide now, go once the plot workers have ended.
  void End();
  // Plot workers: counted while they run, waited for before the window goes.
  int BusyCount() const { return m_nBusy.load(); }

  // CGraphOwner
  bool IsClosing() const override { return m_bClosing.load(); }
  void ChangeBusyCount(int delta) override { m_nBusy += delta; }
  void PostOwnerNotification(const void* pSender, uint32_t code, uintptr_t param) override;
  void PostOwnerNotification(const void* pSender, uint32_t code, shell_msg::Payload payload) override;
  // The caption, " printed " and the local time.
  std::wstring GetPrintTitle() const override;
  std::unique_ptr<platform::MetafileWriter> CreatePicture(int mode) const override { return CreateMetafile(mode); }
  platform::Size GetPictureSize() const override;
  void PassFocusOn(CSPGraph& graph, bool backwards) override;
  void OnGraphClicked(CSPGraph& graph) override;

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
  void OnToolCommand(int command);
  void OnMenuCommand(int popup, uint32_t id);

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
  void Handle(display_req::SCreateToolBar& r);
  void Handle(display_req::SDestroyToolBar& r);
  void Handle(display_req::SShowToolBar& r);
  void Handle(display_req::SSetToolBarButton& r);
  void Handle(display_req::SBuildMenu& r);
  void Handle(display_req::SSetMenuItemState& r);
  void Handle(display_req::SRemoveMenu& r);
  void Handle(display_req::SSetDialogPane& r);
  void SetDialogPane(display_req::SSetDialogPane& r);
  void Handle(display_req::SMeasureCells& r);
  void Handle(display_req::SSetDialogSender& r);
  void Handle(display_req::SGetDialogState& r);
  void Handle(display_req::SSync&) {}
  void Handle(display_req::SGetClientSize& r);
  void Handle(display_req::SPrint& r);
  // Prints one page of the display's picture, then tells the owner STOP.
  void Print(const std::shared_ptr<QPrinter>& pPrinter, int mode);
  void Handle(display_req::SCopyToClipboard& r) { r.m_bResult = CopyToClipboard(r.m_nPictureMode); }
  void Handle(display_req::SSaveToFile& r) { r.m_bResult = SaveToFile(r.m_strPath, r.m_nPictureMode, r.m_nFormat); }

  void SetCaption(const std::wstring& text);
  CSPGraph* GraphOf(platform::WindowHandle hGraph) const;
  void ApplyLayout();
  void SetFullScreen(bool on);
  // The normal placement (frame corner, client size), read and set.
  QRect NormalPlacement() const;
  void Place(const QRect& placement);
  void ApplyAppearanceToGraph(CSPGraph& graph);
  void EnableParent();

  // Toolbars, visited by id 1, 2, ... up to their number.
  CSPToolBar* FindToolBar(int id) const;
  CSPToolBar* FindToolBarWith(int command) const;
  void RemoveToolBar(CSPToolBar* pToolBar);
  void FillMenuPopup(size_t popup);

  // The dialog pane: a fresh empty dialog, hidden, shown (disabled) or
  // shown and enabled; placed by the display's type, flags and side.
  void CreateDefaultDialog();
  void HideDialog();
  void ShowDialog();
  void PlaceDialog();
  // A display of dialog type, or without cells, shows its dialog alone.
  bool IsDialogOnly() const { return Type() == 1 || Type() == 2 || m_layout.m_nCellCount == 0; }
  // The frame's client area takes the dialog's size (the toolbars' height
  // added to both sides) unless the frame fills the screen.
  void FitFrameToDialog();
  // Makes `widget` the frame's central widget without deleting the one before.
  void SetCentral(QWidget* pWidget);

  void OpenJoystick();
  void PollJoystick();

  std::unique_ptr<QMainWindow> m_pFrame;
  CSPGraphContainerWnd* m_pContainer = nullptr;  // owned by the frame
  SDisplayLayout m_layout;
  std::shared_ptr<SDisplayLayout> m_pLayoutCopy;
  SDisplayAppearance m_appearance;
  std::shared_ptr<SDisplayAppearance> m_pAppearanceCopy;
  std::vector<std::unique_ptr<CSPGraph>> m_graphs;
  std::shared_ptr<SDisplayOwnerLink> m_pOwnerLink = std::make_shared<SDisplayOwnerLink>();
  platform::WindowHandle m_hParent = 0;  // a modal display's parent, enabled again at the end
  QPointer<QWidget> m_pParentFrame;      // the parent display's frame, to centre on
  std::vector<CSPToolBar*> m_toolBars;   // in creation order; owned by the frame
  struct SMenuPopup {
    QMenu* m_pMenu;
    CMenuItemList m_items;
  };
  std::vector<SMenuPopup> m_menus;
  std::unique_ptr<IHostedDialog> m_pDialog;
  bool m_bDialogShown = false;
  bool m_bDialogEnabled = false;
  QSize m_dialogSize;  // the size the dialog last asked for
  QSplitter* m_pDialogSplitter = nullptr;  // owned by the frame while it is central
  QDockWidget* m_pDock = nullptr;          // owned by the frame
  uint32_t m_nKind = 0;
  uint32_t m_nFlags = 0;
  // This display's place before it went full screen: its client area, and
  // as its placement reads.
  QRect m_savedGeometry, m_savedPlacement;
  std::unique_ptr<platform::Joystick> m_pJoystick;
  std::atomic<bool> m_bClosing = false;
  std::atomic<int> m_nBusy = 0;
};
