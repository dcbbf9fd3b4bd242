#pragma once

#include <cmath>
#include <concepts>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "spu/atom_base.h"
#include "spu/atom_values.h"

class CItem;

// The text of a refusal that names ports: each {} takes the next part
// given with it. A text with more or fewer {} than parts does not compile.
template <size_t nParts>
struct SRefusalText {
  consteval SRefusalText(const wchar_t* pszText) : m_text(pszText) {
    size_t nHoles = 0;
    for (size_t i = 0; i + 1 < m_text.size(); ++i)
      if (m_text[i] == L'{' && m_text[i + 1] == L'}') ++nHoles;
    if (nHoles != nParts) throw "a refusal has one {} for each part";
  }
  std::wstring_view m_text;
};

// The base of the atoms written on the kit. The atom states its inputs as
// declarations (input_decl.h) and writes two things:
//
// - Setup: runs at each preparation step once every input has passed its
//   declaration; reads the parameters (Number, Integer, Word, Switch, Item),
//   allocates, shapes the outputs (ShapeScalar/ShapeVector/ShapeMatrix) and
//   picks the routine Compute will run. A refusal is Fail(what), or
//   Refuse(what, ports) for a text that names ports.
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

  // A port's name, from its row.
  std::wstring_view Name(InputId id) const { return Row(id).m_pszName; }
  std::wstring_view Name(OutputId id) const {
    return GetDescription().m_outputs[static_cast<size_t>(id.m_nIndex)].m_pszName;
  }
  // Fails, as Fail does, with a text that names ports by their rows, each
  // {} taking the next part: an input's or an output's name, a text, or a
  // number (an integer in decimals, a double as FormatNumber writes it).
  // `Refuse(L"{} is no number above {}", kMax, kMin)`.
  template <class... Parts>
  bool Refuse(std::type_identity_t<SRefusalText<sizeof...(Parts)>> text, const Parts&... parts) {
    return Fail(FillRefusal(text.m_text, {PartText(parts)...}));
  }

 protected:
  virtual bool Setup() { return true; }
  // A number of a row that only a scalar sets, at preparation: the scalar,
  // else the declared default (NaN for kByAtom), logged, since a vector in
  // range passes the row as its length. A cycle reads it with CycleNumber.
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
  const SInputDecl& Row(InputId id) const { return GetDescription().m_inputs[static_cast<size_t>(id.m_nIndex)]; }
  // The number an input takes, by its row's own rule, for a value at
  // preparation that the row refuses (bUnreadable: it cannot be read at
  // all): the default of a scalar-only number given no scalar, the number
  // of a row that reads what cannot be read as another. True with *pTaken,
  // logged once; false where the value is refused.
  bool TakesFallback(InputId id, bool bUnreadable, double* pTaken);
  std::wstring PartText(InputId id) const { return std::wstring(Name(id)); }
  std::wstring PartText(OutputId id) const { return std::wstring(Name(id)); }
  static std::wstring PartText(std::wstring_view text) { return std::wstring(text); }
  static std::wstring PartText(std::integral auto number) { return std::to_wstring(number); }
  static std::wstring PartText(double number);
  static std::wstring FillRefusal(std::wstring_view text, std::initializer_list<std::wstring> parts);
  // The declared default of an input given no scalar, logged.
  double DefaultAsNoScalar(InputId id);
};
