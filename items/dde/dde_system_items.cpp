/*
 * Answers requests for the System items by building a tab-separated list from the live topics and
 * items and encoding it as text. Each subclass supplies only the list and reaches its data through
 * the topic it is currently attached to, so an unattached item answers with an empty list.
 */
#include "items/dde/dde_system_items.h"

#include <algorithm>
#include <vector>

#include "items/dde/dde_formats.h"
#include "items/dde/dde_server.h"
#include "items/dde/dde_topic.h"

namespace {

void Append(std::wstring& list, const std::wstring& name) {
  if (!list.empty()) list += L'\t';
  list += name;
}

}  // namespace

bool CDDESystemItem::Request(uint32_t format, std::string& data, wchar_t& lost) {
  // Only TEXT can set lost, as UNICODETEXT can carry every character.
  if (format == dde_format::kText)
    data = dde_format::EncodeText(BuildList(), &lost);
  else if (format == dde_format::kUnicodeText)
    data = dde_format::EncodeUnicodeText(BuildList());
  return true;
}

std::wstring CDDESystemItem_TopicList::BuildList() const {
  std::wstring list;
  if (GetTopic() && GetTopic()->GetServer())
    for (const CDDETopic* topic : GetTopic()->GetServer()->GetTopics()) Append(list, topic->GetName());
  return list;
}

std::wstring CDDESystemItem_ItemList::BuildList() const {
  std::wstring list;
  if (GetTopic())
    for (const CDDEItem* item : GetTopic()->GetItems()) Append(list, item->GetName());
  return list;
}

std::wstring CDDESystemItem_FormatList::BuildList() const {
  constexpr size_t kMaxFormats = 100;
  std::vector<uint32_t> seen;
  std::wstring list;
  if (!GetTopic()) return list;
  for (const CDDEItem* item : GetTopic()->GetItems())
    for (const uint32_t* f = item->GetFormatList(); f && *f && seen.size() < kMaxFormats; ++f) {
      if (std::find(seen.begin(), seen.end(), *f) != seen.end()) continue;
      seen.push_back(*f);
      Append(list, dde_format::Name(*f));
    }
  return list;
}
