#include "items/xml/xml_condition.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Each list of condition words against the attributes n="5" t="Voice" e="".
TEST(XmlConditionTest, ConditionsParseAndTestLeftToRight) {
  const std::map<std::wstring, std::wstring> attributes{{L"n", L"5"}, {L"t", L"Voice"}, {L"e", L""}};
  auto value = [&](const std::wstring& name) {
    auto found = attributes.find(name);
    return found == attributes.end() ? std::wstring() : found->second;
  };
  struct SCase {
    std::vector<std::wstring> words;
    int rc;
    bool matches;
  } cases[] = {
      {{L"n"}, 0, true},
      {{L"e:="}, 0, false},
      {{L"e:!"}, 0, true},
      {{L"missing:!"}, 0, true},
      {{L"n:=:5"}, 0, true},  // "=" is the prefix of "==", numeric
      {{L"n:=:5.0"}, 0, true},
      {{L"t:=:voice"}, 0, true},  // text, ignoring case
      {{L"t:!=:voice"}, 0, false},
      {{L"t:=I:v*"}, 0, true},
      {{L"t:=R:v*"}, 0, false},
      {{L"t:!R:v*"}, 0, true},
      {{L"n:<:6"}, 0, true},
      {{L"n:>=:5"}, 0, true},
      {{L"t:>:1"}, 0, false},  // not a number
      {{L"e:<:1"}, 0, false},
      {{L" n :==: x"}, 0, false},  // name and operator trimmed, the operand taken as written
      {{L"n:>:9", L"OR", L"t:=I:V*", L"and", L"e:!"}, 0, true},
      {{L"n:>:1", L"&&", L"t:==:x", L"||", L"n:==:5"}, 0, true},
      {{L"n:>:1", L"AND", L"t:==:x"}, 0, false},
      {{L":=:1"}, 4, false},
      {{L"n:~"}, 4, false},
      {{L"n:=I:"}, 4, false},
      {{L"n:<:abc"}, 4, false},
      {{L"n", L"XOR", L"t"}, 4, false},
  };
  for (const SCase& c : cases) {
    std::vector<SXmlCondition> conditions;
    EXPECT_EQ(ParseXmlConditions(c.words, conditions), c.rc) << c.words[0];
    if (c.rc != 0) {
      EXPECT_TRUE(conditions.empty());
      continue;
    }
    EXPECT_EQ(conditions.size(), (c.words.size() + 1) / 2);
    EXPECT_EQ(TestXmlConditions(conditions, value), c.matches) << c.words[0];
  }
}

}  // namespace
