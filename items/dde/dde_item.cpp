/*
 * Supplies the refusing defaults of a DDE item and an item that holds one string. Requests encode
 * the string and pokes decode into it, while SetData also tells the server, through the item's
 * topic, that the value changed.
 */
#include "items/dde/dde_item.h"

#include "items/dde/dde_formats.h"
#include "items/dde/dde_server.h"
#include "items/dde/dde_topic.h"

const uint32_t kDdeTextFormats[] = {dde_format::kText, dde_format::kUnicodeText, 0};

bool CDDEItem::Request(uint32_t, std::string&, wchar_t&) { return false; }

bool CDDEItem::Poke(uint32_t, const std::string&) { return false; }

bool CDDEItem::IsSupportedFormat(uint32_t format) {
  // An item without a list (null) supports no format.
  for (const uint32_t* f = GetFormatList(); f && *f; ++f)
    if (*f == format) return true;
  return false;
}

bool CDDEStringItem::Request(uint32_t format, std::string& data, wchar_t& lost) {
  if (format == dde_format::kText)
    data = dde_format::EncodeText(m_strValue, &lost);
  else if (format == dde_format::kUnicodeText)
    data = dde_format::EncodeUnicodeText(m_strValue);
  return true;
}

bool CDDEStringItem::Poke(uint32_t format, const std::string& data) {
  if (format == dde_format::kText)
    m_strValue = dde_format::DecodeText(data);
  else if (format == dde_format::kUnicodeText)
    m_strValue = dde_format::DecodeUnicodeText(data);
  // Runs after the decoded text is stored, so an override reads the new value through GetData.
  OnPoke();
  return true;
}

void CDDEStringItem::SetData(const std::wstring& text) {
  m_strValue = text;
  // Posted only after the value is stored; an item not yet in a served topic just keeps the text.
  if (CDDETopic* topic = GetTopic(); topic && topic->GetServer()) topic->GetServer()->PostAdvise(topic->GetName(), GetName());
}
