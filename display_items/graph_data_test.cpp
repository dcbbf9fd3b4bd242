/*
 * Checks a graph's data side through its public calls alone, with no window behind it: ports are
 * added and removed by name and position, plots are created on the inputs, and cursor positions
 * are read back from the output "Cursors". Ports count from 1, while data sets and their places in
 * an input's list count from 0, so the expected numbers differ between the tests. The later tests
 * rest on ownership: the graph owns its inputs and sets, and a removed input must be let go by
 * both the sets and its producer.
 */
#include "display_items/graph_data.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <typeinfo>

#include "graph/3d_spectrogram.h"
#include "graph/cursor_pair.h"
#include "graph/param_data_set.h"
#include "graph/param_function.h"
#include "graph/plot_kind.h"
#include "graph/scatter_function.h"
#include "graph/spectrogram.h"
#include "graph/spectrum_data_set.h"
#include "graph/wave_data_set.h"
#include "graph/wave_function.h"
#include "graph/xy_data_set.h"
#include "graph/xy_function.h"

namespace {

// No window: the inputs' news goes nowhere.
constexpr platform::WindowHandle kNoWindow = 0;

// Add and remove calls answer 1 for done and 0 for refused, while the index calls give a position
// counted from 1. An empty list of names counts as done.
TEST(GraphPorts, NamesAreUniqueWithoutRegardToCase) {
  CGraphData data(kNoWindow, true);
  EXPECT_EQ(data.AddInput(L"X"), 1);
  EXPECT_EQ(data.AddInput(L"x"), 0);
  EXPECT_EQ(data.IndexOfInput(L"x"), 1);
  EXPECT_EQ(data.AddInputs({}), 1);
  const std::wstring names[] = {L"Y0", L"X", L"Y1"};
  EXPECT_EQ(data.AddInputs(names), 0);  // X is there: the others come all the same
  EXPECT_EQ(data.GetInputCount(), 3);
  EXPECT_EQ(data.IndexOfInput(L"y1"), 3);
  EXPECT_EQ(data.RemoveInputAt(0), 0);
  EXPECT_EQ(data.RemoveInputAt(4), 0);
  EXPECT_EQ(data.GetInputPort(4), nullptr);
  // Removal closes the gap: X, Y0, Y1 becomes X, Y1, so Y1 moves from position 3 to 2. Positions
  // held across a removal go stale.
  EXPECT_EQ(data.RemoveInput(L"y0"), 1);
  EXPECT_EQ(data.IndexOfInput(L"Y1"), 2);
}

// The output is looked up, and a duplicate refused, in another case than the one it was made with.
// Once "Level" is gone, position 2 is past the end and its removal answers 0.
TEST(GraphPorts, ANewGraphHasTheCursorsOutputOfTwentyZeros) {
  CGraphData data(kNoWindow, true);
  ASSERT_EQ(data.GetOutputCount(), 1);
  EXPECT_EQ(data.IndexOfOutput(L"cursors"), 1);
  const CShellData& value = data.GetOutputPort(1)->GetValue();
  EXPECT_EQ(value.GetType(), CShellData::TypeVector);
  ASSERT_EQ(value.GetRows(), 20);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(value.GetElement(i, 0), 0.0);
  EXPECT_EQ(data.AddOutput(L"CURSORS"), 0);
  EXPECT_EQ(data.AddOutput(L"Level"), 1);
  EXPECT_EQ(data.RemoveOutput(L"level"), 1);
  EXPECT_EQ(data.RemoveOutputAt(2), 0);
}

// The plot creators: which data set and function each kind makes and which
// inputs feed the set.
struct SPlotRow {
  const char* m_pszName;
  PlotType m_nType;
  const std::type_info& m_set;
  const std::type_info& m_function;
  // Whether the set must stand in the list of input X and of input Y after creation; false means
  // that the input feeds no set at all.
  bool m_bFedByX, m_bFedByY;
};
// GoogleTest finds this overload by the argument's namespace and prints the row's name in a
// failure instead of the raw bytes of the struct.
void PrintTo(const SPlotRow& row, std::ostream* os) { *os << row.m_pszName; }

class PlotCreation : public testing::TestWithParam<SPlotRow> {};

TEST_P(PlotCreation, MakesTheSetAndFunctionOfItsKind) {
  const SPlotRow& row = GetParam();
  CGraphData data(kNoWindow, true);
  const std::wstring names[] = {L"X", L"Y0"};
  data.AddInputs(names);
  CGraphInputPort* pX = data.GetInput(1);
  CGraphInputPort* pY = data.GetInput(2);
  const bool bReadsX = FindPlotKind(row.m_nType)->ReadsXInput();  // X first, as a GRAPH Y command gives them
  // A kind that reads the X input gets X first and Y second; another gets Y first and no second
  // input. Handing X to a kind that does not read it would register the set under the wrong input.
  const SNewPlot plot = data.CreatePlot(row.m_nType, L"Y0", bReadsX ? pX : pY, bReadsX ? pY : nullptr, {});
  ASSERT_NE(plot.m_pDataSet, nullptr);
  ASSERT_NE(plot.m_pFunction, nullptr);
  EXPECT_EQ(typeid(*plot.m_pDataSet), row.m_set);
  EXPECT_EQ(typeid(*plot.m_pFunction), row.m_function);
  EXPECT_EQ(plot.m_pDataSet->GetName(), L"Y0");
  EXPECT_EQ(data.FindFunction(L"y0"), plot.m_pFunction);
  // Data set indexes start at 0, unlike the port positions above.
  EXPECT_EQ(data.IndexOfDataSet(plot.m_pDataSet), 0);
  // True only if the input feeds exactly this one set. The null check comes first because an input
  // that feeds nothing has no list, rather than an empty one.
  auto feeds = [&](CGraphInputPort* pInput) {
    const std::vector<CDataSet*>* pSets = data.DataSetsFedBy(pInput);
    return pSets && pSets->size() == 1 && pSets->front() == plot.m_pDataSet;
  };
  EXPECT_EQ(feeds(pX), row.m_bFedByX);
  EXPECT_EQ(feeds(pY), row.m_bFedByY);
}

// The type_info objects live as long as the program, so the rows may hold references to them.
// Spectrogram and Waterfall share one data set type and differ in the function alone. The row
// names become parts of test names, so they must stay free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    GraphData, PlotCreation,
    testing::Values(SPlotRow{"XY", kXYPlot, typeid(CXYDataSet), typeid(CXYFunction), true, true},
                    SPlotRow{"Param", kParamPlot, typeid(CParamDataSet), typeid(CParamFunction), false, true},
                    SPlotRow{"Spectrogram", kSpectrogramPlot, typeid(CSpecDataSet), typeid(CSpectrogram), true, true},
                    SPlotRow{"Wave", kWavePlot, typeid(CWaveDataSet), typeid(CWaveFunction), false, true},
                    SPlotRow{"Scatter", kScatterPlot, typeid(CScatterDataSet), typeid(CScatterFunction), false, false},
                    SPlotRow{"Waterfall", kWaterfallPlot, typeid(CSpecDataSet), typeid(C3DSpectrogram), true, true}),
    [](const testing::TestParamInfo<SPlotRow>& row) { return std::string(row.param.m_pszName); });

