/*
 * Gives the answers of a kind that lacks a feature, so that a derived class overrides just what it
 * supports. Commands are refused with a code, while assignments, deletion checks and the final
 * step report 0, and messages and timers are left unclaimed.
 */
#include "shell/items/item.h"

#include "shell/core/return_codes.h"

int32_t CItem::RunCommand(CShell&, std::span<const CommandWord>, std::span<const OptionEntry>) {
  return rc::kCommandNotBuilt;
}

void CItem::AppendAttribute(CShell&, const std::vector<std::wstring>&, std::wstring&) {}

std::wstring CItem::GetCountText() { return L"0"; }

bool CItem::GetValueText(std::wstring&) { return false; }

CSPOut* CItem::GetOutPort(const std::wstring_view*, bool*) { return nullptr; }

int32_t CItem::AssignWhole(CShell&, SItemNode&, SItemNode*, const std::wstring&) { return 0; }

int32_t CItem::AssignElements(CShell&, SItemNode&, const std::vector<std::wstring>&, SItemNode*,
                              const std::wstring&) {
  return 0;
}

bool CItem::ReadSourceMatrix(CNumMatrix&) { return false; }

int CItem::CheckDeletion(CShell&) { return 0; }

int32_t CItem::Finish(CShell&, std::wstring&) { return 0; }

// Fits only an item made with new; the item must not be touched after this call.
void CItem::Destroy(CShell&) { delete this; }

bool CItem::ClaimTimer(uint32_t, uintptr_t*) { return false; }

bool CItem::OnPortMessage(CSPIn*, uint32_t&, uintptr_t) { return false; }

bool CItem::OnMessage(CShell&, const platform::ThreadMessage&) { return false; }

bool CItem::ReportOutOfMemory(CShell&) { return false; }
