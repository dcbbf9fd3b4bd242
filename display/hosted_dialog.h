#pragma once

#include <QSize>
#include <cstdint>
#include <memory>

#include "platform/messages/window_requests.h"
#include "shell/core/shell_messages.h"

class CShell;
class QWidget;

// The dialog a display hosts (a MENU item's): its widget, the size it wants,
// and the requests a shell sends it through the display. The display owns it.
class IHostedDialog {
 public:
  virtual ~IHostedDialog() = default;
  virtual QWidget* Widget() = 0;
  virtual QSize WantedSize() const = 0;
  // The dialog has been shown once: its controls are windows now.
  virtual bool HasWindow() const = 0;
  // A request for the dialog; false when it is none of the dialog's.
  virtual bool OnDialogRequest(platform::WindowRequest& request) = 0;
  // The shell whose request the display has in hand (none after it):
  // controls made meanwhile read that shell's items at once.
  virtual void SetRequester(CShell* pShell) = 0;
  // Whether the display shows the dialog alone (the dialog then keeps room
  // round its controls) or beside its graphs (then it takes no more room
  // than its controls need). Beside graphs until told.
  virtual void SetShownAlone(bool bAlone) = 0;
};

// What a hosted dialog asks of its display, in the GUI thread.
class IDialogHost {
 public:
  virtual ~IDialogHost() = default;
  // A message to the display's owner naming the dialog's MENU item; dropped
  // while the dialog has no item or the display no owner.
  virtual void PostDialogNotification(uint32_t code, uintptr_t param) = 0;
  virtual void PostDialogNotification(uint32_t code, shell_msg::Payload payload) = 0;
  // The dialog has been laid out at another size (its window's size): a
  // display showing nothing else takes that size, and the dialog is placed
  // again once the dialog's request is done.
  virtual void OnDialogResized(QSize size) = 0;
  // Ctrl+Tab in the dialog: the focus goes to the active graph, or back.
  virtual void ToggleDialogFocus() = 0;
};

// Makes the dialog a display hosts; the placeholder below unless a factory
// is installed at start-up (before any display exists).
using HostedDialogFactory = std::unique_ptr<IHostedDialog> (*)(IDialogHost& host);
void SetHostedDialogFactory(HostedDialogFactory factory);
std::unique_ptr<IHostedDialog> MakeHostedDialog(IDialogHost& host);

// The empty dialog every display starts with, until a MENU item puts its
// own in its place: 200 x 200 pixels, titled "defaultCaption", no controls.
class CPlaceholderDialog final : public IHostedDialog {
 public:
  CPlaceholderDialog();
  ~CPlaceholderDialog() override;
  QWidget* Widget() override { return m_pWidget; }
  QSize WantedSize() const override { return {200, 200}; }
  bool HasWindow() const override;
  // Every control request answers that there is no such control.
  bool OnDialogRequest(platform::WindowRequest& request) override;
  void SetRequester(CShell*) override {}
  void SetShownAlone(bool) override {}

 private:
  QWidget* m_pWidget;  // owned until a display takes it into its frame
};
