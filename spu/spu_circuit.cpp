// The element tree of an SPU instance: building it from the sources,
// preparing the connection values, connecting the atoms' inputs and the
// preparation passes.

#include <algorithm>
#include <utility>

#include "shell/core/key_compare.h"
#include "shell/core/return_codes.h"
#include "shell/values/number_parser.h"
#include "spu/atom_registry.h"
#include "spu/shell_spu.h"
#include "spu/spu_code.h"

namespace {

// Each leading marker in a value means one step up the element tree. SetElementValues puts one
// before every value, and ConnectAtomInputs takes them off again, moving to the parent for each.
constexpr wchar_t kScopeUp = L'\n';

// Characters that end the input name after a dollar sign.
bool EndsInputName(wchar_t c) { return std::wstring_view(L" ^[]()/$+-:?*._\\',;=`").find(c) != std::wstring_view::npos; }

// Names are unique among the children, ignoring case, because CompileConnection refuses a second
// connection line for the same element. The first match is therefore the only one.
const SSPUElement* FindChild(const SSPUElement& element, std::wstring_view name) {
  for (const auto& pChild : element.m_children)
    if (EqualNoCase(pChild->m_strName, name)) return pChild.get();
  return nullptr;
}

}  // namespace

// Fills one element and, for an SPU, recurses depth first into its connection lines. m_pParent and
// the values must be set before the call: the recursion check walks the parents, and the
// children's `$` names are replaced from this element's values.
bool CShellSPU::BuildElementTree(SSPUElement& element, const std::wstring& definition, const std::wstring& name,
                                 int32_t* pCode) {
  if (CSPUCode* pSource = m_pHost->FindSpu(definition)) {
    // The count goes up before the ancestor check and is taken back on recursion, because m_pCode
    // is not set yet and the element would keep no trace of it.
    pSource->ChangeUseCount(1);
    // Only ancestors are compared, by compiled code and not by name. A inside B inside A fails at
    // the inner A, while two siblings may use the same SPU.
    for (const SSPUElement* pAncestor = element.m_pParent; pAncestor; pAncestor = pAncestor->m_pParent) {
      if (pAncestor->m_pCode == pSource) {
        TraceFailure(L"recursive use of spu " + definition);
        pSource->ChangeUseCount(-1);
        *pCode = rc::kRecursiveSpu;
        return false;
      }
    }
    element.m_pCode = pSource;
  } else {
    std::wstring why;
    std::unique_ptr<AtomBase> pAtom = CloneAtom(definition, &why);
    if (!pAtom) {
      TraceFailure(why);
      *pCode = rc::kAtomNotFound;
      return false;
    }
    pAtom->SetOwner(this);
    element.m_pAtom = std::move(pAtom);
  }
  element.m_strName = name;
  if (element.IsAtom()) return true;

  const CSPUCode& code = *element.m_pCode;
  // Children follow the connection lines, not the definitions. A local element that is defined but
  // has no connection line gets no child, so an output assigned to it ends in
  // kUnconnectedSpuOutput below.
  for (int32_t i = 1; i <= code.GetConnectionCount(); ++i) {
    const CSPUCode::SConnection* pLine = code.GetConnection(i);
    if (!pLine || pLine->m_strElement.empty()) {
      *pCode = rc::kNoSpuPseudoName;
      return false;
    }
    const std::wstring* pDefinition = code.GetLocalDefinition(code.FindLocalElement(pLine->m_strElement));
    if (!pDefinition) {
      *pCode = rc::kNoSpuDefinition;
      return false;
    }
    auto pChild = std::make_unique<SSPUElement>();
    // Must precede the recursive call, since building the child already reads its values for the
    // grandchildren.
    SetElementValues(element, *pChild, code, i);
    SSPUElement& child = *element.m_children.emplace_back(std::move(pChild));
    if (!BuildElementTree(child, *pDefinition, pLine->m_strElement, pCode)) return false;
  }
  // Outputs come after all children, because ResolveOutputPath reads the m_outputs that the
  // recursion has filled. One pointer is pushed per declared output, so output k stands at index k
  // - 1.
  for (int32_t k = 1; k <= code.GetOutputCount(); ++k) {
    std::wstring_view elementName, port;
    CSPOut* pOutput = code.GetOutputAssignment(k, &elementName, &port) ? ResolveOutputPath(element, elementName, port)
                                                                      : nullptr;
    if (!pOutput) {
      *pCode = rc::kUnconnectedSpuOutput;
      return false;
    }
    element.m_outputs.push_back(pOutput);
  }
  return true;
}

