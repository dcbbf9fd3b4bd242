/*
 * Drives a foreign object over D-Bus by turning values and texts into typed method calls and the
 * answers back into values. Create splits the identifier, introspects the object and keeps one
 * interface name with its methods' signatures; the other calls need that name and are refused
 * without it. SetSymbol and GetSymbol carry a value inside a D-Bus variant, while
 * InvokeWithStrings converts each text by the stored signature. Calls after Create go through
 * CallMethod, which leaves the reason for a failure in m_failure.
 */
#include "platform/automation/automation_object.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QXmlStreamReader>

#include "platform/dde/bus_call.h"
#include "platform/dde/bus_thread.h"

namespace platform {

namespace {

constexpr int kTimeout = 10000;
const char kSeveralInterfaces[] = "org.zeq.Automation1";

// Qt hands back the existing connection when the name is already known, so all calls share one
// connection, apart from the default one of QDBusConnection::sessionBus().
QDBusConnection Bus() {
  return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("zeq-automation"));
}

// The C++ type held in the result decides the D-Bus type sent. A value of kind kNone gives an
// invalid QVariant, which cannot be sent; SetSymbol refuses it beforehand.
QVariant ToVariant(const AutomationValue& value) {
  switch (value.kind) {
    case AutomationValue::kText:
      return QString::fromStdWString(value.text);
    case AutomationValue::kNumber:
      return value.number;
    case AutomationValue::kVector:
      return QVariant::fromValue(QList<double>(value.values.begin(), value.values.end()));
    case AutomationValue::kMatrix: {
      QList<QList<double>> rows;
      for (int32_t r = 0; r < value.rows; ++r) {
        // The values must hold rows * columns numbers. In a 2 by 3 matrix of 1 to 6, row 1 starts
        // at index 3 and takes 4, 5, 6. The cast keeps the product from overflowing 32 bits.
        const auto first = value.values.begin() + static_cast<ptrdiff_t>(r) * value.columns;
        rows.append(QList<double>(first, first + value.columns));
      }
      return QVariant::fromValue(rows);
    }
    case AutomationValue::kNone:
      break;
  }
  return QVariant();
}

// Reads "ad" and "aad" from a demarshalled argument; false for anything else.
bool ReadArray(const QDBusArgument& argument, AutomationValue& value) {
  const QString signature = argument.currentSignature();
  if (signature == "ad") {
    QList<double> list;
    argument >> list;
    value.kind = AutomationValue::kVector;
    value.values.assign(list.begin(), list.end());
    return true;
  }
  if (signature != "aad") return false;
  QList<QList<double>> rows;
  argument >> rows;
  value.kind = AutomationValue::kMatrix;
  value.rows = static_cast<int32_t>(rows.size());
  // The first row sets the width that the others must match; no rows at all give a valid 0 by 0
  // matrix.
  value.columns = rows.isEmpty() ? 0 : static_cast<int32_t>(rows.front().size());
  for (const QList<double>& row : rows) {
    if (row.size() != value.columns) return false;  // ragged rows are no matrix
    value.values.insert(value.values.end(), row.begin(), row.end());
  }
  return true;
}

// Unwraps one variant layer, then accepts only a string, a double or an array that Qt left
// undecoded as a QDBusArgument. An integer is not widened to a number: it comes out as kNone,
// which GetSymbol reports as a failure.
AutomationValue FromVariant(QVariant variant) {
  if (variant.canConvert<QDBusVariant>() && variant.metaType() == QMetaType::fromType<QDBusVariant>())
    variant = variant.value<QDBusVariant>().variant();
  AutomationValue value;
  if (variant.metaType().id() == QMetaType::QString) {
    value.kind = AutomationValue::kText;
    value.text = variant.toString().toStdWString();
  } else if (variant.metaType().id() == QMetaType::Double) {
    value.kind = AutomationValue::kNumber;
    value.number = variant.toDouble();
  } else if (variant.metaType() == QMetaType::fromType<QDBusArgument>()) {
    // ReadArray may have filled in a kind and some rows before it met a ragged one, so a failed
    // read is replaced by an empty value.
    if (!ReadArray(variant.value<QDBusArgument>(), value)) value = AutomationValue();
  }
  return value;
}

// The type of the value an answer carries inside its variant, or the answer's own.
QString ValueSignature(const QDBusMessage& answer) {
  if (answer.arguments().size() == 1) {
    const QVariant v = answer.arguments().front();
    if (v.metaType() == QMetaType::fromType<QDBusVariant>()) {
      const QVariant inner = v.value<QDBusVariant>().variant();
      if (inner.metaType() == QMetaType::fromType<QDBusArgument>())
        return inner.value<QDBusArgument>().currentSignature();
      return QString::fromLatin1(QDBusMetaType::typeToSignature(inner.metaType()));
    }
  }
  return answer.signature();
}

// A text as the D-Bus type the method declares; invalid when it does not convert.
QVariant Convert(const std::wstring& text, char type) {
  const QString q = QString::fromStdWString(text);
  bool ok = true;
  QVariant result;
  switch (type) {
    case 's': result = q; break;
    case 'd': result = q.toDouble(&ok); break;
    case 'i': result = q.toInt(&ok); break;
    case 'u': result = q.toUInt(&ok); break;
    case 'x': result = q.toLongLong(&ok); break;
    case 't': result = q.toULongLong(&ok); break;
    case 'b':
      ok = q == "0" || q == "1" || q.compare("false", Qt::CaseInsensitive) == 0 ||
           q.compare("true", Qt::CaseInsensitive) == 0;
      result = q == "1" || q.compare("true", Qt::CaseInsensitive) == 0;
      break;
    default: return QVariant();
  }
  return ok ? result : QVariant();
}

}  // namespace

