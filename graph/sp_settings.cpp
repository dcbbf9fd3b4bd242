/*
 * Copies settings records while noting which fields really changed. The base Assign clears the
 * change bits, then the setters of the derived record add the bits of each field that differs, so
 * afterwards the bits describe the latest assignment alone.
 */
#include "graph/sp_settings.h"

void SSPSettings::Assign(const SSPSettings& other) {
  if (&other == this) return;
  m_fieldMask = other.m_fieldMask;
  m_changeBits = 0;
}

bool SSPSettings::TestChanged(uint32_t bits, bool clear) {
  const bool result = (m_changeBits & bits) != 0;
  // Removes just the bits asked about: 65 tested for 64 leaves 1, so kChangedAny survives a test
  // for one group.
  if (clear && m_changeBits != 0) m_changeBits &= ~bits;
  return result;
}

void SSPSettings::SetDouble(double& field, double value, uint32_t bit) {
  SetField(field, value, bit);  // NaN never equals, so it always counts as a change
}
void SSPSettings::SetBool(bool& field, bool value, uint32_t bit) { SetField(field, value, bit); }
void SSPSettings::SetInt(int32_t& field, int32_t value, uint32_t bit) { SetField(field, value, bit); }
void SSPSettings::SetString(std::wstring& field, const std::wstring& value, uint32_t bit) {
  SetField(field, value, bit);
}
void SSPSettings::SetFont(platform::Font& field, const platform::Font& value, uint32_t bit) {
  SetField(field, value, bit);
}
void SSPSettings::SetPen(platform::Pen& field, const platform::Pen& value, uint32_t bit) {
  SetField(field, value, bit);
}

void SSPGraphObjectSettings::Assign(const SSPSettings& other) {
  const auto* from = dynamic_cast<const SSPGraphObjectSettings*>(&other);
  if (from == this) return;
  SSPSettings::Assign(other);
  // A record of another type passes on its field mask only; the fields here stay and no change is
  // marked.
  if (!from) return;
  SetBool(visible, from->visible, kVisible);
  SetInt(rotation, from->rotation, kRotation);
  SetInt(mirror, from->mirror, kMirror);
}
