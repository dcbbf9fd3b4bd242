/*
 * Drives the editor wrapper through a live control and checks that wide text goes in and out
 * intact while positions count the bytes of the stored text. The fixture creates a new editor in
 * its own host widget for each test. Text, target range, markers and styles all live in that one
 * editor, so the calls within a test build on each other and their order matters. The last two
 * tests cover a wrapper that has no editor, either not yet created or deleted with its host.
 */
#include "platform/ui/scintilla_ctrl.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "platform/draw/drawing_context.h"

namespace {

using platform::CScintillaCtrl;

class ScintillaCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(editor_.Create(&host_, platform::Rect{0, 0, 300, 200})); }

  // Declared before the editor so that it is destroyed after it: members go in reverse order.
  QWidget host_;
  CScintillaCtrl editor_;
};

TEST_F(ScintillaCtrlTest, MultiByteTextRoundTripsWithByteOffsets) {
  // "Grüße €" is 7 characters and 11 bytes.
  editor_.SetText(L"Grüße €\r\nline 2");
  EXPECT_EQ(editor_.GetLength(), 11 + 2 + 6);
  EXPECT_EQ(editor_.GetText(), L"Grüße €\r\nline 2");
  EXPECT_EQ(editor_.GetLineEndPosition(0), 11);
  EXPECT_EQ(editor_.PositionFromLine(1), 13);
  EXPECT_EQ(editor_.PositionAfter(2), 4);  // 'ü' takes two bytes
  EXPECT_EQ(editor_.GetLine(0), L"Grüße €\r\n");
  EXPECT_EQ(editor_.GetLine(1), L"line 2");
  editor_.GotoPos(4);
  intptr_t caret = -1;
  EXPECT_EQ(editor_.GetCurLine(&caret), L"Grüße €\r\n");
  EXPECT_EQ(caret, 4);
  editor_.InsertText(0, L"→");
  // The arrow takes three bytes in UTF-8: 19 + 3 = 22.
  EXPECT_EQ(editor_.GetLength(), 22);
}

TEST_F(ScintillaCtrlTest, ShortBufferKeepsTheHeadAndReportsTheFullLength) {
  editor_.SetText(L"äbcdef");
  size_t length = 0;
  // A size of 4 yields three characters, while the length reports all 6 characters of the text,
  // not its 7 bytes.
  EXPECT_EQ(editor_.GetText(4, &length), L"äbc");
  EXPECT_EQ(length, 6u);
  EXPECT_EQ(editor_.GetText(0, &length), L"");
}

TEST_F(ScintillaCtrlTest, CountedMembersTakeOnlyTheFirstCharacters) {
  editor_.SetText(L"x");
  editor_.AppendText(2, L"éèabc");
  EXPECT_EQ(editor_.GetText(), L"xéè");
  // A count beyond the text's end takes just what is there.
  editor_.AppendText(10, L"z");
  EXPECT_EQ(editor_.GetText(), L"xéèz");
  // Target positions are bytes: in "xéèz" the range 1 to 5 covers the two accented letters. The
  // count of 1 is in characters, but the result is the 2 bytes of 'ü'.
  editor_.SetTargetStart(1);
  editor_.SetTargetEnd(5);
  EXPECT_EQ(editor_.ReplaceTarget(1, L"üq"), 2);
  EXPECT_EQ(editor_.GetText(), L"xüz");
}

TEST_F(ScintillaCtrlTest, MarkersAndStylesStickToLines) {
  editor_.SetText(L"a\nb\nc");
  editor_.MarkerDefine(1, 0);
  editor_.MarkerAdd(2, 1);
  // The answer is a bit mask: marker 1 sets bit 1, which reads as 2.
  EXPECT_EQ(editor_.MarkerGet(2), 2u);
  EXPECT_EQ(editor_.MarkerGet(1), 0u);
  editor_.MarkerDeleteAll(1);
  EXPECT_EQ(editor_.MarkerGet(2), 0u);
  // Position 2 is the 'b'; styling one byte from there moves the styled end to 3.
  editor_.StartStyling(2, 31);
  editor_.SetStyling(1, 17);
  EXPECT_EQ(editor_.GetStyleAt(2), 17);
  EXPECT_EQ(editor_.GetEndStyled(), 3);
}

TEST_F(ScintillaCtrlTest, ReadOnlyRefusesEdits) {
  editor_.SetText(L"kept");
  editor_.SetReadOnly(true);
  EXPECT_TRUE(editor_.GetReadOnly());
  editor_.ReplaceSel(L"lost");
  EXPECT_EQ(editor_.GetText(), L"kept");
}

TEST(ScintillaCtrlWithoutEditorTest, MembersAnswerZeroAndDoNothing) {
  CScintillaCtrl editor;
  EXPECT_FALSE(editor.IsCreated());
  editor.SetText(L"text");
  EXPECT_EQ(editor.GetLength(), 0);
  EXPECT_EQ(editor.GetText(), L"");
  EXPECT_EQ(editor.GetCurLine(), L"");
}

TEST(ScintillaCtrlWithoutEditorTest, AnEditorDeletedWithItsHostIsForgotten) {
  auto* host = new QWidget;
  CScintillaCtrl editor;
  ASSERT_TRUE(editor.Create(host, platform::Rect{0, 0, 10, 10}));
  // A QWidget deletes its children with itself, so the wrapper has to notice that its editor went
  // without a call to it.
  delete host;
  EXPECT_FALSE(editor.IsCreated());
  EXPECT_EQ(editor.GetLength(), 0);
}

}  // namespace
