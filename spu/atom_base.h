#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "shell/values/shell_data.h"
#include "shell/values/sp_in.h"
#include "shell/values/sp_out.h"
#include "spu/atom_owner.h"
#include "spu/input_decl.h"

// What every atom class states about itself, once, as static data: its
// keyword, its inputs and outputs as rows (each with its meaning), in port
// order, and a summary of one line. Inputs are also the atom's parameters (a
// circuit gives them constants or connects them). The rows, the summary and
// the note are the user's reference, docs/atoms.md.
struct SAtomDescription {
  const wchar_t* m_pszKeyword;
  std::span<const SInputDecl> m_inputs;
  std::span<const SOutputDecl> m_outputs;
  const wchar_t* m_pszSummary = nullptr;  // one line: what the atom computes
  // What a reader needs beyond the rows to get the same numbers elsewhere or
  // to run the atom right (a formula's exact form, a trap); none for most.
  const wchar_t* m_pszNote = nullptr;
};

// The base of every processing atom.
//
// Contract for atom classes:
// - One static SAtomDescription; Clone (see AtomOf below) makes a working
//   atom with those ports.
// - Prepare runs twice (state 1 -> 2 -> 3): it checks the inputs, allocates
//   every buffer and gives each output its first value. A failure goes
//   through Fail, which keeps the text for the owner and returns false.
// - Process runs once per cycle: BeginStep, compute from In() into Out()
//   (output_write.h reuses the outputs' storage), EndStep. It allocates,
//   locks and logs nothing of its own on its normal path.
// - Start and Stop bracket each run; override them only for devices or
//   state that must be reset per run.
class AtomBase {
 public:
  enum State : int32_t {
    kConstructed = 0,   // no ports; also after a signature mismatch
    kPortsDefined = 1,
    kFirstPrepared = 2,
    kPrepared = 3,      // also after Stop
    kRunning = 4,
    kOpenStep = 5,      // inside a step that EndStep does not close
    kInStep = 6,        // inside a step
    kFinished = 7,      // nothing more to produce
    kInputMissing = 8,  // an input had no value when a step began
    kFailed = 9,        // the preparation failed; GetError says why
  };

  AtomBase() = default;
  virtual ~AtomBase() = default;
  AtomBase(const AtomBase&) = delete;
  AtomBase& operator=(const AtomBase&) = delete;

  // A working atom of the same class with its ports, or none.
  virtual std::unique_ptr<AtomBase> Clone() const { return nullptr; }
  virtual bool Prepare() { return false; }
  // 3 -> 4; true when running afterwards.
  virtual bool Start();
  // One cycle; false ends the run.
  virtual bool Process() { return false; }
  // 4 -> 3; true when prepared or finished afterwards.
  virtual bool Stop();

  virtual const SAtomDescription& GetDescription() const = 0;
  const wchar_t* GetKeyword() const { return GetDescription().m_pszKeyword; }

  // Defines the ports from the description (state 1). False when the atom
  // already has a state and the description has no ports.
  bool SetPorts(const SAtomDescription& description);
  CAtomOwner* SetOwner(CAtomOwner* pOwner);
  CAtomOwner* GetOwner() const { return m_pOwner; }
  int32_t GetState() const { return m_nState; }

  // Ports: names compare without regard to case; positions from 1, 0 for none.
  int32_t GetInputCount() const { return m_nInputs; }
  int32_t GetOutputCount() const { return m_nOutputs; }
  int32_t FindInput(std::wstring_view name) const;
  int32_t FindOutput(std::wstring_view name) const;
  CSPIn* InputAt(int32_t nPosition) const;
  CSPOut* OutputAt(int32_t nPosition) const;
  CSPIn* InputByName(std::wstring_view name) const { return InputAt(FindInput(name)); }
  CSPOut* OutputByName(std::wstring_view name) const { return OutputAt(FindOutput(name)); }
  // The circuit marks inputs fed by an atom of the same circuit, which runs
  // in the same thread: such an input reads the output's value in place.
  void SetInputFromCircuit(int32_t nPosition, bool bFromCircuit);

