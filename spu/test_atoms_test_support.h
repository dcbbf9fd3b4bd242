#pragma once

// Trivial atoms for the engine's tests and benchmarks (not part of the
// program): a counter, a pass-through, a recorder and an atom that fails on
// request. RegisterTestAtoms adds them to the registry.

#include <mutex>
#include <vector>

#include "spu/atom_registry.h"
#include "spu/output_write.h"

// Y counts the cycles from 1; at LIMIT (when above 0) it ends the run.
class TestCountAtom : public AtomOf<TestCountAtom> {
 public:
  static constexpr SInputSpec kInputs[] = {{L"LIMIT"}};
  static constexpr const wchar_t* kOutputs[] = {L"Y"};
  static constexpr SAtomDescription kDescription{L"TESTCOUNT", kInputs, kOutputs};

  bool Prepare() override {
    if (GetState() == kPortsDefined) {
      WriteScalar(OutputAt(1)->GetValue(), 0.0);
      SetState(kFirstPrepared);
      return true;
    }
    double limit = 0.0;
    if (!InputAt(1)->GetNumberOr(&limit, 0.0)) return Fail(L"LIMIT is no number");
    m_nLimit = static_cast<int>(limit);
    SetState(kPrepared);
    return true;
  }
  bool Start() override {
    m_nCount = 0;
    return AtomBase::Start();
  }
  bool Process() override {
    bool bContinue = false;
    if (!BeginStep(&bContinue)) return bContinue;
    WriteScalar(Out(0), ++m_nCount);
    if (m_nLimit > 0 && m_nCount >= m_nLimit) GetOwner()->SetDone();
    return EndStep(true, true);
  }

 private:
  int m_nLimit = 0;
  int m_nCount = 0;
};

// Y is A.
class TestPassAtom : public AtomOf<TestPassAtom> {
 public:
  static constexpr SInputSpec kInputs[] = {{L"A"}};
  static constexpr const wchar_t* kOutputs[] = {L"Y"};
  static constexpr SAtomDescription kDescription{L"TESTPASS", kInputs, kOutputs};

  bool Prepare() override {
    SetState(GetState() == kPortsDefined ? kFirstPrepared : kPrepared);
    return true;
  }
  bool Process() override {
    bool bContinue = false;
    if (!BeginStep(&bContinue)) return bContinue;
    WriteScalar(Out(0), In(0).GetScalar());
    return EndStep(true, true);
  }
};

// Records every scalar of A, in one list for all recorders of the process.
class TestRecordAtom : public AtomOf<TestRecordAtom> {
 public:
  static constexpr SInputSpec kInputs[] = {{L"A"}};
  static constexpr const wchar_t* kOutputs[] = {L"N"};
  static constexpr SAtomDescription kDescription{L"TESTRECORD", kInputs, kOutputs};

  static std::vector<double> Take() {
    std::lock_guard lock(Mutex());
    return std::exchange(Seen(), {});
  }

  bool Prepare() override {
    SetState(GetState() == kPortsDefined ? kFirstPrepared : kPrepared);
    return true;
  }
  bool Process() override {
    bool bContinue = false;
    if (!BeginStep(&bContinue)) return bContinue;
    {
      std::lock_guard lock(Mutex());
      Seen().push_back(In(0).GetScalar());
      WriteScalar(Out(0), static_cast<double>(Seen().size()));
    }
    return EndStep(true, true);
  }

 private:
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  static std::vector<double>& Seen() {
    static std::vector<double> seen;
    return seen;
  }
};

// PREPARE 0 fails the second preparation step; AT n (n >= 1) fails cycle n.
class TestFailAtom : public AtomOf<TestFailAtom> {
 public:
  static constexpr SInputSpec kInputs[] = {{L"PREPARE"}, {L"AT"}};
  static constexpr const wchar_t* kOutputs[] = {L"Y"};
  static constexpr SAtomDescription kDescription{L"TESTFAIL", kInputs, kOutputs};

  bool Prepare() override {
    if (GetState() == kPortsDefined) {
      SetState(kFirstPrepared);
      return true;
    }
    double prepare = 1.0, at = 0.0;
    InputAt(1)->GetNumberOr(&prepare, 1.0);
    InputAt(2)->GetNumberOr(&at, 0.0);
    if (prepare == 0.0) {
      FailWith(L"atom TESTFAIL, refused to prepare");
      return false;
    }
    m_nFailAt = static_cast<int>(at);
    SetState(kPrepared);
    return true;
  }
  bool Start() override {
    m_nCycle = 0;
    return AtomBase::Start();
  }
  bool Process() override {
    bool bContinue = false;
    if (!BeginStep(&bContinue)) return bContinue;
    if (++m_nCycle == m_nFailAt) return Fail(L"failed on request");
    WriteScalar(Out(0), m_nCycle);
    return EndStep(true, true);
  }

 private:
  int m_nFailAt = 0;
  int m_nCycle = 0;
};

inline void RegisterTestAtoms() {
  RegisterAtom<TestCountAtom>();
  RegisterAtom<TestPassAtom>();
  RegisterAtom<TestRecordAtom>();
  RegisterAtom<TestFailAtom>();
}
