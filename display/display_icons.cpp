/*
 * Paints the toolbar and display class icons in code. ToolButtonIcon turns a command into an index
 * in kRecipes, and DrawToolButtonIcon splits that recipe at spaces and has DrawShape paint each
 * word over the ones before. DisplayClassIcon draws a curve on a coloured tile, one colour per
 * class. Both public functions check the range and keep the finished icons; the drawing functions
 * rely on that check.
 */
#include "display/display_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStringList>
#include <array>

namespace {

// The shapes use fixed coordinates in a 20 x 20 field. Only the cursor length and the text box
// follow this constant, so changing it alone doesn't scale the rest.
constexpr int kSize = 20;
// Command 4001 takes the first recipe and 4066 the last of the 66. A recipe inserted in the middle
// shifts the picture of each button after it.
constexpr int kFirstCommand = 4001;

// One recipe per button, in command order: shapes drawn in turn.
constexpr std::array<const char*, 66> kRecipes = {
    "curL play",        "ffw",          "stop",          "rew",          "play2",        "text:DS",
    "disk",             "folder",       "page",          "text:\u2702", "page2",        "text:P",
    "printer",          "mag",          "pencil",        "text:T",       "playG",        "playG",
    "text:S",           "arrR",         "refresh",       "play",         "stop",         "rec",
    "ffw end",          "ffw",          "rew",           "rew start",    "arrR",         "arrL",
    "pause",            "text:A",       "pencil",        "text:TB",      "play",         "curR playR",
    "curL playL",       "curL curR play", "curL curR play", "mag",       "curL mag+",    "curR mag+",
    "curL curR mag+",   "curL mag-",    "curR mag-",     "curL curR mag-", "curL curR mag", "mag0",
    "arrL",             "arrR",         "text:2",        "frame",        "curL curR",    "seg",
    "seg curL curR",    "curL curR seg", "flipL",        "flipR",        "curL arrL",    "curL arrL2",
    "curL arrR",        "curL arrR2",   "curR arrL",     "curR arrL2",   "curR arrR",    "curR arrR2",
};

// The box x, y, w, h encloses the triangle, with the tip halfway down one side: (6, 4, 10, 12)
// pointing right has its tip at (16, 10).
QPolygonF Triangle(double x, double y, double w, double h, bool right) {
  if (right) return QPolygonF({QPointF(x, y), QPointF(x + w, y + h / 2), QPointF(x, y + h)});
  return QPolygonF({QPointF(x + w, y), QPointF(x, y + h / 2), QPointF(x + w, y + h)});
}

void DrawCursor(QPainter& p, double x, const QColor& color) {
  p.setPen(QPen(color, 2));
  p.drawLine(QPointF(x, 2), QPointF(x, kSize - 2));
}

void DrawMagnifier(QPainter& p, char sign) {
  p.setPen(QPen(Qt::black, 2));
  p.setBrush(QColor(200, 230, 255));
  p.drawEllipse(QRectF(4, 3, 10, 10));
  p.drawLine(QPointF(12.5, 11.5), QPointF(17, 16));
  p.setPen(QPen(Qt::black, 1.5));
  // A plus is the minus stroke with the upright added by the next line. A space matches none of
  // the signs and leaves the lens empty.
  if (sign == '+' || sign == '-') p.drawLine(QPointF(6, 8), QPointF(12, 8));
  if (sign == '+') p.drawLine(QPointF(9, 5), QPointF(9, 11));
  if (sign == '0') p.drawText(QRectF(4, 3, 10, 10), Qt::AlignCenter, QStringLiteral("1"));
}

void DrawArrow(QPainter& p, bool right, bool twice) {
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 90, 200));
  p.drawPolygon(Triangle(right ? 7 : 5, 6, 8, 8, right));
  // The second arrow overlaps the first by 3: pointing right they span 7 to 15 and 12 to 20,
  // pointing left 5 to 13 and 0 to 8.
  if (twice) p.drawPolygon(Triangle(right ? 12 : 0, 6, 8, 8, right));
}

