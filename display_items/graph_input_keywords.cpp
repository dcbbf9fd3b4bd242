/*
 * Carries out the X and Y keywords of a graph command: it connects or disconnects inputs, creates
 * the plot of a Y input when there is none yet, and fills in that plot's parameters. A Y command
 * works from left to right through index, kind, source and view, and an error in one of these ends
 * it with a return code, leaving earlier steps in effect. The plot parameters come last and are
 * lenient: a word that is missing or not understood leaves its field as it was. The kind of plot
 * decides which parameter goes where and reads them through the small word reader defined here.
 */
#include "display_items/graph_input_keywords.h"

#include <algorithm>
#include <string>

#include "display_items/graph_command_context.h"
#include "display_items/graph_proxy.h"
#include "graph/function_params.h"
#include "graph/graph_settings.h"
#include "graph/graph_word_lists.h"
#include "graph/plot_kind.h"
#include "items/file/shell_file.h"
#include "items/table/shell_table.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/items/argument_parsers.h"
#include "shell/items/item_lock_guard.h"
#include "shell/values/number_parser.h"
#include "shell/values/sp_in.h"

namespace {

// Words 0 to 5 are the graph, the keyword, the index, the source, the kind and the view, so
// parameter p0 is word 6.
constexpr size_t kFirstPlotWord = 6;
constexpr int32_t kMaxView = 8;
constexpr int32_t kMinPaletteColors = 2;

// The plot parameters p0, p1, ... of one Y command, read in order.
class CPlotWords final : public IPlotWords {
 public:
  // Keeps a reference to the context, so the reader must not outlive the command being handled.
  explicit CPlotWords(const SGraphCommandContext& c) : m_c(c) {}
  // Null past the last word. The readers below take that as "not given" and leave the caller's
  // value alone.
  const std::wstring* At(size_t n) const override {
    const size_t nWord = kFirstPlotWord + n;
    return nWord < m_c.m_words.size() ? &m_c.m_words[nWord].m_strText : nullptr;
  }
  // Writes just one of the two colours: the printer's when the command is for the printer, else
  // the screen's.
  void Color(size_t n, platform::Color& screen, platform::Color& printer) const override {
    ColorRef color = 0;
    if (const std::wstring* p = At(n); p && ParseColor(*p, color)) (m_c.m_bPrinter ? printer : screen) = color;
  }
  // Numbers below 2 are ignored like text that is no integer, so the field keeps its earlier
  // count.
  void Count(size_t n, int32_t& field) const override {
    int32_t value = 0;
    if (const std::wstring* p = At(n); p && ParseInteger(*p, value) && value > 1) field = value;
  }
  // The position in the word list is itself the stored pen style, so the order of that list
  // matters.
  void PenStyle(size_t n, platform::Pen& pen) const override {
    if (const std::wstring* p = At(n)) {
      const int32_t nStyle = GraphPenStyleWords().Find(*p);
      if (nStyle >= 0) pen.style = nStyle;
    }
  }
  // Widths 0 to 4 are stored one higher, as 1 to 5: the word "0" gives a pen of width 1. Others
  // are ignored.
  void PenWidth(size_t n, platform::Pen& pen) const override {
    int32_t value = 0;
    if (const std::wstring* p = At(n); p && ParseInteger(*p, value) && value >= 0 && value <= 4) pen.width = value + 1;
  }
  // The gap value comes with option /F.
  void LineStyle(size_t n, const CPlotKind& kind, int32_t& style, double* pGapValue) const override {
    const std::wstring* p = At(n);
    const int32_t nWord = p ? GraphLineStyleWords().Find(*p) : -1;
    if (nWord < 0) return;
    // Replaces the whole style, including symbol bits set before, so a kind that takes both must
    // read the line style first and the symbol second.
    style = kind.LineStyleValue(nWord);
    const OptionEntry* pGap = FindOption(m_c.m_options, L"F");
    if (pGapValue && pGap) {
      double value = 0.0;
      *pGapValue = ParseNumber(pGap->m_strValue, value) ? value : 0.0;
      // Bit 4 marks that a gap value is in use. It is set even if the text of /F is no number, in
      // which case the gap value is 0.
      style |= 4;
    }
  }
  void Symbol(size_t n, int32_t& style) const override {
    const std::wstring* p = At(n);
    const int32_t nSymbol = p ? GraphSymbolWords().Find(*p) : -1;
    // The low three bits hold the line style with its gap flag, and the symbol number sits above
    // them. Style 5 with symbol 3 becomes 5 | 24 = 29.
    if (nSymbol >= 0) style = (style & 7) | nSymbol * 8;
  }
  void Palette(size_t n, SSPSpectrogramParams& params) const override {
    if (const std::wstring* p = At(n)) ReadPalette(*p, params);
  }

 private:
  void ReadPalette(const std::wstring& name, SSPSpectrogramParams& params) const;

