/*
 * Checks where a printed picture lands on the page, how millimetres become device units, how times
 * are formatted and where the parts of the header are drawn. The page areas come from a table that
 * runs as one test per row. The header is drawn into a recording context and its calls are
 * compared as text, so no printer is needed.
 */
#include "graph/print_layout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "graph/print_header.h"
#include "platform/draw/recording_context.h"

namespace {

using platform::Rect;

// Header, width and height are in centimetres, page and area in millimetres: a width of 20 from a
// left edge at 10 ends at 210.
struct AreaCase {
  const char* name;
  int layout;
  float header, width, height;
  double pageW, pageH;
  Rect area;
};

void PrintTo(const AreaCase& c, std::ostream* os) { *os << c.name; }

class PrintAreaTest : public testing::TestWithParam<AreaCase> {};

TEST_P(PrintAreaTest, PlacesThePictureByTheLayout) {
  const AreaCase& c = GetParam();
  // The margins are not set here, so the expected areas rest on the defaults of SPrintSettings.
  SPrintSettings settings;
  settings.m_nPageLayout = c.layout;
  settings.m_fHeaderHeight = c.header;
  settings.m_fWidth = c.width;
  settings.m_fHeight = c.height;
  EXPECT_EQ(GetPrintArea(settings, c.pageW, c.pageH), c.area);
}

// Margins 1 cm all round. Half and quarter pages end at half of the height
// below the header, less the bottom margin: (297 - 20) * 0.5 - 10 = 128.5.
INSTANTIATE_TEST_SUITE_P(Layouts, PrintAreaTest,
                         testing::Values(AreaCase{"FullLandscape", 0, 1, 20, 15, 297, 210, {10, 20, 287, 200}},
                                         AreaCase{"HalfWithTallHeader", 1, 2, 20, 15, 210, 297, {10, 30, 200, 129}},
                                         AreaCase{"Quarter", 2, 2, 20, 15, 210, 297, {10, 30, 95, 129}},
                                         AreaCase{"CustomWidth", 3, 1, 33.33f, 50, 297, 210, {10, 20, 343, 520}},
                                         AreaCase{"FullCustom", 5, 1, 20, 15, 297, 210, {10, 20, 210, 170}},
                                         AreaCase{"UnknownLayout", 9, 1.5f, 20, 15, 297, 210, {0, 15, 297, 210}}),
                         [](const testing::TestParamInfo<AreaCase>& p) { return std::string(p.param.name); });

TEST(PrintDeviceTest, MillimetresRoundToDeviceUnits) {
  const SPrintDevice a4At300{2480, 3508, 210, 297};
  EXPECT_EQ(MillimetresToDeviceX(a4At300, 10), 118);  // 118.1
  EXPECT_EQ(MillimetresToDeviceY(a4At300, 10), 118);
  EXPECT_EQ(MillimetresToDeviceX(a4At300, 210), 2480);
  EXPECT_EQ(MillimetresToDeviceX(SPrintDevice{}, 10), 0);  // a device without size
}

// Runs the time tests in UTC, since the expected strings hold for one zone only, and puts the old
// state back for later tests in the process. A TZ that was unset is removed again, not set to an
// empty text.
class FormatTimeTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    m_hadTz = tz != nullptr;
    // A copy is kept because setenv may overwrite the text that getenv points to.
    if (m_hadTz) m_oldTz = tz;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    if (m_hadTz) setenv("TZ", m_oldTz.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  bool m_hadTz = false;
  std::string m_oldTz;
};

TEST_F(FormatTimeTest, FormatsLocalTimeAndRefusesWhatDoesNotFit) {
  constexpr int64_t kTime = 1700000000;  // 2023-11-14 22:13:20 UTC
  EXPECT_EQ(FormatTime(kTime, L"%Y-%m-%d %H:%M:%S"), L"2023-11-14 22:13:20");
  EXPECT_EQ(PrintTitle(L"Display 1", kTime), L"Display 1 printed 2023-11-14 22:13:20");
  EXPECT_EQ(FormatTime(kTime, nullptr), L"");
  // Text without a percent sign passes through the format unchanged, so its length is the length
  // of the result: 130 is refused, 127 just fits.
  EXPECT_EQ(FormatTime(kTime, std::wstring(130, L'x').c_str()), L"");
  EXPECT_EQ(FormatTime(kTime, std::wstring(127, L'x').c_str()), std::wstring(127, L'x'));
}

struct HeaderCase {
  float header;
  std::string logo, text, rule;
};

// In the first case the text is lowered by (70 - 16) / 2 = 27. In the second the logo is only 10
// high and moves down by (16 - 10) / 2 = 3 instead. In both the text starts 50 units right of the
// logo.
TEST(PrintHeaderTest, CentresLogoAndTextOnEachOtherAboveTheRule) {
  // Ten device units per millimetre; the recorder's text is 16 units high.
  const SPrintDevice device{2100, 2970, 210, 297};
  const HeaderCase cases[] = {
      // A logo 7 mm high, 14 mm wide; the text beside it centred on it.
      {1.0f, "FillSolidRect 0,0,140,70 663300", "TextOut 190,27 Title", "Line 0,85 2100,85"},
      // A logo lower than the text: the logo is centred on the text.
      {0.4f, "FillSolidRect 0,3,20,13 663300", "TextOut 70,0 Title", "Line 0,25 2100,25"},
  };
  for (const HeaderCase& c : cases) {
    platform::RecordingContext dc;
    DrawPrintHeader(dc, device, L"Title", c.header);
    EXPECT_EQ(dc.CallsOf("FillSolidRect").at(0), c.logo) << c.header;
    EXPECT_EQ(dc.CallsOf("TextOut").at(0), c.text) << c.header;
    EXPECT_EQ(dc.CallsOf("Line").at(0), c.rule) << c.header;
  }
}

}  // namespace
