#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "display_items/display_requests.h"
#include "display_items/menu_items.h"

class CSPToolBar;
class QMainWindow;
class QMenu;

// A display's toolbars and menu bar, made and changed by the shells'
// requests. A button or menu command reaches the owner through `post` as the
// code and parameter it receives.
class CDisplayCommandBars {
 public:
  using Post = std::function<void(uint32_t code, uintptr_t param)>;

  CDisplayCommandBars(QMainWindow& frame, Post post);

  void Handle(display_req::SCreateToolBar& r);
  void Handle(display_req::SDestroyToolBar& r);
  void Handle(display_req::SShowToolBar& r);
  void Handle(display_req::SSetToolBarButton& r);
  void Handle(display_req::SBuildMenu& r);
  void Handle(display_req::SSetMenuItemState& r);
  void Handle(display_req::SRemoveMenu& r);

  // The toolbars' heights added up.
  int ToolBarsHeight() const;

  void OnToolCommand(int command);
  void OnMenuCommand(int popup, uint32_t id);

 private:
  // Toolbars, visited by id 1, 2, ... up to their number.
  CSPToolBar* FindToolBar(int id) const;
  CSPToolBar* FindToolBarWith(int command) const;
  void RemoveToolBar(CSPToolBar* pToolBar);
  void FillMenuPopup(size_t popup);

  QMainWindow& m_frame;
  Post m_post;
  std::vector<CSPToolBar*> m_toolBars;  // in creation order; owned by the frame
  struct SMenuPopup {
    QMenu* m_pMenu;
    CMenuItemList m_items;
  };
  std::vector<SMenuPopup> m_menus;
};
