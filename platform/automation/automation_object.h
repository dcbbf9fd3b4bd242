#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// A value that crosses to an automation object: a text (D-Bus "s"), a
// number ("d"), a vector ("ad") or a matrix ("aad", one array per row).
struct AutomationValue {
  enum Kind { kNone = 0, kText = 1, kNumber = 2, kVector = 3, kMatrix = 4 };
  Kind kind = kNone;
  std::wstring text;
  double number = 0;
  std::vector<double> values;  // vector; matrix row by row
  int32_t rows = 0;            // matrix
  int32_t columns = 0;         // matrix
};

// An automation object on the session bus, named by a programmatic
// identifier: a bus name with an optional object path ("org.example.Calc" or
// "org.example.Calc/path"; without one the path is the name with its dots as
// slashes, "/org/example/Calc"). Methods are called on the one interface the
// object introspects, or on "org.zeq.Automation1" when it offers several.
// Calls block the calling thread up to a time-out.
class AutomationObject {
 public:
  AutomationObject();
  ~AutomationObject();
  AutomationObject(const AutomationObject&) = delete;
  AutomationObject& operator=(const AutomationObject&) = delete;

  // False with a text when there is no bus, no thread for it (Qt waits
  // without end for one) or no such object.
  bool Create(const std::wstring& identifier, std::wstring& error);
  bool IsCreated() const { return !m_interface.empty(); }

  bool SetSymbol(const std::wstring& name, const AutomationValue& value);
  // Kind kNone when the call fails or answers with another type.
  AutomationValue GetSymbol(const std::wstring& name);
  // Calls a method with text arguments, each converted to the type the
  // method declares for it; false when the object has no such method or
  // the call fails.
  bool InvokeWithStrings(const std::wstring& method, const std::vector<std::wstring>& arguments);
  // Why the last call failed: no answer in time, the object left, its error
  // and text, or an answer that is no value.
  const std::wstring& GetFailure() const { return m_failure; }

 private:
  struct Method {
    std::wstring name;
    std::string signature;  // the in-arguments' types
  };

  std::string m_service;
  std::string m_path;
  std::string m_interface;
  std::vector<Method> m_methods;
  std::wstring m_failure;

  // Sets why nothing was called; false.
  bool NotCalled();
};

}  // namespace platform
