/*
 * Keeps a graph's input and output ports, its data sets and functions, and the record of which
 * input feeds which set. Port changes are posted to the window with the input's serial, which
 * FindInput turns back into an input. CreatePlot takes ownership of a new plot's objects and links
 * its set to the inputs; removing an input undoes that link before the port goes. Cursor state
 * leaves through the output named "Cursors", and the last values written are kept so that
 * unchanged ones are not written again.
 */
#include "display_items/graph_data.h"

#include <algorithm>

#include "graph/cursor_pair.h"
#include "graph/data_set.h"
#include "graph/function.h"
#include "graph/plot_kind.h"
#include "graph/spectrogram_palette.h"
#include "platform/messages/window_requests.h"
#include "shell/core/key_compare.h"

namespace {

// Gives a position counted from 1, ignoring case, or 0 when there is no match. IsPosition refuses
// 0, so a failed search can go straight into the functions that take an index.
template <class Entry>
int32_t IndexByName(const std::vector<std::unique_ptr<Entry>>& entries, const std::wstring& name) {
  for (size_t i = 0; i < entries.size(); ++i)
    if (EqualNoCase(entries[i]->GetName(), name)) return static_cast<int32_t>(i) + 1;
  return 0;
}

template <class Entry>
bool IsPosition(const std::vector<std::unique_ptr<Entry>>& entries, int32_t index) {
  return index >= 1 && static_cast<size_t>(index) <= entries.size();
}

}  // namespace

CGraphInputPort::CGraphInputPort(std::wstring name, uint64_t serial, platform::WindowHandle hWnd)
    : m_strName(std::move(name)), m_nSerial(serial), m_hWnd(hWnd) {
  m_port.SetOwner(this);
}

CGraphInputPort::~CGraphInputPort() = default;

// Posts the news instead of acting on it, so the window handles it later. It carries the serial
// and not a pointer, because the input may be gone by then; FindInput returns null in that case.
void CGraphInputPort::OnPortChanged(CSPIn&, PortChange change) {
  platform::PostRequest(m_hWnd, SInputNews{m_nSerial, change});
}

CGraphData::CGraphData(platform::WindowHandle hWnd, bool ownRange) : m_hWnd(hWnd), m_bOwnRange(ownRange) {
  AddOutput(L"Cursors");
  // The vector has its full size from the start, so a reader finds zeros before the first cursor
  // values are written.
  m_outputs.front()->m_port.GetValue().SetVector(kCursorValueCount, 0.0);
}

// Done while the data sets still exist, since taking an input away calls DetachInput on each set
// it feeds.
CGraphData::~CGraphData() { RemoveAllInputs(); }

int32_t CGraphData::AddInput(const std::wstring& name) {
  if (IndexOfInput(name) != 0) return 0;
  // The serial moves on with each input and is not given back on removal, so late news of a
  // removed input cannot match a new one of the same name.
  m_inputs.push_back(std::make_unique<CGraphInputPort>(name, m_nNextSerial++, m_hWnd));
  return 1;
}

// Carries on after a name that is taken: with A, a, B on an empty graph, A and B are added and the
// result is 0.
int32_t CGraphData::AddInputs(std::span<const std::wstring> names) {
  int32_t nResult = 1;
  for (const std::wstring& name : names)
    if (AddInput(name) != 1) nResult = 0;
  return nResult;
}

int32_t CGraphData::RemoveInput(const std::wstring& name) { return RemoveInputAt(IndexOfInput(name)); }

int32_t CGraphData::RemoveInputAt(int32_t index) {
  if (!IsPosition(m_inputs, index)) return 0;
  // An input with a synchronous link is refused here; RemoveAllInputs detaches the link first and
  // so can take such inputs too.
  if (m_inputs[static_cast<size_t>(index) - 1]->Port().HasSyncLink()) return 0;
  TakeInputAt(static_cast<size_t>(index) - 1);
  return 1;
}

int32_t CGraphData::RemoveAllInputs() {
  while (!m_inputs.empty()) {
    // A linked producer would wait for this input for ever: free it first.
    m_inputs.front()->Port().DetachSyncEvent();
    TakeInputAt(0);
  }
  return 1;
}