// Copies a connection line into the element with the parent's input values put in for `$` names.
// If the parent's input X holds marker plus "osc.out", the child's "$X" becomes two markers plus
// "osc.out": the name is then looked up two levels above the child, where it was written.
void CShellSPU::SetElementValues(SSPUElement& parent, SSPUElement& element, const CSPUCode& code, int32_t nLine) {
  element.m_pParent = &parent;
  const CSPUCode::SConnection& line = *code.GetConnection(nLine);
  element.m_bNamed = line.m_bNamed;
  element.m_valueNames = line.m_ports;
  for (const std::wstring& source : line.m_values) {
    std::wstring value(1, kScopeUp);
    for (size_t i = 0; i < source.size();) {
      if (source[i] != L'$') {
        value += source[i++];
        continue;
      }
      // The character that ends the name is not consumed: in "$a+1" the "+" is copied by the next
      // turn, and in "$a$b" the second dollar starts a new name.
      size_t nEnd = i + 1;
      while (nEnd < source.size() && !EndsInputName(source[nEnd])) ++nEnd;
      value += LookupInputValue(std::wstring_view(source).substr(i + 1, nEnd - i - 1), parent);
      i = nEnd;
    }
    element.m_values.push_back(std::move(value));
  }
}

// A value from the connection line wins over the declared default; an undeclared name or an input
// with neither gives empty text. A default carries no marker of its own, so after SetElementValues
// adds one, its names are looked up inside the circuit that declares it.
std::wstring CShellSPU::LookupInputValue(std::wstring_view name, const SSPUElement& element) const {
  const int32_t nInput = element.m_pCode ? element.m_pCode->FindInput(name) : 0;
  if (nInput == 0) return {};
  if (element.m_bNamed) {
    for (size_t i = 0; i < element.m_valueNames.size(); ++i)
      if (EqualNoCase(element.m_valueNames[i], name)) return element.m_values[i];
  } else if (static_cast<size_t>(nInput) <= element.m_values.size()) {
    return element.m_values[static_cast<size_t>(nInput) - 1];
  }
  const std::wstring* pDefault = element.m_pCode->GetInputDefault(nInput);
  return pDefault ? *pDefault : std::wstring();
}

// Descends one level only. The pointers in a nested SPU's m_outputs already lead to atom outputs,
// so the result is an atom's own output however deep the nesting.
CSPOut* CShellSPU::ResolveOutputPath(const SSPUElement& element, std::wstring_view elementName,
                                     std::wstring_view port) const {
  const SSPUElement* pChild = FindChild(element, elementName);
  if (!pChild) return nullptr;
  if (pChild->IsAtom()) return pChild->m_pAtom->OutputByName(port);
  const int32_t nOutput = pChild->m_pCode->FindOutput(port);
  // The child's own outputs were resolved when it was built.
  return nOutput >= 1 && static_cast<size_t>(nOutput) <= pChild->m_outputs.size()
             ? pChild->m_outputs[static_cast<size_t>(nOutput) - 1]
             : nullptr;
}

CSPOut* CShellSPU::ResolveSource(const SSPUElement& scope, std::wstring_view text, CShellSPU** ppProducer,
                                 bool* pFromCircuit) const {
  *ppProducer = nullptr;
  *pFromCircuit = false;
  // The host's ports are asked first with the whole text, so they win over a local element output
  // of the same spelling. Only this way can a producer be reported.
  if (CSPOut* pItemOutput = m_pHost->FindOutPort(text, ppProducer)) return pItemOutput;
  // Splits at the first point: "osc.out" gives osc and out. A constant such as "0.5" passes here
  // too, finds no child named 0 and returns null, which lets the caller read it as a number.
  const size_t nPoint = text.find(L'.');
  if (nPoint == std::wstring_view::npos || nPoint + 1 == text.size()) return nullptr;
  CSPOut* pOutput = ResolveOutputPath(scope, text.substr(0, nPoint), text.substr(nPoint + 1));
  *pFromCircuit = pOutput != nullptr;
  return pOutput;
}

