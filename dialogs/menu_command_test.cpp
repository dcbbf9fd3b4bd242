/*
 * Runs menu statements through SetMenuCommand against two in-memory doubles and checks the return
 * code together with what was sent. The fixture's Run turns plain strings into command words;
 * requests to the dialog end up in the proxy's m_sent, while pane, caption and display calls end
 * up in the host's counters and lists. A test can set m_answer to write results into a request,
 * which is how refusals by the dialog are played. Records pile up within one test, so later checks
 * either clear m_sent or look at the last entry.
 */
#include "dialogs/menu_command.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dialogs/dialog_proxy.h"
#include "shell/language/command_options.h"
#include "shell/language/command_words.h"

namespace {

// Records what a statement sends; the dialog answers through `m_answer`.
class CRecordingProxy : public CDialogProxy {
 public:
  CRecordingProxy() : CDialogProxy(1) {}
  std::vector<dialog_req::Request> m_sent;
  std::function<void(dialog_req::Request&)> m_answer = [](dialog_req::Request&) {};
  bool m_bAlive = true;

  // Copies out the requests of one type in the order they were sent, so a test can check count and
  // order without regard to other requests in between.
  template <class T>
  std::vector<T> Sent() const {
    std::vector<T> found;
    for (const auto& request : m_sent)
      if (const T* p = std::get_if<T>(&request)) found.push_back(*p);
    return found;
  }

 protected:
  // Info requests are answered but not recorded, so m_sent holds just what a statement does to the
  // dialog. m_answer runs before the push_back because the stored copy should include any result
  // it wrote. A dialog that is not alive fails the delivery and leaves no record.
  bool Deliver(dialog_req::Request& request) override {
    if (!m_bAlive) return false;
    if (auto* pInfo = std::get_if<dialog_req::SGetInfo>(&request)) {
      pInfo->m_bAnswered = true;
      return true;
    }
    m_answer(request);
    m_sent.push_back(request);
    return true;
  }
};

class CRecordingHost : public IMenuHost {
 public:
  bool m_bDialogDisplay = false;
  std::vector<std::pair<bool, int32_t>> m_panes;
  std::vector<std::wstring> m_captions;
  int32_t m_nDisplayStatements = 0;
  int32_t m_nDisplayCode = 0;

