/*
 * Checks how circuit source text becomes a CSPUCode: which texts are refused and in what words,
 * and what an accepted one keeps. CompileSpuText serves all three tests, giving a null pointer on
 * refusal and the log's pending text in either case. A table drives the one-line messages, a loop
 * covers the two-line clash message, and the final test reads a compiled object back through its
 * accessors. No circuit is instantiated or run here.
 */
#include "spu/spu_code.h"

#include <gtest/gtest.h>

#include "spu/spu_test_support.h"

namespace {

struct SCompileCase {
  const wchar_t* text;
  const wchar_t* error;  // empty: compiles
};

// Test names show the circuit text.
void PrintTo(const SCompileCase& c, std::ostream* os) { *os << SpuTextOnOneLine(c.text); }

class SpuCodeCompile : public testing::TestWithParam<SCompileCase> {};

// Text and pointer must agree: a refusal gives no object, and an object comes with no message, so
// a case with an empty error also proves that the compile succeeded.
TEST_P(SpuCodeCompile, GivesExactMessage) {
  std::wstring error;
  std::unique_ptr<CSPUCode> pCode = CompileSpuText(GetParam().text, &error);
  EXPECT_EQ(error, GetParam().error);
  EXPECT_EQ(pCode != nullptr, error.empty());
}

// Near pairs mark the borders of the syntax. After the keyword, OUT is an ordinary output name,
// but OUT=1 is refused. Y=f.Y may stand ahead of f=ADD, whereas connecting f ahead of it is an
// error. An unconnected element is accepted as long as another is used. A lone "f x=" is reported
// as an assignment, while "f x=A y=" already counts as a connection with a bad input.
INSTANTIATE_TEST_SUITE_P(
    Sources, SpuCodeCompile,
    testing::Values(
        SCompileCase{L"[SPU MIXER A B=0.5 OUT Y]\nm=ADD\nm A B\nY=m.Y", L""},
        SCompileCase{L"[SPU S A OUT OUT]\nm=ADD\nm A\nOUT=m.Y", L""},
        SCompileCase{L"[SPU S A OUT=1]\nm=ADD\nm A", L"invalid use of keyword OUT=1"},
        SCompileCase{L"[SPU S A A]\nm=ADD\nm A", L"input A already defined"},
        SCompileCase{L"[SPU S A OUT A]\nm=ADD\nm A", L"output A already defined"},
        SCompileCase{L"[SPU S A =B]\nm=ADD\nm A", L"invalid definition of input #2"},
        SCompileCase{L"[SPU S A OUT Y=]\nm=ADD\nm A", L"invalid empty assignment of output #1"},
        SCompileCase{L"[SPU S A B]\nf=ADD\nf x=A y=B", L""},
        SCompileCase{L"[SPU S A B]\nf=ADD\nf x=A B",
                     L"connecting local element f: mixing ordered/named connection styles is not allowed"},
        SCompileCase{L"[SPU S A B]\nf=ADD\nf A y=B",
                     L"connecting local element f: mixing ordered/named connection styles is not allowed"},
        SCompileCase{L"[SPU S A B]\nf=ADD\nf x=A y=", L"connecting local element f: invalid input assignment"},
        SCompileCase{L"[SPU S A B]\nf=ADD\nf x=A =B", L"connecting local element f: invalid input assignment"},
        SCompileCase{L"[SPU S A B]\nf=ADD\nf x=", L"invalid assignment: f x="},
        SCompileCase{L"[SPU S A]\nf =ADD\nf A", L""},
        SCompileCase{L"[SPU S A]\nf=SPECTRUM\nf=CEPSTRUM\nf A", L"element f already defined"},
        SCompileCase{L"[SPU S A]\nf A\nf=ADD", L"invalid use of undefined local element f"},
        SCompileCase{L"[SPU S A]\nf=ADD\nf A\nf A", L"local element f already used/connected"},
        SCompileCase{L"[SPU S A]\nf=ADD", L"no circuit element used!"},
        SCompileCase{L"[SPU S A=1]\nA=2\nf=ADD\nf A", L"default value already assigned to input A"},
        SCompileCase{L"[SPU S A OUT Y]\nY=f.Y\nY=f.Z\nf=ADD\nf A", L"output Y already assigned"},
        SCompileCase{L"[SPU S A OUT Y]\nf=ADD\nf A", L"output Y not assigned"},
        SCompileCase{L"[SPU S A OUT Y]\nf=ADD\nf A\nY=f",
                     L"invalid assignment of output Y - missing local element output"},
        SCompileCase{L"[SPU S A OUT Y]\nf=ADD\nf A\nY=f.",
                     L"invalid assignment of output Y - missing local element output"},
        SCompileCase{L"[SPU S A OUT Y]\nf=ADD\nf A\nY=.Y",
                     L"invalid assignment of output Y - missing/undefined local element"},
        SCompileCase{L"[SPU S A OUT Y]\nf=ADD\nf A\nY=g.Y",
                     L"invalid assignment of output Y - missing/undefined local element"},
        SCompileCase{L"[SPU S A]\nf=ADD\ng=SUB\nf A", L""},
        SCompileCase{L"[SPU S A]\n\n  \nf=ADD\nf A", L""}));

// An element named as an input or output (in any case) is that port: the
// error's second line names the clash. The first line is posted before it,
// so the pending line here is the second.
TEST(SpuCode, NamesAnElementThatIsAPort) {
  struct SCase {
    const wchar_t* text;
    const wchar_t* clash;
  } const cases[] = {
      {L"[SPU S X OUT Y]\ny=RMS\ny X=X\nY=y.Y", L"y clashes with output Y"},
      {L"[SPU S A]\na=ADD\na A", L"a clashes with input A"},
  };
  for (const SCase& c : cases) {
    std::wstring error;
    EXPECT_FALSE(CompileSpuText(c.text, &error));
    // The clash text is just the middle of the message, with the element spelled as in the source
    // and the port as declared: y against Y.
    EXPECT_EQ(error, std::wstring(L"   local element ") + c.clash +
                         L": the names of a section are compared without regard to case");
  }
}

TEST(SpuCode, KeepsDeclarationsAndConnections) {
  std::unique_ptr<CSPUCode> pCode =
      CompileSpuText(L"[SPU MIXER A B=0.5 OUT Y]\nm=ADD\nm A 'a b'\nY=m.OUT\nf=SUB\nf x=A y=$B\ng=MUL");
  ASSERT_TRUE(pCode);
  EXPECT_EQ(pCode->GetInputCount(), 2);
  EXPECT_EQ(pCode->GetOutputCount(), 1);
  // The element g counts although nothing connects it, which is why the same source has only 2
  // connections.
  EXPECT_EQ(pCode->GetLocalElementCount(), 3);
  // Positions start at 1, and an input declared without a default gives null, not an empty string.
  EXPECT_EQ(pCode->GetInputDefault(1), nullptr);
  EXPECT_EQ(*pCode->GetInputDefault(2), L"0.5");
  EXPECT_EQ(pCode->FindInput(L"b"), 2);
  EXPECT_EQ(pCode->FindOutput(L"y"), 1);
  // A is an input, so the search among the outputs fails; 0 can say so because no position is 0.
  EXPECT_EQ(pCode->FindOutput(L"A"), 0);
  EXPECT_EQ(pCode->FindLocalElement(L"G"), 3);
  EXPECT_EQ(*pCode->GetLocalDefinition(2), L"SUB");
  std::wstring_view element, port;
  ASSERT_TRUE(pCode->GetOutputAssignment(1, &element, &port));
  EXPECT_EQ(element, L"m");
  EXPECT_EQ(port, L"OUT");

  // A wrong count must stop the test, because the pointers from GetConnection are dereferenced
  // right after.
  ASSERT_EQ(pCode->GetConnectionCount(), 2);
  const CSPUCode::SConnection& ordered = *pCode->GetConnection(1);
  EXPECT_FALSE(ordered.m_bNamed);
  // The quotes are gone but have kept the blank from splitting the value: 'a b' is one value, not
  // two.
  EXPECT_EQ(ordered.m_values, (std::vector<std::wstring>{L"A", L"a b"}));
  const CSPUCode::SConnection& named = *pCode->GetConnection(2);
  EXPECT_TRUE(named.m_bNamed);
  EXPECT_EQ(named.m_ports, (std::vector<std::wstring>{L"x", L"y"}));
  // $B stays as written: compiling does not put the default 0.5 in its place.
  EXPECT_EQ(named.m_values, (std::vector<std::wstring>{L"A", L"$B"}));
  EXPECT_EQ(pCode->GetConnection(3), nullptr);
}

}  // namespace
