/*
 * Carries out SET on WAVE items. One table maps the sub-command words to handlers: COPY is done
 * here, and the others pass their words on to the device and sequence code or stop the item's
 * device. COPY moves float frames through stream cursors. Between two WAVE items it goes block by
 * block in one shared buffer, while a TABLE or an output port is exchanged through a buffer that
 * holds the whole stream.
 */
#include "audio/wave/set_wave_command.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "audio/files/sound_file_error.h"
#include "audio/formats/sample_format.h"
#include "audio/streams/wave_copy_stream.h"
#include "audio/streams/wave_source_stream.h"
#include "audio/streams/wave_stream_cursor.h"
#include "audio/wave/set_wave_device.h"
#include "audio/wave/set_wave_sequence.h"
#include "audio/wave/shell_wave.h"
#include "items/table/shell_table.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/values/number_parser.h"
#include "shell/values/shell_data.h"
#include "shell/values/sp_out.h"

namespace {

// Table cells and port values are doubles, and converting one beyond float's range would be
// undefined, so 1e300 becomes the largest float. NaN passes the clamp unchanged.
float ToSample(double value) {
  constexpr double kMax = std::numeric_limits<float>::max();
  return static_cast<float>(std::clamp(value, -kMax, kMax));
}

using Cursor = std::unique_ptr<CWaveStreamCursor>;

// The code of a write through the cursor that fell short.
int WriteFailed(const CWaveStreamCursor& cursor) { return SoundFileErrorRC(cursor.GetWriteError(), rc::kNotExecuted); }

// The sound file range whose frames a stream moves: its own, or its
// master's for a copy; none for other streams.
CWaveSourceStream* FileRangeOf(CWaveStream* stream) {
  while (auto* copy = dynamic_cast<CWaveCopyStream*>(stream)) stream = copy->GetMaster();
  // A cast of null gives null, so a missing stream and a stream of another kind end the same way.
  return dynamic_cast<CWaveSourceStream*>(stream);
}

// Frames read past a sound file's end are zeros, which a copy writes over
// its partner as it would any frame: they are counted, for one line.
class CPastFileEnd {
 public:
  explicit CPastFileEnd(CWaveStream& source) : m_source(source), m_pFile(FileRangeOf(&source)) {}
  // Before the read of `count` frames from the source's frame `position`.
  int Before(int position, int count) {
    if (!m_pFile) return 0;
    // GetBegin turns a position in the stream into a frame of the file. The file's frame count is
    // asked for until the first zeros have been written, and kept from then on for Log.
    return m_pFile->FramesPastFileEnd(m_source.GetBegin() + position, count, m_nWent > 0 ? nullptr : &m_nFileFrames);
  }
  // After the write took `written` of the block's n frames: the zeros are
  // the block's last frames.
  void After(int past, int n, int written) { m_nWent += std::max(0, past - (n - std::clamp(written, 0, n))); }
  void Log(CShell& shell, const std::wstring& item) const {
    // The count rises only when Before found a file, so m_pFile is not null here.
    if (m_nWent > 0)
      shell.LogLine(std::to_wstring(m_nWent) + L" frames of " + item + L" lie past the end of '" +
                    m_pFile->GetFileName() + L"' (" + std::to_wstring(m_nFileFrames) + L" frames) and went as zeros");
  }

