#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "atoms/analysis/analysis_atoms_test_support.h"
#include "atoms/analysis/order_test_support.h"
#include "shell/core/shell_env.h"

namespace {

// A harness whose shell has a TEMPDIR of its own.
class CTempDirHarness : public CAtomHarness {
 public:
  CTempDirHarness()
      : CAtomHarness(L"ORDERSPEK"),
        m_folder(std::filesystem::temp_directory_path() / ("orderspek." + std::to_string(getpid()) + "." +
                                                           std::to_string(++s_nCount))),
        m_env(0) {
    std::filesystem::create_directories(m_folder);
    m_env.SetGlobalVariable(L"TEMPDIR", m_folder.wstring());
  }
  ~CTempDirHarness() override {
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
  }
  CShellEnv* GetEnvironment() const override { return &m_env; }
  const std::filesystem::path& Folder() const { return m_folder; }

 private:
  static inline int s_nCount = 0;
  std::filesystem::path m_folder;
  mutable CShellEnv m_env;
};

// A shaft turning at 10 revolutions per second, its tacho of 10 pulses per
// revolution (every 80 samples, the first at 20) and a tone at order 3.
struct SSteadyShaft {
  std::unique_ptr<CShellWave> m_signal, m_tacho;
  SSteadyShaft() {
    std::vector<float> signal(16000), tacho(16000);
    for (size_t i = 0; i < signal.size(); ++i) {
      const double revolutions = static_cast<double>(i) / 800.0;
      signal[i] = static_cast<float>(std::sin(2 * std::numbers::pi * 3.0 * revolutions));
      tacho[i] = i % 80 < 40 ? 1.0f : 0.0f;
    }
    m_signal = MakeWave(1, kOrderRate, std::move(signal));
    m_tacho = MakeWave(1, kOrderRate, std::move(tacho));
  }
};

// ORDERSPEK with a table of (order, harmonics) rows over the order-3 run-up
// or the steady shaft.
struct SOrderSpekRun {
  SMachineRecording m_recording{16000, 3.0};
  SSteadyShaft m_steady;
  std::unique_ptr<CShellTable> m_table = MakeTable({{kFieldNum, L"ORDER"}, {kFieldNum, L"COUNT"}});
  CTempDirHarness m_h;
  SOrderSpekRun(std::initializer_list<const wchar_t*> rows, double wsize, bool bSteady = true) {
    for (const wchar_t* pszRow : rows) AddRow(*m_table, pszRow);
    m_h.AddItem(L"tacho", CShellWave::kTypeCode, bSteady ? m_steady.m_tacho.get() : m_recording.m_tacho.get());
    m_h.AddItem(L"sig", CShellWave::kTypeCode, bSteady ? m_steady.m_signal.get() : m_recording.m_signal.get());
    m_h.AddItem(L"orders", CShellTable::kTypeCode, m_table.get());
    m_h.SetConstant(L"WAVORD", std::wstring(L"tacho"));
    m_h.SetConstant(L"TICKORD", kPulsesPerRevolution);
    m_h.SetConstant(L"WAVSIG", std::wstring(L"sig"));
    m_h.SetConstant(L"SAMPLES", 400.0);
    m_h.SetConstant(L"ORDTAB", std::wstring(L"orders"));
    m_h.SetConstant(L"WSIZE", wsize);
    m_h.SetConstant(L"MCOND", 1e-6);
    m_h.SetConstant(L"SIGMA", 0.0);
    m_h.SetConstant(L"ORDEPS", 0.01);
    m_h.SetConstant(L"DELTA", 0.001);
    m_h.SetConstant(L"WIDTH", 0.005);
    m_h.SetConstant(L"FJIT", 0.1);
    m_h.SetConstant(L"OUTTYP", 4.0);  // powers
  }
};

TEST_F(AnalysisAtoms, OrderSpekFindsTheOrderInEveryMode) {
  // Orders 1 .. 4 of the steady shaft by LU over nine samples 89 apart (a
  // ninth of a revolution) and by SVD over one revolution; orders 0 .. 7 of
  // the run-up by the transform of 17 samples over one revolution (order 3
  // at a quarter of the power: the lines hold half the amplitude).
  const struct {
    const wchar_t* m_pszRow;
    double m_wsize;
    double m_power;
  } cases[] = {{L"1;4", -89.0, 1.0}, {L"1;4", 800.0, 1.0}, {L"1;8", 0.0, 0.25}};
  for (const auto& c : cases) {
    SOrderSpekRun a({c.m_pszRow}, c.m_wsize, c.m_wsize != 0.0);
    ASSERT_TRUE(a.m_h.Prepare());
    const size_t nLines = c.m_wsize == 0.0 ? 8 : 5;
    EXPECT_EQ(ValuesOf(a.m_h.Output(L"WORD")).size(), nLines);
    ASSERT_TRUE(a.m_h.RunSteady(36, [&](int n) {
      if (n < 3) return;  // the outputs of cycle n - 1, from sample 800 on
      const std::vector<double> wc = ValuesOf(a.m_h.Output(L"WC"));
      for (size_t v = 0; v < nLines; ++v)
        EXPECT_NEAR(wc[v], v == 3 ? c.m_power : 0.0, 0.01 * c.m_power) << n << " " << v << " " << c.m_wsize;
    }));
  }
}

TEST_F(AnalysisAtoms, OrderSpekSharesColumnsAndWritesTheAngleFile) {
  SOrderSpekRun a({L"1;3", L"2;2"}, -89.0);
  ASSERT_TRUE(a.m_h.Prepare());
  EXPECT_EQ(ValuesOf(a.m_h.Output(L"WORD")), (std::vector<double>{0, 1, 2, 3, 2, 4}));
  EXPECT_EQ(a.m_h.Run(5), 5);
  const std::vector<double> wc = ValuesOf(a.m_h.Output(L"WC"));
  EXPECT_EQ(wc[4], wc[2]);  // order 2 twice
  EXPECT_NEAR(wc[3], 1.0, 0.03);
  std::ifstream file(a.m_h.Folder() / "angle.txt");
  std::string line;
  int nLines = 0;
  while (std::getline(file, line)) ++nLines;
  EXPECT_EQ(nLines, 16000);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(a.m_h.Folder()), {}), 1);  // no temporary left
}

