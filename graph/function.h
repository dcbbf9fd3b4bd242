#pragma once

#include <atomic>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "graph/coordinate_object.h"
#include "graph/graph_object.h"
#include "platform/sync/event.h"

// A plotted function: the graph object that draws one data set. Plots whose
// preparation is expensive compute in a short-lived worker thread, counted
// in the display's busy count; meanwhile they draw the busy text. Painting
// on the screen never waits for a worker: a paint that finds one running
// draws the text. Printing and pictures wait for it (WaitForWorker) and
// draw the data. The worker touches no window: it reports to the host it
// was started from, which posts the report to its window, and does so only
// after it has let go of the computation lock, so that the repaint it asks
// for draws the data.
class CFunction : public CCoordinateObject, public CGraphObject {
 public:
  CFunction(std::wstring name, bool ownRange);
  ~CFunction() override;

  std::wstring GetName() const { return m_name; }
  // The computation; the base has none.
  virtual int ComputeBackground();
  bool IsComputing() const { return m_computing != 0; }

  // The (turned) rectangle the function last drew in; a different one sets the flag.
  void SetPlotRect(const platform::Rect& rect);
  bool TestAndClearPlotRectChanged(bool clear);

  static constexpr std::wstring_view kBusyText = L"... calculating graphics ...";
  static constexpr std::wstring_view kStillBusyText = L"... calculating graphics still ...";
  static void DrawBusyText(platform::DrawingContext& dc, const platform::Rect& rect,
                           std::wstring_view text = kBusyText);

 protected:
  // Starts the worker that runs ComputeBackground and returns once it holds
  // the computation lock. While the display closes no worker starts and the
  // busy text stays. The caller must not hold the computation lock.
  void StartBackgroundComputation();
  // Waits for a running worker; destructors of derived plots call it first,
  // direct drawing (printing, pictures) before it takes the object lock.
  // GUI thread, as StartBackgroundComputation.
  void JoinWorker();
  // Called by a computation when it is done.
  void FinishComputation() { m_computing = 0; }
  // The plot's rectangle on the screen, turned by the object's rotation:
  // printing and pictures compute as the screen does and stretch what they
  // get into their own rectangle, so that they show what the screen shows.
  // Empty when the window has no rectangle.
  platform::Rect TurnedScreenRect();
  // What a computation has to tell its window (repaint, a loaded data set):
  // from a worker it goes with the worker's end, else to the host at once.
  void Report(bool fromWorker, bool repaint, std::wstring loadedDataSet);

  platform::CriticalSection m_computation;

 private:
  // Starts the thread; throws std::system_error when none can be had.
  void StartWorker(CGraphHost* host, platform::Event& started);

  std::wstring m_name;
  std::atomic<int> m_computing = 0;
  std::thread m_worker;
  SPlotReport m_workerReport;  // the running worker's, sent once it has let go of the lock
  platform::Rect m_plotRect;
  bool m_plotRectChanged = false;
};

// The first function or data set of a list whose name equals name.
template <typename T>
T* FindByName(std::span<T* const> list, const std::wstring& name, bool caseSensitive);
bool NamesEqual(const std::wstring& a, const std::wstring& b, bool caseSensitive);

template <typename T>
T* FindByName(std::span<T* const> list, const std::wstring& name, bool caseSensitive) {
  for (T* item : list)
    if (item && NamesEqual(item->GetName(), name, caseSensitive)) return item;
  return nullptr;
}
