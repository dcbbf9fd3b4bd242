#include "debugger/breakpoint_placement.h"

#include <gtest/gtest.h>

#include "debugger/breakpoint.h"

namespace {

namespace bf = breakpoint_flags;

constexpr uint32_t On(int32_t nLine) { return bf::Make(nLine, true); }
constexpr uint32_t Off(int32_t nLine) { return bf::Make(nLine, false); }

// Each case: which lines hold a statement ('s') and which do not ('.'), the
// breakpoints before and after, and whether any moved.
struct SCase {
  const char* m_pszLines;
  std::vector<uint32_t> m_before;
  std::vector<uint32_t> m_after;
  bool m_bChanged;
};

void PrintTo(const SCase& c, std::ostream* pOut) { *pOut << c.m_pszLines << " with " << c.m_before.size(); }

class BreakpointPlacement : public ::testing::TestWithParam<SCase> {};

TEST_P(BreakpointPlacement, MovesAndMerges) {
  const SCase& c = GetParam();
  std::vector<bool> statementLines;
  for (const char* p = c.m_pszLines; *p; ++p) statementLines.push_back(*p == 's');
  std::vector<uint32_t> breakpoints = c.m_before;
  EXPECT_EQ(PlaceBreakpoints(breakpoints, statementLines), c.m_bChanged);
  EXPECT_EQ(breakpoints, c.m_after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BreakpointPlacement,
    ::testing::Values(
        // On statement lines nothing moves.
        SCase{"sss", {On(2), Off(0)}, {On(2), Off(0)}, false},
        // A comment line hands its breakpoint to the next statement line,
        // also across several such lines.
        SCase{".s", {On(0)}, {On(1)}, true},
        SCase{"...s", {Off(0)}, {Off(3)}, true},
        // Meeting breakpoints merge into the lower one, which keeps its place
        // in the list and gains the enabled bit of the other.
        SCase{".s", {On(0), Off(1)}, {On(1)}, true},
        SCase{"s.s", {Off(2), On(1), On(0)}, {On(2), On(0)}, true},
        SCase{"..s", {On(0), Off(1), Off(2)}, {On(2)}, true},
        // Two on one line merge into the first.
        SCase{"s", {Off(0), On(0)}, {On(0)}, true},
        // The file's last line keeps its breakpoint; lines beyond the file
        // are left alone.
        SCase{"s.", {On(1)}, {On(1)}, false},
        SCase{"s..", {On(1)}, {On(2)}, true},
        SCase{"s", {On(7)}, {On(7)}, false},
        SCase{"", {On(0)}, {On(0)}, false}));

TEST(BreakpointPlacementLimits, NeverMovesPastTheLastLineAFlagWordHolds) {
  std::vector<bool> statementLines(bf::kLastLine + 2, false);
  std::vector<uint32_t> breakpoints = {On(bf::kLastLine)};
  EXPECT_FALSE(PlaceBreakpoints(breakpoints, statementLines));
  EXPECT_EQ(breakpoints, std::vector<uint32_t>{On(bf::kLastLine)});
}

}  // namespace
