#pragma once

#include <string>
#include <vector>

// Tick positions of an axis with the range they were made for. The set flag
// stays on from the first Fill or SetValues.
struct STickValues {
  // More ticks than any axis can show; a step that would give more is refused.
  static constexpr int kMaxTicks = 10000;

  double min = 0.0;
  double max = 20.0;
  std::vector<double> values;
  bool set = false;

  void Reset() { *this = STickValues(); }
  int Count() const { return static_cast<int>(values.size()); }
  // start, start + step, ... up to max. A step that is not positive, not
  // finite, too small to advance from start or that would give more than
  // kMaxTicks ticks leaves the list empty (range and set flag are stored).
  void Fill(double minimum, double maximum, double start, double step);
  // The given values that lie in [minimum, maximum], in order.
  void SetValues(double minimum, double maximum, const std::vector<double>& given);
  bool operator==(const STickValues& other) const;
};

// The label definition of one axis: texts generated with a number format from
// a regular tick pattern, or the user's texts at the user's positions (then
// the format is empty). Assignment keeps the target's own format.
struct SAxisLabels {
  std::vector<std::wstring> texts;
  std::wstring format;
  STickValues ticks;

  SAxisLabels() = default;
  SAxisLabels(const SAxisLabels& other) = default;
  SAxisLabels& operator=(const SAxisLabels& other);
  bool operator==(const SAxisLabels& other) const = default;

  int TextCount() const { return static_cast<int>(texts.size()); }
  // Regular ticks, each text the value i * step + start formatted with the format.
  void Generate(double minimum, double maximum, double start, double step);
  // Drops the values outside [minimum, maximum] together with their texts
  // (from both caller arrays), then takes what is left.
  void SetUserLabels(double minimum, double maximum, std::vector<std::wstring>& userTexts,
                     std::vector<double>& userValues);
};

// The regular pattern of about n intervals: a step of 1, 2 or 5 times a power
// of ten and the first tick at or above minimum. Returns the number of steps
// (0 when there is no usable pattern).
int ComputeNiceTicks(double minimum, double maximum, int n, double& start, double& step);
// Steps from start that fit below maximum, at most 2147483647 (0 for a step
// that points away from maximum).
int CountTickSteps(double minimum, double maximum, double start, double step);
