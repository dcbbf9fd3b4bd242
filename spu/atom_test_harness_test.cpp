/*
 * Tests the harness itself with the small test atoms: feeding and reading between cycles, stopping
 * early, and looking up shell items. The fixture must register the atoms first, because a harness
 * made from a keyword clones its atom from the registry.
 */
#include "spu/atom_test_harness.h"

#include <gtest/gtest.h>

#include "shell/items/fake_item_test_support.h"

#include "spu/test_atoms_test_support.h"
#include "spu/wave_test_support.h"

namespace {

class AtomHarness : public testing::Test {
 protected:
  AtomHarness() { RegisterTestAtoms(); }
  ~AtomHarness() override { DeleteAtomPrototypes(); }
};

TEST_F(AtomHarness, FeedsInputsCycleByCycleAndReadsOutputs) {
  CAtomHarness h(L"TESTPASS");
  ASSERT_TRUE(h.IsValid());
  h.Feed(L"A").SetScalar(0.0);
  ASSERT_TRUE(h.Prepare());
  std::vector<double> seen;
  // The feed runs before its cycle is processed, so at n it reads the output of cycle n - 1: 10
  // and 11 are seen inside the run, and 12 only afterwards.
  EXPECT_EQ(h.Run(3,
                  [&](int n) {
                    if (n > 0) seen.push_back(h.Output(L"Y").GetScalar());
                    h.Feed(L"A").SetScalar(10.0 + n);
                  }),
            3);
  EXPECT_EQ(seen, (std::vector<double>{10.0, 11.0}));
  EXPECT_EQ(h.Output(L"Y").GetScalar(), 12.0);
  EXPECT_TRUE(h.Stop());
}

TEST_F(AtomHarness, StopsAtDoneAndKeepsTheFirstError) {
  CAtomHarness counter(L"testcount");
  counter.SetConstant(L"LIMIT", 4.0);
  ASSERT_TRUE(counter.Prepare());
  // The cycle in which the atom sets done still counts, so a limit of 4 gives 4 of the 10 cycles.
  EXPECT_EQ(counter.Run(10), 4);
  EXPECT_TRUE(counter.IsDone());

  CAtomHarness failing(L"TESTFAIL");
  failing.SetConstant(L"AT", 2.0);
  ASSERT_TRUE(failing.Prepare());
  // The second cycle fails and is not counted.
  EXPECT_EQ(failing.Run(10), 1);
  EXPECT_EQ(failing.Error(), L"atom TESTFAIL, failed on request");
  EXPECT_FALSE(failing.SetConstant(L"NOPORT", 1.0));
}

TEST_F(AtomHarness, ShellItemsAndMemoryWaves) {
  CAtomHarness h(L"TESTPASS");
  auto wave = MakeWave(2, 8000.0, {1, 2, 3, 4});
  CFakeItem table(2);
  // AddItem keeps a bare pointer; the test goes on owning the wave and the table.
  h.AddItem(L"w", CShellWave::kTypeCode, wave.get());
  h.AddItem(L"t", 2, &table);
  EXPECT_EQ(h.GetShellItem(L"w", CShellWave::kTypeCode), wave.get());
  EXPECT_EQ(h.GetShellItem(L"w", 2), nullptr);
  EXPECT_EQ(h.GetShellItem(L"t", 0), &table);
  CWaveStream& stream = *wave->GetStream(0);
  EXPECT_EQ(stream.GetChannels(), 2);
  EXPECT_EQ(stream.GetSamplingRate(), 8000.0);
  float frame[2] = {};
  // The samples interleave two channels, so frame 0 is (1, 2) and frame 1 is (3, 4).
  EXPECT_EQ(stream.Transfer(CWaveStream::kRead | kFloat, 1, 1, frame), 1);
  EXPECT_EQ(frame[1], 4.0f);
  EXPECT_LT(stream.Transfer(CWaveStream::kRead | kFloat, 1, 2, frame), 0);
}

}  // namespace
