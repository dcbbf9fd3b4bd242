#include "display/print_job.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <QPainter>
#include <QPrinter>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <stdexcept>
#include <string>

#include "display/refused_writes_test_support.h"
#include "display/sp_graph_print_dlg.h"
#include "platform/draw/metafile_writer.h"
#include "platform/gdi/metafile_player.h"
#include "platform/messages/message_box.h"

namespace {

// A PDF path of this process, removed with the fixture; the print settings
// are as before afterwards.
class PrintJob : public testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    m_path = std::filesystem::temp_directory_path() /
             ("zeq_print_job_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + ".pdf");
    m_before = GetPrintSettings();
  }
  void TearDown() override {
    std::filesystem::remove(m_path);
    ModifyPrintSettings([this](SPrintSettings& settings) { settings = m_before; });
    platform::SetMessageBoxLogSink(nullptr);
  }
  void PrintInto(const std::wstring& printer) {
    ModifyPrintSettings([&](SPrintSettings& settings) { settings.m_strPrinter = printer; });
  }
  std::string Bytes() const {
    std::ifstream in(m_path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  std::filesystem::path m_path;
  SPrintSettings m_before;
};

size_t CountPages(const std::string& pdf) {
  size_t pages = 0;
  for (size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
    if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
  return pages;
}

bool HasPdfToText() { return std::system("command -v pdftotext > /dev/null 2>&1") == 0; }

// The text pdftotext reads from a PDF file; empty when it fails.
std::string ReadPdfText(const std::filesystem::path& path) {
  std::string text;
  FILE* pipe = popen(("pdftotext '" + path.string() + "' - 2>/dev/null").c_str(), "r");
  if (!pipe) return text;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  return pclose(pipe) == 0 ? text : std::string();
}

TEST_F(PrintJob, APrinterNameEndingInPdfPrintsOnePageIntoThatFile) {
  PrintInto(m_path.wstring());
  std::unique_ptr<QPrinter> printer = OpenSettingsPrinter(GetPrintSettings());
  ASSERT_NE(printer, nullptr);
  EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Landscape);  // the settings' default
  QRect drawnInto;
  EXPECT_TRUE(PrintPage(*printer, GetPrintSettings(), L"Display 1 printed 2026-12-13 12:00:00",
                        [&](QPainter& painter, const QRect& target) {
                          drawnInto = target;
                          painter.fillRect(target, Qt::red);
                        }));
  const std::string pdf = Bytes();
  ASSERT_EQ(pdf.rfind("%PDF-", 0), 0u);
  EXPECT_EQ(CountPages(pdf), 1u);
  // The full-page area inside 1 cm margins below the 1 cm header.
  const double perMm = printer->width() / static_cast<double>(printer->widthMM());
  EXPECT_NEAR(drawnInto.left(), 10 * perMm, 1);
  EXPECT_NEAR(drawnInto.top(), 20 * perMm, 1);
  EXPECT_NEAR(drawnInto.right() + 1, (printer->widthMM() - 10) * perMm, 1);
}

TEST_F(PrintJob, ThePageCarriesTheHeader) {
  if (!HasPdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the page's text cannot be read";
  PrintInto(m_path.wstring());
  std::unique_ptr<QPrinter> printer = OpenSettingsPrinter(GetPrintSettings());
  ASSERT_NE(printer, nullptr);
  ASSERT_TRUE(PrintPage(*printer, GetPrintSettings(), L"Display 1 printed 2026-12-13 12:00:00",
                        [](QPainter&, const QRect&) {}));
  const std::string text = ReadPdfText(m_path);
  EXPECT_NE(text.find("Display 1 printed 2026-12-13 12:00:00"), std::string::npos) << text;
}

TEST_F(PrintJob, WithoutAPrinterTheUserIsToldAndNothingIsPrinted) {
  // Without a display no printer of the system is taken.
  PrintInto(L"");
  EXPECT_EQ(OpenSettingsPrinter(GetPrintSettings()), nullptr);
  std::vector<std::wstring> told;
  platform::SetMessageBoxLogSink([&](const std::wstring& line) { told.push_back(line); });
  bool drawn = false;
  EXPECT_FALSE(
      PrintRequestedPage(nullptr, GetPrintSettings(), L"title", [&](QPainter&, const QRect&) { drawn = true; }));
  EXPECT_FALSE(drawn);
  EXPECT_EQ(told, std::vector<std::wstring>{L"Zeq: Could not open default printer"});
}

TEST_F(PrintJob, PortraitSettingsGiveAPortraitPage) {
  PrintInto(m_path.wstring());
  ModifyPrintSettings([](SPrintSettings& settings) { settings.m_bLandscape = 0; });
  std::unique_ptr<QPrinter> printer = OpenSettingsPrinter(GetPrintSettings());
  ASSERT_NE(printer, nullptr);
  EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Portrait);
  EXPECT_GT(printer->heightMM(), printer->widthMM());
}

// A picture of 400 x 200 pixels: on black, a red frame around the plot and
// a green "88" in it.
std::unique_ptr<platform::MetafileWriter> FrameAndDigits() {
  auto picture = std::make_unique<platform::MetafileWriter>(platform::Size{400, 200}, platform::ScreenTextMeasure());
  picture->FillSolidRect(picture->Bounds(), platform::Rgb(0, 0, 0));
  picture->SetPen({platform::PS_SOLID, 0, platform::Rgb(255, 0, 0)});
  const platform::Point frame[] = {{200, 200}, {3800, 200}, {3800, 1800}, {200, 1800}, {200, 200}};
  picture->Polyline(frame);
  platform::Font font;
  font.height = 300;
  picture->SetFont(font);
  picture->SetTextColor(platform::Rgb(0, 255, 0));
  picture->TextOut({1500, 700}, L"88");
  return picture;
}

// The bounds of the pixels within the area that are mostly red (or green).
QRectF Bounds(const QImage& image, const QRect& area, bool green) {
  QRect bounds;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      const int main = green ? qGreen(pixel) : qRed(pixel), other = green ? qRed(pixel) : qGreen(pixel);
      if (main > 128 && other < 64 && qBlue(pixel) < 64) bounds |= QRect(x, y, 1, 1);
    }
  return bounds;
}

double Aspect(const QRectF& r) { return r.width() / r.height(); }

// On an A4 landscape page at 100 dpi the plot takes the shape that the size
// mode gives the picture: the page below the header in full, its upper half
// or quarter, or the free size (stored at the picture's proportions for a
// custom width, as the print dialog does). The letters keep the shape they
// have on the screen, in the middle of the room the plot gives them.
TEST_F(PrintJob, ThePlotTakesTheShapeOfTheSizeModeAndLettersKeepTheirOwn) {
  const QImage screen = platform::RenderMetafile(*FrameAndDigits()).convertToFormat(QImage::Format_RGB32);
  const QRectF screenFrame = Bounds(screen, screen.rect(), false);
  const QRectF screenDigits = Bounds(screen, screen.rect(), true);
  ASSERT_FALSE(screenDigits.isEmpty());
  struct Case {
    int layout;
    float width, height;  // free size in centimetres
    QRectF area;          // in millimetres
  };
  const Case cases[] = {{0, 0, 0, {10, 20, 277, 180}},
                        {1, 0, 0, {10, 20, 277, 70}},
                        {2, 0, 0, {10, 20, 128.5, 70}},
                        {3, 20, 10, {10, 20, 200, 100}},
                        {5, 10, 15, {10, 20, 100, 150}}};
  for (const Case& c : cases) {
    ModifyPrintSettings([&](SPrintSettings& settings) {
      settings.m_nPageLayout = c.layout;
      settings.m_fWidth = c.width;
      settings.m_fHeight = c.height;
    });
    QImage page(1169, 827, QImage::Format_RGB32);  // 297 x 210 mm
    page.setDotsPerMeterX(3937);
    page.setDotsPerMeterY(3937);
    page.fill(Qt::white);
    ASSERT_TRUE(DrawPage(page, GetPrintSettings(), L"",
                         RecordedPicture([](platform::Size) { return FrameAndDigits(); })));
    const QRect below(0, 100, page.width(), page.height() - 100);  // the header's logo is yellow
    const QRectF frame = Bounds(page, below, false);
    const QRectF digits = Bounds(page, below, true);
    ASSERT_FALSE(digits.isEmpty()) << c.layout;
    // The frame spans 90 % of the picture's width and 80 % of its height.
    EXPECT_NEAR(Aspect(frame), Aspect(c.area) * 0.9 / 0.8, Aspect(frame) * 0.02) << c.layout;
    EXPECT_NEAR(Aspect(digits), Aspect(screenDigits), Aspect(screenDigits) * 0.08) << c.layout;
    const auto place = [](const QRectF& inner, const QRectF& outer) {
      return QPointF((inner.center().x() - outer.left()) / outer.width(),
                     (inner.center().y() - outer.top()) / outer.height());
    };
    const QPointF moved = place(digits, frame) - place(screenDigits, screenFrame);
    EXPECT_LT(std::hypot(moved.x(), moved.y()), 0.02) << c.layout;
  }
}

bool HasPdfToPpm() { return std::system("command -v pdftoppm > /dev/null 2>&1") == 0; }

// The page of a PDF file as pdftoppm rasterises it at the given resolution,
// without smoothing; null when that fails.
QImage RasterisePdf(const std::filesystem::path& pdf, int dpi) {
  const std::filesystem::path png = pdf.string() + ".png";
  const std::string command = "pdftoppm -r " + std::to_string(dpi) + " -aa no -aaVector no -singlefile -png '" +
                              pdf.string() + "' '" + pdf.string() + "' 2>/dev/null";
  QImage image;
  if (std::system(command.c_str()) == 0) image.load(QString::fromStdString(png.string()));
  std::filesystem::remove(png);
  return image.convertToFormat(QImage::Format_RGB32);
}

// How many red pixels a column (or a row) crosses within the rectangle.
int RedAcross(const QImage& image, const QRect& area, bool column, int at) {
  int red = 0;
  for (int i = column ? area.top() : area.left(); i <= (column ? area.bottom() : area.right()); ++i) {
    const QRgb pixel = column ? image.pixel(at, i) : image.pixel(i, at);
    red += qRed(pixel) > 128 && qGreen(pixel) < 64 && qBlue(pixel) < 64;
  }
  return red;
}

// A red frame of 400 x 200 pixels drawn with a pen of the given width (in
// tenths of a pixel).
std::unique_ptr<platform::MetafileWriter> RedFrame(int penWidth) {
  auto picture = std::make_unique<platform::MetafileWriter>(platform::Size{400, 200}, platform::ScreenTextMeasure());
  picture->FillSolidRect(picture->Bounds(), platform::Rgb(0, 0, 0));
  picture->SetPen({platform::PS_SOLID, penWidth, platform::Rgb(255, 0, 0)});
  const platform::Point frame[] = {{200, 200}, {3800, 200}, {3800, 1800}, {200, 1800}, {200, 200}};
  picture->Polyline(frame);
  return picture;
}

// A free-size area of another shape than the picture stretches it more
// along one axis than the other: a frame drawn with a pen of a pixel or less
// is still one printer pixel thick, across and along the page alike.
TEST_F(PrintJob, ThinLinesAreOnePrinterPixelOnAStretchedPage) {
  if (!HasPdfToPpm()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed: the page cannot be rasterised";
  constexpr int kDpi = 150;
  struct Case {
    int landscape;
    float width, height;  // centimetres
    int penWidth;
  };
  for (const Case c : {Case{0, 10, 20, 10}, Case{1, 28, 4, 10}, Case{0, 10, 20, 1}, Case{1, 28, 4, 0}}) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " cm, pen " << c.penWidth);
    PrintInto(m_path.wstring());
    ModifyPrintSettings([&](SPrintSettings& settings) {
      settings.m_bLandscape = c.landscape;
      settings.m_nPageLayout = 5;
      settings.m_fWidth = c.width;
      settings.m_fHeight = c.height;
    });
    std::unique_ptr<QPrinter> printer = OpenSettingsPrinter(GetPrintSettings());
    ASSERT_NE(printer, nullptr);
    printer->setResolution(kDpi);
    ASSERT_TRUE(PrintPage(*printer, GetPrintSettings(), L"",
                          RecordedPicture([&](platform::Size) { return RedFrame(c.penWidth); })));
    const QImage page = RasterisePdf(m_path, kDpi);
    ASSERT_FALSE(page.isNull());
    const QRect below(0, kDpi / 2, page.width(), page.height() - kDpi / 2);  // the header's logo is yellow
    const QRect frame = Bounds(page, below, false).toRect();
    ASSERT_GT(frame.width(), 100);
    ASSERT_GT(frame.height(), 50);
    // Across the middle of the frame: its top and bottom lines, its left and right.
    EXPECT_EQ(RedAcross(page, frame, true, frame.center().x()), 2);
    EXPECT_EQ(RedAcross(page, frame, false, frame.center().y()), 2);
  }
}