void DrawShape(QPainter& p, const QString& shape) {
  const QColor transport(30, 30, 30);
  // Pen and brush are set anew for each shape, since the one before leaves its own behind. A word
  // that matches no branch paints nothing.
  p.setPen(Qt::NoPen);
  p.setBrush(transport);
  if (shape == "play" || shape == "playG") {
    p.setBrush(shape == "playG" ? QColor(0, 150, 0) : transport);
    p.drawPolygon(Triangle(6, 4, 10, 12, true));
  } else if (shape == "playR") {
    p.drawPolygon(Triangle(10, 5, 8, 10, true));
  } else if (shape == "playL") {
    p.drawPolygon(Triangle(2, 5, 8, 10, true));
  } else if (shape == "play2") {
    p.drawPolygon(Triangle(2, 4, 8, 12, true));
    p.drawPolygon(Triangle(10, 4, 8, 12, true));
  } else if (shape == "stop") {
    p.drawRect(QRectF(5, 5, 10, 10));
  } else if (shape == "pause") {
    p.drawRect(QRectF(5, 4, 3, 12));
    p.drawRect(QRectF(12, 4, 3, 12));
  } else if (shape == "rec") {
    p.setBrush(QColor(210, 0, 0));
    p.drawEllipse(QRectF(4, 4, 12, 12));
  } else if (shape == "ffw" || shape == "rew") {
    const bool bRight = shape == "ffw";
    p.drawPolygon(Triangle(2, 5, 8, 10, bRight));
    p.drawPolygon(Triangle(9, 5, 8, 10, bRight));
  } else if (shape == "end" || shape == "start") {
    // The end bar starts at 17, just where the second "ffw" triangle stops, so "ffw end" reads as
    // one sign.
    p.drawRect(QRectF(shape == "end" ? 17 : 1, 5, 2, 10));
  } else if (shape == "curL") {
    DrawCursor(p, 5, QColor(0, 120, 0));
  } else if (shape == "curR") {
    DrawCursor(p, 15, QColor(200, 0, 0));
  } else if (shape.startsWith("mag")) {
    // The fourth character is the sign: "mag+" passes a plus, while plain "mag" has none and
    // passes a space.
    DrawMagnifier(p, shape.size() > 3 ? shape[3].toLatin1() : ' ');
  } else if (shape == "arrL" || shape == "arrR" || shape == "arrL2" || shape == "arrR2") {
    // The fourth character gives the direction and a final 2 doubles the arrow, so "arrL2" is two
    // arrows to the left.
    DrawArrow(p, shape[3] == 'R', shape.endsWith('2'));
  } else if (shape == "flipL" || shape == "flipR") {
    DrawCursor(p, 10, QColor(200, 0, 0));
    p.setPen(QPen(QColor(0, 90, 200), 1.5));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so this is
    // the upper half of the ellipse.
    p.drawArc(QRectF(3, 4, 14, 12), 0, 180 * 16);
    DrawArrow(p, shape == "flipL", false);
  } else if (shape == "seg") {
    p.setBrush(QColor(240, 200, 0));
    p.drawRect(QRectF(5, 8, 10, 4));
  } else if (shape == "frame") {
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(3, 3, 14, 14));
  } else if (shape == "page" || shape == "page2") {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    // The rear page is painted first so that the front one covers part of it.
    if (shape == "page2") p.drawRect(QRectF(7, 2, 10, 13));
    p.drawRect(QRectF(3, 5, 10, 13));
  } else if (shape == "disk") {
    p.setBrush(QColor(40, 60, 140));
    p.drawRect(QRectF(3, 3, 14, 14));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6, 3, 8, 5));
  } else if (shape == "folder") {
    p.setBrush(QColor(230, 180, 60));
    p.drawRect(QRectF(2, 6, 16, 10));
    p.drawRect(QRectF(2, 4, 7, 3));
  } else if (shape == "printer") {
    p.setBrush(Qt::white);
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(QRectF(6, 2, 8, 6));
    p.setBrush(QColor(120, 120, 120));
    p.drawRect(QRectF(2, 8, 16, 7));
  } else if (shape == "pencil") {
    p.setPen(QPen(QColor(200, 120, 0), 3));
    p.drawLine(QPointF(4, 16), QPointF(15, 5));
  } else if (shape == "refresh") {
    p.setPen(QPen(QColor(0, 120, 0), 2));
    p.setBrush(Qt::NoBrush);
    // Starts at 60 degrees and runs for 280, which leaves a gap of 80 in the ring.
    p.drawArc(QRectF(4, 4, 12, 12), 60 * 16, 280 * 16);
  } else if (shape.startsWith("text:")) {
    QFont font = p.font();
    // A pixel size keeps the letters fitting the 20-pixel picture whatever the screen's
    // resolution.
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::black);
    // Drops the five characters of "text:". Recipes are split at spaces, so the text itself can't
    // contain one.
    p.drawText(QRectF(0, 0, kSize, kSize), Qt::AlignCenter, shape.mid(5));
  }
}

