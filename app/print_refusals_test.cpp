// A display's and a graph's Print into files a full disk (or a spent
// quota) refuses, through the program as a macro meets it: each refusal
// answers the print's code (457 for a display, 454 for a graph; for a PDF
// page the STOP that follows) with a line naming the file, the side that
// failed and the system's reason; every old file stays as it was, nothing
// is left beside it, and the macro goes on.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/trace_window_test_support.h"
#include "display/refused_writes_test_support.h"
#include "shell/core/print_settings.h"

namespace print_refusals_test {

using namespace trace_window_test;

// The files printed into, each with the content it had before.
const char* const kFiles[] = {"old.png", "old.bmp", "old.emf", "graph.png", "old.pdf"};

std::string MacroText(const std::filesystem::path& out) {
  const std::string o = out.string();
  return "[MACRO main]\n"
         "NEW DISPLAY d 'Printout' 1 1\n"
         "NEW GRAPH g 1 d 0\n"
         "x := SET d Print '" + o + "/old.png' /G\n"
         "WRITELOG 'display PNG|$x|$EMSG'\n"
         "x := SET d Print '" + o + "/old.bmp' /B\n"
         "WRITELOG 'display BMP|$x|$EMSG'\n"
         "x := SET d Print '" + o + "/old.emf' /E\n"
         "WRITELOG 'display EMF|$x|$EMSG'\n"
         "x := SET g Print '" + o + "/graph.png' /G\n"
         "WRITELOG 'graph PNG|$x|$EMSG'\n"
         "x := PRINTSETTINGS * * * * * * * * * * * * '" + o + "/old.pdf'\n"
         "x := SET d Print PRINTER\n"
         "MSG LOOP\n"
         "WRITELOG 'display PDF|$x|$#MSG'\n"
         "x := SET g Print PRINTER\n"
         "MSG LOOP\n"
         "WRITELOG 'graph PDF|$x|$#MSG'\n"
         "x := PRINTSETTINGS * * * * * * * * * * * * ''\n"
         "WRITELOG 'done'\n";
}

class PrintRefusals : public CTraceWindowSession, public testing::WithParamInterface<int> {
 protected:
  PrintRefusals() : CTraceWindowSession("print_refusals", "") {
    std::filesystem::create_directories(out);
    std::ofstream(macro) << MacroText(out);
    for (const char* name : kFiles) std::ofstream(out / name, std::ios::binary) << "old " << name;
  }
  ~PrintRefusals() override { ModifyPrintSettings([](SPrintSettings& settings) { settings.m_strPrinter.clear(); }); }

  std::string Content(const char* name) const {
    std::ifstream in(out / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // The log's line for the print of that name.
  std::wstring Line(const std::wstring& name) const {
    for (const std::wstring& line : dialog->GetLogLines())
      if (line.starts_with(name + L"|")) return line;
    return {};
  }
  bool Logged(const std::wstring& text) const {
    for (const std::wstring& line : dialog->GetLogLines())
      if (line == text) return true;
    return false;
  }

  const std::filesystem::path out = folder / "out";
};

TEST_P(PrintRefusals, EachRefusalNamesFileSideAndReasonAndKeepsTheOldFile) {
  const int error = GetParam();
  const std::wstring reason = QString::fromLocal8Bit(std::strerror(error)).toStdWString();
  const std::wstring o = out.wstring();
  {
    // The program's threads end before the disk is whole again.
    CRefusedWrites refused(out, error);
    ASSERT_TRUE(Start());
    ASSERT_TRUE(WaitUntil([this] { return Logged(L"done"); }));
    ASSERT_TRUE(WaitUntil([this] { return dialog->IsEnded(); }));
  }
  const std::wstring display = L"457|SET display PRINT failed (no reason given): ";
  const std::wstring graph = L"454|SET graph PRINT failed (no reason given): ";
  const struct {
    const wchar_t* name;
    const std::wstring& answer;
    const wchar_t* file;
  } pictures[] = {{L"display PNG", display, L"old.png"},
                  {L"display BMP", display, L"old.bmp"},
                  {L"display EMF", display, L"old.emf"},
                  {L"graph PNG", graph, L"graph.png"}};
  for (const auto& p : pictures)
    EXPECT_EQ(Line(p.name), std::wstring(p.name) + L"|" + p.answer + L"the destination '" + o + L"/" + p.file +
                                L"': " + reason);
  // A page the printer could not make is heard as STOP with the print's
  // code, after the line that says why.
  EXPECT_EQ(Line(L"display PDF"), L"display PDF|0|DISPLAY d STOP 457");
  EXPECT_EQ(Line(L"graph PDF"), L"graph PDF|0|GRAPH g STOP 454");
  const std::wstring pdfLine = L"PDF not printed: the destination '" + o + L"/old.pdf': " + reason;
  size_t told = 0;
  for (const std::wstring& line : dialog->GetLogLines()) told += line == pdfLine;
  EXPECT_EQ(told, 2u);
  for (const char* name : kFiles)
    EXPECT_TRUE(Content(name) == std::string("old ") + name)
        << name << " now holds " << Content(name).size() << " bytes";
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(out)) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left.size(), std::size(kFiles)) << testing::PrintToString(left);
}

INSTANTIATE_TEST_SUITE_P(FullDiskAndQuota, PrintRefusals, testing::Values(ENOSPC, EDQUOT));

}  // namespace print_refusals_test
