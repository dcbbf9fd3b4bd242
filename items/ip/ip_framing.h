#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class CShellTable;

// The message format of IP items: the values of one table field as one
// message, either texts each followed by a separator or little-endian
// integers of 1, 2 or 4 bytes, between a start and an end delimiter and
// optionally behind a header that announces the lengths, the kind and the
// delimiters. Texts on the wire are windows-1252. The delimiters and the
// value width persist between messages; a received header replaces them.
class CIpFraming {
 public:
  // Option bits of Build and Read.
  enum : uint32_t {
    kHeader = 1,    // H: a header precedes the message
    kTyped = 2,     // integer values of the current width (SEND 1, 2, 4)
    kHex = 4,       // X: integers stored as "0x%x" texts
    kUnsigned = 8,  // U: 1- and 2-byte values read unsigned
    kAll = 16,      // A: read every received message
  };

  // Sets the delimiters from the words of SEND and RECEIVE; "*" as the
  // start word selects the defaults (no start, LF separator, no end).
  void SetDelimiters(const std::wstring& start, const std::wstring& separator, const std::wstring& end);
  void SetValueWidth(int32_t width) { m_nWidth = width; }

  // The message for the entries' values in `field`; false with the error
  // text. `typed` follows the rules of the field's type.
  bool Build(const CShellTable& table, int32_t field, uint32_t options, std::string& message, std::wstring& error);
  // The message for one text, as Build makes it for a plain table whose one
  // entry holds that text, without the copies a table would take.
  // False with the error text where the header cannot state its length.
  bool BuildText(std::wstring_view text, uint32_t options, std::string& message, std::wstring& error);
  // Why a headed message of so many bytes, header included, cannot be
  // sent: its header states its length in 4 bytes, which would wrap past
  // them. Empty when it fits.
  static std::wstring HeadedLengthRefusal(uint64_t bytes);
  // The first character of the last message built that windows-1252 lacks
  // (it went as "?"), in the message's order; 0 when there was none.
  wchar_t LostCharacter() const { return m_cLost; }
  // The first integer of the last message built that its width cannot hold
  // signed or unsigned (its low bytes went): what it was and the bytes it
  // went as; empty when there was none.
  std::wstring CutValueNote() const;
  // Reads the message(s) at the front of `data` into new rows of `table`;
  // `consumed` tells how many bytes were read, also when memory runs out
  // (std::bad_alloc, also for a row the table cannot take): those of the
  // messages read whole before. False with the error text(s) (several
  // joined by LF when a header failed); rows already appended stay. Between
  // rows it asks `stopped` now and then: when that says yes, the read ends
  // false with no error text and the message it was at unread.
  bool Read(std::string_view data, CShellTable& table, int32_t field, uint32_t options, size_t& consumed,
            std::wstring& error, const std::function<bool()>& stopped = {});

  // After a Read that stopped at a message that has not all arrived (its
  // header included): how many bytes the data must hold before it can be
  // read further; 0 otherwise.
  size_t AwaitedBytes() const { return m_nAwaited; }
  // The length of the message whose rows a Read stored last, its header
  // included: the one it was at when memory ran out while storing them.
  size_t MessageLength() const { return m_nLength; }
  // What refused the message a failed Read stopped at, where no later
  // arrival mends it. For a message that came whole behind a sound header,
  // MessageLength() is the length that header gave; a wrong header gives
  // no length.
  enum class Refusal {
    kNone,
    kValuesCut,     // its value bytes are not whole values of its width
    kStartMissing,  // it does not begin with its start delimiter
    kEndMissing,    // its values do not end with its end delimiter
    kWrongHeader,   // its header is not one the delimiters allow
  };
  Refusal Refused() const { return m_refusal; }
  // The length the header at the front of `data` gives its message when
  // that header is whole and sound for the current delimiters; else 0.
  // Changes nothing.
  size_t AnnouncedLength(std::string_view data) const;
  // The same, and a sound header's delimiters and width become the current
  // ones, as a Read's do.
  size_t ReadAnnouncedLength(std::string_view data);
  // The length a header at the front of `data` gives its message where the
  // header agrees with itself, whatever the current delimiters: a width of
  // 0, 1, 2 or 4, a header length that its own delimiter counts give (a
  // separator and an end of at least one byte), all of it there, and a
  // message length at least the header's with its delimiters; else 0.
  static size_t SelfConsistentLength(std::string_view data);
  // How many whole messages with a header the current delimiters accept lie
  // in `bytes`, wherever they begin. Changes nothing.
  size_t CountAcceptedMessages(std::string_view bytes) const;
  // Without a header a text message ends just past the zero behind its end
  // delimiter, or its first zero where no end delimiter comes before that:
  // where that is in `bytes` (a message's rest, behind its start delimiter),
  // else npos.
  size_t TextMessageEnd(std::string_view bytes) const;
  // The most bytes a header takes: its fixed fields and three delimiters of
  // 255 bytes.
  static constexpr size_t kLongestHeader = 13 + 3 * 255;

  // The header length for the current delimiters, 0 without kHeader.
  size_t HeaderSize(uint32_t options, bool text) const;

 private:
  // A message's body is begun, takes texts (each with its separator) and is
  // ended with the end delimiter, behind its header where asked for.
  void StartMessage(std::string& body);
  void AppendText(std::string& body, std::wstring_view text);
  bool EndMessage(uint32_t options, bool text, std::string& body, std::string& message, std::wstring& error);
  void NoteLost(wchar_t lost);
  // True with the message's length, header included; while the header has
  // not all arrived, the length is what it needs at least (more than the
  // data hold) and nothing else is read.
  bool ReadHeader(std::string_view data, bool& text, size_t& length, std::wstring& error);
  // Where the end delimiter is in a text body whose first zero is at
  // `zero`: npos where it does not come before that zero.
  size_t EndDelimiterAt(std::string_view body, size_t zero) const;
  // TextMessageEnd for a body whose first zero and end delimiter (npos
  // where it does not come before that zero) were found.
  size_t TextEnd(std::string_view body, size_t zero, size_t stop) const;
  bool ReadOne(std::string_view data, CShellTable& table, int32_t field, uint32_t options, size_t& consumed,
               std::wstring& error, const std::function<bool()>& stopped);
  bool StoreText(CShellTable& table, int32_t field, const std::wstring& text, std::wstring& error) const;
  bool StoreInteger(CShellTable& table, int32_t field, uint32_t options, int64_t value, std::wstring& error) const;

  std::string m_start;
  std::string m_separator = "\n";
  std::string m_end;
  // The first character of each delimiter word that windows-1252 lacks.
  wchar_t m_cStartLost = 0, m_cSeparatorLost = 0, m_cEndLost = 0;
  wchar_t m_cLost = 0;
  bool m_bCut = false;  // the last message built holds m_nCut's low bytes
  int32_t m_nCut = 0;
  int32_t m_nWidth = 1;
  size_t m_nAwaited = 0;
  size_t m_nLength = 0;
  Refusal m_refusal = Refusal::kNone;
};
