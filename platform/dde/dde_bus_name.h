#pragma once

#include <string>
#include <string_view>

namespace platform {

// The bus name a DDE service owns: "org.zeq.dde." and the service name
// folded to lower case (DDE names ignore case), every character a bus name
// cannot hold (and "_" itself) written as "_" and two hex digits of its
// UTF-8 bytes; a leading digit is escaped too.
std::string DdeBusName(std::wstring_view service);

// The object and interface every service exports.
inline constexpr const char* kDdeObjectPath = "/dde";
inline constexpr const char* kDdeInterface = "org.zeq.Dde1";

}  // namespace platform
