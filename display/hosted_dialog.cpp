/*
 * Makes the dialog for a host through an installed factory, or a hidden placeholder when none is
 * set. The placeholder owns a plain widget and answers control requests with fixed codes.
 */
#include "display/hosted_dialog.h"

#include <QWidget>
#include <type_traits>

#include "display_items/control_requests.h"
#include "shell/core/return_codes.h"

namespace {

HostedDialogFactory g_factory = nullptr;

}  // namespace

void SetHostedDialogFactory(HostedDialogFactory factory) { g_factory = factory; }

std::unique_ptr<IHostedDialog> MakeHostedDialog(IDialogHost& host) {
  if (g_factory) return g_factory(host);
  return std::make_unique<CPlaceholderDialog>();
}

CPlaceholderDialog::CPlaceholderDialog() : m_pWidget(new QWidget) {
  m_pWidget->setWindowTitle(QStringLiteral("defaultCaption"));
  m_pWidget->setObjectName(QStringLiteral("defaultCaption"));
  m_pWidget->resize(200, 200);
  m_pWidget->hide();
}

CPlaceholderDialog::~CPlaceholderDialog() { delete m_pWidget; }

// Tests the attribute instead of calling winId(), which would itself create the native window.
bool CPlaceholderDialog::HasWindow() const { return m_pWidget->testAttribute(Qt::WA_WState_Created); }

bool CPlaceholderDialog::OnDialogRequest(platform::WindowRequest& request) {
  auto* pRequest = control_req::TypedRequest::From(request);
  if (!pRequest) return false;
  std::visit(
      [](auto& typed) {
        using Type = std::decay_t<decltype(typed)>;
        // A connect request has its own code for no control; other typed requests get the general
        // one. Both count as handled, hence the true below.
        typed.m_nResult = std::is_same_v<Type, control_req::SConnectControl> ? control_req::kNoControl
                                                                            : rc::kNoSuchControl;
      },
      *pRequest);
  return true;
}
