// Renders dialogs of every control type, label side, colour, picture and
// slider tick style into PNG files, so that a person can look at what the
// dialog controls draw. Usage: zeq_dialog_gallery [output folder]; the
// default is the build's gallery folder.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QWidget>
#include <cstdio>
#include <functional>
#include <string>

#include "dialogs/controls/control_bitmaps.h"
#include "dialogs/controls/dialog_controls.h"
#include "dialogs/controls/fake_control_host.h"

namespace {

using namespace dialogs;

// Each picture is one call of Render: a build callback adds controls and stores texts in a fake
// host's variable map, then the controls become widgets, load their values and are grabbed as a
// PNG. Info fills the record of one control and derives its names from the index, so index 4 gives
// v4 and s4, the keys under which the callbacks store values. Controls of one dialog need
// different indexes, or they would share these names. A callback may set a variable after
// AddControl, because loading starts once build has returned. main combines the results into the
// exit code.
SControlInfo Info(int type, int index, double x, double y, std::wstring text, uint32_t options = 0) {
  SControlInfo info;
  info.m_nType = type;
  info.m_nIndex = index;
  info.m_dX = x;
  info.m_dY = y;
  info.m_strText = std::move(text);
  // Statics show their own text: a variable would replace it.
  if (type != kStaticControl) info.m_strVariable = L"v" + std::to_wstring(index);
  info.m_strSecondName = L"s" + std::to_wstring(index);
  info.m_nOptions = options;
  return info;
}

// One dialog: controls added by `build`, laid out with a 7 x 16 font,
// loaded from the host's variables and grabbed into folder/name.png.
bool Render(const QString& folder, const char* name, const std::function<void(CDialogControls&, CFakeControlHost&)>& build,
            const std::function<void(CDialogControls&)>& decorate = {}) {
  // Declared before the controls that use it, so it is destroyed after them.
  CFakeControlHost host;
  CDialogControls controls(host);
  build(controls, host);
  QWidget window;
  controls.CreateWindows(&window);
  // These grow to the largest right and bottom edge met below and give the window its size, with 8
  // pixels to spare.
  int right = 0, bottom = 0;
  controls.ForEach([&](const SDialogItem& item, CSPCtrl& ctrl) {
    constexpr double sx = 7 * 0.017, sy = 16 * 0.017;
    // Item units become pixels, cut to whole numbers and moved one pixel inwards on each side so
    // that neighbours do not touch. An m_nX of 500 gives 59.5, so l is 60; a Right() of 1500 gives
    // 178.5, so r is 177.
    const int l = static_cast<int>(item.m_nX * sx) + 1, t = static_cast<int>(item.m_nY * sy) + 1;
    const int r = static_cast<int>(item.Right() * sx) - 1, b = static_cast<int>(item.Bottom() * sy) - 1;
    ctrl.GetWnd()->setGeometry(l, t, r - l, b - t);
    right = std::max(right, r);
    bottom = std::max(bottom, b);
    // Loads the control from the host's variables, which build has completely filled by now.
    ctrl.Put();
  });
  // Runs after the controls have their windows, geometry and values, and before the first
  // painting, so the pictures it sets are in the grab.
  if (decorate) decorate(controls);
  window.resize(right + 8, bottom + 8);
  window.show();
  // Lets Qt deliver the pending show, resize and paint events before the window is grabbed.
  QApplication::processEvents();
  const QString path = folder + "/" + name + ".png";
  const bool bSaved = window.grab().toImage().save(path);
  std::printf("%s %s\n", bSaved ? "wrote" : "FAILED", path.toLocal8Bit().constData());
  return bSaved;
}

}  // namespace

