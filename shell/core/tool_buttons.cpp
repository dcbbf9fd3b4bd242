/*
 * Holds two fixed tables of button names and tooltips and finds entries in them by id, position or
 * leading part of the name. An id is its table's base plus the entry's position, so no id is
 * stored. Look-ups by id try both tables, while those by position or text stay in the set the
 * caller picks and share Report for their results.
 */
#include "shell/core/tool_buttons.h"

#include <iterator>
#include <span>

#include "shell/core/key_compare.h"
#include "shell/values/number_parser.h"

namespace {

// The pointers go to string literals, which last as long as the program. An entry's place decides
// its id: one inserted in the middle of a table would renumber all that follow.
struct SButtonText {
  const wchar_t* m_pszName;
  const wchar_t* m_pszTooltip;
};

// In id order from kToolButtonBase.
const SButtonText kToolButtons[] = {
    {L"play", L"play from cursor"},
    {L"ffwd", L"forward wind"},
    {L"stop", L"stop playback"},
    {L"rw", L"rewind"},
    {L"playAll", L"play all"},
    {L"Dataset", L"Dataset"},
    {L"Save", L"Save"},
    {L"Open", L"Open"},
    {L"New", L"New"},
    {L"Cut", L"Cut"},
    {L"Copy", L"Copy"},
    {L"Paste", L"Paste"},
    {L"Print", L"Print"},
    {L"Find", L"Find"},
    {L"ScriptEdit", L"Edit script"},
    {L"ScriptTest", L"Test script"},
    {L"ScriptRun", L"Run script"},
    {L"Run", L"Run"},
    {L"Setup", L"Setup"},
    {L"Next", L"Next"},
    {L"Refresh", L"Refresh"},
    {L"PlaySound", L"Play"},
    {L"StopSound", L"Stop"},
    {L"RecordSound", L"Record"},
    {L"ForwardToEnd", L"Forward To End"},
    {L"Fast Forward", L"Fast Forward"},
    {L"Rewind", L"Rewind"},
    {L"RewindToStart", L"Rewind To Start"},
    {L"Forward", L"Forward"},
    {L"Previous", L"Previous"},
    {L"PauseSound", L"Pause"},
    {L"Attribute", L"Attribute"},
    {L"Edit", L"Edit"},
    {L"Toolbox", L"Toolbox"},
    {L"DEDIV_Play", L"play"},
    {L"DEDIV_PlayCursor2Right", L"play signal after right cursor"},
    {L"DEDIV_PlayLeft2Cursor", L"play signal befor left cursor"},
    {L"DEDIV_PlaySelected", L"play selected signal"},
    {L"DEDIV_PlayViewed", L"play selected signal"},
    {L"DEDIV_Zoom", L"zoom"},
    {L"DEDIV_ZoomInLCursor", L"zoom in around left cursor"},
    {L"DEDIV_ZoomInRCursor", L"zoom in around right cursor"},
    {L"DEDIV_ZoomInCursors", L"zoom in cursor range"},
    {L"DEDIV_ZoomOutLCursor", L"zoom out around left cursor"},
    {L"DEDIV_ZoomOutRCursor", L"zoom out around right cursor"},
    {L"DEDIV_ZoomOutCursors", L"zoom out cursor range"},
    {L"DEDIV_ZoomCursors", L"zoom between cursors"},
    {L"DEDIV_ZoomReset", L"reset zoom"},
    {L"DEDIV_LScroll", L"scroll to left"},
    {L"DEDIV_RScroll", L"scroll to right"},
    {L"DEDIV_View2nd", L"show in 2nd view"},
    {L"DEDIV_ViewAll", L"view all"},
    {L"DEDIV_Cursors", L"cursor control"},
    {L"DEDIV_Enter", L"create segment"},
    {L"DEDIV_Cursors2Segment", L"set cursors to segment"},
    {L"DEDIV_Segment2Cursors", L"set segment to cursors"},
    {L"DEDIV_LCursorFlip", L"flip left cursor around right"},
    {L"DEDIV_RCursorFlip", L"flip right cursor around left"},
    {L"DEDIV_LCursorLeft1", L"move left cursor left"},
    {L"DEDIV_LCursorLeft2", L"move left cursor left (fast)"},
    {L"DEDIV_LCursorRight1", L"move left cursor right"},
    {L"DEDIV_LCursorRight2", L"move left cursor right (fast)"},
    {L"DEDIV_RCursorLeft1", L"move right cursor left"},
    {L"DEDIV_RCursorLeft2", L"move right cursor left (fast)"},
    {L"DEDIV_RCursorRight1", L"move right cursor right"},
    {L"DEDIV_RCursorRight2", L"move right cursor right (fast)"},
};

// In id order from kPictureButtonBase.
const SButtonText kPictureButtons[] = {
    {L"LogoVELM", L"VELM"}, {L"LogoZEQ", L"Zeq"}, {L"Okay", L"Okay"},
    {L"Warning", L"Warning"}, {L"Error", L"Error"}, {L"PPMScale", L"[dB]"},
};

std::span<const SButtonText> Set(bool bSet1) { return bSet1 ? std::span<const SButtonText>(kToolButtons) : std::span<const SButtonText>(kPictureButtons); }
uint32_t Base(bool bSet1) { return bSet1 ? kToolButtonBase : kPictureButtonBase; }

// Turns an id into an offset within each set in turn. For 4026 the offset is 25, the entry "Fast
// Forward"; 4206 is far past the end of set 1 but has offset 5 in set 2, "PPMScale". The ranges
// must not overlap, or set 1 would hide ids of set 2.
const SButtonText* Lookup(uint32_t nId) {
  for (bool bSet1 : {true, false}) {
    const auto set = Set(bSet1);
    // The base is compared first because the difference is unsigned and would wrap for a smaller
    // id.
    if (nId >= Base(bSet1) && nId - Base(bSet1) < set.size()) return &set[nId - Base(bSet1)];
  }
  return nullptr;
}

// The position must already be within the set. A null output pointer means that the caller does
// not want that part.
bool Report(bool bSet1, size_t n, uint32_t* pId, std::wstring* pName, std::wstring* pTooltip) {
  const SButtonText& button = Set(bSet1)[n];
  if (pId) *pId = Base(bSet1) + static_cast<uint32_t>(n);
  if (pName) *pName = button.m_pszName;
  if (pTooltip) *pTooltip = button.m_pszTooltip;
  return true;
}

}  // namespace

