#include "graph/settings_to_plots.h"

#include "graph/data_set.h"
#include "graph/function.h"
#include "graph/plot_kind.h"

void ApplyFullRanges(const SSPGraphSettings& s, CCoordinateObject& object) {
  for (size_t axis = 0; axis < kAxisCount; ++axis)
    object.SetRange(static_cast<uint8_t>(1 << axis), s.m_axes[axis].range.dMin, s.m_axes[axis].range.dMax);
}

void ApplyPlotGeometry(const SSPGraphSettings& s, CFunction* function, CDataSet* set) {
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

void ApplyFunctionParams(const SSPGraphSettings& s, SSPFunctionParams& record, CFunction* function,
                         CDataSet* set) {
  const bool ranges = (s.ChangeBits() & kChangedRanges) != 0;
  if (ranges) ApplyPlotGeometry(s, function, set);
  const CPlotKind* kind = FindPlotKind(record.GetType());
  const bool changed = (record.ChangeBits() & kChangedAny) != 0;
  if (kind && (changed || (ranges && kind->LookFollowsRanges()))) kind->ApplyLook(s, record, function, set);
}
