// FORMANTS: formant tracks from per-frame candidates (for example the
// resonances of a linear-prediction analysis). While the circuit runs it
// collects one frame of candidates per step, none for a frame its F0 marks
// unvoiced. At Stop it links candidates of neighbouring frames into tracks
// by the nearest distance in the frequency-amplitude plane, drops tracks
// shorter than T frames, numbers each track by the longest chain of
// overlapping tracks below it (formant 1 the lowest) and writes one row per
// frame with N frequencies (and amplitudes, by MODE).

#include <algorithm>
#include <cmath>
#include <vector>

#include "atoms/analysis/analysis_atoms.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/track_atom.h"

namespace {

struct FormantCandidate {
  double m_frequency = 0.0;
  double m_amplitude = 0.0;
  // -3 empty slot, -2 free, -1 used (reached by a link or ending a track),
  // from 0 the slot of the track's candidate in the next frame.
  int32_t m_nLink = -3;
};

struct FormantTrack {
  int32_t m_nStart;
  int32_t m_nLength;
  int32_t m_nNumber;
  size_t m_nFirstValue;  // of the track's frequencies and amplitudes
};

// The frames' candidates, frame-major, and the tracks linked through them.
class CFormantLinker {
 public:
  CFormantLinker(std::vector<FormantCandidate>& candidates, int32_t nPerFrame, double offset)
      : m_candidates(candidates),
        m_nPerFrame(nPerFrame),
        m_nFrames(static_cast<int32_t>(candidates.size() / static_cast<size_t>(nPerFrame))),
        m_offset(offset) {}

  // Links the tracks of at least nMinLength frames, numbers them and puts
  // each numbered below the candidates per frame in the slot of its number;
  // every other candidate reads 0.
  void BuildTracks(int32_t nMinLength) {
    LinkTracks(nMinLength);
    std::stable_sort(m_tracks.begin(), m_tracks.end(),
                     [](const FormantTrack& a, const FormantTrack& b) { return a.m_nStart < b.m_nStart; });
    AssignLevels();
    for (FormantCandidate& candidate : m_candidates) candidate.m_frequency = candidate.m_amplitude = 0.0;
    for (const FormantTrack& track : m_tracks) {
      if (track.m_nNumber >= m_nPerFrame) continue;
      for (int32_t t = 0; t < track.m_nLength; ++t) {
        FormantCandidate& slot = At(track.m_nStart + t, track.m_nNumber);
        slot.m_frequency = m_frequencies[track.m_nFirstValue + static_cast<size_t>(t)];
        slot.m_amplitude = m_amplitudes[track.m_nFirstValue + static_cast<size_t>(t)];
      }
    }
  }

 private:
  FormantCandidate& At(int32_t nFrame, int32_t nSlot) {
    return m_candidates[static_cast<size_t>(nFrame) * static_cast<size_t>(m_nPerFrame) + static_cast<size_t>(nSlot)];
  }
  // True when a and b are near, d(a, b) / (2B + f_a + f_b) < 0.1, with the
  // distance in *pD. Pairs whose squared distance alone rules them out
  // (the margin far beyond rounding) skip the root and the division.
  bool IsNear(const FormantCandidate& a, const FormantCandidate& b, double* pD) const {
    const double df = a.m_frequency - b.m_frequency, da = a.m_amplitude - b.m_amplitude;
    const double squared = df * df + da * da;
    const double scale = 2.0 * m_offset + a.m_frequency + b.m_frequency;
    if (squared >= 0.0102 * scale * scale) return false;
    *pD = std::sqrt(squared);
    return *pD / scale < 0.1;
  }

