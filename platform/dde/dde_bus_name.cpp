/*
 * Folds the service name, converts it to UTF-8 and escapes that byte by byte, so spellings that
 * fold alike share one bus name.
 */
#include "platform/dde/dde_bus_name.h"

#include "platform/dde/dde_wire.h"
#include "platform/text/utf8.h"

namespace platform {

std::string DdeBusName(std::wstring_view service) {
  std::wstring folded(service);
  for (wchar_t& c : folded) c = FoldNameCase(c);
  std::string name = "org.zeq.dde.";
  const std::string bytes = ToUtf8(folded);
  static const char kHex[] = "0123456789abcdef";
  for (size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    // A name "1a_2" gives "_31a_5f2" after the prefix.
    if (letter || (digit && i > 0)) {
      name.push_back(static_cast<char>(c));
    } else {
      name.push_back('_');
      name.push_back(kHex[c >> 4]);
      name.push_back(kHex[c & 15]);
    }
  }
  // Elsewhere two hex digits follow each "_", so this ending stays distinct.
  if (bytes.empty()) name += "_";
  return name;
}

}  // namespace platform
