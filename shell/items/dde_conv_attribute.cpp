/*
 * Answers attribute queries on a DDE conversation by filling the caller's text. Without arguments
 * it describes the whole conversation in one line; otherwise the first argument picks a keyword,
 * and ADVISE takes an optional second one that selects a single advise entry. Requests that match
 * nothing leave the text as it was.
 */
#include <cwchar>

#include "shell/core/keyword_table.h"
#include "shell/items/item_attribute.h"
#include "shell/items/link_item_attributes.h"

namespace {

// These values are positions in kKeywords, so the two lists must change together.
enum { kService, kTopic, kFormats, kAdvise };
constexpr const wchar_t* kKeywords[] = {L"SERVICE", L"TOPIC", L"SERVICEFORMATS", L"ADVISE", nullptr};
// An advise entry's m_nFormat indexes this list, so the order carries meaning.
const wchar_t* const kFormatWords[] = {L"TEXT", L"XLTABLE", L"CSV", L"UNICODETEXT", nullptr};

// The leading integer of a text; text that is no number counts as 0.
int32_t LeadingInteger(const std::wstring& text) { return static_cast<int32_t>(std::wcstol(text.c_str(), nullptr, 10)); }

}  // namespace

std::span<const wchar_t* const> DdeFormatWords() { return ListWords(kFormatWords); }

void ReadDdeConvAttribute(CShell&, std::wstring& text, int nCount, const std::wstring* pArgs,
                          const CDdeConvView& conversation) {
  static const KeywordTable keywords(kKeywords);
  if (nCount == kDescribeItem || !pArgs) {
    text = L"service=" + conversation.GetService() + L", topic=" + conversation.GetTopic() + L", formats=" +
           conversation.GetFormats() + L", advice-count=" + std::to_wstring(conversation.GetAdviseCount());
    return;
  }
  if (nCount < 1) return;
  switch (SelectAttributeKeyword(keywords, pArgs[0], true)) {
    case kService:
      text = conversation.GetService();
      break;
    case kTopic:
      text = conversation.GetTopic();
      break;
    case kFormats:
      text = conversation.GetFormats();
      break;
    case kAdvise: {
      // ADVISE alone gives the number of entries; a second argument asks for one entry's details.
      if (nCount < 2) {
        text = std::to_wstring(conversation.GetAdviseCount());
        break;
      }
      CDdeConvView::SAdvise advise;
      // A second argument that is no number selects entry 0. If the entry cannot be fetched, the
      // text stays unchanged.
      if (!conversation.GetAdvise(LeadingInteger(pArgs[1]), advise)) break;
      // The format number is checked before it indexes the words. An unknown format gives an empty
      // word, but both blanks around it remain.
      bool bKnown = advise.m_nFormat >= 0 && advise.m_nFormat < static_cast<int32_t>(DdeFormatWords().size());
      text = advise.m_strItem + L' ' + (bKnown ? kFormatWords[advise.m_nFormat] : L"") + L' ' +
             FlagText(advise.m_bHasData) + L' ' + advise.m_strData;
      break;
    }
    default:
      break;
  }
}
