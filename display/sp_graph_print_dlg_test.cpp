/*
 * Tests the print dialog on a PDF printer, so no real one is needed: each case acts through the
 * edits and buttons, then reads the sketch's layout or the stored settings. The properties test
 * works a nested modal window from a timer.
 */
#include "display/sp_graph_print_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cmath>
#include <utility>
#include <vector>
#include <QPrinter>

#include "display/print_preview_button.h"

namespace {

// The print settings are shared beyond a single dialog, so they are saved before each test and put
// back after it; a test may then store what it likes without affecting the next.
class PrintDialog : public testing::Test {
 protected:
  void SetUp() override {
    m_before = GetPrintSettings();
    m_printer.setOutputFormat(QPrinter::PdfFormat);
    m_printer.setPageSize(QPageSize(QPageSize::A4));
  }
  void TearDown() override {
    ModifyPrintSettings([this](SPrintSettings& settings) { settings = m_before; });
  }
  SPrintSettings m_before;
  QPrinter m_printer;
};

TEST_F(PrintDialog, FreeSizesKeepThePicturesProportionsWithinFifty) {
  CSPGraphPrintDlg dialog(&m_printer, {400, 600});
  dialog.SetSizeMode(3);
  dialog.WidthEdit()->setValue(40);  // 60 high: held at 50, the width follows
  EXPECT_NEAR(dialog.WidthEdit()->value(), 33.33, 0.001);
  EXPECT_NEAR(dialog.HeightEdit()->value(), 50, 0.001);
  dialog.SetSizeMode(4);
  // 30 high at 400:600 makes 20 wide.
  dialog.HeightEdit()->setValue(30);
  EXPECT_NEAR(dialog.WidthEdit()->value(), 20, 0.001);
  dialog.SetSizeMode(5);  // both free: no proportions kept
  // With proportions kept, a height of 10 would pull the width down to 6.67; it stays at 20.
  dialog.HeightEdit()->setValue(10);
  EXPECT_NEAR(dialog.WidthEdit()->value(), 20, 0.001);
}

TEST_F(PrintDialog, TheSizeModeEnablesItsEditsAndTheSketchFollows) {
  CSPGraphPrintDlg dialog(&m_printer, {400, 300});
  struct Case {
    int mode;
    bool width, height, rightAndBottom;
  };
  // Mode 0 and 2 stand for the page fractions, followed by each of the custom modes.
  const Case cases[] = {{0, false, false, true}, {2, false, false, true}, {3, true, false, false},
                        {4, false, true, false}, {5, true, true, false}};
  for (const Case& c : cases) {
    dialog.SetSizeMode(c.mode);
    EXPECT_EQ(dialog.WidthEdit()->isEnabled(), c.width) << c.mode;
    EXPECT_EQ(dialog.HeightEdit()->isEnabled(), c.height) << c.mode;
    EXPECT_EQ(dialog.MarginEdit(1)->isEnabled(), c.rightAndBottom) << c.mode;
    EXPECT_EQ(dialog.MarginEdit(3)->isEnabled(), c.rightAndBottom) << c.mode;
    EXPECT_TRUE(dialog.MarginEdit(0)->isEnabled());
    EXPECT_EQ(dialog.Preview()->Layout().m_nPageLayout, c.mode);
  }
  // The sketch shows the sheet as the printer holds it: A4 upright.
  EXPECT_NEAR(dialog.Preview()->Layout().m_fPaperWidth, 21.0, 0.01);
  EXPECT_NEAR(dialog.Preview()->Layout().m_fPaperHeight, 29.7, 0.01);
  dialog.MarginEdit(0)->setValue(2.5);
  // Emitted by hand because setValue() does not send it, and the margins refresh the sketch on
  // this signal alone.
  dialog.MarginEdit(0)->editingFinished();
  EXPECT_FLOAT_EQ(dialog.Preview()->Layout().m_fMarginLeft, 2.5f);
}

TEST_F(PrintDialog, ConfirmingStoresTheLayoutAndAPortraitPage) {
  // Set before the dialog is built, since the constructor is where it reads the header height; 2.0
  // must survive although no edit shows it.
  ModifyPrintSettings([](SPrintSettings& settings) { settings.m_fHeaderHeight = 2.0f; });
  m_printer.setPageOrientation(QPageLayout::Portrait);
  CSPGraphPrintDlg dialog(&m_printer, {400, 300});
  EXPECT_NEAR(dialog.MarginEdit(2)->value(), 1.0, 1e-6);  // from the settings
  dialog.SetSizeMode(2);
  // No editingFinished follows: accept() reads the edits themselves, not the sketch's layout.
  dialog.MarginEdit(2)->setValue(3);
  dialog.accept();
  const SPrintSettings after = GetPrintSettings();
  EXPECT_EQ(after.m_bLandscape, 0);
  EXPECT_EQ(after.m_nPageLayout, 2);
  EXPECT_FLOAT_EQ(after.m_fMarginTop, 3.0f);
  EXPECT_FLOAT_EQ(after.m_fHeaderHeight, 2.0f);  // carried through
}

TEST_F(PrintDialog, WithoutADisplayTheDialogAnswersAsCancelled) {
  // Relies on the tests running headless, where null comes back without a dialog being opened.
  EXPECT_EQ(RunGraphPrintDialog({640, 480}), nullptr);
}

// The desktop dialog's own page set-up (in its printer properties) changes
// paper and orientation before anything is confirmed: the sketch follows.
TEST_F(PrintDialog, TheSketchFollowsPaperAndOrientationChosenInThePrinterProperties) {
  m_printer.setPageOrientation(QPageLayout::Portrait);
  CSPGraphPrintDlg dialog(&m_printer, {400, 300});
  // Reads the sketch anew at each call, so successive calls show how it moved.
  auto paper = [&] {
    return std::pair(dialog.Preview()->Layout().m_fPaperWidth, dialog.Preview()->Layout().m_fPaperHeight);
  };
  std::vector<std::pair<float, float>> seen;
  // Queued before the click below, because click() returns only once the modal properties window
  // has closed; the timer fires inside that window's event loop.
  QTimer::singleShot(0, &dialog, [&] {
    auto* pSizes = dialog.findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
    auto* pLandscape = dialog.findChild<QRadioButton*>(QStringLiteral("landscape"));
    QDialog* pProperties = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // Leaving early keeps the list empty, which the size check after the click reports.
    if (!pSizes || !pLandscape || !pProperties) return;
    seen.push_back(paper());
    pSizes->setCurrentIndex(pSizes->findText(QStringLiteral("A5")));
    seen.push_back(paper());
    pLandscape->click();
    seen.push_back(paper());
    pProperties->accept();
  });
  QPushButton* pProperties = dialog.findChild<QPushButton*>(QStringLiteral("properties"));
  // Not every platform's print dialog has this button, so its absence skips the test instead of
  // failing it.
  if (!pProperties || !pProperties->isEnabled()) GTEST_SKIP() << "no printer properties in this desktop dialog";
  pProperties->click();
  ASSERT_EQ(seen.size(), 3u) << "the page set-up widgets were not found";
  // Within a millimetre, as page sizes may be rounded.
  auto near = [](std::pair<float, float> cm, float width, float height) {
    return std::abs(cm.first - width) < 0.1f && std::abs(cm.second - height) < 0.1f;
  };
  // A4 upright at first, then A5 upright, then A5 on its side.
  EXPECT_TRUE(near(seen[0], 21.0f, 29.7f));
  EXPECT_TRUE(near(seen[1], 14.8f, 21.0f));
  EXPECT_TRUE(near(seen[2], 21.0f, 14.8f));
  // The choice still holds after the properties window is accepted, though the print dialog itself
  // is not yet confirmed.
  EXPECT_TRUE(near(paper(), 21.0f, 14.8f));
}

}  // namespace
