#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/language/source_code.h"

// A compiled [SPU name inputs... OUT outputs...] section: the circuit's
// declared names (inputs, outputs, local elements) and one connection line
// per used local element. Nothing is looked up here; instances resolve the
// names when they are built. Immutable after Compile, but for the use count.
class CSPUCode : public CSourceCode {
 public:
  // One connection line: the element and its values, in the named style
  // each with the input port it goes to.
  struct SConnection {
    std::wstring m_strElement;
    bool m_bNamed = false;
    std::vector<std::wstring> m_ports;  // named style only
    std::vector<std::wstring> m_values;
  };

  // Errors are appended to the log's pending line; an error of two lines
  // posts its first and leaves the second pending.
  bool Compile(std::span<const CommandWord> header, const SNamedNode* pHeader, NamedList& constants,
               CShellLog& log) override;
  std::wstring GetTypeName() const override { return L"SPU"; }

  // Positions from 1 within each kind; 0 when absent.
  int32_t FindInput(std::wstring_view name) const { return FindName(name, 0, m_nInputs); }
  int32_t FindOutput(std::wstring_view name) const { return FindName(name, m_nInputs, m_nOutputs); }
  int32_t FindLocalElement(std::wstring_view name) const {
    return FindName(name, m_nInputs + m_nOutputs, GetLocalElementCount());
  }

  int32_t GetInputCount() const { return m_nInputs; }
  int32_t GetOutputCount() const { return m_nOutputs; }
  int32_t GetLocalElementCount() const { return static_cast<int32_t>(m_names.size()) - m_nInputs - m_nOutputs; }
  // Names and values by position from 1; none outside the kind's range.
  const std::wstring* GetInputName(int32_t nIndex) const { return NameAt(0, m_nInputs, nIndex); }
  const std::wstring* GetOutputName(int32_t nIndex) const { return NameAt(m_nInputs, m_nOutputs, nIndex); }
  // An input's default text (none without one).
  const std::wstring* GetInputDefault(int32_t nIndex) const;
  // The local element and its output port that an output is assigned to.
  bool GetOutputAssignment(int32_t nIndex, std::wstring_view* pElement, std::wstring_view* pPort) const;
  // A local element's definition: an atom keyword or an SPU name.
  const std::wstring* GetLocalDefinition(int32_t nIndex) const;

  int32_t GetConnectionCount() const { return static_cast<int32_t>(m_connections.size()); }
  // By position from 1; none outside.
  const SConnection* GetConnection(int32_t nIndex) const;

 private:
  struct SName {
    std::wstring m_strName;
    std::optional<std::wstring> m_value;  // default, assigned element, or definition
    std::wstring m_strPort;               // outputs: the assigned element's port
  };

  int32_t FindName(std::wstring_view name, int32_t nFirst, int32_t nCount) const;
  const std::wstring* NameAt(int32_t nFirst, int32_t nCount, int32_t nIndex) const;
  bool CompileDeclaration(const std::wstring& word, bool& bOutputs, std::wstring& error);
  bool CompileLine(const std::wstring& line, std::wstring& error);
  bool CompileConnection(const std::wstring& line, std::wstring& error);
  bool CheckOutputs(std::wstring& error);
  // An element named as an input or output of the section (a second error
  // line, "\n..."), or nothing.
  std::wstring NameClash(const std::wstring& element) const;

  std::vector<SName> m_names;  // inputs, outputs, then local elements
  int32_t m_nInputs = 0;
  int32_t m_nOutputs = 0;
  std::vector<SConnection> m_connections;
};
