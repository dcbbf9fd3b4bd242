// SIGOUT writes the frames on its channel inputs into a WAVE item; MIXALL
// adds (MODE 0) or averages (MODE 1) its channel inputs into one vector.
// A channel input is a scalar (SIGOUT: a constant channel), a vector, or a
// matrix with one channel per column.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/kit_atom.h"
#include "atoms/elementary/elementary_atoms.h"
#include "spu/output_write.h"
#include "spu/wave_cursor.h"

namespace {

constexpr int kChannelInputs = 8;
constexpr const wchar_t* kChannelNote = L"another channel, as X1; empty: none";
constexpr const wchar_t* kChannelNames[] = {L"X1", L"X2", L"X3", L"X4", L"X5", L"X6", L"X7", L"X8"};

// Rows of a vector or matrix; a matrix held as one column is a single row.
int RowsOf(const CShellData& value) {
  const CNumMatrix* pMatrix = value.GetNumMatrix();
  if (!pMatrix) return 0;
  return value.GetType() == CShellData::TypeMatrix && pMatrix->GetColumns() == 1 ? 1 : pMatrix->GetRows();
}

// The channels of the inputs: one per scalar or vector, one per matrix
// column. Vectors and matrices must agree in rows (*pRows; 0 when there is
// none).
struct SChannel {
  InputId m_input;
  int32_t m_nColumn;  // matrix column, or 0
};
bool CollectChannels(std::span<const InputId> inputs, const CShellData* const* ppValues, bool bScalars,
                     std::vector<SChannel>* pChannels, int* pRows) {
  pChannels->clear();
  *pRows = 0;
  for (size_t i = 0; i < inputs.size(); ++i) {
    const CShellData* pValue = ppValues[i];
    if (!pValue) continue;
    const int type = pValue->GetType();
    if (type == CShellData::TypeScalar && bScalars) {
      pChannels->push_back({inputs[i], 0});
      continue;
    }
    if (type != CShellData::TypeVector && type != CShellData::TypeMatrix) continue;
    if (*pRows && RowsOf(*pValue) != *pRows) return false;
    *pRows = RowsOf(*pValue);
    const int columns = type == CShellData::TypeMatrix ? pValue->GetColumns() : 1;
    for (int c = 0; c < columns; ++c) pChannels->push_back({inputs[i], c});
  }
  return true;
}

// The samples of a channel in the step's inputs, none for a scalar.
std::span<const double> ChannelSamples(const CShellData& value, int column) {
  const double* p = value.GetColumnData(column);
  if (!p || value.GetType() == CShellData::TypeScalar) return {};
  return {p, static_cast<size_t>(RowsOf(value))};
}

class SigOutAtom : public AtomOf<SigOutAtom, KitAtom> {
 public:
  // SIG names the WAVE item, taken in Setup; a channel input takes any value,
  // since a channel is a number, a vector or a matrix, and any other value is
  // passed over.
  static constexpr SInputDecl kInputs[] = {
      {L"SIG", EInputKind::kText,
       L"the name of the WAVE item written, from its start; one channel of it per X channel"},
      {L"X1", EInputKind::kAny,
       L"a channel: a frame (vector), a constant (number) or a matrix of a channel per column"},
      {L"X2", EInputKind::kAny, kChannelNote}, {L"X3", EInputKind::kAny, kChannelNote},
      {L"X4", EInputKind::kAny, kChannelNote}, {L"X5", EInputKind::kAny, kChannelNote},
      {L"X6", EInputKind::kAny, kChannelNote}, {L"X7", EInputKind::kAny, kChannelNote},
      {L"X8", EInputKind::kAny, kChannelNote}};
  static constexpr SOutputDecl kOutputs[] = {
      {L"SR", L"the sampling rate of SIG in Hz"},
      {L"I", L"the frames (cycles) written"},
      {L"XMAX", L"the largest absolute sample written"}};
  static constexpr SAtomDescription kDescription{L"SIGOUT", kInputs, kOutputs,
                                                 L"Writes the frames on its channel inputs into a WAVE item."};
  static constexpr InputId kSig = InputOf(kInputs, L"SIG");
  static constexpr std::array<InputId, kChannelInputs> kX = InputsOf(kInputs, kChannelNames);
  static constexpr OutputId kSr = OutputOf(kOutputs, L"SR");
  static constexpr OutputId kI = OutputOf(kOutputs, L"I");
  static constexpr OutputId kXmax = OutputOf(kOutputs, L"XMAX");

 protected:
  bool Setup() override {
    if (IsTrial()) return true;
    if (!m_wave.Open(*this, Value(kSig), CWaveStream::kWrite, 0))
      return Refuse(L"{} names no writable WAVE item", kSig);
    const CShellData* values[kChannelInputs] = {};
    for (size_t i = 0; i < kX.size(); ++i) values[i] = Value(kX[i]);
    if (!CollectChannels(kX, values, true, &m_channels, &m_nFrames)) return Fail(L"the X inputs differ in length or are no numbers or vectors");
    if (m_nFrames < 1 || static_cast<int>(m_channels.size()) != m_wave.Stream().GetChannels())
      return Refuse(L"the X inputs given do not match the channels of {}", kSig);
    m_block.assign(static_cast<size_t>(m_nFrames) * m_channels.size(), 0.0f);
    if (!m_wave.Cursor().SetBuffer(m_nFrames, m_block.data())) return Refuse(L"{} cannot be written", kSig);
    m_nWritten = 0;
    m_xmax = 0.0;
    ShapeScalar(kSr, m_wave.Stream().GetSamplingRate());
    ShapeScalar(kI);
    ShapeScalar(kXmax);
    return true;
  }

