#include "display_items/graph_input_keywords.h"

#include <algorithm>

#include "display_items/graph_command_context.h"
#include "display_items/graph_proxy.h"
#include "graph/function_params.h"
#include "graph/graph_settings.h"
#include "graph/graph_word_lists.h"
#include "items/file/shell_file.h"
#include "items/table/shell_table.h"
#include "shell/core/shell.h"
#include "shell/items/argument_parsers.h"
#include "shell/items/item_lock_guard.h"
#include "shell/values/number_parser.h"
#include "shell/values/sp_in.h"

namespace {

constexpr size_t kFirstPlotWord = 6;
constexpr int32_t kMaxView = 8;
constexpr int32_t kMinPaletteColors = 2;

// The plot parameters p0, p1, ... of one Y command, read in order.
class CPlotWords {
 public:
  explicit CPlotWords(const SGraphCommandContext& c) : m_c(c) {}
  // Parameter n, or null when the statement ends before it.
  const std::wstring* At(size_t n) const {
    const size_t nWord = kFirstPlotWord + n;
    return nWord < m_c.m_words.size() ? &m_c.m_words[nWord].m_strText : nullptr;
  }

  void Color(size_t n, platform::Color& screen, platform::Color& printer) const {
    ColorRef color = 0;
    if (const std::wstring* p = At(n); p && ParseColor(*p, color)) (m_c.m_bPrinter ? printer : screen) = color;
  }
  // An integer above 1 (counts and depths).
  void Count(size_t n, int32_t& field) const {
    int32_t value = 0;
    if (const std::wstring* p = At(n); p && ParseInteger(*p, value) && value > 1) field = value;
  }
  void PenStyle(size_t n, platform::Pen& pen) const {
    if (const std::wstring* p = At(n)) {
      const int32_t nStyle = GraphPenStyleWords().Find(*p);
      if (nStyle >= 0) pen.style = nStyle;
    }
  }
  // 0..4 give the widths 1..5.
  void PenWidth(size_t n, platform::Pen& pen) const {
    int32_t value = 0;
    if (const std::wstring* p = At(n); p && ParseInteger(*p, value) && value >= 0 && value <= 4) pen.width = value + 1;
  }
  // The whole style (which clears the symbol); with /F also the gap value and its bit.
  void LineStyle(size_t n, int32_t nType, int32_t& style, double* pGapValue) const {
    const std::wstring* p = At(n);
    const int32_t nWord = p ? GraphLineStyleWords().Find(*p) : -1;
    if (nWord < 0) return;
    style = LineStyleValue(nWord, nType);
    const OptionEntry* pGap = FindOption(m_c.m_options, L"F");
    if (pGapValue && pGap) {
      double value = 0.0;
      *pGapValue = ParseNumber(pGap->m_strValue, value) ? value : 0.0;
      style |= 4;
    }
  }
  // The symbol above the low three bits of the style.
  void Symbol(size_t n, int32_t& style) const {
    const std::wstring* p = At(n);
    const int32_t nSymbol = p ? GraphSymbolWords().Find(*p) : -1;
    if (nSymbol >= 0) style = (style & 7) | nSymbol * 8;
  }