  const SGraphCommandContext& m_c;
};

// A TABLE item with named fields "R", "G", "B" and 2 to 256 entries: its
// colours (cells that are no integers count 0, clamped to 0..255) into the
// screen or printer table, whose count becomes the entry count.
void CPlotWords::ReadPalette(const std::wstring& name, SSPSpectrogramParams& params) const {
  CShellTable* pTable = m_c.m_shell.FindItemOf<CShellTable>(name);
  // A name that is no table, or a table without named fields, leaves the palette unchanged and
  // reports nothing.
  if (!pTable || !pTable->IsExtended()) return;
  // Held until the end of the method, so that the entry count, the field positions and the cells
  // all belong to the same state of the table.
  CItemLockGuard lock(&m_c.m_shell, pTable);
  const int32_t nEntries = pTable->GetEntryCount();
  // Checked before anything is written, so a table of the wrong size leaves the old palette whole.
  // The upper limit also bounds the index into the colour table below.
  if (nEntries < kMinPaletteColors || nEntries > SSPSpectrogramParams::kMaxColors) return;
  const int32_t rgbFields[3] = {pTable->FindField(L"R"), pTable->FindField(L"G"), pTable->FindField(L"B")};
  auto& colors = m_c.m_bPrinter ? params.m_crPrintColors : params.m_crColors;
  // The walk starts before the first row, and NextEntry moves nRow on. Rows and entries are
  // counted apart, so colours are stored without gaps.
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
  (m_c.m_bPrinter ? params.m_nPrintColors : params.m_nColors) = nEntries;
}

void SetPlotParameters(const SGraphCommandContext& c, SSPGraphSettings& s, SSPFunctionParams& params) {
  const CPlotKind* kind = FindPlotKind(params.GetType());
  if (!kind) return;
  kind->SetParameters(CPlotWords(c), s, params);
  // The option only switches the plot to active; leaving it out does not deactivate one.
  if (HasOption(c.m_options, L"R")) params.m_bActive = true;
}

// Connects the input; the graph then reads what the source holds already.
int32_t ConnectInput(CSPIn& port, CSPOut& output) {
  if (!port.Connect(&output)) return rc::kSetDataFailed;
  // A source that was filled before the link was made might not write again soon, so the news is
  // raised here by hand.
  port.NotifyNewData();
  return 0;
}

// Word 3 of Y: "*" keeps the connection; an output is connected; a binary
// vector FILE item is recorded for the data set; a TABLE item is accepted.
int32_t SetSource(SGraphCommandContext& c, CSPIn& port, SSPFunctionParams& params) {
  const std::wstring& source = c.m_words[3].m_strText;
  if (source == L"*") return 0;
  // The order settles equal names: an output wins over a FILE item, and that over a TABLE item.
  if (CSPOut* pOutput = c.m_shell.FindOutPortByName(source, nullptr)) return ConnectInput(port, *pOutput);
  if (CShellFile* pFile = c.m_shell.FindItemOf<CShellFile>(source); pFile && pFile->GetType() == CShellFile::kGdx) {
    // The item is shared with the parameters, and the flag tells whoever applies them that it is
    // new. The port's connection is not touched.
    params.m_pItem = CItemShare(pFile);
    params.m_bItemChanged = true;
    return 0;
  }
  if (c.m_shell.FindItemOf<CShellTable>(source)) return 0;
  return c.m_shell.SetReturnReason(rc::kFourthArgumentInvalid,
                                   WordShouldBe(source, L"*, an output, a binary vector FILE item or a TABLE item"));
}

void LogViewNamingNone(const SGraphCommandContext& c) {
  c.m_shell.LogLine(L"SET " + c.m_words[0].m_strText + L" Y " + c.m_words[2].m_strText + L": '" +
                    c.m_words[5].m_strText + L"' names no view (1 to " + std::to_wstring(kMaxView) +
                    L", 0 for none): the plot is shown in no view");
}

}  // namespace

int32_t SetGraphX(SGraphCommandContext& c) {
  CSPIn* pPort = c.m_proxy.GetXInput();
  if (!pPort) return rc::kNoInput;
  // Without a source word the X input is disconnected.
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
    // No plot exists for this index yet, so the kind in word 4 is required. For an existing plot
    // that word is not looked at, and its kind stays.
    if (c.m_words.size() < 5) return rc::kTooFewArguments;
    const int32_t nType = FindPlotType(c.m_words[4].m_strText);
    if (nType < 0) return rc::kFifthArgumentInvalid;
    if (!c.m_proxy.CreatePlot(nIndex, nType)) return rc::kSetFunctionFailed;
    // Fetched again, since the pointer from before the creation was null.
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
  // A bad source ends the command before the view and the parameters are changed.
  if (const int32_t nCode = SetSource(c, *pPort, *pParams)) return nCode;
  int32_t nView = 0;
  if (c.m_words.size() > 5 && ParseInteger(c.m_words[5].m_strText, nView)) {
    // View 3 is stored as 3, while 9 and -1 are stored as 0 and logged. A word that is no integer
    // leaves the view as it was.
    pParams->m_nView = nView >= 1 && nView <= kMaxView ? nView : 0;
    // 0 hides a plot on purpose; any other number out of range is likely a
    // word left out, which would leave the plot drawn nowhere unnoticed.
    if (nView < 0 || nView > kMaxView) LogViewNamingNone(c);
  }
  SSPGraphSettings* pSettings = c.m_proxy.GetSettings();
  if (pSettings && c.m_words.size() > kFirstPlotWord) SetPlotParameters(c, *pSettings, *pParams);
  return 0;
}
