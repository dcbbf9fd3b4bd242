#include "display/hosted_dialog.h"

#include <QPointer>
#include <QWidget>

CPlaceholderDialog::CPlaceholderDialog() : m_pWidget(new QWidget) {
  m_pWidget->setWindowTitle(QStringLiteral("defaultCaption"));
  m_pWidget->setObjectName(QStringLiteral("defaultCaption"));
  m_pWidget->resize(200, 200);
  m_pWidget->hide();
}

CPlaceholderDialog::~CPlaceholderDialog() { delete m_pWidget; }