  // Seeds a track at the nearest free pair of frames s and s + 1 (the first
  // pair wins ties) and extends it frame by frame; a seed frame gives
  // tracks until it has no near pair left.
  void LinkTracks(int32_t nMinLength) {
    // The tracks' values never outnumber the candidates.
    const auto nFilled = static_cast<size_t>(std::count_if(m_candidates.begin(), m_candidates.end(),
                                                           [](const FormantCandidate& c) { return c.m_nLink == -2; }));
    m_frequencies.reserve(nFilled);
    m_amplitudes.reserve(nFilled);
    for (int32_t s = 0; s < m_nFrames - 1;) {
      int32_t nBestI = -1, nBestJ = -1;
      double best = INFINITY;
      for (int32_t i = 0; i < m_nPerFrame; ++i) {
        const FormantCandidate& a = At(s, i);
        if (a.m_nLink != -2) continue;
        for (int32_t j = 0; j < m_nPerFrame; ++j) {
          const FormantCandidate& b = At(s + 1, j);
          if (b.m_nLink != -2) continue;
          double d = 0.0;
          if (IsNear(a, b, &d) && d < best) best = d, nBestI = i, nBestJ = j;
        }
      }
      if (nBestI < 0) {
        ++s;
        continue;
      }
      At(s, nBestI).m_nLink = nBestJ;
      At(s + 1, nBestJ).m_nLink = -1;
      int32_t e = s + 1, c = nBestJ;
      while (e < m_nFrames - 1) {
        const int32_t k = NextCandidate(e, c);
        if (k < 0) break;
        At(e, c).m_nLink = k;
        At(e + 1, k).m_nLink = -1;
        ++e;
        c = k;
      }
      // A shorter chain is dropped, its candidates staying used.
      if (e - s + 1 >= nMinLength) StoreTrack(s, nBestI, e - s + 1);
    }
  }

  // The free candidate of frame e + 1 that continues candidate c of frame
  // e: the nearest in slot order that no free candidate of frame e is
  // nearer to; -1 for none.
  int32_t NextCandidate(int32_t e, int32_t c) {
    const FormantCandidate& current = At(e, c);
    int32_t nBest = -1;
    double best = INFINITY;
    for (int32_t k = 0; k < m_nPerFrame; ++k) {
      const FormantCandidate& next = At(e + 1, k);
      if (next.m_nLink != -2) continue;
      double d = 0.0;
      if (!IsNear(current, next, &d) || !(d < best)) continue;
      bool bCloser = false;
      for (int32_t m = 0; m < m_nPerFrame && !bCloser; ++m) {
        const FormantCandidate& other = At(e, m);
        if (other.m_nLink != -2) continue;
        double dm = 0.0;
        bCloser = IsNear(other, next, &dm) && dm < d;
      }
      if (bCloser) continue;
      best = d;
      nBest = k;
    }
    return nBest;
  }

  void StoreTrack(int32_t nStart, int32_t nSlot, int32_t nLength) {
    m_tracks.push_back({nStart, nLength, 0, m_frequencies.size()});
    for (int32_t t = nStart; t < nStart + nLength; ++t) {
      const FormantCandidate& candidate = At(t, nSlot);
      m_frequencies.push_back(candidate.m_frequency);
      m_amplitudes.push_back(candidate.m_amplitude);
      nSlot = candidate.m_nLink;
    }
  }

  double FrequencyAt(const FormantTrack& track, int32_t nFrame) const {
    return m_frequencies[track.m_nFirstValue + static_cast<size_t>(nFrame - track.m_nStart)];
  }

  // Each track's number is the length of the longest chain of overlapping
  // tracks below it, where one track lies below another that overlaps it
  // when it is lower at the later start of the two. Numbers from the
  // candidates per frame on are all alike (no slot holds them), so the
  // chains are followed that far and no further, round by round, which also
  // ends on crossing tracks that lie below one another in turn.
  void AssignLevels() {
    std::vector<std::pair<int32_t, int32_t>> below;  // (upper, lower)
    for (size_t a = 0; a < m_tracks.size(); ++a) {
      const FormantTrack& early = m_tracks[a];
      for (size_t b = a + 1; b < m_tracks.size() && m_tracks[b].m_nStart < early.m_nStart + early.m_nLength; ++b) {
        const double late = m_frequencies[m_tracks[b].m_nFirstValue];
        const double there = FrequencyAt(early, m_tracks[b].m_nStart);
        if (late > there) below.emplace_back(static_cast<int32_t>(b), static_cast<int32_t>(a));
        else if (late < there) below.emplace_back(static_cast<int32_t>(a), static_cast<int32_t>(b));
      }
    }
    std::vector<int32_t> levels(m_tracks.size(), 0), next(m_tracks.size(), 0);
    for (int32_t round = 0; round < m_nPerFrame; ++round) {
      next = levels;
      for (const auto& edge : below)
        next[static_cast<size_t>(edge.first)] =
            std::max(next[static_cast<size_t>(edge.first)], std::min(m_nPerFrame, levels[static_cast<size_t>(edge.second)] + 1));
      if (next == levels) break;
      levels.swap(next);
    }
    for (size_t i = 0; i < m_tracks.size(); ++i) m_tracks[i].m_nNumber = levels[i];
  }

