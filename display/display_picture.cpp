#include "display/display_picture.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "display/sp_graph.h"
#include "graph/pixel_mapping.h"
#include "platform/draw/color_table.h"
#include "platform/gdi/image_on_this_thread.h"
#include "platform/gdi/metafile_player.h"
#include "platform/ui/graph_surface.h"

namespace {

platform::Rect ToRect(const QRect& r) { return {r.left(), r.top(), r.right() + 1, r.bottom() + 1}; }

// A child's rectangle in the frame's coordinates; empty when it is hidden
// within the frame or floats in a window of its own.
QRect PlaceIn(const QWidget& frame, const QWidget* pChild) {
  if (!pChild || pChild->window() != &frame || !pChild->isVisibleTo(&frame) || pChild->size().isEmpty()) return {};
  return QRect(pChild->mapTo(&frame, QPoint(0, 0)), pChild->size());
}

// The dialog as it paints itself, reduced to the colours an 8-bit image can
// carry, stretched into the rectangle.
void DrawDialog(QWidget& dialog, platform::DrawingContext& dc, const platform::Rect& target) {
  const QImage shot = platform::ConvertOnThisThread(dialog.grab().toImage(), QImage::Format_BGR888);
  if (shot.isNull()) return;
  const platform::IndexedPicture picture =
      platform::BuildColorTable(shot.width(), shot.height(), shot.constBits(), static_cast<int>(shot.bytesPerLine()));
  const platform::IndexedImage image{picture.indices.data(), picture.width, picture.height, picture.stride,
                                     picture.colors};
  dc.DrawImage(image, {0, 0, picture.width, picture.height}, target);
}

}  // namespace

void DrawDisplayPicture(const SDisplayPictureParts& parts, platform::DrawingContext& dc, const platform::Rect& target,
                        int mode) {
  if (mode == 0 || mode == 1) dc.FillSolidRect(target, mode == 1 ? parts.m_crBackPrint : parts.m_crBack);
  if (!parts.m_pFrame || parts.m_client.isEmpty()) return;
  const platform::Rect reference = ToRect(parts.m_client);
  const QRect dialog = PlaceIn(*parts.m_pFrame, parts.m_pDialog);
  if (!dialog.isEmpty()) DrawDialog(*parts.m_pDialog, dc, MapRectProportional(ToRect(dialog), reference, target));
  for (CSPGraph* pGraph : parts.m_graphs) {
    const QRect place = pGraph ? PlaceIn(*parts.m_pFrame, pGraph->GetSurface()) : QRect();
    if (place.isEmpty()) continue;
    platform::SavedContext saved(dc);
    pGraph->Picture().Draw(dc, MapRectProportional(ToRect(place), reference, target), mode);
  }
}
