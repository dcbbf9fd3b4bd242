#pragma once

#include <QImage>
#include <QRectF>

#include "platform/draw/metafile_writer.h"

class QPainter;

namespace platform {

// Plays the picture into the target rectangle of an active painter (in its
// current coordinates), stretched to fill it: printer pages and previews.
// Texts keep their size against the picture at any device resolution.
// Nothing for an empty picture or a painter that is not active.
void PlayMetafile(const MetafileWriter& picture, QPainter& painter, const QRectF& target);

// The picture at its client size, one pixel per pixel, as a 24-bit image
// (blue, green, red bytes); a null image for an empty picture.
QImage RenderMetafile(const MetafileWriter& picture);

// Measures texts for a recording as the screen draws them (the bundled
// fonts at 96 pixels per inch). Needs a QGuiApplication; one thread only.
MetafileWriter::TextMeasure ScreenTextMeasure();

}  // namespace platform
