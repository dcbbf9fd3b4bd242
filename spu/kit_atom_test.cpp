/*
 * Runs small atoms in the harness to pin down what the kit base promises about declarations,
 * preparation, cycles and output shapes. The main test atom records in m_seen what its Setup read
 * and picks a routine by whether V is given; a table of cases then compares those readings, or the
 * refusal text, with what each input was fed. Further tests take the same atom through failing
 * cycles, missing values and the quiet trial step. Two smaller atoms exercise the shape functions
 * with the output writers, and the harness's own count of allocations.
 */
#include "spu/kit_atom.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "shell/core/shell.h"
#include "shell/items/fake_item_test_support.h"
#include "spu/atom_test_harness.h"
#include "spu/atom_values.h"
#include "platform/memory/counting_new.h"
#include "spu/output_write.h"

namespace {

// One input of every kind, and rows that read what they would refuse as
// another number. Y is N * K (a scalar) or V scaled by N (when V is given);
// Z counts the cycles. An N of 7 is refused with the names of N and Y.
class KitTestAtom : public AtomOf<KitTestAtom, KitAtom> {
 public:
  static constexpr const wchar_t* kWords[] = {L"Linear", L"Exponential"};
  // The position of a row is the index of its input, so inserting a row shifts the ones after it.
  // The constants below look their index up by name and follow such a shift.
  static constexpr SInputDecl kInputs[] = {
      {L"N", EInputKind::kNumber, 1.0, 0.0, 10.0, L"a number"},
      {L"K", EInputKind::kInteger, kRequired, 1.0, 8.0, L"an integer"},
      {L"W", EInputKind::kWord, 0.0, 0.0, 0.0, kWords, L"a word"},
      {L"S", EInputKind::kSwitch, 0.0, L"a switch"},
      {L"V", EInputKind::kVector, 0.0, L"a vector"},
      {L"M", EInputKind::kMatrix, 0.0, L"a matrix"},
      {L"TEXT", EInputKind::kText, 0.0, L"a text"},
      {L"T", EInputKind::kTable, 0.0, L"a table"},
      {L"WAVE", EInputKind::kWave, 0.0, L"a wave"},
      {L"R", EInputKind::kInteger, 4.0, 4.0, 100.0, {}, L"is no integer of 4 or more", L"an integer of its own text"},
      {L"L", EInputKind::kInteger, kByAtom, 2.0, 100.0, L"an integer; not given: -1"},
      SInputDecl{L"F", EInputKind::kNumber, 2.0, 0.0, 5.0, L"a number; unreadable: 3"}.ReadsUnreadableAs(3.0),
      SInputDecl{L"C", EInputKind::kNumber, 1.0, 0.0, 5.0, L"a number only a scalar sets"}.ScalarOnly(),
  };
  static constexpr SOutputDecl kOutputs[] = {{L"Y", L"y"}, {L"Z", L"z"}};
  static constexpr SAtomDescription kDescription{L"KITTEST", kInputs, kOutputs};
  static constexpr InputId kN = InputOf(kInputs, L"N");
  static constexpr InputId kK = InputOf(kInputs, L"K");
  static constexpr InputId kW = InputOf(kInputs, L"W");
  static constexpr InputId kS = InputOf(kInputs, L"S");
  static constexpr InputId kV = InputOf(kInputs, L"V");
  static constexpr InputId kT = InputOf(kInputs, L"T");
  static constexpr InputId kL = InputOf(kInputs, L"L");
  static constexpr InputId kF = InputOf(kInputs, L"F");
  static constexpr InputId kC = InputOf(kInputs, L"C");
  static constexpr OutputId kY = OutputOf(kOutputs, L"Y");
  static constexpr OutputId kZ = OutputOf(kOutputs, L"Z");
  // InputId and OutputId count from 0, so the second row and the second output both have index 1.
  // OutputAt in the tests further down counts from 1 instead.
  static_assert(kK.m_nIndex == 1 && kZ.m_nIndex == 1);

  int m_nSetups = 0;
  int m_nFailAt = 0;  // a cycle that returns false without a text
  std::vector<double> m_seen;  // N, K, W, S as Setup read them; T found; L, F, C