 private:
  const SGraphCommandContext& m_c;
};

// A TABLE item with named fields "R", "G", "B" and 2 to 256 entries: its
// colours (cells that are no integers count 0, clamped to 0..255) into the
// screen or printer table, whose count becomes the entry count.
void ReadPalette(const SGraphCommandContext& c, const std::wstring& name, SSPSpectrogramParams& params) {
  CShellTable* pTable = c.m_shell.FindItemOf<CShellTable>(name);
  if (!pTable || !pTable->IsExtended()) return;
  CItemLockGuard lock(&c.m_shell, pTable);
  const int32_t nEntries = pTable->GetEntryCount();
  if (nEntries < kMinPaletteColors || nEntries > SSPSpectrogramParams::kMaxColors) return;
  const int32_t rgbFields[3] = {pTable->FindField(L"R"), pTable->FindField(L"G"), pTable->FindField(L"B")};
  auto& colors = c.m_bPrinter ? params.m_crPrintColors : params.m_crColors;
  int32_t nRow = -1;
  for (int32_t nEntry = 0; nEntry < nEntries && pTable->NextEntry(nRow); ++nEntry) {
    int32_t rgb[3] = {0, 0, 0};
    for (size_t i = 0; i < 3; ++i) {
      std::wstring text;
      int32_t value = 0;
      if (rgbFields[i] >= 0 && pTable->GetCellText(nRow, rgbFields[i], text) && ParseInteger(text, value))
        rgb[i] = std::clamp(value, 0, 255);
    }
    colors[static_cast<size_t>(nEntry)] = platform::Rgb(rgb[0], rgb[1], rgb[2]);
  }
  (c.m_bPrinter ? params.m_nPrintColors : params.m_nColors) = nEntries;
}

void SetXYParameters(const CPlotWords& p, SSPXYFunctionParams& r) {
  p.Color(0, r.m_lpPen.color, r.m_crPrint);
  p.LineStyle(1, kXYPlot, r.m_nStyle, &r.m_dGapValue);
  p.PenStyle(2, r.m_lpPen);
  p.PenWidth(3, r.m_lpPen);
  p.Symbol(4, r.m_nStyle);
}

void SetParameterTrackParameters(const CPlotWords& p, SSPParamFunctionParams& r) {
  p.Count(0, r.m_nCount);
  p.Color(1, r.m_lpPen.color, r.m_crPrint);
  p.LineStyle(2, kParamPlot, r.m_nStyle, &r.m_dGapValue);
  p.PenStyle(3, r.m_lpPen);
  p.PenWidth(4, r.m_lpPen);
  p.Symbol(5, r.m_nStyle);
}

void SetSpectrogramParameters(const SGraphCommandContext& c, const CPlotWords& p, SSPGraphSettings& s,
                              SSPSpectrogramParams& r) {
  p.Count(0, r.m_nCount);
  double dMin = 0.0, dMax = 0.0;
  if (p.At(2) && ParseNumber(*p.At(1), dMin) && ParseNumber(*p.At(2), dMax) && dMin < dMax) {
    s.m_zRange.dMin = dMin;
    s.m_zRange.dMax = dMax;
    s.SetVisibleRange(2, {dMin, dMax});
  }
  if (p.At(3)) ReadPalette(c, *p.At(3), r);
}

void SetWaveformParameters(const CPlotWords& p, SSPWaveFunctionParams& r) {
  p.Count(0, r.m_nCount);
  p.Color(1, r.m_crColor, r.m_crPrint);
  p.LineStyle(2, kWavePlot, r.m_nDrawMode, nullptr);
  if (const std::wstring* pWrap = p.At(3)) {
    const int32_t nWrap = FindOnOffIndex(*pWrap);
    if (nWrap >= 0) r.m_bWrap = nWrap != 0;
  }
}

void SetWaterfallParameters(const CPlotWords& p, SSPWaterfallParams& r) {
  p.Count(0, r.m_nCount);
  p.Count(1, r.m_nDepth);
  p.Color(2, r.m_lpPen.color, r.m_crPenPrint);
  p.Color(3, r.m_crSecond, r.m_crSecondPrint);
  p.PenStyle(4, r.m_lpPen);
  p.PenWidth(5, r.m_lpPen);
}

void SetPlotParameters(const SGraphCommandContext& c, SSPGraphSettings& s, SSPFunctionParams& params) {
  const CPlotWords p(c);
  switch (params.GetType()) {
    case kXYPlot: SetXYParameters(p, static_cast<SSPXYFunctionParams&>(params)); break;
    case kParamPlot: SetParameterTrackParameters(p, static_cast<SSPParamFunctionParams&>(params)); break;
    case kSpectrogramPlot: SetSpectrogramParameters(c, p, s, static_cast<SSPSpectrogramParams&>(params)); break;
    case kWavePlot: SetWaveformParameters(p, static_cast<SSPWaveFunctionParams&>(params)); break;
    case kWaterfallPlot: SetWaterfallParameters(p, static_cast<SSPWaterfallParams&>(params)); break;
    default: return;
  }
  if (HasOption(c.m_options, L"R")) params.m_bActive = true;
  if (params.GetType() == kSpectrogramPlot || params.GetType() == kWaterfallPlot) s.m_bZUsed = true;
}

// Connects the input; the graph then reads what the source holds already.
int32_t ConnectInput(CSPIn& port, CSPOut& output) {
  if (!port.Connect(&output)) return rc::kSetDataFailed;
  port.NotifyNewData();
  return 0;
}

// Word 3 of Y: "*" keeps the connection; an output is connected; a binary
// vector FILE item is recorded for the data set; a TABLE item is accepted.
int32_t SetSource(SGraphCommandContext& c, CSPIn& port, SSPFunctionParams& params) {
  const std::wstring& source = c.m_words[3].m_strText;
  if (source == L"*") return 0;
  if (CSPOut* pOutput = c.m_shell.FindOutPortByName(source, nullptr)) return ConnectInput(port, *pOutput);
  if (CShellFile* pFile = c.m_shell.FindItemOf<CShellFile>(source); pFile && pFile->GetType() == CShellFile::kGdx) {
    params.m_pItem = CItemShare(pFile);
    params.m_bItemChanged = true;
    return 0;
  }
  if (c.m_shell.FindItemOf<CShellTable>(source)) return 0;
  return rc::kFourthArgumentInvalid;
}

}  // namespace

