/*
 * Recognises and writes sound file headers, keeps the sizes stated in them true and lists the
 * segments of their directories. The functions that do so are local to this unit and are reached
 * through the rows of function pointers that SoundFileFormats returns. A header reader fills an
 * SSoundFileLayout; the RIFF size update and directory reader then rely on its offsets, while the
 * SF directory reader goes back to the header bytes. A new RIFF/WAVE header states no data, so its
 * sizes must be updated after samples are written.
 */
#include "audio/files/sound_file_formats.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "audio/files/binary_file.h"
#include "audio/formats/sample_format.h"
#include "shell/core/key_compare.h"

namespace {

constexpr int kSfHeaderBytes = 64;
constexpr int kSfRecordBytes = 16;
// A new SF file has room for 1024 records, so its samples start at 64 + 1024 * 16 = 16448.
constexpr int kSfNewRecords = 1024;
constexpr int kDir5RecordBytes = 20;
constexpr int kNameBytes = 11;
// Kind byte that ends a directory. Both directory readers also put it into the last record
// themselves, so that record never yields a segment.
constexpr uint8_t kEndOfDirectory = 255;
// The largest value of a 32-bit size field. The RIFF size leaves out the first 8 bytes of the
// file, so the file itself may reach 4294967303 bytes.
constexpr int64_t kMaxRiffSize = 0xFFFFFFFFLL;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened before its shift: as an int, a top byte of 128 or more would not fit when
// shifted by 24.
uint32_t U32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
// Stores the low 16 bits and drops the rest, which lets Put32 pass its whole value for the lower
// half.
void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

// A short read counts as a failure, so no caller goes on with a half-filled buffer.
bool ReadExactly(const CBinaryFile& file, int64_t offset, void* buffer, int64_t n) {
  return file.ReadAt(offset, buffer, n) == n;
}

// Says why a header is refused; always false.
bool Refuse(std::wstring& problem, std::wstring text) {
  problem = std::move(text);
  return false;
}

// A stream leaves out the trailing zeros that std::to_wstring would print: 0.5 stays 0.5 instead
// of 0.500000.
std::wstring Number(double value) {
  std::wostringstream text;
  text << value;
  return text.str();
}

// --- SF ---------------------------------------------------------------

struct SSfHeader {
  // Bytes 0 and 1 hold the mark, 43 to 46 the rate, 47 the channels, 48 the sample format, 49 the
  // sample kind, 50 and 51 the record count, 52 and 53 the record size.
  uint8_t bytes[kSfHeaderBytes];
  int RecordCount() const { return U16(bytes + 50); }
  int RecordBytes() const { return U16(bytes + 52); }
  // The upper limit also bounds what ReadSfDirectory allocates: 1024 records of 16 bytes.
  bool HasDirectory() const {
    return bytes[0] == 'S' && bytes[1] == 'F' && RecordBytes() == kSfRecordBytes && RecordCount() >= 64 &&
           RecordCount() <= 1024;
  }
  float Rate() const {
    float rate;
    // The rate starts at an odd offset, so it is copied out rather than read through a float
    // pointer.
    std::memcpy(&rate, bytes + 43, 4);
    return rate;
  }
};

// --- RIFF/WAVE ----------------------------------------------------------

bool IsChunkId(const uint8_t* id) {
  return std::all_of(id, id + 4, [](uint8_t c) { return c >= 32 && c < 127; });
}

struct SChunk {
  int64_t m_nPos = 0;  // of the header
  char m_id[5] = {};
  // As stated in the file; it may run past the file's end.
  uint32_t m_nSize = 0;
  int64_t Content() const { return m_nPos + 8; }
  bool Is(const char* id) const { return std::memcmp(m_id, id, 4) == 0; }
  // "fmt " chunk of 14 bytes
  std::wstring Describe() const {
    std::wstring id;
    for (int i = 0; i < 4; ++i) id += m_id[i] >= 32 && m_id[i] < 127 ? static_cast<wchar_t>(m_id[i]) : L'?';
    return L"\"" + id + L"\" chunk of " + std::to_wstring(m_nSize) + L" bytes";
  }
};

// Changes `chunk` only once all 8 bytes are read. ReadRiffWaveHeader needs that to name the
// previous chunk when the next one cannot be read.
bool ReadChunk(const CBinaryFile& file, int64_t pos, SChunk& chunk) {
  uint8_t header[8];
  if (!ReadExactly(file, pos, header, 8)) return false;
  chunk.m_nPos = pos;
  std::memcpy(chunk.m_id, header, 4);
  chunk.m_nSize = U32(header + 4);
  return true;
}

// Chunks are skipped by their stated size. Writers that follow the RIFF
// rule pad a chunk of odd size with one byte; the pad is skipped only when
// a chunk id follows it and none follows the unpadded end.
int64_t NextChunk(const CBinaryFile& file, const SChunk& chunk) {
  // The sum is made in 64 bits, so a huge stated size cannot wrap. The result lies at least 8
  // bytes past the chunk's start, so a walk over the chunks always moves forward.
  int64_t end = chunk.Content() + chunk.m_nSize;
  if ((chunk.m_nSize & 1) == 0) return end;
  // Five bytes cover both candidates: a 5-byte chunk at 12 ends at 25, so the next id lies in 25
  // to 28 or, after a pad, in 26 to 29.
  uint8_t bytes[5];
  if (!ReadExactly(file, end, bytes, 5)) return end;
  return !IsChunkId(bytes) && IsChunkId(bytes + 1) ? end + 1 : end;
}

struct SFmt {
  int16_t tag, channels, bits;
  int32_t rate;
};

bool ApplyFormatRules(const SFmt& fmt, SSoundFileLayout& layout, std::wstring& problem) {
  // The fields are signed, so a stored count of 65535 arrives as -1 and is refused here too.
  if (fmt.channels < 1 || fmt.channels > 256)
    return Refuse(problem, L"\"fmt \" chunk: " + std::to_wstring(fmt.channels) + L" channels (1 to 256 expected)");
  if (fmt.rate < 1 || fmt.rate > 2000000)
    return Refuse(problem, L"\"fmt \" chunk: sampling rate " + std::to_wstring(fmt.rate) + L" (1 to 2000000 expected)");
  int format = kNoSampleFormat;
  // In WAVE files tag 1 is integer PCM, 3 is IEEE float and 6 is A-law.
  if (fmt.tag == 1 && fmt.bits == 8) format = kPcm8;
  else if (fmt.tag == 1 && fmt.bits == 16) format = kPcm16;
  else if ((fmt.tag == 1 && fmt.bits == 20) || fmt.bits == 24) format = kPcm24;  // 20 bits lie in 3 bytes
  else if (fmt.tag == 1 && fmt.bits == 32) format = kPcm32;
  else if ((fmt.tag == 3 || fmt.tag == 3890) && fmt.bits == 32) format = kFloat;
  else if (fmt.tag == 6 && fmt.bits == 8) {
    // A-law is presented as 16-bit samples but takes one byte each in the file, so code that
    // counts file bytes must look at m_bALaw, as UpdateRiffWaveSizes does.
    format = kPcm16;
    layout.m_bALaw = true;
  }
  if (format == kNoSampleFormat)
    return Refuse(problem, L"\"fmt \" chunk: format tag " + std::to_wstring(static_cast<uint16_t>(fmt.tag)) +
                               L" with " + std::to_wstring(fmt.bits) + L" bits per sample is not supported");
  layout.m_nFormat = format;
  layout.m_nChannels = fmt.channels;
  layout.m_dRate = fmt.rate;
  return true;
}

// --- names of directory records ------------------------------------------

// Up to `n` bytes of a name part, ending at the first byte that is no
// printable ASCII character.
std::wstring NamePart(const uint8_t* bytes, int n) {
  std::wstring part;
  // A space ends the part, and so does a byte of 128 or more, which is negative as int8_t.
  for (int i = 0; i < n && static_cast<int8_t>(bytes[i]) >= 33; ++i) part += static_cast<wchar_t>(bytes[i]);
  return part;
}

// 8.3 bytes without the dot: "TAKE1   WAV" is TAKE1.WAV, "MARK       " MARK.
std::wstring RecordName(const uint8_t* bytes) {
  std::wstring name = NamePart(bytes, 8);
  std::wstring extension = NamePart(bytes + 8, 3);
  return extension.empty() ? name : name + L"." + extension;
}

void AddSegment(std::vector<SSegmentRecord>& segments, const uint8_t* name, int64_t begin, int64_t end) {
  segments.push_back({RecordName(name), begin, end});
}

}  // namespace

