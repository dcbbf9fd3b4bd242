/*
 * Holds the rules by which one settings record of a graph takes over another and notes what
 * differed. Assign walks the fields group by group, and each group carries the change bits that
 * later decide what the graph redoes. Visible ranges stay apart from the plain fields: a request
 * on the record comes first, then the zoom shared by the view, then the full range of the axis.
 * The static assertions tie the field lists to the structs, so a new struct field stops the build
 * until it is assigned here.
 */
#include "graph/graph_settings.h"

#include "graph/graph_sides.h"
#include "graph/settings_changes.h"
#include "shell/core/key_compare.h"

namespace {

// Stands for any member in a brace initialization.
struct SAnyField {
  // Declared without a body, since it is used in an unevaluated requires expression alone.
  template <typename T>
  operator T() const;
};

// The number of members of an aggregate: the most initializers it takes.
template <typename T, typename... Fields>
constexpr size_t FieldCount() {
  // Tries one initializer more at each step. For a struct of 4 fields the tests with 1 to 4
  // initializers pass, the fifth fails, and the 4 collected so far are the answer.
  if constexpr (requires { T{Fields{}..., SAnyField{}}; })
    return FieldCount<T, Fields..., SAnyField>();
  else
    return sizeof...(Fields);
}

}  // namespace

// The zoom pointer has to be in place before Assign runs, because Assign compares a requested zoom
// with the visible range of this record. Assign itself never copies the pointer.
SSPGraphSettings::SSPGraphSettings(const SSPGraphSettings& source)
    : m_bZoomable(source.m_bZoomable), m_zoom(source.m_zoom) {
  Assign(source);
}

bool SSPGraphSettings::IsViewShown(int n) const {
  // The range test comes first because a shift by a negative count is undefined. With mask 5,
  // views 1 and 3 are shown: n = 3 shifts by 2 and finds the bit.
  return n >= 1 && n <= 8 && (static_cast<uint32_t>(m_nViewMask) >> (n - 1) & 1u) != 0;
}

int32_t SSPGraphSettings::GetSidePlacement(AxisPart part, int32_t side) const {
  const AxisIndex axis = AxisOfSide(side);
  if (axis == kAxisCount) return 0;
  const SAxisAppearance& look = m_appearance.m_axes[axis];
  switch (part) {
    case AxisPart::kTitle: return look.nTitleSide;
    case AxisPart::kScale: return look.nScaleSide;
    case AxisPart::kLabels: return look.nLabelSide;
  }
  return 0;
}

bool SSPGraphSettings::IsSideShown(AxisPart part, int32_t side) const {
  // The mapped side serves twice: it chooses the axis whose field is read, and it is the bit
  // looked for in that field.
  const int32_t mapped = MapSideForRotation(m_nRotation, side);
  return (mapped & GetSidePlacement(part, mapped)) != 0;
}

SViewRange SSPGraphSettings::GetVisibleRange(AxisIndex axis) const {
  if (const std::optional<SViewRange>& asked = m_requestedZoom[axis]) return *asked;
  if (m_zoom)
    if (const std::optional<SViewRange> shown = m_zoom->Get(axis)) return *shown;
  const SAxisRange& full = m_axes[axis].range;
  return {full.dMin, full.dMax};
}

void SSPGraphSettings::SetVisibleRange(AxisIndex axis, SViewRange range) {
  // Marked without a comparison, so even a request for the range already visible counts as a
  // change.
  m_requestedZoom[axis] = range;
  MarkChanged(kChangedZoom);
}

SViewRange SSPGraphSettings::GetShownRange(AxisIndex axis) const {
  const SAxisRange& full = m_axes[axis].range;
  return m_bOverview ? SViewRange{full.dMin, full.dMax} : GetVisibleRange(axis);
}

