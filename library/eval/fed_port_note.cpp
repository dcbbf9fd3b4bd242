/*
 * Logs why EVAL or an assignment passed over a name the user wrote. Both functions test and set
 * the same flag on the item's node, so an item gets one of the two notes, not both.
 */
#include "library/eval/fed_port_note.h"

#include <string>

#include "shell/core/shell.h"
#include "shell/values/sp_out.h"

void TellPortFeedsAnInput(CShell& shell, std::wstring_view name, std::wstring_view who) {
  int type = 0;
  CSPOut* port = shell.FindOutPortByName(name, &type);
  if (!port || port->GetInputCount(false) == 0) return;
  // The item's name ends at the first point; without one, find gives npos and substr keeps the
  // whole name.
  SItemNode* node = shell.FindItemNode(name.substr(0, name.find(L'.')));
  if (!node || (node->m_nFlags & CShell::kToldUnreadFlag)) return;
  shell.SetItemFlags(node, node->m_nFlags | CShell::kToldUnreadFlag);
  std::wstring line = L"'" + std::wstring(name) + L"' feeds an input, so " + std::wstring(who) +
                      L" does not read it: it reads an output only while that feeds none";
  // A VALUE item is read whole by an assignment, whatever it feeds.
  if (type == CShell::kValue)
    line += L"; copy it into a VALUE item that feeds none and read that (NEW VALUE u, then u := " +
            std::wstring(name) + L")";
  shell.LogLine(line);
}

void TellNameReadAsFunction(CShell& shell, SItemNode* node, std::wstring_view name, std::wstring_view function) {
  TellPortFeedsAnInput(shell, name, L"EVAL");
  // Tested after the port note, which may just have set the flag: its more exact reason then
  // stands alone.
  if (node->m_nFlags & CShell::kToldUnreadFlag) return;
  shell.SetItemFlags(node, node->m_nFlags | CShell::kToldUnreadFlag);
  shell.LogLine(L"'" + std::wstring(name) + L"' holds no numbers for EVAL to read, so EVAL reads the function " +
                std::wstring(function) + L" in its place; rename the item to read it");
}
