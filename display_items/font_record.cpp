/*
 * Resets the record before filling it, so nothing of its old content remains; faceName must
 * therefore not point into the record's own name.
 */
#include "display_items/font_record.h"

void MakeLogFont(SFontRecord& font, int32_t nHeight, std::wstring_view faceName, bool bBold, bool bItalic,
                 bool bUnderline) {
  font = SFontRecord();
  font.m_nHeight = nHeight;
  font.m_strFaceName = std::wstring(faceName.substr(0, SFontRecord::kMaxFaceName));
  font.m_nWeight = bBold ? SFontRecord::kWeightBold : SFontRecord::kWeightNormal;
  font.m_bItalic = bItalic;
  font.m_bUnderline = bUnderline;
}
