/*
 * Turns the state of an IP item's link into text, either one value for a selected keyword or one
 * line that shows them all. Arguments after the first are ignored, and one that selects nothing
 * leaves the caller's text unchanged.
 */
#include "shell/core/keyword_table.h"
#include "shell/items/item_attribute.h"
#include "shell/items/link_item_attributes.h"

namespace {

// Positions follow kIpKeywords, which the switch relies on: 7 selects RC, and 9 lies past the last
// entry and selects nothing.
enum { kIpLocalAddress, kIpLocalPort, kIpRemoteAddress, kIpRemotePort, kIpBuffers, kIpBytes, kIpReady, kIpCode, kIpMessage };
constexpr const wchar_t* kIpKeywords[] = {L"LADDR", L"LPORT", L"RADDR", L"RPORT", L"NBUF",
                                        L"NBYTES", L"READY", L"RC",   L"EMSG",  nullptr};

}  // namespace

void ReadIpAttribute(CShell&, std::wstring& text, int nCount, const std::wstring* pArgs, const CIpView& link) {
  static const KeywordTable keywords(kIpKeywords);
  // Must come before the count check: kDescribeItem is -1, which that check would turn away as too
  // few arguments.
  if (nCount == kDescribeItem || !pArgs) {
    text = L"local=" + link.GetLocalAddress() + L"(" + std::to_wstring(link.GetLocalPort()) + L"), remote=" +
           link.GetRemoteAddress() + L"(" + std::to_wstring(link.GetRemotePort()) + L"), buffers=" +
           std::to_wstring(link.GetBufferCount()) + L"," + std::to_wstring(link.GetReceivedBuffer(1)) +
           L", connected=" + (link.IsConnected() ? L"yes" : L"no") + L", last-error=" +
           std::to_wstring(link.GetLastCode()) + L" (" + link.GetLastError() + L")";
    return;
  }
  if (nCount < 1) return;
  switch (SelectAttributeKeyword(keywords, pArgs[0], true)) {
    case kIpLocalAddress: text = link.GetLocalAddress(); break;
    case kIpLocalPort: text = std::to_wstring(link.GetLocalPort()); break;
    case kIpRemoteAddress: text = link.GetRemoteAddress(); break;
    case kIpRemotePort: text = std::to_wstring(link.GetRemotePort()); break;
    case kIpBuffers: text = std::to_wstring(link.GetBufferCount()); break;
    // Only buffer 1 is read, however many NBUF reports; the description shows the same number
    // after the buffer count.
    case kIpBytes: text = std::to_wstring(link.GetReceivedBuffer(1)); break;
    case kIpReady: text = FlagText(link.IsConnected()); break;
    case kIpCode: text = std::to_wstring(link.GetLastCode()); break;
    case kIpMessage: text = link.GetLastError(); break;
    default: break;
  }
}
