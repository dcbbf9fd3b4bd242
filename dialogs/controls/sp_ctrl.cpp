#include "dialogs/controls/sp_ctrl.h"

#include <QTimer>
#include <QWidget>

#include "dialogs/controls/dialog_template.h"
#include "dialogs/controls/port_mailbox.h"
#include "shell/values/shell_data.h"
#include "shell/values/sp_in.h"

namespace dialogs {

namespace {
// New data are taken at most this often: a port fed at 1 kHz still shows its
// newest value within a 60 Hz frame, at a fraction of the GUI thread's time.
constexpr std::chrono::milliseconds kTakeInterval{8};
}  // namespace

CSPCtrl::CSPCtrl(IControlHost& host, int windowId, std::wstring variable)
    : m_host(host), m_nId(windowId), m_strVariable(std::move(variable)) {}

CSPCtrl::~CSPCtrl() {
  if (m_pMailbox) m_pMailbox->Close();
  // The port goes while the mailbox still takes (and drops) its news.
  if (m_pInPort) m_pInPort->Disconnect();
  m_pInPort.reset();
}

void CSPCtrl::ApplyColours(const SDialogItem& item) {
  QWidget* pWnd = GetWnd();
  QPalette palette = pWnd->parentWidget() ? pWnd->parentWidget()->palette() : QPalette();
  auto toQt = [](platform::Color c) { return QColor(platform::RedOf(c), platform::GreenOf(c), platform::BlueOf(c)); };
  if (item.m_bTextColour) {
    palette.setColor(QPalette::WindowText, toQt(item.m_textColour));
    palette.setColor(QPalette::ButtonText, toQt(item.m_textColour));
    palette.setColor(QPalette::Text, toQt(item.m_textColour));
  }
  if (item.m_bBackColour) {
    palette.setColor(QPalette::Window, toQt(item.m_backColour));
    palette.setColor(QPalette::Button, toQt(item.m_backColour));
    palette.setColor(QPalette::Base, toQt(item.m_backColour));
  }
  pWnd->setAutoFillBackground(item.m_bBackColour);
  pWnd->setPalette(palette);
  pWnd->update();
}

bool CSPCtrl::Connect(CSPOut* pOutput, bool) {
  if (m_pInPort) {
    if (!m_pInPort->Disconnect()) return false;
    m_pMailbox->Close();
    m_pMailbox.reset();
    m_pInPort.reset();
  }
  if (!pOutput) return true;
  auto pPort = std::make_unique<CSPIn>();
  pPort->SetOwner(this);
  m_pMailbox = std::make_shared<CPortMailbox>(GetWnd(), [this](bool bHandedOver) { TakePortValue(bHandedOver); });
  if (!pPort->Connect(pOutput)) {
    m_pMailbox->Close();
    m_pMailbox.reset();
    return false;
  }
  m_pInPort = std::move(pPort);
  return true;
}

void CSPCtrl::OnPortChanged(CSPIn&, PortChange change) {
  // The mailbox is made before the port connects and closed after it is let
  // go, so news always find it.
  if (change == PortChange::kNewData || change == PortChange::kHandedOver)
    m_pMailbox->Post(change == PortChange::kHandedOver);
}

void CSPCtrl::TakePortValue(bool bHandedOver) {
  if (!m_pInPort) return;
  std::optional<double> value;
  if (bHandedOver) {
    if (!m_pInPort->HasSyncLink()) return;
    if (const CShellData* pData = m_pInPort->GetData(); pData && pData->GetType() == CShellData::TypeScalar)
      value = pData->GetScalar();
    m_pInPort->Release();
  } else {
    const auto now = std::chrono::steady_clock::now();
    if (now < m_nextTake) {
      // The mailbox stays pending meanwhile: the producer posts nothing more.
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(m_nextTake - now);
      QTimer::singleShot(wait, GetWnd(), [this] { TakePortValue(false); });
      return;
    }
    m_nextTake = now + kTakeInterval;
    m_pMailbox->Taken();
    if (const CShellData* pData = m_pInPort->LockSource()) {
      if (pData->GetType() == CShellData::TypeScalar) value = pData->GetScalar();
      m_pInPort->UnlockSource(true);
    }
  }
  if (value) OnPortValue(*value);
}

std::optional<std::wstring> CSPCtrl::ReadVariable(const std::wstring& name) const {
  if (!m_bLive) return std::nullopt;
  return m_host.GetOwnerVariable(name);
}

void CSPCtrl::WriteVariable(const std::wstring& text) const {
  if (m_bLive) m_host.SetOwnerVariable(m_strVariable, text);
}

bool CanTakeFocus(const QWidget& wnd) { return wnd.isVisibleTo(wnd.parentWidget()) && wnd.isEnabled(); }

}  // namespace dialogs
