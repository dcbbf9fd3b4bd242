/*
 * Copies one meta-segment record into another, letting the field mask hold back the bounds while
 * the rest is always taken. The values pass through the setters of the base class together with a
 * change bit, and the mask is used up at the end.
 */
#include "graph/meta_segment_info.h"

void SMetaSegmentInfo::Assign(const SSPSettings& other) {
  if (&other == this) return;
  SSPSettings::Assign(other);
  // The cast is unchecked: other must really be an SMetaSegmentInfo.
  const auto& o = static_cast<const SMetaSegmentInfo&>(other);
  const uint32_t mask = FieldMask();
  // An empty mask means everything: with 0 all four bounds are taken, with kLeft just the left
  // one.
  const auto carries = [mask](uint32_t bit) { return mask == 0 || (mask & bit) != 0; };
  if (carries(kLeft)) SetDouble(left, o.left, kLeft);
  if (carries(kRight)) SetDouble(right, o.right, kRight);
  if (carries(kTop)) SetDouble(top, o.top, kTop);
  if (carries(kBottom)) SetDouble(bottom, o.bottom, kBottom);
  SetUnsigned(flags, o.flags, kFlags);
  SetInt(interactionMode, o.interactionMode, 1);
  SetFont(font, o.font, kFont);
  SetString(text, o.text, 1);
  SetInt(lineWidth, o.lineWidth, kLineWidth);
  for (auto [field, value] : {std::pair{&lineColor, o.lineColor}, {&fillColor, o.fillColor}, {&textColor, o.textColor},
                              {&lineColor2, o.lineColor2}, {&fillColor2, o.fillColor2}, {&textColor2, o.textColor2},
                              {&bitmapResource, o.bitmapResource}, {&views, o.views}, {&requiredKeys, o.requiredKeys}})
    SetUnsigned(*field, value, 1);
  SetString(bitmapFile, o.bitmapFile, 1);
  SetString(name, o.name, 1);
  SetBool(invertWhenSelected, o.invertWhenSelected, 1);
  SetBool(selected, o.selected, kSelection);
  for (auto [field, value] : {std::pair{&minimum, o.minimum}, {&maximum, o.maximum}, {&mean, o.mean},
                              {&median, o.median}, {&lowerQuartile, o.lowerQuartile}, {&upperQuartile, o.upperQuartile}})
    SetDouble(*field, value, 1);
  SetString(label, o.label, 1);
  // kBounds combines the four edge bits, so a single edge is enough to clear the flag.
  if (carries(kBounds)) SetBool(modified, false, 1);
  SetFieldMask(0);
}