  bool Compute() override {
    const auto nChannels = m_channels.size();
    float xmax = static_cast<float>(m_xmax);
    for (size_t c = 0; c < nChannels; ++c) {
      const CShellData& value = In(m_channels[c].m_input);
      float* pFrame = m_block.data() + c;
      const std::span<const double> samples = ChannelSamples(value, m_channels[c].m_nColumn);
      const double constant = value.GetType() == CShellData::TypeScalar ? value.GetScalar() : 0.0;
      for (int i = 0; i < m_nFrames; ++i) {
        const double v = static_cast<size_t>(i) < samples.size() ? samples[i] : constant;
        const float f = static_cast<float>(std::clamp(v, -kFloatMax, kFloatMax));
        pFrame[static_cast<size_t>(i) * nChannels] = f;
        xmax = std::max(xmax, std::fabs(f));
      }
    }
    // A block that does not fit whole is a failed write: frames were lost.
    if (m_wave.Cursor().TransferBlock() != m_nFrames) return Fail(L"write failed");
    m_xmax = xmax;
    WriteScalar(Out(kI), ++m_nWritten);
    WriteScalar(Out(kXmax), m_xmax);
    return true;
  }

 private:
  static constexpr double kFloatMax = std::numeric_limits<float>::max();

  CWaveCursor m_wave;
  std::vector<SChannel> m_channels;
  std::vector<float> m_block;  // the frames of one step, interleaved
  int m_nFrames = 0;
  int32_t m_nWritten = 0;
  double m_xmax = 0.0;  // the largest absolute sample written
};

class MixAllAtom : public AtomOf<MixAllAtom, KitAtom> {
 public:
  // MODE 1 averages the channels, any other number adds them. The channels
  // are as SIGOUT's.
  static constexpr SInputDecl kInputs[] = {
      {L"MODE", EInputKind::kInteger, 1.0, L"1: the mean of the channels; any other number: their sum"},
      {L"X1", EInputKind::kAny, L"a channel: a vector, or a matrix of a channel per column; vectors of one length"},
      {L"X2", EInputKind::kAny, kChannelNote}, {L"X3", EInputKind::kAny, kChannelNote},
      {L"X4", EInputKind::kAny, kChannelNote}, {L"X5", EInputKind::kAny, kChannelNote},
      {L"X6", EInputKind::kAny, kChannelNote}, {L"X7", EInputKind::kAny, kChannelNote},
      {L"X8", EInputKind::kAny, kChannelNote}};
  static constexpr SOutputDecl kOutputs[] = {
      {L"Y", L"the mixed vector"},
      {L"YMax", L"the largest absolute element of Y since preparation"}};
  static constexpr SAtomDescription kDescription{L"MIXALL", kInputs, kOutputs,
                                                 L"The mean or the sum of its channel inputs, element by element."};
  static constexpr InputId kMode = InputOf(kInputs, L"MODE");
  static constexpr std::array<InputId, kChannelInputs> kX = InputsOf(kInputs, kChannelNames);
  static constexpr OutputId kY = OutputOf(kOutputs, L"Y");
  static constexpr OutputId kYMax = OutputOf(kOutputs, L"YMax");

 protected:
  bool Setup() override {
    if (IsTrial()) return true;
    m_nMode = Integer(kMode);
    const CShellData* values[kChannelInputs] = {};
    for (size_t i = 0; i < kX.size(); ++i) values[i] = Value(kX[i]);
    int nRows = 0;
    if (!CollectChannels(kX, values, false, &m_channels, &nRows) || m_channels.empty()) return Fail(L"no X input is a vector, or the vectors differ in length");
    // Vectors without elements leave no Y to shape: the kit's refusal says so.
    if (nRows < 1) return false;
    if (ShapeVector(kY, nRows).empty()) return Refuse(L"{} cannot be written", kY);
    m_ymax = 0.0;
    ShapeScalar(kYMax);
    return true;
  }

  bool Compute() override {
    const std::span<double> y = ElementsOf(Out(kY));
    std::fill(y.begin(), y.end(), 0.0);
    for (const SChannel& channel : m_channels) {
      const std::span<const double> x = ChannelSamples(In(channel.m_input), channel.m_nColumn);
      for (size_t i = 0, n = std::min(x.size(), y.size()); i < n; ++i) y[i] += x[i];
    }
    if (m_nMode == 1) {
      const double scale = 1.0 / static_cast<double>(m_channels.size());
      for (double& v : y) v *= scale;
    }
    for (double v : y) m_ymax = std::max(m_ymax, std::fabs(v));
    WriteScalar(Out(kYMax), m_ymax);
    return true;
  }

 private:
  int32_t m_nMode = 1;
  std::vector<SChannel> m_channels;
  double m_ymax = 0.0;
};

}  // namespace

void RegisterSignalOutAtoms() {
  RegisterAtom<SigOutAtom>();
  RegisterAtom<MixAllAtom>();
}
