/*
 * Tests inputs and outputs together, first the rules of connecting and of the two modes, then the
 * hand-over between real threads, and last the destruction of either end while linked. A recording
 * owner collects the notifications, and the tests compare its log with the exact sequence
 * expected. The threaded tests give each block a recognisable number, so that a lost, repeated or
 * mixed block shows up in the values read.
 */
#include "shell/values/sp_in.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <utility>
#include <thread>
#include <vector>

#include "shell/values/sp_out.h"

namespace {

// An owner that notes what its ports tell it, from any thread.
class RecordingOwner final : public IPortListener {
 public:
  enum class Heard { kNewData, kHandedOver, kLinked, kUnlinked, kDisconnected };
  struct SHeard {
    const CSPIn* input;
    Heard what;
    bool operator==(const SHeard&) const = default;
  };

  void OnPortChanged(CSPIn& input, PortChange change) override {
    // Indexed by the numeric value of the change, so the order here must match that of PortChange.
    static constexpr Heard kHeard[] = {Heard::kNewData, Heard::kHandedOver, Heard::kLinked, Heard::kUnlinked};
    Note({&input, kHeard[static_cast<int>(change)]});
  }
  void OnPortDisconnected(CSPIn& input) override { Note({&input, Heard::kDisconnected}); }
  // Everything heard so far, which the owner then forgets.
  std::vector<SHeard> Take() {
    std::lock_guard lock(m_mutex);
    // Leaves an empty log behind, so each comparison covers only what happened since the last one.
    return std::exchange(m_heard, {});
  }

 private:
  void Note(SHeard heard) {
    // Notifications come on whichever thread causes them, a producer's included, so the log needs
    // its own lock.
    std::lock_guard lock(m_mutex);
    m_heard.push_back(heard);
  }

