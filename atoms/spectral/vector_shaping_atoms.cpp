// VMERGE, VSPLIT and STEPS: vectors shaped between the spectral atoms.
//
//   VMERGE  a sliding vector of the last L values or blocks, the newest at
//           the end;
//   VSPLIT  an evenly spaced part of a vector, forwards or from its end;
//   STEPS   an arithmetic or geometric sequence.

#include <algorithm>
#include <cmath>
#include <vector>

#include "atoms/spectral/spectral_atoms.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/kit_atom.h"
#include "spu/output_write.h"

namespace {

constexpr double kMaxShapedLength = 1 << 24;

// Y the last L values of X (a number per cycle, Y handed on after every S
// of them) or the last L values of the blocks X (Y handed on every cycle);
// N how often Y was handed on.
class VMergeAtom : public AtomOf<VMergeAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"X", EInputKind::kNumeric, L"a number per cycle, or a block (vector) per cycle, all of whose values move in"},
      {L"L", EInputKind::kInteger, kRequired, 1.0, kMaxShapedLength, L"length of Y"},
      // The hop of single values; needed when X is a number.
      {L"S", EInputKind::kInteger, kByAtom,
       L"with a number X: how many values come in before Y is handed on, 1 to L; must be given then; a block X "
       L"ignores it"}};
  static constexpr SOutputDecl kOutputs[] = {
      {L"Y", L"the last L values, the newest at the end; zeros at first"},
      {L"N", L"how many times Y was handed on"}};
  static constexpr SAtomDescription kDescription{
      L"VMERGE", kInputs, kOutputs, L"a sliding vector of the last L values or blocks that came in"};
  static constexpr InputId kX = InputOf(kInputs, L"X");
  static constexpr InputId kL = InputOf(kInputs, L"L");
  static constexpr InputId kS = InputOf(kInputs, L"S");
  static constexpr OutputId kY = OutputOf(kOutputs, L"Y");
  static constexpr OutputId kN = OutputOf(kOutputs, L"N");

 protected:
  bool Setup() override {
    const int32_t nLength = Integer(kL);
    if (ShapeVector(kY, nLength).empty()) return Refuse(L"{} cannot be made", kY);
    ShapeScalar(kN);
    const CShellData* pX = Value(kX);
    if (IsEmptyValue(pX)) return Refuse(L"{} missing", kX);
    m_bBlocks = pX->GetType() == CShellData::TypeVector;
    if (m_bBlocks) {
      m_nHop = pX->GetRows();
    } else {
      if (!IsGiven(kS)) return Refuse(L"{} missing", kS);
      m_nHop = Integer(kS);
    }
    if (m_nHop < 1 || m_nHop > nLength) return Refuse(L"the hop is out of range 1 to {}", kL);
    m_nCollected = 0;
    m_nHandedOn = 0;
    return true;
  }

  bool Compute() override {
    const std::span<double> y = ElementsOf(Out(kY));
    const std::span<const double> x = ElementsOf(In(kX));
    const auto nHop = static_cast<size_t>(m_nHop);
    if (m_bBlocks) {
      if (x.size() < nHop) return Refuse(L"{} has changed its length", kX);
      std::copy(y.begin() + m_nHop, y.end(), y.begin());
      std::copy_n(x.begin(), nHop, y.end() - m_nHop);
    } else {
      if (x.empty()) return Refuse(L"{} is no number", kX);
      if (m_nCollected == m_nHop) {
        std::copy(y.begin() + m_nHop, y.end(), y.begin());
        m_nCollected = 0;
      }
      y[y.size() - nHop + static_cast<size_t>(m_nCollected)] = x[0];
      if (++m_nCollected < m_nHop) {
        HoldOutputs();
        return true;
      }
    }
    WriteScalar(Out(kN), static_cast<double>(++m_nHandedOn));
    return true;
  }

 private:
  bool m_bBlocks = false;
  int32_t m_nHop = 1;        // values or block length moved in per hand-on
  int32_t m_nCollected = 0;  // values of the current hop
  int64_t m_nHandedOn = 0;
};

