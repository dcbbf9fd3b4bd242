/*
 * Drives the dialog through its own widgets and checks the sizes it computes, the settings it
 * stores and the preview it opens. The fixture supplies fixed window sizes and a plain red
 * picture, and records which area and mode were asked for. Because the dialog starts from the
 * shared print settings, each dialog test first sets the fields it depends on. A last, separate
 * test covers the choice of picture format by file name.
 */
#include "display/sp_graph_copy_print_select_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPointer>
#include <QSpinBox>

#include "display/picture_file_dialog.h"
#include "display/sp_graph_preview_wnd.h"
#include "platform/gdi/metafile_player.h"
#include "shell/core/print_settings.h"

namespace {

class CopyPrintDialog : public testing::Test {
 protected:
  void SetUp() override { m_before = GetPrintSettings(); }
  // The print settings outlive a single dialog, so they are put back for the tests that follow.
  void TearDown() override {
    ModifyPrintSettings([this](SPrintSettings& settings) { settings = m_before; });
  }
  // A graph of 400 x 300 in a display of 800 x 500, or none.
  CSPGraphCopyPrintSelectDlg::SSources Sources(bool withDisplay) {
    return {QSize(400, 300), withDisplay ? QSize(800, 500) : QSize(), [this](int area, int mode) {
              // Remembers the request, so that a test can tell which choices reached the picture
              // source.
              m_asked = {area, mode};
              auto pPicture = std::make_unique<platform::MetafileWriter>(platform::Size{40, 30},
                                                                         platform::ScreenTextMeasure());
              pPicture->FillSolidRect(pPicture->Bounds(), platform::Rgb(255, 0, 0));
              return pPicture;
            }};
  }
  SPrintSettings m_before;
  std::pair<int, int> m_asked{-1, -1};
};

TEST_F(CopyPrintDialog, KeepsTheAspectRatioOnlyWhenAsked) {
  ModifyPrintSettings([](SPrintSettings& settings) { settings.m_nArea = 0; });
  CSPGraphCopyPrintSelectDlg dialog(Sources(true));
  EXPECT_EQ(dialog.GetPixelSize(), QSize(400, 300));
  // The graph is 4 to 3: a width of 800 gives 600 high, and a height of 150 then gives 200 wide.
  dialog.WidthEdit()->setValue(800);
  EXPECT_EQ(dialog.HeightEdit()->value(), 600);
  dialog.HeightEdit()->setValue(150);
  EXPECT_EQ(dialog.WidthEdit()->value(), 200);
  dialog.KeepAspect()->setChecked(false);
  dialog.HeightEdit()->setValue(400);
  EXPECT_EQ(dialog.WidthEdit()->value(), 200);
  EXPECT_EQ(dialog.GetPixelSize(), QSize(200, 400));
}

TEST_F(CopyPrintDialog, TheAreaGivesTheSizeAndAHundredSquareWithoutADisplay) {
  ModifyPrintSettings([](SPrintSettings& settings) { settings.m_nArea = 1; });
  CSPGraphCopyPrintSelectDlg withDisplay(Sources(true));
  EXPECT_EQ(withDisplay.GetPixelSize(), QSize(800, 500));
  // A real click is needed, as idClicked is not emitted when a button is checked from code.
  withDisplay.Areas()->button(0)->click();
  EXPECT_EQ(withDisplay.GetPixelSize(), QSize(400, 300));
  // 200 wide gives 150 high at 400 to 300; the display's 800 to 500 would have given 125.
  withDisplay.WidthEdit()->setValue(200);  // the graph's proportions now
  EXPECT_EQ(withDisplay.HeightEdit()->value(), 150);
  // The stored area is still the display, but this dialog has no size for it.
  CSPGraphCopyPrintSelectDlg alone(Sources(false));
  EXPECT_EQ(alone.GetPixelSize(), QSize(100, 100));
}

TEST_F(CopyPrintDialog, ConfirmingStoresCommandAreaAndColours) {
  ModifyPrintSettings([](SPrintSettings& settings) {
    settings.m_nCommand = 1;
    settings.m_nArea = 1;
    settings.m_nPictureMode = 1;
  });
  CSPGraphCopyPrintSelectDlg dialog(Sources(true));
  EXPECT_EQ(dialog.GetCommand(), 1);
  EXPECT_EQ(dialog.GetArea(), 1);
  EXPECT_EQ(dialog.GetPictureMode(), 1);
  // The groups are found in the order the constructor made them: command, area, colours.
  dialog.findChildren<QButtonGroup*>()[0]->button(2)->click();  // "&Save"
  dialog.Areas()->button(0)->click();
  dialog.findChildren<QButtonGroup*>()[2]->button(0)->click();  // "&As Is"
  dialog.accept();
  const SPrintSettings after = GetPrintSettings();
  EXPECT_EQ(after.m_nCommand, 2);
  EXPECT_EQ(after.m_nArea, 0);
  EXPECT_EQ(after.m_nPictureMode, 0);
}

TEST_F(CopyPrintDialog, ThePreviewShowsThePictureAtTheSizeAndEscapeClosesIt) {
  ModifyPrintSettings([](SPrintSettings& settings) {
    settings.m_nArea = 0;
    settings.m_nPictureMode = 1;
  });
  CSPGraphCopyPrintSelectDlg dialog(Sources(true));
  dialog.show();
  QPointer<CSPGraphPreviewWnd> pPreview = dialog.ShowPreview();
  // Area 0 and mode 1, as stored above, must reach the source unchanged.
  EXPECT_EQ(m_asked, (std::pair<int, int>{0, 1}));
  ASSERT_NE(pPreview, nullptr);
  EXPECT_EQ(pPreview->windowTitle(), "Zeq Graphic Print Preview");
  EXPECT_EQ(pPreview->size(), QSize(400, 300));
  const QImage shown = pPreview->grab().toImage();
  // The picture is only 40 x 30, so red at the middle of a 400 x 300 window shows that it was
  // scaled up.
  EXPECT_EQ(shown.pixelColor(200, 150), QColor(255, 0, 0));  // stretched over the window
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(pPreview, &escape);
  // No event loop runs here, so a deferred deletion has to be delivered by hand before the
  // QPointer can turn null.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(pPreview.isNull());
}

TEST(PictureFileName, TheExtensionChoosesTheFormat) {
  // Case does not matter, and a name without an extension gets the same format as PNG.
  EXPECT_EQ(PictureFormatOf("/tmp/a.PNG"), 2);
  EXPECT_EQ(PictureFormatOf("/tmp/a.bmp"), 1);
  EXPECT_EQ(PictureFormatOf("/tmp/a.Emf"), 0);
  EXPECT_EQ(PictureFormatOf("/tmp/a"), 2);
}

}  // namespace
