#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CDDEItem;
class CDDEServer;

// A topic of a DDE server: a list of items (not owned) it answers for.
class CDDETopic {
 public:
  virtual ~CDDETopic() = default;

  // False when the topic has no such item; else the item's answer and what
  // it lost (CDDEItem::Request).
  virtual bool Request(uint32_t format, const std::wstring& item, std::string& data, wchar_t& lost);
  virtual bool Poke(uint32_t format, const std::wstring& item, const std::string& data);
  // A topic accepts no command unless a subclass says otherwise.
  virtual bool Exec(const std::wstring& command);
  // The first item of that name, compared without regard to case.
  virtual CDDEItem* FindItem(const std::wstring& name) const;
  virtual bool CanAdvise(uint32_t format, const std::wstring& item);

  // Appends the item unless it is there already and makes this its topic.
  bool AddItem(CDDEItem* item);
  const std::vector<CDDEItem*>& GetItems() const { return m_items; }

  void SetName(const std::wstring& name) { m_strName = name; }
  const std::wstring& GetName() const { return m_strName; }
  CDDEServer* GetServer() const { return m_pServer; }
  void SetServer(CDDEServer* server) { m_pServer = server; }

 private:
  std::wstring m_strName;
  CDDEServer* m_pServer = nullptr;
  std::vector<CDDEItem*> m_items;
};
