/*
 * Drives the VALUE item command with word lists and checks return codes together with the state
 * left in the item. Items come from a ValueShell and commands pass through the Command helper, so
 * sub-command selection is covered along with the handlers. Steps within a test build on each
 * other, since the same item keeps its timer settings, connection and value.
 */
#include "items/value/set_value_command.h"

#include <gtest/gtest.h>

#include "items/value/value_test_support.h"
#include "shell/values/shell_data.h"

namespace {

int Command(ValueShell& s, CShellValue* value, std::initializer_list<const wchar_t*> texts,
        std::vector<OptionEntry> options = {}) {
  std::vector<CommandWord> words = Words(texts);
  return SetValueCommand(&s.m_shell, words, options, value);
}

TEST(SetValueCommand, TimerSwitchesAndStoresSettingsFirst) {
  ValueShell s;
  CShellValue* value = s.AddValue(L"v");
  EXPECT_EQ(Command(s, value, {L"v", L"TIMER", L"O", L"25", L"100"}), 0);  // "O" is "On"
  EXPECT_TRUE(value->IsTimerRunning());
  EXPECT_EQ(value->GetInterval(), 25);
  EXPECT_EQ(value->GetTimeout(), 100);
  // Neither -3 nor -1 is accepted, so the stored 25 and 100 must survive while the switch still
  // takes effect.
  EXPECT_EQ(Command(s, value, {L"v", L"TIMER", L"OFF", L"-3", L"-1"}), 0);
  EXPECT_FALSE(value->IsTimerRunning());
  EXPECT_EQ(value->GetInterval(), 25);
  EXPECT_EQ(value->GetTimeout(), 100);
  // TI is accepted as a short form of TIMER, and a word that is neither on nor off leaves the
  // timer as it was.
  EXPECT_EQ(Command(s, value, {L"v", L"TI", L"maybe"}), 0);
  EXPECT_FALSE(value->IsTimerRunning());
}

TEST(SetValueCommand, InputConnectsAndRefreshes) {
  ValueShell s;
  CShellValue* source = s.AddValue(L"src");
  CShellValue* value = s.AddValue(L"v");
  source->GetOutput().GetValue().SetScalar(6.0);
  EXPECT_EQ(Command(s, value, {L"v", L"INPUT", L"nothing"}), 66);
  // An item must not follow its own output; the refusal has to leave the input unconnected.
  EXPECT_EQ(Command(s, value, {L"v", L"INPUT", L"v"}), 7);
  EXPECT_FALSE(value->GetInput().IsConnected());
  EXPECT_EQ(Command(s, value, {L"v", L"INPUT", L"*"}), 0);
  // The R option copies the source value during the command, so 6.0 is there without any port
  // message.
  EXPECT_EQ(Command(s, value, {L"v", L"IN", L"src"}, {{L'R', L""}}), 0);
  EXPECT_EQ(value->GetInput().GetSource(), &source->GetOutput());
  EXPECT_EQ(value->GetOutput().GetValue().GetScalar(), 6.0);
}

TEST(SetValueCommand, OutputWritesAndCodes) {
  ValueShell s;
  CShellValue* value = s.AddValue(L"v");
  CShellData& data = value->GetOutput().GetValue();
  EXPECT_EQ(Command(s, value, {L"v", L"OUTPUT", L"3", L"3"}, {{L'A', L""}, {L'y', L""}}), 0);
  EXPECT_EQ(data.GetType(), CShellData::TypeMatrix);
  EXPECT_TRUE(value->IsDataOnly());
  // Z names no kind, so this is a plain write of 7 to row 1, column 2 of the 3 by 3 matrix made
  // above.
  EXPECT_EQ(Command(s, value, {L"v", L"OUTPUT", L"7", L"1", L"2"}, {{L'Z', L""}}), 0);
  EXPECT_EQ(data.GetElement(1, 2), 7.0);
  EXPECT_FALSE(value->IsDataOnly());
  CSPIn graph;
  graph.Connect(&value->GetOutput());
  // Setting a new kind is refused while an input follows the output, and the matrix must remain.
  EXPECT_EQ(Command(s, value, {L"v", L"OUTPUT", L"1"}, {{L'N', L""}}), 7);
  EXPECT_EQ(data.GetType(), CShellData::TypeMatrix);
  // An untyped write to a followed item is fine and may notify.
  EXPECT_EQ(Command(s, value, {L"v", L"OUTPUT", L"8", L"0", L"0"}, {{L'W', L""}}), 0);
  // The count is 1 because W asked for notification; the refused command before it added nothing.
  EXPECT_EQ(graph.GetNewDataCount(), 1);
  struct Case {
    std::initializer_list<const wchar_t*> words;
    int code;
  } cases[] = {{{L"v"}, 2}, {{L"v", L"OUTPUT"}, 2}, {{L"v", L"SOMETHING"}, 65}};
  for (const Case& c : cases) EXPECT_EQ(Command(s, value, c.words), c.code);
}

}  // namespace
