/*
 * Checks what happens when one graph settings record is assigned to another: which values arrive,
 * which change bits are left behind and what the target keeps for itself. Two parameterized suites
 * run a single test body over tables with one field per row, one comparing the change bits and the
 * other the fields. The usual path is to take a default record, copy it, edit the copy, assign it
 * back and read ChangeBits(). The copy has to be made once the first record is complete, so that
 * the edit is the only difference. The plain tests cover the list of functions, the defaults, the
 * zoom and the queries about views and sides. Tests share only constant tables and build their own
 * records.
 */
#include "graph/graph_settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// Changes to the look of a view appear in many rows below, alone or joined with other groups, so
// the group has a short name here.
constexpr uint32_t kLook = kChangedViewLook;
// An axis's placements, unit switch and minor intervals.
constexpr uint32_t kAxisGroups = kChangedLayout | kChangedLabels | kChangedScales | kLook;

// Hands the caller a record of its own, which still carries the marks of a first application.
// Assigning another record to it replaces those marks, so the tests can compare the bits exactly
// without clearing them first.
std::unique_ptr<SSPGraphSettings> Defaults(bool zoomable = true) {
  auto settings = std::make_unique<SSPGraphSettings>(zoomable);
  settings->SetDefaultAppearance();
  return settings;
}

// One row of the table: an edit made on a copy, and the groups it has to mark when the copy is
// assigned back. kChangedAny is left out of the bits because the test adds it, so a row with 0
// still expects a change to be noticed, only without a particular group.
struct ChangeCase {
  const char* name;
  std::function<void(SSPGraphSettings&)> edit;
  uint32_t bits;
};

// GoogleTest finds this through the namespace of its argument and prints the name for a failing
// case; without it the report would show the raw bytes of the struct.
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class AssignChangeBits : public testing::TestWithParam<ChangeCase> {};

TEST_P(AssignChangeBits, LeaveExactlyTheGroupsOfTheField) {
  auto current = Defaults();
  // The row FunctionField edits m_functions[0], so the record needs at least one function before
  // it is copied.
  current->m_functions.push_back(std::make_unique<SSPXYFunctionParams>(L"Y0", 1));
  // The copy has to own its function. If both records shared it, the edit in FunctionField would
  // change them together and the assignment would find no difference.
  SSPGraphSettings edit(*current);
  GetParam().edit(edit);
  current->Assign(edit);
  // An exact comparison, so a group marked without need fails as well as one forgotten. For Margin
  // the expected value is kChangedLayout | kChangedAny.
  EXPECT_EQ(current->ChangeBits(), GetParam().bits | kChangedAny);
  // The fields are now equal: assigning again finds nothing.
  current->Assign(edit);
  // Zero here also shows that an assignment replaces the bits of the one before. If they were
  // gathered up, those of the first assignment would still be set.
  EXPECT_EQ(current->ChangeBits(), 0u);
}

