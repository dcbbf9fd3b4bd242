#pragma once

// What the server and the client of the DDE transport share on the wire.

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QVariant>
#include <string>

namespace platform {

// True when the arguments have the D-Bus types of `signature` (s, u, b, ay).
inline bool MatchArgs(const QList<QVariant>& args, std::string_view signature) {
  qsizetype n = 0;
  for (size_t i = 0; i < signature.size(); ++i, ++n) {
    if (n >= args.size()) return false;
    int type = QMetaType::UnknownType;
    switch (signature[i]) {
      case 's': type = QMetaType::QString; break;
      case 'u': type = QMetaType::UInt; break;
      case 'b': type = QMetaType::Bool; break;
      case 'a': type = QMetaType::QByteArray; ++i; break;
      default: return false;
    }
    if (args[n].metaType().id() != type) return false;
  }
  return n == args.size();
}

inline std::string ToBytes(const QVariant& value) {
  const QByteArray bytes = value.toByteArray();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

inline QByteArray FromBytes(const std::string& bytes) {
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// DDE names compare without regard to (ASCII) case.
inline bool SameName(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    wchar_t x = a[i], y = b[i];
    if (x >= L'A' && x <= L'Z') x = static_cast<wchar_t>(x - L'A' + L'a');
    if (y >= L'A' && y <= L'Z') y = static_cast<wchar_t>(y - L'A' + L'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace platform
