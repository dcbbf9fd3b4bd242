#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <vector>

#include "display_items/display_layout.h"
#include "display_items/display_proxy.h"
#include "display_items/display_requests.h"
#include "display_items/graph_proxy.h"
#include "display_items/graph_requests.h"
#include "graph/graph_settings.h"
#include "platform/ui/window.h"

namespace {

// A graph and a display whose commits memory refuses while `m_bRefuse`
// holds; the commits that got through are recorded.
class CRefusingWindow : public platform::Window {
 public:
  void OnRequest(platform::WindowRequest& request) override {
    if (auto* pGraph = graph_req::TypedRequest::From(request)) {
      if (auto* pGet = std::get_if<graph_req::SGetSettings>(pGraph)) pGet->m_pResult = m_pSettings;
      if (auto* pCommit = std::get_if<graph_req::SCommitSettings>(pGraph)) Commit(pCommit->m_bApply);
    } else if (auto* pDisplay = display_req::TypedRequest::From(request)) {
      if (auto* pGet = std::get_if<display_req::SGetLayout>(pDisplay)) pGet->m_pResult = m_pLayout;
      if (auto* pCommit = std::get_if<display_req::SCommitLayout>(pDisplay)) Commit(pCommit->m_bApply);
    }
  }

  bool m_bRefuse = true;
  std::vector<bool> m_commits;
  std::shared_ptr<SSPGraphSettings> m_pSettings = std::make_shared<SSPGraphSettings>(true);
  std::shared_ptr<SDisplayLayout> m_pLayout = std::make_shared<SDisplayLayout>();

 private:
  void Commit(bool bApply) {
    if (m_bRefuse) throw std::bad_alloc();
    m_commits.push_back(bApply);
  }
};

// A proxy's end commits what it fetched; a commit memory refuses must not
// end the program from a destructor, and the window takes the next one.
TEST(WindowProxyEnd, ARefusedCommitIsDroppedAndTheNextOneArrives) {
  platform::InitWindowMessages();
  CRefusingWindow window;
  {
    CGraphProxy graph(window.GetHandle());
    ASSERT_NE(graph.GetSettings(), nullptr);
    graph.SetModified();
    CDisplayProxy display(window.GetHandle());
    ASSERT_NE(display.ModifyLayout(), nullptr);
  }
  EXPECT_TRUE(window.m_commits.empty());

  window.m_bRefuse = false;
  {
    CGraphProxy graph(window.GetHandle());
    graph.GetSettings();
    graph.SetModified();
    CDisplayProxy display(window.GetHandle());
    display.ModifyLayout();
  }
  EXPECT_EQ(window.m_commits, (std::vector<bool>{true, true}));
}

}  // namespace
