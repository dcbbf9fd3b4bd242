#pragma once

#include <cfloat>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "graph/data_set.h"

// A swap file of spectra: each value a little-endian binary16 number.
class CDSFSpec : public CDSFile {
 protected:
  size_t ElementWidth() const override { return 2; }
  void Encode(const double* values, size_t n, std::byte* out) const override;
  void Decode(const std::byte* in, size_t n, double* values) const override;
};

// What spectrograms draw: a ring of H history lines of L bins each, filled
// from spectra so that a number of incoming spectra (the mapping frames)
// spans the whole history: several spectra merge into one line (maximum per
// bin), or one spectrum spreads over several lines (linear interpolation
// between consecutive spectra). A second input gives the bin axis.
//
// Not active (recording): the first F spectra are taken; each goes to swap
// file 0 and, with more than two spectra per screen pixel, a thinned copy to
// swap file 1. In read mode Reload rebuilds the history for the visible time
// range from the files, or from the binary vector file of a bound FILE item.
// Active (live): every spectrum is taken and the ring scrolls.
class CSpecDataSet : public CDataSet {
 public:
  static constexpr double kNoData = -DBL_MAX;

  CSpecDataSet(std::wstring name, const CSampleSource* axisInput, const CSampleSource* spectrumInput,
               int displayFrames, int historyLength, int spectrumLength, bool ownRange);
  ~CSpecDataSet() override;

  // The axis input sets the bin axis (false); spectra complete lines (true).
  bool Consume(const CSampleSource& input) override;
  // Maps one spectrum onto the history; a shorter one is padded with no
  // data, a longer one cut. True when a line was completed.
  bool AddSpectrum(std::span<const double> spectrum);
  bool SetReadMode(bool mode) override;
  std::unique_ptr<CDSFile> NewSwapFile() override { return std::make_unique<CDSFSpec>(); }

  void SetSpectrumLength(int n);
  int SetHistoryLength(int n);
  int SetDisplayFrames(int n);
  void Reset();
  // Rebuilds the history for the visible x range; true when it loaded lines.
  bool Reload();

  // Line i (absolute, from 0): lines older than the newest H read as no data.
  // Valid until the set changes; the plots read it in the display thread or
  // under their computation lock, as Reload runs.
  std::span<const double> GetLine(int64_t i);
  int64_t GetLineCount();
  int GetSpectrumLength();
  int GetHistoryLength();
  int64_t GetMappingFrames();
  std::span<const double> GetBinAxis();
  int FindBinFloor(double value);
  int FindBinCeil(double value);
  bool IsFedBy(const CSampleSource* input) const { return input && input == m_spectrumInput; }
  void DetachInput(const CSampleSource* input) override;

 private:
  void StoreLine(const double* line);
  bool Records();
  bool ReloadFromItem();
  bool ReloadFromSwapFiles();

  const CSampleSource* m_axisInput;
  const CSampleSource* m_spectrumInput;
  std::vector<double> m_history;
  std::vector<double> m_currentLine, m_emptyLine, m_binAxis, m_padded, m_mixed;
  int m_displayFrames = 0;
  int m_framesTaken = 0;
  int64_t m_mappingFrames = 0;
  int m_historyLength = 0;
  int m_allocatedLineLength = 0;
  int m_spectrumLength = 0;
  int64_t m_lineCount = 0;
  double m_linePosition = 0;
  int m_writeSlot = 0;
  double m_framesPerPixel = 0;
  double m_thinningCounter = 0;
};
