// Texts that a macro hands to another program over DDE and automation
// arrive as the characters written: brackets that refer to no item and
// escaped characters, never the interpreter's markers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QTimer>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "library/interpreter/interpreter_test_support.h"
#include "platform/automation/automation_test_support.h"
#include "platform/dde/dde_client_conversation.h"
#include "platform/dde/dde_server_endpoint.h"

namespace {

// SETDATA sends a variable's text, a VALUE item's text and a literal.
const char kMacro[] = R"([MACRO main #service #object]
NEW DDECONV d '$#service' T
d POKE store TEXT 'a [Hz] b'
d POKE store UNICODETEXT 'x]y'
d POKE store TEXT '['
d POKE store TEXT 'a `~ `$b'
d EXECUTE 'run [x] y]'
NEW DCOM c '$#object'
v := 'level [dB]'
c SETDATA variable v
NEW VALUE w
w := 'x]y ['
c SETDATA value w
c SETDATA literal 'a `~ `$b [c]' /C
EXIT 0
)";

// Takes every poke and execute on its one topic "T".
class Partner : public platform::DdeServerHandler {
 public:
  // The comparison is exact, so both cases of the letter are listed.
  bool HasTopic(const std::wstring& topic) override { return topic == L"T" || topic == L"t"; }
  void OnConnect(uint32_t, const std::wstring&) override {}
  void OnDisconnect(uint32_t) override {}
  bool OnExecute(const std::wstring&, const std::wstring& command) override {
    received.push_back(L"execute " + command);
    return true;
  }
  bool OnPoke(const std::wstring&, const std::wstring& item, const std::wstring& format,
              const std::string& data) override {
    std::wstring text;
    // UNICODETEXT is two bytes a character, low byte first: 78 00 gives 0x78 | 0x00 << 8, an 'x'.
    // The casts to unsigned char keep a byte above 0x7F from being sign-extended into the other
    // half, and an odd last byte is ignored.
    if (format == L"UNICODETEXT") {
      for (size_t i = 0; i + 1 < data.size(); i += 2) text += static_cast<wchar_t>(static_cast<unsigned char>(data[i]) | static_cast<unsigned char>(data[i + 1]) << 8);
    } else {
      text.assign(data.begin(), data.end());
    }
    // Cut at the first NUL, so that a terminator sent with the data does not enter the comparison;
    // without one, find gives npos and the whole text stays.
    received.push_back(item + L" " + format + L" " + text.substr(0, text.find(L'\0')));
    return true;
  }
  bool OnRequest(uint32_t, const std::wstring&, const std::wstring&, const std::wstring&, std::string&) override {
    return false;
  }
  bool CanAdvise(const std::wstring&, const std::wstring&, const std::wstring&) override { return false; }
  std::vector<std::wstring> received;
};

// The macro runs in the shell while this thread serves both partners. What counts is what they
// received, in order; the macro's own log is not looked at.
TEST(LinkItemTexts, BracketsAndEscapesArriveAsWritten) {
  int argc = 0;
  std::unique_ptr<QCoreApplication> app;
  // QCoreApplication keeps a reference to argc, which is therefore declared first and outlives it.
  if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, nullptr);
  if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no session bus";
  platform::StartDdeClient();
  // Declared before the endpoint, which holds a pointer to it and so is destroyed first.
  Partner partner;
  platform::DdeServerEndpoint endpoint;
  // The process id keeps test runs on the same session bus from claiming one name.
  const std::wstring service = L"texts" + std::to_wstring(getpid());
  std::wstring error;
  ASSERT_TRUE(endpoint.Start(service, &partner, error)) << error;
  platform::ServedTestCalculator served;
  ASSERT_TRUE(served.Registered());
  CInterpreterFixture fixture;
  ASSERT_TRUE(fixture.Load(kMacro));
  CShell* shell = fixture.Start();
  shell->PostCommand(L"main " + service + L" " + served.Identifier());
  while (!shell->IsEnded()) {
    // The timer ends the wait below after 20 ms at the latest; without it, a shell that ends with
    // no further event would leave the loop blocked.
    QTimer::singleShot(20, [] {});
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  endpoint.Stop();
  // `~ and `$ in the macro stand for the plain characters, so 'a `~ `$b' arrives as "a ~ $b".
  const std::vector<std::wstring> expected = {
      L"store TEXT a [Hz] b", L"store UNICODETEXT x]y", L"store TEXT [", L"store TEXT a ~ $b", L"execute run [x] y]",
  };
  EXPECT_EQ(partner.received, expected);
  std::map<QString, QVariant>& symbols = served.calculator.symbols;
  EXPECT_EQ(symbols["variable"].toString().toStdWString(), L"level [dB]");
  EXPECT_EQ(symbols["value"].toString().toStdWString(), L"x]y [");
  EXPECT_EQ(symbols["literal"].toString().toStdWString(), L"a ~ $b [c]");
}

}  // namespace
