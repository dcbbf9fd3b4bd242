/*
 * Keeps an atom's ports and the state machine that its preparation, runs and processing steps go
 * through. A step starts in BeginStep, which fetches the inputs and then opens the outputs; the
 * derived class computes, EndStep releases the inputs and closes the outputs, and ResumeAfterStep
 * readies the atom for the next cycle. For each output a mark in m_pOpened remembers how it was
 * opened, so that closing undoes just that. Failures go through FailWith, which also closes a step
 * in kInStep.
 */
#include "spu/atom_base.h"

#include "shell/core/key_compare.h"

namespace {

template <class Port>
int32_t FindName(std::span<const Port> ports, std::wstring_view name) {
  for (size_t i = 0; i < ports.size(); ++i)
    if (EqualNoCase(ports[i].m_pszName, name)) return static_cast<int32_t>(i) + 1;
  return 0;
}

}  // namespace

bool AtomBase::SetPorts(const SAtomDescription& description) {
  const auto nInputs = static_cast<int32_t>(description.m_inputs.size());
  const auto nOutputs = static_cast<int32_t>(description.m_outputs.size());
  // Refused before a member changes, so the ports the atom already has stay as they are.
  if (m_nState > kConstructed && nInputs < 1 && nOutputs < 1) return false;
  m_pDescription = &description;
  m_nInputs = nInputs;
  m_nOutputs = nOutputs;
  if (nInputs > 0) {
    m_pInputs = std::make_unique<CSPIn[]>(static_cast<size_t>(nInputs));
    m_pFromCircuit = std::make_unique<bool[]>(static_cast<size_t>(nInputs));
    m_ppInputValues = std::make_unique<const CShellData*[]>(static_cast<size_t>(nInputs));
  }
  if (nOutputs > 0) {
    m_pOutputs = std::make_unique<CSPOut[]>(static_cast<size_t>(nOutputs));
    m_ppOutputValues = std::make_unique<CShellData*[]>(static_cast<size_t>(nOutputs));
    m_pOpened = std::make_unique<uint8_t[]>(static_cast<size_t>(nOutputs));
  }
  m_nState = kPortsDefined;
  return true;
}

CAtomOwner* AtomBase::SetOwner(CAtomOwner* pOwner) {
  CAtomOwner* pPrevious = m_pOwner;
  m_pOwner = pOwner;
  return pPrevious;
}

bool AtomBase::Start() {
  if (m_nState == kPrepared) m_nState = kRunning;
  return m_nState == kRunning;
}

bool AtomBase::Stop() {
  if (m_nState == kRunning) m_nState = kPrepared;
  return m_nState == kPrepared || m_nState == kFinished;
}

int32_t AtomBase::FindInput(std::wstring_view name) const {
  return m_pDescription ? FindName(m_pDescription->m_inputs, name) : 0;
}

int32_t AtomBase::FindOutput(std::wstring_view name) const {
  return m_pDescription ? FindName(m_pDescription->m_outputs, name) : 0;
}

CSPIn* AtomBase::InputAt(int32_t nPosition) const {
  return nPosition >= 1 && nPosition <= m_nInputs ? &m_pInputs[nPosition - 1] : nullptr;
}

CSPOut* AtomBase::OutputAt(int32_t nPosition) const {
  return nPosition >= 1 && nPosition <= m_nOutputs ? &m_pOutputs[nPosition - 1] : nullptr;
}

void AtomBase::SetInputFromCircuit(int32_t nPosition, bool bFromCircuit) {
  if (nPosition >= 1 && nPosition <= m_nInputs) m_pFromCircuit[nPosition - 1] = bFromCircuit;
}

const CShellData* AtomBase::ReadInput(int32_t nIndex) {
  CSPIn& input = m_pInputs[nIndex];
  // The producer runs in this thread and is done with its value: no copy.
  if (m_pFromCircuit[nIndex])
    if (CSPOut* pSource = input.GetSource()) return &pSource->GetValue();
  return input.GetData();
}

