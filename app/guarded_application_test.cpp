// Runs under the program's own application object, which it makes itself
// (a program of its own: a process holds one).
#include "app/guarded_application.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <system_error>
#include <vector>

namespace guarded_application_test {

// Its handler of events fails as the test says.
class CFailingObject : public QObject {
 public:
  std::function<void()> m_fail;

 protected:
  bool event(QEvent* pEvent) override {
    if (m_fail) m_fail();
    return QObject::event(pEvent);
  }
};

// Events whose handler finds no memory, or no thread, are dropped, whether
// sent or posted; the next event handled tells how many, once.
TEST(GuardedApplication, EventsWithoutMemoryAreDroppedAndToldOnce) {
  std::vector<std::wstring> told;
  CGuardedApplication::SetDropSink([&](std::wstring line) { told.push_back(std::move(line)); });
  CFailingObject object;
  auto send = [&] {
    QEvent event(QEvent::User);
    return QCoreApplication::sendEvent(&object, &event);
  };
  object.m_fail = [] { throw std::bad_alloc(); };
  EXPECT_FALSE(send());
  QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
  QCoreApplication::processEvents();
  object.m_fail = [] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); };
  EXPECT_FALSE(send());
  EXPECT_TRUE(told.empty());
  object.m_fail = nullptr;
  send();
  send();
  EXPECT_EQ(told, (std::vector<std::wstring>{L"memory ran out: 3 window events were dropped"}));
  CGuardedApplication::SetDropSink(nullptr);
}

}  // namespace guarded_application_test

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  CGuardedApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
