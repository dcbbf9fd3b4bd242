#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "audio/wave/shell_wave.h"
#include "dsp/kit/frame_queue.h"
#include "spu/kit_atom.h"
#include "spu/wave_cursor.h"

// The common part of the atoms that analyse a whole WAVE item frame by
// frame through an analyser of the DSP kit (WLANA, CCANA): the signal and
// framing inputs, the outputs every such atom has, and the reading of the
// item into the analyser's frame queue, one frame per cycle.

// The ports the analyser atoms share, found by name in each atom's lists.
struct SAnalyserPorts {
  InputId m_wave, m_hopSize, m_itype, m_maxSize, m_amax, m_aref;
  OutputId m_lmax, m_i, m_n, m_sr;
};

constexpr SAnalyserPorts AnalyserPortsOf(std::span<const SInputDecl> inputs, std::span<const SOutputDecl> outputs) {
  return {Required(FindInput(inputs, L"WAVE")),    Required(FindInput(inputs, L"HOPSIZE")),
          Required(FindInput(inputs, L"ITYP")),    Required(FindInput(inputs, L"MAXSIZE")),
          Required(FindInput(inputs, L"AMAX")),    Required(FindInput(inputs, L"AREF")),
          Required(FindOutput(outputs, L"LMAX")), Required(FindOutput(outputs, L"I")),
          Required(FindOutput(outputs, L"N")),    Required(FindOutput(outputs, L"SR"))};
}

// The rows of the ports every analyser atom has.
inline constexpr const wchar_t* kAnalyserAlignWords[] = {L"begin", L"center"};
// a mono WAVE item, taken in Setup
inline constexpr SInputDecl kAnalyserWave{L"WAVE", EInputKind::kText,
                                          L"name of the mono WAVE item analysed, read whole from its start"};
inline constexpr SInputDecl kAnalyserHop{L"HOPSIZE", EInputKind::kInteger, 32.0, 1.0, kUnbounded,
                                         L"step from one frame to the next, in samples"};
inline constexpr SInputDecl kAnalyserAlign{
    L"ITYP", EInputKind::kWord, 0.0, 0.0, 1.0, kAnalyserAlignWords,
    L"\"begin\": the first frame starts at the first sample; \"center\": it is centred on it"};
inline constexpr SInputDecl kAnalyserMaxSize{
    L"MAXSIZE", EInputKind::kInteger, -1.0,
    L"samples read at a time and most samples held; -1 or 0: blocks of up to 100000, no limit"};
inline constexpr SInputDecl kAnalyserAmax{L"AMAX", EInputKind::kNumber, 1.0, L"factor on the amplitudes; above 0"};
inline constexpr SInputDecl kAnalyserAref{L"AREF", EInputKind::kNumber, 1.0,
                                          L"amplitude of 0 dB in the dB forms; above 0"};
inline constexpr SOutputDecl kAnalyserLmax{L"LMAX", L"frame length in samples"};
inline constexpr SOutputDecl kAnalyserI{L"I", L"frames delivered so far: 0 after preparation, 1 more each cycle"};
inline constexpr SOutputDecl kAnalyserN{
    L"N", L"frames the whole signal gives: the cycles to run; one more ends the run with \"FillQueue() failed\""};
inline constexpr SOutputDecl kAnalyserSr{L"SR", L"sampling rate of the signal in Hz"};

class AnalyserAtom : public KitAtom {
 protected:
  explicit AnalyserAtom(const SAnalyserPorts& ports) : m_ports(ports) {}

  // The signal and framing inputs: takes the WAVE item and opens its
  // cursor; the rate, and the queue flags for the frames' alignment, AMAX
  // and AREF. False after Fail.
  bool PrepareInputs(double* pRate, uint32_t* pFlags, int* pStep);
  // With the analyser set up on its queue: the signal's frame count, the
  // block read per transfer (a multiple of 2^nSteps), and LMAX, N, I, SR.
  bool PrepareOutputs(CFrameQueue& queue);
  // Reads blocks into the queue until a frame is complete; false when the
  // signal is exhausted, a read falls short or the queue refuses a block.
  bool FillQueue(CFrameQueue& queue);
  // The end of a cycle: I grows by one.
  void CountFrame();
  // FillQueue's failure, with the atom's keyword.
  bool FailFillQueue();
  bool FailAnalyser();
  // The analyser's set-up failure, with the kit's text for its code.
  bool FailSetUp(int code);

  int64_t MaxSize() const { return m_nMaxSize; }
  double Amax() const { return m_amax; }
  double Aref() const { return m_aref; }

 private:
  const SAnalyserPorts& m_ports;
  CWaveCursor m_wave;
  std::vector<float> m_block;
  int64_t m_nMaxSize = -1;
  int64_t m_nRemaining = 0;
  int64_t m_nFrames = 0;
  int m_nBlock = 0;
  int32_t m_nI = 0;
  double m_rate = 0;
  double m_amax = 1.0;
  double m_aref = 1.0;
};

// values *= factor.
void ScaleVector(std::span<double> values, double factor);
// Each value becomes 20 log10(value / reference); values not above 0 become -1000.
void AmplitudeToDb(std::span<double> values, double reference);

void RegisterWlanaAtom();
void RegisterCcanaAtom();