QIcon DrawToolButtonIcon(size_t nIndex) {
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // Read as UTF-8 because one recipe holds a character outside ASCII.
  for (const QString& shape : QString::fromUtf8(kRecipes[nIndex]).split(' ')) DrawShape(p, shape);
  // Painting must end before the icon takes the pixmap.
  p.end();
  return QIcon(pixmap);
}

// Both the size of the colour table and the limit DisplayClassIcon checks against; a new class
// needs a colour as well.
constexpr int kClassCount = 6;

QIcon DrawDisplayClassIcon(int classIndex) {
  static const QColor kColors[kClassCount] = {QColor(0, 90, 200),  QColor(0, 150, 80),  QColor(200, 120, 0),
                                              QColor(170, 0, 60), QColor(110, 0, 170), QColor(0, 140, 160)};
  QIcon icon;
  for (int size : {16, 32}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Coordinates are given in sixteenths of the side, so one set serves both sizes: the black box
    // runs from 2 to 14 at size 16 and from 4 to 28 at size 32.
    const double unit = size / 16.0;
    p.setPen(Qt::NoPen);
    p.setBrush(kColors[classIndex]);
    p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), 2 * unit, 2 * unit);
    p.setBrush(Qt::black);
    p.drawRect(QRectF(2 * unit, 4 * unit, 12 * unit, 10 * unit));
    QPainterPath curve(QPointF(2.5 * unit, 9 * unit));
    // The first control point pulls the line up and the second down, which gives a single wave
    // that stays inside the black box.
    curve.cubicTo(QPointF(6 * unit, 2 * unit), QPointF(9 * unit, 16 * unit), QPointF(13.5 * unit, 7 * unit));
    p.setPen(QPen(QColor(255, 230, 0), unit));
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);
    p.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace

// Each picture is drawn once and shared from then on. Qt's pixmap cache
// keeps what a window's icon or a button showed, keyed by the picture
// itself: a picture drawn anew for every display stayed there after the
// display was gone.

QIcon ToolButtonIcon(int command) {
  const int nIndex = command - kFirstCommand;
  // Commands below 4001 or above 4066 get an empty icon.
  if (nIndex < 0 || nIndex >= static_cast<int>(kRecipes.size())) return {};
  static std::array<QIcon, kRecipes.size()> icons;
  QIcon& icon = icons[static_cast<size_t>(nIndex)];
  // A null entry means not drawn yet, so the first request draws it and later ones get a copy that
  // shares the same picture. There is no lock: like other pixmap work, this belongs on the GUI
  // thread.
  if (icon.isNull()) icon = DrawToolButtonIcon(static_cast<size_t>(nIndex));
  return icon;
}

QIcon DisplayClassIcon(int classIndex) {
  if (classIndex < 0 || classIndex >= kClassCount) return {};
  static std::array<QIcon, kClassCount> icons;
  QIcon& icon = icons[static_cast<size_t>(classIndex)];
  // Filled on first use in the same way, for class indexes 0 to 5.
  if (icon.isNull()) icon = DrawDisplayClassIcon(classIndex);
  return icon;
}
