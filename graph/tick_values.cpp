/*
 * Turns an axis range into tick positions and label texts. ComputeNiceTicks chooses a round start
 * and step, Fill expands such a pair into positions, and Generate formats one text per position;
 * SetUserLabels takes given positions and texts instead. Unusable patterns end in an empty list or
 * a count of 0.
 */
#include "graph/tick_values.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "shell/language/format_arguments.h"

void STickValues::Fill(double minimum, double maximum, double start, double step) {
  min = minimum;
  max = maximum;
  set = true;
  values.clear();
  // Written as !(step > 0) so that NaN is refused too. The last test catches steps lost to
  // rounding, such as 1e20 + 1 == 1e20.
  if (!(step > 0) || !std::isfinite(step) || !std::isfinite(start) || start + step == start) return;
  const double steps = (maximum - start) / step;
  // Checked before the cast, which is undefined for a double outside the int range; a start above
  // maximum gives a negative quotient and is refused here.
  if (!(steps >= 0) || steps >= kMaxTicks) return;
  const int count = static_cast<int>(steps) + 1;
  values.reserve(count);
  double v = start;
  for (int i = 0; i < count; ++i, v += step) values.push_back(v);
}

void STickValues::SetValues(double minimum, double maximum, const std::vector<double>& given) {
  min = minimum;
  max = maximum;
  set = true;
  values.clear();
  for (double v : given)
    if (minimum <= v && v <= maximum) values.push_back(v);
}

// Tick values are compared by their bits, so 0.0 and -0.0 differ and identical NaNs match, while
// min and max use the ordinary ==.
bool STickValues::operator==(const STickValues& other) const {
  if (this == &other) return true;
  return set == other.set && min == other.min && max == other.max &&
         values.size() == other.values.size() &&
         std::equal(values.begin(), values.end(), other.values.begin(),
                    [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; });
}

SAxisLabels& SAxisLabels::operator=(const SAxisLabels& other) {
  if (this == &other) return *this;
  ticks = other.ticks;
  texts = other.texts;
  return *this;
}

void SAxisLabels::Generate(double minimum, double maximum, double start, double step) {
  ticks.Fill(minimum, maximum, start, step);
  // One text per tick: a refused pattern leaves no texts, and a failed format leaves an empty text
  // in its place, so the indices still match.
  texts.assign(ticks.values.size(), std::wstring());
  for (size_t i = 0; i < texts.size(); ++i) {
    int code = 0;
    if (!FormatArguments({}, format.c_str(), texts[i], code, true, double(i) * step + start, L'.'))
      texts[i].clear();
  }
}

void SAxisLabels::SetUserLabels(double minimum, double maximum, std::vector<std::wstring>& userTexts,
                                std::vector<double>& userValues) {
  for (size_t i = 0; i < userValues.size();) {
    if (userValues[i] < minimum || userValues[i] > maximum) {
      userValues.erase(userValues.begin() + static_cast<std::ptrdiff_t>(i));
      if (i < userTexts.size()) userTexts.erase(userTexts.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      // Advances only when nothing was erased, because an erase moves the next value to index i.
      ++i;
    }
  }
  ticks.SetValues(minimum, maximum, userValues);
  texts = userTexts;
}

int ComputeNiceTicks(double minimum, double maximum, int n, double& start, double& step) {
  step = (maximum - minimum) / n;
  const double e = std::floor(std::log10(step));
  const double p = std::pow(10.0, e);
  const double m = step / p;
  // For 0 to 7 with n = 5 the raw step 1.4 becomes 1; for -1 to 1 the raw 0.4 has m = 4 and
  // becomes 0.5.
  step = (m < 1.5 ? 1 : m < 3.5 ? 2 : 5) * p;
  const double decade = std::pow(10.0, e + 1);
  start = std::floor(minimum / decade) * decade;
  // An empty range arrives here with step 0 and a NaN start.
  if (!std::isfinite(start) || !std::isfinite(step) || step <= 0) return 0;
  if (start < minimum) {
    const double k = std::floor((minimum - start) / step) + 1;
    if (!std::isfinite(k) || k <= 0) return 0;
    start += k * step;
  }
  return CountTickSteps(minimum, maximum, start, step);
}

// Counts steps, not ticks: 0 to 10 by 2 gives 5, though 6 ticks fit. The first parameter has no
// effect.
int CountTickSteps(double, double maximum, double start, double step) {
  if (start >= maximum) return 0;
  const double q = (maximum - start) / step;
  if (std::isnan(q) || std::isinf(q) || q > 2147483647.0) return 2147483647;
  if (q < 0) return 0;
  return static_cast<int>(q);
}