// Y the L values X[O], X[O + INC], ... or, with REF, X[n - O - INC],
// X[n - O - 2 INC], ... counted back from the end.
class VSplitAtom : public AtomOf<VSplitAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"X", EInputKind::kVector, L"the source vector; keeps its length"},
      {L"L", EInputKind::kInteger, kRequired, 1.0, kMaxShapedLength, L"number of values taken"},
      {L"O", EInputKind::kInteger, 0.0, 0.0,
       L"offset of the first value taken from the start of X (with REF, from its end)"},
      {L"INC", EInputKind::kInteger, 1.0, 1.0,
       L"distance between the values taken; O + INC x L must not exceed the length of X"},
      {L"REF", EInputKind::kSwitch, 0.0,
       L"no: X[O], X[O + INC], ...; yes: backwards from the end, X[n - O - INC], X[n - O - 2 INC], ..."}};
  static constexpr SOutputDecl kOutputs[] = {{L"Y", L"the L values taken"}};
  static constexpr SAtomDescription kDescription{
      L"VSPLIT", kInputs, kOutputs, L"an evenly spaced part of a vector, forwards or from its end"};
  static constexpr InputId kX = InputOf(kInputs, L"X");
  static constexpr InputId kL = InputOf(kInputs, L"L");
  static constexpr InputId kO = InputOf(kInputs, L"O");
  static constexpr InputId kInc = InputOf(kInputs, L"INC");
  static constexpr InputId kRef = InputOf(kInputs, L"REF");
  static constexpr OutputId kY = OutputOf(kOutputs, L"Y");

 protected:
  bool Setup() override {
    m_nL = Integer(kL);
    m_nO = Integer(kO);
    m_nInc = Integer(kInc);
    m_bFromEnd = Switch(kRef);
    if (ShapeVector(kY, m_nL).empty()) return Refuse(L"{} cannot be made", kY);
    const CShellData* pX = Value(kX);
    if (IsEmptyValue(pX)) return Refuse(L"{} missing", kX);
    m_n = pX->GetRows();
    // A full increment counts for the last value as well.
    if (static_cast<int64_t>(m_nO) + static_cast<int64_t>(m_nInc) * m_nL > m_n)
      return Refuse(L"{} + {} {} exceeds the length of {}", kO, kInc, kL, kX);
    return true;
  }

  bool Compute() override {
    if (!KeepsLength(kX, static_cast<size_t>(m_n))) return false;
    const std::span<const double> x = ElementsOf(In(kX));
    const std::span<double> y = ElementsOf(Out(kY));
    const size_t nInc = static_cast<size_t>(m_nInc);
    if (m_bFromEnd) {
      const size_t first = static_cast<size_t>(m_n - m_nO - m_nInc);
      for (size_t j = 0; j < y.size(); ++j) y[j] = x[first - j * nInc];
    } else {
      const size_t first = static_cast<size_t>(m_nO);
      for (size_t j = 0; j < y.size(); ++j) y[j] = x[first + j * nInc];
    }
    return true;
  }

 private:
  int32_t m_n = 0;
  int32_t m_nL = 1;
  int32_t m_nO = 0;
  int32_t m_nInc = 1;
  bool m_bFromEnd = false;
};

// Y the N values X + i DX (arithmetical) or X DX^i (geometrical), made as
// a ramp whose start and step are taken in single precision.
class StepsAtom : public AtomOf<StepsAtom, KitAtom> {
 public:
  static constexpr const wchar_t* kTypes[] = {L"arithmetical", L"geometrical"};
  static constexpr SInputDecl kInputs[] = {
      {L"X", EInputKind::kNumber, L"first value, read each cycle"},
      {L"DX", EInputKind::kNumber, L"step (arithmetical) or ratio (geometrical), read each cycle"},
      {L"N", EInputKind::kInteger, kRequired, 2.0, kMaxShapedLength, L"number of values"},
      {L"TYP", EInputKind::kWord, 0.0, 0.0, 0.0, kTypes,
       L"arithmetical: X + i DX; geometrical: X DX^i, with X and DX above 0"}};
  static constexpr SOutputDecl kOutputs[] = {{L"Y", L"the N values, made from X and DX rounded to single precision"}};
  static constexpr SAtomDescription kDescription{
      L"STEPS", kInputs, kOutputs, L"an arithmetic or geometric sequence of N values"};
  static constexpr InputId kX = InputOf(kInputs, L"X");
  static constexpr InputId kDx = InputOf(kInputs, L"DX");
  static constexpr InputId kN = InputOf(kInputs, L"N");
  static constexpr InputId kTyp = InputOf(kInputs, L"TYP");
  static constexpr OutputId kY = OutputOf(kOutputs, L"Y");

 protected:
  bool Setup() override {
    m_bGeometric = Word(kTyp) == 1;
    if (ShapeVector(kY, Integer(kN)).empty()) return Refuse(L"{} cannot be made", kY);
    return true;
  }

  bool Compute() override {
    const CShellData& x = In(kX);
    const CShellData& dx = In(kDx);
    if (x.GetType() != CShellData::TypeScalar || dx.GetType() != CShellData::TypeScalar)
      return Refuse(L"{} or {} is no number", kX, kDx);
    double start = x.GetScalar();
    double step = dx.GetScalar();
    if (m_bGeometric) {
      start = std::log(start);
      step = std::log(step);
    }
    start = static_cast<float>(start);
    step = static_cast<float>(step);
    const std::span<double> y = ElementsOf(Out(kY));
    for (size_t i = 0; i < y.size(); ++i) y[i] = start + static_cast<double>(i) * step;
    if (m_bGeometric)
      for (double& v : y) v = std::exp(v);
    return true;
  }

 private:
  bool m_bGeometric = false;
};

}  // namespace

void RegisterVectorShapingAtoms() {
  RegisterAtom<VMergeAtom>();
  RegisterAtom<VSplitAtom>();
  RegisterAtom<StepsAtom>();
}