TEST(GraphData, AnUnknownKindMakesNothing) {
  CGraphData data(kNoWindow, true);
  // The values just outside both ends of the kinds. The missing inputs are not the reason for the
  // refusal, since a plot may be created without them.
  for (const int32_t type : {-1, kWaterfallPlot + 1})
    EXPECT_EQ(data.CreatePlot(type, L"Y0", nullptr, nullptr, {}).m_pDataSet, nullptr) << type;
  EXPECT_TRUE(data.DataSets().empty());
}

// Sets are not shared between plots, even with equal names and inputs. The input lists both in
// creation order, and a search by name gives the earlier one.
TEST(GraphData, EachPlotOnTheSameInputsAddsItsOwnSet) {
  CGraphData data(kNoWindow, true);
  const std::wstring names[] = {L"X", L"Y0"};
  data.AddInputs(names);
  const SNewPlot first = data.CreatePlot(kXYPlot, L"Y0", data.GetInput(1), data.GetInput(2), {});
  const SNewPlot second = data.CreatePlot(kXYPlot, L"Y0", data.GetInput(1), data.GetInput(2), {});
  EXPECT_EQ(data.IndexOfDataSet(second.m_pDataSet), 1);
  EXPECT_EQ(*data.DataSetsFedBy(data.GetInput(1)), (std::vector<CDataSet*>{first.m_pDataSet, second.m_pDataSet}));
  EXPECT_EQ(data.AddDataSetForInput(data.GetInput(1), first.m_pDataSet), 0);  // already listed
  EXPECT_EQ(data.FindDataSet(L"Y0"), first.m_pDataSet);
}

// A removed input leaves neither its entry among the fed sets nor a set
// that still reads through its freed adapter.
TEST(GraphData, RemovingAnInputDetachesItsSets) {
  CGraphData data(kNoWindow, true);
  data.AddInput(L"Y0");
  const CGraphInputPort* pInput = data.GetInput(1);
  CDataSet* pSet = data.CreatePlot(kWavePlot, L"Y0", data.GetInput(1), nullptr, {}).m_pDataSet;
  auto* pWave = static_cast<CWaveDataSet*>(pSet);
  // The set reads through the adapter inside the input object, which is why removing the input has
  // to clear this pointer.
  ASSERT_EQ(pWave->GetSource(), &data.GetInput(1)->Source());
  ASSERT_EQ(data.RemoveInputAt(1), 1);
  EXPECT_EQ(data.DataSetsFedBy(pInput), nullptr);
  EXPECT_EQ(pWave->GetSource(), nullptr);
  EXPECT_EQ(data.DataSets().size(), 1u);  // the plot stays
}