  std::mutex m_mutex;
  std::vector<SHeard> m_heard;
};
using Heard = RecordingOwner::Heard;
using Log = std::vector<RecordingOwner::SHeard>;

// A vector of 7 rows is read through the link, then a text constant replaces the source. The input
// count of 0 shows that the output has dropped its side of the link too.
TEST(Ports, ConstantsAndSources) {
  CSPOut out;
  CSPIn in;
  ASSERT_TRUE(in.Connect(&out));
  out.GetValue().SetVector(7, 1.5);
  ASSERT_NE(in.GetData(), nullptr);
  EXPECT_EQ(in.GetData()->GetRows(), 7);
  in.Release();

  // Unconnected, the port reads its constant; a constant disconnects first.
  EXPECT_TRUE(in.SetConstantString(L"No"));
  EXPECT_FALSE(in.IsConnected());
  EXPECT_EQ(out.GetInputCount(false), 0);
  ASSERT_NE(in.GetData(), nullptr);
  EXPECT_EQ(*in.GetData()->GetString(), L"No");
}

// Walks one owned and one unowned input through both modes. Only owned inputs get a synchronous
// link, so the output cannot switch while it has none of them.
TEST(Ports, OwnersAndSynchronousModeRules) {
  RecordingOwner owner, other;
  CSPOut out;
  CSPIn unowned, owned;
  ASSERT_TRUE(unowned.Connect(&out));
  EXPECT_FALSE(out.EnterSynchronous());  // no owned input
  EXPECT_FALSE(out.IsSynchronous());

  EXPECT_FALSE(owned.SetOwner(nullptr));
  EXPECT_TRUE(owned.SetOwner(&owner));
  EXPECT_FALSE(owned.SetOwner(&other));  // once only
  ASSERT_TRUE(owned.Connect(&out));
  EXPECT_EQ(out.GetInputCount(true), 1);

  // Unlock with true notifies both inputs: each counts the write, but only the owned one has
  // somebody to tell.
  out.Lock();
  out.GetValue().SetScalar(1);
  out.Unlock(true);
  EXPECT_EQ(unowned.GetNewDataCount(), 1);  // the unowned input is fed silently
  EXPECT_EQ(owner.Take(), (Log{{&owned, Heard::kNewData}}));

  ASSERT_TRUE(out.SetSynchronous(true));
  EXPECT_TRUE(owned.HasSyncLink());
  EXPECT_FALSE(unowned.HasSyncLink());
  EXPECT_EQ(owner.Take(), (Log{{&owned, Heard::kLinked}}));

  // While synchronous, inputs can be neither added nor removed.
  CSPIn late;
  EXPECT_FALSE(late.Connect(&out));
  EXPECT_FALSE(owned.Disconnect());
  EXPECT_FALSE(owned.SetConstant(1.0));
  // The asynchronous Lock gives nothing in synchronous mode; writing goes through BeginWrite and
  // EndWrite instead.
  EXPECT_EQ(out.Lock(), nullptr);

  // The first write passes at once; the next waits for the release.
  ASSERT_EQ(out.BeginWrite(), &out);
  out.GetValue().SetScalar(42);
  out.EndWrite();
  ASSERT_NE(owned.GetData(), nullptr);
  // Ready stays set until Release, so a second read of the same block returns without waiting.
  EXPECT_EQ(owned.GetData()->GetScalar(), 42);
  // Without a link this input takes a snapshot under the source's lock, which EndWrite has given
  // back.
  EXPECT_NE(unowned.GetData(), nullptr);
  owned.Release();
  EXPECT_EQ(owner.Take(), (Log{{&owned, Heard::kHandedOver}}));

  ASSERT_TRUE(out.SetSynchronous(false));
  EXPECT_FALSE(owned.HasSyncLink());
  EXPECT_EQ(owner.Take(), (Log{{&owned, Heard::kUnlinked}}));
  EXPECT_TRUE(owned.Disconnect());
  EXPECT_TRUE(other.Take().empty());
}

TEST(Ports, OwnerHearsWhenItsInputLosesItsSource) {
  RecordingOwner owner;
  CSPIn in;
  ASSERT_TRUE(in.SetOwner(&owner));
  {
    CSPOut first, second;
    ASSERT_TRUE(in.Connect(&first));
    EXPECT_TRUE(in.Disconnect());
    EXPECT_TRUE(in.Disconnect());  // unconnected already: nothing to tell
    EXPECT_EQ(owner.Take(), (Log{{&in, Heard::kDisconnected}}));

    ASSERT_TRUE(in.Connect(&first));
    ASSERT_TRUE(in.Connect(&second));  // leaves the first source
    EXPECT_TRUE(in.SetConstant(2.0));
    // One entry comes from changing over to the second output, the other from setting the
    // constant; connecting itself is not reported.
    EXPECT_EQ(owner.Take(), (Log{{&in, Heard::kDisconnected}, {&in, Heard::kDisconnected}}));
    ASSERT_TRUE(in.Connect(&second));
  }
  EXPECT_FALSE(in.IsConnected());
  // Leaving the scope destroys both outputs, but the input was linked to the second one only, so
  // one entry is expected.
  EXPECT_EQ(owner.Take(), (Log{{&in, Heard::kDisconnected}}));  // the source went away

  // A synchronous source keeps its input: no disconnection to hear of.
  CSPOut out;
  ASSERT_TRUE(in.Connect(&out));
  ASSERT_TRUE(out.SetSynchronous(true));
  EXPECT_FALSE(in.Disconnect());
  ASSERT_TRUE(out.SetSynchronous(false));
  EXPECT_EQ(owner.Take(), (Log{{&in, Heard::kLinked}, {&in, Heard::kUnlinked}}));
}

// Two consumers read 2000 numbered blocks from one producer. The producer checks that neither
// consumer is behind when it starts a block, and the consumers' lists must come out as 0, 1, 2 and
// so on without gaps or repeats.
TEST(Ports, SynchronousBlocksReachEveryConsumerOnceAndInOrder) {
  RecordingOwner owner;
  constexpr int kBlocks = 2000;
  CSPOut out;
  CSPIn consumers[2];
  std::atomic<int> released[2] = {-1, -1};
  for (int c = 0; c < 2; ++c) {
    consumers[c].SetOwner(&owner);
    ASSERT_TRUE(consumers[c].Connect(&out));
  }
  ASSERT_TRUE(out.SetSynchronous(true));

  std::atomic<bool> producerRanAhead = false;
  std::thread producer([&] {
    for (int k = 0; k < kBlocks; ++k) {
      // Returns only after both consumers have released the previous block, which the check below
      // tests for itself.
      out.BeginWrite();
      // Every consumer has finished with the previous block.
      if (k > 0 && (released[0] != k - 1 || released[1] != k - 1)) producerRanAhead = true;
      out.GetValue().SetVector(3, k);
      out.EndWrite();
    }
  });
  std::vector<int> seen[2];
  std::vector<std::thread> readers;
  for (int c = 0; c < 2; ++c)
    readers.emplace_back([&, c] {
      for (int k = 0; k < kBlocks; ++k) {
        const CShellData* data = consumers[c].GetData();
        seen[c].push_back(data ? static_cast<int>(data->GetElement(2, 0)) : -1);
        // Stored before Release, because the producer may go on at once and compare this number
        // with its previous block.
        released[c] = k;
        consumers[c].Release();
      }
    });
  // The last EndWrite does not wait for its releases, so the producer can end while the readers
  // still work on the final block.
  producer.join();
  for (auto& reader : readers) reader.join();
  EXPECT_FALSE(producerRanAhead);
  for (int c = 0; c < 2; ++c) {
    ASSERT_EQ(seen[c].size(), static_cast<size_t>(kBlocks));
    for (int k = 0; k < kBlocks; ++k) ASSERT_EQ(seen[c][k], k) << "consumer " << c;
  }
  out.SetSynchronous(false);
}

// Each write fills all 64 elements with the same number, so two different numbers within one read
// would mean a mix of two writes.
TEST(Ports, AsynchronousReadersCopyWholeValues) {
  CSPOut out;
  CSPIn in;
  ASSERT_TRUE(in.Connect(&out));
  // Gives the reader a full vector of zeros in case it runs before the producer's first write.
  out.GetValue().SetVector(64, 0);
  std::thread producer([&] {
    for (int k = 1; k <= 3000; ++k) {
      out.Lock();
      out.GetValue().SetVector(64, k);
      out.Unlock(true);
    }
  });
  bool torn = false;
  for (int n = 0; n < 3000 && !torn; ++n) {
    const CShellData* data = in.GetData();
    ASSERT_NE(data, nullptr);
    for (int i = 1; i < data->GetRows(); ++i) torn |= data->GetElement(i, 0) != data->GetElement(0, 0);
  }
  producer.join();
  EXPECT_FALSE(torn);
}

// The input's snapshot holds the block it read last, so the next write needs another one. Once the
// input reads that one the first is free again, and the writes alternate: eight cycles touch two
// addresses.
TEST(Ports, AsynchronousReadsShareTheBlockAndWritesRecycleIt) {
  CSPOut out;
  CSPIn in;
  ASSERT_TRUE(in.Connect(&out));
  std::vector<double> samples(1024, 0.0);
  std::set<const double*> blocks;
  for (int cycle = 0; cycle < 8; ++cycle) {
    samples[0] = cycle;
    out.Lock();
    out.GetValue().SetVectorFrom(1024, samples.data());
    const double* written = std::as_const(out.GetValue()).GetColumnData(0);
    out.Unlock(true);
    blocks.insert(written);
    const CShellData* data = in.GetData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetColumnData(0), written);  // a reference, not a copy
    EXPECT_EQ(data->GetElement(0, 0), cycle);
  }
  EXPECT_EQ(blocks.size(), 2u);
}