 protected:
  bool Setup() override {
    // Counted before anything can be refused, so a Setup that ends in a refusal counts as well.
    ++m_nSetups;
    // Filled ahead of the refusal below. The order is a contract with the case table, whose
    // m_nSeen is an index into this list: 0 is N, 5 is L, 7 is C. L has no declared number, so
    // IntegerOr supplies -1 when nothing is given.
    m_seen = {Number(kN), static_cast<double>(Integer(kK)), static_cast<double>(Word(kW)), Switch(kS) ? 1.0 : 0.0,
              Item(kT) ? 1.0 : 0.0, static_cast<double>(IntegerOr(kL, -1)), Number(kF), ScalarOrDefault(kC)};
    if (Number(kN) == 7.0) return Refuse(L"{} of 7 leaves {} unshaped", kN, kY);
    ShapeScalar(kZ);
    if (IsGiven(kV)) {
      // Y takes the length V has now, and Scale holds V to that length in each cycle. If V is
      // still empty in the trial, the other branch runs first; the next Setup then shapes Y anew
      // and replaces the routine.
      ShapeVector(kY, Value(kV)->GetRows());
      Route(&KitTestAtom::Scale);
    } else {
      // Y gets its final value here, since Count writes only Z. With N at its default 1 and K 4, Y
      // is 4 before any cycle has run.
      ShapeScalar(kY, Number(kN) * Integer(kK));
      Route(&KitTestAtom::Count);
    }
    return true;
  }

