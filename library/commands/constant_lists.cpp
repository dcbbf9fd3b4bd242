#include "library/commands/constant_lists.h"

#include <array>
#include <vector>

#include "library/commands/command_keywords.h"

namespace {

template <size_t N>
constexpr std::span<const wchar_t* const> Words(const wchar_t* const (&list)[N]) {
  return {list, N - 1};
}

const wchar_t* const kWindowModes[] = {L"NOWINDOW", L"HIDDEN", L"VISIBLE", L"ENABLED", nullptr};
const wchar_t* const kWindowStyles[] = {L"MINIMIZED", L"RESTORED", L"MAXIMIZED", L"SHOW", nullptr};
const wchar_t* const kSpuModes[] = {L"EXIT", L"STOP", L"RUN", nullptr};
const wchar_t* const kColors[] = {L"BLACK", L"BLUE",      L"GREEN",  L"CYAN",   L"RED",     L"MAGENTA",
                                  L"BROWN", L"GRAY",      L"HLGRAY", L"HLBLUE", L"HLGREEN", L"HLCYAN",
                                  L"HLRED", L"HLMAGENTA", L"YELLOW", L"WHITE",  nullptr};
const wchar_t* const kIcons[] = {L"ZEQDefault", L"ZEQ", L"Wave", L"SegmentDir", L"Dataset", L"Viewer", nullptr};
const wchar_t* const kWindowCommands[] = {L"TITLE",       L"LAYOUT",      L"ADDPOPUP", L"SETPOPUP", L"DELPOPUP",
                                          L"DELETEPOPUP", L"CONTEXTMENU", L"FOCUS",    nullptr};
const wchar_t* const kDialogControls[] = {L"STATIC",      L"BUTTON",   L"CHECKBOX", L"EDIT", L"COMBOBOX",
                                          L"LISTBOX",     L"SLIDER",   L"PROGRESS", L"SPIN", L"GROUPBOX",
                                          L"RADIOBUTTON", L"LISTVIEW", L"TREEVIEW", nullptr};
const wchar_t* const kDialogCommands[] = {L"TITLE", L"BITMAP", L"FOCUS", L"INPUT", nullptr};
const wchar_t* const kValueCommands[] = {L"TIMER", L"INPUT", L"OUTPUT", nullptr};
const wchar_t* const kWaveCommands[] = {L"COPY",     L"PLAY",   L"RECORD", L"STOP", L"DEVICE", L"SIGNAL",
                                        L"ENVELOPE", L"FILTER", L"AMOD",   L"FMOD", L"END",    nullptr};
const wchar_t* const kTableCommands[] = {L"DEFINE", L"CONFIG", L"MODE",   L"FORMAT",    L"SORT",    L"COPY",
                                         L"FIND",   L"LOCK",   L"UNLOCK", L"CLIPBOARD", L"TRYLOCK", nullptr};
const wchar_t* const kFileCommands[] = {
    L"STATUS",       L"DELETE",        L"RENAME",       L"COPY",    L"FIND",     L"NEXT",    L"LOAD",     L"SAVE",
    L"LIST",         L"SYNC",          L"LOCK",         L"UNLOCK",  L"POSITION", L"ADDFILE", L"ADDTABLE", L"ADDELEMENT",
    L"SETATTRIBUTE", L"DELETEELEMENT", L"SETDATA",      L"GETDATA", L"GOTO",     L"ROOT",    L"ADDNODE",  L"DOCTYPE",
    L"VALIDATE",     L"EXTRACTFILE",   L"EXTRACTTABLE", L"SORT",    L"TRYLOCK",  nullptr};
const wchar_t* const kIpCommands[] = {L"CONNECT", L"RESET", L"SEND", L"RECEIVE", nullptr};
const wchar_t* const kInstanceCommands[] = {L"LOCK", L"UNLOCK", L"TRYLOCK", nullptr};
const wchar_t* const kDdeCommands[] = {L"POKE", L"REQUEST", L"ADVISE", L"STOPADVISE", L"EXECUTE", nullptr};
const wchar_t* const kDdeFormats[] = {L"TEXT", L"XLTABLE", L"CSV", L"UNICODETEXT", nullptr};
const wchar_t* const kSwitch[] = {L"Off", L"On", nullptr};
const wchar_t* const kSortDirections[] = {L"Ascending", L"Descending", nullptr};
// "DelToolBar " keeps the trailing blank it has always had.
const wchar_t* const kDisplayCommands[] = {L"Height",     L"Width",      L"Axis",        L"Frame",         L"Markers",
                                           L"Bgcolors",   L"Legend",     L"Title",       L"Print",         L"Graph",
                                           L"AddToolBar", L"SetToolBar", L"DelToolBar ", L"DeleteToolBar", L"AddPopup",
                                           L"SetPopup",   L"DelPopup",   L"DeletePopup", nullptr};
const wchar_t* const kGraphTypes[] = {L"XYPlot",    L"Function",      L"Spectrogram", L"ColorSpectrogram",
                                      L"Waterfall", L"3DSpectrogram", L"Parameter",   L"Parameter",
                                      L"Waveform",  L"Signal",        nullptr};
const wchar_t* const kGraphCommands[] = {
    L"X",          L"Y",        L"Axis",        L"Frame",     L"Markers",    L"BgColors",       L"Legend",
    L"Title",      L"XScale",   L"YScale",      L"Splitters", L"CursorMode", L"CursorPosition", L"AddPopup",
    L"SetPopup",   L"DelPopup", L"DeletePopup", L"AddMarker", L"DelMarker",  L"DeleteMarker",   L"Print",
    L"PlayCursor", L"ZScale",   L"Orientation", L"Overview",  nullptr};
const wchar_t* const kLabelModes[] = {L"Off", L"Left", L"Right", L"Both", nullptr};
const wchar_t* const kGridModes[] = {L"Off", L"X", L"Y", L"Both", nullptr};
const wchar_t* const kScaleTypes[] = {L"label", L"majortick", L"minortick", L"majorgrid", L"minorgrid", nullptr};
const wchar_t* const kCursorModes[] = {L"Off", L"1", L"2", L"Both", nullptr};
const wchar_t* const kCursorStyles[] = {L"Cross",     L"Crosshair",      L"HBar",     L"VBar",      L"HBarCross",
                                        L"VBarCross", L"RangeSelection", L"Harmonic", L"YHarmonic", nullptr};
const wchar_t* const kPlayCursorStyles[] = {L"VBar",  L"HBar",      L"VBarCross", L"HBarCross",
                                            L"Cross", L"Crosshair", nullptr};
const wchar_t* const kDrawStyles[] = {L"Lines", L"Points", L"Area", L"Steps", L"None", nullptr};
const wchar_t* const kDrawSymbols[] = {L"None", L"Square", L"Triangle", L"Circle", L"Cross", L"Diamond", nullptr};
const wchar_t* const kLineStyles[] = {L"Solid", L"Dash", L"Dot", nullptr};
const wchar_t* const kDcomCommands[] = {L"INVOKEMETHOD", L"SETDATA", L"GETDATA", nullptr};
const wchar_t* const kNameTypes[] = {L"ITEM", L"TABLEFIELD", L"SEGMENT", L"XMLATTRIBUTE", L"XMLID", L"UNC", nullptr};

std::vector<SConstantKind> MakeKinds() {
  using enum EConstantSource;
  return {
      {L"LOAD", kWords, SourceKindWords()},
      {L"NEW", kWords, ItemTypeWords()},
      {L"LIST", kWords, ListKindWords()},
      {L"MSG", kWords, MessageKindWords()},
      {L"SPUMODE", kWords, Words(kSpuModes)},
      {L"WINDOWMODE", kWords, Words(kWindowModes)},
      {L"COLORS", kWords, Words(kColors)},
      {L"WINDOWSTYLE", kWords, Words(kWindowStyles)},
      {L"ICONS", kWords, Words(kIcons)},
      {L"WINDOWCOMMANDS", kWords, Words(kWindowCommands)},
      {L"DIALOGCONTROLS", kWords, Words(kDialogControls)},
      {L"DIALOGCOMMAND", kWords, Words(kDialogCommands)},
      {L"VALUE", kWords, Words(kValueCommands)},
      {L"WAVE", kWords, Words(kWaveCommands)},
      {L"TABLE", kWords, Words(kTableCommands)},
      {L"FILE", kWords, Words(kFileCommands)},
      {L"IP", kWords, Words(kIpCommands)},
      {L"INSTANCE", kWords, Words(kInstanceCommands)},
      {L"DDECONV", kWords, Words(kDdeCommands)},
      {L"DDEFORMATS", kWords, Words(kDdeFormats)},
      {L"SWITCH", kWords, Words(kSwitch)},
      {L"SORTDIR", kWords, Words(kSortDirections)},
      {L"DISPLAY", kWords, Words(kDisplayCommands)},
      {L"GRAPHTYPE", kWords, Words(kGraphTypes)},
      {L"GRAPH", kWords, Words(kGraphCommands)},
      {L"XLABELMODE", kWords, Words(kLabelModes)},
      {L"YLABELMODE", kWords, Words(kLabelModes)},
      {L"ZLABELMODE", kWords, Words(kLabelModes)},
      {L"GRIDMODE", kWords, Words(kGridModes)},
      {L"SCALETYPE", kWords, Words(kScaleTypes)},
      {L"CURSORMODE", kWords, Words(kCursorModes)},
      {L"CURSORSTYLE", kWords, Words(kCursorStyles)},
      {L"PLAYCURSORSTYLE", kWords, Words(kPlayCursorStyles)},
      {L"DRAWSTYLE", kWords, Words(kDrawStyles)},
      {L"DRAWSYMBOL", kWords, Words(kDrawSymbols)},
      {L"LINESTYLE", kWords, Words(kLineStyles)},
      {L"FONTS", kFonts, {}},
      {L"DCOM", kWords, Words(kDcomCommands)},
      {L"NAMETYPES", kWords, Words(kNameTypes)},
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

std::span<const wchar_t* const> WindowModeWords() { return Words(kWindowModes); }
std::span<const wchar_t* const> WindowStyleWords() { return Words(kWindowStyles); }

const KeywordTable& WindowModeKeywords() {
  static const KeywordTable table(kWindowModes);
  return table;
}

const KeywordTable& WindowStyleKeywords() {
  static const KeywordTable table(kWindowStyles);
  return table;
}
