// Assignments to the records of a random-access vector file (name[!DATA]
// and name[!DATA,index]) from numbers, tables and circuit outputs, and
// blocks saved to a sequential one, run by macros in a real shell.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "library/interpreter/interpreter_test_support.h"
#include "spu/atom_registry.h"
#include "spu/test_atoms_test_support.h"

namespace file_data_assignment_test {

namespace fs = std::filesystem;

constexpr const char* kCircuits = R"([SPU COUNTER LIMIT OUT Y]
c=TESTCOUNT
c $LIMIT
Y=c.Y
)";

class FileDataAssignment : public testing::Test {
 protected:
  FileDataAssignment() {
    RegisterTestAtoms();
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  ~FileDataAssignment() override {
    DeleteAtomPrototypes();
    fs::remove_all(m_dir);
  }

  // Runs the macro body with #dir naming the test's folder; the log.
  std::vector<std::wstring> RunMacro(const std::string& body) {
    EXPECT_TRUE(m_fixture.Load(std::string(kCircuits) + "[MACRO main]\n#dir := '" + m_dir.string() + "'\n" + body +
                               "\nEXIT 0\n"));
    return m_fixture.Run(L"main");
  }

  fs::path m_dir = fs::temp_directory_path() / ("zeq_filedata_" + std::to_string(::getpid()));
  CInterpreterFixture m_fixture;
};

TEST_F(FileDataAssignment, NumbersTablesAndPortsBecomeRecords) {
  std::vector<std::wstring> log = RunMacro(R"(NEW FILE g '$#dir/g.gdx' /Y 4 2 4
g[!DATA] := EVAL Fill(2, 1, 1)
WRITELOG 'temporary appended: RC $RC written g[!NWRITTEN]'
NEW TABLE t 2
SET t DEFINE 0 NUMBER a
SET t DEFINE 1 NUMBER b
SET t * a 7 b 8
g[!DATA,x] := t
WRITELOG 'table appended (index no integer): RC $RC written g[!NWRITTEN]'
g[!DATA,0] := EVAL Fill(2, 5, -2)
WRITELOG 'temporary at 0: RC $RC written g[!NWRITTEN]'
g[!DATA,1] := t
WRITELOG 'table at 1: RC $RC written g[!NWRITTEN]'
NEW VALUE v
v := g[!DATA]
WRITELOG 'records: v[0,0] v[1,0] / v[0,1] v[1,1]'
NEW FILE p '$#dir/p.gdx' /Y 2 1 3
NEW SPU s COUNTER 0 /N
SET s RUN 3
p[!DATA,-1] := s.Y
WRITELOG 'port at -1: RC $RC written p[!NWRITTEN]'
SET s RUN 1
p[!DATA,0] := s.Y
WRITELOG 'port at 0: RC $RC written p[!NWRITTEN]'
SET s RUN 2
p[!DATA] := s.Y
v := p[!DATA]
WRITELOG 'port appended: RC $RC records v[0,0] v[1,0]')");
  const std::vector<std::wstring> expected{
      L"temporary appended: RC 0 written 1",
      L"table appended (index no integer): RC 0 written 2",
      L"temporary at 0: RC 0 written 2",
      L"table at 1: RC 0 written 2",
      L"records: 5 3 / 7 8",
      L"NEW-SPU: initialization started",
      L"NEW-SPU: initialization finished - no thread started",
      L"port at -1: RC 0 written 1",
      L"port at 0: RC 0 written 1",
      L"port appended: RC 0 records 1 2",
  };
  EXPECT_EQ(log, expected);
}

TEST_F(FileDataAssignment, WhatCannotBeWrittenAndFilesWithoutRecords) {
  std::vector<std::wstring> log = RunMacro(R"(NEW FILE g '$#dir/g.gdx' /Y 4 2 2
g[!DATA] := EVAL Fill(2, 1, 1)
g[!DATA] := some text
WRITELOG 'plain text: RC $RC written g[!NWRITTEN]'
g[!DATA,2] := EVAL Fill(2, 1, 1)
WRITELOG 'past the records written: RC $RC written g[!NWRITTEN]'
g[!DATA,0] := EVAL Fill(3, 1, 1)
WRITELOG 'three numbers for two: RC $RC'
g[!DATA] := EVAL Fill(2, 1, 1)
g[!DATA] := EVAL Fill(2, 1, 1)
WRITELOG 'past the capacity: RC $RC written g[!NWRITTEN]'
NEW FILE b '$#dir/b.bin' /B
b[!DATA] := EVAL Fill(2, 1, 1)
WRITELOG 'sequential vector file: RC $RC size b[!SIZE]'
NEW FILE f '$#dir/f.txt' /T /W
f[!DATA] := EVAL Fill(2, 1, 1)
WRITELOG 'text file: RC $RC size f[!SIZE]')");
  const std::vector<std::wstring> expected{
      L"plain text: RC 174 written 1",
      L"past the records written: RC 30 written 1",
      L"three numbers for two: RC 30",
      L"past the capacity: RC 30 written 2",
      L"sequential vector file: RC 0 size 0",
      L"text file: RC 0 size 0",
  };
  EXPECT_EQ(log, expected);
}

// A file that a program left with fewer records than its count opens again
// with those records, and the next record goes behind them; a BINARY item
// still sees a block cut short until the file is full.
TEST_F(FileDataAssignment, FileLeftPartWayReopensWithItsRecords) {
  std::vector<std::wstring> log = RunMacro(R"(NEW FILE g '$#dir/p.gdx' /Y 4 3 2
g[!DATA] := EVAL VV(1, 2, 3)
WRITELOG 'first record: RC $RC written g[!NWRITTEN]'
DELETE g
NEW FILE g '$#dir/p.gdx' /Y 4 3 2
WRITELOG 'reopened: RC $RC written g[!NWRITTEN] of g[!NCOL]'
NEW FILE b '$#dir/p.gdx' /B
NEW TABLE t
NEW VALUE v
v := g[!DATA]
WRITELOG 'the record kept: v[0,0] v[1,0] v[2,0]'
SET b LOAD t 0
WRITELOG 'one record as a block: RC $RC'
g[!DATA] := EVAL VV(4, 5, 6)
WRITELOG 'next record: RC $RC written g[!NWRITTEN]'
v := g[!DATA]
WRITELOG 'records: v[0,0] v[1,0] v[2,0] / v[0,1] v[1,1] v[2,1]'
SET b LOAD t 0
WRITELOG 'two records as a block: RC $RC rows t[] <t[0]> <t[2]>')");
  const std::vector<std::wstring> expected{
      L"first record: RC 0 written 1",
      L"reopened: RC 0 written 1 of 2",
      L"the record kept: 1 2 3",
      L"one record as a block: RC 228",
      L"next record: RC 0 written 2",
      L"records: 1 2 3 / 4 5 6",
      L"two records as a block: RC 0 rows 3 <1 4 > <3 6 >",
  };
  EXPECT_EQ(log, expected);
}

// A SAVE into integer elements stores what it always did; the first value
// an element cannot hold (a 16-bit one: neither signed nor unsigned), or
// NaN, is named in one line of the log with what went instead. A fraction
// cut toward zero is no such value.
TEST_F(FileDataAssignment, AValueAnIntegerElementCannotHoldIsNamed) {
  const struct {
    std::vector<const char*> values;
    const char* option;
    std::wstring said;  // empty: no line
  } cases[] = {
      {{"1.5", "-32768.9", "65535.9", "40000.7"}, "/1", L""},
      {{"2", "70000", "-40000"}, "/1", L"70000 does not fit a 16-bit integer element and went as 4464"},
      {{"-40000"}, "/1", L"-40000 does not fit a 16-bit integer element and went as 25536"},
      {{"1e308"}, "/1", L"1e+308 does not fit a 16-bit integer element and went as -1"},
      {{"nan"}, "/1", L"nan does not fit a 16-bit integer element and went as 0"},
      {{"-2147483648.9", "2147483647.9"}, "/2", L""},
      {{"1", "3e9", "-1e308"}, "/2", L"3000000000 does not fit a 32-bit integer element and went as 2147483647"},
      {{"1", "nan"}, "/2", L"nan does not fit a 32-bit integer element and went as 0"},
      {{"3e9", "1e308"}, "/3", L""},
  };
  std::string body = "NEW FILE b '$#dir/v.bin' /B\n";
  std::vector<std::wstring> expected;
  const std::wstring path = m_dir.wstring() + L"/v.bin";
  for (const auto& c : cases) {
    body += "NEW TABLE m 1\nSET m DEFINE 0 NUMBER a\n";
    // A row's text takes "nan" as a number.
    for (size_t row = 0; row < c.values.size(); ++row)
      body += "SET m * a 0\nm[" + std::to_string(row) + "] := " + c.values[row] + "\n";
    body += std::string("SET b SAVE m ") + c.option + "\nWRITELOG 'RC $RC'\nDELETE m\n";
    if (!c.said.empty()) expected.push_back(L"FILE b SAVE to '" + path + L"': " + c.said);
    expected.push_back(L"RC 0");
  }
  EXPECT_EQ(RunMacro(body), expected);
}

// A cell that holds text or nothing saves as 0 as it always did; the log
// names the file and the first such cell, so that a missing measurement does
// not pass for a measured 0 unseen.
TEST_F(FileDataAssignment, ACellWithoutANumberSavedAsZeroIsNamed) {
  const struct {
    const char* table;  // the lines that define and fill table t
    std::wstring said;  // empty: no line
  } cases[] = {
      {"SET t DEFINE 0 NUMBER a\nSET t DEFINE 1 NUMBER b\nSET t * a 1 b 2\nSET t * b 7\n", L"row 1, field a"},
      {"SET t DEFINE 0 NUMBER a\nSET t DEFINE 1 STRING s\nSET t * a 1 s x\n", L"row 0, field s"},
      {"SET t DEFINE 0 NUMBER a\nSET t DEFINE 1 NUMBER b\nSET t * a 1 b 2\nSET t * a 3 b 4\n", L""},
  };
  const std::wstring path = m_dir.wstring() + L"/v.bin";
  std::string body = "NEW FILE b '$#dir/v.bin' /B\n";
  std::vector<std::wstring> expected;
  for (const auto& c : cases) {
    body += std::string("NEW TABLE t 2\n") + c.table + "SET b SAVE t\nWRITELOG 'RC $RC'\nDELETE t\n";
    if (!c.said.empty())
      expected.push_back(L"FILE b SAVE to '" + path + L"': " + c.said + L" holds text or nothing and went as 0");
    expected.push_back(L"RC 0");
  }
  EXPECT_EQ(RunMacro(body), expected);
}

}  // namespace file_data_assignment_test
