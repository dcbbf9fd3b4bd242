/*
 * Drives the debugger's trace window, whose dialogs, tables and variables belong to a debug object
 * looked up in the shell. Showing something follows one pattern: rows go into a table of that
 * object, the selection goes into a member, and a dialog command reloads the control. User actions
 * arrive in HandleMessage, are classified there, and run methods that read the members back and
 * call the debugger. Attach has to find the object and its main dialog first; Detach saves the
 * display places and forgets both. The shown file and section are remembered so that the editor is
 * filled again just when they change.
 */
#include "debugger/library_trace_window.h"

#include <algorithm>
#include <array>

#include "debugger/breakpoint_list.h"
#include "debugger/shell_debugger.h"
#include "debugger/trace_controls.h"
#include "debugger/trace_keys.h"
#include "display_items/display_item.h"
#include "display_items/display_proxy.h"
#include "items/table/shell_table.h"
#include "library/interpreter/frame.h"
#include "library/interpreter/interpreter.h"
#include "platform/messages/message_box.h"
#include "platform/sync/critical_section.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/core/shell_env.h"
#include "shell/core/shell_messages.h"
#include "shell/items/item_lock_guard.h"
#include "shell/items/shell_instance.h"
#include "shell/language/command_options.h"
#include "shell/language/command_words.h"
#include "shell/language/macro_code.h"
#include "shell/values/number_parser.h"

namespace {

constexpr const wchar_t* kDebugObject = L"iDebugObject";
// The debug object's method that tells the user something; without it the
// debugger shows the text in a message box.
constexpr const wchar_t* kUserMessageMethod = L"DebuggerMessage";
// Each view's table and selection variable.
constexpr const wchar_t* kViewTables[kTraceViewCount] = {L"iVar", L"iVar", L"iVar", L"iVar",
                                                         L"iObj", L"iPrg", L"iBrk", L"iSnd"};
constexpr const wchar_t* kViewSelections[kTraceViewCount] = {L"vVar", L"vVar", L"vVar", L"vVar",
                                                             L"vObj", L"vPrg", L"vBrk", L"vSnd"};

// A disabled control is "VISIBLE", that is shown but not enabled. A state that is neither hidden
// nor disabled comes out as "ENABLED".
const wchar_t* StateWord(int nState) {
  return nState == kControlHidden ? L"HIDDEN" : nState == kControlDisabled ? L"VISIBLE" : L"ENABLED";
}

// The views before kItemView share one list control. From there on each view has its own, numbered
// in the order of the views: kItemView gives kItems, the next view kItems + 1. Reordering either
// side breaks this.
int ListControlOfView(int nView) { return nView < kItemView ? trace_ctrl::kVariables : trace_ctrl::kItems + nView - kItemView; }

// The source file a frame runs, or none.
SourceFile* SourceOf(const CFrame* pFrame) {
  const CMacroCode* pSection = pFrame ? pFrame->GetSection() : nullptr;
  return pSection ? pSection->GetSourceFile() : nullptr;
}

// Sets the value ("string") of an editor's setting ("parameter"), in its
// row or a new one, tagged so that the editor takes it.
void SetSettingRow(LockOwner owner, CShellTable& settings, const std::wstring& parameter, const std::wstring& value) {
  // What Lock answers has to be handed to Unlock at the end, so there is no early return in
  // between.
  const bool bAlreadyOwner = settings.Lock(owner, false);
  const int32_t nSlot = settings.FindField(L"parameter"), nValue = settings.FindField(L"string");
  int32_t nRow = -1;  // the search begins after this row
  int nCode = 0;
  if (nSlot >= 0 && nValue >= 0) {
    // A settings table that takes no more rows, or fields of another kind
    // than texts, leave the editor as it was: the trace window is no
    // statement to answer, and the editor shows what it has.
    const bool bRow = settings.FindNextRow(nRow, false, nSlot, &parameter, true) ||
                      (settings.AppendRows(nRow, 1) && settings.SetCellText(nRow, nSlot, parameter, &nCode));
    // The tag comes last: a row is tagged once its value is in, and a step that fails skips those
    // after it.
    if (bRow && settings.SetCellText(nRow, nValue, value, &nCode)) settings.SetRowTag(nRow, 1, &nCode);
  }
  settings.Unlock(bAlreadyOwner);
}

}  // namespace

std::unique_ptr<ITraceWindow> MakeLibraryTraceWindow(CShell& shell) {
  return std::make_unique<CLibraryTraceWindow>(shell);
}

// Without a debug object each member reads as an empty text, so Table then finds no name and gives
// null.
std::wstring CLibraryTraceWindow::Member(const wchar_t* pszName) const {
  return m_pObject ? m_pObject->GetMembers().Get(pszName) : std::wstring();
}

void CLibraryTraceWindow::SetMember(const wchar_t* pszName, const std::wstring& value) const {
  if (m_pObject) m_pObject->GetMembers().Set(pszName, value);
}

