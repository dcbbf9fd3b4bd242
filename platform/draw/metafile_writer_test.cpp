#include "platform/draw/metafile_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "platform/draw/recording_context.h"
#include "platform/memory/allocation_count.h"

namespace platform {
namespace metafile_writer_test {

Size FixedCells(const Font&, std::wstring_view text) { return {7 * static_cast<int>(text.size()), 12}; }

uint32_t U32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
  return v;
}
int32_t I32(const std::string& bytes, size_t at) { return static_cast<int32_t>(U32(bytes, at)); }

// A little scene that uses every kind of call.
void DrawScene(DrawingContext& dc) {
  dc.FillSolidRect({0, 0, 300, 200}, Rgb(0, 0, 0));
  SavedContext saved(dc);
  dc.SetPen({PS_DASH, 0, Rgb(255, 0, 0)});
  dc.SetBrush(Rgb(0, 255, 0));
  dc.SetFont({120, L"Liberation Serif", 700, true, false, 900});
  dc.SetTextColor(Rgb(1, 2, 3));
  dc.SetTextAlign(TA_CENTER | TA_BASELINE);
  dc.SetBackgroundColor(Rgb(9, 9, 9));
  dc.IntersectClip({10, 10, 290, 190});
  dc.SetTransform({0, -1, 1, 0, 0, 200});
  dc.Line({10, 10}, {50, 10});
  const Point points[] = {{0, 0}, {40, 20}, {80, 0}};
  dc.Polyline(points);
  dc.Polygon(points);
  dc.Ellipse({20, 20, 60, 40});
  dc.SetHollowBrush();
  dc.SetPixel({5, 6}, Rgb(7, 8, 9));
  dc.TextOut({100, 100}, L"t\u00e4xt");
  const uint8_t bits[] = {1, 2, 3, 0, 4, 5, 6, 0};
  const Color colors[] = {0, Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255), 1, 2, 3};
  dc.DrawImage({bits, 3, 2, 4, colors}, {0, 0, 3, 2}, {100, 100, 130, 120});
}

TEST(MetafileWriterTest, PlaysBackExactlyTheCallsMadeAndRestoresTheTarget) {
  RecordingContext direct, played;
  DrawScene(direct);
  MetafileWriter picture({30, 20}, FixedCells);
  DrawScene(picture);
  picture.Save();  // left open: playing must not leave the target saved
  picture.Restore();
  picture.Restore();  // unbalanced: ignored
  picture.Play(played);
  std::vector<std::string> calls = played.Calls();
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls.front(), "Save");
  EXPECT_EQ(calls.back(), "Restore");
  calls = {calls.begin() + 1, calls.end() - 3};  // the outer save, the open save and restore
  EXPECT_EQ(calls, direct.Calls());
}

// A scope's end restores the context from a destructor: memory that refuses
// to record the Restore must not leave it (the program would end), and the
// picture, unbalanced, is refused once the drawing is done.
TEST(MetafileWriterTest, ARestoreMemoryRefusesToRecordIsRefusedAtTheDrawingsEnd) {
  if (!g_bAllocationsCounted) GTEST_SKIP() << "needs the counted allocations";
  MetafileWriter writer({300, 200}, FixedCells);
  bool bRefusedInside = false;
  writer.Save();
  g_bRefusalLasts = true;
  g_nAllocationsBeforeRefusal = 0;
  try {
    for (int i = 0; i < 100000; ++i) writer.Line({0, 0}, {i, i});
  } catch (const std::bad_alloc&) {
    bRefusedInside = true;
  }
  bool bRestoreThrew = false;
  try {
    writer.Restore();  // as SavedContext's destructor calls it
  } catch (const std::bad_alloc&) {
    bRestoreThrew = true;
  }
  g_nAllocationsBeforeRefusal = -1;
  g_bRefusalLasts = false;
  EXPECT_TRUE(bRefusedInside);
  EXPECT_FALSE(bRestoreThrew);
  EXPECT_THROW(writer.Finish(), std::bad_alloc);

  MetafileWriter whole({300, 200}, FixedCells);
  DrawScene(whole);
  EXPECT_NO_THROW(whole.Finish());
}

