/*
 * Checks the table of plot kinds as a whole, then that a kind ignores a foreign record. The first
 * test goes through each listed kind and compares its record, its objects and its flags with its
 * type, so a new kind must fit these rules or change them here. The second applies two records in
 * turn to the same objects.
 */
#include "graph/plot_kind.h"

#include <gtest/gtest.h>

#include <set>

#include "graph/graph_settings.h"

namespace plot_kind_test {

TEST(PlotKinds, EachTypeHasOneKindThatMakesItsOwnRecordAndObjects) {
  std::set<int32_t> types;
  for (const CPlotKind* kind : PlotKinds()) {
    SCOPED_TRACE(kind->Type());
    // The insertion reports false for a type already seen, which catches two kinds sharing one.
    EXPECT_TRUE(types.insert(kind->Type()).second);
    EXPECT_EQ(FindPlotKind(kind->Type()), kind);
    EXPECT_EQ(kind->MakeParams(L"Y0", 1)->GetType(), kind->Type());
    const SPlotObjects objects = kind->MakeObjects(L"Y0", nullptr, nullptr, {}, true);
    // Stops the test here if either is missing, as the next line dereferences the set.
    ASSERT_TRUE(objects.set && objects.function);
    EXPECT_EQ(objects.set->GetName(), L"Y0");
    EXPECT_EQ(objects.palette != nullptr, kind->Type() == kSpectrogramPlot);
    // XY plots, spectrograms and waterfalls take the input "X" first.
    EXPECT_EQ(kind->ReadsXInput(), objects.inputs == 2);
    EXPECT_EQ(kind->PaintsDirect(), kind->Type() == kSpectrogramPlot);
    EXPECT_EQ(kind->NeedsWaterfallLayout(), kind->Type() == kWaterfallPlot);
  }
  EXPECT_EQ(types.size(), 6u);
  EXPECT_EQ(FindPlotKind(6), nullptr);
}

// A record of another kind, as a shell could leave under a plot's name,
// leaves the objects as they were.
TEST(PlotKinds, ALookOfAnotherKindLeavesTheObjects) {
  const CPlotKind& param = *FindPlotKind(kParamPlot);
  const SPlotObjects objects = param.MakeObjects(L"Y0", nullptr, nullptr, {}, true);
  const SSPGraphSettings settings(true);
  auto wave = MakeFunctionParams(kWavePlot, L"Y0", 1);
  // The foreign record is made active so that applying it by mistake would show in the set's
  // state.
  wave->m_bActive = true;
  param.ApplyLook(settings, *wave, objects.function.get(), objects.set.get());
  EXPECT_FALSE(objects.set->IsActive());
  auto own = MakeFunctionParams(kParamPlot, L"Y0", 1);
  own->m_bActive = true;
  param.ApplyLook(settings, *own, objects.function.get(), objects.set.get());
  EXPECT_TRUE(objects.set->IsActive());
}

}  // namespace plot_kind_test
