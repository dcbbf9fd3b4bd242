/*
 * Adds a page-layout tab to the desktop's print dialog and carries its values both ways.
 * CreateLayoutTab() fills the edits from the stored print settings; after that the user's changes
 * end in Refresh(), which reads the edits, size mode and paper afresh and hands one complete
 * layout to the sketch. The settings stay untouched until accept(). RunGraphPrintDialog() joins
 * the parts: a printer made from the settings, the dialog run on it, and that same printer
 * returned when confirmed.
 */
#include "display/sp_graph_print_dlg.h"

#include <QButtonGroup>
#include <QChildEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QVBoxLayout>

#include "display/print_preview_button.h"
#include "graph/picture_size_exchange.h"
#include "platform/ui/gui_platform.h"
#include "platform/ui/gui_thread.h"
#include "platform/ui/modal_loops.h"

namespace {

constexpr float kMaxMarginCentimetres = 10.0f;

QDoubleSpinBox* CentimetreEdit(float max, float value, QWidget* pParent) {
  auto* pEdit = new QDoubleSpinBox(pParent);
  pEdit->setRange(0, max);
  pEdit->setDecimals(2);
  pEdit->setSingleStep(0.5);
  pEdit->setValue(value);
  return pEdit;
}

// The suffix alone tells a file from a printer in the one settings string; case is ignored, so
// "Plot.PDF" is a file too.
bool IsPdfName(const std::wstring& name) {
  return QString::fromStdWString(name).endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
}

}  // namespace

CSPGraphPrintDlg::CSPGraphPrintDlg(QPrinter* pPrinter, QSize picture, QWidget* pParent)
    : QPrintDialog(pPrinter, pParent), m_picture(picture) {
  setOption(QAbstractPrintDialog::PrintSelection, false);
  setOption(QAbstractPrintDialog::PrintPageRange, false);
  setOption(QAbstractPrintDialog::PrintCurrentPage, false);
  setOption(QAbstractPrintDialog::PrintToFile, IsPdfName(GetPrintSettings().m_strPrinter));
  setOptionTabs({CreateLayoutTab()});
  // Needs the finished tab, as it reads every edit in it.
  Refresh();
}

CSPGraphPrintDlg::~CSPGraphPrintDlg() = default;

QWidget* CSPGraphPrintDlg::CreateLayoutTab() {
  const SPrintSettings settings = GetPrintSettings();
  // The header height has no edit: it is held here for the sketch and written back unchanged by
  // accept().
  m_fHeaderHeight = settings.m_fHeaderHeight;
  auto* pTab = new QWidget;
  pTab->setWindowTitle(tr("Page layout"));
  auto* pGrid = new QGridLayout(pTab);

  auto* pSize = new QGroupBox(tr("Size"), pTab);
  auto* pSizeLayout = new QVBoxLayout(pSize);
  m_pSizeModes = new QButtonGroup(pTab);
  // The position in this list becomes the button's id and the mode stored as m_nPageLayout, so
  // reordering the names would change the meaning of stored settings.
  const char* const names[] = {"F&ull page",    "&Half page",     "&Quarter page",
                               "Custom &Width", "Custom He&ight", "Full Custo&m"};
  for (int mode = 0; mode < 6; ++mode) {
    auto* pButton = new QRadioButton(tr(names[mode]), pSize);
    m_pSizeModes->addButton(pButton, mode);
    pSizeLayout->addWidget(pButton);
  }
  SetSizeMode(settings.m_nPageLayout);
  pGrid->addWidget(pSize, 0, 0, 2, 1);

  auto* pMargins = new QGroupBox(tr("Margins (cm)"), pTab);
  auto* pMarginLayout = new QFormLayout(pMargins);
  const float margins[] = {settings.m_fMarginLeft, settings.m_fMarginRight, settings.m_fMarginTop,
                           settings.m_fMarginBottom};
  const char* const sides[] = {"&Left", "&Right", "&Top", "&Bottom"};
  for (int side = 0; side < 4; ++side) {
    m_margins[side] = CentimetreEdit(kMaxMarginCentimetres, margins[side], pMargins);
    pMarginLayout->addRow(tr(sides[side]), m_margins[side]);
    // Margins reach the sketch when an edit is finished (Enter or loss of focus), unlike width and
    // height, which follow each change of value.
    connect(m_margins[side], &QDoubleSpinBox::editingFinished, this, &CSPGraphPrintDlg::Refresh);
  }
  pGrid->addWidget(pMargins, 0, 1);

  auto* pExtensions = new QGroupBox(tr("Extensions (cm)"), pTab);
  auto* pExtensionLayout = new QFormLayout(pExtensions);
  m_pWidth = CentimetreEdit(kMaxPictureCentimetres, settings.m_fWidth, pExtensions);
  m_pHeight = CentimetreEdit(kMaxPictureCentimetres, settings.m_fHeight, pExtensions);
  pExtensionLayout->addRow(tr("W&idth"), m_pWidth);
  pExtensionLayout->addRow(tr("Hei&ght"), m_pHeight);
  pGrid->addWidget(pExtensions, 1, 1);

  auto* pPreviewBox = new QGroupBox(tr("Preview"), pTab);
  auto* pPreviewLayout = new QVBoxLayout(pPreviewBox);
  // Made after all the edits: a non-null m_pPreview tells SetSizeMode() and childEvent() that
  // Refresh() has everything it reads.
  m_pPreview = new CPrintPreviewButton(pPreviewBox);
  pPreviewLayout->addWidget(m_pPreview);
  pGrid->addWidget(pPreviewBox, 0, 2, 2, 1);

  pGrid->addWidget(new QLabel(tr("Note: Custom width and height maintain the aspect ratio"), pTab), 2, 0, 1, 3);

  // idClicked comes from the user's clicks and not from setChecked(), so SetSizeMode() leaves
  // width and height as they are, while a click on mode 3 or 4 fits the other side at once.
  connect(m_pSizeModes, &QButtonGroup::idClicked, this, [this] {
    if (SizeMode() == 3) OnWidthTyped();
    if (SizeMode() == 4) OnHeightTyped();
    Refresh();
  });
  // Connected only after the stored sizes are in, so opening the dialog does not refit them to the
  // picture's proportions.
  connect(m_pWidth, &QDoubleSpinBox::valueChanged, this, &CSPGraphPrintDlg::OnWidthTyped);
  connect(m_pHeight, &QDoubleSpinBox::valueChanged, this, &CSPGraphPrintDlg::OnHeightTyped);
  return pTab;
}