// The member holds the name of the table, not the table itself. The item is looked up at each use,
// so no table pointer is kept between calls.
CShellTable* CLibraryTraceWindow::Table(const wchar_t* pszVariable) const {
  const std::wstring name = Member(pszVariable);
  return name.empty() ? nullptr : m_shell.FindItemOf<CShellTable>(name);
}

// Runs a command of a menu as if a statement had been written: the menu's own key as the first
// word, the given words quoted after it, then the options. The menu is looked up by its pointer
// each time; a null menu, or one the shell does not find, gives -1 and nothing runs. Callers can
// therefore pass m_pFloating without a test.
int32_t CLibraryTraceWindow::Dialog(CItem* pMenu, std::initializer_list<std::wstring> words,
                                    std::initializer_list<OptionEntry> options) const {
  SItemNode* pNode = pMenu ? m_shell.FindItemByValue(pMenu, CShell::kMenu) : nullptr;
  if (!pNode) return -1;
  std::vector<CommandWord> statement{{CommandWord::kPlain, std::wstring(pNode->GetKey())}};
  for (const std::wstring& word : words) statement.push_back({CommandWord::kQuoted, word});
  std::vector<OptionEntry> optionList(options);
  return pMenu->RunCommand(m_shell, statement, optionList);
}

void CLibraryTraceWindow::Reload(CItem* pMenu, int nControl) const {
  Dialog(pMenu, {std::to_wstring(nControl)}, {{L'W', L""}});
}

// The selection member is a row number counted from 0. If it is no number, or lies outside the
// table, the result is empty, which is why callers test the size before they take a cell.
std::vector<std::wstring> CLibraryTraceWindow::SelectedRow(const wchar_t* pszSelection, const wchar_t* pszTable) const {
  CShellTable* pTable = Table(pszTable);
  int32_t nRow = -1;
  std::vector<std::wstring> cells;
  if (!pTable || !ParseInteger(Member(pszSelection), nRow) || nRow < 0 || nRow >= pTable->GetRowCount()) return cells;
  for (int32_t c = 0; c < pTable->GetFieldCount(false); ++c) pTable->GetCellText(nRow, c, cells.emplace_back());
  return cells;
}

bool CLibraryTraceWindow::SelectedBreakpoint(std::wstring& file, int32_t& nLine) const {
  const std::vector<std::wstring> cells = SelectedRow(L"vBrk", L"iBrk");
  if (cells.size() < 3 || !ParseInteger(cells[0], nLine)) return false;
  file = cells[2];
  --nLine;
  return true;
}

bool CLibraryTraceWindow::Attach(CShellDebugger& debugger) {
  m_pDebugger = &debugger;
  m_pObject = m_shell.FindItemOf<CShellInstance>(kDebugObject);
  m_pMain = m_pObject ? m_shell.FindItem(Member(L"iDlg"), CShell::kMenu) : nullptr;
  m_pFloating = m_pMain ? m_shell.FindItem(Member(L"jDlg"), CShell::kMenu) : nullptr;
  // The main dialog decides: without it the object is dropped too, and the window counts as not
  // attached. A missing floating dialog is allowed.
  if (!m_pMain) m_pObject = nullptr;
  // Forgotten so that the first ShowSource fills the editor, even if the file is the one shown
  // last time.
  m_pShownFile = nullptr;
  return m_pMain != nullptr;
}

void CLibraryTraceWindow::Show(CShellDebugger& debugger) {
  // A display showing its dialog alone takes the size of the dialog's first
  // layout: the stored places come after it.
  Dialog(m_pMain, {L"ENABLED"}, {{L'W', L""}});
  Dialog(m_pFloating, {L"HIDDEN"});
  // Never placed before: in the middle of the screen.
  if (!DisplayPlacement(m_pMain, debugger.MainPlacement(), true))
    if (CDisplayItem* pDisplay = DisplayOf(m_pMain)) CDisplayProxy(pDisplay->GetWindow()).Center();
  DisplayPlacement(m_pFloating, debugger.FloatingPlacement(), true);
  // Last, because the layout reads the main display's place and puts it back, so the stored place
  // has to be set by then.
  ApplyLayout();
}

void CLibraryTraceWindow::ApplyLayout() {
  // The option alone is not enough: without a floating dialog the output stays in the main one.
  const bool bFloating = m_pDebugger && m_pDebugger->Options().m_bFlt && m_pFloating;
  // The main display keeps its place and size while its dialog is laid out
  // again over the controls left visible: placed again, the dialog's lists
  // take the room the output leaves, or give it back.
  CShellDebugger::SPlacement main;
  // Reads the place into the local value. If that fails, the display is not placed again at the
  // end.
  const bool bMainPlaced = DisplayPlacement(m_pMain, main, false);
  const std::wstring output = std::to_wstring(trace_ctrl::kOutputPane);
  if (bFloating) {
    // The count of 2 makes the command cover the output pane and the control numbered after it.
    Dialog(m_pMain, {output, L"HIDDEN"}, {{L'N', L"2"}, {L'l', L""}});
    Dialog(m_pFloating, {output, L"ENABLED"}, {{L'N', L"2"}, {L'W', L""}});
    Dialog(m_pFloating, {L"ENABLED"});
    DisplayPlacement(m_pFloating, m_pDebugger->FloatingPlacement(), true);
  } else {
    Dialog(m_pMain, {output, L"ENABLED"}, {{L'N', L"2"}, {L'W', L""}, {L'l', L""}});
    // Shown again later where the user left it.
    if (m_pDebugger) DisplayPlacement(m_pFloating, m_pDebugger->FloatingPlacement(), false);
    Dialog(m_pFloating, {L"HIDDEN"});
  }
  if (bMainPlaced) DisplayPlacement(m_pMain, main, true);
}