// Moves the input out before erasing its slot, so it is still alive while ForgetInput uses its
// address and its source. It is destroyed when the caller drops the result.
std::unique_ptr<CGraphInputPort> CGraphData::TakeInputAt(size_t position) {
  std::unique_ptr<CGraphInputPort> input = std::move(m_inputs[position]);
  m_inputs.erase(m_inputs.begin() + static_cast<std::ptrdiff_t>(position));
  ForgetInput(*input);
  return input;  // the port goes with it, disconnected
}

// The map is keyed by address. An entry left behind would hold a dangling key, and a later input
// at the same address would inherit its sets.
void CGraphData::ForgetInput(const CGraphInputPort& input) {
  auto it = m_setsByInput.find(&input);
  if (it == m_setsByInput.end()) return;
  for (CDataSet* pSet : it->second) pSet->DetachInput(&input.Source());
  m_setsByInput.erase(it);
}

int32_t CGraphData::IndexOfInput(const std::wstring& name) const { return IndexByName(m_inputs, name); }

CSPIn* CGraphData::GetInputPort(int32_t index) {
  CGraphInputPort* pInput = GetInput(index);
  return pInput ? &pInput->Port() : nullptr;
}

CGraphInputPort* CGraphData::GetInput(int32_t index) {
  return IsPosition(m_inputs, index) ? m_inputs[static_cast<size_t>(index) - 1].get() : nullptr;
}

CGraphInputPort* CGraphData::FindInput(uint64_t serial) {
  for (auto& input : m_inputs)
    if (input->GetSerial() == serial) return input.get();
  return nullptr;
}

int32_t CGraphData::AddOutput(const std::wstring& name) {
  if (IndexOfOutput(name) != 0) return 0;
  auto output = std::make_unique<SOutput>();
  output->m_strName = name;
  m_outputs.push_back(std::move(output));
  return 1;
}

int32_t CGraphData::RemoveOutput(const std::wstring& name) { return RemoveOutputAt(IndexOfOutput(name)); }

int32_t CGraphData::RemoveOutputAt(int32_t index) {
  if (!IsPosition(m_outputs, index)) return 0;
  const auto position = m_outputs.begin() + (index - 1);
  // An output in synchronous use stays, and the caller gets 0 as for a bad index.
  if ((*position)->m_port.IsSynchronous()) return 0;
  m_outputs.erase(position);
  return 1;
}

int32_t CGraphData::IndexOfOutput(const std::wstring& name) const {
  for (size_t i = 0; i < m_outputs.size(); ++i)
    if (EqualNoCase(m_outputs[i]->m_strName, name)) return static_cast<int32_t>(i) + 1;
  return 0;
}

CSPOut* CGraphData::GetOutputPort(int32_t index) {
  return IsPosition(m_outputs, index) ? &m_outputs[static_cast<size_t>(index) - 1]->m_port : nullptr;
}

// Builds the objects for a plot type, stores them and links the set to its inputs. An unknown type
// gives an empty result and changes nothing.
SNewPlot CGraphData::CreatePlot(int32_t type, const std::wstring& name, CGraphInputPort* pFirst, CGraphInputPort* pSecond,
                                const SRanges& r) {
  const CPlotKind* kind = FindPlotKind(type);
  if (!kind) return {};
  SPlotObjects objects = kind->MakeObjects(name, pFirst ? &pFirst->Source() : nullptr,
                                           pSecond ? &pSecond->Source() : nullptr, r, m_bOwnRange);
  // Raw pointers must be taken before the moves below, which leave the unique pointers in objects
  // empty.
  SNewPlot plot{objects.set.get(), objects.function.get()};
  m_dataSetList.push_back(plot.m_pDataSet);
  m_functionList.push_back(plot.m_pFunction);
  m_dataSets.push_back(std::move(objects.set));
  if (objects.palette) m_palettes.push_back(std::move(objects.palette));
  m_functions.push_back(std::move(objects.function));
  const CGraphInputPort* fedBy[] = {pFirst, pSecond};
  // The plot kind says how many of the two inputs feed the set, so a port it does not count gets
  // no link.
  for (int i = 0; i < objects.inputs; ++i) AddDataSetForInput(fedBy[i], plot.m_pDataSet);
  return plot;
}

