/*
 * Holds paired x and y samples in two ways. CXYDataSet copies each delivery straight into the
 * arrays its getters read, so x and y can come from different deliveries for a while.
 * CScatterDataSet gathers a pair in back buffers and swaps them to the front once both inputs have
 * delivered equally often. Methods holding m_lock call others that take it again, so the lock must
 * let its own thread re-enter.
 */
#include "graph/xy_data_set.h"

#include <algorithm>

#include "graph/index_search.h"

CXYDataSet::CXYDataSet(std::wstring name, const CSampleSource* xInput,
                       const CSampleSource* yInput, int n, bool ownRange)
    : CDataSet(std::move(name), ownRange), m_xInput(xInput), m_yInput(yInput) {
  Resize(std::max(0, n));
  SetFlags(1);
}

void CXYDataSet::DetachInput(const CSampleSource* input) {
  platform::CriticalSectionLock lock(m_lock);
  if (m_xInput == input) m_xInput = nullptr;
  if (m_yInput == input) m_yInput = nullptr;
}

bool CXYDataSet::Consume(const CSampleSource& input) {
  platform::CriticalSectionLock lock(m_lock);
  const std::span<const double> data = input.Values();
  const int rows = std::max(0, input.Rows());
  const bool sameLength = rows == m_length;
  // A new length zeroes both arrays, so the other axis has no data until its input delivers too.
  // Going from 100 to 200 rows, the x delivery returns false and the y delivery after it, now
  // matching, returns true.
  if (!sameLength) Resize(rows);
  // Only numbers that exist are copied; rows without values keep what they had.
  const size_t n = std::min<size_t>(data.size(), m_length);
  if (&input == m_xInput) {
    std::copy_n(data.begin(), n, m_x.begin());
    UpdateAscending();
  } else {
    std::copy_n(data.begin(), n, m_y.begin());
  }
  return sameLength;
}

// Reads m_length values, so data must hold at least that many.
void CXYDataSet::SetX(const double* data) {
  platform::CriticalSectionLock lock(m_lock);
  std::copy_n(data, m_length, m_x.begin());
  UpdateAscending();
}

// Equal neighbours count as ascending, so 1, 2, 2, 3 passes, as does an array of one value or
// none.
void CXYDataSet::UpdateAscending() {
  m_xAscending = true;
  for (int i = 0; i + 1 < m_length; ++i)
    if (!(m_x[i] <= m_x[i + 1])) {  // a NaN is unordered: not ascending
      m_xAscending = false;
      break;
    }
}

void CXYDataSet::Resize(int n) {
  platform::CriticalSectionLock lock(m_lock);
  if (n == m_length && int(m_x.size()) == n) return;
  m_x.assign(n, 0.0);
  m_y.assign(n, 0.0);
  m_length = n;
}

// The lock ends with the call, so the pointer holds only until a Resize to another length.
const double* CXYDataSet::GetXArray() {
  platform::CriticalSectionLock lock(m_lock);
  return m_x.data();
}

const double* CXYDataSet::GetYArray() {
  platform::CriticalSectionLock lock(m_lock);
  return m_y.data();
}

bool CXYDataSet::IsXAscending() {
  platform::CriticalSectionLock lock(m_lock);
  return m_xAscending;
}

// An empty set answers 0, for which GetPointX and GetPointY then return 0.0.
int CXYDataSet::FindFloor(double x) {
  platform::CriticalSectionLock lock(m_lock);
  return m_length > 0 ? FindFloorIndex(m_x, x) : 0;
}

int CXYDataSet::FindCeil(double x) {
  platform::CriticalSectionLock lock(m_lock);
  return m_length > 0 ? FindCeilIndex(m_x, x) : 0;
}

int CXYDataSet::GetLastPointIndex() {
  platform::CriticalSectionLock lock(m_lock);
  return m_length - 1;
}

int CXYDataSet::FindNearestPoint(double x, double) {
  platform::CriticalSectionLock lock(m_lock);
  return m_length > 0 ? FindNearestIndex(m_x, x) : 0;
}

double CXYDataSet::GetPointX(int index) {
  platform::CriticalSectionLock lock(m_lock);
  return index >= 0 && index < m_length ? m_x[index] : 0.0;
}

double CXYDataSet::GetPointY(int index) {
  platform::CriticalSectionLock lock(m_lock);
  return index >= 0 && index < m_length ? m_y[index] : 0.0;
}

CScatterDataSet::CScatterDataSet(std::wstring name, const CSampleSource* xInput,
                                 const CSampleSource* yInput, int n, bool ownRange)
    : CDataSet(std::move(name), ownRange),
      m_xInput(xInput),
      m_yInput(yInput),
      m_frontX(std::max(0, n), 0.0),
      m_frontY(std::max(0, n), 0.0),
      m_backX(std::max(0, n), 0.0),
      m_backY(std::max(0, n), 0.0),
      m_frontCount(std::max(0, n)),
      m_backSize(std::max(0, n)) {
  SetFlags(1);
}

void CScatterDataSet::DetachInput(const CSampleSource* input) {
  platform::CriticalSectionLock lock(m_lock);
  if (m_xInput == input) m_xInput = nullptr;
  if (m_yInput == input) m_yInput = nullptr;
}

bool CScatterDataSet::Consume(const CSampleSource& input) {
  platform::CriticalSectionLock lock(m_lock);
  const std::span<const double> data = input.Values();
  if (&input == m_xInput) AddX(data);
  else AddY(data);
  // Unequal counts mean the pair is still incomplete, so the front buffers stay as they are.
  if (m_xDeliveries != m_yDeliveries) return false;
  SwapBuffers();
  return true;
}

void CScatterDataSet::AddX(std::span<const double> data) {
  platform::CriticalSectionLock lock(m_lock);
  Add(data, m_xDeliveries, m_yDeliveries, m_backX);
}

void CScatterDataSet::AddY(std::span<const double> data) {
  platform::CriticalSectionLock lock(m_lock);
  Add(data, m_yDeliveries, m_xDeliveries, m_backY);
}

// The counts decide which deliveries belong together. If x arrives twice before y, they stand at 2
// and 0: the second x has overwritten the first, the first y (1 < 2) is dropped, and the second y
// (2 = 2) is copied, so second meets second.
void CScatterDataSet::Add(std::span<const double> data, int& mine, int other,
                          std::vector<double>& back) {
  ++mine;
  if (mine < other) return;  // the other input is ahead: wait until this one catches up
  // The delivery that closes a pair cannot enlarge the buffers and is cut to their size: after 100
  // x values in buffers of 100, only 100 of 150 y values are copied.
  if (mine > other && int(data.size()) > m_backSize) {  // opens a pair: make room
    m_backSize = static_cast<int>(data.size());
    m_backX.resize(m_backSize);
    m_backY.resize(m_backSize);
  }
  std::copy_n(data.begin(), std::min<size_t>(data.size(), m_backSize), back.begin());
}

void CScatterDataSet::SwapBuffers() {
  platform::CriticalSectionLock lock(m_lock);
  std::swap(m_frontX, m_backX);
  std::swap(m_frontY, m_backY);
  // The sizes travel with their buffers, since growth touches only the back ones: starting from
  // 100, a pair of 150 leaves 150 in front and 100 behind.
  std::swap(m_frontCount, m_backSize);
}