// Each group of the appearance marks the change groups of all its fields.
const ChangeCase kChangeCases[] = {
    {"FrameBack", [](SSPGraphSettings& s) { s.m_appearance.m_frameBack.screen = 5; }, kChangedFrames},
    {"FrameBackPrint", [](SSPGraphSettings& s) { s.m_appearance.m_frameBack.print = 5; }, kChangedFrames},
    {"ViewBack", [](SSPGraphSettings& s) { s.m_appearance.m_viewBack.print = 5; }, kLook},
    {"Margin", [](SSPGraphSettings& s) { s.m_appearance.m_margins.nSide = 4; }, kChangedLayout},
    {"TitleShown", [](SSPGraphSettings& s) { s.m_appearance.m_title.bShown = 1; }, kChangedLayout},
    {"TitleText", [](SSPGraphSettings& s) { s.m_strTitle = L"a\nb"; }, 0},
    {"TitleFont", [](SSPGraphSettings& s) { s.m_appearance.m_title.font.weight = 700; }, kChangedLayout},
    {"LegendColour", [](SSPGraphSettings& s) { s.m_appearance.m_legend.colors.screen = 5; }, kChangedLayout},
    {"AxisTitleColour", [](SSPGraphSettings& s) { s.m_appearance.m_axisTitles.colors.print = 5; }, kChangedLayout},
    {"AxisTitleSide", [](SSPGraphSettings& s) { s.m_appearance.m_axes[kAxisZ].nTitleSide = 16; }, kAxisGroups},
    {"LabelSide", [](SSPGraphSettings& s) { s.m_appearance.m_axes[kAxisY].nLabelSide = 2; }, kAxisGroups},
    {"UnitShown", [](SSPGraphSettings& s) { s.m_appearance.m_axes[kAxisX].bUnit = 0; }, kAxisGroups},
    {"Unit", [](SSPGraphSettings& s) { s.m_axes[kAxisX].strUnit = L"s"; }, kLook},
    {"LabelColour", [](SSPGraphSettings& s) { s.m_appearance.m_labels.colors.screen = 5; },
     kChangedLayout | kChangedLabels},
    {"LabelPrintColour", [](SSPGraphSettings& s) { s.m_appearance.m_labels.colors.print = 5; },
     kChangedLayout | kChangedLabels},
    {"Logarithmic", [](SSPGraphSettings& s) { s.m_bXLogarithmic = true; }, kLook},
    {"ScaleSide", [](SSPGraphSettings& s) { s.m_appearance.m_axes[kAxisX].nScaleSide = 1; }, kAxisGroups},
    {"SubTicks", [](SSPGraphSettings& s) { s.m_appearance.m_axes[kAxisZ].nSubTicks = 2; }, kAxisGroups},
    {"ScalePen", [](SSPGraphSettings& s) { s.m_appearance.m_scales.pen.width = 2; }, kChangedLayout | kChangedScales},
    {"UserLabels", [](SSPGraphSettings& s) { s.m_axes[kAxisY].labels.texts = {L"a"}; }, kChangedLabels},
    {"UserTicks", [](SSPGraphSettings& s) { s.m_axes[kAxisZ].minorTicks.SetValues(0, 1, {0.5}); }, kChangedScales},
    {"GridMask", [](SSPGraphSettings& s) { s.m_appearance.m_grid.nMask = 1; }, kChangedGrids},
    {"GridPrintColour", [](SSPGraphSettings& s) { s.m_appearance.m_grid.crPrint = 5; }, kChangedGrids},
    {"GridValues", [](SSPGraphSettings& s) { s.m_axes[kAxisY].minorGrid.SetValues(0, 1, {0.5}); }, kChangedGrids},
    {"Depth", [](SSPGraphSettings& s) { s.m_dDepthX = -0.5; }, kChangedLayout | kChangedLabels | kChangedScales},
    {"Segments", [](SSPGraphSettings& s) { s.m_appearance.m_segments.font.height = 90; }, kChangedSegments},
    {"SegmentLanes", [](SSPGraphSettings& s) { s.m_appearance.m_segments.bLanes = 0; }, kChangedSegments},
    {"Markers", [](SSPGraphSettings& s) { s.m_appearance.m_markers.bShown = 1; }, kChangedMarkers},
    {"ViewFont", [](SSPGraphSettings& s) { s.m_appearance.m_viewTexts.font.italic = true; }, kLook},
    {"ViewText", [](SSPGraphSettings& s) { s.m_appearance.m_viewTexts.colors[2].print = 5; }, kLook},
    {"RangeEnd", [](SSPGraphSettings& s) { s.m_axes[kAxisY].range.dMax = 2; }, kChangedRepaint | kChangedRanges},
    {"Inverted", [](SSPGraphSettings& s) { s.m_axes[kAxisX].range.bInverted = true; }, kChangedRanges},
    {"Format", [](SSPGraphSettings& s) { s.m_axes[kAxisY].range.strFormat = L"%g"; }, kChangedLabels},
    {"ZUsed", [](SSPGraphSettings& s) { s.m_bZUsed = true; }, kChangedRanges},
    {"Overview", [](SSPGraphSettings& s) { s.m_bOverview = true; }, kChangedRepaint | kChangedRanges},
    {"Rotation", [](SSPGraphSettings& s) { s.m_nRotation = 90; },
     kChangedLayout | kChangedCursors | kChangedRanges},
    {"Mirror", [](SSPGraphSettings& s) { s.m_nMirror = 1; }, kChangedCursors | kChangedRanges},
    {"ViewMask", [](SSPGraphSettings& s) { s.m_nViewMask = 3; }, kChangedLayout | kChangedViews},
    {"ViewGap", [](SSPGraphSettings& s) { s.m_nViewGap = 0; }, kChangedLayout},
    {"CursorEnable", [](SSPGraphSettings& s) { s.m_bCursor2 = 1; }, kChangedCursors | kLook},
    {"CursorDataSet", [](SSPGraphSettings& s) { s.m_nCursorDataSet = 0; }, kChangedCursors},
    {"CursorLink", [](SSPGraphSettings& s) { s.m_bCursorLink = 0; }, kChangedCursors},
    {"CursorValues", [](SSPGraphSettings& s) { s.m_bCursorValues = 0; }, kLook},
    {"CursorColour", [](SSPGraphSettings& s) { s.m_crCursorActive = 5; }, kChangedCursors | kLook},
    {"CursorPrintColour", [](SSPGraphSettings& s) { s.m_crCursorActivePrint = 5; }, kLook},
    {"PlayCursor", [](SSPGraphSettings& s) { s.m_bPlayCursorAtY = 1; }, kLook},
    {"SelectMode", [](SSPGraphSettings& s) { s.m_nSelectMode = 2; }, kLook},
    {"FunctionField", [](SSPGraphSettings& s) { s.m_functions[0]->m_bActive = true; }, 0},
};

