// A DDE partner of another program's making, for the tests that run zeq as
// its client. It serves any topic; its items hold one value of bytes, which
// a poke of any of them sets from the hex digits of its text, and which
// every request of "t" answers in any format; a poke serves the advise
// loops on the item poked. Item names ignore case; updates name the item
// in lower case, whatever case its loops were asked in. The items take
// advise loops each its own way:
//   t: any loop;  cold: warm ones only;  hot: hot ones only;
//   once: the first of each conversation and format only, so that it
//         refuses to start a loop again once it has ended it;
//   stuck: any loop, which it then refuses to end.
// Usage: zeq_dde_partner SERVICE loop|link [end-at-once|numbers [SERVER]]
//   loop: an update for each advise loop it was asked for;
//   link: one for each conversation, item and format, with the data when
//         one of its loops there is hot;
//   end-at-once: ends each conversation as it answers the connect;
//   numbers: every name is an item, which holds a number of its own: a
//         poke sets it from its text, and requests and updates give it in
//         the format asked (TEXT "17", CSV "17" and a line end, XlTable a
//         table of one cell), so that each update can be told apart. A
//         poke is answered only once the client program has posted the
//         updates it sent to its shells: the partner pings each client's
//         connection, which answers once it has handed the earlier
//         updates to its GUI thread, then calls the client program's own
//         DDE server (SERVER, zeq's when not given), which answers in
//         that thread once those are done.
// Prints "ready" once it owns its bus name.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QMap>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/dde/dde_bus_name.h"

namespace {

using platform::kDdeInterface;
using platform::kDdeObjectPath;

class Partner : public QDBusVirtualObject {
 public:
  // `lockstep`: the bus name of the client program's DDE server when pokes
  // wait for their updates to be posted; empty otherwise.
  Partner(bool perLoop, bool endAtOnce, const QString& lockstep)
      : m_bPerLoop(perLoop), m_bEndAtOnce(endAtOnce), m_bNumbers(!lockstep.isEmpty()), m_lockstep(lockstep) {}

  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const QList<QVariant> args = message.arguments();
    const QString method = message.member();
    QList<QVariant> answer;
    if (method == "Connect") {
      const uint32_t id = ++m_nLastId;
      m_clients.push_back({id, message.service()});
      connection.send(message.createReply(QVariant::fromValue(id)));
      if (m_bEndAtOnce) Signal(connection, id, "Disconnected", {QVariant::fromValue(id)});
      return true;
    }
    if (method == "Disconnect") {
      std::erase_if(m_loops, [&](const Loop& loop) { return loop.conversation == args[0].toUInt(); });
    } else if (method == "Request") {
      const QString item = args[1].toString().toLower();
      answer << (m_bNumbers || item == "t") << Value(item, args[2].toString());
    } else if (method == "Poke") {
      const QString item = Known(args[1].toString());
      if (m_bNumbers) {
        m_numbers[item] = args[3].toByteArray().split('\0').front();
      } else if (!item.isEmpty()) {
        m_value = QByteArray::fromHex(args[3].toByteArray());
      }
      answer << !item.isEmpty();
      if (!item.isEmpty()) Update(connection, item);
      if (m_bNumbers) WaitForPosting(connection);
    } else if (method == "Advise") {
      const Loop loop{args[0].toUInt(), Known(args[1].toString()), args[2].toString(), args[3].toBool()};
      const bool ok = Takes(loop);
      if (ok) m_loops.push_back(loop);
      if (loop.item == "once") m_started.push_back(loop);
      answer << ok;
    } else if (method == "Unadvise") {
      auto it = std::find_if(m_loops.begin(), m_loops.end(), [&](const Loop& loop) {
        return loop.conversation == args[0].toUInt() && loop.item == Known(args[1].toString()) &&
               loop.format == args[2].toString();
      });
      const bool ok = it != m_loops.end() && it->item != "stuck";
      answer << ok;
      if (ok) m_loops.erase(it);
    } else {
      return false;
    }
    return connection.send(message.createReply(answer));
  }

 private:
  struct Loop {
    uint32_t conversation;
    QString item;
    QString format;
    bool hot;
  };
  struct Client {
    uint32_t conversation;
    QString name;
  };

  // The item's own name for a name in any case; empty for none of its items.
  QString Known(const QString& name) const {
    const QString item = name.toLower();
    if (m_bNumbers) return item;
    for (const char* known : {"t", "cold", "hot", "once", "stuck"})
      if (item == QLatin1String(known)) return item;
    return {};
  }

