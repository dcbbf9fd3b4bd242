#pragma once

#include <span>

struct CommandWord;
struct SDisplayAppearance;
class SSPGraphSettings;

// The appearance keywords of the DISPLAY and GRAPH commands: each argument
// sets its field of the appearance or settings copy; a missing argument, "*" or one that does not
// parse leaves its field. With bPrinter a colour sets the printer colour of
// its pair. The arguments are the words after the keyword.
void SetAxisAppearance(SDisplayAppearance& look, std::span<const CommandWord> args, bool bPrinter);
void SetFrameAppearance(SDisplayAppearance& look, std::span<const CommandWord> args, bool bPrinter);
void SetMarkersAppearance(SDisplayAppearance& look, std::span<const CommandWord> args, bool bPrinter);
void SetBackgroundAppearance(SDisplayAppearance& look, std::span<const CommandWord> args, bool bPrinter);
void SetLegendAppearance(SDisplayAppearance& look, std::span<const CommandWord> args, bool bPrinter);
void SetTitleAppearance(SDisplayAppearance& look, std::span<const CommandWord> args, bool bPrinter);

void SetAxisAppearance(SSPGraphSettings& look, std::span<const CommandWord> args, bool bPrinter);
void SetFrameAppearance(SSPGraphSettings& look, std::span<const CommandWord> args, bool bPrinter);
void SetMarkersAppearance(SSPGraphSettings& look, std::span<const CommandWord> args, bool bPrinter);
void SetBackgroundAppearance(SSPGraphSettings& look, std::span<const CommandWord> args, bool bPrinter);
void SetLegendAppearance(SSPGraphSettings& look, std::span<const CommandWord> args, bool bPrinter);
void SetTitleAppearance(SSPGraphSettings& look, std::span<const CommandWord> args, bool bPrinter);
