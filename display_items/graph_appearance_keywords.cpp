/*
 * Carries out the graph keywords for markers, backgrounds, legend and title by passing the
 * command's arguments to the matching appearance setter, which edits the graph's settings in
 * place.
 */
#include "display_items/graph_appearance_keywords.h"

#include "display_items/display_appearance_args.h"
#include "display_items/graph_command_context.h"
#include "display_items/graph_proxy.h"
#include "graph/graph_settings.h"
#include "shell/items/argument_parsers.h"

namespace {

// The setter is a template argument, so the keywords share one null check: without settings
// nothing is changed.
template <void (*Set)(SGraphAppearance&, std::span<const CommandWord>, bool)>
int32_t Appearance(SGraphCommandContext& c) {
  if (SSPGraphSettings* pSettings = c.m_proxy.GetSettings())
    Set(pSettings->m_appearance, c.Arguments(), c.m_bPrinter);
  return 0;
}

}  // namespace

int32_t SetGraphMarkers(SGraphCommandContext& c) {
  Appearance<SetMarkersAppearance>(c);
  // The switch shows segments and markers together.
  SSPGraphSettings* pSettings = c.m_proxy.GetSettings();
  // Runs after the setter, so an on/off word in the first argument has the last say on whether
  // markers show.
  if (pSettings && c.Argument(0)) ParseOnOff(c.Argument(0)->m_strText, pSettings->m_appearance.m_markers.bShown);
  return 0;
}

int32_t SetGraphBgColors(SGraphCommandContext& c) { return Appearance<SetBackgroundAppearance>(c); }

int32_t SetGraphLegend(SGraphCommandContext& c) { return Appearance<SetLegendAppearance>(c); }

int32_t SetGraphTitle(SGraphCommandContext& c) {
  Appearance<SetTitleAppearance>(c);
  // The title text starts at the fourth argument; with three or fewer only the look changes.
  if (c.Arguments().size() > 3) c.m_proxy.SetTitle(c.Arguments().subspan(3), HasOption(c.m_options, L"S"));
  return 0;
}
