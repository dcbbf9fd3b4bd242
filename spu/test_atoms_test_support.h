#pragma once

// Trivial atoms for the engine's tests and benchmarks (not part of the
// program): a counter, a pass-through, a recorder and an atom that fails on
// request. RegisterTestAtoms adds them to the registry.

#include <mutex>
#include <new>
#include <vector>

#include "spu/atom_registry.h"
#include "spu/kit_atom.h"
#include "spu/output_write.h"

// Y counts the cycles from 1; at LIMIT (when above 0) it ends the run.
class TestCountAtom : public AtomOf<TestCountAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"LIMIT", EInputKind::kNumber, 0.0, L"the count that ends the run; 0: none"}};
  static constexpr SOutputDecl kOutputs[] = {{L"Y", L"the cycles counted from 1"}};
  static constexpr SAtomDescription kDescription{L"TESTCOUNT", kInputs, kOutputs};
  static constexpr InputId kLimit = InputOf(kInputs, L"LIMIT");
  static constexpr OutputId kY = OutputOf(kOutputs, L"Y");

  bool Start() override {
    m_nCount = 0;
    return AtomBase::Start();
  }

 protected:
  bool Setup() override {
    ShapeScalar(kY);
    m_nLimit = Integer(kLimit);
    return true;
  }
  bool Compute() override {
    WriteScalar(Out(kY), ++m_nCount);
    if (m_nLimit > 0 && m_nCount >= m_nLimit) GetOwner()->SetDone();
    return true;
  }

 private:
  int m_nLimit = 0;
  int m_nCount = 0;
};

// Y is A.
class TestPassAtom : public AtomOf<TestPassAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {{L"A", EInputKind::kAny, L"a value"}};
  static constexpr SOutputDecl kOutputs[] = {{L"Y", L"A's scalar"}};
  static constexpr SAtomDescription kDescription{L"TESTPASS", kInputs, kOutputs};
  static constexpr InputId kA = InputOf(kInputs, L"A");
  static constexpr OutputId kY = OutputOf(kOutputs, L"Y");

 protected:
  bool Compute() override {
    WriteScalar(Out(kY), In(kA).GetScalar());
    return true;
  }
};

// Records every scalar of A, in one list for all recorders of the process.
class TestRecordAtom : public AtomOf<TestRecordAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {{L"A", EInputKind::kAny, L"a value"}};
  static constexpr SOutputDecl kOutputs[] = {{L"N", L"the scalars every recorder has seen"}};
  static constexpr SAtomDescription kDescription{L"TESTRECORD", kInputs, kOutputs};
  static constexpr InputId kA = InputOf(kInputs, L"A");
  static constexpr OutputId kN = OutputOf(kOutputs, L"N");

  static std::vector<double> Take() {
    std::lock_guard lock(Mutex());
    return std::exchange(Seen(), {});
  }

 protected:
  bool Compute() override {
    std::lock_guard lock(Mutex());
    Seen().push_back(In(kA).GetScalar());
    WriteScalar(Out(kN), static_cast<double>(Seen().size()));
    return true;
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

// PREPARE 0 fails the second preparation step; AT n (n >= 1) fails cycle n,
// with MEMORY 1 by asking for more memory than there is.
class TestFailAtom : public AtomOf<TestFailAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"PREPARE", EInputKind::kNumber, 1.0, L"0: the second preparation step fails"},
      {L"AT", EInputKind::kNumber, 0.0, L"the cycle that fails; 0: none"},
      {L"MEMORY", EInputKind::kNumber, 0.0, L"1: the cycle fails by running out of memory"}};
  static constexpr SOutputDecl kOutputs[] = {{L"Y", L"the cycles run"}};
  static constexpr SAtomDescription kDescription{L"TESTFAIL", kInputs, kOutputs};
  static constexpr InputId kPrepare = InputOf(kInputs, L"PREPARE");
  static constexpr InputId kAt = InputOf(kInputs, L"AT");
  static constexpr InputId kMemory = InputOf(kInputs, L"MEMORY");
  static constexpr OutputId kY = OutputOf(kOutputs, L"Y");

  bool Start() override {
    m_nCycle = 0;
    return AtomBase::Start();
  }

 protected:
  bool Setup() override {
    if (Number(kPrepare) == 0.0 && !IsTrial()) return Fail(L"refused to prepare");
    m_nFailAt = Integer(kAt);
    m_bOutOfMemory = Number(kMemory) == 1.0;
    return true;
  }
  bool Compute() override {
    if (++m_nCycle == m_nFailAt) {
      if (m_bOutOfMemory) throw std::bad_alloc();
      return Fail(L"failed on request");
    }
    WriteScalar(Out(kY), m_nCycle);
    return true;
  }

 private:
  int m_nFailAt = 0;
  int m_nCycle = 0;
  bool m_bOutOfMemory = false;
};

inline void RegisterTestAtoms() {
  RegisterAtom<TestCountAtom>();
  RegisterAtom<TestPassAtom>();
  RegisterAtom<TestRecordAtom>();
  RegisterAtom<TestFailAtom>();
}