// The menu's attribute names its display. It is asked for each time, and an empty name means that
// there is no display.
CDisplayItem* CLibraryTraceWindow::DisplayOf(CItem* pMenu) const {
  SItemNode* pNode = pMenu ? m_shell.FindItemByValue(pMenu, CShell::kMenu) : nullptr;
  if (!pNode) return nullptr;
  std::wstring name;
  m_shell.GetItemAttribute(pNode->GetKey(), {L"!DISPLAY"}, name);
  return name.empty() ? nullptr : m_shell.FindItemOf<CDisplayItem>(name);
}

// With bSet the placement is applied to the display; without it the display's place is read into
// the placement. False means that nothing was applied or read.
bool CLibraryTraceWindow::DisplayPlacement(CItem* pMenu, CShellDebugger::SPlacement& placement, bool bSet) const {
  // A default placement has width and height 0, which stands for "not placed yet". Show centres
  // the main display on this answer.
  if (bSet && (placement.m_nWidth <= 0 || placement.m_nHeight <= 0)) return false;
  CDisplayItem* pDisplay = DisplayOf(pMenu);
  if (!pDisplay) return false;
  std::array<int32_t, 4> rect{placement.m_nX, placement.m_nY, placement.m_nWidth, placement.m_nHeight};
  if (!CDisplayProxy(pDisplay->GetWindow()).Placement(rect, bSet)) return false;
  // A reading without a real size still answers true but leaves the caller's placement alone, so a
  // stored good place is not overwritten with an empty one.
  if (!bSet && rect[2] > 0 && rect[3] > 0) placement = {rect[0], rect[1], rect[2], rect[3]};
  return true;
}

void CLibraryTraceWindow::Detach(CShellDebugger& debugger) {
  // Both places are read while the dialogs still show and their pointers are set; they go into the
  // debugger, from where the next Show takes them.
  DisplayPlacement(m_pMain, debugger.MainPlacement(), false);
  DisplayPlacement(m_pFloating, debugger.FloatingPlacement(), false);
  Dialog(m_pFloating, {L"HIDDEN"});
  Dialog(m_pMain, {L"HIDDEN"});
  m_pObject = nullptr;
  m_pMain = m_pFloating = nullptr;
  m_pShownFile = nullptr;
}

void CLibraryTraceWindow::ShowState(CShellDebugger& debugger, int32_t nState) {
  // Remembered even for the states that draw nothing, since FillLabels and SelectView go by it
  // later.
  m_nState = nState;
  if (nState == IMacroDebugger::kOff || nState == IMacroDebugger::kCallback) return;
  const CShellTable* pLabels = Table(L"iLab");
  const bool bLabels = pLabels && pLabels->GetRowCount() > 0;
  // Neighbouring controls in the same state come as one run and need one command: a run from 10 to
  // 14 names control 10 and a count of 5.
  for (const STraceControlState& run : TraceControlStates(nState, debugger.GetView(), m_pShownFile, bLabels))
    Dialog(m_pMain, {std::to_wstring(run.m_nFirst), StateWord(run.m_nState)},
           {{L'N', std::to_wstring(run.m_nLast - run.m_nFirst + 1)}});
  Dialog(m_pMain, {L"ENABLED"});
  const CShellDebugger::SOptions& options = debugger.Options();
  const std::pair<const wchar_t*, bool> switches[] = {{L"bErr", options.m_bErr}, {L"bSoftErr", options.m_bSoftErr},
                                                      {L"bEnd", options.m_bEnd}, {L"bFlt", options.m_bFlt},
                                                      {L"bRun", options.m_bRun}};
  // The members have to be set before the controls are reloaded, because the controls show what
  // the members hold.
  for (const auto& [pszName, bOn] : switches) SetMember(pszName, bOn ? L"1" : L"0");
  for (int nControl : {trace_ctrl::kErrors, trace_ctrl::kSoftErrors, trace_ctrl::kEndBreak, trace_ctrl::kFloating,
                       trace_ctrl::kRunOutput})
    Reload(m_pMain, nControl);
}

// The stack goes last: once it shows the new position, so do the source
// and the view (until then they still show where the debugger was switched
// on or stopped before, which a user or a test must not take for the stop).
void CLibraryTraceWindow::ShowPosition(CShellDebugger& debugger) {
  const CFrame* pFrame = debugger.GetCurrentFrame();
  ShowSource(SourceOf(pFrame), pFrame ? pFrame->GetLine() : 0, pFrame ? pFrame->GetSection() : nullptr);
  // Without a frame the setting becomes -1 and not 0, since 0 is the first line.
  SetEditorLine(L"currentLine", pFrame ? pFrame->GetLine() : -1);
  FillView(false);
  FillStack();
}

