/*
 * Turns address text into a frame range, clipped when the file lacks promised bytes.
 */
#include "audio/files/current_soundfile.h"

bool CCurrentSoundfile::ParseRange(std::wstring_view text, SSampleRange& range, int& code) const {
  // Get() must be non-null: Context() dereferences the file.
  const SAddressContext context = Context();
  if (!ParseAddressRange(text, range, code, context)) return false;
  // With 100 frames held, 50..150 becomes 50..100, but 100..150 stays.
  if (m_pFile->GetMissingBytes() > 0 && range.m_nStart < context.m_nLength && range.m_nEnd > context.m_nLength)
    range.m_nEnd = context.m_nLength;
  return true;
}
