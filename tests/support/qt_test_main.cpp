// Test entry point for code that needs a Qt application object: builds one on
// the offscreen platform, then runs the tests in the GUI thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

// Under ThreadSanitizer the first report checked against the suppressions
// reads the program's debug information, seconds on a busy machine: read
// here, it cannot make the first GUI request of a test outlast its time-out.
void ReadDebugInformation() {
#if defined(__SANITIZE_THREAD__)
  char text[256];
  __sanitizer_symbolize_pc(reinterpret_cast<void*>(&ReadDebugInformation), "%F %L", text, sizeof text);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ReadDebugInformation();
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
