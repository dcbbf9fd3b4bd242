/*
 * Gathers the word lists of many commands under one set of kind names, so that a macro can ask for
 * them by kind. MakeKinds pairs each name with a source and, for kWords, with the words
 * themselves. ConstantKindKeywords is derived from the same vector, so the index it finds for a
 * name is also the position in ConstantKinds. The two window keyword tables at the end reuse lists
 * that are entered there as well. Everything is built on first use and kept until the process
 * ends.
 */
#include "library/commands/constant_lists.h"

#include <vector>

#include "audio/wave/set_wave_command.h"
#include "display_items/axis_labels_from_table.h"
#include "display_items/display_command.h"
#include "display_items/graph_command.h"
#include "display_items/menu_command_words.h"
#include "display_items/new_display_args.h"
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

std::vector<SConstantKind> MakeKinds() {
  using enum EConstantSource;
  // The row order sets the keyword index: LOAD is 0, NEW 1, LIST 2. FONTS, BITMAPS, BUTTONS and
  // COMMANDS have an empty span and a source of their own, so a reader must look at the source
  // before using the words. The spans don't own their words; the lists behind them have to live as
  // long as this vector.
  return {
      {L"LOAD", kWords, SourceKindWords()},
      {L"NEW", kWords, ItemTypeWords()},
      {L"LIST", kWords, ListKindWords()},
      {L"MSG", kWords, MessageKindWords()},
      {L"SPUMODE", kWords, SpuCommands().Words()},
      {L"WINDOWMODE", kWords, WindowModeWords()},
      {L"COLORS", kWords, ColorWords()},
      {L"WINDOWSTYLE", kWords, WindowShowStateWords()},
      {L"ICONS", kWords, DisplayIconWords()},
      {L"WINDOWCOMMANDS", kWords, MenuCommandWords()},
      {L"DIALOGCONTROLS", kWords, MenuControlTypeWords()},
      {L"DIALOGCOMMAND", kWords, MenuControlCommandWords()},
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
      {L"DISPLAY", kWords, DisplayCommandWords()},
      {L"GRAPHTYPE", kWords, GraphPlotKindWords().Words()},
      {L"GRAPH", kWords, GraphCommandWords()},
      {L"XLABELMODE", kWords, AxisSideWords()},  // though the X axis itself reads Off Above Below Both
      {L"YLABELMODE", kWords, AxisSideWords()},
      {L"ZLABELMODE", kWords, AxisSideWords()},
      {L"GRIDMODE", kWords, FrameSideWords()},
      {L"SCALETYPE", kWords, AxisLabelKindWords()},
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
  // Static, since ConstantKinds hands out a span over it. It must not change afterwards, or that
  // span and the keyword indexes would no longer fit.
  static const std::vector<SConstantKind> kKinds = MakeKinds();
  return kKinds;
}

}  // namespace

std::span<const SConstantKind> ConstantKinds() { return Kinds(); }

const KeywordTable& ConstantKindKeywords() {
  // The names are collected once, in the order of Kinds. The vector is static because the table
  // below is given a bare pointer into it.
  static const auto kNames = [] {
    std::vector<const wchar_t*> names;
    for (const SConstantKind& kind : Kinds()) names.push_back(kind.m_pszName);
    // The pointer carries no length, so this null marks the end of the list.
    names.push_back(nullptr);
    return names;
  }();
  // Has to come after kNames: static locals are initialized in the order in which control reaches
  // them.
  static const KeywordTable table(kNames.data());
  return table;
}

// KeywordTable gets a pointer and no count here, so the end of the list has to come from a null
// entry behind the last word.
const KeywordTable& WindowModeKeywords() {
  static const KeywordTable table(WindowModeWords().data());
  return table;
}

// Reads the list that the kind WINDOWSTYLE shows, so a word's index here is its place in that
// list. The same need for a closing null applies.
const KeywordTable& WindowStyleKeywords() {
  static const KeywordTable table(WindowShowStateWords().data());
  return table;
}
