#include "platform/gdi/image_on_this_thread.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/gdi/image_pool_refusal_test_support.h"

namespace platform {
namespace {

// An 8-bit picture of 601 x 457 colour indices, every index a colour of
// its own, as a spectrogram hands it over.
QImage IndexedPicture() {
  QImage image(601, 457, QImage::Format_Indexed8);
  QList<QRgb> table;
  for (int i = 0; i < 256; ++i) table.push_back(qRgb(i, 255 - i, (i * 7) & 255));
  image.setColorTable(table);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.scanLine(y)[x] = static_cast<uchar>((x * 3 + y * 5) & 255);
  return image;
}

struct SDraw {
  const char* name;
  QTransform world;
  QRectF target, source;
};

const SDraw kDraws[] = {
    {"stretched", {}, {13, 7, 1400, 1100}, {0, 0, 601, 457}},
    {"shrunk, a part", {}, {0, 0, 200, 300}, {50, 40, 500, 400}},
    {"unscaled", {}, {3, 5, 601, 457}, {0, 0, 601, 457}},
    {"through a scaled painter", QTransform::fromScale(1.7, 2.3).translate(4, 9), {0, 0, 700, 400}, {0, 0, 601, 457}},
};

QImage Drawn(const SDraw& draw, const QImage& picture, bool ownWay) {
  QImage out(1500, 1200, QImage::Format_RGB32);
  out.fill(Qt::black);
  QPainter painter(&out);
  painter.setWorldTransform(draw.world);
  if (ownWay)
    DrawImageOnThisThread(painter, draw.target, picture, draw.source);
  else
    painter.drawImage(draw.target, picture, draw.source);
  return out;
}

// Ends the test program where the work it watches hangs: a drawing that
// waits for a pool thread that never came waits for good.
class CWatchdog {
 public:
  CWatchdog()
      : m_thread([this] {
          std::unique_lock lock(m_mutex);
          if (!m_done.wait_for(lock, std::chrono::seconds(30), [this] { return m_bDone; })) {
            std::fputs("the drawing waits for Qt's image pool\n", stderr);
            std::abort();
          }
        }) {}
  ~CWatchdog() {
    {
      std::lock_guard lock(m_mutex);
      m_bDone = true;
    }
    m_done.notify_all();
    m_thread.join();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_done;
  bool m_bDone = false;
  std::thread m_thread;
};

// The pixels are Qt's own, band for band; and they come where Qt's pool has
// no thread to give, as where the system has none.
TEST(ImageOnThisThread, SamePixelsAsQtWithoutItsPool) {
  const QImage picture = IndexedPicture();
  std::vector<QImage> expected;
  for (const SDraw& draw : kDraws) {
    SCOPED_TRACE(draw.name);
    expected.push_back(Drawn(draw, picture, false));
    EXPECT_TRUE(Drawn(draw, picture, true) == expected.back());
  }
  const QImage converted = picture.convertToFormat(QImage::Format_RGB32);
  EXPECT_TRUE(ConvertOnThisThread(picture, QImage::Format_RGB32) == converted);

  CWatchdog watchdog;
  CNoImagePoolThreads none;
  if (none.Refusal() == 0) GTEST_SKIP() << "threads start here whatever stack they ask for";
  for (size_t i = 0; i < std::size(kDraws); ++i) {
    SCOPED_TRACE(kDraws[i].name);
    EXPECT_TRUE(Drawn(kDraws[i], picture, true) == expected[i]);
  }
  EXPECT_TRUE(ConvertOnThisThread(picture, QImage::Format_RGB32) == converted);
}

}  // namespace
}  // namespace platform
