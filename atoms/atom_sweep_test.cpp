// Every atom of the registry at the edges of its inputs. For each keyword a
// plain circuit is found first: each input holds a value its declaration
// allows, and an input the atom refuses by name tries the next plain value.
// Then each input in turn takes every degenerate value (vectors of one and
// two elements, a matrix of one row and of one column, nothing, a text, NaN
// and infinities, zero, negative and huge counts, names of no item and of
// items of the wrong kind, a table without rows) while the others keep
// their plain values; the atom is prepared, run a few cycles, stopped and
// deleted. Each case must either run or fail with a text that names the
// atom, and no case may ask for a runaway amount of memory. Last, the plain
// circuit's signals take a NaN: what the atom does with it must be what
// the atom reference lists (atoms/atom_nan_rules.h), where an output that
// stays a number but loses the signal of the frame holding the NaN reads it
// as silence.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "atoms/atom_groups.h"
#include "atoms/atom_nan_rules.h"
#include "items/table/table_test_support.h"
#include "platform/memory/counting_new.h"
#include "shell/core/key_compare.h"
#include "spu/atom_test_harness.h"
#include "spu/atom_values.h"
#include "spu/wave_test_support.h"

namespace {

// One request above this is a size gone wild (an atom caps what it reads
// at 2^24 elements): refused here as a full memory would refuse it.
constexpr std::size_t kSweepAllocationLimit = std::size_t{1} << 30;
constexpr double kSweepHuge = 2147483648.0;  // 2^31
constexpr int kSweepCycles = 4;
// Enough for a NaN to come through the delay of a filter or a resampler.
constexpr int kHoledCycles = 16;

bool SweepNameHas(std::wstring_view text, std::wstring_view part) {
  for (size_t i = 0; i + part.size() <= text.size(); ++i)
    if (EqualNoCase(text.substr(i, part.size()), part)) return true;
  return false;
}

// Which samples of the signals of a case are not numbers: none, one (in
// cycle 1 of a fed signal), or all of them (from cycle 1 on).
enum class EHoles { kNone, kOne, kEvery };

// The shell items every case may name: a mono signal, an extended table of
// numbers, the same as a parameter table, and an extended table without rows.
struct SSweepItems {
  std::unique_ptr<CShellWave> m_wave;
  std::unique_ptr<CShellTable> m_table, m_parameters, m_empty;

