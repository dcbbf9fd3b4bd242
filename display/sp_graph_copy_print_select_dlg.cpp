/*
 * Builds the copy/print choice from the stored print settings and keeps two size boxes in step
 * with the chosen area. Picking an area resets the size and the proportion, while typing a size
 * runs it through ExchangePixelSize, which may adjust the other side. Both paths end in m_size,
 * which the preview and the caller read through GetPixelSize. Confirming writes command, area and
 * colours back to the print settings.
 */
#include "display/sp_graph_copy_print_select_dlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <initializer_list>

#include "display/sp_graph_preview_wnd.h"
#include "shell/core/print_settings.h"

namespace {

constexpr int kMaxPixels = 20000;

// A group box of radio buttons numbered from 0, the one of `chosen` checked.
QButtonGroup* RadioGroup(QWidget* pParent, QLayout* pInto, const QString& title,
                         std::initializer_list<const char*> names, int chosen) {
  auto* pBox = new QGroupBox(title, pParent);
  auto* pLayout = new QVBoxLayout(pBox);
  auto* pGroup = new QButtonGroup(pParent);
  // Ids follow the order of the names, so each list must match the numbers that are stored:
  // "&Save" comes third and gets 2, which is kSave. A stored number without a button falls back to
  // button 0.
  int id = 0;
  for (const char* name : names) {
    auto* pButton = new QRadioButton(QObject::tr(name), pBox);
    pGroup->addButton(pButton, id++);
    pLayout->addWidget(pButton);
  }
  (pGroup->button(chosen) ? pGroup->button(chosen) : pGroup->button(0))->setChecked(true);
  pInto->addWidget(pBox);
  return pGroup;
}

}  // namespace

CSPGraphCopyPrintSelectDlg::CSPGraphCopyPrintSelectDlg(SSources sources, QWidget* pParent)
    : QDialog(pParent), m_sources(std::move(sources)) {
  setWindowTitle(tr("Copy/Print"));
  const SPrintSettings settings = GetPrintSettings();
  auto* pMain = new QVBoxLayout(this);
  auto* pGroups = new QHBoxLayout;
  pMain->addLayout(pGroups);
  m_pCommands = RadioGroup(this, pGroups, tr("Command"), {"&Copy", "&Print", "&Save"}, settings.m_nCommand);
  m_pAreas = RadioGroup(this, pGroups, tr("Area"), {"&Graph", "&Display"}, settings.m_nArea);
  m_pColours = RadioGroup(this, pGroups, tr("Colors"), {"&As Is", "&For Printer"}, settings.m_nPictureMode);

  auto* pSizeBox = new QGroupBox(tr("Size"), this);
  auto* pSize = new QFormLayout(pSizeBox);
  m_pWidth = new QSpinBox(pSizeBox);
  m_pHeight = new QSpinBox(pSizeBox);
  // The minimum of 1 keeps a typed side from reaching zero.
  for (QSpinBox* pEdit : {m_pWidth, m_pHeight}) pEdit->setRange(1, kMaxPixels);
  pSize->addRow(tr("&Width (pixels)"), m_pWidth);
  pSize->addRow(tr("&Height (pixels)"), m_pHeight);
  m_pKeepAspect = new QCheckBox(tr("&Maintain aspect ratio"), pSizeBox);
  m_pKeepAspect->setChecked(true);
  pSize->addRow(m_pKeepAspect);
  pMain->addWidget(pSizeBox);

  auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  QPushButton* pPreview = pButtons->addButton(tr("Pre&view..."), QDialogButtonBox::ActionRole);
  pMain->addWidget(pButtons);
  connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(pPreview, &QPushButton::clicked, this, &CSPGraphCopyPrintSelectDlg::ShowPreview);

  // The area buttons must exist by now, since GetArea reads the checked one. AreaSize gives no
  // empty size, so the division by the height is sound.
  const QSize start = AreaSize(GetArea());
  m_size = {start.width(), start.height()};
  m_dProportion = static_cast<double>(start.width()) / start.height();
  m_pWidth->setValue(m_size.m_nWidth);
  m_pHeight->setValue(m_size.m_nHeight);
  // Connected only after the boxes hold their starting values. Otherwise setting the width to 400
  // would call OnSizeTyped while the height box still stood at its minimum of 1.
  connect(m_pAreas, &QButtonGroup::idClicked, this, &CSPGraphCopyPrintSelectDlg::OnAreaChosen);
  connect(m_pWidth, &QSpinBox::valueChanged, this, &CSPGraphCopyPrintSelectDlg::OnSizeTyped);
  connect(m_pHeight, &QSpinBox::valueChanged, this, &CSPGraphCopyPrintSelectDlg::OnSizeTyped);
}

