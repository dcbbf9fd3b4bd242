/*
 * Pins the graph command words to their exact order, so that a word inserted, dropped or moved
 * fails the test.
 */
#include "display/graph_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Macros and the constant lists know the keywords by their positions.
TEST(GraphWords, CommandOrder) {
  const std::vector<std::wstring> words(GraphCommandWords().begin(), GraphCommandWords().end());
  // Short and long forms such as DelPopup and DeletePopup are entries of their own, each taking up
  // a position.
  const std::vector<std::wstring> expected = {
      L"X",           L"Y",         L"Axis",      L"Frame",          L"Markers",     L"BgColors",   L"Legend",
      L"Title",       L"XScale",    L"YScale",    L"Splitters",      L"CursorMode",  L"CursorPosition",
      L"AddPopup",    L"SetPopup",  L"DelPopup",  L"DeletePopup",    L"AddMarker",   L"DelMarker",  L"DeleteMarker",
      L"Print",       L"PlayCursor", L"ZScale",   L"Orientation",    L"Overview"};
  EXPECT_EQ(words, expected);
}

}  // namespace
