#pragma once

// Letter case of LOWER and UPPER, the same in every process locale: ASCII,
// Latin-1, Latin Extended-A, basic Greek and basic Cyrillic letters change;
// everything else (digits, signs, letters without a single-character
// counterpart such as the sharp s) stays.
wchar_t ToLowerChar(wchar_t c);
wchar_t ToUpperChar(wchar_t c);
