#include "dialogs/controls/sp_edit.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <algorithm>
#include <cmath>
#include <cwctype>

#include "dialogs/controls/table_rows.h"
#include "dialogs/controls/value_text.h"
#include "items/table/refused_item.h"
#include "items/table/shell_table.h"
#include "platform/draw/key_classes.h"
#include "platform/draw/virtual_keys.h"
#include "platform/ui/virtual_keys.h"
#include "shell/language/macro_markers.h"
#include "shell/language/source_log.h"
#include "shell/values/number_text.h"

namespace dialogs {

namespace {

constexpr int kUserEdits = 3;  // text inserted or deleted
constexpr uint32_t kCtrlBit = 0x10000;
constexpr uint32_t kShiftBit = 0x20000;
constexpr Qt::KeyboardModifiers kCombinationModifiers = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;
constexpr uint32_t kKeyClasses = CSPEdit::kKeyText | CSPEdit::kKeyFunction | CSPEdit::kKeyNavigation |
                                 CSPEdit::kKeyLock | CSPEdit::kKeyCombination;

const std::wstring kParameterColumn = L"parameter";
const std::wstring kStringColumn = L"string";
const std::wstring kLineEnd = L"\r\n";

std::wstring CellText(const CShellTable& table, int32_t row, int32_t slot) {
  std::wstring text;
  if (slot >= 0) table.GetCellText(row, slot, text);
  return text;
}

// The rows of the present view, in order.
std::vector<int32_t> Entries(const CShellTable& table) {
  std::vector<int32_t> rows;
  for (int32_t row = -1; table.NextEntry(row);) rows.push_back(row);
  return rows;
}

std::wstring WithoutLineEnd(std::wstring line) {
  while (!line.empty() && (line.back() == L'\r' || line.back() == L'\n')) line.pop_back();
  return line;
}

}  // namespace

CSPEdit::CSPEdit(IControlHost& host, int windowId, std::wstring variable, std::wstring secondName, uint32_t flags,
                 bool bPassword, bool bMultiLine)
    : CSPCtrl(host, windowId, std::move(variable)),
      m_strSecondName(std::move(secondName)),
      m_nFlags(flags),
      m_bPassword(bPassword),
      m_bMultiLine(bMultiLine),
      m_editor([this](int code, int argument) { Notify(static_cast<uint32_t>(code), argument); }) {
  setFocusPolicy(Qt::StrongFocus);
  // Commands the console records go to the settings table bound by the
  // transfer that takes them.
  m_editor.onRecorded = [this](const std::wstring& command) { AddStackRow(command); };
}

CSPEdit::~CSPEdit() { ForgetInnerWidgets(); }

void CSPEdit::ForgetInnerWidgets() {
  // Events of widgets on their way out no longer reach the control.
  if (QsciScintillaBase* pEditor = m_editor.Editor().Widget()) {
    pEditor->removeEventFilter(this);
    pEditor->viewport()->removeEventFilter(this);
  }
  if (m_pPassword) m_pPassword->removeEventFilter(this);
  delete m_pMenu.data();
}

bool CSPEdit::CreateEditor() {
  if (m_bReady) return true;
  QWidget* pInner = nullptr;
  if (m_bPassword) {
    m_pPassword = new QLineEdit(this);
    m_pPassword->setEchoMode(QLineEdit::Password);
    m_pPassword->setGeometry(rect());
    m_pPassword->show();
    pInner = m_pPassword;
  } else {
    if (!MakeEditor()) return false;
    QsciScintillaBase* pEditor = m_editor.Editor().Widget();
    pEditor->viewport()->installEventFilter(this);
    m_editor.Editor().SetModEventMask(kUserEdits);
    connect(pEditor, &QsciScintillaBase::SCN_MODIFIED, this, [this](int, int type) {
      if (type & kUserEdits) m_bModified = true;
    });
    if (testAttribute(Qt::WA_SetFont)) SetEditorFont(font());
    if (!isEnabled()) m_editor.ShowEnabled(false);
    pInner = pEditor;
  }
  pInner->installEventFilter(this);
  setFocusProxy(pInner);
  m_bReady = true;
  if (!m_bPassword) TakePendingSettings();
  if (!windowTitle().isEmpty()) SetText(windowTitle().toStdWString());
  return true;
}

void CSPEdit::TakePendingSettings() {
  // Made in the GUI thread while the owning shell may hold the settings
  // table and wait for this thread: the table is read only when that
  // shell's request is in hand and the lock comes within 100 ms. Otherwise
  // the settings stay tagged and the next Put applies them.
  UseOwnerTables(Host(), {}, m_strSecondName, [this](CShellTable*, CShellTable* pSettings) {
    if (pSettings) ApplySettings(*pSettings);
    return 0;
  });
  m_bModified = false;
}

void CSPEdit::SetText(const std::wstring& text) {
  // The host keeps the text too, for the editor still to be made.
  setWindowTitle(QString::fromStdWString(text));
  if (!m_bReady) return;
  if (m_pPassword) {
    m_pPassword->setText(QString::fromStdWString(text));
    return;
  }
  m_editor.ShowText(text);
  // Differs from the variable now: a table takes the lines at the next Get.
  m_bModified = true;
}

void CSPEdit::SetEditorFont(const QFont& font) {
  if (m_bPassword || !m_editor.Editor().IsCreated()) return;
  int points = font.pointSize();
  if (points <= 0) points = font.pixelSize() * 72 / std::max(1, logicalDpiY());
  m_editor.SetFont(font.family().toStdWString(), points);
}

// --- transfers ------------------------------------------------------------------------

int CSPEdit::Put() { return Transfer(true); }

int CSPEdit::Get() { return Transfer(false); }

int CSPEdit::Transfer(bool put) {
  if (GetVariable().empty() || !IsLive()) return 0;
  if (!m_bReady) {
    if (!m_bMissingLogged)
      m_bMissingLogged = Host().LogLine(L"EDIT control " + std::to_wstring(GetId() - kFirstControlId) +
                                        L": the text editor could not be made; its transfers do nothing");
    return 0;
  }
  // What the transfer writes is no edit of the user's: not reported, it
  // costs nothing per line.
  platform::CScintillaCtrl& editor = m_editor.Editor();
  editor.SetModEventMask(0);
  const int code = UseOwnerTables(Host(), GetVariable(), m_bPassword ? std::wstring() : m_strSecondName,
                                    [this, put](CShellTable* pTable, CShellTable* pSettings) {
                                      m_pSettings = pSettings;
                                      if (put && pSettings) ApplySettings(*pSettings);
                                      if (pTable)
                                        put ? LoadFromTable(*pTable) : StoreIntoTable(*pTable);
                                      else
                                        put ? LoadFromVariable() : StoreIntoVariable();
                                      m_pSettings = nullptr;
                                      m_bModified = false;
                                      return 0;
                                    });
  editor.SetModEventMask(kUserEdits);
  return code == kNoOwningShell ? 0 : code;
}

void CSPEdit::ApplySettings(CShellTable& settings) {
  if (settings.GetTaggedCount() == 0) return;
  const int32_t parameter = settings.LookupField(&kParameterColumn);
  const int32_t value = settings.LookupField(&kStringColumn);
  std::vector<EditSettingRow> rows;
  std::vector<int32_t> rowNumbers;
  const int32_t count = settings.GetRowCount();
  for (int32_t row = 0; row < count; ++row) {
    if (!settings.IsRowTagged(row)) continue;
    rows.push_back({CellText(settings, row, parameter), CellText(settings, row, value), true});
    rowNumbers.push_back(row);
  }
  const std::vector<PendingEditSetting> pending = TakeEditSettings(rows);
  for (size_t i = 0; i < rows.size(); ++i)
    if (!rows[i].tagged) settings.SetRowTag(rowNumbers[i], 0, nullptr);
  for (const PendingEditSetting& setting : pending) m_editor.Apply(setting);
}

void CSPEdit::AddStackRow(const std::wstring& command) {
  if (!m_pSettings) return;
  const int32_t parameter = m_pSettings->LookupField(&kParameterColumn);
  const int32_t value = m_pSettings->LookupField(&kStringColumn);
  int32_t row = 0;
  if (parameter < 0 || value < 0) return;
  // The editor goes on; the log says what the settings did not keep.
  if (!m_pSettings->AppendRows(row, 1))
    LogLost(L"the settings table took no more rows; the stack command " + Quoted(command) + L" is not in it");
  else if (!m_pSettings->SetCellText(row, parameter, L"stack", nullptr) ||
           !m_pSettings->SetCellText(row, value, command, nullptr))
    LogLost(L"the settings table's fields do not take the stack command " + Quoted(command));
}

void CSPEdit::LoadFromTable(CShellTable& table) {
  const bool bBreakpoints = m_editor.BreakpointsShown();
  std::wstring text, line;
  std::vector<bool> tagged;
  for (int32_t row : Entries(table)) {
    table.GetRowText(row, line);
    text += line;
    text += kLineEnd;
    tagged.push_back(table.IsRowTagged(row));
  }
  if (!text.empty()) text.resize(text.size() - kLineEnd.size());
  // A macro's literal keeps its brackets and quotes as markers in the table;
  // the editor shows the characters they stand for.
  DecodeSpecialChars(text);
  if (m_editor.Mode() == L"cli")
    m_editor.PutConsoleAnswer(text, true);
  else
    m_editor.OutputText(text);
  if (bBreakpoints) m_editor.SetBreakpoints(tagged);
  m_editor.MarkCurrentLine(m_editor.CurrentLine());
}

void CSPEdit::LoadFromVariable() {
  const std::wstring& mode = m_editor.Mode();
  std::wstring value = ReadVariable(GetVariable()).value_or(std::wstring());
  if (mode == L"cli") {
    if (!value.empty()) WriteVariable(L"");
    m_editor.PutConsoleAnswer(value, false);
    return;
  }
  if (mode != L"edit" && mode != L"log") return;
  if (((m_nFlags & kFlagNumber) && !ParseValue(value)) || ((m_nFlags & kFlagInteger) && !ParseIndex(value)))
    value = L"0";
  if (m_pPassword) {
    if (m_pPassword->text().toStdWString() != value) m_pPassword->setText(QString::fromStdWString(value));
  } else if (mode == L"log" || EditorText() != value) {
    m_editor.OutputText(value);
  }
}

void CSPEdit::StoreIntoTable(CShellTable& table) {
  CTableRowFeeder<CShellTable> fed(table);
  if (m_editor.Mode() == L"cli") {
    table.ModifyAllRows(-1);
    if (const std::optional<std::wstring> command = m_editor.TakeConsoleCommand(true)) fed.Add(*command);
    LogRowsLost(table, fed);
    return;
  }
  const bool bBreakpoints = m_editor.BreakpointsShown();
  platform::CScintillaCtrl& editor = m_editor.Editor();
  if (m_bModified) {
    table.ModifyAllRows(-1);
    const intptr_t lines = editor.GetLineCount();
    for (intptr_t line = 0; line < lines; ++line) {
      const int32_t row = fed.Add(WithoutLineEnd(editor.GetLine(line)));
      if (row >= 0 && bBreakpoints && m_editor.HasBreakpoint(line)) table.SetRowTag(row, 1, nullptr);
    }
    LogRowsLost(table, fed);
  } else if (bBreakpoints) {
    // Tags change the view of a ranged table: the rows are known first.
    const std::vector<int32_t> rows = Entries(table);
    for (size_t line = 0; line < rows.size(); ++line)
      table.SetRowTag(rows[line], m_editor.HasBreakpoint(static_cast<intptr_t>(line)) ? 1 : 0, nullptr);
  }
}

void CSPEdit::StoreIntoVariable() {
  const std::wstring& mode = m_editor.Mode();
  if (mode == L"cli") {
    if (const std::optional<std::wstring> command = m_editor.TakeConsoleCommand(false)) WriteVariable(*command);
    return;
  }
  if (mode != L"edit") return;
  std::wstring text = EditorText();
  for (wchar_t& c : text)
    if (std::iswcntrl(static_cast<wint_t>(c))) c = L' ';
  if (m_nFlags & kFlagNumber) {
    const std::optional<double> number = ParseValue(text);
    // A value beyond a double's range ("1e400") is no number, as "inf" is not.
    if (!number || !std::isfinite(*number)) return LogUnread(text, L"a number");
    text = FormatNumber(*number);
  } else if (m_nFlags & kFlagInteger) {
    const std::optional<int> number = ParseIndex(text);
    if (!number) return LogUnread(text, L"an integer");
    text = std::to_wstring(*number);
  }
  WriteVariable(text);
}

void CSPEdit::LogLost(const std::wstring& what) {
  Host().LogLine(L"EDIT control " + std::to_wstring(GetId() - kFirstControlId) + L" (" + GetVariable() + L"): " + what);
}

void CSPEdit::LogRowsLost(const CShellTable& table, const CTableRowFeeder<CShellTable>& rows) {
  if (!rows.TookAll())
    LogLost(rows.Shortfall());
  else if (const SRefusedItem& refused = rows.FirstRefused(); refused.Any())
    LogLost(TableCellName(table, refused.m_nRow, refused.m_nSlot) + L": the field does not take '" +
            refused.m_strItem + L"'");
}

void CSPEdit::LogUnread(const std::wstring& text, const wchar_t* kind) {
  LogLost(Quoted(text) + L" is not " + kind + L"; " + GetVariable() + L" keeps its value");
}

std::wstring CSPEdit::EditorText() const {
  return m_pPassword ? m_pPassword->text().toStdWString() : m_editor.Editor().GetText();
}

// --- the user -------------------------------------------------------------------------

bool CSPEdit::eventFilter(QObject* pWatched, QEvent* pEvent) {
  // The editor's viewport is watched for its context menu only.
  const bool bInner = pWatched == focusProxy();
  if (!bInner && pEvent->type() != QEvent::ContextMenu) return false;
  switch (pEvent->type()) {
    case QEvent::KeyPress: return OnKeyDown(*static_cast<QKeyEvent*>(pEvent));
    case QEvent::KeyRelease: OnKeyUp(*static_cast<QKeyEvent*>(pEvent)); return false;
    case QEvent::FocusIn: {
      // Reached by Tab or by the dialog (not by a click): the whole text is
      // chosen, ready to be typed over.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(pEvent)->reason();
      const bool bByKeyOrDialog = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                                  reason == Qt::OtherFocusReason;
      if (bByKeyOrDialog && InEditMode()) {
        if (m_pPassword)
          m_pPassword->selectAll();
        else
          m_editor.Editor().SetSel(0, -1);
      }
      return false;
    }
    case QEvent::FocusOut: {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(pEvent)->reason();
      if (reason != Qt::PopupFocusReason) OnFocusLost(reason);
      return false;
    }
    case QEvent::ContextMenu: {
      // The console has no menu of the editor's own: it shows the control's.
      if (m_editor.Mode() != L"cli" || m_pPassword) return false;
      auto* pMenuEvent = static_cast<QContextMenuEvent*>(pEvent);
      QPoint at = pMenuEvent->globalPos();
      if (pMenuEvent->reason() == QContextMenuEvent::Keyboard) at = mapToGlobal(rect().center());
      ShowContextMenu(at);
      return true;
    }
    default: return false;
  }
}

bool CSPEdit::OnKeyDown(const QKeyEvent& key) {
  const Qt::KeyboardModifiers modifiers = key.modifiers();
  const bool bCtrl = modifiers & Qt::ControlModifier;
  const bool bShift = modifiers & Qt::ShiftModifier;
  const int vk = platform::VirtualKeyOf(key.key(), modifiers);
  NoteCombination(vk, modifiers);
  // The editor reports Ctrl+B and Ctrl+D itself; the password field here.
  if (m_pPassword && bCtrl && (vk == 'B' || vk == 'D')) {
    Notify(kNotifyKey, vk + kCtrlBit + (bShift ? kShiftBit : 0));
    return true;
  }
  if (!InEditMode()) return false;
  switch (vk) {
    case platform::VK_TAB:
      if (!m_pPassword) m_editor.Editor().SetSel(-1, 0);
      focusNextPrevChild(!bShift && key.key() != Qt::Key_Backtab);
      return true;
    case platform::VK_RETURN:
      if (m_bMultiLine) break;
      Host().OnControlNotify(kNotifyOkay, -1, 0);
      return true;
    case platform::VK_ESCAPE: Host().OnControlNotify(kNotifyCancel, -1, 0); return true;
    default: break;
  }
  return bCtrl && vk > 0 && vk < 32;
}

void CSPEdit::NoteCombination(int virtualKey, Qt::KeyboardModifiers modifiers) {
  m_combinationModifiers = modifiers & kCombinationModifiers;
  m_nCombinationKey = m_combinationModifiers ? virtualKey : 0;
}

void CSPEdit::OnKeyTaken(int virtualKey, Qt::KeyboardModifiers modifiers) { NoteCombination(virtualKey, modifiers); }

void CSPEdit::OnKeyUp(const QKeyEvent& key) {
  if (key.isAutoRepeat()) return;
  Qt::KeyboardModifiers modifiers = key.modifiers();
  int vk = platform::VirtualKeyOf(key.key(), modifiers);
  if (vk == 0) return;
  // Ctrl+S typed as Ctrl down, S down, Ctrl up, S up is still Ctrl+S, and
  // Ctrl+Return so typed is still the command.
  if (vk == m_nCombinationKey) {
    modifiers |= m_combinationModifiers;
    m_nCombinationKey = 0;
  }
  const bool bCtrl = modifiers & Qt::ControlModifier;
  const bool bShift = modifiers & Qt::ShiftModifier;
  const bool bAnyHeld = modifiers & kCombinationModifiers;
  if (m_nFlags & kFlagEveryKey) Notify(kNotifyUpdate);
  // Shift, Ctrl and Alt on their own are no keys the macro hears of (the
  // dialog never reports them either).
  const bool bModifierKey = vk == platform::VK_SHIFT || vk == platform::VK_CONTROL || vk == platform::VK_MENU;
  if ((m_nFlags & kKeyClasses) && !bModifierKey) {
    // The first class that is asked for and fits the key reports it.
    if ((m_nFlags & kKeyLock) && platform::IsLockKey(vk)) {
      Notify(kNotifyKey, vk);
    } else if ((m_nFlags & kKeyCombination) && bAnyHeld) {
      vk += static_cast<int>((bCtrl ? kCtrlBit : 0) + (bShift ? kShiftBit : 0));
      Notify(kNotifyKey, vk);
    } else if (((m_nFlags & kKeyFunction) && platform::IsFunctionKey(vk)) ||
               ((m_nFlags & kKeyNavigation) && platform::IsNavigationKey(vk)) ||
               ((m_nFlags & kKeyText) && platform::IsTextKey(vk, bAnyHeld))) {
      Notify(kNotifyKey, vk);
    }
  }
  // Only where Return went down: a Return that the focus brought along from
  // another control is not this one's command.
  if (vk == platform::VK_RETURN && Host().TakeReturnPress(GetId()) && CommandsOnReturn(modifiers))
    Notify(kNotifyCommand);
}

bool CSPEdit::CommandsOnReturn(Qt::KeyboardModifiers modifiers) const {
  return InEditMode() && (!m_bMultiLine || (modifiers & Qt::ControlModifier));
}

void CSPEdit::OnFocusLost(Qt::FocusReason reason) {
  // Leaving for another control starts that one afresh; another window
  // taking the keys (the display's, for a docked dialog) leaves the caret
  // and the selection for the user's return.
  if (InEditMode() && !m_pPassword && reason != Qt::ActiveWindowFocusReason) m_editor.Editor().SetSel(-1, 0);
  if (m_editor.Mode() != L"cli" && !(m_nFlags & kFlagEveryKey)) Notify(kNotifyUpdate);
}

void CSPEdit::ShowContextMenu(QPoint globalPos) {
  delete m_pMenu.data();
  m_pMenu = new QMenu(this);
  m_pMenu->setAttribute(Qt::WA_DeleteOnClose);
  platform::CScintillaCtrl& editor = m_editor.Editor();
  m_pMenu->addAction(QStringLiteral("Cu&t"), this, [&editor] { editor.Cut(); });
  m_pMenu->addAction(QStringLiteral("Cop&y"), this, [&editor] { editor.Copy(); });
  m_pMenu->addAction(QStringLiteral("&Paste"), this, [this] { m_editor.PasteCommands(); });
  m_pMenu->popup(globalPos);
}

void CSPEdit::changeEvent(QEvent* pEvent) {
  QWidget::changeEvent(pEvent);
  if (pEvent->type() == QEvent::EnabledChange && m_editor.Editor().IsCreated())
    m_editor.ShowEnabled(isEnabled());
  else if (pEvent->type() == QEvent::FontChange && testAttribute(Qt::WA_SetFont))
    SetEditorFont(font());
}

void CSPEdit::resizeEvent(QResizeEvent* pEvent) {
  QWidget::resizeEvent(pEvent);
  if (m_pPassword) m_pPassword->setGeometry(rect());
}

}  // namespace dialogs
