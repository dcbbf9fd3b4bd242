#pragma once

#include <string_view>
#include <utility>

// What an atom does with a sample that is not a number in a signal it reads
// (a vector or matrix at an input, or a sample of a WAVE item), as the atom
// reference tells a user. The atom sweep checks every row on the atom and
// that each atom it can run with such a sample has a row.
enum class ENanRule {
  kPassesOn,  // a NaN reaches the outputs or the table written
  kKeepsOut,  // the outputs stay numbers (the NaN dropped or read as one)
  kStops,     // the run ends with the atom's failure
};

inline constexpr std::pair<std::wstring_view, ENanRule> kAtomNanRules[] = {
    {L"ABS", ENanRule::kPassesOn},
    {L"ADD", ENanRule::kPassesOn},
    {L"ADDSYN", ENanRule::kPassesOn},
    {L"ADSET2", ENanRule::kKeepsOut},
    {L"AGCR", ENanRule::kPassesOn},
    {L"ARRAY", ENanRule::kKeepsOut},
    {L"ASIGIN", ENanRule::kPassesOn},
    {L"AUTOSEG", ENanRule::kKeepsOut},
    {L"AVR", ENanRule::kPassesOn},
    {L"AWEIGHTS", ENanRule::kPassesOn},
    {L"CCANA", ENanRule::kPassesOn},
    {L"CCONV", ENanRule::kPassesOn},
    {L"CSIGIN", ENanRule::kPassesOn},
    {L"DCTRANS", ENanRule::kPassesOn},
    {L"DELAY", ENanRule::kPassesOn},
    {L"DENOISE1", ENanRule::kPassesOn},
    {L"DIV", ENanRule::kPassesOn},
    {L"DOT", ENanRule::kPassesOn},
    {L"EXSTAT", ENanRule::kPassesOn},
    {L"F0HGRID", ENanRule::kKeepsOut},
    {L"FFANA", ENanRule::kPassesOn},
    {L"FFTPAR", ENanRule::kKeepsOut},
    {L"FORMANTS", ENanRule::kKeepsOut},
    {L"HILBERT", ENanRule::kPassesOn},
    {L"LENGTH", ENanRule::kKeepsOut},
    {L"LIMITER", ENanRule::kPassesOn},
    {L"LOG", ENanRule::kPassesOn},
    {L"LPCOEFS", ENanRule::kPassesOn},
    {L"LPSPECTRUM", ENanRule::kPassesOn},
    {L"MASKABC", ENanRule::kPassesOn},
    {L"MFCC", ENanRule::kStops},
    {L"MIX", ENanRule::kPassesOn},
    {L"MIXALL", ENanRule::kPassesOn},
    {L"MOD", ENanRule::kPassesOn},
    {L"MORLET", ENanRule::kPassesOn},
    {L"MUL", ENanRule::kPassesOn},
    {L"MYATOM", ENanRule::kPassesOn},
    {L"ORDERANGLE", ENanRule::kKeepsOut},
    {L"ORDERFFT", ENanRule::kKeepsOut},
    {L"ORDERFILT", ENanRule::kKeepsOut},
    {L"ORDERPHAS", ENanRule::kKeepsOut},
    {L"ORDERSP2", ENanRule::kPassesOn},
    {L"ORDERSP3", ENanRule::kPassesOn},
    {L"PEAKS", ENanRule::kKeepsOut},
    {L"PERIODS", ENanRule::kPassesOn},
    {L"POW", ENanRule::kPassesOn},
    {L"PPM", ENanRule::kKeepsOut},
    {L"PVANA", ENanRule::kPassesOn},
    {L"RANGE", ENanRule::kPassesOn},
    {L"RESAMPLE", ENanRule::kKeepsOut},
    {L"RMS", ENanRule::kKeepsOut},
    {L"RMSEST", ENanRule::kKeepsOut},
    {L"ROUND", ENanRule::kKeepsOut},
    {L"RSIGIN", ENanRule::kKeepsOut},
    {L"SELECTAB", ENanRule::kPassesOn},
    {L"SPECTRUM", ENanRule::kPassesOn},
    {L"SSIGIN", ENanRule::kPassesOn},
    {L"STAT", ENanRule::kPassesOn},
    {L"SUB", ENanRule::kPassesOn},
    {L"SUM", ENanRule::kPassesOn},
    {L"T1STAT", ENanRule::kPassesOn},
    {L"TONE", ENanRule::kPassesOn},
    {L"TRUNC", ENanRule::kKeepsOut},
    {L"UCONV", ENanRule::kPassesOn},
    {L"VSPLIT", ENanRule::kPassesOn},
    {L"WIGNER", ENanRule::kPassesOn},
    {L"WINDOW", ENanRule::kPassesOn},
    {L"XCORR", ENanRule::kPassesOn},
    {L"ZEROCROSS", ENanRule::kKeepsOut},
};