CShellData* AtomBase::OpenOutput(int32_t nIndex) {
  CSPOut& output = m_pOutputs[nIndex];
  // Only this atom's thread switches its ports' mode, so the test holds.
  if (output.IsSynchronous()) {
    if (!output.BeginWrite()) return nullptr;
    m_pOpened[nIndex] = 2;
  } else {
    if (!output.Lock()) return nullptr;
    m_pOpened[nIndex] = 1;
  }
  return &output.GetValue();
}

// Works after a partial opening too, and a second call does nothing because the marks are cleared.
// bHandOver matters only for a locked output; EndWrite hands the value over either way.
void AtomBase::CloseOutputs(bool bHandOver) {
  for (int32_t i = 0; i < m_nOutputs; ++i) {
    switch (m_pOpened[i]) {
      case 1:
        m_pOutputs[i].Unlock(bHandOver);
        break;
      case 2:
        m_pOutputs[i].EndWrite();
        break;
      default:
        break;
    }
    m_pOpened[i] = 0;
  }
}

bool AtomBase::BeginStep(bool* pContinue, const CShellData** ppInputs, CShellData** ppOutputs, bool bClosable) {
  bool bContinue = false;
  bool bBegun = false;
  // A step already under way is joined, not begun: nothing is fetched or opened again, and the
  // caller may go on.
  if (m_nState == kOpenStep || m_nState == kInStep) {
    bContinue = true;
  } else if (m_nState == kRunning) {
    bContinue = true;
    if (ppInputs) {
      // A connected input whose producer gave nothing is missing; an
      // unconnected empty one is a parameter left to its default.
      for (int32_t i = 0; i < m_nInputs && bContinue; ++i) {
        ppInputs[i] = ReadInput(i);
        if (!ppInputs[i] || (ppInputs[i]->GetType() == CShellData::TypeEmpty && m_pInputs[i].IsConnected()))
          bContinue = false;
      }
    }
    if (ppOutputs && bContinue) {
      for (int32_t i = 0; i < m_nOutputs && bContinue; ++i) {
        ppOutputs[i] = OpenOutput(i);
        if (!ppOutputs[i]) bContinue = false;
      }
    }
    if (bContinue) {
      m_nState = bClosable ? kInStep : kOpenStep;
      bBegun = true;
    } else {
      // Gives back the outputs opened before the one that failed. An output that cannot be opened
      // ends in kInputMissing as well, and Start does not leave that state.
      CloseOutputs(false);
      m_nState = kInputMissing;
    }
  }
  if (pContinue) *pContinue = bContinue;
  return bBegun;
}

bool AtomBase::EndStep(bool bReleaseInputs, bool bHandOver) {
  // kInStep stays set after closing, so a further BeginStep in the same cycle begins nothing until
  // ResumeAfterStep has run.
  if (m_nState != kInStep) return false;
  if (bReleaseInputs)
    for (int32_t i = 0; i < m_nInputs; ++i) m_pInputs[i].Release();
  CloseOutputs(bHandOver);
  return true;
}

bool AtomBase::ResumeAfterStep() {
  if (m_nState == kInStep) m_nState = kRunning;
  return m_nState == kRunning || m_nState == kFinished;
}

bool AtomBase::Fail(std::wstring_view what) {
  return FailWith(L"atom " + std::wstring(GetKeyword()) + L", " + std::wstring(what));
}

bool AtomBase::FailWith(std::wstring text) {
  m_strError = std::move(text);
  ++m_nFailures;
  // A trial ends here: text and count have changed, but the owner hears nothing and state and
  // ports are untouched.
  if (m_bTrial) return false;
  if (m_pOwner) m_pOwner->SetError(m_strError.c_str());
  // A step in kInStep is closed and the state stays. Without one, a failure in kFirstPrepared (2)
  // gives kFailed, while in kRunning (4) the state is kept.
  if (!EndStep(true, true) && m_nState < kPrepared) m_nState = kFailed;
  return false;
}
