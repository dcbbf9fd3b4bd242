#pragma once

// What the server and the client of the DDE transport share on the wire.

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QVariant>
#include <string>
#include <string_view>

#include "platform/text/utf8.h"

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

// A text as the bus carries it (UTF-8): a name's byte that is not UTF-8
// shows as \xE9.
inline QString ToWireText(std::wstring_view text) { return QString::fromStdString(ToUtf8(text)); }

inline std::string ToBytes(const QVariant& value) {
  const QByteArray bytes = value.toByteArray();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

inline QByteArray FromBytes(const std::string& bytes) {
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// DDE names compare without regard to (ASCII) case.
inline wchar_t FoldNameCase(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

inline bool SameName(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldNameCase(a[i]) != FoldNameCase(b[i])) return false;
  return true;
}

// Their order: < 0, 0 or > 0.
inline int CompareNames(std::wstring_view a, std::wstring_view b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const wchar_t x = FoldNameCase(a[i]), y = FoldNameCase(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

}  // namespace platform