// Entries of ranges without a request are not written, so the caller must go by the returned set.
// The change bit for the zoom stays set.
AxisSet SSPGraphSettings::TakeRequestedZoom(std::array<SViewRange, kAxisCount>& ranges) {
  AxisSet axes = 0;
  for (AxisIndex a : kEveryAxis) {
    if (!m_requestedZoom[a]) continue;
    ranges[a] = *m_requestedZoom[a];
    m_requestedZoom[a].reset();
    axes |= AxisBit(a);
  }
  return axes;
}

void SSPGraphSettings::AssignRequestedZoom(const SSPGraphSettings& from) {
  for (AxisIndex a : kEveryAxis) {
    const std::optional<SViewRange>& asked = from.m_requestedZoom[a];
    // The comparison must come before the request is overwritten, since GetVisibleRange would
    // otherwise return the new one. If 0 to 10 is visible, a request for 2 to 5 marks a change and
    // one for 0 to 10 does not, though both are stored.
    if (asked && *asked != GetVisibleRange(a)) MarkChanged(kChangedZoom);
    m_requestedZoom[a] = asked;
  }
}

// The pointer belongs to the list and lasts as long as its record does. Empty slots are passed
// over.
SSPFunctionParams* SSPGraphSettings::FindFunctionParams(std::wstring_view name) const {
  for (const auto& record : m_functions)
    if (record && EqualNoCase(record->m_strName, name)) return record.get();
  return nullptr;
}

void SSPGraphSettings::AssignRange(SAxisRange& range, const SAxisRange& from) {
  using namespace field_group;
  static_assert(FieldCount<SAxisRange>() == 4, "a field of SAxisRange is assigned here");
  using R = SAxisRange;
  const auto take = [&](auto R::*field, uint32_t bits) { SetMember(range, from, field, bits); };
  take(&R::dMin, kRangeEnds);
  take(&R::dMax, kRangeEnds);
  take(&R::bInverted, kRangeShape);
  // The format is stored with the range but shows in the labels, hence their bits.
  take(&R::strFormat, kLabels);
}

// A label definition assigns its ticks and texts and keeps its own format,
// so only those two count as a change.
void SSPGraphSettings::AssignLabels(SAxisLabels& labels, const SAxisLabels& from) {
  if (labels.ticks == from.ticks && labels.texts == from.texts) return;
  labels = from;
  MarkChanged(field_group::kLabels | kChangedAny);
}

void SSPGraphSettings::MergeFunctions(const SSPGraphSettings& from) {
  for (const auto& record : from.m_functions) {
    if (!record) continue;  // a slot a shell left empty
    // The search also sees records added earlier in this loop, so two source records of one name
    // end up as one record here, with the second assigned over the first.
    SSPFunctionParams* target = FindFunctionParams(record->m_strName);
    if (target) {
      target->AssignParams(*record);
    } else {
      m_functions.push_back(record->Clone());
      target = m_functions.back().get();
    }
    // The record's own bits are passed up, so the graph's bits also tell of changes in its
    // functions.
    MarkChanged(target->ChangeBits());
  }
}

// Each group of the appearance is compared and copied whole.
void SSPGraphSettings::AssignAppearance(SGraphAppearance& appearance, const SGraphAppearance& from) {
  using namespace field_group;
  static_assert(FieldCount<SGraphAppearance>() == 13, "a group of SGraphAppearance is assigned here");
  using A = SGraphAppearance;
  const auto take = [&](auto A::*group, uint32_t bits) { SetMember(appearance, from, group, bits); };
  take(&A::m_frameBack, kFrameBack);
  take(&A::m_viewBack, kViewLook);
  take(&A::m_margins, kLayout);
  take(&A::m_title, kLayout);
  take(&A::m_legend, kLayout);
  take(&A::m_axisTitles, kLayout);
  take(&A::m_labels, kLabelLook);
  take(&A::m_scales, kScaleLook);
  take(&A::m_grid, kGrids);
  take(&A::m_segments, kSegments);
  take(&A::m_markers, kMarkers);
  take(&A::m_viewTexts, kViewLook);
  take(&A::m_axes, kAxisLook);
}

