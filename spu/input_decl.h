#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

class CShellData;

// What an atom states about one input, as static data: its name, the kind of
// value it takes and, for parameters, the default and the range. An input
// without a default must be given; a constant input is checked once at
// preparation, a connected one by its kind only.
enum class EInputKind : uint8_t {
  kAny,      // anything, also nothing: the atom reads it itself
  kNumber,   // a scalar (a vector stands for its length) in [min, max]
  kInteger,  // a number, truncated toward zero, in [min, max]
  kWord,     // one of words, by index or by a case-insensitive abbreviation
  kSwitch,   // empty, 0 or "No..." is no; any other number or text is yes
  kText,     // a text
  kNumeric,  // a scalar or a vector
  kVector,
  kMatrix,   // a matrix or a vector (a matrix of one column)
  kTable,    // the name of a TABLE item of the shell
  kWave,     // the name of a WAVE item of the shell
};

// The default of an input that must be given.
inline constexpr double kRequired = std::numeric_limits<double>::quiet_NaN();
// The default of an input the atom settles itself when it is not given: it
// works the value out from its other inputs (a transform length that follows
// the frame's), does without (an optional mask), or asks for it only where
// it needs it; the declaration's comment says which. A number or integer
// reads NaN then, and NumberOr / IntegerOr give the atom's value.
inline constexpr double kByAtom = std::numeric_limits<double>::lowest();
// The end of a range without a bound (-kUnbounded below, kUnbounded above).
inline constexpr double kUnbounded = std::numeric_limits<double>::infinity();
// The lower end of a range that excludes 0 (a rate, a frequency, a step):
// the smallest number above 0, shown as "above 0".
inline constexpr double kAboveZero = std::numeric_limits<double>::denorm_min();
// The largest length or count an input may ask for, so that no value
// allocates gigabytes: 2^24 elements.
inline constexpr double kLargestCount = 1 << 24;

// The number an input whose value cannot be read is read as, by the atom's
// own rule, when that means that it was not given (NaN).
inline constexpr double kNotGiven = std::numeric_limits<double>::quiet_NaN();

// What a port means to someone writing a circuit, as the reference shows
// it: a text, given and not empty, so that a row cannot compile without its
// meaning (nor with a 0 or a null in its place).
struct SMeaning {
  consteval SMeaning(const wchar_t* pszText) : m_pszText(pszText) {
    if (!pszText || !*pszText) throw "a port's meaning is a text";
  }
  const wchar_t* m_pszText;
};

// One input of an atom, in one row: its name, kind, default, range and words,
// what the atom refuses, and what the port means to someone writing a
// circuit (the reference, docs/atoms.md, shows the row). The meaning comes
// last and is always given; the fields before it may stop after the kind,
// the default, the lower or the upper bound, or the words. How the atom's
// own rule reads a value the kit would refuse follows the row:
// `SInputDecl{...}.ReadsUnreadableAs(0.1)`, `SInputDecl{...}.ScalarOnly()`.
struct SInputDecl {
  const wchar_t* m_pszName;
  EInputKind m_kind = EInputKind::kAny;
  double m_default = kRequired;
  double m_min = -kUnbounded;
  double m_max = kUnbounded;
  std::span<const wchar_t* const> m_words = {};
  // What a refusal says after the name, whatever the fault, for the atoms
  // whose texts predate the kit's ("is no integer of 4 or more"); none for
  // the kit's own.
  const wchar_t* m_pszRefusal = nullptr;
  SMeaning m_meaning;
  // A value that cannot be read (a text for a number, a word of none of the
  // words) is read as m_unreadable (a word input's index, or kNotGiven)
  // rather than refused, with a line in the log.
  bool m_bReadsUnreadable = false;
  double m_unreadable = 0.0;
  // A number only a scalar sets: anything else given (a vector, which would
  // pass as its length, a text) takes the default, with a line in the log.
  bool m_bScalarOnly = false;

  constexpr SInputDecl(const wchar_t* pszName, EInputKind kind, double dDefault, double dMin, double dMax,
                       std::span<const wchar_t* const> words, const wchar_t* pszRefusal, SMeaning meaning)
      : m_pszName(pszName),
        m_kind(kind),
        m_default(dDefault),
        m_min(dMin),
        m_max(dMax),
        m_words(words),
        m_pszRefusal(pszRefusal),
        m_meaning(meaning) {}
  constexpr SInputDecl(const wchar_t* pszName, EInputKind kind, double dDefault, double dMin, double dMax,
                       std::span<const wchar_t* const> words, SMeaning meaning)
      : SInputDecl(pszName, kind, dDefault, dMin, dMax, words, nullptr, meaning) {}
  constexpr SInputDecl(const wchar_t* pszName, EInputKind kind, double dDefault, double dMin, double dMax,
                       SMeaning meaning)
      : SInputDecl(pszName, kind, dDefault, dMin, dMax, {}, nullptr, meaning) {}
  constexpr SInputDecl(const wchar_t* pszName, EInputKind kind, double dDefault, double dMin, SMeaning meaning)
      : SInputDecl(pszName, kind, dDefault, dMin, kUnbounded, {}, nullptr, meaning) {}
  constexpr SInputDecl(const wchar_t* pszName, EInputKind kind, double dDefault, SMeaning meaning)
      : SInputDecl(pszName, kind, dDefault, -kUnbounded, kUnbounded, {}, nullptr, meaning) {}
  constexpr SInputDecl(const wchar_t* pszName, EInputKind kind, SMeaning meaning)
      : SInputDecl(pszName, kind, kRequired, -kUnbounded, kUnbounded, {}, nullptr, meaning) {}

