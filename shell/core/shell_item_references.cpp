#include "shell/core/item_name.h"
#include "shell/core/shell.h"
#include "shell/language/macro_markers.h"

namespace {

constexpr std::wstring_view kReferenceNameChars = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789#";

std::wstring Trim(std::wstring text) {
  size_t nFirst = text.find_first_not_of(L" \t");
  if (nFirst == std::wstring::npos) return {};
  size_t nLast = text.find_last_not_of(L" \t");
  return text.substr(nFirst, nLast - nFirst + 1);
}

// The arguments of the bracket list opening at nOpen; the position after
// its closing bracket, or npos for a missing bracket or too many arguments.
size_t SplitBracketArguments(std::wstring_view text, size_t nOpen, std::vector<std::wstring_view>& args) {
  int nLevel = 0;
  size_t nStart = nOpen + 1;
  for (size_t i = nStart; i < text.size(); ++i) {
    wchar_t c = text[i];
    if (c == kMarkerOpenBracket) {
      ++nLevel;
    } else if (c == kMarkerCloseBracket && nLevel > 0) {
      --nLevel;
    } else if ((c == kMarkerCloseBracket || c == L',') && nLevel == 0) {
      args.push_back(text.substr(nStart, i - nStart));
      if (args.size() > static_cast<size_t>(CShell::kMaxReferenceArgs)) return std::wstring_view::npos;
      if (c == kMarkerCloseBracket) return i + 1;
      nStart = i + 1;
    }
  }
  return std::wstring_view::npos;
}

}  // namespace

size_t CShell::ParseBracketArgs(std::wstring_view text, size_t nOpen, std::vector<std::wstring>& args) {
  std::vector<std::wstring_view> raw;
  size_t nAfter = SplitBracketArguments(text, nOpen, raw);
  if (nAfter == std::wstring_view::npos) return nAfter;
  for (std::wstring_view arg : raw) {
    std::wstring expanded;
    ExpandItemReferences(arg, expanded, false);
    expanded = Trim(std::move(expanded));
    args.push_back(expanded.empty() ? L"*" : expanded);
  }
  return nAfter;
}

void CShell::ExpandItemReferences(std::wstring_view text, std::wstring& result, bool bFirstBracket) {
  const size_t nBase = result.size();
  // A target keeps its brackets as markers, for the assignment reads its
  // element from them. Elsewhere a bracket that refers to no item is the
  // character the user wrote: the text goes on to a command's data.
  const bool bKeepMarkers = bFirstBracket;
  auto parseArguments = [&](size_t nOpen, std::vector<std::wstring>& args) { return ParseBracketArgs(text, nOpen, args); };

  // A reference's name is read from the text as written: what an earlier
  // reference expanded to never lends it characters.
  size_t nWritten = nBase;
  size_t i = 0;
  while (i < text.size()) {
    wchar_t c = text[i];
    if (c == kMarkerTilde) {
      size_t nStart = i + 1;
      size_t nEnd = nStart + FindNameEnd(text.substr(nStart));
      std::wstring_view name = text.substr(nStart, nEnd - nStart);
      if (nEnd >= text.size() || text[nEnd] != kMarkerOpenBracket) {
        ItemValueText(name, result);
        i = nEnd;
      } else if (nEnd + 1 < text.size() && text[nEnd + 1] == kMarkerCloseBracket) {
        ItemCountText(name, result);
        i = nEnd + 2;
      } else {
        std::vector<std::wstring> args;
        i = parseArguments(nEnd, args);
        if (i == std::wstring_view::npos) return;
        GetItemAttribute(name, args, result);
      }
      nWritten = result.size();
      continue;
    }
    if (c != kMarkerOpenBracket) {
      result += c == kMarkerCloseBracket && !bKeepMarkers ? L']' : c;
      ++i;
      continue;
    }
    if (bFirstBracket) {
      bFirstBracket = false;
      result += c;
      ++i;
      continue;
    }
    size_t nName = result.size();
    while (nName > nWritten && kReferenceNameChars.find(result[nName - 1]) != std::wstring_view::npos) --nName;
    if (nName == result.size()) {
      result += bKeepMarkers ? c : L'[';
      ++i;
      continue;
    }
    std::wstring name = result.substr(nName);
    result.erase(nName);
    if (i + 1 < text.size() && text[i + 1] == kMarkerCloseBracket) {
      ItemCountText(name, result);
      i += 2;
      nWritten = result.size();
      continue;
    }
    std::vector<std::wstring> args;
    i = parseArguments(i, args);
    if (i == std::wstring_view::npos) return;
    if (args.size() == 1 && args[0] == L"?")
      ItemValueText(name, result);
    else
      GetItemAttribute(name, args, result);
    nWritten = result.size();
  }
}