  bool Takes(const Loop& loop) const {
    if (loop.item == "cold") return !loop.hot;
    if (loop.item == "hot") return loop.hot;
    if (loop.item == "once")
      return std::none_of(m_started.begin(), m_started.end(), [&](const Loop& started) {
        return started.conversation == loop.conversation && started.format == loop.format;
      });
    return !loop.item.isEmpty();
  }

  // The loops on the item, one a link where the rule says so.
  void Update(const QDBusConnection& connection, const QString& item) {
    std::vector<Loop> sent;
    for (const Loop& loop : m_loops) {
      if (loop.item != item) continue;
      auto same = std::find_if(sent.begin(), sent.end(), [&](const Loop& s) {
        return s.conversation == loop.conversation && s.format == loop.format;
      });
      if (m_bPerLoop || same == sent.end()) {
        sent.push_back(loop);
      } else {
        same->hot = same->hot || loop.hot;
      }
    }
    for (const Loop& loop : sent)
      Signal(connection, loop.conversation, "AdviseData",
             {QVariant::fromValue(loop.conversation), loop.item, loop.format, loop.hot,
              loop.hot ? Value(item, loop.format) : QByteArray()});
  }

  // What a request or an update of the item gives in the format.
  QByteArray Value(const QString& item, const QString& format) const {
    if (!m_bNumbers) return m_value;
    const QByteArray number = m_numbers.value(item, "0");
    if (format == "CSV") return number + "\r\n";
    if (format != "XlTable") return number + '\0';
    // Its table-size record (1 row, 1 column), then one number record.
    const double value = number.toDouble();
    QByteArray table = QByteArray::fromHex("10000400010001000100" "0800");
    return table.append(reinterpret_cast<const char*>(&value), sizeof value);
  }

  // Returns once the clients have posted what was sent to them: each
  // client connection answers a ping after the messages before it, and
  // their program's server answers in the GUI thread after the updates
  // handed to it.
  void WaitForPosting(const QDBusConnection& connection) {
    std::vector<QString> names;
    for (const Client& client : m_clients)
      if (std::find(names.begin(), names.end(), client.name) == names.end()) names.push_back(client.name);
    for (const QString& name : names)
      connection.call(QDBusMessage::createMethodCall(name, "/", "org.freedesktop.DBus.Peer", "Ping"));
    QDBusMessage request = QDBusMessage::createMethodCall(m_lockstep, kDdeObjectPath, kDdeInterface, "Request");
    request << QStringLiteral("System") << QStringLiteral("Topics") << QStringLiteral("TEXT");
    connection.call(request);
  }

  void Signal(const QDBusConnection& connection, uint32_t conversation, const char* name,
              const QList<QVariant>& args) {
    for (const Client& client : m_clients) {
      if (client.conversation != conversation) continue;
      QDBusMessage signal = QDBusMessage::createTargetedSignal(client.name, kDdeObjectPath, kDdeInterface, name);
      signal.setArguments(args);
      connection.send(signal);
    }
  }

  bool m_bPerLoop;
  bool m_bEndAtOnce;
  bool m_bNumbers;
  QString m_lockstep;
  uint32_t m_nLastId = 0;
  QByteArray m_value;
  QMap<QString, QByteArray> m_numbers;  // by item, where every name is one
  std::vector<Client> m_clients;
  std::vector<Loop> m_loops;
  std::vector<Loop> m_started;  // the loops ever asked for on "once"
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || (std::strcmp(argv[2], "loop") != 0 && std::strcmp(argv[2], "link") != 0)) {
    std::fprintf(stderr, "usage: zeq_dde_partner SERVICE loop|link [end-at-once|numbers [SERVER]]\n");
    return 2;
  }
  QCoreApplication app(argc, argv);
  const char* const option = argc > 3 ? argv[3] : "";
  const QString server = QString::fromLocal8Bit(argc > 4 ? argv[4] : "zeq");
  Partner partner(std::strcmp(argv[2], "loop") == 0, std::strcmp(option, "end-at-once") == 0,
                  std::strcmp(option, "numbers") == 0
                      ? QString::fromStdString(platform::DdeBusName(server.toStdWString()))
                      : QString());
  QDBusConnection bus = QDBusConnection::sessionBus();
  const QString name = QString::fromStdString(platform::DdeBusName(QString::fromLocal8Bit(argv[1]).toStdWString()));
  if (!bus.registerVirtualObject(kDdeObjectPath, &partner) || !bus.registerService(name)) {
    std::fprintf(stderr, "zeq_dde_partner: cannot serve %s\n", argv[1]);
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  return app.exec();
}
