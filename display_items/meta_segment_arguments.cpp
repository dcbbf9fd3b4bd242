/*
 * Fills a meta segment record from script input in one of two forms: table rows that name their
 * parameter, or words whose position tells the parameter. Both forms resolve words through
 * FindListWord and change the record through the same small setters. Both also prepare the view
 * mask with StartViewMask before ApplyViewWord handles single view numbers. The index of a word
 * selects flag bits and fields, so the word lists, the enum and the bit tables must keep matching
 * orders.
 */
#include "display_items/meta_segment_arguments.h"

#include <algorithm>
#include <array>
#include <cwctype>

#include "display_items/font_description.h"
#include "graph/graph_settings.h"
#include "shell/core/return_codes.h"
#include "shell/core/tool_buttons.h"
#include "shell/items/argument_parsers.h"
#include "shell/values/number_parser.h"

namespace {

constexpr uint32_t kEveryView = 0xFFFFFFFF;
constexpr int kViews = 8;

// The values index kParameters, so both change together. kSegmentXMin to kSegmentYMax (1 to 4) are
// also the word positions in ApplyMetaSegmentWords and the indexes in SetExtent. kSegmentMin to
// kSegmentIqrMax must stay consecutive for SetStatistic.
enum SegmentParameter {
  kSegmentId, kSegmentXMin, kSegmentXMax, kSegmentYMin, kSegmentYMax, kSegmentCaption, kSegmentMode, kSegmentStyle, kSegmentLineWidth, kSegmentLineColor, kSegmentFillMode, kSegmentFillColor,
  kSegmentHAlign, kSegmentVAlign, kSegmentTextColor, kSegmentSplitters, kSegmentValueAxis, kSegmentMin, kSegmentMax, kSegmentMean, kSegmentMedian, kSegmentIqrMin, kSegmentIqrMax, kSegmentUnit,
  kSegmentInvertSelected, kSegmentModifyKeys, kSegmentFont,
};
// Order settles abbreviations, as the first match wins: "m" is mode, "me" is mean, and median
// needs at least "med".
constexpr std::array kParameters{L"id",        L"xmin",      L"xmax",   L"ymin",       L"ymax",       L"caption",
                                 L"mode",      L"style",     L"linewidth", L"linecolor", L"fillmode",   L"fillcolor",
                                 L"halign",    L"valign",    L"textcolor", L"splitters", L"valueaxis",  L"min",
                                 L"max",       L"mean",      L"median",    L"iqrmin",    L"iqrmax",     L"unit",
                                 L"invertSelected", L"modifyKeys", L"font"};
// "H" finds HWindow and "V" finds VWindow; the longer names next to them lead to the same modes in
// SetMode.
constexpr std::array kModes{L"Static", L"Button", L"Window", L"HWindow", L"Horizontal", L"VWindow", L"Vertical"};
constexpr std::array kTableStyles{L"box", L"bar", L"none", L"boxandwhiskers"};
// The first three match kTableStyles, so both lists can index kStyleBits; the whisker style is
// open to table rows only.
constexpr std::array kWordStyles{L"Box", L"Bar", L"None"};
constexpr std::array kFillModes{L"Transparent", L"Filled"};
constexpr std::array kHAligns{L"Center", L"Left", L"Right"};
constexpr std::array kVAligns{L"Center", L"Top", L"Bottom"};
constexpr std::array kValueAxes{L"x", L"y"};
constexpr std::array kModifyKeyWords{L"Control", L"Shift", L"ControlShift", L"None"};

constexpr uint32_t kStyleBits[] = {0, SMetaSegmentInfo::kDimensionLine, SMetaSegmentInfo::kNoFrame,
                                   SMetaSegmentInfo::kBoxWhisker};
// In the order of kModifyKeyWords; ControlShift is 8 | 4 = 12.
constexpr uint32_t kModifyKeyValues[] = {8, 4, 12, 0};
constexpr uint32_t kHAlignBits[] = {0, 4, 8};
constexpr uint32_t kVAlignBits[] = {0, 16, 32};

// The length test comes first and keeps std::equal from reading past the end of word.
bool BeginsWith(std::wstring_view word, std::wstring_view text) {
  return text.size() <= word.size() && std::equal(text.begin(), text.end(), word.begin(), [](wchar_t a, wchar_t b) {
           return std::towlower(static_cast<wint_t>(a)) == std::towlower(static_cast<wint_t>(b));
         });
}

// The first word of the list that begins with the text (any case), else a
// plain number below the list's length selects by position; -1 otherwise.
template <size_t N>
int FindListWord(const std::array<const wchar_t*, N>& list, std::wstring_view text) {
  // An empty text would be a prefix of every word and select the first one.
  if (text.empty()) return -1;
  for (size_t i = 0; i < N; ++i)
    if (BeginsWith(list[i], text)) return static_cast<int>(i);
  // At most three digits and nothing else, so std::stoul can neither throw nor overflow. In kModes
  // "2" gives Window, while "7" is past the seven entries and gives -1.
  if (text.size() > 3 || !std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
    return -1;
  const size_t n = std::stoul(std::wstring(text));
  return n < N ? static_cast<int>(n) : -1;
}

// Clears a group of bits before setting the new choice, so the other groups in flags keep their
// values.
void SetFlags(SMetaSegmentInfo& info, uint32_t clear, uint32_t set) { info.flags = (info.flags & ~clear) | set; }

void SetMode(SMetaSegmentInfo& info, int mode) {
  // The HWindow and VWindow words are window mode 2 with y or x fixed. Plain Window drops both
  // fixes, Static and Button leave those bits alone, and -1 for an unknown word changes nothing.
  switch (mode) {
    case 0: case 1: case 2:
      info.interactionMode = mode;
      if (mode == 2) SetFlags(info, SMetaSegmentInfo::kFixMask, 0);
      break;
    case 3: case 4:
      info.interactionMode = 2;
      SetFlags(info, SMetaSegmentInfo::kFixMask, SMetaSegmentInfo::kFixY);
      break;
    case 5: case 6:
      info.interactionMode = 2;
      SetFlags(info, SMetaSegmentInfo::kFixMask, SMetaSegmentInfo::kFixX);
      break;
    default: break;
  }
}

void SetStyle(SMetaSegmentInfo& info, int style) {
  if (style >= 0) SetFlags(info, SMetaSegmentInfo::kStyleMask, kStyleBits[style]);
}

void SetFillMode(SMetaSegmentInfo& info, int mode) {
  if (mode >= 0) SetFlags(info, SMetaSegmentInfo::kFilled, mode == 1 ? uint32_t{SMetaSegmentInfo::kFilled} : 0u);
}

void SetHAlign(SMetaSegmentInfo& info, int align) {
  if (align >= 0) SetFlags(info, SMetaSegmentInfo::kAlignAcross, kHAlignBits[align]);
}

void SetVAlign(SMetaSegmentInfo& info, int align) {
  if (align >= 0) SetFlags(info, SMetaSegmentInfo::kAlignAlong, kVAlignBits[align]);
}

void SetColor(uint32_t& color, std::wstring_view text) {
  // Parsed into a local first, so text that is no colour leaves the old one in place.
  ColorRef value = 0;
  if (ParseColor(text, value)) color = value;
}

// A colour, else a tool button, else the name of a picture.
void SetFill(SMetaSegmentInfo& info, std::wstring_view text, bool toolButtonSet1) {
  // Each branch resets the sources it does not use, so a button and a picture name never stand
  // together. The two picture branches keep the fill colour.
  ColorRef color = 0;
  uint32_t button = 0;
  if (ParseColor(text, color)) {
    info.fillColor = color;
    info.bitmapResource = 0;
    info.bitmapFile.clear();
  } else if (FindToolButton(text, toolButtonSet1, &button, nullptr, nullptr)) {
    info.bitmapResource = button;
    info.bitmapFile.clear();
  } else {
    info.bitmapResource = 0;
    info.bitmapFile = text;
  }
}

void SetExtent(SMetaSegmentInfo& info, SegmentParameter which, double value) {
  // Index 0 belongs to the id and has no field, so which must be 1 to 4: kSegmentYMax (4) writes
  // top and marks kTop. The mask records which edges were given, and earlier marks are kept.
  static constexpr uint32_t kBits[] = {0, SMetaSegmentInfo::kLeft, SMetaSegmentInfo::kRight,
                                       SMetaSegmentInfo::kBottom, SMetaSegmentInfo::kTop};
  double* fields[] = {nullptr, &info.left, &info.right, &info.bottom, &info.top};
  *fields[which] = value;
  info.SetFieldMask(info.FieldMask() | kBits[which]);
}

void SetStatistic(SMetaSegmentInfo& info, SegmentParameter which, std::optional<double> value) {
  double* fields[] = {&info.minimum, &info.maximum, &info.mean, &info.median, &info.lowerQuartile,
                      &info.upperQuartile};
  // kSegmentMean gives 2, which selects info.mean and the flag kMinLine << 2; the six line flags
  // must therefore be consecutive bits in the order of the fields.
  const int i = which - kSegmentMin;
  // Without a number the stored value stays, but the flag below is still set.
  if (value) *fields[i] = *value;
  info.flags |= SMetaSegmentInfo::kMinLine << i;
}

void SetFont(SMetaSegmentInfo& info, std::wstring_view text) {
  SFontRecord record;
  // A description that cannot be parsed keeps the whole old font.
  if (!ParseFontDescription(text, record)) return;
  info.font.height = record.m_nHeight;
  info.font.face = record.m_strFaceName;
  info.font.weight = record.m_nWeight;
  info.font.italic = record.m_bItalic;
  info.font.underline = record.m_bUnderline;
}

bool EqualNoCase(std::wstring_view a, std::wstring_view b) { return a.size() == b.size() && BeginsWith(a, b); }

// False when the row cannot be taken.
bool ApplyRow(SMetaSegmentInfo& info, const SMetaSegmentRow& row, MetaSegmentViewMode mode, bool toolButtonSet1) {
  // A row without a parameter counts as taken, so blank rows do not stop the table.
  if (row.m_strParameter.empty()) return true;
  const int parameter = FindListWord(kParameters, row.m_strParameter);
  const std::wstring& text = row.m_strString;
  switch (parameter) {
    // Accepted without effect; callers find this row with FindIdRow.
    case kSegmentId: break;
    case kSegmentXMin: case kSegmentXMax: case kSegmentYMin: case kSegmentYMax:
      if (row.m_number) SetExtent(info, static_cast<SegmentParameter>(parameter), *row.m_number);
      break;
    case kSegmentCaption:
      info.text = text;
      info.SetFieldMask(info.FieldMask() | SMetaSegmentInfo::kCaption);
      break;
    case kSegmentMode: SetMode(info, FindListWord(kModes, text)); break;
    case kSegmentStyle: {
      const int style = FindListWord(kTableStyles, text);
      // Unlike the other word lists, an unknown style refuses the row; an empty one is taken and
      // changes nothing.
      if (style < 0 && !text.empty()) return false;
      SetStyle(info, style);
      break;
    }
    case kSegmentLineWidth:
      if (row.m_integer) info.lineWidth = static_cast<int32_t>(*row.m_integer);
      break;
    case kSegmentLineColor: SetColor(info.lineColor, text); break;
    case kSegmentFillMode: SetFillMode(info, FindListWord(kFillModes, text)); break;
    case kSegmentFillColor: SetFill(info, text, toolButtonSet1); break;
    case kSegmentHAlign: SetHAlign(info, FindListWord(kHAligns, text)); break;
    case kSegmentVAlign: SetVAlign(info, FindListWord(kVAligns, text)); break;
    case kSegmentTextColor: SetColor(info.textColor, text); break;
    case kSegmentSplitters: {
      // Splits at single spaces: "1 3" gives "1" and "3". Two spaces in a row give an empty word,
      // which ApplyViewWord skips.
      size_t start = 0;
      while (start < text.size()) {
        const size_t end = std::min(text.find(L' ', start), text.size());
        ApplyViewWord(info, mode, std::wstring_view(text).substr(start, end - start));
        start = end + 1;
      }
      break;
    }
    case kSegmentValueAxis:
      if (const int axis = FindListWord(kValueAxes, text); axis >= 0)
        SetFlags(info, SMetaSegmentInfo::kVertical, axis == 1 ? uint32_t{SMetaSegmentInfo::kVertical} : 0u);
      break;
    case kSegmentMin: case kSegmentMax: case kSegmentMean: case kSegmentMedian: case kSegmentIqrMin: case kSegmentIqrMax:
      SetStatistic(info, static_cast<SegmentParameter>(parameter), row.m_number);
      break;
    case kSegmentUnit: info.label = text; break;
    case kSegmentInvertSelected:
      // Any other text keeps the setting.
      if (EqualNoCase(text, L"true")) info.invertWhenSelected = true;
      if (EqualNoCase(text, L"false")) info.invertWhenSelected = false;
      break;
    case kSegmentModifyKeys: {
      const int keys = FindListWord(kModifyKeyWords, text);
      // An unknown or empty word gives 8, the same as Control.
      info.requiredKeys = keys < 0 ? 8 : kModifyKeyValues[keys];
      break;
    }
    case kSegmentFont: SetFont(info, text); break;
    default: return false;
  }
  return true;
}

}  // namespace

MetaSegmentViewMode MetaSegmentViewModeOf(std::span<const OptionEntry> options) {
  int index = 0;
  // Without one of these options the mode is kAdd.
  if (!FindOptionIndex(options, L"CcMmSsTt", index)) return MetaSegmentViewMode::kAdd;
  constexpr MetaSegmentViewMode kModesByLetter[] = {MetaSegmentViewMode::kClear, MetaSegmentViewMode::kAdd,
                                                    MetaSegmentViewMode::kFromAll, MetaSegmentViewMode::kToggle};
  // Each letter fills two places, upper and lower case, so "s" at index 5 gives 5 / 2 = 2, which
  // is kFromAll.
  return kModesByLetter[index / 2];
}

void StartViewMask(SMetaSegmentInfo& info, MetaSegmentViewMode mode) {
  // Runs once before the first view word. The other two modes, kAdd and kToggle, build on the
  // views the record already has.
  if (mode == MetaSegmentViewMode::kClear) info.views = 0;
  if (mode == MetaSegmentViewMode::kFromAll) info.views = kEveryView;
}

void ApplyViewWord(SMetaSegmentInfo& info, MetaSegmentViewMode mode, std::wstring_view word) {
  int32_t view = 0;
  // Words that are not a number from 1 to 8 are ignored.
  if (word.empty() || !ParseInteger(word, view) || view < 1 || view > kViews) return;
  const uint32_t bit = 1u << (view - 1);
  // In kFromAll the mask starts full, so the exclusive or takes views out: view 3 turns 0xFFFFFFFF
  // into 0xFFFFFFFB, and naming it again brings it back. In the setting modes a repeated view has
  // no further effect.
  if (mode == MetaSegmentViewMode::kClear || mode == MetaSegmentViewMode::kAdd)
    info.views |= bit;
  else
    info.views ^= bit;
}

void SetNewMetaSegment(SMetaSegmentInfo& info, const SSPGraphSettings& settings) {
  // Equal edges do not pass CheckMetaSegmentExtents, so a new segment needs its extents from the
  // input.
  info.left = info.right = info.top = info.bottom = 0.0;
  info.font = settings.m_appearance.m_viewTexts.font;
  info.lineColor = settings.m_appearance.m_viewTexts.colors[0].screen;
  info.fillColor = settings.m_appearance.m_viewTexts.colors[1].screen;
  info.textColor = settings.m_appearance.m_viewTexts.colors[2].screen;
  // Button in the order of kModes.
  info.interactionMode = 1;
  info.flags = 0;
  info.bitmapResource = 0;
  info.bitmapFile.clear();
  info.lineWidth = 1;
  info.views = kEveryView;
  info.mean = info.median = info.lowerQuartile = info.upperQuartile = 0.0;
}

// Abbreviations count as in ApplyRow, so "i" finds the id too; the first such row wins, and -1
// means none.
int FindIdRow(std::span<const SMetaSegmentRow> rows) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (!rows[i].m_strParameter.empty() && FindListWord(kParameters, rows[i].m_strParameter) == kSegmentId)
      return static_cast<int>(i);
  return -1;
}

