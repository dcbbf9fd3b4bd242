#pragma once

// The fixture of the analysis atoms' tests: the atoms registered for each
// test and forgotten after; the helpers every atom test shares.

#include <gtest/gtest.h>

#include "atoms/analysis/analysis_atoms.h"
#include "atoms/elementary/elementary_atoms_test_support.h"

class AnalysisAtoms : public testing::Test {
 protected:
  AnalysisAtoms() { RegisterAnalysisAtoms(); }
  ~AnalysisAtoms() override { DeleteAtomPrototypes(); }
};
