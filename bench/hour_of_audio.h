#pragma once

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "bench/peer_output.h"

// The signal the benchmarks race their peers over: one hour of 16 kHz mono
// audio, a sweep from 200 to 3000 Hz plus a 440 Hz tone. sox writes it as a
// 16-bit WAV file in a temporary folder when it is installed, so that the
// peers read the very same samples; without sox the samples are made here
// and the peers are not run. The folder goes with the object.
class CHourOfAudio {
 public:
  static constexpr int kRate = 16000;
  static constexpr int kSeconds = 3600;

  CHourOfAudio() {
    char pattern[] = "/tmp/zeq_bench_audio_XXXXXX";
    if (!::mkdtemp(pattern)) return;
    m_folder = pattern;
    m_wav = m_folder / "hour.wav";
    const std::string sox =
        "sox -n -r 16000 -b 16 -c 1 \"" + m_wav.string() + "\" synth 3600 sine 200-3000 sine 440 gain -6";
    m_bHasFile = HasProgram("sox") && std::system(sox.c_str()) == 0;
  }
  ~CHourOfAudio() {
    if (!m_folder.empty()) std::filesystem::remove_all(m_folder);
  }
  CHourOfAudio(const CHourOfAudio&) = delete;
  CHourOfAudio& operator=(const CHourOfAudio&) = delete;

  // True when sox wrote the file, so a peer may read it.
  bool HasFile() const { return m_bHasFile; }
  const std::filesystem::path& Folder() const { return m_folder; }
  const std::filesystem::path& Wav() const { return m_wav; }

  // The samples scaled to [-1, 1): the file's, or the same two components
  // synthesised when sox is missing.
  std::vector<double> Samples() const { return m_bHasFile ? ReadWav16(m_wav) : Synthesise(); }

  // praat's seconds for one command on the file (a line of a praat script
  // run on the sound just read), or 0 when there is no file or no praat.
  double PraatSeconds(const std::string& command) const {
    if (!m_bHasFile || !HasProgram("praat")) return 0;
    const std::filesystem::path script = m_folder / "peer.praat";
    std::ofstream(script) << "sound = Read from file: \"" << m_wav.string() << "\"\n"
                          << "stopwatch\n"
                          << command << "\n"
                          << "seconds = stopwatch\n"
                          << "writeInfoLine: fixed$ (seconds, 6)\n";
    return ReadPeerNumber("praat --run \"" + script.string() + "\" 2>/dev/null").value_or(0);
  }

  static bool HasProgram(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
  }

 private:
  static std::vector<double> ReadWav16(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<double> x;
    for (size_t at = 12; at + 8 <= bytes.size();) {
      uint32_t size = 0;
      for (int k = 0; k < 4; ++k) size |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 4 + k])) << (8 * k);
      if (std::string(&bytes[at], 4) == "data") {
        const size_t count = std::min<size_t>(size, bytes.size() - at - 8) / 2;
        x.resize(count);
        for (size_t i = 0; i < count; ++i) {
          const auto low = static_cast<unsigned char>(bytes[at + 8 + 2 * i]);
          const auto high = static_cast<unsigned char>(bytes[at + 9 + 2 * i]);
          x[i] = static_cast<int16_t>(low | (high << 8)) / 32768.0;
        }
        break;
      }
      at += 8 + size + (size & 1);
    }
    return x;
  }

  static std::vector<double> Synthesise() {
    std::vector<double> x(static_cast<size_t>(kRate) * kSeconds);
    const double duration = kSeconds;
    for (size_t i = 0; i < x.size(); ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double sweep = 2 * std::numbers::pi * (200 * t + (3000 - 200) * t * t / (2 * duration));
      x[i] = 0.5 * 0.5 * (std::sin(sweep) + std::sin(2 * std::numbers::pi * 440 * t));
    }
    return x;
  }

  std::filesystem::path m_folder, m_wav;
  bool m_bHasFile = false;
};
