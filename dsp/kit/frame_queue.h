#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "dsp/kit/analytic_fir.h"
#include "dsp/kit/octave_decimator.h"

// The input stage of the frame-wise analysers: blocks of samples of any size
// go in, overlapping frames of a fixed length at a fixed step come out. On
// the way in the samples may pass one filter mode (CAnalyticFir) or give up
// to nSteps octave-downsampled versions (COctaveDecimator), version v with
// its own frame length and the step shifted right by v. Centred frames get
// half a frame of zeros before the first and after the last sample (allowing
// for the filter's delay). The frames are the same whatever block sizes the
// stream came in. Samples no frame needs again are dropped when a maximum
// size is set and exceeded (or on Compact).
//
// A failing operation keeps its code (analyser_errors.h) in GetError and
// returns false or -1; the data stay as they were.
class CFrameQueue {
 public:
  // Flags of Init.
  static constexpr uint32_t kCentred = 0x4;
  static constexpr uint32_t kDownsampling = 0x8;  // refused with a filter mode
  static constexpr uint32_t kDoubleRate = CAnalyticFir::kDoubleRate;
  static constexpr uint32_t kHalfBandwidth = CAnalyticFir::kHalfBandwidth;
  static constexpr uint32_t kAnalytic = CAnalyticFir::kAnalytic;
  static constexpr uint32_t kFilterModes = CAnalyticFir::kModes;

  // States.
  static constexpr int kNew = -42;
  static constexpr int kReady = 17;       // accepting samples
  static constexpr int kEndOfData = -512;  // no more samples; frames can still be read

  CFrameQueue() = default;

  // Frame length F and step S of version 0; nSteps downsampled versions
  // (the step rounded up to a multiple of 2^nSteps, version v's frame length
  // (F_(v-1) - 2h + 1) / 2, at least 3) with the decimator edges f2 and f1;
  // maxSize at least 1 makes the queue compact itself once it holds more.
  // Adds the leading zeros of centred frames. Starts with Reset.
  bool Init(uint32_t flags, int frameLength, int step, int64_t maxSize, int nSteps, double f2, double f1);
  // Back to state kNew, everything released.
  void Reset();

  // Appends count samples (a multiple of 2^nSteps); a null block ends the
  // data (PadCentered).
  bool AddBuffer(const float* samples, int64_t count);
  bool AddBuffer(const double* samples, int64_t count);
  // Adds the centring zeros: before any data the leading ones (the queue
  // stays ready), after data the trailing ones, and ends the data.
  bool PadCentered();

  // Complete frames from the current one on; -1 outside kReady and kEndOfData.
  int64_t GetFrameCount() const;
  // The current frame of version v in place: values per sample times its
  // frame length, valid until the next AddBuffer, Compact or Reset; empty
  // when it fails (error 1, 28, or 19 when the frame is not yet complete).
  std::span<const double> Frame(int v);
  // Copies the current frame of version v into target (room for values per
  // sample times its frame length) and sets *pLength to the frame length.
  bool GetFrame(double* target, int* pLength, int v);
  bool GetFrame(float* target, int* pLength, int v);
  bool AdvanceFrame();

  // Of version v (0 .. nSteps): its frame length, its step, and where the
  // current frame begins in its samples counted from the stream's start;
  // -1 outside kReady and kEndOfData or for another v.
  int GetFrameLength(int v) const;
  int GetStep(int v) const;
  int64_t GetFramePosition(int v) const;

  uint32_t TestFlags(uint32_t mask) const { return m_flags & mask; }
  // For a whole signal of n samples: the usable length (n rounded down to a
  // multiple of 2^nSteps) and the number of frames it will give, zeros of
  // centring included; sizes results before any sample is added.
  bool CountFrames(int64_t n, int64_t* pUsable, int64_t* pFrames);
  // Drops the samples of the frames already passed.
  void Compact();

  int GetError() const { return m_nError; }
  int GetState() const { return m_nState; }
  int GetSteps() const { return m_nSteps; }
  int GetValuesPerSample() const { return m_nValuesPerSample; }
  // Version-0 samples held now (after compaction: from the first kept one).
  int64_t GetStoredCount() const { return m_stored.empty() ? 0 : m_stored[0]; }

 private:
  bool IsReadable() const { return m_nState == kReady || m_nState == kEndOfData; }
  bool Fail(int code) {
    m_nError = code;
    return false;
  }
  bool EnsureCapacity(int64_t needed);
  template <typename T>
  bool Add(const T* samples, int64_t count);
  // Appends count samples (null: zeros) behind the stored ones.
  template <typename T>
  bool Append(const T* samples, int64_t count);
  int64_t RoundUpToSteps(int64_t n) const;
  // The centring zeros before (bLead) or after the data, before rounding.
  int64_t PadLength(bool bLead) const;

  uint32_t m_flags = 0;
  std::vector<int> m_frameLength;  // per version
  std::vector<int64_t> m_stored;   // samples held per version
  std::vector<std::unique_ptr<double[]>> m_buffers;  // per version
  std::vector<int64_t> m_room;    // samples each buffer has room for
  int m_nStep = -1;
  int64_t m_nCapacity = 0;        // version-0 samples counted against the maximum size
  int64_t m_nFrameIndex = 0;
  int64_t m_nDiscardedFrames = 0;
  int64_t m_nMaxSize = -1;
  int m_nSteps = 0;
  int m_nValuesPerSample = 1;
  int m_nError = 0;
  int m_nState = kNew;
  COctaveDecimator m_decimator;
  CAnalyticFir m_filter;
};
