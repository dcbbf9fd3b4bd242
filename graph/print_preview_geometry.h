#pragma once

#include "platform/draw/drawing_context.h"

// The page sketch of the print dialog: a sheet with the picture's place on it.

struct SPreviewLayout {
  int m_nPageLayout = 0;  // 0 full, 1 half, 2 quarter page, 3..5 free size
  float m_fPaperWidth = 21.0f;  // centimetres, as the sheet lies
  float m_fPaperHeight = 29.5f;
  float m_fHeaderHeight = 1.0f;
  float m_fMarginLeft = 1.0f;
  float m_fMarginRight = 1.0f;
  float m_fMarginTop = 1.0f;
  float m_fMarginBottom = 1.0f;
  float m_fWidth = 20.0f;
  float m_fHeight = 15.0f;
};

struct SPreviewGeometry {
  platform::Rect m_page;     // the sheet, as large as fits with its proportions
  platform::Rect m_layout;   // the part of the sheet the layout gives the picture
  platform::Rect m_picture;  // the picture inside the margins (may leave the sheet)
};

// Lays the sketch into a button's rectangle: the sheet fits inside it less
// one pixel at the top left and three at the bottom right (for its shadow).
SPreviewGeometry ComputePreviewGeometry(const SPreviewLayout& layout, const platform::Rect& item);

// Paints the sketch: shadow, outline, dark sheet, light layout area and the
// white picture clipped to the sheet.
void DrawPreview(platform::DrawingContext& dc, const SPreviewGeometry& geometry);
