/*
 * Evaluates logical operators and comparisons, replacing the left operand with a scalar 1.0 or
 * 0.0. The bool returned says whether the operation could be computed; the answer itself is in the
 * matrix. An empty or null operand makes the call fail before anything is written, so the left
 * operand then keeps its contents.
 */
#include <algorithm>
#include <functional>

#include "shell/values/num_matrix.h"

namespace {

bool BothValid(const CNumMatrix& self, const CNumMatrix* other) {
  return self.IsValid() && other && other->IsValid();
}

// True when compare holds for every element and its partner, scanning in
// column order and stopping at the first that fails.
template <typename Compare>
bool AllPairs(const CNumMatrix& self, const CNumMatrix& other, Compare compare) {
  // Elements lie contiguously from the first column on, so one index covers the whole shape. The
  // count comes from self alone, so callers must have checked that the sizes match.
  const double* left = self.GetColumnPtr(0);
  const double* right = other.GetColumnPtr(0);
  for (int i = 0, n = self.GetElementCount(); i < n; ++i) {
    if (!compare(left[i], right[i])) return false;
  }
  return true;
}

// The ordering comparisons are not computable for operands of different size.
template <typename Compare>
bool Ordering(CNumMatrix& self, const CNumMatrix* other, Compare compare) {
  if (!BothValid(self, other) || !self.IsSameSize(*other)) return false;
  // The comparison is finished before CreateFilled overwrites self, so both operands may be the
  // same matrix.
  return self.CreateFilled(AllPairs(self, *other, compare) ? 1.0 : 0.0, 1, 1);
}

}  // namespace

bool CNumMatrix::IsAnyNonZero() const {
  if (!IsValid()) return false;
  const double* data = Data();
  // NaN differs from 0.0 and therefore counts as true.
  return std::any_of(data, data + GetElementCount(), [](double x) { return x != 0.0; });
}

bool CNumMatrix::LogicalAnd(const CNumMatrix* other) {
  if (!BothValid(*this, other)) return false;
  // Each operand is reduced to one truth value first, so their sizes need not match: {0, 3} and a
  // scalar 2 give 1.
  return CreateFilled(IsAnyNonZero() && other->IsAnyNonZero() ? 1.0 : 0.0, 1, 1);
}

bool CNumMatrix::LogicalOr(const CNumMatrix* other) {
  if (!BothValid(*this, other)) return false;
  return CreateFilled(IsAnyNonZero() || other->IsAnyNonZero() ? 1.0 : 0.0, 1, 1);
}

bool CNumMatrix::LogicalNot() {
  // An empty matrix counts as all zero, so without this check its negation would come out as 1.
  if (!IsValid()) return false;
  return CreateFilled(IsAllZero() ? 1.0 : 0.0, 1, 1);
}

bool CNumMatrix::IsEqual(const CNumMatrix* other) {
  if (!BothValid(*this, other)) return false;
  // Different sizes are an answer of 0 here, not a failure. The size test must come first, since
  // AllPairs would otherwise read past a smaller operand.
  bool equal = IsSameSize(*other) && AllPairs(*this, *other, std::equal_to<double>());
  return CreateFilled(equal ? 1.0 : 0.0, 1, 1);
}

bool CNumMatrix::IsNotEqual(const CNumMatrix* other) {
  if (!BothValid(*this, other)) return false;
  bool equal = IsSameSize(*other) && AllPairs(*this, *other, std::equal_to<double>());
  return CreateFilled(equal ? 0.0 : 1.0, 1, 1);
}

bool CNumMatrix::IsGreater(const CNumMatrix* other) { return Ordering(*this, other, std::greater<double>()); }

bool CNumMatrix::IsLess(const CNumMatrix* other) { return Ordering(*this, other, std::less<double>()); }

// This is not the negation of IsLess, as both need every pair to hold: {0, 5} against {1, 2} gives
// 0 for either.
bool CNumMatrix::IsGreaterOrEqual(const CNumMatrix* other) {
  return Ordering(*this, other, std::greater_equal<double>());
}

bool CNumMatrix::IsLessOrEqual(const CNumMatrix* other) { return Ordering(*this, other, std::less_equal<double>()); }
