/*
 * Holds the controls of one dialog, from their description to the running window. AddControl
 * checks a description, works out its rectangles and enters a template item and a control under
 * the same id, with a second pair for a label. CreateWindows then runs once: it links the radio
 * buttons, puts the widgets into the dialog window and closes the list to further controls. Focus
 * movement, the default button and colour changes work on the same template and map afterwards.
 * Widgets may be deleted by their parent window first, so the map gives up its entry when one
 * goes.
 */
#include "dialogs/controls/dialog_controls.h"

#include <QWidget>
#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "dialogs/controls/control_styles.h"
#include "dialogs/controls/sp_button.h"
#include "dialogs/controls/sp_combo_box.h"
#include "dialogs/controls/sp_edit.h"
#include "dialogs/controls/sp_list_box.h"
#include "dialogs/controls/sp_list_ctrl.h"
#include "dialogs/controls/sp_progress_ctrl.h"
#include "dialogs/controls/sp_slider_ctrl.h"
#include "dialogs/controls/sp_spin_button_ctrl.h"
#include "dialogs/controls/sp_static.h"
#include "dialogs/controls/sp_tree_ctrl.h"

namespace dialogs {

namespace {

// Bounds the index part of the ids. AddControl refuses anything higher, and GroupRect ends its
// loop here, so a huge last index costs no more than 1000 rounds.
constexpr int kMaxIndex = 999;

bool FitsTemplate(const SUnitRect& r) {
  // Template items hold 16-bit coordinates, while rectangles are computed in 32 bits. This must be
  // asked before ItemOf, whose casts would silently cut a larger number.
  constexpr int32_t kMax = std::numeric_limits<int16_t>::max();
  return r.m_nLeft >= 0 && r.m_nTop >= 0 && r.m_nRight <= kMax && r.m_nBottom <= kMax;
}

SDialogItem ItemOf(const SUnitRect& r, int id, const SControlStyle& s, std::wstring title) {
  SDialogItem item;
  item.m_nStyle = s.m_nStyle;
  item.m_nExStyle = s.m_nExStyle;
  item.m_nX = static_cast<int16_t>(r.m_nLeft);
  item.m_nY = static_cast<int16_t>(r.m_nTop);
  item.m_nCx = static_cast<int16_t>(r.Width());
  item.m_nCy = static_cast<int16_t>(r.Height());
  item.m_nId = static_cast<uint16_t>(id);
  item.m_nClassCode = s.m_nClassCode;
  item.m_strTitle = std::move(title);
  return item;
}

void SetColours(SDialogItem& item, int textFlag, platform::Color text, int backFlag, platform::Color back) {
  // A negative flag leaves the setting as it is, 0 switches the colour off and a positive one
  // switches it on. AddControl passes only 0 or 1; the negative case serves SetCtrlColours.
  if (textFlag >= 0) item.m_bTextColour = textFlag > 0, item.m_textColour = text;
  if (backFlag >= 0) item.m_bBackColour = backFlag > 0, item.m_backColour = back;
}

}  // namespace

CDialogControls::CDialogControls(IControlHost& host) : m_host(host) {}

CDialogControls::~CDialogControls() {
  // Controls deleted here find the map empty when they tell of their end.
  auto controls = std::move(m_controls);
  // A map that was moved from is valid, but its content is not specified, so it is emptied
  // explicitly. The handler set up in Enter then finds no entry for the controls deleted on the
  // next line.
  m_controls.clear();
  controls.clear();
}

CSPCtrl* CDialogControls::GetCtrl(int id) const {
  const auto it = m_controls.find(id);
  return it == m_controls.end() ? nullptr : it->second.get();
}

int CDialogControls::GetCtrlClass(int id) const {
  const SDialogItem* pItem = m_template.GetItem(id);
  if (!pItem) return kClassOther;
  const int code = pItem->m_nClassCode;
  // The codes from button to combo box are tested as one range. Sliders, spin controls and unknown
  // ids all come back as kClassOther.
  if ((code >= kClassButton && code <= kClassComboBox) || code == kClassListView || code == kClassTreeView ||
      code == kClassProgress)
    return code;
  return kClassOther;
}

// Every refusal comes before the first Enter, so a control that is turned down leaves no label,
// item or count behind. Keep new checks above that point.
bool CDialogControls::AddControl(const SControlInfo& info) {
  const int id = kFirstControlId + info.m_nIndex;
  if (m_bCreated || info.m_nIndex < 0 || info.m_nIndex > kMaxIndex || GetCtrl(id) || m_nWindows >= kMaxWindows ||
      info.m_nType < 0 || info.m_nType > kLastControlType)
    return false;
  if (NeedsVariable(info) && info.m_strVariable.empty()) return false;
  if (NeedsSecondName(info.m_nType) && info.m_strSecondName.empty()) return false;
  auto rect = CalcControlRect(info, DefaultSizeOf(info.m_nType));
  if (!rect) return false;
  // A group box may take its size from controls that are already in the template, so those have to
  // be added before it.
  if (info.m_nType == kGroupBoxControl) {
    rect = GroupRect(info, *rect);
    if (!rect) return false;
  }
  const bool bLabel = HasSeparateLabel(info.m_nType) && !info.m_strText.empty();
  // A label is a window of its own, so two places must be free.
  if (bLabel && m_nWindows >= kMaxWindows - 1) return false;
  SUnitRect control = *rect;
  SUnitRect label;
  if (bLabel) {
    // Any text longer than the template is wide refuses the label below.
    const auto width = static_cast<int32_t>(100 * std::min<size_t>(info.m_strText.size(), 1000));
    const auto placed = PlaceLabel(control, width, info.m_nLabelSide);
    control = placed.m_control;
    label = placed.m_label;
    if (!FitsTemplate(label)) return false;
  }
  if (!FitsTemplate(control)) return false;

  if (bLabel) {
    const SControlStyle labelStyle{kClassStatic, kWsChildVisible | style::kStaticNoPrefix, 0};
    SDialogItem item = ItemOf(label, kFirstLabelId + info.m_nIndex, labelStyle, info.m_strText);
    // The label takes only the low four resize bits; the control below gets all of them.
    item.m_nResizeFlags = info.m_nResizeFlags & 15;
    // Bit 0 of the colour flags stands for the text and bit 1 for the background: 2 means a
    // background colour only. The control gets the same colours further down.
    SetColours(item, info.m_nColourFlags & 1, info.m_textColour, (info.m_nColourFlags >> 1) & 1, info.m_backColour);
    auto pLabel = std::make_unique<CSPStatic>(m_host, item.m_nId, L"", item.m_nStyle, false);
    pLabel->SetText(info.m_strText);
    Enter(std::move(item), std::move(pLabel));
  }
  const SControlStyle s = StyleOf(info);
  // Only these types carry the text as their title. For the others it appears in the label alone,
  // so the item's title stays empty.
  const bool bTitled = info.m_nType == kStaticControl || info.m_nType == kButtonControl ||
                       info.m_nType == kCheckBoxControl || info.m_nType == kGroupBoxControl;
  SDialogItem item = ItemOf(control, id, s, bTitled ? info.m_strText : L"");
  item.m_nResizeFlags = info.m_nResizeFlags;
  SetColours(item, info.m_nColourFlags & 1, info.m_textColour, (info.m_nColourFlags >> 1) & 1, info.m_backColour);
  Enter(std::move(item), MakeControl(info, id));
  m_nHighestIndex = std::max(m_nHighestIndex, info.m_nIndex);
  return true;
}

std::optional<SUnitRect> CDialogControls::GroupRect(const SControlInfo& info, const SUnitRect& own) const {
  // Without a valid span of indexes the box keeps its own rectangle.
  if (info.m_nGroupFirst < 0 || info.m_nGroupLast < info.m_nGroupFirst) return own;
  std::optional<SUnitRect> u;
  const int last = std::min(info.m_nGroupLast, kMaxIndex);
  for (int i = info.m_nGroupFirst; i <= last; ++i)
    for (int id : {kFirstControlId + i, kFirstLabelId + i})
      if (const SDialogItem* p = m_template.GetItem(id)) {
        // The union grows item by item, labels included: (10, 10, 50, 20) and (30, 5, 80, 15)
        // become (10, 5, 80, 20). Indexes without an item are passed over.
        const SUnitRect r{p->m_nX, p->m_nY, p->Right(), p->Bottom()};
        u = u ? SUnitRect{std::min(u->m_nLeft, r.m_nLeft), std::min(u->m_nTop, r.m_nTop),
                          std::max(u->m_nRight, r.m_nRight), std::max(u->m_nBottom, r.m_nBottom)}
              : r;
      }
  // A span was given but nothing in it exists, so there is nothing to surround and AddControl
  // refuses the box.
  if (!u) return std::nullopt;
  return GroupBoxAround(*u, own.m_nLeft, own.m_nTop);
}

std::unique_ptr<CSPCtrl> CDialogControls::MakeControl(const SControlInfo& info, int id) {
  const uint32_t o = info.m_nOptions;
  // The same call that styled the template item, so the widget and its item agree.
  const SControlStyle s = StyleOf(info);
  switch (info.m_nType) {
    case kStaticControl: {
      auto p = std::make_unique<CSPStatic>(m_host, id, info.m_strVariable, s.m_nStyle, o & option::kStretchBitmap);
      p->SetText(info.m_strText);
      return p;
    }
    case kButtonControl:
      return std::make_unique<CSPPushButton>(m_host, id, info.m_strVariable, info.m_strText,
                                             o & option::kDefaultButton);
    case kCheckBoxControl:
      return std::make_unique<CSPCheckBox>(m_host, id, info.m_strVariable, info.m_strText, o & option::kThreeState,
                                           info.m_nLabelSide != kLabelRight);
    case kEditControl:
      return std::make_unique<CSPEdit>(m_host, id, info.m_strVariable, info.m_strSecondName, EditFlagsOf(o),
                                       o & option::kPassword, o & option::kMultiLine);
    case kComboBoxControl:
      return std::make_unique<CSPComboBox>(m_host, id, info.m_strVariable, info.m_strSecondName, o & option::kTable,
                                           info.m_cDelimiter, o & option::kEditable);
    case kListBoxControl:
      return std::make_unique<CSPListBox>(m_host, id, info.m_strVariable, info.m_strSecondName, o & option::kTable,
                                          o & option::kMultipleSelection);
    case kSliderControl:
      return std::make_unique<CSPSliderCtrl>(m_host, id, info.m_strVariable, info.m_strSecondName, s.m_nStyle);
    case kProgressControl:
      return std::make_unique<CSPProgressCtrl>(m_host, id, info.m_strVariable, info.m_strSecondName, s.m_nStyle);
    case kSpinControl:
      return std::make_unique<CSPSpinButtonCtrl>(m_host, id, info.m_strVariable, info.m_strSecondName,
                                                 o & option::kHorizontal);
    case kGroupBoxControl: return std::make_unique<CSPGroupBox>(m_host, id, info.m_strText);
    case kRadioButtonControl: return std::make_unique<CSPRadioButton>(m_host, id, info.m_strVariable);
    case kListViewControl:
      return std::make_unique<CSPListCtrl>(m_host, id, info.m_strVariable, info.m_strSecondName, ListFlagsOf(o),
                                           info.m_nRowsPerRow, s.m_nStyle);
    // The tree view has no case of its own. AddControl has already refused numbers outside the
    // known types, so they do not arrive here.
    default:
      return std::make_unique<CSPTreeCtrl>(m_host, id, info.m_strVariable, info.m_strSecondName, TreeFlagsOf(o));
  }
}

void CDialogControls::Enter(SDialogItem item, std::unique_ptr<CSPCtrl> pCtrl) {
  // Read first, because the item is moved away on the next line.
  const int id = item.m_nId;
  m_template.AddItem(std::move(item));
  // A widget deleted with its parent window leaves the map.
  QObject::connect(pCtrl->GetWnd(), &QObject::destroyed, [this, id] {
    // The widget is already being destroyed at this point. The pointer is released, not reset, as
    // deleting it here would destroy the control twice.
    if (const auto it = m_controls.find(id); it != m_controls.end()) {
      (void)it->second.release();
      m_controls.erase(it);
    }
  });
  m_controls[id] = std::move(pCtrl);
  // Counts what was entered; a widget that leaves the map later does not give its place back.
  ++m_nWindows;
}

void CDialogControls::CreateWindows(QWidget* pDialog) {
  if (m_bCreated) return;
  // From here on AddControl refuses, and SetCtrlColours reaches the widgets directly.
  m_bCreated = true;
  LinkRadioGroups();
  ForEach([pDialog](const SDialogItem& item, CSPCtrl& ctrl) {
    QWidget* pWnd = ctrl.GetWnd();
    pWnd->setParent(pDialog);
    if (item.m_font) pWnd->setFont(*item.m_font);
    if (item.m_bTextColour || item.m_bBackColour) ctrl.ApplyColours(item);
    // Qt hides a widget when its parent changes, so visibility has to be set after setParent.
    pWnd->setVisible(item.IsShown());
    pWnd->setEnabled(item.IsEnabled());
    ctrl.SetLive();
  });
  // Edit controls make their editors once they are part of the dialog.
  ForEach([](const SDialogItem&, CSPCtrl& ctrl) {
    if (auto* pEdit = dynamic_cast<CSPEdit*>(&ctrl)) pEdit->CreateEditor();
  });
  // Group boxes come after the controls they surround: they go beneath.
  ForEach([](const SDialogItem&, CSPCtrl& ctrl) {
    if (dynamic_cast<CSPGroupBox*>(&ctrl)) ctrl.GetWnd()->lower();
  });
}

CSPCtrl* CDialogControls::NextTabStop(const QWidget* pFocus, bool backwards) const {
  // Every control with whether it is a tab stop now; the one with the focus.
  std::vector<std::pair<CSPCtrl*, bool>> ctrls;
  int current = -1;
  ForEach([&](const SDialogItem& item, CSPCtrl& ctrl) {
    QWidget* pWnd = ctrl.GetWnd();
    // The focus may sit on a child widget inside a control, so ancestors count as well.
    if (pFocus && (pWnd == pFocus || pWnd->isAncestorOf(pFocus))) current = static_cast<int>(ctrls.size());
    const auto* pRadio = dynamic_cast<const CSPRadioButton*>(&ctrl);
    // Inside a linked group the group decides which button is the stop, not the fixed style bit.
    const bool bTabStyle = pRadio && pRadio->InGroup() ? pRadio->IsGroupTabStop() : (item.m_nStyle & kWsTabStop) != 0;
    const bool bStop = bTabStyle && CanTakeFocus(*pWnd);
    // Controls that are no stop are kept in the list too, so the search can start from the place
    // of a focused one.
    ctrls.emplace_back(&ctrl, bStop);
  });
  const int n = static_cast<int>(ctrls.size());
  // Without a focused control the search starts just outside the list: forwards looks at 0 first,
  // backwards at n - 1.
  const int from = current >= 0 ? current : (backwards ? n : -1);
  for (int k = 1; k <= n; ++k) {
    // The second modulo repairs negative results: going back from 0 among 5 controls, -1 % 5 is
    // -1, and adding 5 gives 4. As k runs up to n, the current control is tried last and is
    // returned when it is the only stop. An empty list skips the loop.
    const auto& [pCtrl, bStop] = ctrls[static_cast<size_t>(((from + (backwards ? -k : k)) % n + n) % n)];
    if (bStop) return pCtrl;
  }
  return nullptr;
}

CSPPushButton* CDialogControls::DefaultButton() const {
  CSPPushButton* pDefault = nullptr;
  ForEach([&](const SDialogItem&, CSPCtrl& ctrl) {
    auto* pButton = dynamic_cast<CSPPushButton*>(&ctrl);
    // ForEach visits all controls, so the test for null keeps the first match from being replaced
    // by a later one.
    if (!pDefault && pButton && pButton->isDefault()) pDefault = pButton;
  });
  return pDefault;
}

void CDialogControls::LinkRadioGroups() {
  CSPRadioButton* pHead = nullptr;
  for (const SDialogItem& item : m_template.Items()) {
    // Labels stand between the radio buttons in the template; skipping them keeps a group from
    // being cut at each one.
    if (item.m_nId >= kFirstLabelId) continue;
    auto* pRadio = dynamic_cast<CSPRadioButton*>(GetCtrl(item.m_nId));
    if (!pRadio) {
      // Any other control ends the group. With a head, a second button, an edit control and a
      // third button, the first two are linked and the third stays without a group.
      pHead = nullptr;
    } else if (pRadio->IsGroupHead()) {
      pHead = pRadio;
      // The head joins its own group, so it counts as a member like the rest.
      pRadio->JoinGroup(*pRadio);
    } else if (pHead) {
      pRadio->JoinGroup(*pHead);
    }
  }
}

void CDialogControls::SetCtrlColours(int id, int textFlag, platform::Color text, int backFlag, platform::Color back) {
  SDialogItem* pItem = m_template.GetItem(id);
  if (!pItem) return;
  SetColours(*pItem, textFlag, text, backFlag, back);
  // Before the windows exist the change is only kept in the item, and CreateWindows applies it
  // later. Afterwards it is applied even when both colours are off, so that a colour can be taken
  // back.
  if (CSPCtrl* pCtrl = GetCtrl(id); pCtrl && m_bCreated) pCtrl->ApplyColours(*pItem);
}

}  // namespace dialogs
