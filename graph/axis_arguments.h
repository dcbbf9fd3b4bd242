#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "shell/language/command_words.h"

// Readers of the axis and frame arguments of graph commands.

// The placement flags of an axis word: for axis 'X' "Off", "Above", "Below",
// "Both" give 0, 1, 4, 5; for 'Y' "Off", "Left", "Right", "Both" give 0, 2,
// 8, 10; for 'Z' the same words give 0, 16, 32, 48. -1 for any other word or
// axis letter.
int ParseAxisPlacement(std::wstring_view text, wchar_t cAxis);
// Off Left Right Both: the placement words of the Y and Z axes.
std::span<const wchar_t* const> AxisSideWords();
// Off X Y Both: the sides of a frame's grid.
std::span<const wchar_t* const> FrameSideWords();

// The axis arguments, -1 for each missing word or one that does not parse:
// [0] X placement of word 0, [1] Y placement of word 1, [2] colour index of
// word 3, [3] X placement of word 4, [4] Y placement of word 5, [5] colour
// index of word 7, [6] and [7] on/off indexes of words 8 and 9, [8] and [9]
// the integers of words 10 and 11. Words 2 and 6 are not read.
void ParseAxisArguments(std::span<const CommandWord> words, std::array<int32_t, 10>& values);

// The frame arguments: [0] X placement of word 0, [1] Y placement of word 1,
// [2] colour index of word 2, [3] index of word 3 in "Off", "X", "Y", "Both",
// [4] colour index of word 4 (each -1 when missing or not recognised); [5]
// and [6] the integers of words 5 and 6 when within 0 .. 32, else -1; [7]
// and [8] the integers of words 7 and 8, 0 when missing or not integers.
void ParseFrameArguments(std::span<const CommandWord> words, std::array<int32_t, 9>& values);