// With data at 16448 and frames of 4 bytes, a file of 16458 bytes holds two frames and 2 bytes of
// a third, so 2 are missing; a file of 16000 lacks 448. A frame size of 0 skips the division.
int64_t MissingTailBytes(int64_t dataOffset, int frameBytes, int64_t fileBytes) {
  if (fileBytes < dataOffset) return dataOffset - fileBytes;
  const int64_t partial = frameBytes > 0 ? (fileBytes - dataOffset) % frameBytes : 0;
  return partial ? frameBytes - partial : 0;
}

namespace {

bool ReadSfHeader(const CBinaryFile& file, SSoundFileLayout& layout, std::wstring& problem) {
  SSfHeader header{};
  const int64_t got = file.ReadAt(0, header.bytes, kSfHeaderBytes);
  if (got < 2 || header.bytes[0] != 'S' || header.bytes[1] != 'F') return false;
  // The mark is there, so a cut file gets a reason instead of passing for another format.
  if (got < kSfHeaderBytes) return Refuse(problem, L"SF header: shorter than 64 bytes");
  // HasDirectory tests the record size as well; with that settled here, only the record count can
  // cause the next refusal.
  if (header.RecordBytes() != kSfRecordBytes)
    return Refuse(problem, L"SF header: directory records of " + std::to_wstring(header.RecordBytes()) +
                               L" bytes (16 expected)");
  if (!header.HasDirectory())
    return Refuse(problem, L"SF header: " + std::to_wstring(header.RecordCount()) +
                               L" directory records (64 to 1024 expected)");
  int channels = header.bytes[47];
  float rate = header.Rate();
  int format = header.bytes[48];
  int kind = header.bytes[49];
  if (channels < 1) return Refuse(problem, L"SF header: 0 channels");
  // Written as a negated range so that NaN, which fails both comparisons, is refused.
  if (!(rate >= 1.0f && rate <= 192000.0f))
    return Refuse(problem, L"SF header: sampling rate " + Number(rate) + L" (1 to 192000 expected)");
  if (format != 1 && format != 2)
    return Refuse(problem, L"SF header: sample format " + std::to_wstring(format) + L" (1 or 2 expected)");
  if (kind < 1 || kind > 3)
    return Refuse(problem, L"SF header: sample kind " + std::to_wstring(kind) + L" (1 to 3 expected)");
  // Reset only after the last check, so a refused file leaves the caller's layout as it was.
  layout = SSoundFileLayout{};
  layout.m_nFormat = format == 1 ? kPcm8 : kPcm16;
  layout.m_nChannels = channels;
  layout.m_dRate = rate;
  layout.m_nDataOffset = kSfHeaderBytes + int64_t{kSfRecordBytes} * header.RecordCount();
  // The header states no data size: whatever follows the directory is samples, and a file cut
  // inside the directory has 0 bytes of them.
  layout.m_nDataBytes = std::max<int64_t>(0, file.GetSize() - layout.m_nDataOffset);
  layout.m_nMissingBytes =
      MissingTailBytes(layout.m_nDataOffset, channels * SampleBytes(layout.m_nFormat), file.GetSize());
  return true;
}

// Walks the chunks once, noting where the "fmt " content and the first "dir5" lie, and decodes the
// format only after "data" is found. `layout` is reset before the checks, so a refusal can leave
// it partly filled.
bool ReadRiffWaveHeader(const CBinaryFile& file, SSoundFileLayout& layout, std::wstring& problem) {
  uint8_t riff[12];
  const int64_t got = file.ReadAt(0, riff, 12);
  if (got < 4 || std::memcmp(riff, "RIFF", 4) != 0) return false;
  if (got < 12) return Refuse(problem, L"RIFF header: shorter than 12 bytes");
  if (std::memcmp(riff + 8, "WAVE", 4) != 0) return Refuse(problem, L"RIFF header: no WAVE form");
  layout = SSoundFileLayout{};
  const int64_t size = file.GetSize();
  // A chunk header that cannot be read: the file ended, maybe inside a
  // chunk whose stated size runs past it.
  auto missing = [&](const SChunk* previous, const wchar_t* wanted) {
    // A chunk that claims more than the file holds explains why the walk ended, so it is named
    // rather than the chunk that was not found.
    if (previous && previous->Content() + previous->m_nSize > size)
      return Refuse(problem, previous->Describe() + L" runs past the end of the file");
    return Refuse(problem, std::wstring(L"no \"") + wanted + L"\" chunk");
  };
  SChunk chunk;  // a failed read leaves the last one
  int64_t pos = 12;
  int64_t fmtContent = -1;
  // "fmt " first, then "data"; a "dir5" counts only between them.
  for (;; pos = NextChunk(file, chunk)) {
    // At position 12 no chunk has been read yet, so there is none to blame.
    if (!ReadChunk(file, pos, chunk)) return missing(pos > 12 ? &chunk : nullptr, L"fmt ");
    if (chunk.Is("fmt ")) {
      if (chunk.m_nSize < 16) return Refuse(problem, chunk.Describe() + L" (16 at least expected)");
      fmtContent = chunk.Content();
      // The break skips the loop's own step; without this one the next loop would start on the
      // "fmt " chunk again.
      pos = NextChunk(file, chunk);
      break;
    }
  }
  for (;; pos = NextChunk(file, chunk)) {
    if (!ReadChunk(file, pos, chunk)) return missing(&chunk, L"data");
    // Offset 0 means none found yet, so a second "dir5" is passed over like an unknown chunk.
    if (chunk.Is("dir5") && layout.m_nDirectoryOffset == 0) {
      if (chunk.m_nSize < kDir5RecordBytes || chunk.m_nSize % kDir5RecordBytes != 0)
        return Refuse(problem, chunk.Describe() + L" (a multiple of 20 expected)");
      layout.m_nDirectoryOffset = chunk.Content();
      layout.m_nDirectoryBytes = chunk.m_nSize;
    } else if (chunk.Is("data")) {
      break;
    }
  }
  uint8_t fmtBytes[16];
  if (!ReadExactly(file, fmtContent, fmtBytes, 16)) return Refuse(problem, L"\"fmt \" chunk: cut short");
  SFmt fmt{static_cast<int16_t>(U16(fmtBytes)), static_cast<int16_t>(U16(fmtBytes + 2)),
           static_cast<int16_t>(U16(fmtBytes + 14)), static_cast<int32_t>(U32(fmtBytes + 4))};
  if (!ApplyFormatRules(fmt, layout, problem)) return false;
  // A stated size that runs past the end of the file is cut to the file.
  layout.m_nDataOffset = chunk.Content();
  // With content at 44 and 1000 bytes stated, a file of 544 bytes gives 500 data bytes and 500
  // missing ones.
  layout.m_nDataBytes = std::clamp<int64_t>(size - chunk.Content(), 0, chunk.m_nSize);
  layout.m_nMissingBytes = int64_t{chunk.m_nSize} - layout.m_nDataBytes;
  // The pad byte after odd-sized data does not count as something that follows it. Data cut short
  // by the file's end is last as well.
  layout.m_bDataIsLast = chunk.Content() + chunk.m_nSize + (chunk.m_nSize & 1) >= size;
  return true;
}

bool WriteSfHeader(CBinaryFile& file, int format, int channels, double rate) {
  // The header keeps the channel count in one byte, hence 255 here where RIFF/WAVE takes 256.
  if (channels < 1 || channels > 255 || !(rate >= 1.0 && rate <= 192000.0) || (format != kPcm8 && format != kPcm16))
    return false;
  // The zeroed records have neither kind bit set, so ReadSfDirectory passes over them until the
  // end mark in the last record, at 16432.
  std::vector<uint8_t> bytes(kSfHeaderBytes + kSfNewRecords * kSfRecordBytes, 0);
  bytes[0] = 'S';
  bytes[1] = 'F';
  auto single = static_cast<float>(rate);
  std::memcpy(bytes.data() + 43, &single, 4);
  bytes[47] = static_cast<uint8_t>(channels);
  bytes[48] = static_cast<uint8_t>(format);
  bytes[49] = format == kPcm8 ? 2 : 3;
  Put16(bytes.data() + 50, kSfNewRecords);
  Put16(bytes.data() + 52, kSfRecordBytes);
  bytes[bytes.size() - kSfRecordBytes] = kEndOfDirectory;
  return file.WriteAt(0, bytes.data(), static_cast<int64_t>(bytes.size()));
}

bool WriteRiffWaveHeader(CBinaryFile& file, int format, int channels, double rate) {
  if (channels < 1 || channels > 256 || !(rate >= 1.0 && rate <= 2000000.0) || !IsSampleFormat(format)) return false;
  uint32_t sampleBytes = static_cast<uint32_t>(SampleBytes(format));
  // The field holds whole numbers, so a rate of 44100.5 is stored as 44100.
  auto wholeRate = static_cast<uint32_t>(rate);
  uint8_t h[44];
  std::memcpy(h, "RIFF", 4);
  // The header's 44 bytes less the first 8; with the data size of 0 below, this describes a file
  // without samples.
  Put32(h + 4, 36);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, format == kFloat ? 3 : 1);
  Put16(h + 22, static_cast<uint32_t>(channels));
  Put32(h + 24, wholeRate);
  // Cannot overflow within the limits checked above: 4 bytes * 256 channels * 2000000 is
  // 2048000000.
  Put32(h + 28, sampleBytes * static_cast<uint32_t>(channels) * wholeRate);
  Put16(h + 32, sampleBytes * static_cast<uint32_t>(channels));
  Put16(h + 34, sampleBytes * 8);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, 0);
  return file.WriteAt(0, h, sizeof h);
}