 private:
  bool Count() {
    // The count goes up before the comparison, so the first cycle is 1 and the default m_nFailAt
    // of 0 does not match it. Returning false without calling Fail is deliberate: it makes the
    // base supply a text of its own.
    if (++m_nCycles == m_nFailAt) return false;
    WriteScalar(Out(kZ), m_nCycles);
    return true;
  }
  bool Scale() {
    const std::span<double> y = ElementsOf(Out(kY));
    // Must come before V is used: Y was sized at preparation, and a V of another length ends the
    // cycle here. KeepsLength has already set the error text, so returning false is enough.
    if (!KeepsLength(kV, y.size())) return false;
    const std::span<const double> v = ElementsOf(In(kV));
    for (size_t i = 0; i < y.size() && i < v.size(); ++i) y[i] = v[i] * Number(kN);
    // Ends in Count so that Z and m_nFailAt work the same on the vector route. Y has already been
    // written when Count makes the cycle fail.
    return Count();
  }
  int m_nCycles = 0;
};

// The cast is unchecked, so it holds only for a harness built from a KitTestAtom.
KitTestAtom& KitOf(CAtomHarness& h) { return static_cast<KitTestAtom&>(h.Atom()); }

// One input, what it is fed and what must come of it. The number is also the fill value of a
// vector or matrix, and the text is read only for kText, where it must not be null. A case that
// leaves out the last two fields checks only that preparation succeeds.
struct SDeclCase {
  const wchar_t* m_pszInput;
  enum { kNone, kNumber, kText, kVector, kMatrix } m_type;
  double m_number;
  const wchar_t* m_pszText;
  const wchar_t* m_pszError;  // none: prepared
  int m_nSeen = -1;           // index into m_seen, with m_seenValue
  double m_seenValue = 0.0;
};

// Test names show the input and what it is given.
void PrintTo(const SDeclCase& c, std::ostream* os) {
  // Narrows character by character, which is enough for the plain ASCII names and texts of the
  // cases.
  auto ascii = [](std::wstring_view text) { return std::string(text.begin(), text.end()); };
  *os << ascii(c.m_pszInput) << " given ";
  switch (c.m_type) {
    case SDeclCase::kNone: *os << "nothing"; break;
    case SDeclCase::kNumber: *os << c.m_number; break;
    case SDeclCase::kText: *os << '"' << ascii(c.m_pszText) << '"'; break;
    case SDeclCase::kVector: *os << "a vector"; break;
    case SDeclCase::kMatrix: *os << "a matrix"; break;
  }
}

class KitInputDecls : public testing::TestWithParam<SDeclCase> {};

TEST_P(KitInputDecls, CheckEachInputAgainstItsDeclarationInOneMessageFormat) {
  const SDeclCase& c = GetParam();
  CAtomHarness h(KitTestAtom().Clone());
  CFakeItem table(CShell::kTable);
  // The item is known as a TABLE under the name t. The same name therefore satisfies T but is
  // refused for WAVE, which looks for another kind of item.
  h.AddItem(L"t", CShell::kTable, &table);
  // K has no default, so every other case needs it set to get past the declarations. The cases on
  // K itself leave it alone, or the one for a missing K could not arise.
  if (std::wstring(c.m_pszInput) != L"K") h.SetConstant(L"K", 2.0);
  switch (c.m_type) {
    case SDeclCase::kNone: break;
    case SDeclCase::kNumber: h.SetConstant(c.m_pszInput, c.m_number); break;
    case SDeclCase::kText: h.SetConstant(c.m_pszInput, std::wstring(c.m_pszText)); break;
    // The length is fixed at 3 and differs from the fill values used, which shows which of the two
    // a row reads. N fed three sevens reads 3; had it read an element, Setup would have refused
    // the 7.
    case SDeclCase::kVector: h.Feed(c.m_pszInput).SetVector(3, c.m_number); break;
    case SDeclCase::kMatrix: h.Feed(c.m_pszInput).SetMatrix(2, 3, c.m_number); break;
  }
  // Takes the atom through both the quiet trial and the step that reports, so a refusal is visible
  // afterwards.
  const bool bPrepared = h.Prepare();
  if (!c.m_pszError) {
    // Has to stop the test on failure: an input refused by its declaration keeps Setup from
    // running, and m_seen would then be empty when it is indexed below.
    ASSERT_TRUE(bPrepared) << testing::PrintToString(h.Error());
    EXPECT_EQ(h.Atom().GetState(), AtomBase::kPrepared);
    if (c.m_nSeen >= 0) {
      EXPECT_EQ(KitOf(h).m_seen[static_cast<size_t>(c.m_nSeen)], c.m_seenValue);
    }
    return;
  }
  EXPECT_FALSE(bPrepared);
  EXPECT_EQ(h.Error(), c.m_pszError);
  EXPECT_EQ(h.Atom().GetError(), c.m_pszError);
  EXPECT_EQ(h.Atom().GetState(), AtomBase::kFailed);
  // Run returns the number of cycles completed, and an atom that failed its preparation completes
  // none.
  EXPECT_EQ(h.Run(1), 0);
}

// Several cases sit on an edge. K accepts 8.9 although its upper limit is 8, because the number is
// cut to 8 before the check, while 0.9 is refused. W takes the abbreviation exp for its second
// word, index 1, and refuses the number 2 because its indices end at 1. R fed a vector of nines is
// refused for its length 3, which is below 4. C fed a vector must read 1, its default, although
// the length 3 would lie in its range.
INSTANTIATE_TEST_SUITE_P(
    Kinds, KitInputDecls,
    testing::Values(
        // In range, with and without default.
        SDeclCase{L"N", SDeclCase::kNone, 0, nullptr, nullptr, 0, 1.0},
        SDeclCase{L"N", SDeclCase::kNumber, 10.0, nullptr, nullptr, 0, 10.0},
        SDeclCase{L"K", SDeclCase::kNumber, 8.9, nullptr, nullptr, 1, 8.0},
        SDeclCase{L"W", SDeclCase::kText, 0, L"exp", nullptr, 2, 1.0},
        SDeclCase{L"W", SDeclCase::kNumber, 1.0, nullptr, nullptr, 2, 1.0},
        SDeclCase{L"S", SDeclCase::kText, 0, L"no", nullptr, 3, 0.0},
        SDeclCase{L"S", SDeclCase::kText, 0, L"yes", nullptr, 3, 1.0},
        SDeclCase{L"S", SDeclCase::kNumber, 2.0, nullptr, nullptr, 3, 1.0},
        SDeclCase{L"V", SDeclCase::kVector, 1.0, nullptr, nullptr},
        SDeclCase{L"M", SDeclCase::kMatrix, 1.0, nullptr, nullptr},
        SDeclCase{L"M", SDeclCase::kVector, 1.0, nullptr, nullptr},
        SDeclCase{L"TEXT", SDeclCase::kText, 0, L"name", nullptr},
        SDeclCase{L"T", SDeclCase::kText, 0, L"t", nullptr, 4, 1.0},
        // A number or integer given a vector reads its length (three here).
        SDeclCase{L"N", SDeclCase::kVector, 7.0, nullptr, nullptr, 0, 3.0},
        SDeclCase{L"K", SDeclCase::kVector, 7.0, nullptr, nullptr, 1, 3.0},
        // A default the atom computes when nothing is given; a value given is checked.
        SDeclCase{L"L", SDeclCase::kNone, 0, nullptr, nullptr, 5, -1.0},
        SDeclCase{L"L", SDeclCase::kNumber, 50.5, nullptr, nullptr, 5, 50.0},
        SDeclCase{L"L", SDeclCase::kNumber, 1.0, nullptr, L"atom KITTEST, L out of range 2 to 100"},
        SDeclCase{L"L", SDeclCase::kText, 0, L"auto", L"atom KITTEST, L is no integer"},
        // Out of range.
        SDeclCase{L"N", SDeclCase::kNumber, -0.5, nullptr, L"atom KITTEST, N out of range 0 to 10"},
        SDeclCase{L"K", SDeclCase::kNumber, 0.9, nullptr, L"atom KITTEST, K out of range 1 to 8"},
        SDeclCase{L"W", SDeclCase::kNumber, 2.0, nullptr, L"atom KITTEST, W is none of Linear/Exponential: 2"},
        SDeclCase{L"W", SDeclCase::kText, 0, L"cubic", L"atom KITTEST, W is none of Linear/Exponential: cubic"},
        // Wrong kind.
        SDeclCase{L"N", SDeclCase::kText, 0, L"ten", L"atom KITTEST, N is no number"},
        SDeclCase{L"K", SDeclCase::kMatrix, 1.0, nullptr, L"atom KITTEST, K is no integer"},
        SDeclCase{L"S", SDeclCase::kVector, 1.0, nullptr, L"atom KITTEST, S is no switch"},
        SDeclCase{L"V", SDeclCase::kNumber, 1.0, nullptr, L"atom KITTEST, V is no vector"},
        SDeclCase{L"M", SDeclCase::kText, 0, L"m", L"atom KITTEST, M is no matrix"},
        SDeclCase{L"TEXT", SDeclCase::kNumber, 1.0, nullptr, L"atom KITTEST, TEXT is no name"},
        SDeclCase{L"T", SDeclCase::kNumber, 1.0, nullptr, L"atom KITTEST, T is no name"},
        SDeclCase{L"T", SDeclCase::kText, 0, L"nothing", L"atom KITTEST, T names no TABLE item"},
        SDeclCase{L"WAVE", SDeclCase::kText, 0, L"t", L"atom KITTEST, WAVE names no WAVE item"},
        // A text of the atom's own replaces the kit's, whatever the fault.
        SDeclCase{L"R", SDeclCase::kNumber, 3.0, nullptr, L"atom KITTEST, R is no integer of 4 or more"},
        SDeclCase{L"R", SDeclCase::kText, 0, L"four", L"atom KITTEST, R is no integer of 4 or more"},
        SDeclCase{L"R", SDeclCase::kVector, 9.0, nullptr, L"atom KITTEST, R is no integer of 4 or more"},
        // Missing without default.
        SDeclCase{L"K", SDeclCase::kNone, 0, nullptr, L"atom KITTEST, K missing"},
        // A row that reads a value it cannot read as a number of its own;
        // one that only a scalar sets takes its default for anything else.
        SDeclCase{L"F", SDeclCase::kText, 0, L"x", nullptr, 6, 3.0},
        SDeclCase{L"F", SDeclCase::kNumber, 9.0, nullptr, L"atom KITTEST, F out of range 0 to 5"},
        SDeclCase{L"C", SDeclCase::kVector, 1.0, nullptr, nullptr, 7, 1.0},
        SDeclCase{L"C", SDeclCase::kText, 0, L"x", nullptr, 7, 1.0},
        SDeclCase{L"C", SDeclCase::kNumber, 4.0, nullptr, nullptr, 7, 4.0},
        SDeclCase{L"C", SDeclCase::kNumber, 9.0, nullptr, L"atom KITTEST, C out of range 0 to 5"},
        // A refusal of the atom's own names the ports from their rows.
        SDeclCase{L"N", SDeclCase::kNumber, 7.0, nullptr, L"atom KITTEST, N of 7 leaves Y unshaped"}));

// What a row reads as another number is logged once, with the value given.
TEST(KitAtom, LogsWhatARowReadsAsAnotherNumber) {
  CAtomHarness h(KitTestAtom().Clone());
  h.SetConstant(L"K", 2.0);
  h.SetConstant(L"F", std::wstring(L"x"));
  h.Feed(L"C").SetVector(3, 0.0);
  ASSERT_TRUE(h.Prepare());
  // The rows are read in the trial and again in the real step, yet each input leaves a single
  // line, because the trial does not log. The comparison also fixes the order, F before C as in
  // the rows.
  EXPECT_EQ(h.LogLines(), (std::vector<std::wstring>{L"atom KITTEST, F is no number: x read as 3",
                                                     L"atom KITTEST, C is no scalar: a vector of 3 read as 1"}));
}

TEST(KitAtom, ComputesByTheRouteSetUpAndNeverFailsSilently) {
  CAtomHarness h(KitTestAtom().Clone());
  h.SetConstant(L"K", 3.0);
  h.SetConstant(L"N", 2.0);
  // Giving V selects the vector route: N 2 times 1.5 makes each element of Y 3.
  h.Feed(L"V").SetVector(2, 1.5);
  ASSERT_TRUE(h.Prepare());
  // The trial step and the real one each set up once.
  EXPECT_EQ(KitOf(h).m_nSetups, 2);
  EXPECT_EQ(h.Output(L"Y").GetRows(), 2);
  // Preparation only shapes Y; its elements stay zero until a cycle writes them.
  EXPECT_EQ(h.Output(L"Y").GetNumMatrix()->GetColumnPtr(0)[1], 0.0);
  // The three steady cycles below pass and the single Run after them is the fourth, because the
  // atom's cycle count carries on from one run to the next.
  KitOf(h).m_nFailAt = 4;
  EXPECT_TRUE(h.RunSteady(3));
  EXPECT_EQ(h.Output(L"Y").GetNumMatrix()->GetColumnPtr(0)[1], 3.0);
  EXPECT_EQ(h.Output(L"Z").GetScalar(), 3.0);
  EXPECT_EQ(h.Run(1), 0);
  // The routine returned false without a text, so this message comes from the base. A failed cycle
  // thus always leaves an error to show.
  EXPECT_EQ(h.Error(), L"atom KITTEST, processing failed");
  EXPECT_EQ(h.Atom().GetError(), h.Error());
}

TEST(KitAtom, AConnectedInputWithoutValueEndsTheRunWithItsName) {
  CAtomHarness h(KitTestAtom().Clone());
  h.SetConstant(L"K", 3.0);
  h.Feed(L"V").SetVector(2, 1.0);
  ASSERT_TRUE(h.Prepare());
  // The callback empties V before the first cycle reads it, so no cycle completes. The state
  // differs from that of a refused input: kInputMissing, not kFailed.
  EXPECT_EQ(h.Run(1, [&](int) { h.Feed(L"V").Reset(); }), 0);
  EXPECT_EQ(h.Error(), L"atom KITTEST, V has no value");
  EXPECT_EQ(h.Atom().GetState(), AtomBase::kInputMissing);
}

TEST(KitAtom, AnInputThatChangesTheLengthFixedAtPreparationFailsTheCycle) {
  CAtomHarness h(KitTestAtom().Clone());
  h.SetConstant(L"K", 3.0);
  h.Feed(L"V").SetVector(2, 1.0);
  ASSERT_TRUE(h.Prepare());
  // The callback's argument counts cycles from 0: cycles 0 and 1 see two elements and complete,
  // cycle 2 sees five and fails. A longer vector is refused like a shorter one, although Y could
  // still be filled from it.
  EXPECT_EQ(h.Run(3, [&](int n) { h.Feed(L"V").SetVector(n < 2 ? 2 : 5, 1.0); }), 2);
  EXPECT_EQ(h.Error(), L"atom KITTEST, V has changed its length");
}

TEST(KitAtom, TrialStepKeepsQuietAboutInputsNotYetTyped) {
  CAtomHarness h(KitTestAtom().Clone());
  h.Feed(L"K");  // connected, still empty in the first step
  // Calls the atom directly to take one preparation step at a time, where the harness's Prepare
  // would run both. This first step succeeds although K is required and still empty.
  ASSERT_TRUE(h.Atom().Prepare());
  EXPECT_TRUE(h.Error().empty());
  h.Feed(L"K").SetScalar(4.0);
  ASSERT_TRUE(h.Atom().Prepare());
  // The second step sees K as 4 and N at its default 1, hence 4.
  EXPECT_EQ(h.Output(L"Y").GetScalar(), 4.0);
}

// A parameter fed by an atom not yet prepared reads its default in the
// trial, not a number left from nowhere.
TEST(KitAtom, TrialStepReadsTheDefaultOfAnInputNotYetFed) {
  CAtomHarness h(KitTestAtom().Clone());
  h.SetConstant(L"K", 3.0);
  h.Feed(L"N");
  ASSERT_TRUE(h.Atom().Prepare());
  // One step has run, the trial, and Setup has already read the declared 1 for the empty N. Y is
  // therefore 1 * 3 before N has any value.
  EXPECT_EQ(static_cast<KitTestAtom&>(h.Atom()).m_seen[0], 1.0);
  EXPECT_EQ(h.Output(L"Y").GetScalar(), 3.0);
}

// Has no inputs and makes the protected shape functions public, so that tests can call them
// directly, outside a step.
class ShapeAtom : public AtomOf<ShapeAtom, KitAtom> {
 public:
  static constexpr SOutputDecl kOutputs[] = {{L"Y", L"y"}};
  static constexpr SAtomDescription kDescription{L"SHAPE", {}, kOutputs};
  static constexpr OutputId kY = OutputOf(kOutputs, L"Y");
  using KitAtom::ShapeMatrix;
  using KitAtom::ShapeVector;
  bool Compute() override { return true; }
};

TEST(KitAtom, ShapesReuseTheOutputsStorageAndZeroIt) {
  ShapeAtom atom;
  auto pAtom = atom.Clone();
  auto& shape = static_cast<ShapeAtom&>(*pAtom);
  const std::span<double> first = shape.ShapeVector(ShapeAtom::kY, 4);
  ASSERT_EQ(first.size(), 4u);
  // Leaves a mark in the storage. The second call must return the same address with the mark gone,
  // which shows reuse and zeroing separately; WriteVector on its own would keep the content.
  first[2] = 7.0;
  const std::span<double> second = shape.ShapeVector(ShapeAtom::kY, 4);
  EXPECT_EQ(second.data(), first.data());
  EXPECT_EQ(second[2], 0.0);
  // A length of 0 gives an empty span, and the matrix after it shows that the output can still
  // take a new shape.
  EXPECT_TRUE(shape.ShapeVector(ShapeAtom::kY, 0).empty());
  ASSERT_TRUE(shape.ShapeMatrix(ShapeAtom::kY, 3, 2));
  EXPECT_EQ(pAtom->OutputAt(1)->GetValue().GetType(), CShellData::TypeMatrix);
  EXPECT_FALSE(shape.ShapeMatrix(ShapeAtom::kY, 0, 2));
}

// A matrix of one row is held as one column: every column of every shape is
// still written through WriteColumn, and nothing outside the shape is.
TEST(KitAtom, MatricesOfOneRowOrOneColumnAreWrittenByColumn) {
  ShapeAtom atom;
  auto pAtom = atom.Clone();
  auto& shape = static_cast<ShapeAtom&>(*pAtom);
  CShellData& value = pAtom->OutputAt(1)->GetValue();
  // 1 x 11 and 11 x 1 are both stored as 11 rows of one column, so the second shape finds storage
  // that already fits. 1 x 1 meets both ways of addressing a column, and 3 x 2 is the plain case.
  const std::pair<int, int> shapes[] = {{1, 11}, {11, 1}, {1, 1}, {3, 2}};
  for (const auto& [rows, columns] : shapes) {
    SCOPED_TRACE(testing::Message() << rows << " x " << columns);
    ASSERT_TRUE(shape.ShapeMatrix(ShapeAtom::kY, rows, columns));
    ASSERT_EQ(value.GetType(), CShellData::TypeMatrix);
    for (int c = 0; c < columns; ++c) {
      const std::span<double> column = WriteColumn(value, c, rows);
      ASSERT_EQ(column.size(), static_cast<size_t>(rows));
      // Each element gets a value that names its place, such as 201 for row 2, column 1, so a
      // write that lands elsewhere shows up when read back.
      for (int r = 0; r < rows; ++r) column[static_cast<size_t>(r)] = 100.0 * r + c;
    }
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) EXPECT_EQ(value.GetElement(r, c), 100.0 * r + c);
    // One column past the end, a negative column and one row too many must each give an empty
    // span.
    EXPECT_TRUE(WriteColumn(value, columns, rows).empty());
    EXPECT_TRUE(WriteColumn(value, -1, rows).empty());
    EXPECT_TRUE(WriteColumn(value, 0, rows + 1).empty());
    // The same shape again keeps the storage.
    const double* pBefore = WriteColumn(value, 0, rows).data();
    ASSERT_TRUE(WriteMatrix(value, rows, columns));
    EXPECT_EQ(WriteColumn(value, 0, rows).data(), pBefore);
  }
  // A refused matrix shape returns false, while a vector of length 0 empties the value. The last
  // line then builds a vector from that empty value.
  EXPECT_FALSE(WriteMatrix(value, 1, 0));
  EXPECT_TRUE(WriteVector(value, 0).empty());
  EXPECT_EQ(WriteVector(value, 1).size(), 1u);
}