  explicit SSweepItems(EHoles holes = EHoles::kNone) {
    std::vector<float> samples(4096);
    for (size_t i = 0; i < samples.size(); ++i)
      samples[i] = static_cast<float>(0.5 * std::sin(0.05 * static_cast<double>(i)) + 0.1 * std::sin(0.31 * i));
    if (holes == EHoles::kOne) samples[2] = std::numeric_limits<float>::quiet_NaN();
    if (holes == EHoles::kEvery) std::ranges::fill(samples, std::numeric_limits<float>::quiet_NaN());
    m_wave = MakeWave(1, 8000.0, std::move(samples));
    m_table = Numbers(CShellTable::kExtended, 8);
    m_parameters = Numbers(CShellTable::kParameter, 8);
    m_empty = Numbers(CShellTable::kExtended, 0);
  }
  static std::unique_ptr<CShellTable> Numbers(uint32_t nKind, int nRows) {
    auto table = std::make_unique<CShellTable>(nullptr, 4, nKind, 0, 0);
    for (int f = 0; f < 4; ++f) table->DefineField(false, nullptr, f, kFieldNum, L"F" + std::to_wstring(f), 0, 0);
    for (int r = 0; r < nRows; ++r)
      AddRow(*table, std::to_wstring(r + 1) + L";" + std::to_wstring(0.5 * r) + L";" + std::to_wstring(100 * r) +
                         L";" + std::to_wstring(r % 3));
    return table;
  }
  // Which samples of the signal are not numbers.
  std::vector<bool> WaveNans() const {
    std::vector<bool> nans;
    for (const float v : SamplesOf(*m_wave)) nans.push_back(std::isnan(v));
    return nans;
  }
  bool TablesHoldNan() const {
    for (const CShellTable* pTable : {m_table.get(), m_parameters.get(), m_empty.get()})
      for (int r = 0; r < pTable->GetRowCount(); ++r)
        for (int f = 0; f < 4; ++f)
          if (double v = 0.0; pTable->GetCellNumber(r, f, &v) && std::isnan(v)) return true;
    return false;
  }
  void AddTo(CAtomHarness& h) const {
    h.AddItem(L"w", CShellWave::kTypeCode, m_wave.get());
    h.AddItem(L"t", CShellTable::kTypeCode, m_table.get());
    h.AddItem(L"p", CShellTable::kTypeCode, m_parameters.get());
    h.AddItem(L"e", CShellTable::kTypeCode, m_empty.get());
  }
};

std::vector<double> SweepSignal(int n) {
  std::vector<double> x(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) x[static_cast<size_t>(i)] = std::sin(0.2 * i) + 0.25 * std::cos(0.9 * i);
  return x;
}

// A value one input takes: set before preparation, and (for a fed value)
// again before each cycle.
struct SSweepValue {
  std::wstring m_strLabel;
  std::function<void(CAtomHarness&, const wchar_t*)> m_set;
  std::function<void(CAtomHarness&, const wchar_t*)> m_cycle;
  // A fed value's maker: the signal that may hold a NaN.
  std::function<void(CShellData&)> m_make = nullptr;
};

SSweepValue Constant(const std::wstring& label, double value) {
  return {label, [value](CAtomHarness& h, const wchar_t* pszInput) { h.SetConstant(pszInput, value); }, nullptr};
}
SSweepValue Text(const std::wstring& text) {
  return {L"text " + text, [text](CAtomHarness& h, const wchar_t* pszInput) { h.SetConstant(pszInput, text); },
          nullptr};
}
SSweepValue Fed(const std::wstring& label, std::function<void(CShellData&)> make) {
  auto set = [make](CAtomHarness& h, const wchar_t* pszInput) { make(h.Feed(pszInput)); };
  return {label, set, nullptr, make};
}
SSweepValue FedScalar(const std::wstring& label, double value) {
  return Fed(L"fed " + label, [value](CShellData& data) { data.SetScalar(value); });
}
SSweepValue FedVector(int n) {
  return Fed(L"vector of " + std::to_wstring(n), [n](CShellData& data) {
    const std::vector<double> x = SweepSignal(n);
    data.SetVectorFrom(n, x.data());
  });
}

// The plain values an input of this declaration tries, in order.
std::vector<SSweepValue> PlainValues(const SInputDecl& decl) {
  const std::wstring name = decl.m_pszName;
  const auto in = [&decl](double v) { return v >= decl.m_min && v <= decl.m_max; };
  std::vector<SSweepValue> values;
  auto numbers = [&](std::initializer_list<double> candidates) {
    if (!std::isnan(decl.m_default)) values.push_back({L"its default", nullptr, nullptr});
    for (const double v : candidates)
      if (in(v)) values.push_back(Constant(std::to_wstring(v), v));
    if (!in(1.0) && std::isfinite(decl.m_min)) values.push_back(Constant(L"its least", decl.m_min));
  };
  const bool bTableName = SweepNameHas(name, L"TAB") || SweepNameHas(name, L"SEG") || SweepNameHas(name, L"PAR") ||
                          SweepNameHas(name, L"DATA");
  switch (decl.m_kind) {
    case EInputKind::kNumber:
    case EInputKind::kInteger: numbers({1.0, 8000.0, 64.0, 0.5, 2.0}); break;
    case EInputKind::kWord:
    case EInputKind::kSwitch: numbers({0.0, 1.0}); break;
    case EInputKind::kText:
      values = {Text(L"w"), Text(L"t"), Text(L"p")};
      if (bTableName) std::swap(values[0], values[1]);
      break;
    case EInputKind::kTable: values = {Text(L"t"), Text(L"p")}; break;
    case EInputKind::kWave: values = {Text(L"w")}; break;
    case EInputKind::kNumeric:
    case EInputKind::kVector: values = {FedVector(8), FedVector(64), FedVector(512)}; break;
    case EInputKind::kMatrix:
      values = {Fed(L"matrix 16 x 4", [](CShellData& data) { data.SetMatrix(4, 16, 0.5); })};
      break;
    case EInputKind::kAny:
      values = {{L"nothing", nullptr, nullptr}, FedVector(64), Constant(L"1", 1.0), Constant(L"8000", 8000.0),
                Text(bTableName ? L"t" : L"w"), Text(L"p")};
      break;
  }
  if (values.empty()) values.push_back({L"nothing", nullptr, nullptr});
  return values;
}

// Every degenerate value.
std::vector<SSweepValue> EdgeValues() {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  std::vector<SSweepValue> values = {
      {L"nothing", nullptr, nullptr},
      Fed(L"fed nothing", [](CShellData& data) { data.Reset(); }),
      FedVector(1),
      FedVector(2),
      Fed(L"matrix of one row", [](CShellData& data) { data.SetMatrix(3, 1, 0.5); }),
      Fed(L"matrix of one column", [](CShellData& data) { data.SetMatrix(1, 3, 0.5); }),
      Fed(L"fed text", [](CShellData& data) { data.SetString(L"abc"); }),
      Text(L"abc"),
      Text(L"nosuch"),
      Text(L"w"),
      Text(L"t"),
      Text(L"p"),
      Text(L"e"),
      {L"vector of 64 that shrinks to 1",
       [](CAtomHarness& h, const wchar_t* pszInput) {
         const std::vector<double> x = SweepSignal(64);
         h.Feed(pszInput).SetVectorFrom(64, x.data());
       },
       [](CAtomHarness& h, const wchar_t* pszInput) { h.Feed(pszInput).SetVector(1, 0.5); }},
  };
  for (const auto& [label, v] : std::initializer_list<std::pair<const wchar_t*, double>>{
           {L"0", 0.0}, {L"-1", -1.0}, {L"2^31", kSweepHuge}, {L"-2^31", -kSweepHuge}, {L"NaN", nan},
           {L"inf", inf}, {L"-inf", -inf}}) {
    values.push_back(Constant(label, v));
    values.push_back(FedScalar(label, v));
  }
  return values;
}

// Atoms whose own texts name them otherwise: GMMADAPT's as MMADAPT,
// KLATTSYN's by the input they refuse.
constexpr std::pair<const wchar_t*, const wchar_t*> kSweepOwnTexts[] = {
    {L"GMMADAPT", L"atom MMADAPT,"}, {L"KLATTSYN", L"Argument "}, {L"KLATTSYN", L"Illegal value for argument "}};

// One circuit: the atom, its inputs' values and items of its own, which
// outlive it.
class CSweepCase {
 public:
  explicit CSweepCase(const std::wstring& keyword, EHoles holes = EHoles::kNone)
      : m_holes(holes), m_items(holes), m_h(keyword.c_str()) {
    m_items.AddTo(m_h);
  }
  void Set(const wchar_t* pszInput, const SSweepValue& value) {
    if (value.m_set) value.m_set(m_h, pszInput);
    if (value.m_cycle) m_cycles.push_back([&h = m_h, pszInput, cycle = value.m_cycle] { cycle(h, pszInput); });
  }
  // Prepares, runs and stops; what went wrong, empty when nothing did.
  std::wstring Run(const std::wstring& keyword) {
    g_nLargestAllocation = kSweepAllocationLimit;
    g_nRefusedAllocation = 0;
    try {
      if (!m_h.Prepare()) return Named(keyword, L"refused to prepare");
      const int nDone = m_h.Run(kSweepCycles, [this](int) {
        for (const auto& cycle : m_cycles) cycle();
      });
      m_h.Stop();
      if (g_nRefusedAllocation != 0) return AskedFor();
      if (!m_h.Error().empty()) return Named(keyword, L"failed in a cycle");
      if (nDone < kSweepCycles && !m_h.IsDone()) return L"a cycle ended the run without a reason";
    } catch (const std::bad_alloc&) {
      return AskedFor();
    } catch (const std::exception& e) {
      return L"threw " + std::wstring(e.what(), e.what() + std::strlen(e.what()));
    }
    return {};
  }
  const std::wstring& Error() const { return m_h.Error(); }

