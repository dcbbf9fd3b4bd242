#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "graph/plot_kind.h"
#include "graph/shell_data_source.h"
#include "platform/messages/window_messages.h"
#include "shell/values/port_listener.h"
#include "shell/values/sp_in.h"
#include "shell/values/sp_out.h"

class CCursorPair;
class CDataSet;
class CFunction;
class CSpecPalette;

// What a graph input told its window, posted to the window's thread. The
// input is named by its serial number, so that news of an input removed in
// the meantime finds nothing.
struct SInputNews {
  uint64_t m_nInput = 0;
  PortChange m_change = PortChange::kNewData;
};

// One named input of a graph: its port, the adapter through which the data
// sets read the port's value, and the listener that hands the port's news
// to the window's thread.
class CGraphInputPort final : private IPortListener {
 public:
  CGraphInputPort(std::wstring name, uint64_t serial, platform::WindowHandle hWnd);
  ~CGraphInputPort();

  const std::wstring& GetName() const { return m_strName; }
  uint64_t GetSerial() const { return m_nSerial; }
  CSPIn& Port() { return m_port; }
  CShellDataSource& Source() { return m_source; }
  const CShellDataSource& Source() const { return m_source; }
  // A synchronous link was attached: wave plots take their input length
  // from the first delivery.
  bool m_bLengthPending = false;

 private:
  void OnPortChanged(CSPIn& input, PortChange change) override;
  void OnPortDisconnected(CSPIn&) override {}

  const std::wstring m_strName;
  const uint64_t m_nSerial;
  const platform::WindowHandle m_hWnd;
  CShellDataSource m_source;
  CSPIn m_port;  // after the listener and the source, so that it goes first
};

// The objects of one plot, as a plot creator made them.
struct SNewPlot {
  CDataSet* m_pDataSet = nullptr;
  CFunction* m_pFunction = nullptr;
};

// A graph's data side, in the window's thread: its named input and output
// ports (names without regard to case, positions 1-based), the data sets
// and plotted functions it owns, and for each input the data sets it feeds.
class CGraphData {
 public:
  // Inputs post their news to the window; plots own their ranges when asked.
  // The output "Cursors" comes first, 20 zeros.
  CGraphData(platform::WindowHandle hWnd, bool ownRange);
  ~CGraphData();
  CGraphData(const CGraphData&) = delete;
  CGraphData& operator=(const CGraphData&) = delete;

  // Inputs. An input with a synchronous link is not removed (0), except by
  // RemoveAllInputs, which detaches such links first: nothing may post to a
  // window after its inputs are gone. A removed input leaves no trace among
  // the data sets.
  int32_t AddInput(const std::wstring& name);
  int32_t AddInputs(std::span<const std::wstring> names);
  int32_t RemoveInput(const std::wstring& name);
  int32_t RemoveInputAt(int32_t index);
  int32_t RemoveAllInputs();
  int32_t GetInputCount() const { return static_cast<int32_t>(m_inputs.size()); }
  int32_t IndexOfInput(const std::wstring& name) const;
  CSPIn* GetInputPort(int32_t index);
  CGraphInputPort* GetInput(int32_t index);
  CGraphInputPort* FindInput(uint64_t serial);

  // Outputs. A synchronous output is not removed (0).
  int32_t AddOutput(const std::wstring& name);
  int32_t RemoveOutput(const std::wstring& name);
  int32_t RemoveOutputAt(int32_t index);
  int32_t GetOutputCount() const { return static_cast<int32_t>(m_outputs.size()); }
  int32_t IndexOfOutput(const std::wstring& name) const;
  CSPOut* GetOutputPort(int32_t index);

  // Plots: the objects of a kind of plot (graph/plot_kind.h) with the
  // value ranges of the current settings; inputs may be missing.
  using SRanges = SPlotRanges;
  SNewPlot CreatePlot(int32_t type, const std::wstring& name, CGraphInputPort* pFirst, CGraphInputPort* pSecond,
                      const SRanges& ranges);
  int32_t IndexOfDataSet(const CDataSet* pSet) const;
  // The list position of the set among those the input feeds (null: the
  // sets of no input); added when absent.
  int32_t AddDataSetForInput(const CGraphInputPort* pInput, CDataSet* pSet);
  // The data sets an input feeds, in registration order; none when it feeds none.
  const std::vector<CDataSet*>* DataSetsFedBy(const CGraphInputPort* pInput) const;
  CDataSet* FindDataSet(const std::wstring& name) const;
  CFunction* FindFunction(const std::wstring& name) const;
  std::span<CDataSet* const> DataSets() const { return m_dataSetList; }
  std::span<CFunction* const> Functions() const { return m_functionList; }

  static constexpr int kCursorValueCount = 20;
  using CursorValues = std::array<double, kCursorValueCount>;
  // Writes the pair's state as the 20 values of the output "Cursors",
  // with the click point it takes.
  void PublishCursors(CCursorPair& pair);
  // Whether the pair's cursors stand elsewhere than the output says
  // (settings moved or showed them).
  bool CursorsMoved(CCursorPair& pair) const;
  // Writes the pair's state when its cursors moved; the last click stays.
  void RefreshCursors(CCursorPair& pair);

 private:
  std::unique_ptr<CGraphInputPort> TakeInputAt(size_t position);
  CursorValues ReadCursors(CCursorPair& pair) const;
  // The pair's state with the click of the values last written.
  CursorValues WithLastClick(CCursorPair& pair) const;
  void WriteCursors(const CursorValues& values);
  void ForgetInput(const CGraphInputPort& input);

  const platform::WindowHandle m_hWnd;
  const bool m_bOwnRange;
  uint64_t m_nNextSerial = 1;
  struct SOutput {
    std::wstring m_strName;
    CSPOut m_port;
  };
  std::vector<std::unique_ptr<SOutput>> m_outputs;
  CursorValues m_publishedCursors{};  // what "Cursors" was last given
  // Functions draw data sets with palettes: they go first.
  std::vector<std::unique_ptr<CDataSet>> m_dataSets;
  std::vector<std::unique_ptr<CSpecPalette>> m_palettes;
  std::vector<std::unique_ptr<CFunction>> m_functions;
  std::vector<CDataSet*> m_dataSetList;  // the same, in creation order
  std::vector<CFunction*> m_functionList;
  std::map<const CGraphInputPort*, std::vector<CDataSet*>> m_setsByInput;
  std::vector<std::unique_ptr<CGraphInputPort>> m_inputs;  // last: the ports go first
};