// Counts from 0 with -1 for none, unlike the input and output positions, which count from 1.
int32_t CGraphData::IndexOfDataSet(const CDataSet* pSet) const {
  for (size_t i = 0; i < m_dataSets.size(); ++i)
    if (m_dataSets[i].get() == pSet) return static_cast<int32_t>(i);
  return -1;
}

// Links a set to an input once and returns its position in that input's list, counted from 0; a
// second call for the same pair returns the position it already has.
int32_t CGraphData::AddDataSetForInput(const CGraphInputPort* pInput, CDataSet* pSet) {
  std::vector<CDataSet*>& sets = m_setsByInput[pInput];
  const auto it = std::find(sets.begin(), sets.end(), pSet);
  if (it != sets.end()) return static_cast<int32_t>(it - sets.begin());
  sets.push_back(pSet);
  return static_cast<int32_t>(sets.size()) - 1;
}

const std::vector<CDataSet*>* CGraphData::DataSetsFedBy(const CGraphInputPort* pInput) const {
  const auto it = m_setsByInput.find(pInput);
  return it == m_setsByInput.end() ? nullptr : &it->second;
}

CDataSet* CGraphData::FindDataSet(const std::wstring& name) const {
  for (const auto& set : m_dataSets)
    if (EqualNoCase(set->GetName(), name)) return set.get();
  return nullptr;
}

CFunction* CGraphData::FindFunction(const std::wstring& name) const {
  for (const auto& function : m_functions)
    if (EqualNoCase(function->GetName(), name)) return function.get();
  return nullptr;
}

// Fills the vector from the pair's present state; slots not assigned stay 0. Slot 0 names the
// cursor being dragged, and the first wins if both are. The click slots 2, 15 and 16 are left to
// the callers.
CGraphData::CursorValues CGraphData::ReadCursors(CCursorPair& pair) const {
  CursorValues values{};
  CCursor& first = pair.First();
  CCursor& second = pair.Second();
  if (pair.IsEnabled(1) && first.GetDragMode() != CCursor::kIdle)
    values[0] = 1;
  else if (pair.IsEnabled(2) && second.GetDragMode() != CCursor::kIdle)
    values[0] = 2;
  values[1] = first.GetDataSet() ? IndexOfDataSet(first.GetDataSet()) : -1;
  values[4] = pair.GetStyle();
  values[5] = first.GetX();
  values[6] = first.GetY();
  values[7] = first.GetPointIndex();
  values[10] = second.GetX();
  values[11] = second.GetY();
  values[12] = second.GetPointIndex();
  return values;
}

void CGraphData::PublishCursors(CCursorPair& pair) {
  CursorValues values = ReadCursors(pair);
  values[2] = pair.TakeClickPoint(values[15], values[16]);
  WriteCursors(values);
}

// Takes the click slots from the last written values, so a comparison with those values can differ
// only in the cursors themselves.
CGraphData::CursorValues CGraphData::WithLastClick(CCursorPair& pair) const {
  CursorValues values = ReadCursors(pair);
  for (size_t i : {2, 15, 16}) values[i] = m_publishedCursors[i];
  return values;
}

bool CGraphData::CursorsMoved(CCursorPair& pair) const { return WithLastClick(pair) != m_publishedCursors; }

void CGraphData::RefreshCursors(CCursorPair& pair) {
  const CursorValues values = WithLastClick(pair);
  if (values != m_publishedCursors) WriteCursors(values);
}

void CGraphData::WriteCursors(const CursorValues& values) {
  // By name: a script may have removed the output and added others.
  CSPOut* pOutput = GetOutputPort(IndexOfOutput(L"Cursors"));
  // Returning before the copy below keeps the old record, so after a missing output or a failed
  // lock the cursors still count as moved and a later refresh tries again.
  if (!pOutput || !pOutput->Lock()) return;
  pOutput->GetValue().SetVectorFrom(kCursorValueCount, values.data());
  pOutput->Unlock(true);
  m_publishedCursors = values;
}