// The row's name becomes the last part of the test's name. GoogleTest wants these names unique
// within the suite and made of letters, digits and underscores, which a new row has to respect.
INSTANTIATE_TEST_SUITE_P(Fields, AssignChangeBits, testing::ValuesIn(kChangeCases),
                         [](const testing::TestParamInfo<ChangeCase>& c) { return c.param.name; });

// One field of the assignment, given a value that no field of its type has
// by default.
struct FieldCase {
  // A string of its own and not a pointer, because EveryField() puts the names of the axis rows
  // together at run time and a pointer into such a temporary would dangle.
  std::string name;
  // Writes through SGraphFields, the part of the record that the copy test compares.
  std::function<void(SGraphFields&)> write;
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

using F = SGraphFields;
// Apart from the flags of type bool, each row writes a number of its own. That exposes a mix-up
// between fields of one type: if m_nViewMask, written as 219, were copied into m_nViewGap, both
// fields would differ from the source. A new field needs a row here with an unused number, or
// nothing checks that it is copied.
const FieldCase kRecordFields[] = {
    {"FrameBack", [](F& f) { f.m_appearance.m_frameBack.screen = 201; }},
    {"ViewBack", [](F& f) { f.m_appearance.m_viewBack.screen = 202; }},
    {"Margins", [](F& f) { f.m_appearance.m_margins.nTop = 203; }},
    {"TitleLook", [](F& f) { f.m_appearance.m_title.bShown = 204; }},
    {"Legend", [](F& f) { f.m_appearance.m_legend.bShown = 205; }},
    {"AxisTitles", [](F& f) { f.m_appearance.m_axisTitles.colors.screen = 206; }},
    {"LabelLook", [](F& f) { f.m_appearance.m_labels.colors.screen = 207; }},
    {"ScaleLook", [](F& f) { f.m_appearance.m_scales.crPrint = 208; }},
    {"GridLook", [](F& f) { f.m_appearance.m_grid.crPrint = 209; }},
    {"SegmentLook", [](F& f) { f.m_appearance.m_segments.bShown = 210; }},
    {"MarkerLook", [](F& f) { f.m_appearance.m_markers.bShown = 211; }},
    {"ViewTexts", [](F& f) { f.m_appearance.m_viewTexts.colors[0].screen = 212; }},
    {"AxisLook", [](F& f) { f.m_appearance.m_axes[kAxisZ].nSubTicks = 213; }},
    {"Title", [](F& f) { f.m_strTitle = L"title 214"; }},
    {"XLogarithmic", [](F& f) { f.m_bXLogarithmic = true; }},
    {"DepthX", [](F& f) { f.m_dDepthX = 0.215; }},
    {"DepthY", [](F& f) { f.m_dDepthY = 0.216; }},
    {"ZUsed", [](F& f) { f.m_bZUsed = true; }},
    {"Overview", [](F& f) { f.m_bOverview = true; }},
    {"Rotation", [](F& f) { f.m_nRotation = 217; }},
    {"Mirror", [](F& f) { f.m_nMirror = 218; }},
    {"ViewMask", [](F& f) { f.m_nViewMask = 219; }},
    {"ViewGap", [](F& f) { f.m_nViewGap = 220; }},
    {"Cursor1", [](F& f) { f.m_bCursor1 = 221; }},
    {"Cursor2", [](F& f) { f.m_bCursor2 = 222; }},
    {"CursorStyle", [](F& f) { f.m_nCursorStyle = 223; }},
    {"CursorOption", [](F& f) { f.m_bCursorOption = 224; }},
    {"CursorDataSet", [](F& f) { f.m_nCursorDataSet = 225; }},
    {"CursorLink", [](F& f) { f.m_bCursorLink = 226; }},
    {"CursorValues", [](F& f) { f.m_bCursorValues = 227; }},
    {"CursorColour", [](F& f) { f.m_crCursor = 228; }},
    {"CursorPrint", [](F& f) { f.m_crCursorPrint = 229; }},
    {"CursorActive", [](F& f) { f.m_crCursorActive = 230; }},
    {"CursorActivePrint", [](F& f) { f.m_crCursorActivePrint = 231; }},
    {"CursorClamp", [](F& f) { f.m_nCursorClamp = 232; }},
    {"PlayCursorStyle", [](F& f) { f.m_nPlayCursorStyle = 233; }},
    {"PlayCursorColour", [](F& f) { f.m_crPlayCursor = 234; }},
    {"PlayCursorAtY", [](F& f) { f.m_bPlayCursorAtY = 235; }},
    {"SelectMode", [](F& f) { f.m_nSelectMode = 236; }},
};

// Each axis has these.
const std::pair<const char*, std::function<void(SAxisSettings&)>> kAxisFields[] = {
    {"Title", [](SAxisSettings& a) { a.strTitle = L"axis 240"; }},
    {"Unit", [](SAxisSettings& a) { a.strUnit = L"unit 241"; }},
    {"Labels", [](SAxisSettings& a) { a.labels.texts = {L"label 242"}; }},
    {"MajorTicks", [](SAxisSettings& a) { a.majorTicks.SetValues(0, 1, {0.243}); }},
    {"MinorTicks", [](SAxisSettings& a) { a.minorTicks.SetValues(0, 1, {0.244}); }},
    {"MajorGrid", [](SAxisSettings& a) { a.majorGrid.SetValues(0, 1, {0.245}); }},
    {"MinorGrid", [](SAxisSettings& a) { a.minorGrid.SetValues(0, 1, {0.246}); }},
    {"Min", [](SAxisSettings& a) { a.range.dMin = 0.247; }},
    {"Max", [](SAxisSettings& a) { a.range.dMax = 0.248; }},
    {"Inverted", [](SAxisSettings& a) { a.range.bInverted = true; }},
    {"Format", [](SAxisSettings& a) { a.range.strFormat = L"%249g"; }},
};

// Joins the rows of the record with those of an axis, repeated for each axis, so that a copy from
// one axis into another is caught too.
std::vector<FieldCase> EveryField() {
  std::vector<FieldCase> fields(std::begin(kRecordFields), std::end(kRecordFields));
  // The axis index picks its letter from "XYZ", so the row Title becomes XTitle for index 0 and
  // stays distinct from the record's own Title. The lambda captures by value because it runs long
  // after the loop variable has gone.
  for (AxisIndex axis : kEveryAxis)
    for (const auto& [name, write] : kAxisFields)
      fields.push_back({std::string("XYZ").substr(axis, 1) + name, [axis, write](F& f) { write(f.m_axes[axis]); }});
  return fields;
}

// The assignment copies each field into itself: a field copied into
// another, or left out, leaves the copy unlike its source.
class AssignCopies : public testing::TestWithParam<FieldCase> {};

// Source and target both start from the defaults and differ in the one written field, so after the
// assignment any inequality comes from the way that field was copied.
TEST_P(AssignCopies, TheFieldIntoItselfAndNothingElse) {
  auto source = Defaults();
  GetParam().write(*source);
  auto current = Defaults();
  // Guards the row itself: if it wrote the default value, the check after the assignment would
  // hold even with the field left out of the copy. The casts choose the comparison of
  // SGraphFields, so nothing that SSPGraphSettings adds to it takes part.
  ASSERT_FALSE(static_cast<SGraphFields&>(*current) == *source);
  current->Assign(*source);
  EXPECT_TRUE(static_cast<SGraphFields&>(*current) == *source);
}

// ValuesIn keeps its own copy of the rows, so the temporary vector may go. The prefix Fields can
// be used again because it belongs to another suite.
INSTANTIATE_TEST_SUITE_P(Fields, AssignCopies, testing::ValuesIn(EveryField()),
                         [](const testing::TestParamInfo<FieldCase>& c) { return c.param.name; });

// A waterfall marks kChangedWaterfall whenever it is assigned, even from an equal one. Y0 and Y3
// are there to show that other kinds of plot add nothing.
TEST(GraphSettings, IdenticalRecordLeavesNothingButWaterfallAssignments) {
  auto current = Defaults();
  current->m_functions.push_back(std::make_unique<SSPXYFunctionParams>(L"Y0", 1));
  current->m_functions.push_back(std::make_unique<SSPWaterfallParams>(L"Y1", 2));
  current->m_functions.push_back(std::make_unique<SSPWaterfallParams>(L"Y2", 3));
  current->m_functions.push_back(std::make_unique<SSPSpectrogramParams>(L"Y3", 4));
  SSPGraphSettings same(*current);
  current->Assign(same);
  // kChangedAny is missing on purpose: no field differed, so this bit alone must not be read as an
  // edit.
  EXPECT_EQ(current->ChangeBits(), kChangedWaterfall);
  EXPECT_EQ(current->m_functions[1]->ChangeBits(), kChangedWaterfall);
  EXPECT_EQ(current->m_functions[0]->ChangeBits(), 0u);

  // The list holds pointers to the base type, and the depth belongs to the waterfall. Slot 2 is
  // Y2, created above as a waterfall, so the cast succeeds.
  auto* waterfall = dynamic_cast<SSPWaterfallParams*>(same.m_functions[2].get());
  waterfall->m_nDepth = 3;
  current->Assign(same);
  // The bits of the single functions are gathered into those of the record: the new depth of Y2
  // brings kChangedAny and kChangedLayout, on top of the mark that the waterfalls leave anyway.
  EXPECT_EQ(current->ChangeBits(), kChangedAny | kChangedLayout | kChangedWaterfall);

  // The waterfalls have to be taken out of the current record itself, before the copy. Assigning a
  // shorter record would not remove them, since functions missing from the source are kept. Only
  // Y0 is left.
  current->m_functions.resize(1);
  SSPGraphSettings withoutWaterfall(*current);
  current->Assign(withoutWaterfall);
  EXPECT_EQ(current->ChangeBits(), 0u);
}

// Assigning an equal but separate record would leave 0. A record assigned to itself keeps its
// marks, so a first application that is still pending is not lost.
TEST(GraphSettings, SelfAssignmentChangesNothing) {
  auto current = Defaults();
  current->Assign(*current);
  EXPECT_EQ(current->ChangeBits(), kFirstApplication);
}

// labels.format is the exception among the fields: the target keeps its own, and a difference is
// not counted. It is not the same as range.strFormat, whose change marks kChangedLabels in the
// table above. For this reason no row of the copy test writes labels.format.
TEST(GraphSettings, LabelFormatOfTheTargetStaysAndCountsNoChange) {
  auto current = Defaults();
  current->m_axes[kAxisX].labels.format = L"%0.3f";
  SSPGraphSettings edit(*current);
  edit.m_axes[kAxisX].labels.format = L"%g";
  current->Assign(edit);
  EXPECT_EQ(current->ChangeBits(), 0u);
  EXPECT_EQ(current->m_axes[kAxisX].labels.format, L"%0.3f");
}

// The lists are matched by name, not by position. Here the current record has Y0 and Y1 and the
// edit has y0 and Y2; the result is y0, Y1, Y2, with the new function at the end.
TEST(GraphSettings, MergeAssignsByNameAppendsNewAndKeepsMissing) {
  auto current = Defaults();
  current->m_functions.push_back(std::make_unique<SSPXYFunctionParams>(L"Y0", 1));
  current->m_functions.push_back(std::make_unique<SSPWaveFunctionParams>(L"Y1", 1));
  SSPGraphSettings edit(*current);
  edit.m_functions.erase(edit.m_functions.begin() + 1);  // Y1 missing from the edit
  edit.m_functions[0]->m_strName = L"y0";                // found ignoring case
  edit.m_functions[0]->m_nView = 2;
  auto added = std::make_unique<SSPParamFunctionParams>(L"Y2", 3);
  // Gives the new function a mark that nothing else in this test causes, so that it can be
  // recognised in the record's bits at the end. Renaming y0 and moving it to view 2 adds no more
  // than kChangedAny.
  added->MarkChanged(kChangedRepaint);
  edit.m_functions.push_back(std::move(added));
  // Remembered before the assignment to prove that the object survives it. Appending may move the
  // vector's slots, but not the functions they own, so a pointer to one stays valid.
  const SSPFunctionParams* y0 = current->m_functions[0].get();

  current->Assign(edit);
  ASSERT_EQ(current->m_functions.size(), 3u);
  EXPECT_EQ(current->m_functions[0].get(), y0);  // assigned in place
  EXPECT_EQ(y0->m_strName, L"y0");
  EXPECT_EQ(y0->m_nView, 2);
  EXPECT_EQ(current->m_functions[1]->m_strName, L"Y1");
  EXPECT_EQ(current->m_functions[2]->GetType(), kParamPlot);
  EXPECT_EQ(current->m_functions[2]->m_nView, 3);
  // Y2 stands at index 1 in the edit and at index 2 in the result. The two records must own
  // separate objects, since each deletes its functions with its unique_ptr.
  EXPECT_NE(current->m_functions[2].get(), edit.m_functions[1].get());  // a clone
  // The clone brings its own change bits with it.
  EXPECT_EQ(current->ChangeBits(), kChangedAny | kChangedRepaint);
}

// Null slots may stand on either side of an assignment. The target keeps the one it has, and those
// of the source are not appended.
TEST(GraphSettings, EmptyFunctionSlotsAreSkipped) {
  auto current = Defaults();
  current->m_functions.push_back(nullptr);
  SSPGraphSettings edit(*current);
  edit.m_functions.push_back(nullptr);
  edit.m_functions.push_back(std::make_unique<SSPXYFunctionParams>(L"Y0", 1));
  current->Assign(edit);
  // The null already there and the new Y0. A null taken over from the edit would make the list
  // longer and move Y0 away from index 1.
  ASSERT_EQ(current->m_functions.size(), 2u);
  // The search has to pass the null in slot 0 before it reaches Y0.
  EXPECT_EQ(current->FindFunctionParams(L"Y0"), current->m_functions[1].get());
}

TEST(GraphSettings, FindIgnoresCaseAndReturnsTheFirst) {
  SSPGraphSettings settings(false);
  settings.m_functions.push_back(std::make_unique<SSPXYFunctionParams>(L"Y0", 1));
  // The same name in another case and on another type of plot; only its place in the list decides
  // that the search never returns it.
  settings.m_functions.push_back(std::make_unique<SSPWaveFunctionParams>(L"y0", 2));
  settings.m_functions.push_back(std::make_unique<SSPScatterFunctionParams>(L"Y10", 3));
  EXPECT_EQ(settings.FindFunctionParams(L"y0"), settings.m_functions[0].get());
  EXPECT_EQ(settings.FindFunctionParams(L"y10"), settings.m_functions[2].get());
  // Y1 is the beginning of Y10, so this fails if names are compared only up to the length of the
  // one sought.
  EXPECT_EQ(settings.FindFunctionParams(L"Y1"), nullptr);
  EXPECT_EQ(settings.FindFunctionParams(L""), nullptr);
}

TEST(GraphSettings, ACopyTakesTheZoomableFlagOfItsSource) {
  auto current = Defaults(false);
  current->m_functions.push_back(std::make_unique<SSPSpectrogramParams>(L"Y0", 1));
  // A record that is not zoomable starts with the overview on, whereas a zoomable one starts with
  // it off.
  EXPECT_TRUE(current->m_bOverview);
  SSPGraphSettings copy(*current);
  EXPECT_FALSE(copy.IsZoomable());
  EXPECT_TRUE(copy.m_bOverview);
  ASSERT_EQ(copy.m_functions.size(), 1u);
  // The copied function keeps its derived type, although the list only knows the base.
  EXPECT_EQ(copy.m_functions[0]->GetType(), kSpectrogramPlot);
}

TEST(GraphSettings, DefaultsMarkTheFirstApplication) {
  auto settings = Defaults();
  // A new record has to reach every part of the graph at its first application, so the defaults
  // arrive already marked.
  EXPECT_EQ(settings->ChangeBits(), kFirstApplication);
  EXPECT_FALSE(settings->m_bOverview);
  EXPECT_EQ(settings->m_nViewMask, 1);
  EXPECT_EQ(settings->m_nCursorDataSet, -1);
  EXPECT_EQ(settings->m_appearance.m_viewTexts.font.face, L"Arial Unicode MS");
  EXPECT_EQ(settings->m_appearance.m_grid.pen.style, platform::PS_DOT);
  EXPECT_EQ(settings->m_appearance.m_axes[kAxisY].nLabelSide, 10);
  EXPECT_EQ(settings->m_appearance.m_axes[kAxisZ].bUnit, 0);
  EXPECT_EQ(settings->m_appearance.m_viewTexts.colors[1].print, platform::Rgb(255, 255, 255));
  // No view's zoom has been attached and none is asked for, so this is the range that the record
  // gives by itself.
  EXPECT_EQ(settings->GetVisibleRange(kAxisY), (SViewRange{-1.0, 1.0}));
}

// The defaults live in the fields themselves: a record fresh from the
// constructor differs from one given the defaults in nothing.
TEST(GraphSettings, ANewRecordHoldsTheDefaults) {
  // Both kinds are tried because their defaults differ in m_bOverview. The two records must be of
  // the same kind, or that field alone would count as a change.
  for (bool zoomable : {true, false}) {
    SSPGraphSettings fresh(zoomable);
    fresh.Assign(*Defaults(zoomable));
    EXPECT_EQ(fresh.ChangeBits(), 0u) << zoomable;
  }
}

// A record reads the zoom of the graph's view, also a copy taken before
// the view zoomed; a zoom written into a record is asked for, goes with an
// assignment (marking nothing but the zoom) and is taken off once.
TEST(GraphSettings, TheVisibleRangeIsTheViewsUnlessOneIsAskedFor) {
  // The zoom is shared and not copied into the records: whoever holds this pointer sees each later
  // change of the view.
  auto zoom = std::make_shared<CGraphZoom>();
  SSPGraphSettings current(true);
  current.m_axes[kAxisX].range = {0, 10, false, {}};
  current.ReadZoomFrom(zoom);
  EXPECT_EQ(current.GetVisibleRange(kAxisX), (SViewRange{0, 10}));  // never zoomed: the full range
  // The copy takes over the link to the view's zoom, not its present value. That is why the range
  // set on the next line shows through the copy as well.
  SSPGraphSettings copy(current);
  zoom->Set(kAxisX, {2, 5});
  EXPECT_EQ(copy.GetVisibleRange(kAxisX), (SViewRange{2, 5}));

  // A range written into a record is a request that belongs to this record alone. It hides the
  // view's range there, while the current record goes on reading 2 to 5.
  copy.SetVisibleRange(kAxisX, {1, 3});
  EXPECT_EQ(copy.GetVisibleRange(kAxisX), (SViewRange{1, 3}));
  EXPECT_EQ(current.GetVisibleRange(kAxisX), (SViewRange{2, 5}));
  current.Assign(copy);
  // Only the zoom is marked, without kChangedAny, so that a commit can tell a mere zoom from an
  // edit of the fields.
  EXPECT_EQ(current.ChangeBits(), kChangedZoom);
  EXPECT_EQ(current.GetVisibleRange(kAxisX), (SViewRange{1, 3}));
  // Filled for the axes whose bits the call returns, indexed by axis. Taking the request also
  // clears it: the second call returns 0, and the record reads the view again.
  std::array<SViewRange, kAxisCount> asked{};
  EXPECT_EQ(current.TakeRequestedZoom(asked), AxisBit(kAxisX));
  EXPECT_EQ(asked[0], (SViewRange{1, 3}));
  EXPECT_EQ(current.TakeRequestedZoom(asked), 0);
  EXPECT_EQ(current.GetVisibleRange(kAxisX), (SViewRange{2, 5}));  // the view's again

  copy.Assign(current);  // the edit copy takes the current record: no zoom asked for
  // The copy had asked for 1 to 3 itself. The assignment takes over that the source asks for
  // nothing, so the old request is dropped and cannot come back with the next commit.
  EXPECT_EQ(copy.GetVisibleRange(kAxisX), (SViewRange{2, 5}));
  copy.m_bOverview = true;
  // In the overview the shown range is the full one, 0 to 10, although the view is still zoomed to
  // 2 to 5.
  EXPECT_EQ(copy.GetShownRange(kAxisX), (SViewRange{0, 10}));
}

// Views are numbered from 1, so view v uses bit v - 1. The mask 5 is binary 101 and shows views 1
// and 3.
TEST(GraphSettings, EachViewIsShownByItsOwnBit) {
  SSPGraphSettings settings(true);
  settings.m_nViewMask = 5;  // views 1 and 3
  EXPECT_TRUE(settings.IsViewShown(1));
  EXPECT_FALSE(settings.IsViewShown(2));
  EXPECT_TRUE(settings.IsViewShown(3));
  // With all bits set the mask refuses nothing, so the last two checks test the limits alone: 0
  // and 9 lie outside the views 1 to 8.
  settings.m_nViewMask = -1;
  EXPECT_TRUE(settings.IsViewShown(8));
  EXPECT_FALSE(settings.IsViewShown(0));
  EXPECT_FALSE(settings.IsViewShown(9));
}

TEST(GraphSettings, SidesShownAfterTheRotation) {
  auto settings = Defaults();
  settings->m_appearance.m_axes[kAxisX].nScaleSide = kSideTop;
  settings->m_appearance.m_axes[kAxisY].nScaleSide = kSideLeft;
  settings->m_appearance.m_axes[kAxisZ].nLabelSide = kSideZRight;
  // The side only selects the axis, and the answer is that axis's whole placement. The bottom side
  // belongs to x, whose scale was placed at the top, so the result is kSideTop and not a yes or no
  // for the bottom.
  EXPECT_EQ(settings->GetSidePlacement(AxisPart::kScale, kSideBottom), kSideTop);
  EXPECT_EQ(settings->GetSidePlacement(AxisPart::kLabels, kSideZLeft), kSideZRight);
  EXPECT_EQ(settings->GetSidePlacement(AxisPart::kTitle, kSideRight), kYSides);
  EXPECT_EQ(settings->GetSidePlacement(static_cast<AxisPart>(3), kSideTop), 0);  // no such part
  EXPECT_EQ(settings->GetSidePlacement(AxisPart::kScale, 3), 0);                 // no such side
  EXPECT_TRUE(settings->IsSideShown(AxisPart::kScale, kSideTop));
  EXPECT_FALSE(settings->IsSideShown(AxisPart::kScale, kSideRight));
  settings->m_nRotation = 90;  // the left scale stands above, the top one right
  // The side names the scale before it is turned, and the placement is looked up where it then
  // stands. The left scale comes to the top, which x asks for, so it is shown. The top scale comes
  // to the right, but y asks only for the left, so it is hidden.
  EXPECT_TRUE(settings->IsSideShown(AxisPart::kScale, kSideLeft));
  EXPECT_FALSE(settings->IsSideShown(AxisPart::kScale, kSideTop));
  // The z sides do not turn with the plot, so the placement still applies directly.
  EXPECT_TRUE(settings->IsSideShown(AxisPart::kLabels, kSideZRight));
  settings->m_nRotation = 45;
  // With a rotation of 45 the top scale is not shown, although the placement of x still asks for
  // it.
  EXPECT_FALSE(settings->IsSideShown(AxisPart::kScale, kSideTop));
}

}  // namespace