// checkedId() is -1 while no button is checked; that counts as mode 0.
int CSPGraphPrintDlg::SizeMode() const { return std::max(0, m_pSizeModes->checkedId()); }

void CSPGraphPrintDlg::SetSizeMode(int mode) {
  QAbstractButton* pButton = m_pSizeModes->button(mode);
  if (!pButton) pButton = m_pSizeModes->button(0);  // a layout the dialog has no button for
  pButton->setChecked(true);
  // Still null when CreateLayoutTab() sets the first mode, before the width and height edits
  // exist.
  if (m_pPreview) Refresh();
}

void CSPGraphPrintDlg::OnWidthTyped() { FollowTyped(3, FollowTypedWidth); }

void CSPGraphPrintDlg::OnHeightTyped() { FollowTyped(4, FollowTypedHeight); }

void CSPGraphPrintDlg::FollowTyped(int sizeMode, SCentimetreSize (*follow)(SCentimetreSize, int, int)) {
  if (SizeMode() == sizeMode) {
    // Both sides come back because the typed one may shrink as well: for a 400 x 600 picture a
    // typed width of 40 would need a height of 60, so the height stops at 50 and the width becomes
    // 33.33.
    const SCentimetreSize size = follow({static_cast<float>(m_pWidth->value()), static_cast<float>(m_pHeight->value())},
                                        m_picture.width(), m_picture.height());
    // Without the blockers setValue() would emit valueChanged and enter this method again with one
    // side new and the other still old. As they also silence the sketch's updates, the Refresh()
    // below brings it up to date.
    const QSignalBlocker blockWidth(m_pWidth);
    const QSignalBlocker blockHeight(m_pHeight);
    m_pWidth->setValue(size.m_fWidth);
    m_pHeight->setValue(size.m_fHeight);
  }
  Refresh();
}

void CSPGraphPrintDlg::Refresh() {
  const int mode = SizeMode();
  m_pWidth->setEnabled(mode == 3 || mode == 5);
  m_pHeight->setEnabled(mode == 4 || mode == 5);
  // Right and bottom margins are open only in the page-fraction modes 0 to 2; left and top stay
  // enabled in every mode.
  m_margins[1]->setEnabled(mode <= 2);
  m_margins[3]->setEnabled(mode <= 2);
  SPreviewLayout layout;
  const QSizeF paper = ChosenPaperMillimetres();
  // An empty paper size keeps the sheet that SPreviewLayout starts with. Otherwise millimetres
  // become centimetres: A4's 210 x 297 gives 21.0 x 29.7.
  if (!paper.isEmpty()) {
    layout.m_fPaperWidth = static_cast<float>(paper.width() / 10.0);
    layout.m_fPaperHeight = static_cast<float>(paper.height() / 10.0);
  }
  layout.m_nPageLayout = mode;
  layout.m_fHeaderHeight = m_fHeaderHeight;
  layout.m_fMarginLeft = static_cast<float>(m_margins[0]->value());
  layout.m_fMarginRight = static_cast<float>(m_margins[1]->value());
  layout.m_fMarginTop = static_cast<float>(m_margins[2]->value());
  layout.m_fMarginBottom = static_cast<float>(m_margins[3]->value());
  layout.m_fWidth = static_cast<float>(m_pWidth->value());
  layout.m_fHeight = static_cast<float>(m_pHeight->value());
  m_pPreview->SetLayout(layout);
}