  std::vector<FormantCandidate>& m_candidates;
  const int32_t m_nPerFrame;
  const int32_t m_nFrames;
  const double m_offset;
  std::vector<FormantTrack> m_tracks;
  std::vector<double> m_frequencies, m_amplitudes;
};

class FormantsAtom : public AtomOf<FormantsAtom, TrackAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"F", EInputKind::kVector,
       L"this frame's candidate frequencies in Hz, e.g. PEAKS' X over an LPSPECTRUM with X the bin spacing SR / LFFT"},
      {L"A", EInputKind::kVector, kByAtom,
       L"their levels, a vector as long as F (e.g. PEAKS' Y); none: linked by frequency alone"},
      {L"M", EInputKind::kNumber, L"number of valid candidates at the start of F (e.g. PEAKS' M)"},
      // Voicing, a number each cycle or a vector over the frames; voiced
      // when not given or when no number or vector.
      SInputDecl{L"F0", EInputKind::kNumeric, kByAtom,
                 L"voicing: a number each cycle or a vector over the frames; 0 or less drops the frame's candidates; "
                 L"none: voiced"}
          .ReadsUnreadableAs(kNotGiven),
      {L"N", EInputKind::kInteger, 4.0, 1.0, L"formants per row, 1 to the length of F"},
      {L"B", EInputKind::kNumber, 1000.0,
       L"offset in Hz of the frequency-level distance that links candidates of neighbouring frames"},
      {L"T", EInputKind::kInteger, 3.0, 3.0, L"shortest track kept, in frames (at least 3)"},
      {L"MODE", EInputKind::kInteger, 0.0, 0.0, 2.0, L"row layout: 0 f1..fN, 1 f1 a1 f2 a2 .. fN aN, 2 f1..fN a1..aN"},
      {L"TABLE", EInputKind::kText,
       L"name of an extended TABLE item; gets one row per frame when the run stops, 0 where a formant has no track"},
      {L"COL", EInputKind::kInteger, 0.0, L"first field of TABLE written"}};
  static constexpr SAtomDescription kDescription{
      L"FORMANTS", kInputs, {},
      L"formant tracks linked from per-frame frequency candidates, written to a TABLE item when the run stops",
      L"A track's column is the number of overlapping tracks below it, not a formant number: where the lowest "
      L"formant has no track (unvoiced, too weak, not linked, or shorter than T frames), the next one moves down, so "
      L"column 0 is not always F1. Read the frequencies before naming them."};
  static constexpr InputId kF = InputOf(kInputs, L"F");
  static constexpr InputId kA = InputOf(kInputs, L"A");
  static constexpr InputId kM = InputOf(kInputs, L"M");
  static constexpr InputId kF0 = InputOf(kInputs, L"F0");
  static constexpr InputId kN = InputOf(kInputs, L"N");
  static constexpr InputId kB = InputOf(kInputs, L"B");
  static constexpr InputId kT = InputOf(kInputs, L"T");
  static constexpr InputId kMode = InputOf(kInputs, L"MODE");
  static constexpr InputId kTable = InputOf(kInputs, L"TABLE");
  static constexpr InputId kCol = InputOf(kInputs, L"COL");

  bool Stop() override;

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  // Appends a frame of count candidates (the rest of its slots empty);
  // false when the values do not hold them.
  bool AddFrame(std::span<const double> f, std::span<const double> a, int64_t nCount);
  // The row of frame t in the MODE layout.
  void FillRow(int32_t nFrame, std::vector<double>* pRow) const;

  std::vector<FormantCandidate> m_candidates;  // frame-major
  int32_t m_nPerFrame = 0;
  int32_t m_nFrames = 0;
  int32_t m_nFormants = 4, m_nMinLength = 3, m_nMode = 0;
  double m_offset = 1000.0;
};