// An atom that allocates in every cycle, or only as a doubling history.
class AllocatingAtom : public AtomOf<AllocatingAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {{L"HISTORY", EInputKind::kSwitch, 0.0, L"keep a history"}};
  static constexpr SAtomDescription kDescription{L"ALLOCATING", kInputs, {}};
  bool Compute() override {
    // The vector of doubles grows by a factor, so it allocates ever more rarely; the other branch
    // makes a new object in each cycle and keeps it.
    if (Switch(InputOf(kInputs, L"HISTORY"))) m_history.push_back(1.0);
    else m_cycles.push_back(std::make_unique<int>(1));
    return true;
  }
  std::vector<double> m_history;
  std::vector<std::unique_ptr<int>> m_cycles;
};

TEST(AtomHarnessSteady, CountsAllocationsAfterTheFirstCycle) {
  CAtomHarness perCycle(AllocatingAtom().Clone());
  ASSERT_TRUE(perCycle.Prepare());
  // The last argument tolerates the rare allocations of a growing history. It must not excuse an
  // atom that allocates in every cycle, which is why this run fails even with it set.
  EXPECT_FALSE(perCycle.RunSteady(50, nullptr, 0, true));
  CAtomHarness history(AllocatingAtom().Clone());
  history.SetConstant(L"HISTORY", 1.0);
  ASSERT_TRUE(history.Prepare());
  // The same history fails without that argument and passes with it below, so the default is the
  // strict check.
  EXPECT_FALSE(history.RunSteady(1000));
  CAtomHarness history2(AllocatingAtom().Clone());
  history2.SetConstant(L"HISTORY", 1.0);
  ASSERT_TRUE(history2.Prepare());
  EXPECT_TRUE(history2.RunSteady(1000, nullptr, 0, true));
}

}  // namespace
