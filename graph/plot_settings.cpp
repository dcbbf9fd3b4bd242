/*
 * Carries graph settings and plot records over to the objects that draw. Change bits decide what
 * is applied: ranges go to function and data set first, then the kind found for the record's type
 * applies its look.
 */
#include "graph/plot_settings.h"

#include "graph/data_set.h"
#include "graph/function.h"
#include "graph/plot_kind.h"
#include "graph/spectrogram.h"
#include "graph/spectrogram_palette.h"

void ApplyFullRanges(const SSPGraphSettings& s, CCoordinateObject& object) {
  const SAxisRange* ranges[] = {&s.m_xRange, &s.m_yRange, &s.m_zRange};
  // The axis is named by a bit: 1 for x, 2 for y, 4 for z, in the order of the array.
  for (int axis = 0; axis < 3; ++axis)
    object.SetRange(static_cast<uint8_t>(1 << axis), ranges[axis]->dMin, ranges[axis]->dMax);
}

void ApplyPaletteRange(const SSPGraphSettings& s, CFunction& function) {
  auto* spectrogram = dynamic_cast<CSpectrogram*>(&function);
  CSpecPalette* palette = spectrogram ? spectrogram->GetPalette() : nullptr;
  if (!palette) return;
  const SViewRange z = s.GetVisibleRange(2);
  // An unchanged range ends here, which spares the spectrogram a needless redraw.
  if (palette->GetLow() == z.low && palette->GetHigh() == z.high) return;
  palette->SetRange(z.low, z.high);
  spectrogram->SetPalette(palette);  // drawn again in the new colours
}

void ApplyFunctionParams(const SSPGraphSettings& s, SSPFunctionParams& record, CFunction* function,
                         CDataSet* set) {
  const bool ranges = (s.ChangeBits() & kChangedRanges) != 0;
  if (ranges) {
    if (function) {
      function->SetRotation(s.m_nRotation);
      function->SetMirror(s.m_nMirror);
      ApplyFullRanges(s, *function);
      function->SetRangeMode(s.m_bOverview ? 1 : 0);
    }
    if (set) {
      ApplyFullRanges(s, *set);
      set->SetRangeMode(s.m_bOverview ? 1 : 0);
    }
  }
  const CPlotKind* kind = FindPlotKind(record.GetType());
  const bool changed = (record.ChangeBits() & kChangedAny) != 0;
  // With only the ranges changed, just the kinds whose look depends on them are applied again. A
  // type without a kind has still received its ranges above.
  if (kind && (changed || (ranges && kind->LookFollowsRanges()))) kind->ApplyLook(s, record, function, set);
}
