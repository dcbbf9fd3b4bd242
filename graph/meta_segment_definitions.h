#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graph/go_cursor_wnd.h"
#include "graph/graph_layout.h"
#include "graph/meta_segment_info.h"

// A graph's meta-segment definitions, in the order they were defined, and
// the selection and editing protocol between its views and the shell that
// owns its display. The list is the master copy the views are filled from;
// a definition's position is the number the shell is told. Names compare
// exactly (case counts); lookups take the first definition of a name, a
// removal the last. In the GUI thread.
class CMetaSegmentDefinitions {
 public:
  // Notify(code, position) tells the shell (MSSELECT, MSDESELECT, MSUPDATE,
  // MSRESIZING, MSCOMMAND); the graph leaves it out without an owning shell.
  using Notify = std::function<void(uint32_t code, int position)>;
  CMetaSegmentDefinitions(std::array<CGOCursorWnd*, kGraphViews> views, std::function<uint32_t()> shownViews,
                          Notify notify);
  ~CMetaSegmentDefinitions();

  int GetCount() const { return static_cast<int>(m_list.size()); }
  bool GetAt(SMetaSegmentInfo& out, int index) const;
  // Copies the first definition of info's name into info; its position to index.
  bool Find(SMetaSegmentInfo& info, int& index) const;
  int IndexOf(const std::wstring& name) const;

  // Adds a definition, or updates the one of that name (the record's field
  // mask says which fields), and shows it in every shown view of its view
  // mask; views that leave the mask drop it. With repaint those views repaint.
  void Add(const SMetaSegmentInfo& info, bool repaint);
  void SetBounds(const std::wstring& name, double left, double right, double top, double bottom);
  void Remove(const std::wstring& name);
  void Clear();

  // What a view reports of its user's doings.
  void OnNews(MetaSegmentNews news, CMetaSegment* segment);
  void OnMoved(CMetaSegment& segment);
  void ReportMoved();
  void DeselectAll();
  void DeselectOthers(const std::wstring& name);
  void Select(const std::wstring& name);
  void Deselect(const std::wstring& name);

 private:
  SMetaSegmentInfo* First(const std::wstring& name, int* position = nullptr) const;
  bool Shown(int view) const { return (m_shownViews() >> view & 1) != 0; }
  template <typename F>
  void ForViews(uint32_t mask, bool shownOnly, F&& f);

  std::array<CGOCursorWnd*, kGraphViews> m_views;
  std::function<uint32_t()> m_shownViews;
  Notify m_notify;
  std::vector<std::unique_ptr<SMetaSegmentInfo>> m_list;
};