// An axis's texts, user labels, ticks and grid lines, and its range.
void SSPGraphSettings::AssignAxis(SAxisSettings& axis, const SAxisSettings& from) {
  using namespace field_group;
  static_assert(FieldCount<SAxisSettings>() == 8, "a field of SAxisSettings is assigned here");
  using X = SAxisSettings;
  const auto take = [&](auto X::*field, uint32_t bits) { SetMember(axis, from, field, bits); };
  take(&X::strTitle, kText);
  take(&X::strUnit, kViewLook);
  AssignLabels(axis.labels, from.labels);
  take(&X::majorTicks, kTicks);
  take(&X::minorTicks, kTicks);
  take(&X::majorGrid, kGrids);
  take(&X::minorGrid, kGrids);
  AssignRange(axis.range, from.range);
}

// Every field by name with the bits of its group; the field counts keep a
// field added to one of the records from going unassigned.
void SSPGraphSettings::Assign(const SSPSettings& other) {
  // Assigning a record to itself leaves its pending change bits and zoom requests untouched.
  if (&other == this) return;
  SSPSettings::Assign(other);
  const auto* from = dynamic_cast<const SSPGraphSettings*>(&other);
  if (!from) return;
  // The 28 are the 26 fields taken by name below, the appearance and the axes.
  static_assert(FieldCount<SGraphFields>() == 28, "a field of SGraphFields is assigned here");
  using namespace field_group;
  using F = SGraphFields;
  const auto take = [&](auto F::*field, uint32_t bits) { SetMember<F>(*this, *from, field, bits); };
  AssignAppearance(m_appearance, from->m_appearance);
  take(&F::m_strTitle, kText);
  for (AxisIndex a : kEveryAxis) AssignAxis(m_axes[a], from->m_axes[a]);
  take(&F::m_bXLogarithmic, kViewLook);
  take(&F::m_dDepthX, kDepth);
  take(&F::m_dDepthY, kDepth);
  take(&F::m_bZUsed, kRangeShape);
  // Without a request or a view zoom the comparison falls back to the full range. If source has
  // the full range 0 to 20 and asks for just that, comparing against an old 0 to 10 here would
  // report a zoom that is none.
  AssignRequestedZoom(*from);  // once the ranges are in
  take(&F::m_bOverview, kRangeEnds);
  take(&F::m_nRotation, kRotation);
  take(&F::m_nMirror, kMirror);
  take(&F::m_nViewMask, kViews);
  take(&F::m_nViewGap, kLayout);
  take(&F::m_bCursor1, kCursorLook);
  take(&F::m_bCursor2, kCursorLook);
  take(&F::m_nCursorStyle, kCursorLook);
  take(&F::m_bCursorOption, kCursorLook);
  take(&F::m_nCursorDataSet, kCursorFollow);
  take(&F::m_bCursorLink, kCursorFollow);
  take(&F::m_bCursorValues, kViewLook);
  take(&F::m_crCursor, kCursorLook);
  take(&F::m_crCursorPrint, kViewLook);
  take(&F::m_crCursorActive, kCursorLook);
  take(&F::m_crCursorActivePrint, kViewLook);
  take(&F::m_nCursorClamp, kViewLook);
  take(&F::m_nPlayCursorStyle, kViewLook);
  take(&F::m_crPlayCursor, kViewLook);
  take(&F::m_bPlayCursorAtY, kViewLook);
  take(&F::m_nSelectMode, kViewLook);
  MergeFunctions(*from);
  // This flag lies outside SGraphFields, so the field count does not cover it.
  SetField(m_bZoomable, from->m_bZoomable, kText);
}

void SSPGraphSettings::SetDefaultAppearance() {
  // Assigns the base part alone: function records, requested zoom and the view's zoom stay. The
  // overview flag is reset with the rest and must be set again afterwards.
  static_cast<SGraphFields&>(*this) = SGraphFields();
  m_bOverview = !m_bZoomable;
  SetChangeBits(kFirstApplication);
}
