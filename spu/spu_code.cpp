/*
 * Turns the text of one SPU section into a list of names and a list of connection lines, and
 * answers lookups by name or position. Compile takes the header words first, then the lines up to
 * the next section, and checks the outputs last. Inputs, outputs and local elements share one
 * vector in that order, with the two counts marking the borders, so the header must be complete
 * before a line adds a local element. The first error ends the compilation.
 */
#include "spu/spu_code.h"

#include "shell/core/key_compare.h"
#include "shell/language/macro_markers.h"
#include "shell/language/text_trim.h"

namespace {

const wchar_t* KindName(bool bOutputs) { return bOutputs ? L"output" : L"input"; }

bool HasBlank(std::wstring_view text) { return text.find_first_of(L" \t") != std::wstring_view::npos; }

}  // namespace

// Searches nCount names from nFirst on and returns a position from 1 relative to nFirst. With 2
// inputs and 1 output, m_names[3] is local element 1 for FindLocalElement, but position 4 in a
// search of the whole list.
int32_t CSPUCode::FindName(std::wstring_view name, int32_t nFirst, int32_t nCount) const {
  for (int32_t i = 0; i < nCount; ++i)
    if (EqualNoCase(m_names[static_cast<size_t>(nFirst + i)].m_strName, name)) return i + 1;
  return 0;
}

const std::wstring* CSPUCode::NameAt(int32_t nFirst, int32_t nCount, int32_t nIndex) const {
  return nIndex >= 1 && nIndex <= nCount ? &m_names[static_cast<size_t>(nFirst + nIndex - 1)].m_strName : nullptr;
}

const std::wstring* CSPUCode::GetInputDefault(int32_t nIndex) const {
  if (nIndex < 1 || nIndex > m_nInputs) return nullptr;
  const auto& value = m_names[static_cast<size_t>(nIndex - 1)].m_value;
  return value ? &*value : nullptr;
}

// Gives the split pair only after CheckOutputs has run; until then m_value holds the whole
// "element.port" text. The views point into m_names and live no longer than this object.
bool CSPUCode::GetOutputAssignment(int32_t nIndex, std::wstring_view* pElement, std::wstring_view* pPort) const {
  if (nIndex < 1 || nIndex > m_nOutputs) return false;
  const SName& output = m_names[static_cast<size_t>(m_nInputs + nIndex - 1)];
  if (!output.m_value) return false;
  *pElement = *output.m_value;
  *pPort = output.m_strPort;
  return true;
}

// Position 0, the result of a failed FindLocalElement, gives null, so BuildElementTree can chain
// the two calls and test once.
const std::wstring* CSPUCode::GetLocalDefinition(int32_t nIndex) const {
  if (nIndex < 1 || nIndex > GetLocalElementCount()) return nullptr;
  const auto& value = m_names[static_cast<size_t>(m_nInputs + m_nOutputs + nIndex - 1)].m_value;
  return value ? &*value : nullptr;
}

const CSPUCode::SConnection* CSPUCode::GetConnection(int32_t nIndex) const {
  return nIndex >= 1 && nIndex <= GetConnectionCount() ? &m_connections[static_cast<size_t>(nIndex - 1)] : nullptr;
}

bool CSPUCode::Compile(std::span<const CommandWord> header, const SNamedNode* pHeader, NamedList&, CShellLog& log) {
  m_nLinePosition = static_cast<int32_t>(pHeader->m_nFlags);
  std::wstring error;
  bool bOutputs = false;
  bool bOk = true;
  // Declarations start at the third word, after the section keyword and the section's name.
  for (size_t i = 2; i < header.size() && bOk; ++i) bOk = CompileDeclaration(header[i].m_strText, bOutputs, error);
  // A key that starts with "[" opens the next section and ends this one.
  for (const SNamedNode* pNode = pHeader->m_pNext; bOk && pNode && !pNode->GetKey().starts_with(L'[');
       pNode = pNode->m_pNext)
    bOk = CompileLine(std::wstring(pNode->GetKey()), error);
  if (bOk && m_connections.empty()) {
    error = L"no circuit element used!";
    bOk = false;
  }
  // Has to wait until all lines are read, because an output may be assigned to an element that is
  // defined further down.
  if (bOk) bOk = CheckOutputs(error);
  if (!bOk) {
    // A second line of the error goes to the log as a line of its own.
    const size_t nBreak = error.find(L'\n');
    log.m_strText += error.substr(0, nBreak);
    if (nBreak != std::wstring::npos) {
      (void)log.Post();  // without the master window there is no log to tell
      log.m_strText = error.substr(nBreak + 1);
    }
  }
  return bOk;
}

