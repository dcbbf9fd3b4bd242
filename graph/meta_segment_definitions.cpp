/*
 * Keeps the master records of a graph's meta segments and passes changes outward. A selection or a
 * move goes into the stored record first and then to the views in its mask; the shell hears of it
 * last, as a code with a position. Reports from a view come in through OnNews, which picks the
 * handler. A drag takes two steps: OnMoved stores the bounds and marks the record, and ReportMoved
 * names the marked records to the shell. Adding, removing and clearing tell the shell nothing.
 */
#include "graph/meta_segment_definitions.h"

#include "shell/core/shell_messages.h"

// The views are plain pointers that this class does not own, so they must stay alive while it is
// used; an empty slot may be null. The shown mask is a function, asked afresh on each check, so a
// view shown or hidden later needs no call here.
CMetaSegmentDefinitions::CMetaSegmentDefinitions(std::array<CGOCursorWnd*, kGraphViews> views,
                                                 std::function<uint32_t()> shownViews, Notify notify)
    : m_views(views), m_shownViews(std::move(shownViews)), m_notify(std::move(notify)) {}

CMetaSegmentDefinitions::~CMetaSegmentDefinitions() = default;

// On a miss, position is left as it was; the callers preset it to -1.
SMetaSegmentInfo* CMetaSegmentDefinitions::First(const std::wstring& name, int* position) const {
  for (size_t i = 0; i < m_list.size(); ++i) {
    if (m_list[i]->name != name) continue;
    if (position) *position = static_cast<int>(i);
    return m_list[i].get();
  }
  return nullptr;
}

template <typename F>
void CMetaSegmentDefinitions::ForViews(uint32_t mask, bool shownOnly, F&& f) {
  // Bit v of the mask stands for view v, counted from 0: 0b101 takes views 0 and 2.
  for (int v = 0; v < kGraphViews; ++v)
    if ((mask >> v & 1) && m_views[static_cast<size_t>(v)] && (!shownOnly || Shown(v))) f(*m_views[static_cast<size_t>(v)]);
}

bool CMetaSegmentDefinitions::GetAt(SMetaSegmentInfo& out, int index) const {
  if (index < 0 || index >= GetCount()) return false;
  out.Assign(*m_list[static_cast<size_t>(index)]);
  return true;
}

// The name in info is the search key and the rest is overwritten. On a miss both info and index
// keep their values.
bool CMetaSegmentDefinitions::Find(SMetaSegmentInfo& info, int& index) const {
  int position = -1;
  const SMetaSegmentInfo* found = First(info.name, &position);
  if (!found) return false;
  info.Assign(*found);
  index = position;
  return true;
}

int CMetaSegmentDefinitions::IndexOf(const std::wstring& name) const {
  int position = -1;
  return First(name, &position) ? position : -1;
}

void CMetaSegmentDefinitions::Add(const SMetaSegmentInfo& info, bool repaint) {
  SMetaSegmentInfo* stored = First(info.name);
  const bool existed = stored != nullptr;
  if (!existed) {
    // Records live on the heap one by one, so a pointer from First stays valid when the vector
    // grows.
    m_list.push_back(std::make_unique<SMetaSegmentInfo>());
    stored = m_list.back().get();
    stored->Assign(info);
  } else {
    // The exclusive-or leaves the views whose bit differs, those joining as well as those leaving:
    // 0b001 against 0b011 gives 0b010. It has to run before Assign overwrites the old mask.
    ForViews(stored->views ^ info.views, false, [&](CGOCursorWnd& view) { view.RemoveMetaSegment(info.name); });
    stored->Assign(info);
  }
  SetBounds(info.name, info.left, info.right, info.top, info.bottom);
  ForViews(info.views, true, [&](CGOCursorWnd& view) {
    // The views get the caller's record, and the flag tells them whether the definition was
    // already in the list.
    view.AddMetaSegment(info, existed);
    if (repaint) view.Invalidate(true);
  });
}

void CMetaSegmentDefinitions::SetBounds(const std::wstring& name, double left, double right, double top,
                                        double bottom) {
  // Writes the fields directly, so the modified flag stays as it is; an unknown name does nothing.
  if (SMetaSegmentInfo* stored = First(name)) {
    stored->left = left;
    stored->right = right;
    stored->top = top;
    stored->bottom = bottom;
  }
}

