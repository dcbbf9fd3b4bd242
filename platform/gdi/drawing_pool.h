#pragma once

#include <string>

namespace platform {

// Qt's raster engine hands a large fill, and its image code a large scaling
// or conversion, in parts to the threads of Qt's global pool and waits for
// them. A pool thread the system refuses later never runs its part, and the
// drawing waits for good. So the pool's threads all start here, once, and
// stay for the program's life: no drawing needs a new thread after this.
// Call once the application object is built, before anything draws.
// False where one could not start, with the system's reason in `why`; the
// pool then counts a thread that never ran and would wait for it when the
// process ends, so the caller ends with _exit.
bool KeepDrawingPoolThreads(std::wstring& why);

}  // namespace platform