  bool IsDialogDisplay() override { return m_bDialogDisplay; }
  void SetDialogPane(bool show, int32_t mode) override { m_panes.emplace_back(show, mode); }
  void SetCaption(const std::wstring& text) override { m_captions.push_back(text); }
  int32_t RunDisplayCommand(std::span<const CommandWord>, std::span<const OptionEntry>) override {
    ++m_nDisplayStatements;
    return m_nDisplayCode;
  }
  const CShellTable* FindTable(const std::wstring&) override { return nullptr; }
  CSPOut* FindOutPort(const std::wstring& name, bool& spu) override {
    spu = false;
    // The pointer serves as a non-null mark: tests compare it with null and nothing here reads
    // through it. Any name but "val" is an unknown port.
    return name == L"val" ? reinterpret_cast<CSPOut*>(this) : nullptr;
  }
};

// Word 0 is the item, so "m" is put in front and a test's first text becomes word 1.
std::vector<CommandWord> Words(const std::vector<std::wstring>& texts) {
  std::vector<CommandWord> words{{CommandWord::kPlain, L"m"}};
  for (const auto& text : texts) words.push_back({CommandWord::kPlain, text});
  return words;
}

struct SMenuTest : ::testing::Test {
  CRecordingProxy proxy;
  CRecordingHost host;
  int32_t Run(const std::vector<std::wstring>& texts, const std::vector<OptionEntry>& options = {}) {
    // SetMenuCommand takes spans, so the words need a named vector that lives until the call
    // returns.
    const std::vector<CommandWord> words = Words(texts);
    return SetMenuCommand(words, options, proxy, host);
  }
  // Gives the latest control added, or a default one when none was. After a refused statement it
  // would still show the previous control, so check the code of Run first.
  dialogs::SControlInfo Added() {
    const auto added = proxy.Sent<dialog_req::SAddControl>();
    return added.empty() ? dialogs::SControlInfo{} : added.back().m_info;
  }
};

// The words after the item are index, type, x, y, label and variable. The statement stops before
// the width, which then arrives as 0.
TEST_F(SMenuTest, AddsAnEditWithItsLabelAndDefaults) {
  EXPECT_EQ(Run({L"3", L"EDIT", L"1", L"2", L"Name", L"myVar"}), 0);
  const dialogs::SControlInfo info = Added();
  EXPECT_EQ(info.m_nType, dialogs::kEditControl);
  EXPECT_EQ(info.m_nIndex, 3);
  EXPECT_EQ(info.m_dX, 1.0);
  EXPECT_EQ(info.m_dY, 2.0);
  EXPECT_EQ(info.m_dWidth, 0.0);
  EXPECT_EQ(info.m_strText, L"Name");
  EXPECT_EQ(info.m_strVariable, L"myVar");
  EXPECT_EQ(info.m_nLabelSide, dialogs::kLabelLeft);
  // A type given as its number.
  EXPECT_EQ(Run({L"4", L"2", L"1", L"2", L"Check", L"v"}), 0);
  EXPECT_EQ(Added().m_nType, dialogs::kCheckBoxControl);
}

TEST_F(SMenuTest, ControlOptionsBecomeBits) {
  struct SCase {
    std::vector<std::wstring> words;
    std::vector<OptionEntry> options;
    uint32_t bits;
    uint8_t resize;
    int32_t side;
  };
  // Values are compared as whole words, so a stray extra bit fails too. SPIN has 0x80 without any
  // option, and the same S option gives different low bits for "Both" and "b". STATIC takes W both
  // as letters ("xy" gives 0x05) and as four characters ("1F2A" gives 0xB6).
  const std::vector<SCase> cases = {
      {{L"0", L"SLIDER", L"0", L"0", L"*", L"v"}, {{L'S', L"Both"}}, 0x43, 0, 1},
      {{L"0", L"SLIDER", L"0", L"0", L"*", L"v"}, {{L'S', L"b"}, {L'V', L""}}, 0x82, 0, 1},
      {{L"0", L"STATIC", L"0", L"0"}, {{L'W', L"xy"}, {L'R', L""}, {L'C', L""}}, 0, 0x05, 18},
      {{L"0", L"STATIC", L"0", L"0"}, {{L'W', L"1F2A"}, {L'B', L""}}, 0, 0xB6, 8},
      {{L"0", L"EDIT", L"0", L"0", L"*", L"v"}, {{L'F', L""}, {L'M', L""}}, 0x3E2000, 0, 1},
      {{L"0", L"EDIT", L"0", L"0", L"*", L"v"}, {{L'F', L"PA"}, {L'X', L"TL"}}, 0xCA0000, 0, 1},
      {{L"0", L"LISTVIEW", L"0", L"0", L"*", L"v", L"*", L"*", L"t"}, {{L'S', L""}, {L'T', L""}}, 0x80C0, 0, 1},
      {{L"0", L"SPIN", L"0", L"0", L"*", L"v"}, {}, 0x80, 0, 1},
      {{L"0", L"LISTBOX", L"0", L"0", L"*", L"v", L"*", L"*", L"src"}, {{L'X', L""}}, 0x18000, 0, 1},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.words[1] + L" " + (c.options.empty() ? L"" : c.options[0].m_strValue));
    // ASSERT stops at the first refused statement; going on would compare the control of the case
    // before.
    ASSERT_EQ(Run(c.words, c.options), 0);
    EXPECT_EQ(Added().m_nOptions, c.bits);
    EXPECT_EQ(Added().m_nResizeFlags, c.resize);
    EXPECT_EQ(Added().m_nLabelSide, c.side);
  }
}