AutomationObject::AutomationObject() {
  // Qt marshals a container held in a QVariant only if its type is registered, and ToVariant
  // builds both of these.
  qDBusRegisterMetaType<QList<double>>();
  qDBusRegisterMetaType<QList<QList<double>>>();
}

AutomationObject::~AutomationObject() = default;

bool AutomationObject::Create(const std::wstring& identifier, std::wstring& error) {
  // Clearing the interface first makes IsCreated false, so an object that was created before does
  // not stay usable after a failed Create.
  m_interface.clear();
  m_methods.clear();
  const std::string id = QString::fromStdWString(identifier).toStdString();
  const size_t slash = id.find('/');
  m_service = id.substr(0, slash);
  if (slash != std::string::npos) {
    m_path = id.substr(slash);
  } else {
    m_path = "/" + m_service;
    for (char& c : m_path)
      if (c == '.') c = '/';
  }
  // Must come before Bus(), which may open the first connection and so make Qt start its thread.
  if (!BusThreadAvailable(error)) return false;
  QDBusConnection bus = Bus();
  if (!bus.isConnected()) {
    error = L"no session bus";
    return false;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(QString::fromStdString(m_service), QString::fromStdString(m_path),
                                                     "org.freedesktop.DBus.Introspectable", "Introspect");
  // An identifier that starts with a slash has no bus name; the default message is no reply, so it
  // ends in the same error as an unanswered call.
  const QDBusMessage reply = m_service.empty() ? QDBusMessage() : bus.call(call, QDBus::Block, kTimeout);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
    error = L"no automation object " + identifier;
    return false;
  }
  // Keep the object's own interfaces and their methods' in-argument types.
  QXmlStreamReader xml(reply.arguments().front().toString());
  std::vector<std::pair<std::string, std::vector<Method>>> interfaces;
  bool inMethod = false;  // a signal's arguments belong to no method
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("method")) inMethod = false;
    if (token != QXmlStreamReader::StartElement) continue;
    if (xml.name() == QLatin1String("interface")) {
      const QString name = xml.attributes().value("name").toString();
      if (!name.startsWith("org.freedesktop.DBus.")) interfaces.push_back({name.toStdString(), {}});
    } else if (xml.name() == QLatin1String("method") && !interfaces.empty()) {
      interfaces.back().second.push_back({xml.attributes().value("name").toString().toStdWString(), {}});
      inMethod = true;
    } else if (xml.name() == QLatin1String("arg") && inMethod &&
               xml.attributes().value("direction") != QLatin1String("out")) {
      // The types are joined in order, so arguments s, i, b, u become "sibu". An argument without
      // a direction counts as incoming, as D-Bus defines for methods.
      interfaces.back().second.back().signature += xml.attributes().value("type").toString().toStdString();
    }
  }
  if (interfaces.empty()) {
    error = L"no automation interface at " + identifier;
    return false;
  }
  if (interfaces.size() == 1) {
    m_interface = interfaces.front().first;
    m_methods = std::move(interfaces.front().second);
  } else {
    // m_methods stays empty when the object does not list this interface, and InvokeWithStrings
    // then finds no method to call.
    m_interface = kSeveralInterfaces;
    for (auto& [name, methods] : interfaces)
      if (name == kSeveralInterfaces) m_methods = std::move(methods);
  }
  return true;
}

