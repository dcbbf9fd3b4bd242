#pragma once

#include <string_view>

#include "display_items/font_record.h"

// Reads "name:size:flags": the name of a font family, or its index in the
// installed font families; the size in points (the record's height is ten
// times it); flag letters B (bold), M (medium, also drawn bold), N (normal),
// I (italic), U (underline) in either case. Trailing fields may be left out.
// A size that is no integer reads as 0. False when the name is empty, holds
// * or ?, or is an index outside the list.
bool ParseFontDescription(std::wstring_view description, SFontRecord& font);
