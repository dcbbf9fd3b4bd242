// Statements whose commands ask for memory by a size the macro gives, run
// while no block above 64 MiB can be had: each answers its code, and the
// macro goes on.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "library/interpreter/interpreter_test_support.h"
#include "platform/memory/allocation_count.h"

namespace out_of_memory_test {

// The text #s starts with one character and doubles on each pass. After 23 passes it holds
// 8388608, which is 32 MiB at four bytes each. The next doubling needs 64 MiB and a terminator, so
// it and the later passes fail, and #s keeps its last value.
const char kMacro[] = R"([MACRO test]
NEW WAVE q 64 96000 /Q
SET q SIGNAL * 0 0 Value 1000000 0.5
SET q END /E
WRITELOG 'SET q END /E: $RC $EMSG'
NEW TABLE t 1000000000
WRITELOG 'NEW TABLE: $RC $EMSG'
#x := EVAL Init(100000, 100000)
WRITELOG 'EVAL: $RC $EMSG'
#s := x
FOR #i := 0 TO $#i < 30 STEP #i := EVAL $#i + 1
  #s := '$#s$#s'
  #r := '$RC $EMSG'
END
WRITELOG 'doubling: $#r'
LENGTH '$#s$#s'
WRITELOG 'LENGTH: $RC $EMSG'
NEW TABLE u
u FIND '$#s$#s'
WRITELOG 'u FIND: $RC $EMSG'
#n := LENGTH '$#s'
WRITELOG 'alive with $#n characters'
EXIT 0
)";

TEST(OutOfMemory, EachStatementAnswersItsCodeAndTheMacroGoesOn) {
  CInterpreterFixture fixture;
  ASSERT_TRUE(fixture.Load(kMacro));
  // Lowered only after the load, whose failed assertion would leave the test with the limit still
  // in force.
  g_nLargestAllocation = std::size_t{64} << 20;
  const std::vector<std::wstring> lines = fixture.Run(L"test");
  // Lifted before the comparison, so that neither it nor later tests run short of memory.
  g_nLargestAllocation = SIZE_MAX;
  // The 256000000 bytes are 64 channels times 1000000 frames times 4 bytes.
  const std::vector<std::wstring> expected = {
      L"SET q END /E: 1 general memory allocation error: the whole sequence takes 256000000 bytes (64 channels "
      L"of 1000000 frames)",
      L"NEW TABLE: 1 general memory allocation error",
      L"EVAL: 1 general memory allocation error",
      L"doubling: 1 general memory allocation error: the assignment to #s ran out of memory",
      L"LENGTH: 1 general memory allocation error: LENGTH ran out of memory",
      L"u FIND: 1 general memory allocation error: u FIND ran out of memory",
      L"alive with 8388608 characters",
  };
  EXPECT_EQ(lines, expected);
}

}  // namespace out_of_memory_test
