/*
 * Answers reads of a dialog item's attributes as text. ReadMenuAttribute first asks the dialog for
 * its info, which also shows whether one answers, then builds a description or looks up the
 * keyword and takes the value from that info or from a further request. When no dialog answers,
 * the text is left as the caller passed it.
 */
#include "dialogs/menu_attribute.h"

#include <iterator>

#include "dialogs/dialog_proxy.h"
#include "display_items/display_attribute.h"
#include "display_items/display_item.h"
#include "display_items/display_proxy.h"
#include "shell/core/keyword_table.h"
#include "shell/core/shell.h"
#include "shell/items/item_attribute.h"
#include "shell/values/number_parser.h"

namespace {

// The order must match kKeywords, since a keyword's position there is the case label below.
enum {
  kMode, kStyle, kWindow, kTitle, kBackgroundColor, kControls, kParent, kDisplay, kDialogMode, kDialogOnly,
  kFocus, kFree, kForeground, kEditing
};
constexpr const wchar_t* kKeywords[] = {L"MODE",       L"STYLE",      L"WINDOW", L"TITLE", L"BACKGROUNDCOLOR",
                                        L"CONTROLS",   L"PARENT",     L"DISPLAY", L"DIALOGMODE", L"DIALOGONLY",
                                        L"FOCUS",      L"NFREE",      L"FOREGROUND", L"EDITING", nullptr};
constexpr int kMaxWindows = 255;

// The "*" of ItemNameOfWindow becomes an empty text, so the description shows nothing after
// display=.
std::wstring DisplayName(CShell& shell, platform::WindowHandle hDisplay) {
  const std::wstring name = ItemNameOfWindow(shell, CShell::kDisplay, hDisplay);
  return name == L"*" ? std::wstring() : name;
}

// "1" while the list view named by the second argument edits a cell, "0"
// when not, "*" for anything else.
std::wstring EditingText(CDialogProxy& dialog, int nCount, const std::wstring* pArgs) {
  int32_t nIndex = 0;
  // The count is tested first, because pArgs[1] exists only with two arguments.
  if (nCount < 2 || !ParseInteger(pArgs[1], nIndex) || nIndex < 0) return L"*";
  const int32_t nEditing = dialog.IsEditingCell(nIndex);
  return nEditing < 0 ? L"*" : std::to_wstring(nEditing);
}

}  // namespace

void ReadMenuAttribute(CShell& shell, std::wstring& text, int nCount, const std::wstring* pArgs,
                       platform::WindowHandle hDisplay) {
  static const KeywordTable keywords(kKeywords);
  CDialogProxy dialog(hDisplay, &shell);
  const dialog_req::SGetInfo info = dialog.GetInfo();
  if (!info.m_bAnswered) return;
  CDisplayProxy display(hDisplay);
  if (nCount == kDescribeItem || !pArgs) {
    text = L"display=" + DisplayName(shell, hDisplay) + L", mode=" + DialogModeText(display.GetDialogState()) +
           L", controls=" + std::to_wstring(kMaxWindows - info.m_nWindowCount) +
           L", focus=" + std::to_wstring(dialog.GetFocusControl());
    return;
  }
  if (nCount < 1) return;
  // The closing nullptr is cut off the span. Keywords without a case here, such as MODE or TITLE,
  // keep the text this call left.
  switch (SelectDisplayWindowAttribute(keywords, {kKeywords, std::size(kKeywords) - 1}, pArgs[0], hDisplay, text)) {
    case kBackgroundColor:
    case kParent: text = L"*"; break;
    // One more than the highest index, so gaps count: controls 0 and 7 give 8, no control (-1)
    // gives 0.
    case kControls: text = std::to_wstring(info.m_nHighestIndex + 1); break;
    case kDisplay: text = DisplayName(shell, hDisplay); break;
    case kDialogMode: text = DialogModeText(display.GetDialogState()); break;
    case kDialogOnly: text = display.GetDialogState().m_bDialogOnly ? L"1" : L"0"; break;
    case kFocus: text = std::to_wstring(dialog.GetFocusControl()); break;
    case kFree: text = std::to_wstring(kMaxWindows - info.m_nWindowCount); break;
    case kEditing: text = EditingText(dialog, nCount, pArgs); break;
    default: break;
  }
}
