/*
 * Produces the graph's picture and sends it to the clipboard, a file or a printer. Draw paints the
 * view and then the cursors; CreateMetafile records that drawing, and the copy, save and print
 * paths all start from such a recording or, in CopyOrPrint, from one of the whole display. A null
 * recording means there was nothing to draw, and each path tests for it or leaves that to the
 * print helper. Shell-requested printing ends with a notification to the owner, while the dialog
 * path sends none.
 */
#include "display/graph_picture.h"

#include <QTimer>

#include "display/picture_file_dialog.h"
#include "display/print_job.h"
#include "display/sp_graph_copy_print_select_dlg.h"
#include "display/sp_graph_print_dlg.h"
#include "display_items/graph_owner_link.h"
#include "graph/go_cursor_wnd.h"
#include "graph/graph_view.h"
#include "graph/pixel_mapping.h"
#include "platform/draw/metafile_writer.h"
#include "platform/gdi/metafile_player.h"
#include "platform/gdi/picture_file.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/modal_loops.h"
#include "shell/core/return_codes.h"

std::unique_ptr<platform::MetafileWriter> CGraphPicture::CreateMetafile(int mode, platform::Size outputSize) {
  const platform::Rect client = m_parts.view.GetClientRect();
  if (client.IsEmpty()) return nullptr;
  auto picture = std::make_unique<platform::MetafileWriter>(platform::Size{client.Width(), client.Height()},
                                                             platform::ScreenTextMeasure());
  // The output size changes neither the bounds nor the coordinates drawn: a 400x300 client is
  // recorded as 400x300 even for an 800x600 output.
  picture->SetOutputSize(outputSize);
  Draw(*picture, picture->Bounds(), mode);
  picture->Finish();
  return picture;
}

void CGraphPicture::Draw(platform::DrawingContext& dc, const platform::Rect& target, int mode) {
  m_parts.view.Draw(dc, target, mode);
  const platform::Rect client = m_parts.view.GetClientRect();
  // The cursor areas below are scaled from the client rectangle to the target, which an empty
  // client gives no proportion for.
  if (client.IsEmpty()) return;
  for (int v = 0; v < kGraphViews; ++v) {
    CGOWnd& area = m_parts.view.PlotArea(v);
    // The shift binds tighter than the &, so this tests bit v: a mask of 5 lets views 0 and 2
    // through.
    if (!(m_parts.shownViews() >> v & 1) || !area.IsShown() || area.GetRect().IsEmpty()) continue;
    // Restores the context at the end of each pass, so that what one plot's cursors set does not
    // carry over to the next view.
    platform::SavedContext saved(dc);
    m_parts.plots[static_cast<size_t>(v)]->DrawCursors(dc, MapRectProportional(area.GetRect(), client, target), mode);
  }
}

bool CGraphPicture::CopyToClipboard(int mode) {
  const auto picture = CreateMetafile(mode);
  return picture && platform::WriteClipboardPicture(*picture);
}

bool CGraphPicture::SaveToFile(const std::string& path, int mode, int format, int* pError, bool* pTemporaryRefused) {
  const auto picture = CreateMetafile(mode);
  return picture && platform::SavePictureFile(*picture, path, format, pError, pTemporaryRefused);
}

std::wstring CGraphPicture::GetPrintTitle() const {
  return m_parts.owner.GetPrintTitle(kGraphPrintTitle);
}

void CGraphPicture::Print(const std::shared_ptr<QPrinter>& pPrinter, int mode, const SPrintSettings& settings) {
  std::wstring refusal;
  // The picture is handed over as a callback, so it is recorded only when the print code asks, for
  // the output size it passes in.
  const bool printed = PrintRequestedPage(
      pPrinter.get(), settings, GetPrintTitle(),
      RecordedPicture([this, mode](platform::Size output) { return CreateMetafile(mode, output); }), &refusal);
  if (!refusal.empty()) m_parts.owner.Log(std::move(refusal));
  // Sent on success and failure alike, after the refusal is logged, since the shell learns from it
  // that the page is over.
  m_parts.owner.Notify(shell_msg::kDeviceStop, printed ? 0 : rc::kGraphPrintFailed);
}

void CGraphPicture::PrintSoon(const std::shared_ptr<QPrinter>& pPrinter, int mode) {
  // The settings changed while the page waits belong to the next print.
  const SPrintSettings settings = GetPrintSettings();
  QWidget* pParent = m_parts.parent();
  if (!pParent) return Print(pPrinter, mode, settings);
  // The parent is the timer's context object, so Qt drops the call if that widget is destroyed
  // first; this matters because the lambda holds a bare this. The captured shared_ptr keeps the
  // printer alive until then.
  QTimer::singleShot(0, pParent, [this, pPrinter, mode, settings] { Print(pPrinter, mode, settings); });
}

void CGraphPicture::CopyOrPrint() {
  // Copy, print and save below, and the selection dialog too, get their picture here, so the
  // choice between graph and display is made in one place.
  const auto picture = [this](int area, int mode,
                              platform::Size output = {}) -> std::unique_ptr<platform::MetafileWriter> {
    if (area == CSPGraphCopyPrintSelectDlg::kGraph) return CreateMetafile(mode, output);
    return m_parts.owner.CreateDisplayPicture(mode, output);
  };
  const platform::Size displaySize = m_parts.owner.GetDisplayPictureSize();
  const platform::Rect client = m_parts.view.GetClientRect();
  CSPGraphCopyPrintSelectDlg select({QSize(client.Width(), client.Height()), QSize(displaySize.cx, displaySize.cy), picture},
                                    m_parts.parent());
  if (platform::ExecModal(select) != QDialog::Accepted) return;
  const int area = select.GetArea();
  const int mode = select.GetPictureMode();
  switch (select.GetCommand()) {
    case CSPGraphCopyPrintSelectDlg::kCopy: {
      if (const auto pPicture = picture(area, mode)) platform::WriteClipboardPicture(*pPicture);
      break;
    }
    case CSPGraphCopyPrintSelectDlg::kPrint: {
      const QSize pictureSize = area == CSPGraphCopyPrintSelectDlg::kGraph ? QSize(client.Width(), client.Height())
                                                                           : QSize(displaySize.cx, displaySize.cy);
      // The dialog and PrintPage must work on the same printer object, so that what the user sets
      // in the dialog applies to the page.
      std::shared_ptr<QPrinter> pPrinter = SettingsPrinterForDialog();
      CSPGraphPrintDlg print(pPrinter.get(), pictureSize, m_parts.parent());
      if (platform::ExecModal(print) != QDialog::Accepted) break;
      std::wstring refusal;
      // The settings are read after the dialog has closed, unlike in PrintSoon, which fixes them
      // beforehand. A failure with an empty refusal is not logged.
      if (!PrintPage(*pPrinter, GetPrintSettings(), GetPrintTitle(),
                     RecordedPicture([&](platform::Size output) { return picture(area, mode, output); }), &refusal) &&
          !refusal.empty())
        m_parts.owner.Log(std::move(refusal));
      break;
    }
    case CSPGraphCopyPrintSelectDlg::kSave: {
      const std::string path = AskPictureFileName(m_parts.parent());
      if (path.empty()) break;
      if (const auto pPicture = picture(area, mode)) platform::SavePictureFile(*pPicture, path, PictureFormatOf(path));
      break;
    }
  }
}
