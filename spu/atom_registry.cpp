#include "spu/atom_registry.h"

#include <iterator>
#include <unordered_map>

#include "shell/core/key_compare.h"

namespace {

// Every atom keyword of the system, in registration order, with the
// subsystem that builds it: 4 elementary, 5 spectral, 6 analysis.
struct SKnownAtom {
  const wchar_t* m_pszKeyword;
  int m_nSubsystem;
};

constexpr SKnownAtom kKnownAtoms[] = {
    {L"DELAY", 4},      {L"ABS", 4},         {L"TRUNC", 4},          {L"ROUND", 4},        {L"ADD", 4},
    {L"SUB", 4},        {L"MUL", 4},         {L"DIV", 4},            {L"MOD", 4},          {L"POW", 4},
    {L"LOG", 4},        {L"LENGTH", 4},      {L"SUM", 4},            {L"RMS", 4},          {L"DOT", 4},
    {L"RANGE", 4},      {L"STAT", 4},        {L"MIX", 4},            {L"AVR", 4},          {L"PPM", 5},
    {L"LIMITER", 5},    {L"AGCR", 5},        {L"T1STAT", 5},         {L"SELECTAB", 4},     {L"MASKABC", 4},
    {L"EXSTAT", 4},     {L"ZEROCROSS", 4},   {L"STEPS", 5},          {L"UCONV", 5},        {L"NOISE", 5},
    {L"TONE", 5},       {L"VMERGE", 5},      {L"VSPLIT", 5},         {L"WINDOW", 5},       {L"FFTPAR", 5},
    {L"SPECTRUM", 5},   {L"CEPSTRUM", 5},    {L"WIGNER", 5},         {L"HILBERT", 5},      {L"LPCOEFS", 5},
    {L"LPSPECTRUM", 5}, {L"CCONV", 5},       {L"PEAKS", 5},          {L"DCTRANS", 5},      {L"AWEIGHTS", 5},
    {L"WAVEIN", 4},     {L"WAVEOUT", 4},     {L"RSIGIN", 4},         {L"ASIGIN", 4},       {L"CSIGIN", 4},
    {L"SSIGIN", 4},     {L"SIGOUT", 4},      {L"RESAMPLE", 4},       {L"MIXALL", 4},       {L"TABLE2OUT", 4},
    {L"IN2TABLE", 4},   {L"RMSB", 6},        {L"F0SIFT", 6},         {L"F0HGRID", 6},      {L"FORMANTS", 6},
    {L"SPBCOEFS", 6},   {L"ASEG1", 6},       {L"FFANA", 5},          {L"FFSYN", 5},        {L"PVANA", 5},
    {L"PVSYN", 5},      {L"FFTFILTER1", 5},  {L"DENOISE1", 5},       {L"XCORR", 5},        {L"ADDSYN", 6},
    {L"SHEPARD", 6},    {L"IRRECKEL", 6},    {L"ADSET1", 6},         {L"ADSET2", 6},       {L"ADPAR1", 6},
    {L"ADASEG", 6},     {L"ADANA1", 6},      {L"ADANA2", 6},         {L"ADRECORD", 6},     {L"ORDERSP2", 6},
    {L"ORDERSP3", 6},   {L"VATDS", 6},       {L"WLANA", 5},          {L"CCANA", 5},        {L"CISIM1", 6},
    {L"KLATTSYN", 6},   {L"MYATOM", 5},      {L"MORLET", 5},         {L"ORDERSPEK", 6},    {L"ORDERANGLE", 6},
    {L"ORDERFILT", 6},  {L"ORDERFFT", 6},    {L"ORDERPHAS", 6},      {L"ARRAY", 6},        {L"TESTARRAY", 6},
    {L"BEAM", 6},       {L"LINEARRAY", 6},   {L"VOLDKALMANFILTER", 6}, {L"RMSEST", 5},     {L"AUTOSEG", 5},
    {L"LARGEIN2TABLE", 5}, {L"LARGETABLE2OUT", 5}, {L"F0AC", 6},     {L"MCLUST", 6},       {L"KMEANS", 6},
    {L"PERIODS", 6},    {L"PERTURBATION", 6}, {L"EM", 6},            {L"GMMDENS", 6},      {L"GMMADAPT", 6},
    {L"DELTA", 6},      {L"DELTADELTA", 6},  {L"CMR", 6},            {L"CONVERTLL2DIST", 6}, {L"HAC", 6},
    {L"MODCLUST", 6},   {L"HAC2", 6},        {L"IF", 5},             {L"MFCC", 6},         {L"Periodicity", 6},
};

struct SNoCaseHash {
  using is_transparent = void;
  size_t operator()(std::wstring_view text) const {
    size_t hash = 14695981039346656037ull;
    for (wchar_t c : text) hash = (hash ^ static_cast<size_t>(FoldCase(c))) * 1099511628211ull;
    return hash;
  }
};

struct SNoCaseEqual {
  using is_transparent = void;
  bool operator()(std::wstring_view a, std::wstring_view b) const { return EqualNoCase(a, b); }
};

struct SSlot {
  bool m_bKnown = false;  // one of the system's keywords
  std::unique_ptr<AtomBase> m_pPrototype;
};

using Registry = std::unordered_map<std::wstring, SSlot, SNoCaseHash, SNoCaseEqual>;

// Built on first use, with a slot for every known keyword.
Registry& GetRegistry() {
  static Registry registry = [] {
    Registry slots;
    for (const SKnownAtom& atom : kKnownAtoms) slots[atom.m_pszKeyword].m_bKnown = true;
    return slots;
  }();
  return registry;
}

}  // namespace

bool AddAtomPrototype(std::wstring_view keyword, std::unique_ptr<AtomBase> pPrototype) {
  if (keyword.empty() || !pPrototype) return false;
  SSlot& slot = GetRegistry()[std::wstring(keyword)];
  if (slot.m_pPrototype) return false;
  slot.m_pPrototype = std::move(pPrototype);
  return true;
}

const AtomBase* LookupAtomPrototype(std::wstring_view keyword) {
  auto it = GetRegistry().find(keyword);
  return it == GetRegistry().end() ? nullptr : it->second.m_pPrototype.get();
}

bool IsAtomKeyword(std::wstring_view keyword) {
  auto it = GetRegistry().find(keyword);
  return it != GetRegistry().end() && it->second.m_bKnown;
}

std::unique_ptr<AtomBase> CloneAtom(std::wstring_view keyword, std::wstring* pWhy) {
  const AtomBase* pPrototype = LookupAtomPrototype(keyword);
  std::unique_ptr<AtomBase> pAtom = pPrototype ? pPrototype->Clone() : nullptr;
  if (!pAtom && pWhy) {
    *pWhy = L"atom/spu " + std::wstring(keyword) + L" not found";
    if (!pPrototype && IsAtomKeyword(keyword)) *pWhy += L" - atom not built yet";
  }
  return pAtom;
}

size_t AtomPrototypeCount() {
  size_t nCount = 0;
  for (const auto& [keyword, slot] : GetRegistry()) nCount += slot.m_pPrototype != nullptr;
  return nCount;
}

void DeleteAtomPrototypes() {
  Registry& registry = GetRegistry();
  for (auto it = registry.begin(); it != registry.end();) {
    it->second.m_pPrototype.reset();
    it = it->second.m_bKnown ? std::next(it) : registry.erase(it);
  }
}
