#include "library/commands/constant_lists.h"

#include <vector>

#include "audio/wave/set_wave_command.h"
#include "graph/axis_arguments.h"
#include "graph/graph_word_lists.h"
#include "items/dcom/set_dcom_command.h"
#include "items/dde/set_dde_conv_command.h"
#include "items/file/set_file_command.h"
#include "items/ip/set_ip_command.h"
#include "items/table/set_table_command.h"
#include "items/value/set_value_command.h"
#include "library/commands/command_keywords.h"
#include "library/commands/name_command.h"
#include "shell/core/window_state.h"
#include "shell/items/argument_parsers.h"
#include "shell/items/instance_command.h"
#include "shell/items/link_item_attributes.h"
#include "spu/set_spu_command.h"

namespace {

const wchar_t* const kWindowModes[] = {L"NOWINDOW", L"HIDDEN", L"VISIBLE", L"ENABLED", nullptr};
const wchar_t* const kIcons[] = {L"ZEQDefault", L"ZEQ", L"Wave", L"SegmentDir", L"Dataset", L"Viewer", nullptr};
const wchar_t* const kWindowCommands[] = {L"TITLE",       L"LAYOUT",      L"ADDPOPUP", L"SETPOPUP", L"DELPOPUP",
                                          L"DELETEPOPUP", L"CONTEXTMENU", L"FOCUS",    nullptr};
const wchar_t* const kDialogControls[] = {L"STATIC",      L"BUTTON",   L"CHECKBOX", L"EDIT", L"COMBOBOX",
                                          L"LISTBOX",     L"SLIDER",   L"PROGRESS", L"SPIN", L"GROUPBOX",
                                          L"RADIOBUTTON", L"LISTVIEW", L"TREEVIEW", nullptr};
const wchar_t* const kDialogCommands[] = {L"TITLE", L"BITMAP", L"FOCUS", L"INPUT", nullptr};
// "DelToolBar " keeps the trailing blank it has always had.
const wchar_t* const kDisplayCommands[] = {L"Height",     L"Width",      L"Axis",        L"Frame",         L"Markers",
                                           L"Bgcolors",   L"Legend",     L"Title",       L"Print",         L"Graph",
                                           L"AddToolBar", L"SetToolBar", L"DelToolBar ", L"DeleteToolBar", L"AddPopup",
                                           L"SetPopup",   L"DelPopup",   L"DeletePopup", nullptr};
const wchar_t* const kGraphCommands[] = {
    L"X",          L"Y",        L"Axis",        L"Frame",     L"Markers",    L"BgColors",       L"Legend",
    L"Title",      L"XScale",   L"YScale",      L"Splitters", L"CursorMode", L"CursorPosition", L"AddPopup",
    L"SetPopup",   L"DelPopup", L"DeletePopup", L"AddMarker", L"DelMarker",  L"DeleteMarker",   L"Print",
    L"PlayCursor", L"ZScale",   L"Orientation", L"Overview",  nullptr};
// The X axis itself reads Off Above Below Both.
const wchar_t* const kXLabelModes[] = {L"Off", L"Left", L"Right", L"Both", nullptr};
const wchar_t* const kScaleTypes[] = {L"label", L"majortick", L"minortick", L"majorgrid", L"minorgrid", nullptr};

std::vector<SConstantKind> MakeKinds() {
  using enum EConstantSource;
  return {
      {L"LOAD", kWords, SourceKindWords()},
      {L"NEW", kWords, ItemTypeWords()},
      {L"LIST", kWords, ListKindWords()},
      {L"MSG", kWords, MessageKindWords()},
      {L"SPUMODE", kWords, SpuCommands().Words()},
      {L"WINDOWMODE", kWords, ListWords(kWindowModes)},
      {L"COLORS", kWords, ColorWords()},
      {L"WINDOWSTYLE", kWords, WindowShowStateWords()},
      {L"ICONS", kWords, ListWords(kIcons)},
      {L"WINDOWCOMMANDS", kWords, ListWords(kWindowCommands)},
      {L"DIALOGCONTROLS", kWords, ListWords(kDialogControls)},
      {L"DIALOGCOMMAND", kWords, ListWords(kDialogCommands)},
      {L"VALUE", kWords, ValueCommandWords()},
      {L"WAVE", kWords, WaveCommandWords()},
      {L"TABLE", kWords, TableCommandWords()},
      {L"FILE", kWords, FileCommandWords()},
      {L"IP", kWords, IpCommandWords()},
      {L"INSTANCE", kWords, InstanceCommandWords()},
      {L"DDECONV", kWords, DdeConvCommandWords()},
      {L"DDEFORMATS", kWords, DdeFormatWords()},
      {L"SWITCH", kWords, OnOffWords()},
      {L"SORTDIR", kWords, SortDirectionWords()},
      {L"DISPLAY", kWords, ListWords(kDisplayCommands)},
      {L"GRAPHTYPE", kWords, GraphPlotKindWords().Words()},
      {L"GRAPH", kWords, ListWords(kGraphCommands)},
      {L"XLABELMODE", kWords, ListWords(kXLabelModes)},
      {L"YLABELMODE", kWords, AxisSideWords()},
      {L"ZLABELMODE", kWords, AxisSideWords()},
      {L"GRIDMODE", kWords, FrameSideWords()},
      {L"SCALETYPE", kWords, ListWords(kScaleTypes)},
      {L"CURSORMODE", kWords, GraphCursorShownWords().Words()},
      {L"CURSORSTYLE", kWords, GraphCursorStyleWords().Words()},
      {L"PLAYCURSORSTYLE", kWords, GraphPlayCursorStyleWords().Words()},
      {L"DRAWSTYLE", kWords, GraphLineStyleWords().Words()},
      {L"DRAWSYMBOL", kWords, GraphSymbolWords().Words()},
      {L"LINESTYLE", kWords, GraphPenStyleWords().Words()},
      {L"FONTS", kFonts, {}},
      {L"DCOM", kWords, DcomCommandWords()},
      {L"NAMETYPES", kWords, NameTypeWords()},
      {L"BITMAPS", kBitmaps, {}},
      {L"BUTTONS", kButtons, {}},
      {L"COMMANDS", kCommands, {}},
  };
}

const std::vector<SConstantKind>& Kinds() {
  static const std::vector<SConstantKind> kKinds = MakeKinds();
  return kKinds;
}

}  // namespace

std::span<const SConstantKind> ConstantKinds() { return Kinds(); }

const KeywordTable& ConstantKindKeywords() {
  static const auto kNames = [] {
    std::vector<const wchar_t*> names;
    for (const SConstantKind& kind : Kinds()) names.push_back(kind.m_pszName);
    names.push_back(nullptr);
    return names;
  }();
  static const KeywordTable table(kNames.data());
  return table;
}

std::span<const wchar_t* const> WindowModeWords() { return ListWords(kWindowModes); }

const KeywordTable& WindowModeKeywords() {
  static const KeywordTable table(kWindowModes);
  return table;
}

const KeywordTable& WindowStyleKeywords() {
  static const KeywordTable table(WindowShowStateWords().data());
  return table;
}
