#pragma once

#include <string>

#include "platform/draw/drawing_context.h"

// The floating box a plot view shows its cursor values and segment tips in
// (a tool window on the screen). Points are surface pixels.
class IValueTip {
 public:
  virtual ~IValueTip() = default;
  // The window is made when first needed, with a font (none: the default).
  virtual bool Exists() const = 0;
  virtual void Create(const platform::Font* font) = 0;
  virtual void Destroy() = 0;
  virtual std::wstring GetText() const = 0;
  virtual void SetText(const std::wstring& text) = 0;
  virtual void SetWordWrap(bool wrap, bool shape) = 0;
  virtual platform::Size CalcSize() = 0;
  // Placed 20 pixels right of and below the point and shown without taking
  // the focus; a tip that would leave the screen goes to the other side.
  virtual void ShowNear(platform::Point at) = 0;
  virtual void Hide() = 0;
  virtual bool IsShown() const = 0;
};
