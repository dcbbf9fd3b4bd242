#include "items/xml/xml_condition.h"

#include <cwctype>

#include "shell/core/key_compare.h"
#include "shell/core/return_codes.h"
#include "shell/language/wildcard_match.h"
#include "shell/values/number_parser.h"

namespace {

std::wstring_view Trim(std::wstring_view text) {
  auto blank = [](wchar_t c) { return c <= L' '; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

struct SOperatorWord {
  const wchar_t* m_word;
  int m_code;
};

// The first word of the list, in list order, that begins with the text.
int FindOperator(std::wstring_view text, std::span<const SOperatorWord> list, bool caseSensitive) {
  if (text.empty()) return -1;
  for (const SOperatorWord& entry : list) {
    std::wstring_view word(entry.m_word);
    if (text.size() > word.size()) continue;
    std::wstring_view head = word.substr(0, text.size());
    if (caseSensitive ? head == text : EqualNoCase(head, text)) return entry.m_code;
  }
  return -1;
}

constexpr SOperatorWord kNumeric[] = {{L"==", SXmlCondition::kEqual},     {L"!=", SXmlCondition::kNotEqual},
                                      {L"<", SXmlCondition::kLess},       {L"<=", SXmlCondition::kLessEqual},
                                      {L">", SXmlCondition::kGreater},    {L">=", SXmlCondition::kGreaterEqual}};
constexpr SOperatorWord kTextual[] = {{L"==", SXmlCondition::kEqual},    {L"!=", SXmlCondition::kNotEqual},
                                      {L"=I", SXmlCondition::kLike},     {L"=R", SXmlCondition::kLikeCase},
                                      {L"!I", SXmlCondition::kNotLike},  {L"!R", SXmlCondition::kNotLikeCase}};
constexpr SOperatorWord kPresence[] = {{L"=", SXmlCondition::kPresent}, {L"!", SXmlCondition::kAbsent}};
constexpr SOperatorWord kConditionJoiners[] = {{L"OR", SXmlCondition::kOr},
                                      {L"||", SXmlCondition::kOr},
                                      {L"AND", SXmlCondition::kAnd},
                                      {L"&&", SXmlCondition::kAnd}};

bool ParseCondition(const std::wstring& text, SXmlCondition& condition) {
  size_t first = text.find(L':');
  condition.m_strName = Trim(std::wstring_view(text).substr(0, first));
  if (condition.m_strName.empty()) return false;
  if (first == std::wstring::npos) return true;
  size_t second = text.find(L':', first + 1);
  std::wstring_view op = Trim(std::wstring_view(text).substr(first + 1, second == std::wstring::npos
                                                                            ? std::wstring::npos
                                                                            : second - first - 1));
  if (second == std::wstring::npos) {
    condition.m_nOperator = FindOperator(op, kPresence, true);
    return condition.m_nOperator >= 0;
  }
  std::wstring_view operand = std::wstring_view(text).substr(second + 1);
  int code = FindOperator(op, kNumeric, true);
  if (code >= 0 && ParseNumber(operand, condition.m_dNumber)) {
    condition.m_nOperator = code;
    return true;
  }
  condition.m_dNumber = 0.0;
  code = FindOperator(op, kTextual, false);
  if (code < 0 || operand.empty()) return false;
  condition.m_nOperator = code;
  condition.m_bTextOperand = true;
  condition.m_strText = operand;
  return true;
}

}  // namespace

bool SXmlCondition::Test(std::wstring_view value) const {
  if (value.empty()) return m_nOperator == kAbsent;
  double number = 0.0;
  bool numeric = ParseNumber(value, number);
  switch (m_nOperator) {
    case kPresent: return true;
    case kAbsent: return false;
    case kLike: return WildcardMatch(m_strText, value, false);
    case kNotLike: return !WildcardMatch(m_strText, value, false);
    case kLikeCase: return WildcardMatch(m_strText, value, true);
    case kNotLikeCase: return !WildcardMatch(m_strText, value, true);
    // A text operand meets a value that reads as a number by the number
    // operand, which is then 0.
    case kEqual: return numeric ? number == m_dNumber : m_bTextOperand && EqualNoCase(value, m_strText);
    case kNotEqual: return numeric ? number != m_dNumber : m_bTextOperand && !EqualNoCase(value, m_strText);
    case kLess: return numeric && number < m_dNumber;
    case kLessEqual: return numeric && number <= m_dNumber;
    case kGreater: return numeric && number > m_dNumber;
    case kGreaterEqual: return numeric && number >= m_dNumber;
    default: return false;
  }
}

int ParseXmlConditions(std::span<const std::wstring> args, std::vector<SXmlCondition>& conditions) {
  conditions.clear();
  std::vector<SXmlCondition> parsed((args.size() + 1) / 2);
  for (size_t n = 0; n < args.size(); ++n) {
    SXmlCondition& condition = parsed[n / 2];
    if (n % 2 == 0) {
      if (!ParseCondition(args[n], condition)) return rc::kInvalidArgument;
    } else if ((condition.m_nJoiner = FindOperator(Trim(args[n]), kConditionJoiners, false)) < 0) {
      return rc::kInvalidArgument;
    }
  }
  conditions = std::move(parsed);
  return 0;
}

bool TestXmlConditions(const std::vector<SXmlCondition>& conditions,
                       const std::function<std::wstring(const std::wstring&)>& attribute) {
  bool result = true;
  for (size_t n = 0; n < conditions.size(); ++n) {
    bool test = conditions[n].Test(attribute(conditions[n].m_strName));
    if (n == 0) result = test;
    else if (conditions[n - 1].m_nJoiner == SXmlCondition::kOr) result = result || test;
    else result = result && test;
  }
  return result;
}