void CMetaSegmentDefinitions::Remove(const std::wstring& name) {
  for (size_t i = m_list.size(); i-- > 0;) {
    if (m_list[i]->name != name) continue;
    // The views must be told before the erase, since their mask is read from the record. After it,
    // later definitions move down one position: removing 0 turns 1 into 0.
    ForViews(m_list[i]->views, false, [&](CGOCursorWnd& view) { view.RemoveMetaSegment(name); });
    m_list.erase(m_list.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

void CMetaSegmentDefinitions::Clear() {
  // Empties hidden views too, and ignores the view masks of the records.
  for (CGOCursorWnd* view : m_views)
    if (view) view->RemoveAllMetaSegments();
  m_list.clear();
}

void CMetaSegmentDefinitions::OnNews(MetaSegmentNews news, CMetaSegment* segment) {
  // Drag-ended and deselect-all need no segment; the other kinds are ignored when it is null.
  const std::wstring name = segment ? segment->GetName() : std::wstring();
  switch (news) {
    case MetaSegmentNews::kMoved: if (segment) OnMoved(*segment); break;
    case MetaSegmentNews::kDragEnded: ReportMoved(); break;
    case MetaSegmentNews::kDeselectAll: DeselectAll(); break;
    case MetaSegmentNews::kDeselectOthers: if (segment) DeselectOthers(name); break;
    case MetaSegmentNews::kSelect: if (segment) Select(name); break;
    case MetaSegmentNews::kDeselect: if (segment) Deselect(name); break;
    case MetaSegmentNews::kCommand:
    case MetaSegmentNews::kResizing:
      // A segment whose name is not in the list gives -1, and the shell hears nothing.
      if (const int position = segment ? IndexOf(name) : -1; position >= 0)
        m_notify(news == MetaSegmentNews::kCommand ? shell_msg::kMsCommand : shell_msg::kMsResizing, position);
      break;
  }
}

void CMetaSegmentDefinitions::OnMoved(CMetaSegment& segment) {
  SMetaSegmentInfo* stored = First(segment.GetName());
  if (!stored) return;
  // Stays set until an Assign that carries bounds clears it, so ReportMoved can find the record
  // after the drag.
  stored->modified = true;
  segment.GetBounds(*stored);
  const SMetaSegmentInfo extent = *stored;
  // The view where the drag took place is in the mask as well and gets the same bounds back.
  ForViews(extent.views, true, [&](CGOCursorWnd& view) {
    view.SetSegmentBounds(extent.name, extent.left, extent.right, extent.top, extent.bottom);
  });
}

void CMetaSegmentDefinitions::ReportMoved() {
  for (size_t i = 0; i < m_list.size(); ++i)
    if (m_list[i]->modified) m_notify(shell_msg::kMsUpdate, static_cast<int>(i));
}

void CMetaSegmentDefinitions::DeselectAll() {
  for (size_t i = 0; i < m_list.size(); ++i) {
    SMetaSegmentInfo& d = *m_list[i];
    // Skipping records already in the wanted state keeps the shell from hearing of a change that
    // did not happen.
    if (!d.selected) continue;
    d.selected = false;
    ForViews(d.views, true, [&](CGOCursorWnd& view) { view.DeselectMetaSegment(d.name); });
    m_notify(shell_msg::kMsDeselect, static_cast<int>(i));
  }
}

void CMetaSegmentDefinitions::DeselectOthers(const std::wstring& name) {
  for (size_t i = 0; i < m_list.size(); ++i) {
    SMetaSegmentInfo& d = *m_list[i];
    if (!d.selected || d.name == name) continue;
    d.selected = false;
    // Unlike DeselectAll, this also reaches views of the mask that are not shown.
    ForViews(d.views, false, [&](CGOCursorWnd& view) { view.DeselectMetaSegment(d.name); });
    m_notify(shell_msg::kMsDeselect, static_cast<int>(i));
  }
}

// Leaves other selections alone, so several definitions can be selected at once; a single
// selection needs DeselectOthers as well.
void CMetaSegmentDefinitions::Select(const std::wstring& name) {
  for (size_t i = 0; i < m_list.size(); ++i) {
    SMetaSegmentInfo& d = *m_list[i];
    if (d.name != name || d.selected) continue;
    d.selected = true;
    ForViews(d.views, true, [&](CGOCursorWnd& view) { view.SelectMetaSegment(name); });
    m_notify(shell_msg::kMsSelect, static_cast<int>(i));
    return;
  }
}

void CMetaSegmentDefinitions::Deselect(const std::wstring& name) {
  for (size_t i = 0; i < m_list.size(); ++i) {
    SMetaSegmentInfo& d = *m_list[i];
    if (d.name != name || !d.selected) continue;
    d.selected = false;
    ForViews(d.views, true, [&](CGOCursorWnd& view) { view.DeselectMetaSegment(name); });
    m_notify(shell_msg::kMsDeselect, static_cast<int>(i));
    return;
  }
}