  // The step protocol. BeginStep fetches the inputs (waiting for a
  // synchronous producer) into ppInputs and opens the outputs for writing
  // into ppOutputs (either may be none); true when a step has begun, with
  // *pContinue telling whether the run may go on otherwise.
  bool BeginStep(bool* pContinue, const CShellData** ppInputs, CShellData** ppOutputs, bool bClosable = true);
  // The same into the atom's own slots, read through In and Out.
  bool BeginStep(bool* pContinue) { return BeginStep(pContinue, m_ppInputValues.get(), m_ppOutputValues.get()); }
  // In state 6: releases the inputs and hands the outputs over (each when
  // asked; outputs opened by BeginStep are always closed). True when it
  // closed a step; the state stays 6.
  bool EndStep(bool bReleaseInputs, bool bHandOver);
  // 6 -> 4 after every pass; true when running or finished.
  bool ResumeAfterStep();
  // The one way an atom fails: keeps "atom KEYWORD, what" as its error text,
  // reports it to the owner (the first text of a run stays there), closes an
  // open step and, outside a run, leaves the atom failed. Returns false.
  bool Fail(std::wstring_view what);
  // The same with a whole text of the atom's own.
  bool FailWith(std::wstring text);
  // The text of the atom's last failure; empty when it never failed.
  const std::wstring& GetError() const { return m_strError; }
  // How often the atom failed; tells whether a call failed with a text.
  int32_t GetFailureCount() const { return m_nFailures; }

  // The slots filled by BeginStep(pContinue), by position from 0.
  const CShellData& In(int32_t nIndex) const { return *m_ppInputValues[nIndex]; }
  CShellData& Out(int32_t nIndex) const { return *m_ppOutputValues[nIndex]; }

 protected:
  void SetState(int32_t nState) { m_nState = nState; }
  // In a trial preparation a failure keeps its text but reports nothing.
  void SetTrial(bool bTrial) { m_bTrial = bTrial; }
  // The value an input reads now (without a step), or none.
  const CShellData* ReadInput(int32_t nIndex);

 private:
  // Opens output nIndex for writing; none when it cannot be had.
  CShellData* OpenOutput(int32_t nIndex);
  void CloseOutputs(bool bHandOver);

  CAtomOwner* m_pOwner = nullptr;
  std::wstring m_strError;
  bool m_bTrial = false;
  int32_t m_nFailures = 0;
  int32_t m_nState = kConstructed;
  int32_t m_nInputs = 0;
  int32_t m_nOutputs = 0;
  const SAtomDescription* m_pDescription = nullptr;
  std::unique_ptr<CSPIn[]> m_pInputs;
  std::unique_ptr<bool[]> m_pFromCircuit;
  std::unique_ptr<const CShellData*[]> m_ppInputValues;
  std::unique_ptr<CSPOut[]> m_pOutputs;
  std::unique_ptr<CShellData*[]> m_ppOutputValues;
  // Outputs opened by the open step: 1 locked (asynchronous), 2 writing
  // (synchronous), 0 not opened.
  std::unique_ptr<uint8_t[]> m_pOpened;
};

// The Clone and description of an atom class: derive as
// `class AddAtom : public AtomOf<AddAtom, KitAtom>` and give the class
// `static const SAtomDescription kDescription`.
template <class Derived, class Base = AtomBase>
class AtomOf : public Base {
 public:
  using Base::Base;
  std::unique_ptr<AtomBase> Clone() const override {
    auto pAtom = std::make_unique<Derived>();
    if (!pAtom->SetPorts(Derived::kDescription)) return nullptr;
    return pAtom;
  }
  const SAtomDescription& GetDescription() const override { return Derived::kDescription; }
};
