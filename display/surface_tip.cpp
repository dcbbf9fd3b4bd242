/*
 * Passes tip calls on to a tool window that lives from Create to Destroy; while there is none,
 * setters do nothing and reads give an empty text, a default size or false.
 */
#include "display/surface_tip.h"

#include <optional>

#include "platform/ui/tool_tip_window.h"

CSurfaceTip::CSurfaceTip(QWidget* surface) : m_pSurface(surface) {}

// Defined here because deleting the window needs its complete type.
CSurfaceTip::~CSurfaceTip() = default;

void CSurfaceTip::Create(const platform::Font* font) {
  m_pWindow = std::make_unique<platform::ToolTipWindow>(m_pSurface, font ? std::optional(*font) : std::nullopt);
}

void CSurfaceTip::Destroy() { m_pWindow.reset(); }

std::wstring CSurfaceTip::GetText() const { return m_pWindow ? m_pWindow->GetText() : std::wstring(); }

void CSurfaceTip::SetText(const std::wstring& text) {
  if (m_pWindow) m_pWindow->SetText(text);
}

void CSurfaceTip::SetWordWrap(bool wrap, bool shape) {
  if (m_pWindow) m_pWindow->SetWordWrap(wrap, shape);
}

platform::Size CSurfaceTip::CalcSize() { return m_pWindow ? m_pWindow->CalcSize() : platform::Size{}; }

void CSurfaceTip::ShowNear(platform::Point at) {
  // With a surface the point is mapped from its pixels to screen coordinates; without one it is
  // taken as a screen position.
  if (m_pWindow) m_pWindow->ShowNear(m_pSurface ? m_pSurface->mapToGlobal(QPoint(at.x, at.y)) : QPoint(at.x, at.y));
}

void CSurfaceTip::Hide() {
  if (m_pWindow) m_pWindow->hide();
}

bool CSurfaceTip::IsShown() const { return m_pWindow && m_pWindow->isVisible(); }
