/*
 * Converts macro text from typed characters to marker characters and back. Both directions make
 * one pass into a new string and then replace the caller's text with it.
 */
#include "shell/language/macro_markers.h"

#include <vector>

void EncodeSpecialChars(std::wstring& text, bool bQuotesOnly) {
  std::wstring out;
  out.reserve(text.size());
  // Parentheses count only inside inline commands: each $( saves the
  // enclosing level's depth and starts its own at 0.
  std::vector<int> savedDepths;
  int nDepth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    // Tested before anything else and in both modes, so an escaped character never becomes a
    // marker: `$ leaves a plain $.
    if (c == L'`') {
      if (i + 1 < text.size()) out += text[++i];
      continue;
    }
    if (bQuotesOnly) {
      out += c == L'\'' ? kMarkerQuote : c;
      continue;
    }
    switch (c) {
      case L'\'': out += kMarkerQuote; break;
      case L'~': out += kMarkerTilde; break;
      case L'[': out += kMarkerOpenBracket; break;
      case L']': out += kMarkerCloseBracket; break;
      case L'$':
        if (i + 1 < text.size() && text[i + 1] == L'(') {
          out += kMarkerInlineOpen;
          ++i;
          savedDepths.push_back(nDepth);
          nDepth = 0;
        } else {
          out += kMarkerVariable;
        }
        break;
      case L'(':
        if (!savedDepths.empty()) ++nDepth;
        out += c;
        break;
      case L')':
        // Only a parenthesis at depth 0 closes the inline command. In $(f(a)) the first ) lowers
        // the depth from 1 to 0 and stays text, and the second becomes kMarkerInlineClose.
        if (!savedDepths.empty() && nDepth == 0) {
          out += kMarkerInlineClose;
          nDepth = savedDepths.back();
          savedDepths.pop_back();
        } else {
          if (!savedDepths.empty()) --nDepth;
          out += c;
        }
        break;
      default: out += c; break;
    }
  }
  text = std::move(out);
}

// Not an exact inverse: backquotes are gone after encoding, so an escaped apostrophe comes back
// bare and would become a marker if the text were encoded again.
void DecodeSpecialChars(std::wstring& text) {
  std::wstring out;
  out.reserve(text.size());
  for (wchar_t c : text) {
    switch (c) {
      case kMarkerQuote: out += L'\''; break;
      case kMarkerTilde: out += L'~'; break;
      case kMarkerOpenBracket: out += L'['; break;
      case kMarkerCloseBracket: out += L']'; break;
      case kMarkerVariable: out += L'$'; break;
      case kMarkerInlineOpen: out += L"$("; break;
      case kMarkerInlineClose: out += L')'; break;
      default: out += c; break;
    }
  }
  text = std::move(out);
}