// Waits for ChildPolished, since at ChildAdded a child may not be fully constructed yet.
void CSPGraphPrintDlg::childEvent(QChildEvent* pEvent) {
  QPrintDialog::childEvent(pEvent);
  // The page set-up widgets come with the printer properties dialog, made
  // when it is first opened and again for another printer.
  if (pEvent->type() == QEvent::ChildPolished && m_pPreview) FollowPageSetup();
}

// Runs again for each polished child, so the connections are unique; otherwise one change would
// refresh several times. Qt::UniqueConnection needs a member function here and does not work with
// a lambda. The widgets are found by object name, and any that do not exist yet are passed over.
void CSPGraphPrintDlg::FollowPageSetup() {
  if (auto* pSizes = findChild<QComboBox*>(QStringLiteral("pageSizeCombo")))
    connect(pSizes, &QComboBox::currentIndexChanged, this, &CSPGraphPrintDlg::Refresh, Qt::UniqueConnection);
  for (const char* name : {"portrait", "landscape", "reversePortrait", "reverseLandscape"})
    if (auto* pButton = findChild<QRadioButton*>(QLatin1String(name)))
      connect(pButton, &QAbstractButton::toggled, this, &CSPGraphPrintDlg::Refresh, Qt::UniqueConnection);
  Refresh();
}

QSizeF CSPGraphPrintDlg::ChosenPaperMillimetres() const {
  // Starts from a copy of the printer's layout, which stands wherever the set-up widgets are
  // absent or hold no valid page size.
  QPageLayout layout = printer()->pageLayout();
  const auto* pSizes = findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
  const QPageSize chosen = pSizes ? pSizes->currentData().value<QPageSize>() : QPageSize();
  if (chosen.isValid()) layout.setPageSize(chosen);
  const auto* pLandscape = findChild<QRadioButton*>(QStringLiteral("landscape"));
  const auto* pReversed = findChild<QRadioButton*>(QStringLiteral("reverseLandscape"));
  // Both landscape buttons count alike. With A5 chosen, either one turns 14.8 x 21.0 cm into 21.0
  // x 14.8.
  if (pLandscape && pReversed)
    layout.setOrientation(pLandscape->isChecked() || pReversed->isChecked() ? QPageLayout::Landscape
                                                                            : QPageLayout::Portrait);
  // The sheet as it lies: the layout's full size follows its orientation.
  return layout.fullRect(QPageLayout::Millimeter).size();
}

void CSPGraphPrintDlg::accept() {
  // Must come first: it moves the choices from the desktop's widgets into the printer, which is
  // read below.
  QPrintDialog::accept();
  QPrinter& chosen = *printer();
  const bool toPdf = chosen.outputFormat() == QPrinter::PdfFormat;
  ModifyPrintSettings([&](SPrintSettings& settings) {
    // A PDF stores its file name in place of a printer name; SettingsPrinterForDialog() reads the
    // same field back.
    settings.m_strPrinter = (toPdf ? chosen.outputFileName() : chosen.printerName()).toStdWString();
    settings.m_bLandscape = chosen.pageLayout().orientation() == QPageLayout::Portrait ? 0 : 1;
    settings.m_nPageLayout = SizeMode();
    settings.m_fMarginLeft = static_cast<float>(m_margins[0]->value());
    settings.m_fMarginRight = static_cast<float>(m_margins[1]->value());
    settings.m_fMarginTop = static_cast<float>(m_margins[2]->value());
    settings.m_fMarginBottom = static_cast<float>(m_margins[3]->value());
    settings.m_fWidth = static_cast<float>(m_pWidth->value());
    settings.m_fHeight = static_cast<float>(m_pHeight->value());
    settings.m_fHeaderHeight = m_fHeaderHeight;
  });
}

std::shared_ptr<QPrinter> SettingsPrinterForDialog() {
  const SPrintSettings settings = GetPrintSettings();
  auto pPrinter = std::make_shared<QPrinter>(QPrinter::HighResolution);
  const QString name = QString::fromStdWString(settings.m_strPrinter);
  if (IsPdfName(settings.m_strPrinter)) {
    pPrinter->setOutputFormat(QPrinter::PdfFormat);
    pPrinter->setOutputFileName(name);
  } else if (!name.isEmpty() && !QPrinterInfo::printerInfo(name).isNull()) {
    // A stored name that matches no installed printer is ignored, leaving the default one QPrinter
    // starts with.
    pPrinter->setPrinterName(name);
  }
  pPrinter->setPageOrientation(settings.m_bLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  return pPrinter;
}

std::shared_ptr<QPrinter> RunGraphPrintDialog(QSize picture) {
  // Answered before any printer or widget is made.
  if (platform::IsHeadless()) return nullptr;
  std::shared_ptr<QPrinter> pChosen;
  platform::RunInGuiThread([&] {
    // Declared before the dialog so that it outlives it: the dialog holds only the raw pointer.
    std::shared_ptr<QPrinter> pPrinter = SettingsPrinterForDialog();
    CSPGraphPrintDlg dialog(pPrinter.get(), picture);
    if (platform::ExecModal(dialog) == QDialog::Accepted) pChosen = pPrinter;
  });
  return pChosen;
}
