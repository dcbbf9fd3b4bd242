#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "graph/spectrum_function.h"
#include "graph/spectrogram_palette.h"

// A spectrum data set as a time-frequency picture: one column per history
// line, one row per pixel of the bin axis, coloured by a palette. The
// picture persists; a paint converts only the lines that arrived since the
// last one. Scroll mode 0 writes columns circularly and shows the ring
// unrolled (live input); mode 1 moves the picture left as lines arrive
// (after the input stopped). When a recording set's visible time range or
// the plot width changes, a worker rebuilds the history from the recording
// while the plot shows the busy text.
class CSpectrogram : public CSpecFunction {
 public:
  enum ScrollMode { kCircular = 0, kLinear = 1 };

  CSpectrogram(std::wstring name, CSpecDataSet* set, int settings, CSpecPalette* palette,
               int scrollMode, bool ownRange);
  ~CSpectrogram() override;

  // The graph's settings word, kept for it; drawing does not use it.
  int GetSettingsWord() const { return m_settings; }
  void SetSettingsWord(int word) { m_settings = word; }
  void SetPalette(CSpecPalette* palette);
  CSpecPalette* GetPalette() const { return m_palette; }
  void SetScrollMode(int mode);
  int Paint(platform::DrawingContext& dc, const platform::Rect& rect) override;
  // Printing and pictures: the picture as the screen has it, brought up to
  // the data first (after a running worker), copied into the rectangle.
  int Draw(platform::DrawingContext& dc, const platform::Rect& rect, int mode) override;
  void Layout(const platform::Rect& plot) override;
  void ResetImage() override;
  int ComputeBackground() override;

  // For tests: the picture and where the next circular column goes.
  const IndexBitmap& Image() const { return m_image; }
  int GetWriteColumn() const { return m_writeColumn; }

 private:
  void MapBinRows(int h);
  void BuildColumn(std::span<const double> line, int h);
  void WriteColumn(int column);
  void AddNewLines();
  void ShowImage(platform::DrawingContext& dc, const platform::Rect& r);
  void UnrollImage();
  bool NeedsReload(const platform::Rect& r, bool active);
  // Brings the picture up to the data for the turned plot rectangle r of the
  // screen, the computation lock held: a reload of the history in a worker
  // (false: the busy text shows until it is done) or here, then the lines.
  bool Prepare(const platform::Rect& r, std::unique_lock<platform::CriticalSection>& computation, bool useWorker);
  void UpdateImage(const platform::Rect& r, bool changed);

  int m_settings;
  int m_scrollMode;
  CSpecPalette* m_palette = nullptr;
  std::vector<double> m_binPositions;
  std::vector<int> m_binRows;
  int m_firstBin = 0, m_lastBin = -1;
  int m_writeColumn = 0;
  int64_t m_linesDrawn = 0;
  std::vector<double> m_column;
  std::vector<int> m_indices;
  IndexBitmap m_image;
  std::atomic<bool> m_rebuild = true;  // also set by the worker
};