namespace {

QDBusMessage CallMethod(const std::string& service, const std::string& path, const std::string& interface,
                        const QString& method, const QList<QVariant>& args, std::wstring& failure) {
  QDBusMessage call = QDBusMessage::createMethodCall(QString::fromStdString(service), QString::fromStdString(path),
                                                     QString::fromStdString(interface), method);
  call.setArguments(args);
  // CallOnBus clears the failure text first, so after a successful call no older reason remains.
  return CallOnBus(Bus(), call, kTimeout, failure);
}

}  // namespace

bool AutomationObject::SetSymbol(const std::wstring& name, const AutomationValue& value) {
  if (!IsCreated() || value.kind == AutomationValue::kNone) return NotCalled();
  const QDBusMessage reply =
      CallMethod(m_service, m_path, m_interface, "SetSymbol",
                 {QString::fromStdWString(name), QVariant::fromValue(QDBusVariant(ToVariant(value)))}, m_failure);
  return reply.type() == QDBusMessage::ReplyMessage;
}

AutomationValue AutomationObject::GetSymbol(const std::wstring& name) {
  if (!IsCreated()) {
    NotCalled();
    return {};
  }
  const QDBusMessage reply =
      CallMethod(m_service, m_path, m_interface, "GetSymbol", {QString::fromStdWString(name)}, m_failure);
  if (reply.type() != QDBusMessage::ReplyMessage) return {};
  AutomationValue value;
  if (reply.arguments().size() == 1) value = FromVariant(reply.arguments().front());
  // The call itself succeeded here, so CallOnBus left no reason; an answer with no argument or
  // with several also ends up as kNone.
  if (value.kind == AutomationValue::kNone)
    m_failure =
        L"the partner answered with no text, number, vector or matrix: '" + ValueSignature(reply).toStdWString() + L"'";
  return value;
}

bool AutomationObject::InvokeWithStrings(const std::wstring& method, const std::vector<std::wstring>& arguments) {
  if (!IsCreated()) return NotCalled();
  const auto found = std::find_if(m_methods.begin(), m_methods.end(), [&](const Method& m) { return m.name == method; });
  if (found == m_methods.end()) {
    m_failure = L"the object has no method " + method;
    return false;
  }
  // Only simple declared types take a text; a method whose signature has
  // others, or that wants another number of arguments, is refused.
  if (found->signature.size() != arguments.size()) {
    m_failure = L"the method takes " + std::to_wstring(found->signature.size()) + L" arguments";
    return false;
  }
  // All texts are converted before anything is sent, so one bad argument means no call at all. For
  // the signature "sd", the texts "n" and "4" go out as a string and the double 4.0.
  QList<QVariant> args;
  for (size_t i = 0; i < arguments.size(); ++i) {
    // One character stands for one argument only with simple types. An "ad" argument adds two
    // characters, and Convert refuses its 'a' even if the counts agree.
    QVariant v = Convert(arguments[i], found->signature[i]);
    if (!v.isValid()) {
      const std::wstring type(1, static_cast<wchar_t>(found->signature[i]));
      m_failure = L"'" + arguments[i] + L"' is no value of type '" + type + L"'";
      return false;
    }
    args.append(v);
  }
  return CallMethod(m_service, m_path, m_interface, QString::fromStdWString(method), args, m_failure).type() ==
         QDBusMessage::ReplyMessage;
}

// Returns false so that callers can return it directly. With an object present, the remaining
// reason is SetSymbol's value of kind kNone.
bool AutomationObject::NotCalled() {
  m_failure = IsCreated() ? L"nothing to send" : L"no automation object";
  return false;
}

}  // namespace platform