// A PDF file's old content, which a print that fails must leave whole.
constexpr char kOldPdf[] = "%PDF-1.4 the page printed before\n";

// A page whose file cannot be written is no page: the old file stays as it
// was, nothing is left beside it, and the line names the file, the side
// that failed and the system's reason, for a full disk, a spent quota and
// a failing disk alike, on the printer of the settings and on the one the
// print dialog starts from.
TEST_F(PrintJob, APdfFileThatCannotBeWrittenKeepsItsOldPage) {
  for (const bool dialog : {false, true}) {
    for (const int error : {ENOSPC, EDQUOT, EIO}) {
      SCOPED_TRACE(testing::Message() << std::strerror(error) << (dialog ? ", the dialog's printer" : ""));
      std::ofstream(m_path, std::ios::binary) << kOldPdf;
      PrintInto(m_path.wstring());
      const std::shared_ptr<QPrinter> printer =
          dialog ? SettingsPrinterForDialog() : std::shared_ptr<QPrinter>(OpenSettingsPrinter(GetPrintSettings()));
      ASSERT_NE(printer, nullptr);
      std::wstring refusal;
      {
        CRefusedWrites refused(m_path.parent_path(), error);
        EXPECT_FALSE(PrintPage(*printer, GetPrintSettings(), L"title",
                               RecordedPicture([](platform::Size) { return FrameAndDigits(); }), &refusal));
      }
      EXPECT_EQ(Bytes(), kOldPdf);
      const std::wstring reason = QString::fromLocal8Bit(std::strerror(error)).toStdWString();
      EXPECT_EQ(refusal, L"PDF not printed: the destination '" + m_path.wstring() + L"': " + reason);
      for (const auto& entry : std::filesystem::directory_iterator(m_path.parent_path()))
        EXPECT_EQ(entry.path().filename().string().find("." + m_path.filename().string()), std::string::npos)
            << entry.path();
    }
  }
}

