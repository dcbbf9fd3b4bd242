/*
 * Singles out EFBIG first, since ErrnoToRC handles only the remaining errors.
 */
#include "audio/files/sound_file_error.h"

#include <cerrno>

#include "shell/core/return_codes.h"

int32_t SoundFileErrorRC(int error, int32_t defaultCode) {
  return error == EFBIG ? rc::kFileTooLarge : ErrnoToRC(error, false, defaultCode);
}
