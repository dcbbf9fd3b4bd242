/*
 * Puts pictures on real controls in a test dialog and checks the picture, the tooltip and the
 * style bits of the template item after each call. The fixture holds a button, a static and a
 * slider at indexes 0, 1 and 2, and a fake loader stands in for the file system. Successes come
 * before failures on the same control, so that the failing call has a picture to remove.
 */
#include "dialogs/controls/control_bitmaps.h"

#include <gtest/gtest.h>

#include "dialogs/controls/control_test_dialog.h"
#include "dialogs/controls/sp_button.h"
#include "dialogs/controls/sp_static.h"

namespace dialogs {
namespace {

// Loads a 2 x 1 picture from "red.bmp" and nothing else.
class CFakeLoader : public platform::BitmapLoader {
 public:
  bool LoadBitmapFile(const std::wstring& path, platform::Bitmap& out) const override {
    // Other paths return false with the bitmap untouched, which is how the tests get a file that
    // does not load.
    if (path != L"red.bmp") return false;
    out.width = 2;
    out.height = 1;
    out.pixels = {platform::Rgb(255, 0, 0), platform::Rgb(0, 0, 255)};
    return true;
  }
};

class ControlBitmapsTest : public testing::Test {
 protected:
  void SetUp() override {
    SControlInfo button = CControlTestDialog::Info(kButtonControl, 0, 0, 0, L"");
    // The text is needed later: the button shows "" while it has a picture and "Play" again once
    // the picture is gone.
    button.m_strText = L"Play";
    SControlInfo picture = CControlTestDialog::Info(kStaticControl, 1, 0, 2, L"");
    picture.m_strText = L"Picture";
    ASSERT_TRUE(m_d.Add(button) && m_d.Add(picture));
    // The slider is neither a push button nor a static, so it serves as the control that refuses a
    // picture.
    ASSERT_TRUE(m_d.Add(CControlTestDialog::Info(kSliderControl, 2, 0, 4)));
    m_d.Create();
  }
  // Template items are found by window id, which is 1000 plus the control's index.
  SDialogItem& Item(int index) { return *m_d.m_controls.Template().GetItem(1000 + index); }
  CControlTestDialog m_d;
  CFakeLoader m_loader;
};

TEST_F(ControlBitmapsTest, FilePicturesOnButtonsAndStatics) {
  ASSERT_TRUE(SetCtrlBitmapFile(Item(0), m_d.Ctrl(0), L"red.bmp", L"Red", m_loader));
  EXPECT_FALSE(m_d.As<CSPPushButton>(0).icon().isNull());
  // Masking and comparing with the full value demands every picture bit, whatever other style bits
  // the item has.
  EXPECT_EQ(Item(0).m_nStyle & 0xB80, 0xB80u);
  EXPECT_EQ(m_d.Ctrl(0).GetWnd()->toolTip(), "Red");
  EXPECT_EQ(m_d.As<CSPPushButton>(0).text(), "");
  ASSERT_TRUE(SetCtrlBitmapFile(Item(1), m_d.Ctrl(1), L"red.bmp", L"", m_loader));
  EXPECT_TRUE(m_d.As<CSPStatic>(1).HasBitmap());
  EXPECT_EQ(Item(1).m_nStyle & 0xA0E, 0xA0Eu);
  // A file that does not load puts the text back.
  EXPECT_FALSE(SetCtrlBitmapFile(Item(0), m_d.Ctrl(0), L"missing.bmp", L"", m_loader));
  EXPECT_TRUE(m_d.As<CSPPushButton>(0).icon().isNull());
  EXPECT_EQ(m_d.As<CSPPushButton>(0).text(), "Play");
  EXPECT_EQ(Item(0).m_nStyle & 0x380, 0u);
  EXPECT_FALSE(SetCtrlBitmapFile(Item(1), m_d.Ctrl(1), L"missing.bmp", L"", m_loader));
  EXPECT_FALSE(m_d.As<CSPStatic>(1).HasBitmap());
  EXPECT_EQ(Item(1).m_nStyle & 0x20E, 0u);
  // Other controls take no picture.
  EXPECT_FALSE(SetCtrlBitmapFile(Item(2), m_d.Ctrl(2), L"red.bmp", L"", m_loader));
}

TEST_F(ControlBitmapsTest, ToolbarPicturesByNumberWithTheirTooltip) {
  ASSERT_TRUE(SetCtrlBitmapResource(Item(0), m_d.Ctrl(0), 4001, nullptr));
  EXPECT_FALSE(m_d.As<CSPPushButton>(0).icon().isNull());
  // No tooltip was passed, so this text comes from the toolbar button's own record.
  EXPECT_EQ(m_d.Ctrl(0).GetWnd()->toolTip(), "play from cursor");
  const std::wstring tip = L"Stop it";
  ASSERT_TRUE(SetCtrlBitmapResource(Item(1), m_d.Ctrl(1), 4003, &tip));
  EXPECT_EQ(m_d.Ctrl(1).GetWnd()->toolTip(), "Stop it");
  // The number lies below the first toolbar button, 4001, so there is no icon and the picture set
  // above is taken off.
  EXPECT_FALSE(SetCtrlBitmapResource(Item(0), m_d.Ctrl(0), 3999, nullptr));
  EXPECT_TRUE(m_d.As<CSPPushButton>(0).icon().isNull());
}

TEST(ControlBitmaps, ImageOfALoadedPicture) {
  platform::Bitmap bitmap;
  bitmap.width = 2;
  bitmap.height = 1;
  bitmap.pixels = {platform::Rgb(255, 0, 0), platform::Rgb(0, 128, 255)};
  const QImage image = ImageOf(bitmap);
  EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(1, 0), qRgb(0, 128, 255));
  bitmap.pixels.pop_back();  // fewer pixels than the size says
  EXPECT_TRUE(ImageOf(bitmap).isNull());
}

}  // namespace
}  // namespace dialogs