TEST_F(SMenuTest, BadControlStatementsAnswerTheirCodes) {
  struct SCase {
    std::vector<std::wstring> words;
    std::vector<OptionEntry> options;
    int32_t code;
  };
  // Codes tell which word was wrong: for EDIT a bad x gives 64 and a bad y 65. The last two
  // GROUPBOX words form a range: a start of -1 gives 64, and 2 followed by 1 gives 65 because the
  // end lies below the start. STARTEDIT wants exactly two numbers, so one gives 2 and three give
  // 3, while "x" in the first gives 181 and -2 in the second 180.
  const std::vector<SCase> cases = {
      {{L"3", L"EDIT", L"1"}, {}, 2},
      {{L"3", L"EDIT", L"x", L"1", L"*", L"v"}, {}, 64},
      {{L"3", L"EDIT", L"1", L"-1", L"*", L"v"}, {}, 65},
      {{L"3", L"EDIT", L"1", L"1"}, {}, 188},
      {{L"3", L"COMBOBOX", L"1", L"1", L"*", L"v"}, {}, 188},
      {{L"3", L"COMBOBOX", L"1", L"1", L"*", L"v", L"*", L"*", L"t"}, {{L'T', L""}}, 73},
      {{L"3", L"COMBOBOX", L"1", L"1", L"*", L"v", L"*", L"*", L"t"}, {{L'D', L""}}, 328},
      {{L"3", L"COMBOBOX", L"1", L"1", L"*", L"v", L"*", L"*", L"t"}, {{L'D', L";;"}}, 330},
      {{L"3", L"SLIDER", L"1", L"1", L"*", L"v"}, {{L'S', L"x"}}, 329},
      {{L"3", L"LISTVIEW", L"1", L"1", L"*", L"v", L"*", L"*", L"t"}, {}, 6},
      {{L"3", L"LISTVIEW", L"1", L"1", L"*", L"v", L"*", L"*", L"t"}, {{L'T', L""}, {L'R', L"101"}}, 447},
      {{L"3", L"STATIC", L"1", L"1"}, {{L'W', L"xyz"}}, 5},
      {{L"3", L"GROUPBOX", L"1", L"1", L"*", L"*", L"*", L"*", L"*", L"*", L"*", L"*", L"-1", L"2"}, {}, 64},
      {{L"3", L"GROUPBOX", L"1", L"1", L"*", L"*", L"*", L"*", L"*", L"*", L"*", L"*", L"2", L"1"}, {}, 65},
      {{L"3", L"WHATEVER"}, {}, 66},
      {{L"3"}, {}, 2},
      {{L"3", L"STARTEDIT", L"1"}, {}, 2},
      {{L"3", L"STARTEDIT", L"1", L"2", L"3"}, {}, 3},
      {{L"3", L"STARTEDIT", L"x", L"2"}, {}, 181},
      {{L"3", L"STARTEDIT", L"1", L"-2"}, {}, 180},
      {{L"3", L"INPUT", L"nothing"}, {}, 67},
  };
  for (const SCase& c : cases) {
    // The case with the lone word "3" has no words[1], hence the size test.
    SCOPED_TRACE(c.words.size() > 1 ? c.words[1] : c.words[0]);
    EXPECT_EQ(Run(c.words, c.options), c.code);
  }
  // A statement must be refused before anything is added, and a bad control statement must not be
  // passed on to the display instead.
  EXPECT_TRUE(proxy.Sent<dialog_req::SAddControl>().empty());
  EXPECT_EQ(host.m_nDisplayStatements, 0);
}

TEST_F(SMenuTest, RefusedControlAnswers274AndFontFollowsAnAddedOne) {
  // Any SAddControl now comes back with result 1, which the statement has to turn into 274 and
  // take as a reason to send no font.
  proxy.m_answer = [](dialog_req::Request& r) {
    if (auto* p = std::get_if<dialog_req::SAddControl>(&r)) p->m_nResult = 1;
  };
  EXPECT_EQ(Run({L"3", L"BUTTON", L"1", L"1"}), 274);
  EXPECT_TRUE(proxy.Sent<dialog_req::SSetFont>().empty());
  proxy.m_answer = [](dialog_req::Request&) {};
  EXPECT_EQ(Run({L"3", L"BUTTON", L"1", L"1", L"Go", L"*", L"*", L"*", L"*", L"*", L"*", L"Arial:12:B"}), 0);
  // Without the font family on the machine no font request is made, so the rest cannot be checked
  // there. Entry 0 belongs to the second statement, as the refused one sent none.
  if (proxy.Sent<dialog_req::SSetFont>().empty()) GTEST_SKIP() << "no font family Arial here";
  EXPECT_EQ(proxy.Sent<dialog_req::SSetFont>()[0].m_nIndex, 3);
}

