/*
 * Copies the family names from Qt's font database into wide strings, keeping order and repeats.
 */
#include "platform/ui/fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace platform {

std::vector<std::wstring> EnumerateFontFamilies() {
  std::vector<std::wstring> names;
  for (const QString& family : QFontDatabase::families()) names.push_back(family.toStdWString());
  return names;
}

}  // namespace platform