// Takes the data size from the file's present length if the data is last, else from the layout.
// For 16-bit stereo at 44 in a file of 150 bytes, the 106 data bytes are cut to 104 and the RIFF
// size becomes 148 - 8 = 140.
int UpdateRiffWaveSizes(CBinaryFile& file, const SSoundFileLayout& layout) {
  int64_t size = file.GetSize();
  int64_t dataBytes = layout.m_bDataIsLast ? size - layout.m_nDataOffset : layout.m_nDataBytes;
  // The RIFF header and one chunk header take 20 bytes; a smaller offset would put the data size
  // field inside the RIFF header.
  if (dataBytes < 0 || layout.m_nDataOffset < 20) return 0;
  // A frame cut by a failed write is not counted; nor is it in the RIFF
  // chunk, which ends with the data.
  const int64_t frameBytes = layout.m_bALaw ? layout.m_nChannels : layout.m_nChannels * SampleBytes(layout.m_nFormat);
  const int64_t partialBytes = frameBytes > 0 ? dataBytes % frameBytes : 0;
  dataBytes -= partialBytes;
  if (layout.m_bDataIsLast) size -= partialBytes;
  // Data grown past the largest file (by another program) is stated up to
  // the whole frames that fit; those past them are out of reach.
  int tooLarge = 0;
  if (size - 8 > kMaxRiffSize || dataBytes > kMaxRiffSize) {
    // Data followed by other chunks is not restated as shorter; the header stays unwritten.
    if (!layout.m_bDataIsLast || frameBytes <= 0) return EFBIG;
    tooLarge = EFBIG;
    // For data at 44 and 4-byte frames, 4294967259 bytes fit, which gives 4294967256 in whole
    // frames and a RIFF size of 4294967292.
    dataBytes = (kMaxRiffSize + 8 - layout.m_nDataOffset) / frameBytes * frameBytes;
    size = layout.m_nDataOffset + dataBytes;
  }
  // A write that stops without a reason of the system's is an I/O error.
  const auto put = [&file](int64_t offset, int64_t value) {
    uint8_t field[4];
    Put32(field, static_cast<uint32_t>(value));
    // Cleared so that a value left by an earlier call is not taken for this write's reason.
    errno = 0;
    return file.WriteAt(offset, field, 4) ? 0 : errno ? errno : EIO;
  };
  int error = put(4, size - 8);
  if (!error) error = put(layout.m_nDataOffset - 4, dataBytes);
  // A failed write outranks EFBIG, which is returned only when both fields were written.
  return error ? error : tooLarge;
}