TEST_F(SMenuTest, StateRequestsCarryRangeTextColoursAndTransfer) {
  EXPECT_EQ(Run({L"0", L"VISIBLE", L"Hello", L"*", L"nocolour", L"*"}, {{L'N', L"3"}, {L'W', L""}, {L'R', L""}}), 0);
  auto states = proxy.Sent<dialog_req::SSetControlStates>();
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0].m_nIndex, 0);
  EXPECT_EQ(states[0].m_nCount, 3);
  EXPECT_EQ(states[0].m_nState, 2);
  EXPECT_EQ(states[0].m_text, L"Hello");
  EXPECT_EQ(states[0].m_nTransfer, dialog_req::SSetControlStates::kPut);  // the first of R and W
  EXPECT_EQ(states[0].m_nTextColorFlag, 0);                            // does not parse: off
  EXPECT_EQ(states[0].m_nBackColorFlag, -1);                           // "*": unchanged
  // Counts out of range, and the layout letters by case.
  struct SCount {
    std::wstring value;
    int32_t count;
  };
  // Text that is no number, an empty value and 0 all fall back to one control, and 9999 is cut to
  // 4095. TITLE changes the text alone, so the state stays -1. The lower-case l selects the
  // visible layout.
  for (const SCount& c : std::vector<SCount>{{L"0", 1}, {L"xyz", 1}, {L"9999", 4095}, {L"", 1}}) {
    proxy.m_sent.clear();
    Run({L"5", L"TITLE", L"t"}, {{L'N', c.value}, {L'l', L""}});
    states = proxy.Sent<dialog_req::SSetControlStates>();
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].m_nCount, c.count) << c.value;
    EXPECT_EQ(states[0].m_nState, -1);
    EXPECT_EQ(states[0].m_nLayout, dialog_req::SSetControlStates::kLayoutVisible);
  }
  // An index above 999 travels as it is: it names no control.
  proxy.m_sent.clear();
  Run({L"4096", L"HIDDEN"});
  EXPECT_EQ(proxy.Sent<dialog_req::SSetControlStates>().at(0).m_nIndex, 4096);
}

TEST_F(SMenuTest, FontWordOnARangeSendsOneFontPerControlFirst) {
  // Index 2 with N 3 covers controls 2, 3 and 4, so the third font goes to 4. The single state
  // request for the range must come last, after the fonts.
  Run({L"2", L"*", L"*", L"Sans:10"}, {{L'N', L"3"}});
  const auto fonts = proxy.Sent<dialog_req::SSetFont>();
  if (fonts.empty()) GTEST_SKIP() << "no font family Sans here";
  ASSERT_EQ(fonts.size(), 3u);
  EXPECT_EQ(fonts[2].m_nIndex, 4);
  EXPECT_TRUE(std::holds_alternative<dialog_req::SSetControlStates>(proxy.m_sent.back()));
}