 private:
  // Held by reference: the source has to outlive this object.
  CWaveStream& m_source;
  CWaveSourceStream* m_pFile;
  // Zero frames that were really written, not just read.
  int64_t m_nWent = 0;
  int64_t m_nFileFrames = 0;
};

// Why a partner takes no writes, where its sound file says so.
int PartnerRefused(CShell& shell, const std::wstring& partner, CWaveStream* target) {
  if (CWaveSourceStream* file = FileRangeOf(target))
    if (const std::wstring why = file->WhyReadOnly(); !why.empty())
      return shell.SetReturnReason(rc::kThirdArgumentInvalid, partner + L" is read-only: " + why);
  return rc::kThirdArgumentInvalid;
}

// This item's frames into the partner's stream, block by block; a shell
// told to end stops after the block it is at.
int CopyToWave(CShell& shell, std::span<const CommandWord> words, bool reverse, CWaveStream* source,
               CWaveStream* target) {
  // Word 3 gives the frames per block, at least 2.
  int32_t block = 10000;
  if (words.size() > 3 && (!ParseInteger(words[3].m_strText, block) || block < 2)) return rc::kFourthArgumentInvalid;
  int rc = 0;
  // Opened with a block size of 0 and given its buffer afterwards, so a refused open and a lack of
  // memory return different codes.
  Cursor reader = source ? source->OpenCursor(CWaveStream::kRead | kFloat, &rc, 0, 0, source->GetLength())
                         : nullptr;
  if (!reader) return rc::kThirdArgumentInvalid;
  if (!reader->SetBuffer(block)) return rc::kNullBuffer;
  // Only the writer runs backwards. The reader goes forward, and the writer stores its first frame
  // last, which reverses the whole copy and not just each block.
  int access = CWaveStream::kWrite | kFloat | (reverse ? CWaveStream::kReverse : 0);
  Cursor writer = target ? target->OpenCursor(access, &rc, 0, 0, target->GetLength()) : nullptr;
  if (!writer) return PartnerRefused(shell, words[2].m_strText, target);
  // Blocks pass over as interleaved frames without any remapping, so both sides need the same
  // number of channels.
  if (source->GetChannels() != target->GetChannels()) return rc::kNotExecuted;
  CPastFileEnd pastEnd(*source);
  int code = 0;
  while (!shell.IsStopping()) {
    // Taken before TransferBlock, which moves the position on.
    const int position = reader->GetPosition();
    // The last block is shorter: with 25000 frames and blocks of 10000, the third asks about 5000.
    const int past = pastEnd.Before(position, std::min(block, reader->GetLength() - position));
    const int n = reader->TransferBlock();
    if (n <= 0) break;
    // The writer works straight from the reader's buffer, so nothing is copied in between. It is
    // set anew for each block because n shrinks at the end.
    writer->SetBuffer(n, reader->GetBuffer());
    const int written = writer->TransferBlock();
    // If 30 of 100 frames were past the end and 80 were written, the 20 left out were all zeros,
    // so 10 count. A negative result counts as nothing written.
    pastEnd.After(past, n, written);
    // A shorter partner takes what fits.
    if (written < n) {
      if (written < 0) code = WriteFailed(*writer);
      break;
    }
  }
  // Reached after a stop or a failed write too, so zeros already written are still reported.
  pastEnd.Log(shell, words[0].m_strText);
  return code;
}

// A cursor over the whole stream with a buffer of all its frames.
int OpenWholeCursor(CWaveStream& stream, bool out, Cursor& cursor) {
  // `out` is seen from the WAVE item: true reads the stream, false writes it. A refused open gives
  // kWrongSignalKind whatever the reason, and Copy looks for that code to add an explanation.
  int rc = 0;
  cursor = stream.OpenCursor((out ? CWaveStream::kRead : CWaveStream::kWrite) | kFloat, &rc, 0, 0, stream.GetLength());
  if (!cursor) return rc::kWrongSignalKind;
  return cursor->SetBuffer(stream.GetLength()) ? 0 : rc::kNullBuffer;
}

// Channel c goes with field first + c, and frame i with the table's entry i. Reading the stream
// out appends new rows; the other direction overwrites the stream from its first frame.
int CopyWithTable(CShell* shell, std::span<const CommandWord> words, bool out, CWaveStream& stream,
                  CShellTable& table) {
  int channels = stream.GetChannels();
  int32_t first = 0;
  if (words.size() > 3 && words[3].m_strText != L"*" && (first = table.FindField(words[3].m_strText)) < 0)
    return rc::kNoSuchField;
  // Checks as many fields in a row as there are channels, before anything is opened or locked.
  if (!table.AreFieldsNumeric(first, channels)) return rc::kWrongFieldType;
  Cursor cursor;
  if (int code = OpenWholeCursor(stream, out, cursor)) return code;
  int length = cursor->GetLength();
  auto* frames = static_cast<float*>(cursor->GetBuffer());
  // From here to Unlock there is no early return: failures go into `code`, so the lock is always
  // given back.
  bool held = table.Lock(LockOwnerOf(shell), false);
  int code = 0;
  if (out) {
    int32_t row = 0;
    // The stream is read before rows are added, so a failed read leaves the table as it was. `row`
    // receives the first new row.
    if (cursor->TransferBlock() < length || !table.AppendEntryRows(row, length)) {
      code = rc::kNotExecuted;
    } else {
      // Frames are interleaved: channel 1 of frame 3 in a stereo stream is element 3 * 2 + 1 = 7.
      // The index is 64 bits wide because frames times channels can exceed an int.
      for (int i = 0; i < length; ++i)
        for (int c = 0; c < channels; ++c)
          table.SetCellNumber(row + i, first + c, frames[int64_t{i} * channels + c], nullptr);
    }
  } else {
    // Cleared first, so entries without a row, cells without a number and frames beyond the
    // table's last entry are written as silence.
    std::fill(frames, frames + int64_t{length} * channels, 0.0f);
    int entries = std::min(length, table.GetEntryCount());
    for (int i = 0; i < entries; ++i) {
      int32_t row = 0;
      // Entries are walked in the table's own order, which need not be the order of its rows.
      if (!table.EntryToRow(row, i)) continue;
      for (int c = 0; c < channels; ++c) {
        double value = 0.0;
        if (table.GetCellNumber(row, first + c, &value)) frames[int64_t{i} * channels + c] = ToSample(value);
      }
    }
    if (cursor->TransferBlock() < length) code = WriteFailed(*cursor);
  }
  table.Unlock(held);
  return code;
}

// Element (row, column) of a port's vector or matrix value, or null.
double* PortElement(CShellData& value, int row, int column) {
  // The pointer leads into the value's own matrix, so writing through it changes the port's value
  // directly.
  CNumMatrix* matrix = value.GetNumMatrix();
  if (!matrix || row < 0 || column < 0) return nullptr;
  if (value.GetType() == CShellData::TypeVector)
    return column == 0 && row < matrix->GetRows() ? matrix->GetColumnPtr(0) + row : nullptr;
  // Bounds come from the value and not from the matrix, whose shape differs for a single row: in a
  // 1 by 4 value, element (0, 2) is the third number of column 0.
  if (row >= value.GetRows() || column >= value.GetColumns()) return nullptr;
  // A single row is held as one column.
  if (matrix->GetColumns() == 1 && value.GetColumns() > 1) return matrix->GetColumnPtr(0) + column;
  return matrix->GetColumnPtr(column) + row;
}

// A vector takes a one-channel stream only. A matrix takes channel c in column first + c, with
// `first` from word 3 or 0.
int CopyWithPortValue(std::span<const CommandWord> words, bool out, CWaveStream& stream, CShellData& value) {
  int channels = stream.GetChannels();
  int32_t first = 0;
  if (value.GetType() == CShellData::TypeVector) {
    if (channels != 1) return rc::kNoSuchOutput;
  } else if (value.GetType() == CShellData::TypeMatrix) {
    int parsed = 0;
    if (words.size() > 3 && !ParseInteger(words[3].m_strText, first, &parsed))
      return parsed ? parsed : rc::kNoSuchOutput;
    // A stereo stream placed from column 2 needs at least 4 columns.
    if (first < 0 || first + channels > value.GetColumns()) return rc::kNoSuchOutput;
  } else {
    return rc::kNoSuchOutput;
  }
  Cursor cursor;
  if (int code = OpenWholeCursor(stream, out, cursor)) return code;
  int length = cursor->GetLength();
  // The port value keeps its size: surplus stream frames are not copied out, and surplus rows stay
  // as they are.
  int rows = std::min(length, value.GetRows());
  auto* frames = static_cast<float*>(cursor->GetBuffer());
  if (out) {
    // Tested before the loop, so a short read leaves the port's elements unchanged.
    if (cursor->TransferBlock() < length) return rc::kNotExecuted;
    for (int i = 0; i < rows; ++i)
      for (int c = 0; c < channels; ++c)
        if (double* element = PortElement(value, i, first + c)) *element = frames[int64_t{i} * channels + c];
    return 0;
  }
  // A stream longer than the value has rows is filled up with silence.
  std::fill(frames, frames + int64_t{length} * channels, 0.0f);
  for (int i = 0; i < rows; ++i)
    for (int c = 0; c < channels; ++c)
      if (double* element = PortElement(value, i, first + c)) frames[int64_t{i} * channels + c] = ToSample(*element);
  return cursor->TransferBlock() < length ? WriteFailed(*cursor) : 0;
}

int Copy(CShell& shell, std::span<const CommandWord> words, std::span<const OptionEntry> options, CShellWave& item) {
  // Words 0 and 1 are the item and the sub-command, so a third word must be present.
  const std::wstring& partner = words[2].m_strText;
  // The partner is tried as a WAVE item, then as a TABLE, then as an output port. A WAVE partner
  // is always the target, and option R reverses the copy; for the other two, W sends the stream
  // out and its absence fills the stream from the partner.
  SItemNode* node = shell.FindItemNode(partner);
  if (CShellWave* wave = ItemAs<CShellWave>(node))
    return CopyToWave(shell, words, HasOption(options, L"Rr"), item.GetStream(), wave->GetStream());
  CWaveStream* stream = item.GetStream();
  if (!stream) return rc::kNoStream;
  bool out = HasOption(options, L"Ww");
  int code = 0;
  if (CShellTable* table = ItemAs<CShellTable>(node)) {
    code = CopyWithTable(&shell, words, out, *stream, *table);
  } else if (CSPOut* port = shell.FindOutPort(partner, nullptr, nullptr)) {
    // Waits until the port's readers let go of its previous value.
    port->BeginWrite();
    code = CopyWithPortValue(words, out, *stream, port->GetValue());
    // Failures inside the copy come back as codes, so this runs for them too and the write is
    // ended in either case.
    port->EndWrite();
  } else {
    return rc::kThirdArgumentInvalid;
  }
  // The code stays the same; a stream on a sound file that takes no writes just gets the reason
  // added.
  if (CWaveSourceStream* file = FileRangeOf(stream); file && code == rc::kWrongSignalKind)
    if (const std::wstring why = file->WhyReadOnly(); !why.empty()) shell.SetReturnReason(code, why);
  return code;
}

int Stop(CShell&, std::span<const CommandWord>, std::span<const OptionEntry>, CShellWave& item) {
  item.StopDevice();
  return 0;
}

// The table stores plain function pointers, so play or record is fixed as a template argument
// instead of being passed at the call.
template <bool bRecord>
int PlayOrRecord(CShell& shell, std::span<const CommandWord> words, std::span<const OptionEntry> options,
                 CShellWave& item) {
  return PlayOrRecordWave(shell, bRecord, words, options, item);
}

int Device(CShell& shell, std::span<const CommandWord> words, std::span<const OptionEntry> options, CShellWave&) {
  return SelectWaveDevices(shell, words, options);
}

template <int nSequenceCommand>
int Sequence(CShell& shell, std::span<const CommandWord> words, std::span<const OptionEntry> options,
             CShellWave& item) {
  return SetWaveSequenceCommand(shell, nSequenceCommand, words, options, item);
}

using WaveSubCommands =
    CSubCommandTable<int (*)(CShell&, std::span<const CommandWord>, std::span<const OptionEntry>, CShellWave&)>;

// Built on the first call and shared by the dispatcher and both word lists, so the keywords
// reported are the ones that are accepted. The index that Select yields belongs to this same
// table.
const WaveSubCommands& WaveSubCommandTable() {
  static const WaveSubCommands table({{L"COPY", Copy, 1},
                                      {L"PLAY", PlayOrRecord<false>},
                                      {L"RECORD", PlayOrRecord<true>},
                                      {L"STOP", Stop},
                                      {L"DEVICE", Device},
                                      {L"SIGNAL", Sequence<kSequenceSignal>},
                                      {L"ENVELOPE", Sequence<kSequenceEnvelope>},
                                      {L"FILTER", Sequence<kSequenceFilter>},
                                      {L"AMOD", Sequence<kSequenceAmod>},
                                      {L"FMOD", Sequence<kSequenceFmod>},
                                      {L"END", Sequence<kSequenceEnd>}},
                                     kHardSubCommandCodes);
  return table;
}

}  // namespace

const CSubCommandKeywords& WaveCommands() { return WaveSubCommandTable(); }

std::span<const wchar_t* const> WaveCommandWords() { return WaveSubCommandTable().Words(); }

// `shell` and `item` are dereferenced and must not be null. A word that Select turns down returns
// its code before any handler runs.
int SetWaveCommand(CShell* shell, std::span<const CommandWord> words, std::span<const OptionEntry> options,
                   CShellWave* item) {
  int32_t index = -1;
  if (const int code = WaveSubCommandTable().Select(words, false, index)) return code;
  return WaveSubCommandTable().Handler(index)(*shell, words, options, *item);
}