  // The same row with another meaning, for a row that several atoms share
  // and each describes in its own words.
  constexpr SInputDecl Means(SMeaning meaning) const {
    SInputDecl decl = *this;
    decl.m_meaning = meaning;
    return decl;
  }
  // The same row reading a value that cannot be read as the number taken.
  constexpr SInputDecl ReadsUnreadableAs(double taken) const {
    SInputDecl decl = *this;
    decl.m_bReadsUnreadable = true;
    decl.m_unreadable = taken;
    return decl;
  }
  // The same row for a number that only a scalar sets.
  constexpr SInputDecl ScalarOnly() const {
    SInputDecl decl = *this;
    decl.m_bScalarOnly = true;
    return decl;
  }
};

// One output of an atom: its name and what it means.
struct SOutputDecl {
  const wchar_t* m_pszName;
  SMeaning m_meaning;

  constexpr SOutputDecl(const wchar_t* pszName, SMeaning meaning) : m_pszName(pszName), m_meaning(meaning) {}
};

// An input or output of one atom class, found by name at compile time, so
// that a misspelt or removed port does not compile: `static constexpr
// InputId kGain = InputOf(kInputs, L"GAIN");`.
struct InputId {
  int32_t m_nIndex;  // from 0
};
struct OutputId {
  int32_t m_nIndex;  // from 0
};

// The port of that name; index -1 when there is none (for the ports that
// only some keywords of one atom class have).
constexpr InputId FindInput(std::span<const SInputDecl> decls, std::wstring_view name) {
  for (size_t i = 0; i < decls.size(); ++i)
    if (std::wstring_view(decls[i].m_pszName) == name) return {static_cast<int32_t>(i)};
  return {-1};
}
constexpr OutputId FindOutput(std::span<const SOutputDecl> outputs, std::wstring_view name) {
  for (size_t i = 0; i < outputs.size(); ++i)
    if (std::wstring_view(outputs[i].m_pszName) == name) return {static_cast<int32_t>(i)};
  return {-1};
}

// A port that must exist: a name without one stops the compilation.
constexpr InputId Required(InputId id) {
  if (id.m_nIndex < 0) throw "no input of that name";
  return id;
}
constexpr OutputId Required(OutputId id) {
  if (id.m_nIndex < 0) throw "no output of that name";
  return id;
}

consteval InputId InputOf(std::span<const SInputDecl> decls, std::wstring_view name) {
  return Required(FindInput(decls, name));
}
consteval OutputId OutputOf(std::span<const SOutputDecl> outputs, std::wstring_view name) {
  return Required(FindOutput(outputs, name));
}

// A run of ports by name at once (X0 .. X9), for a constexpr member: a name
// without a port stops the compilation as InputOf / OutputOf do.
template <size_t N>
constexpr std::array<InputId, N> InputsOf(std::span<const SInputDecl> decls, const wchar_t* const (&names)[N]) {
  std::array<InputId, N> ids{};
  for (size_t n = 0; n < N; ++n) ids[n] = Required(FindInput(decls, names[n]));
  return ids;
}
template <size_t N>
constexpr std::array<OutputId, N> OutputsOf(std::span<const SOutputDecl> outputs, const wchar_t* const (&names)[N]) {
  std::array<OutputId, N> ids{};
  for (size_t n = 0; n < N; ++n) ids[n] = Required(FindOutput(outputs, names[n]));
  return ids;
}

// True when the value has no content (nothing given).
bool IsEmptyValue(const CShellData* pValue);
// True when the value is a scalar.
bool IsScalarValue(const CShellData* pValue);

// Checks a value against its declaration. For number, integer, word and switch
// inputs *pNumber receives the value (the default when nothing was given, NaN
// for kByAtom, the word's index, 1 or 0 for a switch). On failure *pWhat says
// what is wrong, after the input's name ("A is no number", "N out of range 1
// to 8", "MODE missing"), and *pUnreadable whether the value could not be read
// at all (a text for a number, a word of none of the words) rather than lying
// out of range.
bool CheckInput(const SInputDecl& decl, const CShellData* pValue, double* pNumber, std::wstring* pWhat,
                bool* pUnreadable = nullptr);

// A value as a log line shows it: a text as it stands, a number, "a vector of
// N", "a matrix", "nothing".
std::wstring ValueText(const CShellData* pValue);
// What an input of that declaration reads as the number: the word of a word
// input, the number of a number, integer or switch; "nothing" for NaN and an
// input that holds no number (read as not given).
std::wstring DeclaredValueText(const SInputDecl& decl, double number);