void CLibraryTraceWindow::FillStack() {
  CShellTable* pTable = Table(L"iStk");
  CShellEnv* pEnv = m_shell.GetEnvironment();
  if (!pTable || !pEnv || !m_pDebugger) return;
  FillTraceTable(LockOwnerOf(m_shell), *pTable, StackRows(*pEnv, GetTopFrame(m_shell)));
  // The row comes from the debugger and not from the old member, so the list shows the frame that
  // the other views are taken from.
  SetMember(L"vStk", std::to_wstring(m_pDebugger->GetSelectedStackRow()));
  Reload(m_pMain, trace_ctrl::kStack);
}

void CLibraryTraceWindow::ShowSource(SourceFile* pFile, int32_t nLine, const CSourceCode* pSection) {
  CShellTable* pSource = Table(L"iSrc");
  // There are three cases. Another file fills the editor, the title and the section list. The same
  // file with another section fills the section list alone. Otherwise, also for a null file or one
  // without lines, the text stays as it is. In each case the line is set at the end.
  if (pFile && pFile != m_pShownFile && pFile->m_pLines && pSource) {
    // Set before FillSections, which walks the sections of m_pShownFile.
    m_pShownFile = pFile;
    m_pShownSection = nullptr;
    // Brings the breakpoints up to date first, as the editor's rows and their tags are built from
    // the file's line flags just below.
    g_BreakpointList.Refresh(*pFile);
    SSourceEditorRows editor = SourceEditorRows(*pFile->m_pLines, pFile->m_lineFlags);
    FillTraceTable(LockOwnerOf(m_shell), *pSource, editor.m_rows, &editor.m_tagged);
    Dialog(m_pMain, {L"TITLE", L"Debug " + pFile->m_strName + L"  (" + Member(L"strHelp") + L")"});
    FillSections(pSection);
  } else if (pFile && pFile == m_pShownFile && pSection && pSection != m_pShownSection) {
    FillSections(pSection);
  }
  SetEditorLine(L"showLine", nLine);
}

// The line reaches the editor as a row of its settings table, and the reload makes the editor take
// it. Lines count from 0 here, as GoToSelectedBreakpoint passes them. Without a settings table
// nothing happens.
void CLibraryTraceWindow::SetEditorLine(const wchar_t* pszParameter, int32_t nLine) {
  CShellTable* pSettings = Table(L"iSrcSettings");
  if (!pSettings) return;
  SetSettingRow(LockOwnerOf(m_shell), *pSettings, pszParameter, std::to_wstring(nLine));
  Reload(m_pMain, trace_ctrl::kSource);
}

void CLibraryTraceWindow::FillSections(const CSourceCode* pSelected) {
  CShellTable* pTable = Table(L"iSec");
  CShellEnv* pEnv = m_shell.GetEnvironment();
  if (!pTable || !pEnv || !m_pShownFile) return;
  TraceRows rows;
  size_t nSelected = 0;
  {
    // The environment's lock is held just while the section list is walked and names are fetched.
    // The block ends before the table is filled and the dialog is called, so neither happens under
    // this lock.
    platform::CriticalSectionLock lock(pEnv->GetLock());
    for (const SNamedNode* pNode = m_pShownFile->m_sections.GetHead(); pNode; pNode = pNode->m_pNext) {
      const auto* pSection = static_cast<const CSourceCode*>(pNode->m_pValue);
      // The size before the push is the row this section is about to get. A null or unknown
      // section leaves row 0 selected.
      if (pSection == pSelected) nSelected = rows.size();
      // ChosenMacro takes these texts apart again, so each has to begin with one word and a blank,
      // and "SPU " must keep its spelling.
      if (const auto* pMacro = dynamic_cast<const CMacroCode*>(pSection))
        rows.push_back({(pMacro->GetKind() == CMacroCode::kClass ? L"Class " : L"Macro ") + pEnv->GetMacroName(pMacro)});
      else
        rows.push_back({L"SPU " + pEnv->GetSpuName(pSection)});
    }
  }
  m_pShownSection = pSelected;
  FillTraceTable(LockOwnerOf(m_shell), *pTable, rows);
  SetMember(L"vSec", std::to_wstring(nSelected));
  Reload(m_pMain, trace_ctrl::kSections);
  // Last, because the labels belong to the section that vSec now selects.
  FillLabels();
}

// Finds the macro again through the text of the selected row: "Macro Foo" is cut after the first
// blank and "Foo" is looked up in the environment. An SPU row, a text without a blank or no
// selection gives null. Going by name avoids keeping a pointer to each section.
const CMacroCode* CLibraryTraceWindow::ChosenMacro() const {
  CShellEnv* pEnv = m_shell.GetEnvironment();
  const std::vector<std::wstring> row = pEnv ? SelectedRow(L"vSec", L"iSec") : std::vector<std::wstring>();
  if (row.empty()) return nullptr;
  const std::wstring& text = row[0];
  const size_t nBlank = text.find(L' ');
  if (nBlank == std::wstring::npos || text.starts_with(L"SPU ")) return nullptr;
  return pEnv->FindMacro(text.substr(nBlank + 1));
}