int ApplyMetaSegmentRows(SMetaSegmentInfo& info, std::span<const SMetaSegmentRow> rows, MetaSegmentViewMode mode,
                         bool toolButtonSet1) {
  StartViewMask(info, mode);
  // Stops at the first refused row and returns its index. The rows before it have already changed
  // info, so the record is then partly updated.
  for (size_t i = 0; i < rows.size(); ++i)
    if (!ApplyRow(info, rows[i], mode, toolButtonSet1)) return static_cast<int>(i);
  return -1;
}

void ApplyMetaSegmentWords(SMetaSegmentInfo& info, std::span<const CommandWord> words, MetaSegmentViewMode mode,
                           bool toolButtonSet1) {
  // The mask starts empty and ends up marking just the fields these words gave; the table form
  // adds to the mask it finds.
  info.SetFieldMask(0);
  const auto word = [&words](size_t i) -> std::wstring_view {
    return i < words.size() ? std::wstring_view(words[i].m_strText) : std::wstring_view();
  };
  // "*" keeps the caption, whereas an empty first word sets an empty one.
  if (!words.empty() && word(0) != L"*") {
    info.text = word(0);
    info.SetFieldMask(SMetaSegmentInfo::kCaption);
  }
  // Here the enum value is the word's position, from word 1 for xmin to word 4 for ymax. A word
  // that is no number leaves its edge unset in the mask.
  for (int i = kSegmentXMin; i <= kSegmentYMax && static_cast<size_t>(i) < words.size(); ++i)
    if (double value = 0; ParseNumber(word(static_cast<size_t>(i)), value))
      SetExtent(info, static_cast<SegmentParameter>(i), value);
  // A "*" begins no listed word and is no digit, so FindListWord gives -1 and the setter keeps the
  // old value. The style, fill mode and alignment words below work the same way.
  if (words.size() > 5) SetMode(info, FindListWord(kModes, word(5)));
  if (words.size() > 6) SetStyle(info, FindListWord(kWordStyles, word(6)));
  // A width outside 0 to 4 is ignored.
  if (int32_t width = 0; words.size() > 7 && ParseInteger(word(7), width) && width >= 0 && width <= 4)
    info.lineWidth = width;
  if (words.size() > 8) SetColor(info.lineColor, word(8));
  if (words.size() > 9) SetFillMode(info, FindListWord(kFillModes, word(9)));
  // The "*" needs its own test, as SetFill would take it for a picture name if it is neither
  // colour nor button.
  if (words.size() > 10 && word(10) != L"*") SetFill(info, word(10), toolButtonSet1);
  if (words.size() > 11) SetHAlign(info, FindListWord(kHAligns, word(11)));
  if (words.size() > 12) SetVAlign(info, FindListWord(kVAligns, word(12)));
  if (words.size() > 13) SetColor(info.textColor, word(13));
  // Runs even when no view words follow: kClear then leaves no view and kFromAll every view.
  StartViewMask(info, mode);
  for (size_t i = 14; i < words.size(); ++i) ApplyViewWord(info, mode, word(i));
}

int32_t CheckMetaSegmentExtents(SMetaSegmentInfo& info) {
  // Both equality tests come before the swaps, so a refused record keeps its edges as given.
  if (info.left == info.right) return rc::kBadLeftOrRight;
  if (info.top == info.bottom) return rc::kBadTopOrBottom;
  // Edges given in reverse are put in order: left 5 and right 2 become 2 and 5. Below, top ends up
  // as the larger value.
  if (info.left > info.right) std::swap(info.left, info.right);
  if (info.bottom > info.top) std::swap(info.bottom, info.top);
  return 0;
}