TEST(MetafileWriterTest, MeasuresInTenthsOfAPixelInTheCurrentFont) {
  Font seen;
  MetafileWriter picture({30, 20}, [&](const Font& font, std::wstring_view text) {
    seen = font;
    return FixedCells(font, text);
  });
  EXPECT_EQ(picture.Bounds(), (Rect{0, 0, 300, 200}));
  EXPECT_EQ(picture.DeviceToLogical({-2, 3}), (Size{20, 30}));
  // Output pixels are the client's unless the picture is made for a page of
  // its own size; device pixels stay the client's either way.
  EXPECT_EQ(picture.LogicalToOutput({-150, 100}), (Size{15, 10}));
  picture.SetOutputSize({150, 40});
  EXPECT_EQ(picture.LogicalToOutput({-150, 100}), (Size{75, 20}));
  EXPECT_EQ(picture.DeviceToLogical({-2, 3}), (Size{20, 30}));
  picture.Save();
  picture.SetFont({80, L"A"});
  picture.Restore();
  EXPECT_EQ(picture.TextExtent(L"ab"), (Size{140, 120}));
  EXPECT_EQ(seen.face, L"");  // the font before Save again
  EXPECT_TRUE(MetafileWriter({0, 5}, FixedCells).IsEmpty());
}

TEST(MetafileWriterTest, KeepsTheImageAsDrawnEvenWhenItChangesLater) {
  uint8_t bits[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const Color colors[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  MetafileWriter picture({10, 10}, FixedCells);
  // Source partly outside the image: what lies outside stays index 0.
  picture.DrawImage({bits, 3, 3, 3, colors}, {1, 1, 4, 3}, {0, 0, 30, 20});
  std::memset(bits, 0xEE, sizeof bits);
  ASSERT_EQ(picture.Calls().size(), 1u);
  const auto& image = std::get<MetafileWriter::ImageCall>(picture.Calls()[0]);
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.bits, (std::vector<uint8_t>{5, 6, 0, 8, 9, 0}));
}

TEST(MetafileWriterTest, WritesAnEnhancedMetafileWithHeaderDescriptionAndEndRecord) {
  MetafileWriter picture({301, 40}, FixedCells);
  DrawScene(picture);
  picture.SetPen({PS_DASH, 0, Rgb(255, 0, 0)});  // the same pen again shares its handle
  const std::string emf = picture.EmfBytes();

  ASSERT_GE(emf.size(), 152u);
  EXPECT_EQ(U32(emf, 0), 1u);                        // header record
  EXPECT_EQ(U32(emf, 40), 0x464D4520u);              // signature
  EXPECT_EQ(U32(emf, 48), emf.size());               // file size
  EXPECT_EQ(I32(emf, 8 + 8), 300);                   // bounds, inclusive pixels
  EXPECT_EQ(I32(emf, 24 + 8), 7964);                // frame in 0.01 mm: 301 * 50800 / 1920 = 7964.27
  EXPECT_EQ(I32(emf, 24 + 12), 1059);                // 40 * 28600 / 1080 = 1059.26
  EXPECT_EQ(U32(emf, 56) & 0xFFFF, 4u);              // pen, brush, font and the reserved index 0
  const uint32_t chars = U32(emf, 60), offset = U32(emf, 64);
  ASSERT_EQ(chars, 21u);
  std::u16string description;
  for (uint32_t i = 0; i < chars; ++i) description.push_back(static_cast<char16_t>(emf[offset + 2 * i]));
  EXPECT_EQ(description, std::u16string(u"Zeq\0Graphics Export\0\0", 21));

  // Walk the records: each size a multiple of four, the count as the header says.
  size_t at = 0;
  uint32_t records = 0, last = 0;
  while (at < emf.size()) {
    const uint32_t size = U32(emf, at + 4);
    ASSERT_TRUE(size >= 8 && size % 4 == 0 && at + size <= emf.size()) << "record at " << at;
    last = static_cast<uint32_t>(at);
    at += size;
    ++records;
  }
  EXPECT_EQ(records, U32(emf, 52));
  EXPECT_EQ(U32(emf, last), 14u);                    // end of file record
  EXPECT_EQ(U32(emf, last + 4), 20u);
  EXPECT_EQ(U32(emf, last + 16), 20u);               // its size repeated at its end
}

}  // namespace
}  // namespace platform