void CLibraryTraceWindow::FillLabels() {
  CShellTable* pTable = Table(L"iLab");
  if (!pTable) return;
  TraceRows rows;
  // Without a chosen macro, as for an SPU row, the rows stay empty and the label list is cleared.
  if (const CMacroCode* pMacro = ChosenMacro())
    for (const STraceLabel& label : SectionLabels(*pMacro)) rows.push_back({label.m_strText});
  FillTraceTable(LockOwnerOf(m_shell), *pTable, rows);
  SetMember(L"vLab", L"0");
  Reload(m_pMain, trace_ctrl::kLabels);
  // ShowState sets this control when the state changes, but choosing another section changes the
  // number of labels without such a change. In other states the control is left as ShowState put
  // it.
  if (m_nState == IMacroDebugger::kStopped)
    Dialog(m_pMain, {std::to_wstring(trace_ctrl::kLabels), StateWord(rows.empty() ? kControlDisabled : kControlEnabled)});
}

// Fills the table of the current view, checks its selection and reloads its list. With bReset all
// selections go back to the first row beforehand; otherwise a selection stays where it was if the
// new rows still reach that far.
void CLibraryTraceWindow::FillView(bool bReset) {
  if (!m_pDebugger) return;
  if (bReset)
    for (const wchar_t* pszName : {L"vVar", L"vObj", L"vPrg", L"vBrk", L"vSnd"}) SetMember(pszName, L"0");
  // The view is an index into the arrays of table and selection names, so it is kept within them.
  const int nView = std::clamp(m_pDebugger->GetView(), 0, kTraceViewCount - 1);
  CShellTable* pTable = Table(kViewTables[nView]);
  CShellEnv* pEnv = m_shell.GetEnvironment();
  if (!pTable || !pEnv) return;
  CFrame* pFrame = m_pDebugger->GetCurrentFrame();
  // A frame need not belong to an object; the member view is then empty, as the local view is
  // without a frame.
  CShellInstance* pInstance = pFrame ? pFrame->GetInstance() : nullptr;
  TraceRows rows;
  switch (nView) {
    case kLocalView:
      if (pFrame) rows = VariableRows(pFrame->GetLocals(), L"#");
      break;
    case kMemberView:
      if (pInstance) rows = VariableRows(pInstance->GetMembers(), L"&");
      break;
    case kShellView: rows = VariableRows(m_shell.GetShellVariables(), L""); break;
    case kGlobalView: rows = VariableRows(pEnv->GetGlobalVariables(), L"@"); break;
    case kItemView: {
      // The debugger's own dialogs, tables and displays are items of the same shell. Their names
      // are collected so that the item view can leave them out.
      std::vector<std::wstring> hidden = {kDebugObject, Member(L"iDlg"), Member(L"jDlg")};
      for (const wchar_t* pszTable : {L"iSrc", L"iStk", L"iExe", L"iVar", L"iObj", L"iPrg", L"iBrk", L"iSnd",
                                      L"iSrcSettings"})
        hidden.push_back(Member(pszTable));
      // The displays' names are in no member of the debug object and come from the menus'
      // attributes instead.
      for (CItem* pMenu : {m_pMain, m_pFloating}) {
        std::wstring display;
        if (SItemNode* pNode = pMenu ? m_shell.FindItemByValue(pMenu, CShell::kMenu) : nullptr)
          m_shell.GetItemAttribute(pNode->GetKey(), {L"!DISPLAY"}, display);
        hidden.push_back(display);
      }
      rows = ItemRows(m_shell, hidden,
                      [this](std::wstring_view name) { return m_pDebugger->GetWatchBits(std::wstring(name)); });
      break;
    }
    case kSourceView: rows = SourceRows(*pEnv); break;
    case kBreakpointView: {
      std::vector<STraceBreakpoint> points;
      for (const SBreakpoint& point : g_BreakpointList.GetAll())
        points.push_back({point.m_strFile, point.GetLine(), point.IsEnabled()});
      rows = BreakpointRows(points);
      break;
    }
    case kSoundfileView: rows = SoundfileRows(*pEnv); break;
    default: break;
  }
  FillTraceTable(LockOwnerOf(m_shell), *pTable, rows);
  int32_t nSelected = 0;
  const wchar_t* pszSelection = kViewSelections[nView];
  // The first four views share vVar, so a row chosen in a long list may lie past the end of a
  // short one. With 3 rows a selection of 5 becomes 0, while 2 stays.
  if (!ParseInteger(Member(pszSelection), nSelected) || nSelected < 0 || nSelected >= static_cast<int32_t>(rows.size()))
    SetMember(pszSelection, L"0");
  // The caption gets the number of rows just filled, so it has to follow the choice of rows above.
  Dialog(m_pMain, {std::to_wstring(trace_ctrl::kViewCaption), L"TITLE", TraceViewCaption(nView, rows.size())});
  Reload(m_pMain, ListControlOfView(nView));
}

