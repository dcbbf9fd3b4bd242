#pragma once

#include <cstdint>
#include <string>

#include "platform/draw/drawing_context.h"

// The change bits of a settings record: an assignment that changes a field
// ORs the bits of the field's group and kChangedAny into the record's change
// bits. What each bit re-applies of a graph: graph/settings_changes.h.
enum SettingsChange : uint32_t {
  kChangedAny = 1,
  kChangedLayout = 2,
  kChangedRepaint = 8,
  kChangedCursors = 16,      // how the cursors are drawn
  kChangedLabels = 32,
  kChangedScales = 64,
  kChangedGrids = 128,
  kChangedSegments = 256,
  kChangedMarkers = 512,
  kChangedRanges = 1024,     // value ranges, rotation, mirroring, overview
  kChangedZoom = 2048,       // a visible range asked for
  kChangedFrames = 4096,     // frame-window backgrounds
  kChangedWaterfall = 8192,  // every assignment of a waterfall record; re-applies nothing
  kChangedViews = 32768,     // the set of shown views
  // What the views show of cursors, segments, markers and units.
  kChangedViewLook = kChangedLabels | kChangedSegments | kChangedMarkers,
};

// Base of every settings record. The change bits say which fields an
// assignment really changed (bit 0: anything); the field mask travels with
// an assignment and lets a record say which of its fields it concerns.
class SSPSettings {
 public:
  virtual ~SSPSettings() = default;

  // Copies the field mask of other and clears the change bits. A derived
  // Assign calls this first, then copies its fields with the setters below.
  virtual void Assign(const SSPSettings& other);
  // Whether any of the bits is set; with clear the bits are removed.
  virtual bool TestChanged(uint32_t bits, bool clear);

  uint32_t ChangeBits() const { return m_changeBits; }
  // ORs bits into the change bits (an applied title that changed its line count).
  void MarkChanged(uint32_t bits) { m_changeBits |= bits; }
  uint32_t FieldMask() const { return m_fieldMask; }
  void SetFieldMask(uint32_t mask) { m_fieldMask = mask; }

 protected:
  void SetChangeBits(uint32_t bits) { m_changeBits = bits; }
  // Stores value when it differs (by ==) and then ORs bits | 1 into the change bits.
  template <typename T>
  void SetField(T& field, const T& value, uint32_t bits) {
    if (field == value) return;
    field = value;
    m_changeBits |= bits | 1;
  }
  // SetField with the same member of both records: named once, no field is
  // copied into another.
  template <typename Record, typename T>
  void SetMember(Record& to, const Record& from, T Record::*member, uint32_t bits) {
    SetField(to.*member, from.*member, bits);
  }
  // Each stores the value when it differs and sets bit | 1 in the change bits.
  void SetDouble(double& field, double value, uint32_t bit);
  void SetBool(bool& field, bool value, uint32_t bit);
  void SetInt(int32_t& field, int32_t value, uint32_t bit);
  void SetUnsigned(uint32_t& field, uint32_t value, uint32_t bit) { SetField(field, value, bit); }
  void SetString(std::wstring& field, const std::wstring& value, uint32_t bit);
  void SetFont(platform::Font& field, const platform::Font& value, uint32_t bit);
  void SetPen(platform::Pen& field, const platform::Pen& value, uint32_t bit);

 private:
  uint32_t m_changeBits = 0;
  uint32_t m_fieldMask = 0;
};

// What every graph object can be given: visibility, rotation and mirror code.
class SSPGraphObjectSettings : public SSPSettings {
 public:
  enum : uint32_t { kVisible = 2, kRotation = 4, kMirror = 8 };

  void Assign(const SSPSettings& other) override;

  bool visible = false;
  int32_t rotation = 0;
  int32_t mirror = 0;
};