std::vector<SSegmentRecord> ReadRiffWaveDirectory(const CBinaryFile& file, const SSoundFileLayout& layout) {
  std::vector<SSegmentRecord> segments;
  if (layout.m_nDirectoryOffset <= 0) return segments;
  // Only what the file holds is read, whatever the chunk claims.
  int64_t bytes = std::min(layout.m_nDirectoryBytes, file.GetSize() - layout.m_nDirectoryOffset);
  int64_t count = bytes / kDir5RecordBytes;
  // Also covers a directory that starts at or past the file's end, where the byte count is zero or
  // negative.
  if (count < 1) return segments;
  std::vector<uint8_t> records(static_cast<size_t>(count * kDir5RecordBytes));
  if (!ReadExactly(file, layout.m_nDirectoryOffset, records.data(), static_cast<int64_t>(records.size())))
    return segments;
  // The last record serves as the end whatever it holds: a chunk of 60 bytes gives two segments at
  // most.
  records[static_cast<size_t>((count - 1) * kDir5RecordBytes)] = kEndOfDirectory;
  for (int64_t i = 0; i < count; ++i) {
    const uint8_t* record = records.data() + i * kDir5RecordBytes;
    if (record[0] == kEndOfDirectory) break;
    // Records without bit 1 are skipped but do not end the directory. Begin and end are stored
    // side by side, unlike in SF records, which hold one position.
    if (record[0] & 1) AddSegment(segments, record + 1, U32(record + 12), U32(record + 16));
  }
  return segments;
}

