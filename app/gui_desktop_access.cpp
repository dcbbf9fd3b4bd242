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
  bool bKnown = false;
  platform::RunInGuiThread([&] {
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    if (!pScreen) return;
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

bool CGuiDesktopAccess::IsEnabled() const {
  bool bEnabled = false;
  platform::RunInGuiThread([&] { bEnabled = m_master.GetWidget()->isEnabled(); });
  return bEnabled;
}

bool CGuiDesktopAccess::IsVisible() const {
  bool bVisible = false;
  platform::RunInGuiThread([&] { bVisible = m_master.GetWidget()->isVisible(); });
  return bVisible;
}

SWindowPlacement CGuiDesktopAccess::GetPlacement() const {
  SWindowPlacement placement;
  platform::RunInGuiThread([&] {
    const QWidget* pWindow = m_master.GetWidget();
    placement.m_nShowCommand = pWindow->isMinimized()   ? kShowMinimized
                               : pWindow->isMaximized() ? kShowMaximized
                                                        : kShowRestored;
    QRect rect = pWindow->normalGeometry();
    if (!rect.isValid()) rect = pWindow->geometry();
    placement.m_nLeft = rect.left();
    placement.m_nTop = rect.top();
    placement.m_nRight = rect.left() + rect.width();
    placement.m_nBottom = rect.top() + rect.height();
  });
  return placement;
}

void CGuiDesktopAccess::SetPlacement(const SWindowPlacement& placement) {
  platform::RunInGuiThread([&] {
    m_master.ChangeWindow([&](QWidget& window) {
      window.setGeometry(placement.m_nLeft, placement.m_nTop, placement.m_nRight - placement.m_nLeft,
                         placement.m_nBottom - placement.m_nTop);
      if (placement.m_nShowCommand == kShowMinimized)
        window.showMinimized();
      else if (placement.m_nShowCommand == kShowMaximized)
        window.showMaximized();
      else
        window.showNormal();
    });
  });
}

std::wstring CGuiDesktopAccess::GetText() const {
  std::wstring title;
  platform::RunInGuiThread([&] { title = m_master.GetWidget()->windowTitle().toStdWString(); });
  return title;
}

bool CGuiDesktopAccess::IsForeground() const {
  bool bActive = false;
  platform::RunInGuiThread([&] { bActive = m_master.GetWidget()->isActiveWindow(); });
  return bActive;
}