// Takes one header word, "name" or "name=value". bOutputs is kept by the caller between words: OUT
// switches it, and the words after that count as outputs.
bool CSPUCode::CompileDeclaration(const std::wstring& word, bool& bOutputs, std::wstring& error) {
  const size_t nEquals = word.find(L'=');
  std::wstring name = word.substr(0, nEquals);
  std::optional<std::wstring> value;
  // No "=" leaves the value unset, while "gain=" sets an empty one, which is refused below.
  if (nEquals != std::wstring::npos) value = word.substr(nEquals + 1);
  const int32_t nNumber = (bOutputs ? m_nOutputs : m_nInputs) + 1;
  if (name.empty()) {
    error = L"invalid definition of " + std::wstring(KindName(bOutputs)) + L" #" + std::to_wstring(nNumber);
    return false;
  }
  if (value && value->empty()) {
    error = L"invalid empty assignment of " + std::wstring(KindName(bOutputs)) + L" #" + std::to_wstring(nNumber);
    return false;
  }
  // The search covers inputs and outputs together, so an output cannot repeat an input's name, not
  // even in other case.
  if (FindName(name, 0, static_cast<int32_t>(m_names.size())) != 0) {
    error = std::wstring(KindName(bOutputs)) + L" " + name + L" already defined";
    return false;
  }
  if (!bOutputs && EqualNoCase(name, L"OUT")) {
    if (value) {
      error = L"invalid use of keyword OUT=" + *value;
      return false;
    }
    bOutputs = true;
    return true;
  }
  // Inputs precede outputs in the list, and every input precedes OUT.
  m_names.push_back({std::move(name), std::move(value), {}});
  ++(bOutputs ? m_nOutputs : m_nInputs);
  return true;
}

// Sorts a line by its "=" and the text left of it. "osc 5" has none and "osc FREQ=5" has a blank
// on the left, so both are connections. "osc=SINE" defines a local element, or, if osc is a
// declared input or output, sets its default or assignment.
bool CSPUCode::CompileLine(const std::wstring& line, std::wstring& error) {
  if (TrimBlanks(std::wstring_view(line)).empty()) return true;
  const size_t nEquals = line.find(L'=');
  if (nEquals == std::wstring::npos) return CompileConnection(line, error);
  std::wstring left(TrimBlanks(std::wstring_view(line).substr(0, nEquals)));
  std::wstring right(TrimBlanks(std::wstring_view(line).substr(nEquals + 1)));
  if (left.empty() || right.empty()) {
    error = L"invalid assignment: " + left + L"=" + right;
    return false;
  }
  if (HasBlank(left)) return CompileConnection(line, error);

  // Positions here run over the whole list. With 2 inputs and 1 output, 1 and 2 are inputs, 3 is
  // the output and 4 onwards are local elements.
  const int32_t nPosition = FindName(left, 0, static_cast<int32_t>(m_names.size()));
  if (nPosition == 0) {
    // Appending keeps local elements behind the declared names, which the offsets of the lookups
    // depend on.
    m_names.push_back({std::move(left), std::move(right), {}});
    return true;
  }
  SName& name = m_names[static_cast<size_t>(nPosition - 1)];
  if (nPosition > m_nInputs + m_nOutputs) {
    error = L"element " + left + L" already defined";
    return false;
  }
  // A value given in the header counts as well: after "gain=2" there, a line "gain=3" is refused.
  if (nPosition <= m_nInputs) {
    if (name.m_value) {
      error = L"default value already assigned to input " + left;
      return false;
    }
  } else if (name.m_value) {
    error = L"output " + left + L" already assigned";
    return false;
  }
  name.m_value = std::move(right);
  return true;
}

