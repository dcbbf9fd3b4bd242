#pragma once

#include <memory>

#include "graph/value_tip.h"

class QWidget;
namespace platform {
class ToolTipWindow;
}

// A plot view's tip as a tool window owned by the graph's surface; points
// are surface pixels.
class CSurfaceTip : public IValueTip {
 public:
  explicit CSurfaceTip(QWidget* surface);
  ~CSurfaceTip() override;

  bool Exists() const override { return m_pWindow != nullptr; }
  void Create(const platform::Font* font) override;
  void Destroy() override;
  std::wstring GetText() const override;
  void SetText(const std::wstring& text) override;
  void SetWordWrap(bool wrap, bool shape) override;
  platform::Size CalcSize() override;
  void ShowNear(platform::Point at) override;
  void Hide() override;
  bool IsShown() const override;

 private:
  QWidget* m_pSurface;
  std::unique_ptr<platform::ToolTipWindow> m_pWindow;
};
