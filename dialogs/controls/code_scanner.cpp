/*
 * Colours a line in one pass over its characters. ScanCodeLine switches on the character and the
 * current state, counts the characters not yet styled in run, and hands them to a RunWriter that
 * keeps the position. The state goes back to the caller, who passes it in with the next line, so
 * lines must be scanned in order.
 */
#include "dialogs/controls/code_scanner.h"

#include <cwctype>

namespace dialogs {

namespace {

// Marks inside the state: a '/' just seen in plain text, a '*' just seen in
// a block comment.
constexpr int kAfterSlash = 0x20;
// The marks lie above the low four bits, so they combine with a state: a star seen in a block
// comment gives 0x12.
constexpr int kAfterStar = 0x10;

bool InBlockComment(int state) { return (state & 0x0F) == kScanBlockComment; }

// Styles runs one after the other from the line's start, as the editor's
// styling position advances.
class RunWriter {
 public:
  explicit RunWriter(std::vector<CodeStyleRun>& runs) : runs_(runs) {}
  void Style(int length, int style) {
    if (length <= 0) return;
    runs_.push_back({position_, length, style});
    position_ += length;
  }
  void Restart() { position_ = 0; }

 private:
  std::vector<CodeStyleRun>& runs_;
  int position_ = 0;
};

}  // namespace

int ScanCodeLine(std::wstring_view line, int state, std::vector<CodeStyleRun>& runs) {
  RunWriter writer(runs);
  int run = 0;
  bool seenNonBlank = false;
  bool seenNonIdentifier = false;
  const int count = static_cast<int>(line.size());
  for (int i = 0; i < count; ++i) {
    const wchar_t c = line[static_cast<size_t>(i)];
    ++run;
    switch (c) {
      case L'[':
        if (state == kScanPlain && !seenNonBlank) {
          state = kScanSection;
          run = 1;
        }
        break;
      case L']':
        if (state == kScanSection) {
          writer.Style(run, kCodeSection);
          state = kScanPlain;
          run = 0;
        }
        break;
      case L'*':
        if (state == kAfterSlash) {
          state = kScanBlockComment;
          // The slash was held back unstyled, so the comment's run covers both characters.
          run = 2;
        } else if (InBlockComment(state)) {
          state |= kAfterStar;
        } else if (state == kScanPlain) {
          writer.Style(run, kCodePlain);
          run = 0;
        }
        break;
      case L'/':
        if (state == kScanPlain) {
          state = kAfterSlash;
        } else if (state == kAfterSlash) {
          // In "x//ab" the second slash is at 2 with run 2, so 2 + 2 characters from position 1
          // take the style.
          writer.Style(run + (count - i - 1), kCodeLineComment);
          return kScanPlain;
        } else if (state == (kScanBlockComment | kAfterStar)) {
          writer.Style(run, kCodeBlockComment);
          state = kScanPlain;
          run = 0;
        }
        break;
      case L':':
        if (!seenNonIdentifier && !InBlockComment(state)) {
          writer.Restart();
          // For "loop:" this is 4 + 1 = 5, the word and its colon, laid over the plain runs
          // already written.
          writer.Style(i + run, kCodeLabel);
          state = kScanPlain;
          run = 0;
        }
        break;
      default:
        // An ordinary character shows that a held slash was plain text: "a/b" styles "/b" as one
        // run of 2.
        state &= ~(kAfterSlash | kAfterStar);
        if (state == kScanPlain) {
          writer.Style(run, kCodePlain);
          run = 0;
        }
        break;
    }
    if (!std::iswspace(static_cast<wint_t>(c))) seenNonBlank = true;
    if (!std::iswalnum(static_cast<wint_t>(c)) && c != L'_') seenNonIdentifier = true;
  }
  if (InBlockComment(state))
    writer.Style(run, kCodeBlockComment);
  else if (state == kScanPlain)
    writer.Style(run, kCodePlain);
  // A line end clears the marks, but a line without one can answer with a mark set: "a/" gives
  // 0x20 and leaves the slash unstyled.
  return state;
}

}  // namespace dialogs