TEST_F(SMenuTest, DialogStateGivesTheFirstNonZeroCode) {
  // A failed transfer is not hidden by the pane's code 0.
  proxy.m_answer = [](dialog_req::Request& r) {
    if (auto* p = std::get_if<dialog_req::SSetControlStates>(&r)) p->m_nResult = 385;
  };
  // The transfer addresses the dialog itself, index -1, and its 385 must survive although the pane
  // was shown without trouble.
  EXPECT_EQ(Run({L"ENABLED"}, {{L'R', L""}}), 385);
  ASSERT_EQ(host.m_panes.size(), 1u);
  EXPECT_EQ(host.m_panes[0], (std::pair<bool, int32_t>{true, 3}));
  EXPECT_EQ(proxy.Sent<dialog_req::SSetControlStates>().at(0).m_nIndex, -1);
  // NOWINDOW makes no transfer; no word and "*" only transfer.
  proxy.m_sent.clear();
  EXPECT_EQ(Run({L"NOWINDOW"}, {{L'W', L""}}), 0);
  EXPECT_TRUE(proxy.m_sent.empty());
  EXPECT_EQ(host.m_panes.back(), (std::pair<bool, int32_t>{true, 0}));
  // The pane count stays at 2, the ENABLED and NOWINDOW calls, since "*" leaves the pane alone.
  EXPECT_EQ(Run({L"*"}, {{L'W', L""}}), 385);
  EXPECT_EQ(host.m_panes.size(), 2u);
  EXPECT_EQ(Run({}), 0);
  // A dialog-only display shows the pane and hands the statement on; its
  // code comes first.
  host.m_bDialogDisplay = true;
  host.m_nDisplayCode = 7;
  // Both the display (7) and the transfer (385) fail here, and 7 wins. With the display's code set
  // to 0 below, the transfer's 385 comes through.
  EXPECT_EQ(Run({L"VISIBLE"}, {{L'W', L""}}), 7);
  EXPECT_EQ(host.m_panes.back(), (std::pair<bool, int32_t>{false, 3}));
  host.m_nDisplayCode = 0;
  EXPECT_EQ(Run({L"VISIBLE"}, {{L'W', L""}}), 385);
}

TEST_F(SMenuTest, DialogSubCommandsAndWhatGoesToTheDisplay) {
  EXPECT_EQ(Run({L"TITLE", L"Hello"}), 0);
  EXPECT_EQ(Run({L"TITLE", L"*"}), 0);
  // A "*" as title sets an empty caption; it does not keep the old one.
  EXPECT_EQ(host.m_captions, (std::vector<std::wstring>{L"Hello", L""}));
  EXPECT_EQ(Run({L"ADDPOPUP", L"Tools", L"Open", L"*", L">More", L"A", L"<", L"Close"}, {{L'X', L""}}), 0);
  const auto popups = proxy.Sent<dialog_req::SDefinePopup>();
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0].m_strName, L"Tools");
  // The six words after the name travel unchanged, including "*", ">More" and "<".
  EXPECT_EQ(popups[0].m_items.size(), 6u);
  EXPECT_EQ(Run({L"ADDPOPUP", L"Tools"}, {{L'X', L""}}), 2);
  EXPECT_EQ(Run({L"ADDPOPUP", L"Tools", L"tbl"}, {{L'X', L""}, {L'T', L""}}), 67);
  // The 101st item could not be reported apart from the next popup's first.
  std::vector<std::wstring> many{L"ADDPOPUP", L"Big"};
  for (int i = 0; i < 100; ++i) many.push_back(L"item" + std::to_wstring(i));
  // The "*" takes no item number: 100 items plus "*" are 101 words and still pass. One more real
  // item would need number 100, past the last allowed 99, and gives code 3.
  many.push_back(L"*");
  EXPECT_EQ(Run(many, {{L'X', L""}}), 0);
  many.push_back(L"one more");
  EXPECT_EQ(Run(many, {{L'X', L""}}), 3);
  // Without X the display's own popups are meant; so are words that are no
  // index.
  EXPECT_EQ(Run({L"ADDPOPUP", L"Tools", L"Open"}), 0);
  EXPECT_EQ(Run({L"DELPOPUP"}), 0);
  EXPECT_EQ(Run({L"-1", L"VISIBLE"}), 0);
  EXPECT_EQ(Run({L"Legend"}), 0);
  // The four are ADDPOPUP without X, DELPOPUP, index -1 and "Legend".
  EXPECT_EQ(host.m_nDisplayStatements, 4);

  proxy.m_sent.clear();
  Run({L"SETPOPUP", L"203", L"5"}, {{L'X', L""}, {L'C', L""}});
  Run({L"CONTEXTMENU", L"2"});
  Run({L"CONTEXTMENU", L"Tools"});
  Run({L"CONTEXTMENU"});
  Run({L"DELETEPOPUP"}, {{L'X', L""}});
  Run({L"FOCUS"});
  Run({L"7", L"FOCUS"});
  const auto states = proxy.Sent<dialog_req::SSetPopupItemState>();
  // One SETPOPUP statement sends a request per code, here 203 and 5. C sets the check mark, and
  // enable stays -1 as no option named it.
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0].m_nCode, 203);
  EXPECT_EQ(states[0].m_nCheck, 1);
  EXPECT_EQ(states[0].m_nEnable, -1);
  const auto tracks = proxy.Sent<dialog_req::STrackPopup>();
  ASSERT_EQ(tracks.size(), 3u);
  // A numeric word picks the popup by number, other text by name, and a missing word means number
  // 0.
  EXPECT_FALSE(tracks[0].m_bByName);
  EXPECT_EQ(tracks[0].m_nNumber, 2);
  EXPECT_TRUE(tracks[1].m_bByName);
  EXPECT_EQ(tracks[1].m_strName, L"Tools");
  EXPECT_EQ(tracks[2].m_nNumber, 0);
  EXPECT_EQ(proxy.Sent<dialog_req::SDeleteAllPopups>().size(), 1u);
  const auto focus = proxy.Sent<dialog_req::SSetFocus>();
  ASSERT_EQ(focus.size(), 2u);
  // FOCUS without an index goes to -1, the dialog, not to a control.
  EXPECT_EQ(focus[0].m_nIndex, -1);
  EXPECT_EQ(focus[1].m_nIndex, 7);
}

