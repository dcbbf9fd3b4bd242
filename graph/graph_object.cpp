/*
 * Keeps the state that graph objects share (visibility, rotation, mirror code and host) and guards
 * it with one lock per object. Paint holds that lock through the whole of Draw, while the
 * accessors take it for themselves, also when called from code that already holds it; the critical
 * section must therefore allow the same thread in again.
 */
#include "graph/graph_object.h"

#include <atomic>
#include <utility>

namespace {
std::atomic<int> g_screenWidth = 1024;
std::atomic<int> g_screenHeight = 768;
}  // namespace

platform::Size VirtualScreenSize() { return {g_screenWidth, g_screenHeight}; }

void SetVirtualScreenSize(platform::Size size) {
  g_screenWidth = size.cx;
  g_screenHeight = size.cy;
}

CGraphObject::CGraphObject() : m_screen(VirtualScreenSize()) {}

int CGraphObject::Paint(platform::DrawingContext& dc, const platform::Rect& rect) {
  platform::CriticalSectionLock lock(m_lock);
  return Draw(dc, rect, kScreen);
}

bool CGraphObject::SetRotation(int degrees) {
  platform::CriticalSectionLock lock(m_lock);
  m_rotation = degrees;
  return true;
}

int CGraphObject::GetRotation() {
  platform::CriticalSectionLock lock(m_lock);
  return m_rotation;
}

bool CGraphObject::SetMirror(int code) {
  if (code < 0 || code > 3) return false;
  platform::CriticalSectionLock lock(m_lock);
  m_mirror = code;
  return true;
}

int CGraphObject::GetMirror() {
  platform::CriticalSectionLock lock(m_lock);
  return m_mirror;
}

int CGraphObject::TransformSide(int side) {
  // Rows 0 and 1 hold each side code once; rows 2 and 3 are the same rows reversed, reached only
  // by rotation. The column is 2 * b + a.
  static constexpr int kSides[4][4] = {{1, 5, 7, 3}, {2, 6, 8, 4}, {3, 7, 5, 1}, {4, 8, 6, 2}};
  platform::CriticalSectionLock lock(m_lock);
  // A code that is not found counts as the last cell scanned.
  const auto [row, column] = [side] {
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 4; ++j)
        if (kSides[i][j] == side) return std::pair{i, j};
    return std::pair{1, 3};
  }();
  bool a = column & 1, b = (column & 2) != 0;
  int r = row;
  const int g = GetRotation();
  // Works for 0, 90, 180 and 270. Side 1 (up) at 90 goes to row 1, column 0, which is 2 (left). At
  // 270 the half turn gives row 2, column 3, and three more steps give row 1: side 4 (right).
  if (g >= 180) {
    r = (row + 2) % 4;
    a = !a;
    b = !b;
  }
  if (g != 0) r = (r + g / 90) % 4;
  const int m = GetMirror();
  if (m & 1) a = !a;
  if (m & 2) b = !b;
  // In this row a and b trade meanings, so a single mirror flips both again: side 2 (left)
  // mirrored in x becomes 8 (right), not 6.
  if (row == 1 && (m == 1 || m == 2)) {
    a = !a;
    b = !b;
  }
  return kSides[r][2 * b + a];
}

CGraphHost* CGraphObject::SetHost(CGraphHost* host) {
  platform::CriticalSectionLock lock(m_lock);
  return m_host = host;
}

CGraphHost* CGraphObject::GetHost() {
  platform::CriticalSectionLock lock(m_lock);
  return m_host;
}

void CGraphObject::Invalidate(bool erase) {
  // The host is fetched under the lock but called after its release.
  CGraphHost* host = GetHost();
  if (IsVisible() && host && host->IsWindow()) host->Invalidate(erase);
}

void CGraphObject::ApplySettings(const SSPSettings& record) {
  const auto* settings = dynamic_cast<const SSPGraphObjectSettings*>(&record);
  if (!settings) return;  // a record of another family has nothing for the object
  SetVisible(settings->visible);
  SetRotation(settings->rotation);
  // A code outside 0..3 leaves the old one, though visibility and rotation are already applied.
  SetMirror(settings->mirror);
}

bool CGraphObject::GetSettings(SSPSettings& record) {
  auto* settings = dynamic_cast<SSPGraphObjectSettings*>(&record);
  if (!settings) return false;
  settings->visible = IsVisible();
  settings->rotation = GetRotation();
  settings->mirror = GetMirror();
  return true;
}

void CGraphObject::SetVisible(bool visible) {
  platform::CriticalSectionLock lock(m_lock);
  m_visible = visible;
}

bool CGraphObject::IsVisible() {
  platform::CriticalSectionLock lock(m_lock);
  return m_visible;
}
