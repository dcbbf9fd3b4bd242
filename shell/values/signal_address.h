#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Where the names in signal addresses come from.
class CSegmentDirectory {
 public:
  virtual ~CSegmentDirectory() = default;
  // The named row's (begin, end); false when there is no such row.
  virtual bool GetDirectoryRange(std::wstring_view name, int32_t& begin, int32_t& end) const = 0;
};

class CSegmentElements {
 public:
  virtual ~CSegmentElements() = default;
  // Makes the element with that tag that fulfils the attribute condition
  // ("attribute:operator:value") current; 0 on success, else a return code.
  virtual int FindElement(const std::wstring& tag, const std::wstring& condition) = 0;
  // The current element's attribute, empty when absent.
  virtual std::wstring GetAttribute(const std::wstring& name) const = 0;
};

// What the address parsers know about the signal and its segment names. A
// rate of 0 or less has no time units, a length below 0 no relative units.
struct SAddressContext {
  double m_dSamplingRate = 0;
  int32_t m_nLength = -1;
  const CSegmentDirectory* m_pDirectory = nullptr;
  CSegmentElements* m_pElements = nullptr;
  // With elements: the element tag, the name attribute, the begin attribute
  // and the length attribute.
  std::span<const std::wstring> m_elementWords;
};

struct SSampleRange {
  int32_t m_nStart = 0;
  int32_t m_nEnd = 0;
  bool operator==(const SSampleRange&) const = default;
};

// A value in a unit ("", "%", "%%", "ms", "s", "kHz", "Hz"; case-insensitive)
// as a sample count, truncated toward zero; false for an unknown unit, one
// the signal cannot convert, or a count beyond 32 bits.
bool ConvertUnitToSamples(std::wstring_view unit, double dValue, double dSamplingRate, int32_t nLength,
                          int32_t& nSamples);

// A chain of terms joined by + and -: numbers with units, or segment names
// with an optional ":B", ":E" or ":L". True and the summed pair.
bool ParseAddress(std::wstring_view text, SSampleRange& range, const SAddressContext& context);
// The start of ParseAddress's pair.
bool ParseAddressValue(std::wstring_view text, int32_t& value, const SAddressContext& context);
// "start", "start_end", "start_+length" or "start_-length": an ordered pair;
// false with code 189 (bad or negative start) or 190 (bad end).
bool ParseAddressRange(std::wstring_view text, SSampleRange& range, int& code, const SAddressContext& context);