TEST_F(AnalysisAtoms, OrderSpekRefusesWhatItCannotUse) {
  const struct {
    const wchar_t* m_pszRow;
    const wchar_t* m_pszInput;
    double m_value;
    const wchar_t* m_pszError;
  } cases[] = {
      {L"0.005;1", L"WSIZE", -4.0, L"atom ORDERSPEK, ORDTAB holds an order within ORDEPS of 0"},
      {L"1;2", L"MAMX", 1.5, L"atom ORDERSPEK, MAMX at most 1"},
      {L"1;2", L"MAMI", -0.5, L"atom ORDERSPEK, MAMI out of range 0 to inf"},
      {L"1;2", L"WSIZE", 2.5, L"atom ORDERSPEK, WSIZE is no integer"},
      {L"1;0", L"WSIZE", 0.0, L"atom ORDERSPEK, ORDTAB has no first row of 1 or more harmonics"},
      {L"1;2", L"WSIZE", 16001.0, L"atom ORDERSPEK, WSIZE is longer than WAVSIG"},
  };
  for (const auto& c : cases) {
    SOrderSpekRun a({c.m_pszRow}, -1.0);
    a.m_h.SetConstant(c.m_pszInput, c.m_value);
    EXPECT_FALSE(a.m_h.Prepare());
    EXPECT_EQ(a.m_h.Error(), c.m_pszError);
  }
}

// The phase mask is set by scalars only: anything else takes 0, 1 and 0,
// logged, and MAMI is compared with a scalar MAMX only.
TEST_F(AnalysisAtoms, OrderSpekReadsAMaskSettingThatIsNoScalarAsItsDefault) {
  SOrderSpekRun a({L"1;2"}, -1.0);
  a.m_h.SetConstant(L"MAMI", std::wstring());
  a.m_h.Feed(L"MAMX").SetVector(3, 0.5);
  a.m_h.SetConstant(L"MPV", std::wstring(L"none"));
  ASSERT_TRUE(a.m_h.Prepare()) << a.m_h.Error();
  EXPECT_EQ(a.m_h.LogLines(), (std::vector<std::wstring>{L"atom ORDERSPEK, MAMI is no scalar: an empty text read as 0",
                                                         L"atom ORDERSPEK, MAMX is no scalar: a vector of 3 read as 1",
                                                         L"atom ORDERSPEK, MPV is no scalar: none read as 0"}));
  SOrderSpekRun high({L"1;2"}, -1.0);
  high.m_h.SetConstant(L"MAMI", 2.0);
  EXPECT_TRUE(high.m_h.Prepare()) << high.m_h.Error();
  SOrderSpekRun below({L"1;2"}, -1.0);
  below.m_h.SetConstant(L"MAMI", 0.6);
  below.m_h.SetConstant(L"MAMX", 0.5);
  EXPECT_FALSE(below.m_h.Prepare());
  EXPECT_EQ(below.m_h.Error(), L"atom ORDERSPEK, MAMX is below MAMI");
}

}  // namespace