std::vector<SSegmentRecord> ReadSfDirectory(const CBinaryFile& file, const SSoundFileLayout&) {
  std::vector<SSegmentRecord> segments;
  SSfHeader header;
  if (!ReadExactly(file, 0, header.bytes, kSfHeaderBytes) || !header.HasDirectory()) return segments;
  int count = header.RecordCount();
  std::vector<uint8_t> records(static_cast<size_t>(count) * kSfRecordBytes, 0);
  // A short read is accepted: records the file lacks stay zero and are skipped.
  if (file.ReadAt(kSfHeaderBytes, records.data(), static_cast<int64_t>(records.size())) < 0) return segments;
  records[static_cast<size_t>(count - 1) * kSfRecordBytes] = kEndOfDirectory;
  auto record = [&](int i) { return records.data() + static_cast<size_t>(i) * kSfRecordBytes; };
  auto sameName = [](const uint8_t* a, const uint8_t* b) {
    // The comparison starts after the kind byte and stops at a zero byte, so whatever follows a
    // zero in both names is ignored.
    return std::strncmp(reinterpret_cast<const char*>(a + 1), reinterpret_cast<const char*>(b + 1), kNameBytes) == 0;
  };
  // Each record with bit 4 looks for its own end, so records of one name at 100, 200 and 300 give
  // the segments 100 to 200 and 200 to 300. One without a later namesake gives none.
  for (int i = 0; i < count && record(i)[0] != kEndOfDirectory; ++i) {
    const uint8_t* r = record(i);
    if (r[0] & 1) {
      AddSegment(segments, r + 1, U32(r + 12), U32(r + 12));
    } else if (r[0] & 4) {
      // A segment ends at the next record of the same name.
      for (int j = i + 1; j < count && record(j)[0] != kEndOfDirectory; ++j)
        if (sameName(r, record(j))) {
          AddSegment(segments, r + 1, U32(r + 12), U32(record(j) + 12));
          break;
        }
    }
  }
  return segments;
}

}  // namespace

