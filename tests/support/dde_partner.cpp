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
// Usage: zeq_dde_partner SERVICE loop|link [end-at-once]
//   loop: an update for each advise loop it was asked for;
//   link: one for each conversation, item and format, with the data when
//         one of its loops there is hot;
//   end-at-once: ends each conversation as it answers the connect.
// Prints "ready" once it owns its bus name.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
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
  Partner(bool perLoop, bool endAtOnce) : m_bPerLoop(perLoop), m_bEndAtOnce(endAtOnce) {}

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
      answer << (args[1].toString().toLower() == "t") << m_value;
    } else if (method == "Poke") {
      const QString item = Known(args[1].toString());
      if (!item.isEmpty()) m_value = QByteArray::fromHex(args[3].toByteArray());
      answer << !item.isEmpty();
      if (!item.isEmpty()) Update(connection, item);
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
  static QString Known(const QString& name) {
    const QString item = name.toLower();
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
              loop.hot ? m_value : QByteArray()});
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
  uint32_t m_nLastId = 0;
  QByteArray m_value;
  std::vector<Client> m_clients;
  std::vector<Loop> m_loops;
  std::vector<Loop> m_started;  // the loops ever asked for on "once"
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || (std::strcmp(argv[2], "loop") != 0 && std::strcmp(argv[2], "link") != 0)) {
    std::fprintf(stderr, "usage: zeq_dde_partner SERVICE loop|link [end-at-once]\n");
    return 2;
  }
  QCoreApplication app(argc, argv);
  Partner partner(std::strcmp(argv[2], "loop") == 0, argc > 3 && std::strcmp(argv[3], "end-at-once") == 0);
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
