#pragma once

#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <span>
#include <string_view>

#include "spu/atom_base.h"
#include "spu/atom_values.h"

class CItem;

// An input's fallback by the atom's own rule: the number (a word input's
// index) it takes when its value at preparation cannot be read.
struct SInputFallback {
  InputId m_id;
  double m_taken;
};
// The fallback of an input then read as not given.
inline constexpr double kNotGiven = std::numeric_limits<double>::quiet_NaN();
// The fallback of the list for that input, for a value that cannot be read;
// false when none.
bool FindFallback(std::span<const SInputFallback> fallbacks, InputId id, bool bUnreadable, double* pTaken);

// The base of the atoms written on the kit. The atom states its inputs as
// declarations (input_decl.h) and writes two things:
//
// - Setup: runs at each preparation step once every input has passed its
//   declaration; reads the parameters (Number, Integer, Word, Switch, Item),
//   allocates, shapes the outputs (ShapeScalar/ShapeVector/ShapeMatrix) and
//   picks the routine Compute will run. A refusal is Fail(what).
// - Compute: one cycle, with the inputs in In and the outputs open in Out.
//   False (after Fail) ends the run; SetDone ends it without an error.
//
// The first preparation step is a trial: the outputs take their first shape
// where the inputs already allow it, and a refusal is kept quiet, since
// atoms prepared later in the pass may not have typed their outputs yet.
// The second step reports the first refusal through Fail.
class KitAtom : public AtomBase {
 public:
  bool Prepare() final;
  bool Process() final;

 protected:
  virtual bool Setup() { return true; }
  // The number an input takes, by the atom's own rule, when its value at
  // preparation cannot be read (bUnreadable: a text for a number, a word of
  // none of the words) or lies out of its declared range: true with
  // *pTaken (a word input's index), false where that value is refused. By
  // default the entry of Fallbacks() for a value that cannot be read. The
  // kit logs the value taken once (LogFallback).
  virtual bool TakesFallback(InputId id, bool bUnreadable, double* pTaken);
  // The atom's fallbacks for values that cannot be read; none by default.
  virtual std::span<const SInputFallback> Fallbacks() const { return {}; }
  // For the number inputs that only a scalar sets (ids): anything else given
  // takes the declared default (NaN for kByAtom), logged. TakesFallback asks
  // DefaultUnlessScalar; Setup reads such an input with ScalarOrDefault,
  // since a vector in range passes the declaration as its length, and a
  // cycle with CycleNumber.
  bool DefaultUnlessScalar(std::span<const InputId> ids, InputId id, double* pTaken);
  double ScalarOrDefault(InputId id);
  // Runs the routine Setup chose; atoms of one routine override it.
  virtual bool Compute() { return (this->*m_pRoutine)(); }
  // True in the first, quiet preparation step: inputs fed by atoms not yet
  // prepared may still be empty, so Setup shapes the outputs from what it
  // knows before it checks the rest.
  bool IsTrial() const { return m_bTrial; }

  // Parameters, valid from Setup on: the value the declaration check gave.
  double Number(InputId id) const { return m_pNumbers[static_cast<size_t>(id.m_nIndex)]; }
  // A number declared with a computed default: the atom's value when not given.
  double NumberOr(InputId id, double computed) const {
    const double value = Number(id);
    return std::isnan(value) ? computed : value;
  }
  // Saturated at the ends of the 32-bit range; NaN (not given) reads 0.
  int32_t Integer(InputId id) const { return static_cast<int32_t>(SaturatedTrunc(Number(id))); }
  int32_t IntegerOr(InputId id, int32_t nComputed) const {
    return static_cast<int32_t>(SaturatedTrunc(NumberOr(id, nComputed)));
  }
  int32_t Word(InputId id) const { return Integer(id); }
  bool Switch(InputId id) const { return Number(id) != 0.0; }
  // The value the input holds at preparation; none when it has none.
  const CShellData* Value(InputId id) { return ReadInput(id.m_nIndex); }
  // One line of the log, once per input of the atom and never in the trial,
  // where the atom reads an input's value as another by its own rule:
  // "atom KEYWORD, <what>: <the value given> read as <taken>".
  void LogFallback(InputId id, std::wstring_view what, std::wstring_view taken);
  bool IsGiven(InputId id) { return !IsEmptyValue(Value(id)); }
  // The shell item a TABLE or WAVE input names, found at preparation.
  CItem* Item(InputId id) const { return m_ppItems[static_cast<size_t>(id.m_nIndex)]; }

  // The values of the open step.
  const CShellData& In(InputId id) const { return AtomBase::In(id.m_nIndex); }
  // A number read each cycle: the input's scalar, else its declared default
  // (NaN for a required or computed one).
  double CycleNumber(InputId id) const;
  CShellData& Out(OutputId id) const { return AtomBase::Out(id.m_nIndex); }

  // A length Setup fixed that the input no longer has fails the cycle with
  // the one text for it, "atom KEYWORD, NAME has changed its length", so
  // no cycle reads past what was sized at preparation.
  bool KeepsLength(InputId id, size_t nLength);
  // From Compute: this cycle releases the inputs but hands the outputs on to
  // nobody, so their readers see nothing new (an atom that collects values
  // over several cycles).
  void HoldOutputs() { m_bHold = true; }

  // Outside a step: lock the output, give it the shape (reusing its
  // storage), zero it and unlock it. ShapeVector gives an empty span and
  // ShapeMatrix false when the shape cannot be had.
  void ShapeScalar(OutputId id, double value = 0.0);
  std::span<double> ShapeVector(OutputId id, int32_t nLength);
  bool ShapeMatrix(OutputId id, int32_t nRows, int32_t nColumns);

  // Element-wise operands (each a number or a vector): the output is a
  // scalar when the first operand is one, else a vector of its length, and
  // every other operand is a scalar or a vector of that length. Shapes the
  // output from the first operand before it checks the others; false after
  // Fail. *pVector tells the shape.
  bool ShapeElementWise(OutputId id, std::initializer_list<InputId> operands, bool* pVector);

  // Sets the routine of the derived class that Compute runs, chosen once in
  // Setup by the inputs' shapes: `Route(&AddAtom::Vectors)`.
  template <class Derived>
  void Route(bool (Derived::*pRoutine)()) {
    m_pRoutine = static_cast<bool (KitAtom::*)()>(pRoutine);
  }

 private:
  // Checks every input against its declaration and finds the items named; false
  // with the text in *pWhat otherwise.
  bool CheckInputs(std::wstring* pWhat);
  // Why a step could not begin: the first input without a value.
  std::wstring MissingInput();

  std::unique_ptr<double[]> m_pNumbers;
  std::unique_ptr<CItem*[]> m_ppItems;
  std::unique_ptr<bool[]> m_pFallbackLogged;
  bool (KitAtom::*m_pRoutine)() = &KitAtom::NoRoute;
  bool m_bTrial = false;
  bool m_bHold = false;

  bool NoRoute() { return Fail(L"no routine for these inputs"); }
  // The declared default of an input given no scalar, logged.
  double DefaultAsNoScalar(InputId id);
};
