#pragma once

#include <span>

struct CommandWord;
struct SGraphAppearance;

// The appearance keywords of the DISPLAY and GRAPH commands: each argument
// sets its field of a display's appearance block or of a graph settings
// copy's; a missing argument, "*" or one that does not parse leaves its
// field. With bPrinter a colour sets the printer colour of its pair. The
// arguments are the words after the keyword.
void SetAxisAppearance(SGraphAppearance& look, std::span<const CommandWord> args, bool bPrinter);
void SetFrameAppearance(SGraphAppearance& look, std::span<const CommandWord> args, bool bPrinter);
void SetMarkersAppearance(SGraphAppearance& look, std::span<const CommandWord> args, bool bPrinter);
void SetBackgroundAppearance(SGraphAppearance& look, std::span<const CommandWord> args, bool bPrinter);
void SetLegendAppearance(SGraphAppearance& look, std::span<const CommandWord> args, bool bPrinter);
void SetTitleAppearance(SGraphAppearance& look, std::span<const CommandWord> args, bool bPrinter);