// Reads an element name followed by its values, all ordered or all named. A name alone is a valid
// connection without values; the element still needs this line to be built.
bool CSPUCode::CompileConnection(const std::wstring& line, std::wstring& error) {
  std::wstring text = line;
  EncodeSpecialChars(text, true);
  std::vector<CommandWord> words;
  SplitCommandWords(text, words);
  if (words.empty()) return true;
  const std::wstring& element = words[0].m_strText;
  // The definition must stand above the connection line, since only names read so far are known.
  if (FindLocalElement(element) == 0) {
    error = L"invalid use of undefined local element " + element + NameClash(element);
    return false;
  }
  for (const SConnection& connection : m_connections) {
    if (EqualNoCase(connection.m_strElement, element)) {
      error = L"local element " + element + L" already used/connected";
      return false;
    }
  }
  SConnection connection{element, false, {}, {}};
  // The first value sets the style for the whole line, so both "osc A=1 2" and "osc 1 A=2" fail at
  // their second value.
  if (words.size() > 1) connection.m_bNamed = words[1].m_strText.find(L'=') != std::wstring::npos;
  for (size_t i = 1; i < words.size(); ++i) {
    const std::wstring& word = words[i].m_strText;
    const size_t nEquals = word.find(L'=');
    if ((nEquals != std::wstring::npos) != connection.m_bNamed) {
      error = L"connecting local element " + element + L": mixing ordered/named connection styles is not allowed";
      return false;
    }
    if (!connection.m_bNamed) {
      connection.m_values.push_back(word);
      continue;
    }
    // Refuses "=1" and "A=". Only the first "=" separates, so "A=b=c" gives port A the value
    // "b=c".
    if (nEquals == 0 || nEquals + 1 == word.size()) {
      error = L"connecting local element " + element + L": invalid input assignment";
      return false;
    }
    // Ports and values grow in step: LookupInputValue and ConnectAtomInputs pair them by index.
    connection.m_ports.push_back(word.substr(0, nEquals));
    connection.m_values.push_back(word.substr(nEquals + 1));
  }
  m_connections.push_back(std::move(connection));
  return true;
}

// The leading line break of the result makes Compile post the undefined-element error first and
// leave this explanation as a second log line.
std::wstring CSPUCode::NameClash(const std::wstring& element) const {
  // "y=RMS" beside an output Y assigns the output: no element y exists.
  const int32_t nInput = FindInput(element);
  const int32_t nOutput = FindOutput(element);
  if (nInput == 0 && nOutput == 0) return {};
  const std::wstring port = nInput ? L"input " + *GetInputName(nInput) : L"output " + *GetOutputName(nOutput);
  return L"\n   local element " + element + L" clashes with " + port +
         L": the names of a section are compared without regard to case";
}

// Splits each output's "rms.out" into element "rms" in m_value and port "out" in m_strPort. It
// rewrites in place and so may run only once, as a second run would find no point. Whether the
// element is connected and has such a port shows only when BuildElementTree resolves the output.
bool CSPUCode::CheckOutputs(std::wstring& error) {
  for (int32_t i = 0; i < m_nOutputs; ++i) {
    SName& output = m_names[static_cast<size_t>(m_nInputs + i)];
    if (!output.m_value) {
      error = L"output " + output.m_strName + L" not assigned";
      return false;
    }
    const size_t nPoint = output.m_value->find(L'.');
    if (nPoint == std::wstring::npos || nPoint + 1 == output.m_value->size()) {
      error = L"invalid assignment of output " + output.m_strName + L" - missing local element output";
      return false;
    }
    std::wstring element = output.m_value->substr(0, nPoint);
    if (element.empty() || FindLocalElement(element) == 0) {
      error = L"invalid assignment of output " + output.m_strName + L" - missing/undefined local element";
      return false;
    }
    // The port must be cut out before the next line overwrites the text it is taken from.
    output.m_strPort = output.m_value->substr(nPoint + 1);
    output.m_value = std::move(element);
  }
  return true;
}
