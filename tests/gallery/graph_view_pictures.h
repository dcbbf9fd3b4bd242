#pragma once

#include <QString>

// Whole graphs drawn by the graph view as the surface shows them: three
// views, a waterfall, a graph turned by 90 degrees. Writes PNG files into
// the folder; false when a picture misses what it must show.
bool GraphViewPictures(const QString& folder);