// A link to a FIFO that no program reads is judged on the FIFO: refused at
// once, as the FIFO itself is, where an open of the link would wait for a
// reader for ever. The link stays a link.
TEST_F(PrintJob, APdfLinkToAFifoWithoutAReaderIsRefusedAtOnce) {
  const std::filesystem::path fifo = m_path.string() + ".fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_symlink(fifo, m_path);
  PrintInto(m_path.wstring());
  std::unique_ptr<QPrinter> printer = OpenSettingsPrinter(GetPrintSettings());
  ASSERT_NE(printer, nullptr);
  std::wstring refusal;
  EXPECT_FALSE(PrintPage(*printer, GetPrintSettings(), L"title", [](QPainter&, const QRect&) {}, &refusal));
  EXPECT_EQ(refusal, L"PDF not printed: the destination '" + m_path.wstring() + L"' is a FIFO: " +
                         QString::fromLocal8Bit(std::strerror(ENXIO)).toStdWString());
  EXPECT_TRUE(std::filesystem::is_symlink(m_path));
  std::filesystem::remove(fifo);
}

// Memory that refuses the page while it is drawn makes no page and ends
// nothing else: the page is ended before the refusal is answered, and the
// old file stays.
TEST_F(PrintJob, APageMemoryRefusesIsNoPageAndEndsNothingElse) {
  std::ofstream(m_path, std::ios::binary) << kOldPdf;
  PrintInto(m_path.wstring());
  std::unique_ptr<QPrinter> printer = OpenSettingsPrinter(GetPrintSettings());
  ASSERT_NE(printer, nullptr);
  std::wstring refusal;
  EXPECT_FALSE(PrintPage(*printer, GetPrintSettings(), L"title",
                         [](QPainter& painter, const QRect& target) {
                           painter.fillRect(target, Qt::red);
                           throw std::bad_alloc();
                         },
                         &refusal));
  EXPECT_EQ(refusal, L"PDF not printed: memory refused the page for '" + m_path.wstring() + L"'");
  EXPECT_EQ(Bytes(), kOldPdf);
  // Another drawing's fault is not taken for a refusal.
  EXPECT_THROW(PrintPage(*printer, GetPrintSettings(), L"title",
                         [](QPainter&, const QRect&) { throw std::logic_error("a fault"); }),
               std::logic_error);
}

