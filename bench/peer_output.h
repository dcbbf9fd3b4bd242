#pragma once

#include <cstdio>
#include <optional>
#include <string>

// Benchmarks measure their peers (tclsh, praat, Python with NumPy or SciPy)
// by running them; a peer prints its figure as a number. The first number
// the command prints, or none when it cannot run or prints none.
inline std::optional<double> ReadPeerNumber(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  double value = 0;
  const bool bRead = std::fscanf(pipe, "%lf", &value) == 1;
  pclose(pipe);
  return bRead ? std::optional<double>(value) : std::nullopt;
}