int32_t SetGraphX(SGraphCommandContext& c) {
  CSPIn* pPort = c.m_proxy.GetXInput();
  if (!pPort) return rc::kNoInput;
  if (c.m_words.size() < 3) return pPort->Disconnect() ? 0 : rc::kSetDataFailed;
  CSPOut* pOutput = c.m_shell.FindOutPortByName(c.m_words[2].m_strText, nullptr);
  if (!pOutput) return rc::kThirdArgumentInvalid;
  return ConnectInput(*pPort, *pOutput);
}

// Y index [source [kind [view [plot parameters ...]]]]; the table asks for the index.
int32_t SetGraphY(SGraphCommandContext& c) {
  int32_t nIndex = 0;
  int nParseCode = 0;
  if (!ParseInteger(c.m_words[2].m_strText, nIndex, &nParseCode))
    return nParseCode != 0 ? nParseCode : rc::kThirdArgumentInvalid;
  if (nIndex < 0) return rc::kThirdArgumentInvalid;
  if (nIndex >= c.m_proxy.GetYInputCount()) return rc::kNoSuchInputHere;
  SSPFunctionParams* pParams = c.m_proxy.GetYFunctionParams(nIndex);
  if (!pParams) {
    if (c.m_words.size() < 5) return rc::kTooFewArguments;
    const int32_t nType = FindPlotType(c.m_words[4].m_strText);
    if (nType < 0) return rc::kFifthArgumentInvalid;
    if (!c.m_proxy.CreatePlot(nIndex, nType)) return rc::kSetFunctionFailed;
    pParams = c.m_proxy.GetYFunctionParams(nIndex);
    if (!pParams) return rc::kSetFunctionFailed;
  }
  CSPIn* pPort = c.m_proxy.GetYInput(nIndex);
  if (!pPort) return rc::kNoInput;
  if (c.m_words.size() == 3) {
    // Only the index: the input lets go of its source, and nothing is applied.
    c.m_bKeepPending = true;
    return pPort->Disconnect() ? 0 : rc::kSetDataFailed;
  }
  if (const int32_t nCode = SetSource(c, *pPort, *pParams)) return nCode;
  int32_t nView = 0;
  if (c.m_words.size() > 5 && ParseInteger(c.m_words[5].m_strText, nView))
    pParams->m_nView = nView >= 1 && nView <= kMaxView ? nView : 0;
  SSPGraphSettings* pSettings = c.m_proxy.GetSettings();
  if (pSettings && c.m_words.size() > kFirstPlotWord) SetPlotParameters(c, *pSettings, *pParams);
  return 0;
}