// The text between a key and the end of its line or dictionary entry in a
// PDF file (its page size, its title); empty when the key is missing.
std::string PdfEntry(const std::string& pdf, const std::string& key) {
  const size_t at = pdf.find(key);
  if (at == std::string::npos) return {};
  const size_t end = pdf.find_first_of("\n/>", at + key.size());
  return pdf.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The page made in memory is the page the printer makes into its file
// itself: the same size, orientation, title and drawing.
TEST_F(PrintJob, APdfPageMadeInMemoryIsThePageThePrinterMakes) {
  for (const int landscape : {0, 1}) {
    SCOPED_TRACE(landscape);
    PrintInto(m_path.wstring());
    ModifyPrintSettings([&](SPrintSettings& settings) { settings.m_bLandscape = landscape; });
    const auto picture = RecordedPicture([](platform::Size) { return FrameAndDigits(); });
    std::unique_ptr<QPrinter> direct = OpenSettingsPrinter(GetPrintSettings());
    ASSERT_NE(direct, nullptr);
    direct->setDocName(QString::fromWCharArray(kGraphPrintTitle));
    ASSERT_TRUE(DrawPage(*direct, GetPrintSettings(), L"Display 1 printed 2026-12-13 12:00:00", picture));
    const std::string byPrinter = Bytes();
    std::unique_ptr<QPrinter> printer = OpenSettingsPrinter(GetPrintSettings());
    ASSERT_TRUE(PrintPage(*printer, GetPrintSettings(), L"Display 1 printed 2026-12-13 12:00:00", picture));
    const std::string inMemory = Bytes();
    EXPECT_EQ(CountPages(inMemory), 1u);
    for (const char* key : {"/MediaBox", "/Title", "/Creator", "/Producer", "%PDF-"})
      EXPECT_EQ(PdfEntry(inMemory, key), PdfEntry(byPrinter, key)) << key;
    EXPECT_NE(PdfEntry(inMemory, "/Title"), "");
    if (!HasPdfToPpm()) continue;
    const std::filesystem::path other = m_path.string() + ".printer.pdf";
    std::ofstream(other, std::ios::binary) << byPrinter;
    const QImage expected = RasterisePdf(other, 50);
    std::filesystem::remove(other);
    EXPECT_FALSE(expected.isNull());
    EXPECT_EQ(RasterisePdf(m_path, 50), expected);
  }
}

// A page's picture is recorded for the pixels of the target it is played
// into, so that what computes per pixel does so at the page's resolution.
TEST(PagePictureTest, IsRecordedForThePixelsOfItsTargetAndPlayedThere) {
  QImage page(400, 300, QImage::Format_RGB32);
  page.fill(Qt::black);
  platform::Size asked;
  const PagePicture picture = RecordedPicture([&](platform::Size output) {
    asked = output;
    auto recorded = std::make_unique<platform::MetafileWriter>(
        platform::Size{20, 10}, [](const platform::Font&, std::wstring_view) { return platform::Size{}; });
    recorded->FillSolidRect(recorded->Bounds(), platform::Rgb(255, 0, 0));
    return recorded;
  });
  QPainter painter(&page);
  picture(painter, QRect(100, 50, 200, 100));
  painter.end();
  EXPECT_EQ(asked, (platform::Size{200, 100}));
  EXPECT_EQ(page.pixel(150, 100), qRgb(255, 0, 0));
  EXPECT_EQ(page.pixel(50, 20), qRgb(0, 0, 0));
}

}  // namespace
