// Microseconds for one typed request a shell thread asks of a window and
// waits to have answered (SendRequest), and for bare work run in the GUI
// thread (RunInGuiThread), while the GUI thread idles in its event loop.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <cstdlib>
#include <thread>

#include "platform/messages/window_requests.h"
#include "platform/ui/gui_thread.h"
#include "platform/ui/window.h"

namespace {

struct SSum {
  int m_nLeft = 0;
  int m_nRight = 0;
  int m_nAnswer = 0;
};
using SumRequest = platform::TypedRequest<SSum>;

class SumWindow : public platform::Window {
 public:
  void OnRequest(platform::WindowRequest& request) override {
    if (SSum* sum = SumRequest::From(request)) sum->m_nAnswer = sum->m_nLeft + sum->m_nRight;
  }
};

SumWindow* g_pWindow = nullptr;

void TypedRequestRoundTrip(benchmark::State& state) {
  SumRequest request(SSum{2, 3});
  for (auto _ : state) {
    if (!platform::SendRequest(g_pWindow->GetHandle(), request) || request.m_payload.m_nAnswer != 5)
      state.SkipWithError("the request went unanswered");
    benchmark::DoNotOptimize(request.m_payload.m_nAnswer);
  }
}

void RunInGuiThreadRoundTrip(benchmark::State& state) {
  int nValue = 0;
  for (auto _ : state) {
    if (!platform::RunInGuiThread([&] { ++nValue; })) state.SkipWithError("the GUI thread took no work");
  }
  benchmark::DoNotOptimize(nValue);
}

BENCHMARK(TypedRequestRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(RunInGuiThreadRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

// The benchmarks run in a thread of their own, as a shell does; the main
// thread is the GUI thread and waits in its event loop.
int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QCoreApplication application(argc, argv);
  platform::InitWindowMessages();
  SumWindow window;
  g_pWindow = &window;
  benchmark::Initialize(&argc, argv);
  std::thread shell([&] {
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QMetaObject::invokeMethod(&application, &QCoreApplication::quit, Qt::QueuedConnection);
  });
  application.exec();
  shell.join();
  return 0;
}