  // A fed signal whose samples are numbers until its holes are due.
  void SetHoled(const wchar_t* pszInput, const SSweepValue& value) {
    Set(pszInput, value);
    m_holeFeeds.push_back([&h = m_h, pszInput, make = value.m_make, holes = m_holes](bool bHole) {
      CShellData& data = h.Feed(pszInput);
      make(data);
      const std::span<double> x = ElementsOf(data);
      if (!bHole || x.empty()) return;
      if (holes == EHoles::kEvery) std::ranges::fill(x, std::numeric_limits<double>::quiet_NaN());
      if (holes == EHoles::kOne) x[x.size() > 1 ? 1 : 0] = std::numeric_limits<double>::quiet_NaN();
    });
  }
  // Runs the circuit of holed signals for at most nCycles: a NaN in an
  // output, a table or the WAVE item the atom wrote (during the run or at
  // its end) is passed on; a refusal or a failed cycle stops.
  ENanRule RunHoled(int nCycles) {
    const std::vector<bool> waveNans = m_items.WaveNans();
    if (!m_h.Prepare()) return ENanRule::kStops;
    bool bNan = false;
    m_outputsByCycle.clear();
    for (m_nCyclesRun = 0; m_nCyclesRun < nCycles && !m_h.IsDone(); ++m_nCyclesRun) {
      for (const auto& feed : m_holeFeeds) feed(m_holes == EHoles::kEvery ? m_nCyclesRun >= 1 : m_nCyclesRun == 1);
      if (m_h.Run(1) != 1) break;
      m_outputsByCycle.push_back(OutputValues());
      bNan = bNan || OutputsHoldNan();
    }
    m_h.Stop();
    if (!m_h.Error().empty()) return ENanRule::kStops;
    const std::vector<bool> waveNansAfter = m_items.WaveNans();
    bool bWritten = m_items.TablesHoldNan();
    for (size_t i = 0; i < waveNansAfter.size(); ++i)
      bWritten = bWritten || (waveNansAfter[i] && (i >= waveNans.size() || !waveNans[i]));
    return bNan || OutputsHoldNan() || bWritten ? ENanRule::kPassesOn : ENanRule::kKeepsOut;
  }
  // The cycles the last RunHoled completed.
  int CyclesRun() const { return m_nCyclesRun; }

