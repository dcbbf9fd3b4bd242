/*
 * Reads and changes the master window for callers in other threads. The title, the placement, the
 * screens and the beep are handled by work run in the GUI thread, while each read of the window's
 * state goes through AskFacts, which sends one request and waits for its answer. Two reads in a
 * row are therefore two requests, and the window may change between them.
 */
#include "app/gui_desktop_access.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include "platform/ui/gui_thread.h"
#include "app/master_dialog.h"

namespace {

// The show command of a window in its normal place and size.
constexpr int32_t kShowRestored = 1;

}  // namespace

void CGuiDesktopAccess::SetMasterWindowTitle(const std::wstring& title) {
  platform::RunInGuiThread([&] { m_master.GetWidget()->setWindowTitle(QString::fromStdWString(title)); });
}

bool CGuiDesktopAccess::GetVirtualScreen(std::array<int32_t, 5>& values) {
  // Stays false when there is no application object or no primary screen; values is then left as
  // it was.
  bool bKnown = false;
  platform::RunInGuiThread([&] {
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    if (!pScreen) return;
    // The area spans all screens of the virtual desktop, so left and top are negative when a
    // screen lies left of or above the primary one.
    const QRect area = pScreen->virtualGeometry();
    values = {area.width(), area.height(), area.left(), area.top(),
              static_cast<int32_t>(QGuiApplication::screens().size())};
    bKnown = true;
  });
  return bKnown;
}

void CGuiDesktopAccess::PlaySystemSound(int32_t) {
  platform::RunInGuiThread([] { QApplication::beep(); });
}

void CGuiDesktopAccess::PlayTone(int32_t, int32_t) {
  platform::RunInGuiThread([] { QApplication::beep(); });
}

MasterDialog::SFacts CGuiDesktopAccess::AskFacts() const {
  MasterDialog::FactsRequest request({});
  // An unanswered request gives default facts, which GetPlacement turns into a restored window
  // without size.
  if (!platform::SendRequest(m_hMaster, request)) return {};
  return request.m_payload;
}

bool CGuiDesktopAccess::IsEnabled() const { return AskFacts().bEnabled; }

bool CGuiDesktopAccess::IsVisible() const { return AskFacts().bVisible; }

SWindowPlacement CGuiDesktopAccess::GetPlacement() const {
  const MasterDialog::SFacts facts = AskFacts();
  SWindowPlacement placement;
  // Minimized is tested first, so a window that is both minimized and maximized counts as
  // minimized.
  placement.m_nShowCommand = facts.bMinimized ? kShowMinimized : facts.bMaximized ? kShowMaximized : kShowRestored;
  placement.m_nLeft = facts.nLeft;
  placement.m_nTop = facts.nTop;
  // Right and bottom are the position plus the size, not the last pixel: left 10 and width 300
  // give 310. SetPlacement subtracts them again to get 300.
  placement.m_nRight = facts.nLeft + facts.nWidth;
  placement.m_nBottom = facts.nTop + facts.nHeight;
  return placement;
}

void CGuiDesktopAccess::SetPlacement(const SWindowPlacement& placement) {
  platform::RunInGuiThread([&] {
    m_master.ChangeWindow([&](QWidget& window) {
      window.setGeometry(placement.m_nLeft, placement.m_nTop, placement.m_nRight - placement.m_nLeft,
                         placement.m_nBottom - placement.m_nTop);
      // Any show command other than these two shows the window in its normal state.
      if (placement.m_nShowCommand == kShowMinimized)
        window.showMinimized();
      else if (placement.m_nShowCommand == kShowMaximized)
        window.showMaximized();
      else
        window.showNormal();
    });
  });
}

std::wstring CGuiDesktopAccess::GetText() const { return AskFacts().strTitle; }

bool CGuiDesktopAccess::IsForeground() const { return AskFacts().bActive; }