// The table merely carries the rows of this one call to the output control: it is filled, the
// control is reloaded, and the table is emptied again.
void CLibraryTraceWindow::ShowOutput(const std::vector<std::wstring>& rows) {
  CShellTable* pTable = Table(L"iExe");
  if (!pTable) return;
  TraceRows table;
  for (const std::wstring& row : rows) table.push_back({row});
  FillTraceTable(LockOwnerOf(m_shell), *pTable, table);
  SetMember(L"vExe", std::to_wstring(table.size() - 1));
  // The same test as in ApplyLayout, so the rows go to the dialog whose output pane is enabled.
  const bool bFloating = m_pDebugger && m_pDebugger->Options().m_bFlt && m_pFloating;
  Reload(bFloating ? m_pFloating : m_pMain, trace_ctrl::kOutput);
  // The console keeps what it showed.
  FillTraceTable(LockOwnerOf(m_shell), *pTable, {});
}

std::optional<int32_t> CLibraryTraceWindow::ReadOutputLineLimit() {
  int32_t nLimit = 0;
  // A member that is empty or holds no number gives no limit, which the caller can tell from a
  // limit of 0.
  if (!ParseInteger(Member(L"iLnLm"), nLimit)) return std::nullopt;
  return nLimit;
}

void CLibraryTraceWindow::ShowOutputLineLimit(int32_t nLimit) {
  // The limit is kept twice: in the member, where ReadOutputLineLimit finds it, and in the
  // settings row that the output control uses.
  SetMember(L"iLnLm", std::to_wstring(nLimit));
  CShellTable* pSettings = Table(L"iExeSettings");
  if (!pSettings) return;
  SetSettingRow(LockOwnerOf(m_shell), *pSettings, L"outputLineLimit", std::to_wstring(nLimit));
  // Both dialogs have an output control, and the hidden one must know the limit as well when the
  // layout changes. ShowOutput left the table empty, so no old rows are waiting there.
  Reload(m_pMain, trace_ctrl::kOutput);
  Reload(m_pFloating, trace_ctrl::kOutput);
}

bool CLibraryTraceWindow::HandleMessage(CShellDebugger& debugger, CItem& menu, const platform::ThreadMessage& msg) {
  const bool bMain = &menu == m_pMain;
  // False tells the caller that the menu is neither of the two dialogs. For these two the answer
  // is true, even if the message leads to nothing.
  if (!bMain && &menu != m_pFloating) return false;
  m_pDebugger = &debugger;
  int nControl = static_cast<int>(msg.wParam);
  if (msg.message == shell_msg::kKey) {
    const auto* pKey = shell_msg::PayloadOf<shell_msg::SKey>(msg);
    // A key is turned into the number of the control it stands for, so that keys and clicks take
    // the same way below. A message without its payload becomes 0.
    nControl = pKey ? TraceKeyCommand(static_cast<uint32_t>(pKey->Number())) : 0;
  } else if (msg.message == shell_msg::kUpdate || msg.message == shell_msg::kCommand) {
    // Runs before the message is acted on, because the actions below read selections and switches
    // from the object's members.
    Dialog(&menu, {std::to_wstring(nControl)}, {{L'R', L""}});
  }
  switch (ClassifyTraceMessage(debugger.GetState(), bMain, msg.message, nControl, debugger.Options().m_bFlt)) {
    case TraceMessageAction::kSwitchOff: debugger.Activate(false); break;
    case TraceMessageAction::kTakeBreakpoints: TakeBreakpointsFromTags(); break;
    case TraceMessageAction::kFloatingOff:
      // Cleared before ApplyLayout, which goes by this option when it moves the output back to the
      // main dialog.
      debugger.Options().m_bFlt = false;
      ApplyLayout();
      break;
    case TraceMessageAction::kUpdate: RunTraceUpdate(*this, nControl); break;
    case TraceMessageAction::kCommand: RunTraceCommand(*this, nControl); break;
    case TraceMessageAction::kBreak: debugger.Interrupt(); break;
    case TraceMessageAction::kNothing: break;
  }
  return true;
}

void CLibraryTraceWindow::TellUser(const std::wstring& text) {
  int nAccess = 0;
  CMacroCode* pClass = m_pObject ? m_pObject->GetClass() : nullptr;
  // The method must exist in the object's class with just this access value; otherwise the message
  // box below is used, as it is when no object is attached.
  if (pClass && pClass->FindMember(kUserMessageMethod, nAccess) >= 0 && nAccess == 3) {
    m_pDebugger->CallObjectMethod(kUserMessageMethod, &text);
    return;
  }
  platform::ShowMessageBox(text, L"Debug", platform::MB_OK | platform::MB_ICONINFORMATION);
}