  // True when an output that holds signal in a cycle of the whole run holds
  // nothing but zeros in the same cycle of this one: the NaN read as silence.
  bool SilencesWhere(const CSweepCase& whole) const {
    const auto silent = [](const std::vector<double>& x) {
      return std::ranges::all_of(x, [](double v) { return v == 0.0; });
    };
    for (size_t c = 0; c < std::min(m_outputsByCycle.size(), whole.m_outputsByCycle.size()); ++c)
      for (size_t o = 0; o < m_outputsByCycle[c].size(); ++o) {
        const std::vector<double>& signal = whole.m_outputsByCycle[c][o];
        if (!signal.empty() && !silent(signal) && silent(m_outputsByCycle[c][o])) return true;
      }
    return false;
  }

 private:
  // The numbers each output holds now: a scalar, or a vector's or matrix's
  // elements; none for other values.
  std::vector<std::vector<double>> OutputValues() {
    std::vector<std::vector<double>> outputs;
    for (int32_t nPosition = 1; nPosition <= m_h.Atom().GetOutputCount(); ++nPosition) {
      const CShellData& value = m_h.Atom().OutputAt(nPosition)->GetValue();
      std::vector<double>& numbers = outputs.emplace_back();
      if (value.GetType() == CShellData::TypeScalar) numbers.push_back(value.GetScalar());
      if (value.GetType() != CShellData::TypeVector && value.GetType() != CShellData::TypeMatrix) continue;
      const CNumMatrix* pMatrix = value.GetNumMatrix();
      for (int c = 0; c < pMatrix->GetColumns(); ++c)
        numbers.insert(numbers.end(), pMatrix->GetColumnPtr(c), pMatrix->GetColumnPtr(c) + pMatrix->GetRows());
    }
    return outputs;
  }
  bool OutputsHoldNan() {
    for (const std::vector<double>& numbers : OutputValues())
      if (std::ranges::any_of(numbers, [](double v) { return std::isnan(v); })) return true;
    return false;
  }

