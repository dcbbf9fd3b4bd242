// Checks the colours of a picture file for macro tests, which can run it
// with SYSTEM and log its exit status:
//   zeq_picture_probe FILE CHECK...
// A CHECK is "top,bottom,colours,pixels,rows": within the band of rows from
// top to bottom (fractions of the picture's height), at least `pixels`
// pixels have one of the colours (RRGGBB, joined by '+'), and the rows
// holding them span at least `rows` of the band's height (a fraction; the
// distance from the first such row to the last). The exit status has bit k
// set when check k (from 0) failed; 255 when the file cannot be read or a
// check cannot be parsed.
#include <QImage>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <set>

namespace {

struct SProbeCheck {
  double top = 0, bottom = 1;
  std::set<QRgb> colors;
  long pixels = 0;
  double rows = 0;
};

bool ParseProbeCheck(const QString& text, SProbeCheck& check) {
  const QStringList parts = text.split(',');
  if (parts.size() != 5) return false;
  bool ok[4] = {};
  check.top = parts[0].toDouble(&ok[0]);
  check.bottom = parts[1].toDouble(&ok[1]);
  check.pixels = parts[3].toLong(&ok[2]);
  check.rows = parts[4].toDouble(&ok[3]);
  for (const QString& color : parts[2].split('+')) {
    bool valid = false;
    const uint value = color.toUInt(&valid, 16);
    if (!valid || color.size() != 6) return false;
    check.colors.insert(qRgb(int(value >> 16 & 0xFF), int(value >> 8 & 0xFF), int(value & 0xFF)));
  }
  return ok[0] && ok[1] && ok[2] && ok[3] && check.top < check.bottom;
}

// True when the band holds the pixels and spans the rows asked for; the
// findings go to standard error, away from the macro's log.
bool RunProbeCheck(const QImage& image, const SProbeCheck& check, int index) {
  const int first = int(check.top * image.height()), last = int(check.bottom * image.height());
  long pixels = 0;
  int lowest = -1, highest = -1;
  for (int y = std::max(0, first); y < std::min(last, image.height()); ++y)
    for (int x = 0; x < image.width(); ++x) {
      if (!check.colors.count(image.pixel(x, y) | 0xFF000000u)) continue;
      ++pixels;
      if (lowest < 0) lowest = y;
      highest = y;
    }
  const double span = lowest < 0 ? 0.0 : double(highest - lowest + 1) / std::max(1, last - first);
  std::fprintf(stderr, "check %d: %ld pixels over %.2f of the band\n", index, pixels, span);
  return pixels >= check.pixels && span >= check.rows;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: zeq_picture_probe FILE top,bottom,RRGGBB[+RRGGBB...],pixels,rows ...\n");
    return 255;
  }
  const QImage image = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
  if (image.isNull()) return 255;
  int failed = 0;
  for (int i = 2; i < argc; ++i) {
    SProbeCheck check;
    if (!ParseProbeCheck(QString::fromLocal8Bit(argv[i]), check)) return 255;
    if (!RunProbeCheck(image, check, i - 2)) failed |= 1 << (i - 2);
  }
  return failed;
}
