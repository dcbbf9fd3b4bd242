/*
 * Keeps one set of lookup functions for the whole process behind a mutex; each finder copies the
 * function it needs under the lock and calls it after release.
 */
#include "items/table/table_shell_links.h"

#include <mutex>

namespace {

std::mutex g_linkMutex;
STableShellLinks g_links;

}  // namespace

void SetTableShellLinks(STableShellLinks links) {
  std::lock_guard lock(g_linkMutex);
  g_links = std::move(links);
}

CShellTable* FindShellTable(CShell* shell, const std::wstring& name) {
  std::function<CShellTable*(CShell*, const std::wstring&)> find;
  {
    std::lock_guard lock(g_linkMutex);
    find = g_links.m_findTable;
  }
  // Called without the lock held, so the function may itself look up or install links without a
  // deadlock.
  return (find && shell) ? find(shell, name) : nullptr;
}

std::unique_ptr<CTablePort> FindShellOutPort(CShell* shell, const std::wstring& name) {
  std::function<std::unique_ptr<CTablePort>(CShell*, const std::wstring&)> find;
  {
    std::lock_guard lock(g_linkMutex);
    find = g_links.m_findOutPort;
  }
  return (find && shell) ? find(shell, name) : nullptr;
}