int main(int argc, char** argv) {
  // The platform is read when the QApplication is constructed, so the variable has to be set
  // first. A platform chosen by the caller is kept; without one the program needs no display.
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(ZEQ_GALLERY_DIR);
  // The result is not checked here: without the folder each save fails, prints FAILED and makes
  // the exit code 1.
  QDir().mkpath(folder);
  bool bOk = true;

  // The &= has no short circuit, so the later dialogs are still rendered when one cannot be saved.
  bOk &= Render(folder, "dialog_every_type", [](CDialogControls& c, CFakeControlHost& h) {
    c.AddControl(Info(kStaticControl, 0, 1, 1, L"&Static text"));
    c.AddControl(Info(kButtonControl, 1, 1, 2.5, L"Button"));
    c.AddControl(Info(kCheckBoxControl, 2, 1, 4, L"Check", option::kThreeState));
    h.m_variables[L"v2"] = L"2";
    c.AddControl(Info(kEditControl, 3, 1, 5.5, L"Edit"));
    SControlInfo combo = Info(kComboBoxControl, 4, 1, 7, L"Combo");
    // The second name leads to the entries, separated by spaces, and the variable v4 to the value.
    // The list box below is filled in the same way.
    h.m_variables[L"s4"] = L"red green blue";
    h.m_variables[L"v4"] = L"1";
    c.AddControl(combo);
    SControlInfo list = Info(kListBoxControl, 5, 1, 8.5, L"List");
    h.m_variables[L"s5"] = L"alpha beta gamma delta";
    h.m_variables[L"v5"] = L"2";
    c.AddControl(list);
    c.AddControl(Info(kSliderControl, 6, 1, 12, L"Slider", option::kHorizontal | 3));
    // The slider's second name holds its low end, high end and tick step: 0 to 10 in steps of 1.
    h.m_variables[L"s6"] = L"0 10 1";
    h.m_variables[L"v6"] = L"3";
    c.AddControl(Info(kProgressControl, 7, 1, 13.5, L"Progress", option::kHorizontal));
    // A range that does not start at 0: the value 150 lies halfway between 100 and 200.
    h.m_variables[L"s7"] = L"100 200";
    h.m_variables[L"v7"] = L"150";
    c.AddControl(Info(kSpinControl, 8, 1, 15, L"Spin", option::kVertical));
    SControlInfo box = Info(kGroupBoxControl, 9, 0.5, 0.5, L"Group");
    // The record is prepared here but added only after its two radio buttons, whose indexes 10 and
    // 11 it names as its first and last member.
    box.m_strVariable.clear();
    c.AddControl(Info(kRadioButtonControl, 10, 20, 2, L"First"));
    SControlInfo second = Info(kRadioButtonControl, 11, 20, 3.2, L"Second");
    // Only the first radio button of the group keeps a variable, so v10 alone carries the group's
    // value.
    second.m_strVariable.clear();
    c.AddControl(second);
    h.m_variables[L"v10"] = L"1";
    box.m_nGroupFirst = 10;
    box.m_nGroupLast = 11;
    c.AddControl(box);
    c.AddControl(Info(kListViewControl, 12, 20, 6, L"List view", option::kTable));
    c.AddControl(Info(kTreeViewControl, 13, 20, 10.5, L"Tree"));
  });

  bOk &= Render(folder, "dialog_label_sides", [](CDialogControls& c, CFakeControlHost&) {
    const std::pair<int, const wchar_t*> sides[] = {{kLabelLeft, L"Left"}, {kLabelRight, L"Right"},
                                                     {kLabelAbove, L"Above"}, {kLabelBelow, L"Below"}};
    int i = 0;
    for (const auto& [side, text] : sides) {
      // The rows lie two units apart, at y 1, 3, 5 and 7, which leaves room for the labels above
      // and below the fields.
      SControlInfo edit = Info(kEditControl, i, 1, 1 + 2 * i, text);
      edit.m_nLabelSide = side;
      c.AddControl(edit);
      ++i;
    }
    SControlInfo centred = Info(kStaticControl, 10, 1, 10, L"Centred");
    centred.m_nLabelSide = kLabelLeft | kLabelCentre;
    // Wider than the text, since alignment shows only where there is space left over.
    centred.m_dWidth = 14;
    c.AddControl(centred);
    SControlInfo right = Info(kStaticControl, 11, 1, 11, L"Right aligned");
    right.m_nLabelSide = kLabelRight;
    right.m_dWidth = 14;
    c.AddControl(right);
    SControlInfo box = Info(kCheckBoxControl, 12, 1, 12.5, L"Box right of text");
    c.AddControl(box);
    box = Info(kCheckBoxControl, 13, 1, 14, L"Box left of text");
    // The side tells where the text goes, not the box: a label on the right puts the box to the
    // left of it.
    box.m_nLabelSide = kLabelRight;
    c.AddControl(box);
  });

  bOk &= Render(folder, "dialog_colours", [](CDialogControls& c, CFakeControlHost& h) {
    // Sets both colours and adds the control. The variables are stored separately, under the index
    // given to Info, so the bar with index 2 reads v2.
    auto coloured = [&](SControlInfo info, platform::Color text, platform::Color back) {
      info.m_textColour = text;
      info.m_backColour = back;
      info.m_nColourFlags = 3;
      c.AddControl(info);
    };
    coloured(Info(kStaticControl, 0, 1, 1, L"Yellow on blue"), platform::Rgb(255, 255, 0), platform::Rgb(0, 0, 160));
    coloured(Info(kCheckBoxControl, 1, 1, 2.5, L"Red check box"), platform::Rgb(200, 0, 0), platform::Rgb(255, 230, 230));
    coloured(Info(kProgressControl, 2, 1, 4, L"Green bar", option::kHorizontal | option::kSmooth),
             platform::Rgb(0, 160, 0), platform::Rgb(0, 0, 0));
    // No range is stored for these bars, so 70, 45 and 60 are shown on the range the control has
    // by itself.
    h.m_variables[L"v2"] = L"70";
    coloured(Info(kProgressControl, 3, 1, 6, L"Blocks", option::kHorizontal), platform::Rgb(200, 100, 0),
             platform::Rgb(255, 255, 220));
    h.m_variables[L"v3"] = L"45";
    coloured(Info(kProgressControl, 4, 20, 1, L"Up", option::kVertical), platform::Rgb(0, 0, 200),
             platform::Rgb(220, 220, 255));
    h.m_variables[L"v4"] = L"60";
  });

  bOk &= Render(folder, "dialog_slider_ticks", [](CDialogControls& c, CFakeControlHost& h) {
    const std::pair<uint32_t, const wchar_t*> styles[] = {
        {0, L"None"}, {1, L"Above"}, {2, L"Below"}, {3, L"Both"}};
    // Counts on through both loops: 0 to 3 are the horizontal sliders, 4 to 7 the vertical ones,
    // then 8 is the range and 9 the dense slider. Thus no two share a variable.
    int i = 0;
    for (const auto& [ticks, text] : styles) {
      SControlInfo info = Info(kSliderControl, i, 1, 1 + 2 * i, text, option::kHorizontal | ticks);
      info.m_dWidth = 16;
      info.m_dHeight = 1.6;
      c.AddControl(info);
      h.m_variables[L"s" + std::to_wstring(i)] = L"0 10 1";
      h.m_variables[L"v" + std::to_wstring(i)] = L"7";
      ++i;
    }
    for (const auto& [ticks, text] : styles) {
      // The columns start at x 26 and lie three units apart: i = 4 gives 26 and i = 7 gives 35.
      SControlInfo info = Info(kSliderControl, i, 26 + 3 * (i - 4), 1, text, option::kVertical | ticks);
      info.m_dWidth = 1.6;
      info.m_nLabelSide = kLabelAbove;
      c.AddControl(info);
      h.m_variables[L"s" + std::to_wstring(i)] = L"0 100 25";
      h.m_variables[L"v" + std::to_wstring(i)] = L"75";
      ++i;
    }
    SControlInfo range = Info(kSliderControl, i, 1, 10, L"Range", option::kHorizontal | 2 | option::kSelectionRange);
    range.m_dWidth = 16;
    range.m_dHeight = 1.6;
    c.AddControl(range);
    h.m_variables[L"s" + std::to_wstring(i)] = L"0 1 0.05";
    // With a selection range the variable holds two numbers, the ends of the selection.
    h.m_variables[L"v" + std::to_wstring(i)] = L"0.2 0.6";
    // A tick step far below a position: one tick per position at most.
    SControlInfo dense = Info(kSliderControl, i + 1, 1, 12, L"Dense", option::kHorizontal | 3);
    dense.m_dWidth = 16;
    dense.m_dHeight = 1.6;
    c.AddControl(dense);
    // Taken literally, this range and step ask for 1e6 / 1e-9 = 1e15 ticks.
    h.m_variables[L"s" + std::to_wstring(i + 1)] = L"0 1e6 1e-9";
    h.m_variables[L"v" + std::to_wstring(i + 1)] = L"5e5";
  });

  bOk &= Render(
      folder, "dialog_bitmaps",
      [](CDialogControls& c, CFakeControlHost&) {
        SControlInfo button = Info(kButtonControl, 0, 1, 1, L"Play");
        button.m_dWidth = 4;
        button.m_dHeight = 1.6;
        c.AddControl(button);
        SControlInfo stretched = Info(kStaticControl, 1, 6, 1, L"Stretched", option::kStretchBitmap);
        stretched.m_dWidth = 6;
        stretched.m_dHeight = 3;
        c.AddControl(stretched);
        SControlInfo centred = Info(kStaticControl, 2, 13, 1, L"Centred");
        centred.m_dWidth = 6;
        centred.m_dHeight = 3;
        c.AddControl(centred);
      },
      [](CDialogControls& c) {
        // The ids 1000 to 1002 reach the controls added above with indexes 0 to 2. GetItem and
        // GetCtrl are dereferenced unchecked, so an id used here must belong to an added control.
        SetCtrlBitmapResource(*c.Template().GetItem(1000), *c.GetCtrl(1000), 4001, nullptr);
        // A picture made in memory, as a file would load it.
        class CChequerLoader : public platform::BitmapLoader {
         public:
          // The file name is ignored, so the name passed below need not exist on disk.
          bool LoadBitmapFile(const std::wstring&, platform::Bitmap& out) const override {
            out.width = out.height = 16;
            out.pixels.resize(256);
            // i / 16 is the row and i % 16 the column. Their sum in steps of four picks the
            // colour, which gives diagonal bands: i = 20 is row 1, column 4, and 5 / 4 = 1 is odd,
            // so the pixel is red.
            for (int i = 0; i < 256; ++i)
              out.pixels[i] = ((i / 16 + i % 16) / 4) % 2 ? platform::Rgb(220, 40, 40) : platform::Rgb(40, 40, 220);
            return true;
          }
        } loader;
        // Both statics get the same picture at the same size; they differ in the stretch option,
        // which only 1001 has.
        SetCtrlBitmapFile(*c.Template().GetItem(1001), *c.GetCtrl(1001), L"chequer", L"", loader);
        SetCtrlBitmapFile(*c.Template().GetItem(1002), *c.GetCtrl(1002), L"chequer", L"", loader);
      });
  return bOk ? 0 : 1;
}