void CLibraryTraceWindow::ApplyOutputLineLimit() { m_pDebugger->ApplyOutputLineLimit(); }
void CLibraryTraceWindow::Continue() { m_pDebugger->Continue(); }
void CLibraryTraceWindow::StepOver() { m_pDebugger->StepOver(); }
void CLibraryTraceWindow::StepInto() { m_pDebugger->StepInto(); }
void CLibraryTraceWindow::StepOut() { m_pDebugger->StepOut(); }

void CLibraryTraceWindow::ExitMacro() {
  std::wstring error;
  // The stopped frame is given the statement first, and Continue then lets the macro go on with
  // it. The other way round the macro could run on before the statement is there. Without a frame
  // it just continues.
  if (CFrame* pFrame = m_pDebugger->GetCurrentFrame()) pFrame->ParseInline(L"EXIT -1", error);
  m_pDebugger->Continue();
}

void CLibraryTraceWindow::SelectView(int nView) {
  m_pDebugger->SetView(nView);
  FillView(false);
  // Which controls are enabled depends on the view as well as on the state, so the last state is
  // shown again for the new view.
  ShowState(*m_pDebugger, m_nState);
}

void CLibraryTraceWindow::EditSelectedVariable() {
  const std::vector<std::wstring> row = SelectedRow(L"vVar", L"iVar");
  if (row.size() < 2) return;
  const std::wstring argument = row[0] + L" " + row[1];
  // The method leaves the user's answer in the members varCommand and varValue, which are
  // therefore read after the call.
  m_pDebugger->CallObjectMethod(L"DlgVariable", &argument);
  const int nView = m_pDebugger->GetView();
  if (IsVariableEditAccepted(Member(L"varCommand")))
    m_pDebugger->SetVariable(nView, VariableNameInScope(nView, row[0]), Member(L"varValue"));
  // Filled again even if the edit was not accepted, so the list shows the values as they now are.
  FillView(false);
}

void CLibraryTraceWindow::ShowSelectedItem() {
  const std::vector<std::wstring> row = SelectedRow(L"vObj", L"iObj");
  if (row.empty()) return;
  m_pDebugger->CallObjectMethod(L"DlgItem", &row[0]);
  FillView(false);
}

void CLibraryTraceWindow::ShowSelectedSource() {
  CShellEnv* pEnv = m_shell.GetEnvironment();
  const std::vector<std::wstring> row = pEnv ? SelectedRow(L"vPrg", L"iPrg") : std::vector<std::wstring>();
  if (row.size() < 2) return;
  // The second cell tells the kind, as SPUs and macros are looked up by separate calls.
  const CSourceCode* pSection = row[1] == L"SPU" ? pEnv->FindSpu(row[0]) : pEnv->FindMacro(row[0]);
  if (pSection) ShowSource(pSection->GetSourceFile(), std::max(pSection->GetLinePosition(), 0));
}

void CLibraryTraceWindow::ToggleSelectedWatch(uint32_t nBits) {
  const std::vector<std::wstring> row = SelectedRow(L"vObj", L"iObj");
  if (row.empty()) return;
  m_pDebugger->ToggleWatch(row[0], static_cast<int>(nBits));
  FillView(false);
}

void CLibraryTraceWindow::ToggleSelectedBreakpoint() {
  std::wstring file;
  int32_t nLine = 0;
  if (!SelectedBreakpoint(file, nLine)) return;
  g_BreakpointList.Toggle(file, nLine);
  ShowBreakpointsAgain();
}

void CLibraryTraceWindow::DeleteBreakpoints(bool bAll) {
  std::wstring file;
  int32_t nLine = 0;
  // Deleting all needs no selection; deleting one without a valid selection leaves the list as it
  // is.
  if (bAll)
    g_BreakpointList.RemoveAll();
  else if (SelectedBreakpoint(file, nLine))
    g_BreakpointList.Remove(file, nLine);
  ShowBreakpointsAgain();
}

void CLibraryTraceWindow::GoToSelectedBreakpoint() {
  std::wstring file;
  int32_t nLine = 0;
  CShellEnv* pEnv = m_shell.GetEnvironment();
  if (!pEnv || !SelectedBreakpoint(file, nLine)) return;
  SourceFile* pFile = pEnv->GetSources().FindSourceFile(file);
  // A breakpoint may be in a file that is not loaded yet. Loading answers just whether it worked,
  // so the file is looked up a second time.
  if (!pFile && pEnv->LoadSourceFile(file, false)) pFile = pEnv->GetSources().FindSourceFile(file);
  if (!pFile) {
    TellUser(kBreakpointFileNotLoadable);
    return;
  }
  ShowSource(pFile, nLine);
}

void CLibraryTraceWindow::TakeBreakpointsFromTags() {
  CShellTable* pSource = Table(L"iSrc");
  if (!pSource || !m_pShownFile) return;
  std::vector<bool> tagged;
  {
    // Held while the tags are copied and let go before the breakpoint list is changed. Each row
    // gives one entry, so an entry's index is the row's number: tags on rows 0 and 3 of 5 give 1,
    // 0, 0, 1, 0.
    CItemLockGuard lock(&m_shell, pSource);
    for (int32_t r = 0; r < pSource->GetRowCount(); ++r) tagged.push_back(pSource->IsRowTagged(r));
  }
  g_BreakpointList.MatchRows(m_pShownFile->m_strName, tagged);
  ShowBreakpointsAgain();
}