  // Empty when the text names the atom (in the words its texts have always
  // had) and says more; else what is wrong.
  std::wstring Named(const std::wstring& keyword, const wchar_t* pszWhen) const {
    const std::wstring& text = m_h.Error();
    auto startsWith = [&text](std::wstring_view start) {
      return SweepNameHas(text.substr(0, std::min(text.size(), start.size() + 6)), start) &&
             text.size() > start.size() + 2;
    };
    if (startsWith(keyword)) return {};
    for (const auto& [pszKeyword, pszStart] : kSweepOwnTexts)
      if (keyword == pszKeyword && startsWith(pszStart)) return {};
    return std::wstring(pszWhen) + L" with \"" + text + L"\"";
  }
  static std::wstring AskedFor() {
    return L"asked for " + std::to_wstring(g_nRefusedAllocation.load()) + L" bytes at once";
  }

  EHoles m_holes;
  SSweepItems m_items;
  CAtomHarness m_h;
  std::vector<std::function<void()>> m_cycles;
  std::vector<std::function<void(bool)>> m_holeFeeds;
  int m_nCyclesRun = 0;
  std::vector<std::vector<std::vector<double>>> m_outputsByCycle;  // by cycle, then by output
};

// The input a refusal names first ("atom K, NAME ...", "Argument NAME ..."),
// or -1.
int RefusedInput(const std::wstring& error, std::span<const SInputDecl> inputs) {
  std::wstring_view rest = error;
  if (rest.starts_with(L"Argument ")) {
    rest.remove_prefix(9);
  } else if (const size_t nComma = rest.find(L", "); nComma != std::wstring_view::npos) {
    rest.remove_prefix(nComma + 2);
  } else {
    const size_t nArgument = rest.rfind(L"argument ");
    if (nArgument == std::wstring_view::npos) return -1;
    rest.remove_prefix(nArgument + 9);
  }
  const std::wstring_view word = rest.substr(0, rest.find_first_of(L" ,"));
  for (size_t i = 0; i < inputs.size(); ++i)
    if (EqualNoCase(word, inputs[i].m_pszName)) return static_cast<int>(i);
  return -1;
}

const std::vector<std::wstring>& SweptKeywords() {
  static const std::vector<std::wstring> keywords = [] {
    RegisterAllAtoms();
    return AtomKeywords();
  }();
  return keywords;
}

// The plain circuit: each input its first plain value, the next one for an
// input the atom refuses by name.
std::vector<SSweepValue> PlainCircuit(const std::wstring& keyword, std::span<const SInputDecl> inputs) {
  std::vector<std::vector<SSweepValue>> plain;
  for (const SInputDecl& decl : inputs) plain.push_back(PlainValues(decl));
  std::vector<size_t> chosen(inputs.size(), 0);
  for (int nTries = 0; nTries < 40; ++nTries) {
    CSweepCase c(keyword);
    for (size_t i = 0; i < inputs.size(); ++i) c.Set(inputs[i].m_pszName, plain[i][chosen[i]]);
    if (c.Run(keyword).empty() && c.Error().empty()) break;
    const int nRefused = RefusedInput(c.Error(), inputs);
    if (nRefused < 0 || chosen[static_cast<size_t>(nRefused)] + 1 >= plain[static_cast<size_t>(nRefused)].size())
      break;
    ++chosen[static_cast<size_t>(nRefused)];
  }
  std::vector<SSweepValue> values;
  for (size_t i = 0; i < inputs.size(); ++i) values.push_back(plain[i][chosen[i]]);
  return values;
}

class AtomSweep : public testing::TestWithParam<std::wstring> {
 protected:
  static void SetUpTestSuite() {
    // Atoms that write files by name write them into a folder of the run's own.
    s_home = std::filesystem::current_path();
    s_folder = std::filesystem::temp_directory_path() / ("zeq_atom_sweep_" + std::to_string(::getpid()));
    std::filesystem::create_directories(s_folder);
    std::filesystem::current_path(s_folder);
  }
  static void TearDownTestSuite() {
    std::filesystem::current_path(s_home);
    std::filesystem::remove_all(s_folder);
  }
  static inline std::filesystem::path s_home, s_folder;
};

TEST_P(AtomSweep, RunsOrSaysWhyAtTheEdgesOfEveryInput) {
  const std::wstring& keyword = GetParam();
  const AtomBase* pPrototype = LookupAtomPrototype(keyword);
  ASSERT_TRUE(pPrototype);
  const std::span<const SInputDecl> inputs = pPrototype->GetDescription().m_inputs;

  const std::vector<SSweepValue> plain = PlainCircuit(keyword, inputs);
  auto build = [&](int nEdgeInput, const SSweepValue* pEdge) {
    auto c = std::make_unique<CSweepCase>(keyword);
    for (size_t i = 0; i < inputs.size(); ++i)
      c->Set(inputs[i].m_pszName, static_cast<int>(i) == nEdgeInput ? *pEdge : plain[i]);
    return c;
  };
  const std::vector<SSweepValue> edges = EdgeValues();
  for (size_t i = 0; i < inputs.size(); ++i)
    for (const SSweepValue& edge : edges) {
      auto c = build(static_cast<int>(i), &edge);
      const std::wstring fault = c->Run(keyword);
      if (!fault.empty())
        ADD_FAILURE() << testing::PrintToString(keyword + L", " + inputs[i].m_pszName + L" = " + edge.m_strLabel +
                                                L": " + fault);
    }
}

// Settings that let an atom run where the plain values cannot (related
// limits the search of a plain circuit does not find), or give its outputs
// signal that a NaN could silence (crossings, peaks). A number, or with a
// length a fed signal of that many samples.
struct SNanSetting {
  const wchar_t* m_pszKeyword;
  const wchar_t* m_pszInput;
  double m_value;
  int m_nLength = 0;
};
constexpr SNanSetting kNanSettings[] = {
    {L"MFCC", L"SR", 8000}, {L"MFCC", L"FMin", 100}, {L"MFCC", L"FMax", 4000}, {L"MFCC", L"NMelFilters", 8},
    {L"MFCC", L"NMFCC", 4},
    {L"Periodicity", L"X", 0, 512}, {L"Periodicity", L"MinPitch", 75}, {L"Periodicity", L"MaxPitch", 300},
    {L"Periodicity", L"SR", 8000}, {L"Periodicity", L"Bits", 32767},
    {L"F0SIFT", L"X", 0, 512}, {L"F0SIFT", L"SR", 8000}, {L"F0SIFT", L"FMIN", 75}, {L"F0SIFT", L"FMAX", 300},
    {L"CEPSTRUM", L"X", 0, 65},
    {L"IRRECKEL", L"X", 0, 65}, {L"IRRECKEL", L"SR", 8000},
    {L"FFSYN", L"A", 0, 513}, {L"FFSYN", L"B", 0, 513},
    {L"PVSYN", L"A", 0, 257}, {L"PVSYN", L"B", 0, 257},
    {L"FFTFILTER1", L"X", 0, 64}, {L"FFTFILTER1", L"H", 0, 33},
    {L"RMSB", L"X", 0, 64}, {L"RMSB", L"SR", 8000}, {L"RMSB", L"P1", 500}, {L"RMSB", L"P2", 2000},
    {L"VMERGE", L"X", 0, 8}, {L"VMERGE", L"L", 16}, {L"VMERGE", L"S", 8},
    {L"F0AC", L"MinimumPitch", 75}, {L"F0AC", L"MaximumPitch", 600}, {L"F0AC", L"PeriodsPerWindow", 3},
    {L"F0AC", L"MaxNCandidates", 15}, {L"F0AC", L"DeltaT", 0.01},
    {L"ADSET1", L"N", 4}, {L"ADSET1", L"A", 0, 64}, {L"ADSET1", L"AREF", 1}, {L"ADSET1", L"DF", 1},
    {L"ADSET1", L"FMIN", 4}, {L"ADSET1", L"FMAX", 32},
    {L"ADPAR1", L"N", 4}, {L"ADPAR1", L"A", 0, 64}, {L"ADPAR1", L"AREF", 1}, {L"ADPAR1", L"DF", 1},
    {L"ADPAR1", L"FMIN", 4}, {L"ADPAR1", L"FMAX", 32},
    {L"ZEROCROSS", L"X", 0, 64}, {L"PEAKS", L"X", 1}, {L"PEAKS", L"Y", 0, 64}, {L"PEAKS", L"TH", 0.5},
};

const wchar_t* NanRuleName(ENanRule rule) {
  switch (rule) {
    case ENanRule::kPassesOn: return L"passes it on";
    case ENanRule::kKeepsOut: return L"keeps it out";
    case ENanRule::kSilences: return L"reads it as silence";
    case ENanRule::kStops: return L"stops";
  }
  return L"?";
}

// A NaN in a signal the atom reads (a fed vector or matrix, or a sample of
// the WAVE item) is passed on, kept out of the outputs or stops the run, as
// the atom's row of the reference says. An atom that reads no signal, or
// that the sweep cannot run, has no row.
TEST_P(AtomSweep, TreatsANanSampleAsItsReferenceSays) {
  const std::wstring& keyword = GetParam();
  const AtomBase* pPrototype = LookupAtomPrototype(keyword);
  ASSERT_TRUE(pPrototype);
  const std::span<const SInputDecl> inputs = pPrototype->GetDescription().m_inputs;
  std::vector<SSweepValue> plain = PlainCircuit(keyword, inputs);
  for (const SNanSetting& setting : kNanSettings)
    for (size_t i = 0; i < inputs.size(); ++i)
      if (keyword == setting.m_pszKeyword && EqualNoCase(inputs[i].m_pszName, setting.m_pszInput))
        plain[i] = setting.m_nLength > 0 ? FedVector(setting.m_nLength) : Constant(L"its setting", setting.m_value);
  auto runs = [&](const std::vector<SSweepValue>& values) {
    CSweepCase c(keyword);
    for (size_t i = 0; i < inputs.size(); ++i) c.Set(inputs[i].m_pszName, values[i]);
    return c.Run(keyword).empty() && c.Error().empty();
  };
  // An input that takes anything is given a signal where the atom runs so.
  for (size_t i = 0; i < inputs.size(); ++i) {
    if (inputs[i].m_kind != EInputKind::kAny || plain[i].m_set) continue;
    for (const SSweepValue& value : {FedVector(64), FedScalar(L"0.5", 0.5)}) {
      std::vector<SSweepValue> signal = plain;
      signal[i] = value;
      if (!runs(signal)) continue;
      plain = std::move(signal);
      break;
    }
  }

  CSweepCase whole(keyword), one(keyword, EHoles::kOne), every(keyword, EHoles::kEvery);
  bool bSignal = false;
  for (size_t i = 0; i < inputs.size(); ++i) {
    for (CSweepCase* pCase : {&whole, &one, &every}) {
      if (plain[i].m_make)
        pCase->SetHoled(inputs[i].m_pszName, plain[i]);
      else
        pCase->Set(inputs[i].m_pszName, plain[i]);
    }
    bSignal = bSignal || plain[i].m_make || inputs[i].m_kind == EInputKind::kWave || plain[i].m_strLabel == L"text w";
  }
  const auto row = std::ranges::find(kAtomNanRules, std::wstring_view(keyword),
                                     &std::pair<std::wstring_view, ENanRule>::first);
  const bool bRow = row != std::end(kAtomNanRules);
  // The holed circuits run the cycles the whole one runs without a NaN or a
  // failure (a signal that ends fails its reader), and at least the one
  // that brings the NaN.
  const bool bWholeClean = bSignal && whole.RunHoled(kHoledCycles) != ENanRule::kPassesOn;
  const int nCycles = whole.CyclesRun();
  if (!bWholeClean || nCycles < 2) {
    EXPECT_FALSE(bRow) << "the reference tells what no circuit of the sweep shows";
    return;
  }
  // One NaN tells the rule; a NaN in every sample shows it passed on where
  // the one sample lay outside what the atom reads.
  ENanRule rule = one.RunHoled(nCycles);
  if (every.RunHoled(nCycles) == ENanRule::kPassesOn && rule == ENanRule::kKeepsOut) rule = ENanRule::kPassesOn;
  // Outputs that stay numbers may still have lost the frame's signal.
  if (rule == ENanRule::kKeepsOut && one.SilencesWhere(whole)) rule = ENanRule::kSilences;
  ASSERT_TRUE(bRow) << testing::PrintToString(keyword + L" has no row; it " + NanRuleName(rule) + L": " + one.Error());
  EXPECT_EQ(NanRuleName(row->second), std::wstring(NanRuleName(rule))) << testing::PrintToString(one.Error());
}

std::string SweepTestName(const testing::TestParamInfo<std::wstring>& info) {
  std::string name;
  for (const wchar_t c : info.param)
    name += c < 128 && std::isalnum(static_cast<int>(c)) ? static_cast<char>(c) : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Registry, AtomSweep, testing::ValuesIn(SweptKeywords()), SweepTestName);

}  // namespace
