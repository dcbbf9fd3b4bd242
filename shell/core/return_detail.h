#pragma once

#include <cstdint>
#include <string>

// A failing command may say why in more words than its code's text ("prepare
// step 1 of atom f failed --> atom CLIP, LIMT is no input of the atom"): EMSG
// then reads those words while RC holds that code. Kept per shell thread, as
// RC and EMSG are read only by the shell whose statements set them.

// From the command, for the code it is about to return.
void SetReturnDetail(int32_t nCode, std::wstring text);
// From the executor as each statement begins: words given by an earlier
// statement go with the next code set.
void BeginReturnDetailStatement();
// From CShell::SetReturnCode: the words stand for this code when this
// statement gave them for it; otherwise they are dropped.
void BindReturnDetail(int32_t nCode);
// The words EMSG reads instead of the text of code nCode; none when there
// are none.
const std::wstring* GetReturnDetail(int32_t nCode);
