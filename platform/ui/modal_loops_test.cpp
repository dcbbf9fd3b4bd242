#include "platform/ui/modal_loops.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QTimer>
#include <string>

namespace modal_loops_test {

// An end from inside the innermost of three nested loops (two dialogs of
// ours, one the toolkit opened inside them) closes them all, ours with
// their own answers, innermost first; a dialog asked for after the end is
// answered at once without being shown. Bound: a loop left open fails the
// test after 30 s instead of hanging it.
TEST(ModalLoops, AnEndClosesEveryOpenDialogAndAnswersLaterOnesAtOnce) {
  QDialog outer, inner, toolkit;
  std::string answered;
  int innerResult = -1;
  int toolkitResult = -1;
  QTimer::singleShot(30000, &outer, [&] {
    toolkit.reject();
    inner.reject();
    outer.reject();
  });
  QTimer::singleShot(0, &outer, [&] {
    QTimer::singleShot(0, &inner, [&] {
      QTimer::singleShot(0, &toolkit, [] { platform::EndModalLoops(); });
      toolkitResult = toolkit.exec();
    });
    innerResult = platform::ExecModal(inner, [&] {
      answered += "inner ";
      inner.done(5);
    });
  });
  const int outerResult = platform::ExecModal(outer, [&] {
    answered += "outer ";
    outer.done(3);
  });
  EXPECT_EQ(answered, "inner outer ");
  EXPECT_EQ(innerResult, 5);
  EXPECT_EQ(outerResult, 3);
  EXPECT_EQ(toolkitResult, QDialog::Rejected);
  EXPECT_TRUE(platform::ModalLoopsEnded());

  QDialog later;
  bool shown = false;
  QTimer::singleShot(0, &later, [&] { shown = later.isVisible(); });
  QTimer::singleShot(30000, &later, [&] { later.reject(); });
  EXPECT_EQ(platform::ExecModal(later, [&] { later.done(7); }), 7);
  EXPECT_FALSE(later.isVisible());
  EXPECT_FALSE(shown);
  // Without an answer of its own, a dialog is rejected.
  QDialog plain;
  plain.setResult(QDialog::Accepted);
  EXPECT_EQ(platform::ExecModal(plain), QDialog::Rejected);
}

}  // namespace modal_loops_test