bool FormantsAtom::Setup() {
  // Only in the trial: F fed by an atom not yet prepared.
  if (!IsGiven(kF)) return true;
  const int32_t n = Value(kF)->GetRows();
  const CShellData* pA = Value(kA);
  if (!IsEmptyValue(pA) && (pA->GetType() != CShellData::TypeVector || pA->GetRows() != n))
    return Refuse(L"{} is no vector of the length of {}", kA, kF);
  const CShellData* pM = Value(kM);
  if (!IsTrial() && (IsEmptyValue(pM) || pM->GetType() != CShellData::TypeScalar))
    return Refuse(L"{} is no number", kM);
  m_nFormants = Integer(kN);
  if (m_nFormants > n) return Refuse(L"{} out of range 1 to {}", kN, n);
  m_offset = Number(kB);
  if (!(m_offset > 0.0)) return Refuse(L"{} is no number above 0", kB);
  m_nMinLength = Integer(kT);
  m_nMode = Integer(kMode);
  if (IsTrial()) return true;
  if (!OpenTable(kTable, kCol, m_nMode == 0 ? m_nFormants : 2 * m_nFormants)) return false;
  m_nPerFrame = n;
  m_nFrames = 0;
  m_candidates.clear();
  m_candidates.reserve(static_cast<size_t>(n) * 100);
  return true;
}

bool FormantsAtom::AddFrame(std::span<const double> f, std::span<const double> a, int64_t nCount) {
  if (nCount > m_nPerFrame || nCount > static_cast<int64_t>(f.size()) || (!a.empty() && nCount > static_cast<int64_t>(a.size())))
    return false;
  for (int64_t i = 0; i < m_nPerFrame; ++i) {
    FormantCandidate candidate;
    const auto k = static_cast<size_t>(i);
    if (i < nCount && f[k] > 0.0) candidate = {f[k], a.empty() ? 0.0 : a[k], -2};
    m_candidates.push_back(candidate);
  }
  ++m_nFrames;
  return true;
}

bool FormantsAtom::Compute() {
  const CShellData& f0 = In(kF0);
  double voicing = 1.0;
  if (f0.GetType() == CShellData::TypeScalar) voicing = f0.GetScalar();
  else if (f0.GetType() == CShellData::TypeVector && m_nFrames < f0.GetRows())
    voicing = ElementsOf(f0)[static_cast<size_t>(m_nFrames)];
  const std::span<const double> m = ElementsOf(In(kM));
  const int64_t nCount = !(voicing > 0.0) || m.empty() ? 0 : static_cast<int64_t>(SaturatedTrunc(m[0]));
  std::span<const double> a;
  if (In(kA).GetType() == CShellData::TypeVector) a = ElementsOf(In(kA));
  if (!AddFrame(ElementsOf(In(kF)), a, nCount)) return Fail(L"collect data error");
  return true;
}

void FormantsAtom::FillRow(int32_t nFrame, std::vector<double>* pRow) const {
  const FormantCandidate* slots = &m_candidates[static_cast<size_t>(nFrame) * static_cast<size_t>(m_nPerFrame)];
  std::vector<double>& row = *pRow;
  const auto n = static_cast<size_t>(m_nFormants);
  for (size_t k = 0; k < n; ++k) {
    switch (m_nMode) {
      case 0:
        row[k] = slots[k].m_frequency;
        break;
      case 1:
        row[2 * k] = slots[k].m_frequency;
        row[2 * k + 1] = slots[k].m_amplitude;
        break;
      default:
        row[k] = slots[k].m_frequency;
        row[n + k] = slots[k].m_amplitude;
        break;
    }
  }
}

bool FormantsAtom::Stop() {
  if (GetState() == kRunning) {
    const bool bTracked = m_nFrames >= 3;
    if (bTracked) CFormantLinker(m_candidates, m_nPerFrame, m_offset).BuildTracks(m_nMinLength);
    std::vector<double> row(static_cast<size_t>(m_nMode == 0 ? m_nFormants : 2 * m_nFormants), 0.0);
    for (int32_t t = 0; t < m_nFrames; ++t) {
      if (bTracked) FillRow(t, &row);
      WriteRow(row);
    }
    m_candidates = {};
    m_nFrames = 0;
  }
  return TrackAtom::Stop();
}

}  // namespace

void RegisterFormantsAtom() { RegisterAtom<FormantsAtom>(); }
