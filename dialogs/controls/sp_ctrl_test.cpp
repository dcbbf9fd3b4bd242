/*
 * Checks how values written to an output port reach a control, and when controls may touch their
 * variables. A write only queues news; the control takes the value once the test runs the event
 * loop, so expectations on received values come after processEvents. New data are throttled after
 * the first take, so a later value may need ProcessFrame instead of a single pass.
 */
#include "dialogs/controls/sp_ctrl.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QWidget>
#include <chrono>
#include <thread>

#include "dialogs/controls/control_test_dialog.h"
#include "dialogs/controls/sp_static.h"
#include "shell/values/sp_in.h"
#include "shell/values/sp_out.h"

namespace dialogs {
namespace {

// A control that counts the port values it is given.
class CCountingCtrl : public QWidget, public CSPCtrl {
 public:
  explicit CCountingCtrl(IControlHost& host) : CSPCtrl(host, 1000, L"v") {}
  QWidget* GetWnd() override { return this; }
  std::vector<double> m_values;

 protected:
  void OnPortValue(double value) override { m_values.push_back(value); }
};

void Write(CSPOut& out, double value) {
  out.Lock();
  out.GetValue().SetScalar(value);
  out.Unlock(true);
}

// New data are taken at most every few milliseconds: lets a frame pass.
void ProcessFrame() {
  // Five times the 8 ms take interval, so a take put off by the control's timer falls due inside
  // the loop.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(40);
  while (std::chrono::steady_clock::now() < end) QCoreApplication::processEvents();
}

// The producer is joined before any event is processed, so 1000 writes meet one pending take,
// which reads the port's newest value, 1000. That first take is not put off; the 5 written after
// it may fall within the interval and wait for the timer.
TEST(ControlPorts, ABurstOfValuesIsTakenOnceAsTheNewest) {
  CFakeControlHost host;
  CCountingCtrl ctrl(host);
  CSPOut out;
  ASSERT_TRUE(ctrl.Connect(&out, false));
  std::thread producer([&] {
    for (int i = 1; i <= 1000; ++i) Write(out, i);
  });
  producer.join();
  QCoreApplication::processEvents();
  EXPECT_EQ(ctrl.m_values, (std::vector<double>{1000}));
  Write(out, 5);
  ProcessFrame();
  EXPECT_EQ(ctrl.m_values, (std::vector<double>{1000, 5}));
}

// The control takes strings and vectors from the port too, but TakePortValue passes nothing on
// unless the type is scalar.
TEST(ControlPorts, OnlyScalarsReachTheControl) {
  CFakeControlHost host;
  CCountingCtrl ctrl(host);
  CSPOut out;
  ASSERT_TRUE(ctrl.Connect(&out, false));
  out.Lock();
  out.GetValue().SetString(L"text");
  out.Unlock(true);
  QCoreApplication::processEvents();
  out.Lock();
  out.GetValue().SetVector(3, 1.0);
  out.Unlock(true);
  QCoreApplication::processEvents();
  EXPECT_TRUE(ctrl.m_values.empty());
}

TEST(ControlPorts, SynchronousHandOversAreEachTakenAndReleased) {
  CFakeControlHost host;
  CCountingCtrl ctrl(host);
  CSPOut out;
  ASSERT_TRUE(ctrl.Connect(&out, false));
  ASSERT_TRUE(out.SetSynchronous(true));
  // Each write waits until the control released the value before.
  for (double v : {1.0, 2.0, 3.0}) {
    // Runs the take of the value handed over in the previous round, which releases it for
    // BeginWrite below. Hand-overs skip the take interval, so one pass is enough.
    QCoreApplication::processEvents();
    ASSERT_NE(out.BeginWrite(), nullptr);
    out.GetValue().SetScalar(v);
    out.EndWrite();
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(ctrl.m_values, (std::vector<double>{1, 2, 3}));
  out.SetSynchronous(false);
}

TEST(ControlPorts, ConnectReplacesDisconnectFreesAndTheControlLetsGo) {
  CFakeControlHost host;
  // Declared outside the block so that both outputs outlive the control and can be asked for their
  // inputs after it is gone.
  CSPOut first, second;
  {
    CCountingCtrl ctrl(host);
    EXPECT_TRUE(ctrl.Connect(nullptr, false));  // nothing to let go
    ASSERT_TRUE(ctrl.Connect(&first, false));
    Write(first, 1);  // news of the old port, still queued
    ASSERT_TRUE(ctrl.Connect(&second, false));
    EXPECT_EQ(first.GetInputCount(false), 0);
    EXPECT_EQ(second.GetInputCount(false), 1);
    Write(second, 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(ctrl.m_values.back(), 2);
    EXPECT_TRUE(ctrl.Connect(nullptr, false));
    EXPECT_FALSE(ctrl.IsConnected());
    EXPECT_EQ(second.GetInputCount(false), 0);
    ASSERT_TRUE(ctrl.Connect(&first, false));
    Write(first, 3);  // queued for a control that goes first
  }
  EXPECT_EQ(first.GetInputCount(false), 0);
  QCoreApplication::processEvents();  // the dropped news must not reach it
}

TEST(StaticPort, ShowsValuesThroughTheVariablesFormat) {
  CControlTestDialog d;
  SControlInfo formatted = CControlTestDialog::Info(kStaticControl, 0, 0, 0, L"fmt");
  formatted.m_strText = L"label";
  SControlInfo plain = CControlTestDialog::Info(kStaticControl, 1, 0, 2, L"");
  plain.m_strText = L"plain";
  ASSERT_TRUE(d.Add(formatted) && d.Add(plain));
  d.Create();
  CSPOut out;
  ASSERT_TRUE(d.Ctrl(0).Connect(&out, false));
  ASSERT_TRUE(d.Ctrl(1).Connect(&out, false));
  d.Var(L"fmt") = L"%.1f V";
  // 2.25 is exact in binary, so rounding to one decimal is a tie and goes to the even digit:
  // "2.2", not "2.3".
  Write(out, 2.25);
  QCoreApplication::processEvents();
  EXPECT_EQ(d.As<CSPStatic>(0).GetText(), L"2.2 V");
  EXPECT_EQ(d.As<CSPStatic>(1).GetText(), L"2.25");
  d.Var(L"fmt") = L"%s and %f";  // no one-number format: as macros write numbers
  Write(out, 0.6);
  ProcessFrame();
  EXPECT_EQ(d.As<CSPStatic>(0).GetText(), L"0.6");
  EXPECT_EQ(d.As<CSPStatic>(1).GetText(), L"0.6");
  // Put shows the variable's text itself.
  d.Var(L"fmt") = L"Hello";
  EXPECT_EQ(d.Ctrl(0).Put(), 0);
  EXPECT_EQ(d.As<CSPStatic>(0).GetText(), L"Hello");
  EXPECT_EQ(d.Ctrl(1).Put(), 0);  // no variable: nothing
  EXPECT_EQ(d.As<CSPStatic>(1).GetText(), L"0.6");
}

TEST(ControlTransfers, NothingBeforeTheWindowExistsOrWithoutAShell) {
  CControlTestDialog d;
  ASSERT_TRUE(d.Add(CControlTestDialog::Info(kCheckBoxControl, 0, 0, 0, L"box")));
  d.Var(L"box") = L"1";
  EXPECT_EQ(d.Ctrl(0).Put(), 0);
  // The box is unmarked, so a Get that reached the variable would turn its "1" into "0".
  EXPECT_EQ(d.Ctrl(0).Get(), 0);
  EXPECT_EQ(d.Var(L"box"), L"1");  // not written before the window exists
  d.Create();
  // The variable still holds "1", so the unmarked box shows that Put found no text to load.
  d.m_host.m_bHasShell = false;
  EXPECT_EQ(d.Ctrl(0).Put(), 0);
  EXPECT_EQ(dynamic_cast<QCheckBox&>(*d.Ctrl(0).GetWnd()).checkState(), Qt::Unchecked);
}

}  // namespace
}  // namespace dialogs
