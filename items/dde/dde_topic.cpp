#include "items/dde/dde_topic.h"

#include <algorithm>

#include "items/dde/dde_item.h"

bool SameDdeName(const std::wstring& a, const std::wstring& b) {
  auto fold = [](wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 32) : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](wchar_t x, wchar_t y) { return fold(x) == fold(y); });
}

bool CDDETopic::Request(uint32_t format, const std::wstring& item, std::string& data) {
  CDDEItem* found = FindItem(item);
  return found && found->Request(format, data);
}

bool CDDETopic::Poke(uint32_t format, const std::wstring& item, const std::string& data) {
  CDDEItem* found = FindItem(item);
  return found && found->Poke(format, data);
}

bool CDDETopic::Exec(const std::wstring&) { return false; }

CDDEItem* CDDETopic::FindItem(const std::wstring& name) const {
  for (CDDEItem* item : m_items)
    if (SameDdeName(item->GetName(), name)) return item;
  return nullptr;
}

bool CDDETopic::CanAdvise(uint32_t format, const std::wstring& item) {
  CDDEItem* found = FindItem(item);
  return found && found->CanAdvise(format);
}

bool CDDETopic::AddItem(CDDEItem* item) {
  if (std::find(m_items.begin(), m_items.end(), item) == m_items.end()) m_items.push_back(item);
  item->SetTopic(this);
  return true;
}