// One of two synchronous inputs is destroyed while it still owes a release. The source must drop
// it and be able to write on, although it refuses ordinary removal in this mode.
TEST(Ports, DestroyedInputLeavesASynchronousSourceWithoutStallingIt) {
  RecordingOwner owner;
  CSPOut out;
  CSPIn keeper;
  keeper.SetOwner(&owner);
  keeper.Connect(&out);
  {
    CSPIn dying;
    dying.SetOwner(&owner);
    dying.Connect(&out);
    ASSERT_TRUE(out.SetSynchronous(true));
    out.BeginWrite();
    out.EndWrite();  // handed to both; neither has released
    // The keeper has released, so the input about to be destroyed is the only one that could hold
    // the producer up.
    keeper.Release();
  }
  EXPECT_EQ(out.GetInputCount(false), 1);
  // The destroyed input's event is still in the source's list, but its destructor set it and no
  // input is left to reset it.
  out.BeginWrite();  // would wait forever for the destroyed input
  out.EndWrite();
  keeper.Release();
  out.SetSynchronous(false);
  EXPECT_EQ(out.GetFirstInput(), &keeper);
}

TEST(Ports, DestroyedOutputUnlinksItsInputs) {
  CSPIn in;
  {
    CSPOut out;
    in.Connect(&out);
  }
  EXPECT_FALSE(in.IsConnected());
  // Connecting had cleared the constant, so there is no old value for the input to fall back on.
  const CShellData* pData = in.GetData();
  EXPECT_TRUE(!pData || pData->GetType() == CShellData::TypeEmpty);
}

}  // namespace
