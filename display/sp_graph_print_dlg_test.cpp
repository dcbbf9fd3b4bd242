#include "display/sp_graph_print_dlg.h"

#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QPrinter>

#include "display/print_preview_button.h"

namespace {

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
  dialog.HeightEdit()->setValue(30);
  EXPECT_NEAR(dialog.WidthEdit()->value(), 20, 0.001);
  dialog.SetSizeMode(5);  // both free: no proportions kept
  dialog.HeightEdit()->setValue(10);
  EXPECT_NEAR(dialog.WidthEdit()->value(), 20, 0.001);
}

TEST_F(PrintDialog, TheSizeModeEnablesItsEditsAndTheSketchFollows) {
  CSPGraphPrintDlg dialog(&m_printer, {400, 300});
  struct Case {
    int mode;
    bool width, height, rightAndBottom;
  };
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
  dialog.MarginEdit(0)->editingFinished();
  EXPECT_FLOAT_EQ(dialog.Preview()->Layout().m_fMarginLeft, 2.5f);
}

TEST_F(PrintDialog, ConfirmingStoresTheLayoutAndAPortraitPage) {
  ModifyPrintSettings([](SPrintSettings& settings) { settings.m_fHeaderHeight = 2.0f; });
  m_printer.setPageOrientation(QPageLayout::Portrait);
  CSPGraphPrintDlg dialog(&m_printer, {400, 300});
  EXPECT_NEAR(dialog.MarginEdit(2)->value(), 1.0, 1e-6);  // from the settings
  dialog.SetSizeMode(2);
  dialog.MarginEdit(2)->setValue(3);
  dialog.accept();
  const SPrintSettings after = GetPrintSettings();
  EXPECT_EQ(after.m_bLandscape, 0);
  EXPECT_EQ(after.m_nPageLayout, 2);
  EXPECT_FLOAT_EQ(after.m_fMarginTop, 3.0f);
  EXPECT_FLOAT_EQ(after.m_fHeaderHeight, 2.0f);  // carried through
}

TEST_F(PrintDialog, WithoutADisplayTheDialogAnswersAsCancelled) {
  EXPECT_EQ(RunGraphPrintDialog({640, 480}), nullptr);
}

}  // namespace
