/*
 * Gathers coefficients and optional F0 and gain values from a table into flat arrays, then hands
 * them to the synthesiser in one call. The fields are checked before any row is read, so a refused
 * table never reaches the synthesiser.
 */
#include "audio/signals/lpc_frames.h"

#include <vector>

#include "dsp/filters/lpc_synthesizer.h"
#include "items/table/shell_table.h"

bool LoadLpcFrames(CLpcSynthesizer& synthesizer, const CShellTable& table, int32_t coefficientField, int32_t order,
                   int32_t f0Field, int32_t gainField) {
  if (order < 2 || coefficientField < 0 || coefficientField + order > table.GetFieldCount(false) ||
      !table.AreFieldsNumeric(coefficientField, order))
    return false;
  for (int32_t field : {f0Field, gainField})
    if (field >= 0 && !table.AreFieldsNumeric(field, 1)) return false;
  std::vector<double> coefficients, f0, gain;
  for (int32_t row = -1; table.NextEntry(row);) {
    for (int32_t k = 0; k < order; ++k) {
      // Starts at 0 and is pushed whatever the read returns: leaving out a cell would shift every
      // later coefficient.
      double c = 0;
      table.GetCellNumber(row, coefficientField + k, &c);
      coefficients.push_back(c);
    }
    double v = 0;
    // v is shared by both reads, so a failed one pushes 0.0 explicitly and the arrays keep one
    // value per frame.
    if (f0Field >= 0) f0.push_back(table.GetCellNumber(row, f0Field, &v) ? v : 0.0);
    if (gainField >= 0) gain.push_back(table.GetCellNumber(row, gainField, &v) ? v : 0.0);
  }
  const int32_t frames = static_cast<int32_t>(coefficients.size() / static_cast<size_t>(order));
  return synthesizer.SetFrames(frames, coefficients.data(), order, f0Field >= 0 ? f0.data() : nullptr,
                               gainField >= 0 ? gain.data() : nullptr);
}
