/*
 * Hands a graph's geometry to the objects of one plot, then lets the record's plot kind set their
 * look.
 */
#include "graph/settings_to_plots.h"

#include "graph/data_set.h"
#include "graph/function.h"
#include "graph/plot_kind.h"

void ApplyFullRanges(const SSPGraphSettings& s, CCoordinateObject& object) {
  for (AxisIndex axis : kEveryAxis)
    object.SetRange(AxisBit(axis), s.m_axes[axis].range.dMin, s.m_axes[axis].range.dMax);
}

void ApplyPlotGeometry(const SSPGraphSettings& s, CFunction* function, CDataSet* set) {
  if (function) {
    function->SetRotation(s.m_nRotation);
    function->SetMirror(s.m_nMirror);
    ApplyFullRanges(s, *function);
    function->SetRangeMode(s.GetRangeMode());
  }
  if (set) {
    ApplyFullRanges(s, *set);
    set->SetRangeMode(s.GetRangeMode());
  }
}

void ApplyFunctionParams(const SSPGraphSettings& s, SSPFunctionParams& record, CFunction* function,
                         CDataSet* set) {
  const bool ranges = Reapplies(s, GraphPart::kPlots);
  if (ranges) ApplyPlotGeometry(s, function, set);
  const CPlotKind* kind = FindPlotKind(record.GetType());
  const bool changed = (record.ChangeBits() & kChangedAny) != 0;
  // A record whose type has no kind gets geometry at most. An unchanged record still gets its look
  // when the plots are re-applied and its kind asks for that, as the spectrogram does because its
  // palette spans the z range.
  if (kind && (changed || (ranges && kind->LookFollowsRanges()))) kind->ApplyLook(s, record, function, set);
}
