#pragma once

#include <QImage>
#include <QRectF>

class QPainter;

namespace platform {

// Qt's raster engine and its image conversions hand a large job in parts
// to the threads of its global pool and wait for them; where the system
// has no thread to give, the pool never runs the parts and the drawing
// waits forever. These do the same work in pieces small enough that Qt
// keeps each on the calling thread, with the same pixels.

// Draws `source` of `image` into `target`, as QPainter::drawImage does.
void DrawImageOnThisThread(QPainter& painter, const QRectF& target, const QImage& image, const QRectF& source);

// image.convertToFormat(format). A null image where memory is refused.
QImage ConvertOnThisThread(const QImage& image, QImage::Format format);

}  // namespace platform