// An input with a synchronous link refuses removal, but RemoveAllInputs (and
// so the graph's end) detaches it: its producer is not left waiting.
TEST(GraphData, RemoveAllInputsDetachesSynchronousLinks) {
  // The lambda returns void because the ASSERT macros leave their function by a plain return. The
  // link is made first and switched to synchronous afterwards.
  auto linkInput = [](CGraphData& data, CSPOut& producer) {
    data.AddInput(L"Y0");
    ASSERT_TRUE(data.GetInputPort(1)->Connect(&producer));
    ASSERT_TRUE(producer.SetSynchronous(true));
    ASSERT_TRUE(data.GetInputPort(1)->HasSyncLink());
  };
  // Declared outside the block so that the producers outlive both graphs: one is detached by
  // RemoveAllInputs, the other by the destructor of its graph.
  CSPOut removed, destroyed;
  {
    CGraphData data(kNoWindow, true);
    linkInput(data, removed);
    EXPECT_EQ(data.RemoveInputAt(1), 0);
    EXPECT_EQ(data.RemoveAllInputs(), 1);
    EXPECT_EQ(data.GetInputCount(), 0);
    CGraphData dying(kNoWindow, true);
    linkInput(dying, destroyed);
  }
  for (CSPOut* pProducer : {&removed, &destroyed}) {
    EXPECT_EQ(pProducer->GetFirstInput(), nullptr);
    // The writes run on their own thread so that a producer still waiting for a reader shows as a
    // status other than ready after ten seconds.
    auto write = std::async(std::launch::async, [pProducer] {
      for (int i = 0; i < 2; ++i) {
        pProducer->BeginWrite();
        pProducer->EndWrite();
      }
    });
    EXPECT_EQ(write.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  }
}

TEST(GraphData, CursorsShowTheDataSetOfTheFirstCursor) {
  CGraphData data(kNoWindow, true);
  CCursorPair pair(0, 10, -1, 1, 2, 0.5, 8, -0.5, 1, 0, 0, 0, 0, true);
  pair.Enable(true, true);
  data.PublishCursors(pair);
  const CShellData& value = data.GetOutputPort(1)->GetValue();
  EXPECT_EQ(value.GetElement(0, 0), 0.0);
  // Element 1 holds the data set of the first cursor, with -1 for none; the X positions of the two
  // cursors are in elements 5 and 10.
  EXPECT_EQ(value.GetElement(1, 0), -1.0);  // attached to no data set
  EXPECT_EQ(value.GetElement(4, 0), pair.GetStyle());
  EXPECT_DOUBLE_EQ(value.GetElement(5, 0), pair.First().GetX());
  EXPECT_DOUBLE_EQ(value.GetElement(10, 0), pair.Second().GetX());
}

// Cursors moved by the settings are written again; the last click stays
// for the macro to read, and cursors where the output says are not written.
TEST(GraphData, MovedCursorsAreWrittenAgainWithTheLastClick) {
  CGraphData data(kNoWindow, true);
  CCursorPair pair(0, 10, -1, 1, 2, 0.5, 8, -0.5, 1, 0, 0, 0, 0, true);
  pair.Enable(true, true);
  EXPECT_TRUE(data.CursorsMoved(pair));  // the output still holds zeros
  // Pixel 50 of 0 to 100 is halfway across and pixel 10 of 0 to 20 halfway down, so the click
  // lands in the middle of the ranges 0 to 10 and -1 to 1. That gives the 5 and 0 expected in
  // elements 15 and 16.
  pair.SetClickPoint({0, 0, 101, 21}, {50, 10}, 1);
  data.PublishCursors(pair);
  EXPECT_FALSE(data.CursorsMoved(pair));
  // The first cursor goes to X = 4, which the output does not show until RefreshCursors writes it
  // to element 5.
  pair.DragCursorTo(1, 4, 0);
  EXPECT_TRUE(data.CursorsMoved(pair));
  data.RefreshCursors(pair);
  EXPECT_FALSE(data.CursorsMoved(pair));
  const CShellData& value = data.GetOutputPort(1)->GetValue();
  EXPECT_EQ(value.GetElement(5, 0), 4.0);
  EXPECT_EQ(value.GetElement(2, 0), 1.0);
  EXPECT_EQ(value.GetElement(15, 0), 5.0);
  EXPECT_EQ(value.GetElement(16, 0), 0.0);
}

}  // namespace
