#pragma once

#include <span>

// Searches in ascending values (at least one): the last element not above x,
// the first not below x, and the nearer of the two (the upper one on a tie).
// Below the first element all give 0, above the last n - 1.
int FindFloorIndex(std::span<const double> values, double x);
int FindCeilIndex(std::span<const double> values, double x);
int FindNearestIndex(std::span<const double> values, double x);
