#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A font request as the graph and display code takes it.
struct SFontRecord {
  static constexpr size_t kMaxFaceName = 32;
  static constexpr uint8_t kDefaultCharset = 1;
  static constexpr int32_t kWeightNormal = 400;
  static constexpr int32_t kWeightBold = 700;

  int32_t m_nHeight = 0;
  std::wstring m_strFaceName;  // at most kMaxFaceName characters
  int32_t m_nWeight = kWeightNormal;
  bool m_bItalic = false;
  bool m_bUnderline = false;
  uint8_t m_nCharset = kDefaultCharset;
};

// Fills the record: the face name cut to its limit, weight 700 when bold
// else 400, the default character set.
void MakeLogFont(SFontRecord& font, int32_t nHeight, std::wstring_view faceName, bool bBold, bool bItalic,
                 bool bUnderline);