TEST_F(SMenuTest, LayoutInputAndStartEdit) {
  Run({L"LAYOUT", L"*", L"1", L"x", L"2"});
  const auto margins = proxy.Sent<dialog_req::SSetMargins>();
  // After the font word come left, top, right and bottom. The "x" and the missing fourth margin
  // both become -1, and the "*" makes no font request.
  ASSERT_EQ(margins.size(), 1u);
  EXPECT_EQ(margins[0].m_dLeft, 1.0);
  EXPECT_EQ(margins[0].m_dTop, -1.0);
  EXPECT_EQ(margins[0].m_dRight, 2.0);
  EXPECT_EQ(margins[0].m_dBottom, -1.0);
  EXPECT_TRUE(proxy.Sent<dialog_req::SSetFont>().empty());

  EXPECT_EQ(Run({L"0", L"INPUT", L"val"}), 0);
  EXPECT_EQ(Run({L"0", L"INPUT"}), 0);
  const auto connects = proxy.Sent<control_req::SConnectControl>();
  ASSERT_EQ(connects.size(), 2u);
  EXPECT_NE(connects[0].m_pOutput, nullptr);
  // INPUT without a name sends a null output, while an unknown name is refused with 67 before a
  // request is made.
  EXPECT_EQ(connects[1].m_pOutput, nullptr);
  proxy.m_answer = [](dialog_req::Request& r) {
    // A refused connection is reported as 67 whatever the dialog's own result, but a STARTEDIT
    // result is passed through as it is: 186, or 0 once F sets m_bForce.
    if (auto* p = std::get_if<control_req::SConnectControl>(&r)) p->m_nResult = 2;
    if (auto* p = std::get_if<control_req::SStartCellEdit>(&r)) p->m_nResult = p->m_bForce ? 0 : 186;
  };
  EXPECT_EQ(Run({L"0", L"INPUT", L"val"}), 67);
  EXPECT_EQ(Run({L"4", L"STARTEDIT", L"1", L"2"}), 186);
  EXPECT_EQ(Run({L"4", L"STARTEDIT", L"1", L"2"}, {{L'F', L""}}), 0);
  EXPECT_EQ(proxy.Sent<control_req::SStartCellEdit>().back().m_nRow, 2);
}

TEST_F(SMenuTest, AGoneDialogIsAnInvalidItem) {
  proxy.m_bAlive = false;
  EXPECT_EQ(Run({L"3", L"EDIT", L"1", L"2", L"Name", L"v"}), 109);
  // The same empty statement answers 0 while the dialog lives, so the check for the dialog comes
  // even when there is nothing to do.
  EXPECT_EQ(Run({}), 109);
}

}  // namespace
