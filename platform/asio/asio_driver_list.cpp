/*
 * Builds the list of audio drivers the host can create, with the built-in one first and then each
 * configured library that loads and exports the factory function. Listing loads the libraries but
 * creates no driver; that happens when an entry's create is called.
 */
#include <dlfcn.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/asio/asio_driver.h"

namespace platform {
namespace {

std::string ConfigPath() {
  // A variable that is set but empty counts as unset.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return std::string(xdg) + "/zeq/asio-drivers";
  const char* home = std::getenv("HOME");
  return home ? std::string(home) + "/.config/zeq/asio-drivers" : std::string();
}

std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

}  // namespace

std::vector<AsioDriverEntry> ListAsioDrivers() {
  std::vector<AsioDriverEntry> drivers;
  drivers.push_back({L"virtual ASIO loop-back", [] { return CreateVirtualAsioDriver(); }});
  std::ifstream config(ConfigPath());
  for (std::string line; std::getline(config, line);) {
    // On a line of blanks alone this erases everything, and the empty check below skips it.
    line.erase(0, line.find_first_not_of(" \t"));
    line.erase(line.find_last_not_of(" \t\r") + 1);
    if (line.empty() || line[0] == '#') continue;
    // The library stays loaded for the program's life: drivers it made
    // may still run their threads.
    void* library = dlopen(line.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) continue;
    auto create = reinterpret_cast<AsioCreateFunction>(dlsym(library, "zeq_create_asio_driver"));
    if (!create) continue;
    // A path such as /opt/x/drv.so is listed as drv.so.
    const size_t slash = line.find_last_of('/');
    drivers.push_back({Widen(slash == std::string::npos ? line : line.substr(slash + 1)),
                       [create] { return std::unique_ptr<AsioDriver>(create()); }});
  }
  return drivers;
}

}  // namespace platform