// The table is static, so the pointers that the two lookups below return stay valid for the whole
// run.
std::span<const SSoundFileFormat> SoundFileFormats() {
  static constexpr SSoundFileFormat kFormats[] = {
      {sound_file::kSf, L"QM5", L"QM5", ReadSfHeader, WriteSfHeader, nullptr, ReadSfDirectory, 0},
      {sound_file::kRiffWave, L"Wave", L"wave", ReadRiffWaveHeader, WriteRiffWaveHeader, UpdateRiffWaveSizes,
       ReadRiffWaveDirectory, kMaxRiffSize + 8},
      {sound_file::kRaw, L"Binary", L"binary", nullptr, nullptr, nullptr, nullptr, 0},
  };
  return kFormats;
}

const SSoundFileFormat* FindSoundFileFormat(uint32_t type) {
  for (const SSoundFileFormat& format : SoundFileFormats())
    if (format.m_nType == type) return &format;
  return nullptr;
}

// Raw has no header writer, so its word "Binary" finds nothing here although FindSoundFileFormat
// knows its type.
const SSoundFileFormat* FindCreatableSoundFileFormat(std::wstring_view word) {
  for (const SSoundFileFormat& format : SoundFileFormats())
    if (format.m_pWriteHeader && EqualNoCase(word, format.m_pszWord)) return &format;
  return nullptr;
}
