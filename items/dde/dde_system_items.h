#pragma once

#include "items/dde/dde_item.h"

// The items of the "System" topic; each answers with a TAB-separated list
// built fresh at every request, in TEXT or UNICODETEXT.
class CDDESystemItem : public CDDEItem {
 public:
  bool Request(uint32_t format, std::string& data, wchar_t& lost) override;
  const uint32_t* GetFormatList() const override { return kDdeTextFormats; }

 protected:
  virtual std::wstring BuildList() const = 0;
};

// The names of the server's topics.
class CDDESystemItem_TopicList : public CDDESystemItem {
  std::wstring BuildList() const override;
};

// The names of the items of its own topic.
class CDDESystemItem_ItemList : public CDDESystemItem {
  std::wstring BuildList() const override;
};

// The names of the formats its topic's items offer, each once, in order of
// first appearance (at most 100).
class CDDESystemItem_FormatList : public CDDESystemItem {
  std::wstring BuildList() const override;
};