int CSPGraphCopyPrintSelectDlg::GetCommand() const { return m_pCommands->checkedId(); }
int CSPGraphCopyPrintSelectDlg::GetArea() const { return m_pAreas->checkedId(); }
int CSPGraphCopyPrintSelectDlg::GetPictureMode() const { return m_pColours->checkedId(); }
QSize CSPGraphCopyPrintSelectDlg::GetPixelSize() const { return {m_size.m_nWidth, m_size.m_nHeight}; }

QSize CSPGraphCopyPrintSelectDlg::AreaSize(int area) const {
  const QSize size = area == kDisplay ? m_sources.m_displaySize : m_sources.m_graphSize;
  // A default QSize counts as empty, which is how a graph without a display ends up with 100 by
  // 100.
  return size.isEmpty() ? QSize(100, 100) : size;
}

// Drops whatever size was typed before and takes the new area's size and proportion, even when the
// aspect box is unchecked.
void CSPGraphCopyPrintSelectDlg::OnAreaChosen() {
  const QSize size = AreaSize(GetArea());
  m_size = {size.width(), size.height()};
  m_dProportion = static_cast<double>(size.width()) / size.height();
  // Without the blockers, going from 800 x 500 to 400 x 300 would run OnSizeTyped with the new
  // width and the old height, 400 x 500.
  const QSignalBlocker blockWidth(m_pWidth);
  const QSignalBlocker blockHeight(m_pHeight);
  m_pWidth->setValue(m_size.m_nWidth);
  m_pHeight->setValue(m_size.m_nHeight);
}

void CSPGraphCopyPrintSelectDlg::OnSizeTyped() {
  // m_size still holds the previous size here, so the exchange can compare it with the boxes. From
  // 400 x 300 with the ratio kept, a typed width of 800 gives a height of 600.
  m_size = ExchangePixelSize(m_size, {m_pWidth->value(), m_pHeight->value()}, m_pKeepAspect->isChecked(),
                             m_dProportion);
  // Writing the result back would otherwise enter this slot again.
  const QSignalBlocker blockWidth(m_pWidth);
  const QSignalBlocker blockHeight(m_pHeight);
  m_pWidth->setValue(m_size.m_nWidth);
  m_pHeight->setValue(m_size.m_nHeight);
}

CSPGraphPreviewWnd* CSPGraphCopyPrintSelectDlg::ShowPreview() {
  std::unique_ptr<platform::MetafileWriter> pPicture;
  // The picture is made afresh from the buttons as they stand now. Without a picture source, a
  // null pointer is passed on.
  if (m_sources.m_picture) pPicture = m_sources.m_picture(GetArea(), GetPictureMode());
  return CSPGraphPreviewWnd::CreatePreview(std::move(pPicture), GetPixelSize(), this);
}

void CSPGraphCopyPrintSelectDlg::accept() {
  // Closing the dialog leaves its buttons alive, so the choices can still be read below. The pixel
  // size is not stored; the next dialog starts from its area's size again.
  QDialog::accept();
  ModifyPrintSettings([this](SPrintSettings& settings) {
    settings.m_nCommand = GetCommand();
    settings.m_nArea = GetArea();
    settings.m_nPictureMode = GetPictureMode();
  });
}
