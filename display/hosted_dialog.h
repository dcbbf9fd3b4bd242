#pragma once

#include <QSize>

#include "platform/messages/window_requests.h"

class QWidget;

// The dialog a display hosts (a MENU item's): its widget, the size it wants,
// and the requests a shell sends it through the display. The display owns it.
class IHostedDialog {
 public:
  virtual ~IHostedDialog() = default;
  virtual QWidget* Widget() = 0;
  virtual QSize WantedSize() const = 0;
  // A request for the dialog; false when it is none of the dialog's.
  virtual bool OnDialogRequest(platform::WindowRequest& request) = 0;
};

// The empty dialog every display starts with, until a MENU item puts its
// own in its place: 200 x 200 pixels, titled "defaultCaption", no controls.
class CPlaceholderDialog final : public IHostedDialog {
 public:
  CPlaceholderDialog();
  ~CPlaceholderDialog() override;
  QWidget* Widget() override { return m_pWidget; }
  QSize WantedSize() const override { return {200, 200}; }
  // Every control request answers that there is no such control.
  bool OnDialogRequest(platform::WindowRequest& request) override;

 private:
  QWidget* m_pWidget;  // owned until a display takes it into its frame
};
