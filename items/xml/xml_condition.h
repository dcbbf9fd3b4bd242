#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One condition of an element search on an attribute's value, and how it
// joins the next one.
struct SXmlCondition {
  enum : int {
    kPresent, kAbsent, kLike, kNotLike, kLikeCase, kNotLikeCase, kEqual, kNotEqual, kLess, kLessEqual, kGreater,
    kGreaterEqual
  };
  enum : int { kAnd = 12, kOr = 13 };

  std::wstring m_strName;
  int m_nOperator = kPresent;
  int m_nJoiner = kAnd;
  bool m_bTextOperand = false;
  std::wstring m_strText;
  double m_dNumber = 0.0;

  bool Test(std::wstring_view value) const;
};

// Conditions and joiners alternately ("name", "name:op", "name:op:operand",
// then "AND", "&&", "OR" or "||"): 0, or 4 "invalid argument" with no
// conditions.
int ParseXmlConditions(std::span<const std::wstring> args, std::vector<SXmlCondition>& conditions);
// The conditions from left to right, each combined with the running result
// by the joiner of the one before it.
bool TestXmlConditions(const std::vector<SXmlCondition>& conditions,
                       const std::function<std::wstring(const std::wstring&)>& attribute);