// Gives each value to its input as a signal, a number or a string, in that order of trial, and
// stops at the first failure. Inputs for which the line has no value are left untouched.
bool CShellSPU::ConnectAtomInputs(const SSPUElement& element, AtomBase& atom) {
  for (size_t i = 0; i < element.m_values.size(); ++i) {
    const int32_t nPort = element.m_bNamed ? atom.FindInput(element.m_valueNames[i]) : static_cast<int32_t>(i) + 1;
    CSPIn* pInput = atom.InputAt(nPort);
    if (!pInput) {
      if (element.m_bNamed) return atom.Fail(element.m_valueNames[i] + L" is no input of the atom");
      return atom.Fail(L"value " + std::to_wstring(i + 1) + L" has no input, the atom has " +
                       std::to_wstring(atom.GetInputCount()));
    }
    const std::wstring name(atom.GetDescription().m_inputs[static_cast<size_t>(nPort) - 1].m_pszName);
    std::wstring_view text = element.m_values[i];
    const SSPUElement* pScope = &element;
    // The walk starts at the atom itself, so the first marker leads to the circuit holding it and
    // a second one to the circuit around that. Running past the root is an error.
    while (!text.empty() && text.front() == kScopeUp) {
      pScope = pScope->m_pParent;
      if (!pScope) return atom.Fail(name + L" refers to no enclosing circuit");
      text.remove_prefix(1);
    }
    // Tested after the markers are gone, so a "*" handed down through a `$` name also leaves the
    // input as it is.
    if (text == L"*") continue;

    CShellSPU* pProducer = nullptr;
    bool bFromCircuit = false;
    // Text that resolves to no output is not refused here. It falls through to the constants below
    // and fails only if the input rejects it.
    if (CSPOut* pSource = ResolveSource(*pScope, text, &pProducer, &bFromCircuit)) {
      if (!pInput->Connect(pSource)) return atom.Fail(name + L" cannot be connected to " + std::wstring(text));
      atom.SetInputFromCircuit(nPort, bFromCircuit);
      if (pProducer && !AddProducer(pProducer, pInput))
        return atom.Fail(name + L" cannot follow the circuit " + std::wstring(text));
      continue;
    }
    std::wstring plain(text);
    // Replacing a `$` name in the middle of a text leaves a marker there: "a$X" with X given as 2
    // arrives as "a", marker, "2" and becomes "a2".
    std::erase(plain, kScopeUp);
    double number = 0.0;
    // ParseNumber alone picks the setter; a number the input refuses is not tried again as a
    // string.
    if (ParseNumber(plain, number) ? !pInput->SetConstant(number) : !pInput->SetConstantString(plain))
      return atom.Fail(name + L" cannot take the value " + plain);
  }
  return true;
}

// Runs one step over the subtree. Inputs are connected in step 1 only, when the whole tree must
// exist, since a value may name an output of a later sibling. A failed child does not stop the
// others, so one pass meets every failing atom.
bool CShellSPU::PreparePass(SSPUElement& element, int nStep) {
  auto traceFailure = [&](const wchar_t* pszKind, const std::wstring& name) {
    std::wstring line = L"prepare step " + std::to_wstring(nStep) + L" of " + pszKind + L" " + name + L" failed";
    {
      // The exchange empties m_strError so that the next failure does not repeat it, and the block
      // ends the lock before TraceFailure is called.
      std::lock_guard lock(m_errorLock);
      if (!m_strError.empty()) line += L" --> " + std::exchange(m_strError, {});
    }
    TraceFailure(line);
  };
  if (element.IsAtom()) {
    // A value the atom cannot take fails it as its own refusal would.
    const bool bPrepared =
        (nStep != 1 || ConnectAtomInputs(element, *element.m_pAtom)) && element.m_pAtom->Prepare();
    if (!bPrepared) traceFailure(L"atom", element.m_strName);
    return bPrepared;
  }
  bool bAll = true;
  for (const auto& pChild : element.m_children) {
    if (PreparePass(*pChild, nStep)) continue;
    bAll = false;
    traceFailure(L"spu", pChild->m_strName);
  }
  return bAll;
}

// Appends in tree order, the order of the connection lines. The pointers are borrowed from the
// elements, so m_atoms must not outlive the tree.
void CShellSPU::CollectAtoms(const SSPUElement& element) {
  if (element.IsAtom()) m_atoms.push_back(element.m_pAtom.get());
  for (const auto& pChild : element.m_children) CollectAtoms(*pChild);
}