// For an unknown id only the loaded flag changes; name and tooltip keep what the record held
// before.
bool LoadResourceFields(ToolButtonRecord& record) {
  const SButtonText* pButton = Lookup(record.m_nId);
  record.m_bLoaded = pButton != nullptr;
  if (pButton) {
    record.m_strName = pButton->m_pszName;
    record.m_strTooltip = pButton->m_pszTooltip;
  }
  return record.m_bLoaded;
}

bool GetToolButtonByIndex(int32_t n, bool bSet1, uint32_t* pId, std::wstring* pName, std::wstring* pTooltip) {
  // The sign is tested before the cast, which would turn a negative position into a huge one. On
  // failure the outputs are not written.
  if (n < 0 || static_cast<size_t>(n) >= Set(bSet1).size()) return false;
  return Report(bSet1, static_cast<size_t>(n), pId, pName, pTooltip);
}

bool FindToolButton(std::wstring_view text, bool bSet1, uint32_t* pId, std::wstring* pName, std::wstring* pTooltip) {
  int32_t n = 0;
  // A number is always taken as a position: "2" in set 2 gives the third picture, id 4203. One out
  // of range fails at once and is not tried as a name.
  if (ParseInteger(text, n)) return GetToolButtonByIndex(n, bSet1, pId, pName, pTooltip);
  // An empty text begins every name and would otherwise match the first button.
  if (text.empty()) return false;
  const auto set = Set(bSet1);
  // Table order decides between several matches, even against an exact name: "forward" finds
  // ForwardToEnd at position 24 before Forward at 28.
  for (size_t i = 0; i < set.size(); ++i) {
    const std::wstring_view name = set[i].m_pszName;
    // The length test keeps the comparison within the name. It also passes over DEDIV_Zoom for
    // "dediv_zoomin", so that the search goes on to DEDIV_ZoomInLCursor.
    if (name.size() >= text.size() && CompareNoCase(name.data(), text.data(), text.size()) == 0)
      return Report(bSet1, i, pId, pName, pTooltip);
  }
  return false;
}

// Ids of both sets are accepted, so 4203 appends "Okay". When no button is found, the text stays
// as it was.
bool AppendToolButtonName(uint32_t nId, std::wstring& out) {
  const SButtonText* pButton = nId >= kToolButtonBase ? Lookup(nId) : nullptr;
  if (pButton) out += pButton->m_pszName;
  return pButton != nullptr;
}
