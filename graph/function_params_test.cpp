/*
 * Checks that plot records copy, clone and report changes as their users expect. Most cases build
 * two equal records, alter the source, assign it and compare the exact change bits, so a bit too
 * many fails as surely as one too few. The first case walks through the plot types by number and
 * relies on Edited to give each kind a difference of its own.
 */
#include "graph/function_params.h"

#include <gtest/gtest.h>

#include "graph/plot_kind.h"

namespace {

// A record of each kind with every own field moved off its initial value.
std::unique_ptr<SSPFunctionParams> Edited(int32_t type) {
  // Name and view equal those of the record the test assigns to, so the differences come from the
  // edits below.
  auto record = MakeFunctionParams(type, L"Y1", 2);
  record->m_bActive = true;
  record->m_nTag = 7;
  if (auto* xy = dynamic_cast<SSPXYFunctionParams*>(record.get())) {
    xy->m_dGapValue = -1;
    xy->m_lpPen.color = 0x123456;
  } else if (auto* param = dynamic_cast<SSPParamFunctionParams*>(record.get())) {
    param->m_nStyle = 2;
    param->m_crPrint = 0x10;
  } else if (auto* spectrogram = dynamic_cast<SSPSpectrogramParams*>(record.get())) {
    spectrogram->m_nOption = 3;
    // Entry 15 is the last within the default count of 16; an edit at 16 would be passed over by
    // the assignment.
    spectrogram->m_crColors[15] = 0x22;
  } else if (auto* wave = dynamic_cast<SSPWaveFunctionParams*>(record.get())) {
    wave->m_bWrap = true;
    wave->m_nDrawMode = 1;
  } else if (auto* scatter = dynamic_cast<SSPScatterFunctionParams*>(record.get())) {
    scatter->m_nSymbol = 4;
  } else if (auto* waterfall = dynamic_cast<SSPWaterfallParams*>(record.get())) {
    waterfall->m_crFourth = 0x99;
  }
  return record;
}

TEST(FunctionParams, EachKindClonesAndAssignsItsOwnFields) {
  for (int32_t type = kXYPlot; type <= kWaterfallPlot; ++type) {
    const auto edited = Edited(type);
    ASSERT_EQ(edited->GetType(), type);
    const auto clone = edited->Clone();
    EXPECT_EQ(clone->GetType(), type);
    // A new record with initial values, so this assignment has to find the edits.
    auto fresh = MakeFunctionParams(type, L"Y1", 2);
    fresh->AssignParams(*edited);
    // The waterfall kind marks its bit on every assignment, so it is expected even when the
    // records are equal.
    const uint32_t waterfall = type == kWaterfallPlot ? uint32_t{kChangedWaterfall} : 0u;
    EXPECT_EQ(fresh->ChangeBits(), kChangedAny | waterfall) << type;
    // Now equal: a second assignment and one from the clone find nothing new.
    fresh->AssignParams(*edited);
    EXPECT_EQ(fresh->ChangeBits(), waterfall) << type;
    // The clone has to equal its source in each compared field, or kChangedAny would show up here.
    fresh->AssignParams(*clone);
    EXPECT_EQ(fresh->ChangeBits(), waterfall) << type;
  }
  // One past the last type and one before the first: neither makes a record.
  EXPECT_EQ(MakeFunctionParams(6, L"Y0", 1), nullptr);
  EXPECT_EQ(MakeFunctionParams(-1, L"Y0", 1), nullptr);
}

TEST(FunctionParams, CloneKeepsTheChangeBits) {
  SSPXYFunctionParams record(L"Y0", 1);
  SSPXYFunctionParams source(L"Y0", 1);
  source.m_nStyle = 1;
  record.AssignParams(source);
  // The clone is a fresh object that was never assigned to, so its bits can only have come with
  // the copy.
  EXPECT_EQ(record.Clone()->ChangeBits(), kChangedAny);
}

TEST(FunctionParams, BaseFieldsAndTheItemFlag) {
  SSPWaveFunctionParams record(L"Y0", 1), source(L"Y0", 1);
  source.m_bItemChanged = true;
  record.AssignParams(source);
  EXPECT_EQ(record.ChangeBits(), kChangedAny | kChangedRepaint);
  source.m_nView = 3;
  source.m_strName = L"y0";  // names compare with case
  record.AssignParams(source);
  // The item flag is equal by now, so kChangedRepaint from the first assignment must be gone.
  EXPECT_EQ(record.ChangeBits(), kChangedAny);
  EXPECT_EQ(record.m_strName, L"y0");
}

TEST(FunctionParams, AnotherKindAssignsOnlyTheCommonFields) {
  SSPXYFunctionParams record(L"Y0", 1);
  SSPScatterFunctionParams source(L"Y3", 4);
  source.m_lpPen.color = 0x1;
  record.AssignParams(source);
  EXPECT_EQ(record.m_strName, L"Y3");
  EXPECT_EQ(record.m_nView, 4);
  // The white pen is the initial one: the source's pen belongs to another kind and is left out,
  // although both fields share a name.
  EXPECT_EQ(record.m_lpPen.color, platform::Rgb(255, 255, 255));
  EXPECT_EQ(record.ChangeBits(), kChangedAny);
}

TEST(FunctionParams, SelfAssignmentKeepsTheChangeBits) {
  SSPWaterfallParams record(L"Y0", 1), source(L"Y0", 1);
  source.m_nDepth = 50;
  record.AssignParams(source);
  EXPECT_EQ(record.ChangeBits(), kChangedAny | kChangedLayout | kChangedWaterfall);
  // Without the early return this would find no differences and leave only kChangedWaterfall.
  record.AssignParams(record);
  EXPECT_EQ(record.ChangeBits(), kChangedAny | kChangedLayout | kChangedWaterfall);
}

TEST(FunctionParams, SpectrogramCountsOnlyItsColours) {
  SSPSpectrogramParams record(L"Y0", 1), source(L"Y0", 1);
  EXPECT_EQ(record.m_crColors[0], 0u);
  EXPECT_EQ(record.m_crColors[15], platform::Rgb(224, 252, 180));
  EXPECT_EQ(record.m_crPrintColors[0], platform::Rgb(255, 255, 255));
  source.m_crColors[16] = 0x777;  // beyond the 16 in use
  source.m_crPrintColors[200] = 0x777;
  record.AssignParams(source);
  // The differing entries 16 and 200 lie past both counts, so they neither raise a bit nor get
  // copied.
  EXPECT_EQ(record.ChangeBits(), 0u);
  EXPECT_EQ(record.m_crColors[16], 0u);

  source.m_nColors = 17;
  record.AssignParams(source);
  EXPECT_EQ(record.m_nColors, 17);
  // Raising the count to 17 brings entry 16 into the compared part, and its value arrives in the
  // same assignment.
  EXPECT_EQ(record.m_crColors[16], 0x777u);
  EXPECT_EQ(record.m_crPrintColors[200], 0u);

  // Each table has its own count: a longer screen table copies no printer colour.
  source.m_nColors = 201;
  record.AssignParams(source);
  EXPECT_EQ(record.m_nPrintColors, 16);
  EXPECT_EQ(record.m_crPrintColors[200], 0u);

  // Counts written by a shell beyond the tables stay inside them.
  for (int32_t count : {100000, -5}) {
    source.m_nColors = source.m_nPrintColors = count;
    source.m_crPrintColors[255] = 0x5;
    record.AssignParams(source);
    EXPECT_EQ(record.m_nColors, count);
    EXPECT_EQ(record.m_nPrintColors, count);
    // 100000 is limited to 256, so the last entry, 255, is copied; -5 is limited to 0 and nothing
    // is.
    EXPECT_EQ(record.m_crPrintColors[255], count > 0 ? 0x5u : 0u);
    // Clears the entry on both sides, so that the pass with -5 cannot succeed on what the first
    // pass copied.
    source.m_crPrintColors[255] = 0;
    record.m_crPrintColors[255] = 0;
  }
}

}  // namespace
