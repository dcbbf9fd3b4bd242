#include "graph/plot_settings.h"

#include <span>

#include "graph/param_function.h"
#include "graph/scatter_function.h"
#include "graph/spectrogram.h"
#include "graph/spectrogram_3d.h"
#include "graph/spectrogram_palette.h"
#include "graph/wave_data_set.h"
#include "graph/wave_function.h"
#include "graph/xy_function.h"

namespace {

template <typename Function, typename Record>
Function* Kind(CFunction* function, const SSPFunctionParams& record, const Record*& typed) {
  typed = dynamic_cast<const Record*>(&record);
  return typed ? dynamic_cast<Function*>(function) : nullptr;
}

void Activate(CDataSet* set, const SSPFunctionParams& record) {
  if (set) set->SetActive(record.m_bActive);
}

void ApplyLook(const SSPGraphSettings& s, SSPFunctionParams& record, CFunction* function, CDataSet* set) {
  switch (record.GetType()) {
    case kXYPlot: {
      const SSPXYFunctionParams* r = nullptr;
      if (auto* f = Kind<CXYFunction>(function, record, r)) {
        f->SetGapValue(r->m_dGapValue);
        f->SetStyle(static_cast<uint32_t>(r->m_nStyle));
        f->SetPen(r->m_lpPen);
        f->SetPrintColor(r->m_crPrint);
      }
      return;
    }
    case kParamPlot: {
      const SSPParamFunctionParams* r = nullptr;
      if (auto* f = Kind<CParamFunction>(function, record, r)) {
        f->SetGapValue(r->m_dGapValue);
        f->SetFlags(static_cast<unsigned>(r->m_nStyle));
        f->SetPen(r->m_lpPen);
        f->SetPrintColor(r->m_crPrint);
      }
      Activate(set, record);
      return;
    }
    case kSpectrogramPlot: {
      const SSPSpectrogramParams* r = nullptr;
      if (auto* f = Kind<CSpectrogram>(function, record, r)) {
        if (CSpecPalette* palette = f->GetPalette()) {
          palette->SetColors(std::span(r->m_crColors).first(static_cast<size_t>(r->ColorCount())),
                             std::span(r->m_crPrintColors).first(static_cast<size_t>(r->PrintColorCount())));
          palette->SetRange(s.m_zRange.dViewMin, s.m_zRange.dViewMax);
          f->SetPalette(palette);
        }
        f->SetSettingsWord(r->m_nOption);
      }
      Activate(set, record);
      if (set) set->SetShellItem(record.m_pItem.Get(), record.m_bItemChanged);
      record.m_bItemChanged = false;
      return;
    }
    case kWavePlot: {
      const SSPWaveFunctionParams* r = nullptr;
      auto* f = Kind<CWaveFunction>(function, record, r);
      if (auto* wave = dynamic_cast<CWaveDataSet*>(set); wave && r) wave->SetWrap(r->m_bWrap);
      if (f) {
        f->SetScreenColor(r->m_crColor);
        f->SetPrintColor(r->m_crPrint);
        f->SetDrawMode(r->m_nDrawMode);
      }
      Activate(set, record);
      return;
    }
    case kScatterPlot: {
      const SSPScatterFunctionParams* r = nullptr;
      if (auto* f = Kind<CScatterFunction>(function, record, r)) {
        f->SetStyle(static_cast<uint32_t>(r->m_nSymbol));
        f->SetPen(r->m_lpPen);
        f->SetPrintColor(r->m_crPrint);
      }
      return;
    }
    case kWaterfallPlot: {
      const SSPWaterfallParams* r = nullptr;
      if (auto* f = Kind<C3DSpectrogram>(function, record, r)) {
        C3DSpectrogram::Colors colors;
        colors.line = r->m_lpPen.color;
        colors.printLine = r->m_crPenPrint;
        colors.fill = r->m_crSecond;
        colors.printFill = r->m_crSecondPrint;
        colors.background = s.m_appearance.m_viewBack.screen;
        colors.printBackground = s.m_appearance.m_viewBack.print;
        f->SetColors(colors);
        f->SetPen(r->m_lpPen);
        f->SetDepth(s.m_dDepthX, s.m_dDepthY);
      }
      Activate(set, record);
      return;
    }
    default: return;
  }
}

}  // namespace

void ApplyFullRanges(const SSPGraphSettings& s, CCoordinateObject& object) {
  const SAxisRange* ranges[] = {&s.m_xRange, &s.m_yRange, &s.m_zRange};
  for (int axis = 0; axis < 3; ++axis)
    object.SetRange(static_cast<uint8_t>(1 << axis), ranges[axis]->dMin, ranges[axis]->dMax);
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
  const bool changed = (record.ChangeBits() & kChangedAny) != 0;
  if (changed || (ranges && record.GetType() == kSpectrogramPlot)) ApplyLook(s, record, function, set);
}
