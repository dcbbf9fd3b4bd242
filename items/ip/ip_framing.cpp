#include "items/ip/ip_framing.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>

#include "items/table/shell_table.h"
#include "items/table/table_field.h"
#include "items/table/table_row.h"
#include "platform/memory/allocation_probe.h"
#include "shell/language/code_pages.h"
#include "shell/values/number_parser.h"

namespace {

// A text body from which its rows may take much memory.
constexpr size_t kLargeBody = size_t{1} << 20;

// An empty separator or end delimiter travels as one zero byte.
std::string OrZeroByte(const std::string& delimiter) { return delimiter.empty() ? std::string(1, '\0') : delimiter; }

// The word's bytes; lost receives the first character windows-1252 lacks.
std::string DelimiterBytes(const std::wstring& word, const char* fallback, wchar_t& lost) {
  lost = 0;
  return word == L"*" ? std::string(fallback) : EncodeWindows1252(word, '?', &lost);
}

void PutLE(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

uint32_t GetLE(std::string_view in, size_t at, int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(static_cast<uint8_t>(in[at + i])) << (8 * i);
  return value;
}

void PutCounted(std::string& out, const std::string& text) {
  out.push_back(static_cast<char>(text.size()));
  out += text;
}

int32_t FramedFieldType(const CShellTable& table, int32_t field) {
  const STableField* f = table.GetField(field);
  return f && f->IsDefined() ? f->m_nType : kFieldUndefined;
}

// A plain table's one field, or a STRING field, holds texts.
bool HoldsTexts(const CShellTable& table, int32_t field) {
  return !table.IsExtended() || FramedFieldType(table, field) == kFieldString;
}

bool ValidWidth(int32_t width) { return width == 1 || width == 2 || width == 4; }

// Whether a value keeps its meaning in the width, read signed or unsigned.
bool FitsWidth(int32_t value, int32_t width) {
  if (width >= 4) return true;
  const int64_t values = int64_t{1} << (8 * width);
  return value >= -values / 2 && value < values;
}

// A row the table cannot take is memory refused, as a cell's text that
// finds none is: the message's rows are refused at once, not row after row.
int32_t AppendRow(CShellTable& table) {
  int32_t row = 0;
  if (!table.AppendRows(row, 1)) throw std::bad_alloc();
  return row;
}

// Whether the read is to end: asked once every so many rows, so that a
// message of millions of rows ends soon after its shell is told to end.
bool Stopped(size_t row, const std::function<bool()>& stopped) {
  constexpr size_t kRowsBetweenAsks = 4096;
  return row % kRowsBetweenAsks == kRowsBetweenAsks - 1 && stopped && stopped();
}

}  // namespace

void CIpFraming::SetDelimiters(const std::wstring& start, const std::wstring& separator, const std::wstring& end) {
  m_start = DelimiterBytes(start, "", m_cStartLost);
  m_separator = DelimiterBytes(separator, "\n", m_cSeparatorLost);
  m_end = DelimiterBytes(end, "", m_cEndLost);
}

size_t CIpFraming::HeaderSize(uint32_t options, bool text) const {
  if (!(options & kHeader)) return 0;
  const size_t end = OrZeroByte(m_end).size();
  return text ? 13 + m_start.size() + OrZeroByte(m_separator).size() + end : 12 + m_start.size() + end;
}

void CIpFraming::StartMessage(std::string& body) {
  m_cLost = m_cStartLost;
  m_bCut = false;
  body += m_start;
}

void CIpFraming::NoteLost(wchar_t lost) {
  if (!m_cLost) m_cLost = lost;
}

void CIpFraming::AppendText(std::string& body, std::wstring_view text) {
  wchar_t lost = 0;
  AppendWindows1252(body, text, '?', &lost);
  body += OrZeroByte(m_separator);
  NoteLost(lost);
  NoteLost(m_cSeparatorLost);
}

std::wstring CIpFraming::HeadedLengthRefusal(uint64_t bytes) {
  if (bytes <= UINT32_MAX) return {};
  return L"Send: the message of " + std::to_wstring(bytes) + L" bytes is longer than its header can state (" +
         std::to_wstring(UINT32_MAX) + L")";
}

bool CIpFraming::EndMessage(uint32_t options, bool text, std::string& body, std::string& message,
                            std::wstring& error) {
  if (text) {
    body += m_end;
    body.push_back('\0');
  } else {
    body += OrZeroByte(m_end);
  }
  NoteLost(m_cEndLost);
  if (!(options & kHeader)) {
    message = std::move(body);
    return true;
  }
  const size_t header = HeaderSize(options, text);
  error = HeadedLengthRefusal(uint64_t{header} + body.size());
  if (!error.empty()) return false;
  message.clear();
  message.reserve(header + body.size());
  PutLE(message, static_cast<uint32_t>(header), 4);
  PutLE(message, static_cast<uint32_t>(header + body.size()), 4);
  PutLE(message, text ? 0 : static_cast<uint32_t>(m_nWidth), 2);
  PutCounted(message, m_start);
  if (text) PutCounted(message, OrZeroByte(m_separator));
  PutCounted(message, OrZeroByte(m_end));
  message += body;
  return true;
}

bool CIpFraming::Build(const CShellTable& table, int32_t field, uint32_t options, std::string& message,
                       std::wstring& error) {
  message.clear();
  if (table.GetEntryCount() == 0) {
    error = L"Send: No data to send - table is empty";
    return false;
  }
  bool text = false;
  if ((options & kTyped) && HoldsTexts(table, field))
    text = false;
  else if (table.IsExtended() && FramedFieldType(table, field) == kFieldInt)
    text = false;
  else if (!(options & kTyped) && HoldsTexts(table, field))
    text = true;
  else {
    error = L"Send: Field type must be string or integer";
    return false;
  }
  if (!text && !ValidWidth(m_nWidth)) {
    error = L"Send: invalid byte count";
    return false;
  }

  std::string body;
  StartMessage(body);
  for (int32_t row = -1; table.NextEntry(row);) {
    std::wstring cell;
    table.GetCellText(row, field, cell);
    if (text) {
      AppendText(body, cell);
      continue;
    }
    int32_t value = 0;
    if (!ParseInteger(cell, value)) {
      error = L"Send: invalid number";
      return false;
    }
    // The low bytes go, as peers that rely on the wrap expect; the first
    // value they change is named.
    PutLE(body, static_cast<uint32_t>(value), m_nWidth);
    if (!m_bCut && !FitsWidth(value, m_nWidth)) {
      m_bCut = true;
      m_nCut = value;
    }
  }
  return EndMessage(options, text, body, message, error);
}

bool CIpFraming::BuildText(std::wstring_view text, uint32_t options, std::string& message, std::wstring& error) {
  std::string body;
  // Room for the whole, so that the text's bytes are written once.
  body.reserve(m_start.size() + text.size() + m_separator.size() + m_end.size() + 2);
  StartMessage(body);
  AppendText(body, text);
  return EndMessage(options & ~kTyped, true, body, message, error);
}

std::wstring CIpFraming::CutValueNote() const {
  if (!m_bCut) return {};
  std::wstring note = std::to_wstring(m_nCut) + L" does not fit in " + std::to_wstring(m_nWidth) +
                      (m_nWidth == 1 ? L" byte" : L" bytes") + L" and went as";
  for (int i = 0; i < m_nWidth; ++i) {
    wchar_t hex[4];
    std::swprintf(hex, 4, L" %02X", (static_cast<uint32_t>(m_nCut) >> (8 * i)) & 0xFF);
    note += hex;
  }
  return note;
}

size_t CIpFraming::AnnouncedLength(std::string_view data) const {
  CIpFraming probe(*this);
  return probe.ReadAnnouncedLength(data);
}

size_t CIpFraming::ReadAnnouncedLength(std::string_view data) {
  // Until its lengths and kind, and then all of it, are there, a header
  // announces nothing.
  constexpr size_t kLengthsAndKind = 10;
  if (data.size() < kLengthsAndKind || data.size() < GetLE(data, 0, 4)) return 0;
  bool text = true;
  size_t length = 0;
  std::wstring error;
  if (!ReadHeader(data, text, length, error)) return 0;
  return HeaderSize(kHeader, text) <= length ? length : 0;
}

size_t CIpFraming::SelfConsistentLength(std::string_view data) {
  constexpr size_t kCountsFrom = 10;
  if (data.size() <= kCountsFrom) return 0;
  const uint32_t width = GetLE(data, 8, 2);
  if (width != 0 && !ValidWidth(static_cast<int32_t>(width))) return 0;
  const size_t header = GetLE(data, 0, 4);
  if (header > kLongestHeader || data.size() < header) return 0;
  // Start, (separator,) end: each a count and its bytes.
  const int counts = width == 0 ? 3 : 2;
  size_t at = kCountsFrom, start = 0, end = 0;
  for (int i = 0; i < counts; ++i) {
    if (at >= header) return 0;
    const size_t n = static_cast<uint8_t>(data[at]);
    if (i > 0 && n == 0) return 0;
    if (i == 0) start = n;
    if (i == counts - 1) end = n;
    at += 1 + n;
  }
  const size_t length = GetLE(data, 4, 4);
  return at == header && length >= header + start + end ? length : 0;
}

size_t CIpFraming::CountAcceptedMessages(std::string_view bytes) const {
  // Only where the first field holds a header length the delimiters give is
  // there a header to read.
  const size_t text = HeaderSize(kHeader, true), integers = HeaderSize(kHeader, false);
  size_t count = 0;
  for (size_t at = 0; at + 4 <= bytes.size();) {
    const size_t field = GetLE(bytes, at, 4);
    const size_t length = field == text || field == integers ? AnnouncedLength(bytes.substr(at)) : 0;
    if (length != 0 && length <= bytes.size() - at) {
      ++count;
      at += length;
    } else {
      ++at;
    }
  }
  return count;
}

bool CIpFraming::ReadHeader(std::string_view data, bool& text, size_t& length, std::wstring& error) {
  // A header split across arrivals is judged by the bytes that came: until
  // its lengths and kind are there, and then until it is whole, it waits.
  constexpr size_t kLengthsAndKind = 10;
  if (data.size() < kLengthsAndKind) {
    length = kLengthsAndKind;
    return true;
  }
  const uint32_t width = GetLE(data, 8, 2);
  if (width != 0 && !ValidWidth(static_cast<int32_t>(width))) {
    error = L"ReadHeader: invalid header format";
    return false;
  }
  text = width == 0;
  const size_t header = GetLE(data, 0, 4);
  if (header != HeaderSize(kHeader, text)) {
    error = L"ReadHeader: invalid header length";
    return false;
  }
  if (data.size() < header) {
    length = header;
    return true;
  }
  length = GetLE(data, 4, 4);
  if (length < header) {
    error = L"ReadHeader: invalid header length";
    return false;
  }
  // The receiver knows the delimiters' lengths; their contents come from the
  // header. Counts that disagree with those lengths would run past it.
  size_t at = 10;
  auto take = [&](std::string& delimiter) {
    const size_t n = at < header ? static_cast<uint8_t>(data[at]) : header;
    if (at + 1 + n > header) return false;
    delimiter.assign(data.substr(at + 1, n));
    at += 1 + n;
    return true;
  };
  std::string start, separator, end;
  if (!take(start) || (text && !take(separator)) || !take(end)) {
    error = L"ReadHeader: invalid header length";
    return false;
  }
  m_start = start;
  if (text) m_separator = separator;
  m_end = end;
  if (m_end == std::string(1, '\0')) m_end.clear();
  if (text && m_separator == std::string(1, '\0')) m_separator.clear();
  if (!text) m_nWidth = static_cast<int32_t>(width);
  return true;
}

// Texts go into a field that holds texts only: a message for another field
// is refused and waits for a RECEIVE that can take it.
bool CIpFraming::StoreText(CShellTable& table, int32_t field, const std::wstring& text, std::wstring& error) const {
  if (!HoldsTexts(table, field)) {
    error = L"Receive: invalid field type";
    return false;
  }
  (void)table.SetCellText(AppendRow(table), field, text, nullptr);  // a field of texts takes any text
  return true;
}

bool CIpFraming::StoreInteger(CShellTable& table, int32_t field, uint32_t options, int64_t value,
                              std::wstring& error) const {
  const bool number = table.IsExtended() && FramedFieldType(table, field) == kFieldInt;
  if (!number && !HoldsTexts(table, field)) {
    error = L"Receive: invalid field type";
    return false;
  }
  const int32_t row = AppendRow(table);
  if (number) {
    table.SetCellNumber(row, field, static_cast<double>(value), nullptr);
    return true;
  }
  wchar_t text[24];
  if (options & kHex)
    std::swprintf(text, 24, L"0x%x", static_cast<unsigned>(static_cast<uint32_t>(value)));
  else
    std::swprintf(text, 24, L"%lld", static_cast<long long>(value));
  (void)table.SetCellText(row, field, text, nullptr);  // a field of texts takes any text
  return true;
}

inline size_t CIpFraming::EndDelimiterAt(std::string_view body, size_t zero) const {
  const size_t stop = m_end.empty() ? std::string_view::npos : body.find(m_end);
  return zero != std::string_view::npos && zero < stop ? std::string_view::npos : stop;
}

inline size_t CIpFraming::TextEnd(std::string_view body, size_t zero, size_t stop) const {
  const size_t terminator = stop == std::string_view::npos ? zero : body.find('\0', stop + m_end.size());
  return terminator == std::string_view::npos ? terminator : terminator + 1;
}

size_t CIpFraming::TextMessageEnd(std::string_view bytes) const {
  const size_t zero = bytes.find('\0');
  return TextEnd(bytes, zero, EndDelimiterAt(bytes, zero));
}

bool CIpFraming::ReadOne(std::string_view data, CShellTable& table, int32_t field, uint32_t options,
                         size_t& consumed, std::wstring& error, const std::function<bool()>& stopped) {
  bool text = true;
  size_t begin = 0;
  size_t length = data.size();
  if (options & kHeader) {
    std::wstring headerError;
    if (!ReadHeader(data, text, length, headerError)) {
      m_refusal = Refusal::kWrongHeader;
      error = headerError + L"\nReceive: invalid header";
      return false;
    }
    if (length > data.size()) {
      // The rest has not arrived yet: the message waits for a later RECEIVE.
      m_nAwaited = length;
      error = L"Receive: incomplete message";
      return false;
    }
    // An empty end delimiter in the header stands for one zero byte, which
    // can make the header longer than the message it announces.
    begin = HeaderSize(kHeader, text);
    if (begin > length) {
      m_refusal = Refusal::kWrongHeader;
      error = L"ReadHeader: invalid header length\nReceive: invalid header";
      return false;
    }
    // All its bytes came: a fault found now is no later arrival's to mend.
    consumed = length;
  }
  // Without a header the data's end is no message's, so no length is known.
  const auto refuse = [&](Refusal refusal, const wchar_t* why) {
    if (options & kHeader) m_refusal = refusal;
    error = why;
    return false;
  };
  const std::string_view message = data.substr(begin, length - begin);
  if (!m_start.empty() && message.substr(0, m_start.size()) != m_start)
    return refuse(Refusal::kStartMissing, L"Receive: data invalid - start delimiter missing");

  if (!text) {
    const std::string end = OrZeroByte(m_end);
    if (message.size() < m_start.size() + end.size() || message.substr(message.size() - end.size()) != end)
      return refuse(Refusal::kEndMissing, L"Receive: data invalid - end delimiter missing");
    if (!ValidWidth(m_nWidth)) {
      error = L"Send: invalid byte count";
      return false;
    }
    const size_t last = message.size() - end.size();
    if ((last - m_start.size()) % static_cast<size_t>(m_nWidth) != 0)
      return refuse(Refusal::kValuesCut, L"Receive: data invalid - value bytes not whole values of the width");
    for (size_t at = m_start.size(), row = 0; at + m_nWidth <= last; at += m_nWidth, ++row) {
      if (Stopped(row, stopped)) return false;
      const uint32_t raw = GetLE(message, at, m_nWidth);
      int64_t value = 0;
      if (m_nWidth == 1)
        value = (options & kUnsigned) ? int64_t{raw} : int64_t{static_cast<int8_t>(raw)};
      else if (m_nWidth == 2)
        value = (options & kUnsigned) ? int64_t{raw} : int64_t{static_cast<int16_t>(raw)};
      else
        value = static_cast<int32_t>(raw);
      if (!StoreInteger(table, field, options, value, error)) return false;
    }
    return true;
  }

  // Text: the body runs to the end delimiter (or the message's end) and in
  // any case stops at the terminating zero.
  std::string_view body = message.substr(m_start.size());
  const size_t zero = body.find('\0');
  const size_t stop = EndDelimiterAt(body, zero);
  const size_t bodyEnd = std::min({stop, zero, body.size()});
  if (!(options & kHeader)) {
    const size_t end = TextEnd(body, zero, stop);
    consumed = end == std::string_view::npos ? data.size() : m_start.size() + end;
  }
  body = body.substr(0, bodyEnd);
  // The rows of a large message are where memory runs out, or a test
  // refuses them.
  if (body.size() >= kLargeBody) platform::ProbeAllocation(platform::EAllocationSite::kIpRows);
  const std::string separator = OrZeroByte(m_separator);
  for (size_t at = 0, row = 0; at < body.size(); ++row) {
    if (Stopped(row, stopped)) return false;
    size_t next = body.find(separator, at);
    if (next == std::string_view::npos) next = body.size();
    if (!StoreText(table, field, DecodeWindows1252(body.substr(at, next - at)), error)) return false;
    at = next + separator.size();
  }
  return true;
}

bool CIpFraming::Read(std::string_view data, CShellTable& table, int32_t field, uint32_t options, size_t& consumed,
                      std::wstring& error, const std::function<bool()>& stopped) {
  consumed = 0;
  m_nAwaited = 0;
  m_refusal = Refusal::kNone;
  error.clear();
  if (data.empty()) {
    error = L"Receive: no data to receive";
    return false;
  }
  do {
    m_nLength = 0;
    if (!ReadOne(data.substr(consumed), table, field, options, m_nLength, error, stopped)) {
      if (m_nAwaited != 0) m_nAwaited += consumed;
      return false;
    }
    consumed += m_nLength;
  } while ((options & kAll) && consumed < data.size());
  return true;
}