void CLibraryTraceWindow::ShowBreakpointsAgain() {
  // ShowSource skips a file that is already shown, so m_pShownFile is cleared before the call and
  // the file counts as new. Its rows are then built again with the current breakpoints. The
  // section is passed along to keep its row selected. If no file was shown, null goes in and no
  // text is filled.
  ShowSource(std::exchange(m_pShownFile, nullptr), 0, m_pShownSection);
  FillView(false);
}

void CLibraryTraceWindow::UnloadSelectedSoundfile() {
  CShellEnv* pEnv = m_shell.GetEnvironment();
  const std::vector<std::wstring> row = pEnv ? SelectedRow(L"vSnd", L"iSnd") : std::vector<std::wstring>();
  std::wstring message;
  int nCode = 0;
  // The sixth cell names the soundfile for the environment. There are three answers: no row
  // selected, a refusal because it is in use, or an unload that reports a code. Without any of
  // them nothing is said.
  if (row.size() < 6)
    message = kNoSoundfileToUnload;
  else if (!pEnv->UnloadSoundfile(row[5], &nCode))
    message = kSoundfileInUse;
  else if (nCode != 0)
    message = std::wstring(GetRCMessage(nCode)) + L": '" + row[5] + L"'";  // unloaded, but not all written
  if (!message.empty()) TellUser(message);
  FillView(false);
}

void CLibraryTraceWindow::CallWithSelectedSoundfile(const wchar_t* pszMethod, const wchar_t* pszNoneSelected) {
  const std::vector<std::wstring> row = SelectedRow(L"vSnd", L"iSnd");
  if (row.size() < 6)
    TellUser(pszNoneSelected);
  else
    m_pDebugger->CallObjectMethod(pszMethod, &row[5]);
}

void CLibraryTraceWindow::LoadSoundfile() {
  // The method gets no argument; the list is filled again afterwards whether or not it loaded
  // something.
  m_pDebugger->CallObjectMethod(L"DebuggerLoad", nullptr);
  FillView(false);
}

void CLibraryTraceWindow::SelectStackRow() {
  int32_t nRow = 0;
  // If the member holds no number or the debugger refuses the row, row 0 is selected, so the
  // current frame does not hang on a stale choice.
  if (!ParseInteger(Member(L"vStk"), nRow) || !m_pDebugger->SelectStackRow(nRow)) m_pDebugger->SelectStackRow(0);
  const CFrame* pFrame = m_pDebugger->GetCurrentFrame();
  // The member view has nothing to show for a frame without an object, so the local view takes its
  // place.
  if (m_pDebugger->GetView() == kMemberView && (!pFrame || !pFrame->GetInstance())) m_pDebugger->SetView(kLocalView);
}

void CLibraryTraceWindow::ReadOption(int nControl) {
  const auto on = [this](const wchar_t* pszName) {
    int32_t nValue = 0;
    // The way back from ShowState, which writes "1" and "0". A text that is no number, 0 or a
    // negative number counts as off.
    return ParseInteger(Member(pszName), nValue) && nValue > 0;
  };
  CShellDebugger::SOptions& options = m_pDebugger->Options();
  switch (nControl) {
    case trace_ctrl::kErrors: options.m_bErr = on(L"bErr"); break;
    case trace_ctrl::kSoftErrors: options.m_bSoftErr = on(L"bSoftErr"); break;
    case trace_ctrl::kEndBreak: options.m_bEnd = on(L"bEnd"); break;
    case trace_ctrl::kRunOutput: options.m_bRun = on(L"bRun"); break;
    case trace_ctrl::kFloating:
      options.m_bFlt = on(L"bFlt");
      // This option decides which dialog holds the output, so the layout has to follow it at once.
      ApplyLayout();
      break;
    default: break;
  }
}

void CLibraryTraceWindow::ChooseSection() {
  const CMacroCode* pMacro = ChosenMacro();
  if (pMacro) SetEditorLine(L"showLine", std::max(pMacro->GetLinePosition(), 0));
  // Called without a macro too, so that an SPU row clears the labels of the section chosen before.
  FillLabels();
}

// The list holds each label's text once (a member's with its lower-case
// prefix), so the text alone finds its line.
void CLibraryTraceWindow::ChooseLabel() {
  const CMacroCode* pMacro = ChosenMacro();
  const std::vector<std::wstring> row = pMacro ? SelectedRow(L"vLab", L"iLab") : std::vector<std::wstring>();
  if (row.empty()) return;
  // The table keeps just the texts, so the labels are taken from the macro again to get the line.
  for (const STraceLabel& label : SectionLabels(*pMacro))
    if (label.m_strText == row[0]) SetEditorLine(L"showLine", label.m_nLine);
}
