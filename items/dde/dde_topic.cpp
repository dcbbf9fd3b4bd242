/*
 * Serves requests, pokes and advise checks by finding the named item and passing the call on to
 * it; an unknown name gives false and leaves the output arguments untouched.
 */
#include "items/dde/dde_topic.h"

#include <algorithm>

#include "items/dde/dde_item.h"
#include "shell/core/key_compare.h"

bool CDDETopic::Request(uint32_t format, const std::wstring& item, std::string& data, wchar_t& lost) {
  CDDEItem* found = FindItem(item);
  return found && found->Request(format, data, lost);
}

bool CDDETopic::Poke(uint32_t format, const std::wstring& item, const std::string& data) {
  CDDEItem* found = FindItem(item);
  return found && found->Poke(format, data);
}

bool CDDETopic::Exec(const std::wstring&) { return false; }

CDDEItem* CDDETopic::FindItem(const std::wstring& name) const {
  // The first match in list order wins, so an item added later under an equal name stays hidden
  // behind it.
  for (CDDEItem* item : m_items)
    if (EqualNoCase(item->GetName(), name)) return item;
  return nullptr;
}

bool CDDETopic::CanAdvise(uint32_t format, const std::wstring& item) {
  CDDEItem* found = FindItem(item);
  return found && found->CanAdvise(format);
}

bool CDDETopic::AddItem(CDDEItem* item) {
  // Adding the same pointer again keeps one entry but still sets its topic; null would crash
  // below.
  if (std::find(m_items.begin(), m_items.end(), item) == m_items.end()) m_items.push_back(item);
  item->SetTopic(this);
  return true;
}
