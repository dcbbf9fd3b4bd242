#pragma once

// A host for SPU instances without a shell: circuits compiled from text,
// shell items and outputs the test adds, and the trace lines and
// notifications the instances give.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "shell/core/key_compare.h"
#include "shell/core/named_list.h"
#include "shell/language/command_words.h"
#include "shell/language/macro_markers.h"
#include "spu/shell_spu.h"
#include "platform/text/utf8.h"
#include "spu/spu_code.h"

// Circuit text on one line, "a | b", for the names of parameterised tests.
inline std::string SpuTextOnOneLine(std::wstring_view text) {
  std::string line;
  for (char c : platform::ToUtf8(text)) line += c == '\n' ? std::string(" | ") : std::string(1, c);
  return line;
}

// Compiles "[SPU name ...]\nbody lines..." into a code object; none with
// the error text in *pError.
inline std::unique_ptr<CSPUCode> CompileSpuText(const std::wstring& text, std::wstring* pError = nullptr) {
  NamedList lines(true);
  std::wistringstream stream(text);
  std::wstring line;
  uint32_t nLine = 0;
  while (std::getline(stream, line)) {
    ++nLine;
    // The loader gives empty lines a blank key (a copying list takes no empty key).
    lines.Add(line.empty() ? L" " : line.c_str(), nullptr, nLine);
  }
  const SNamedNode* pHeader = lines.GetHead();
  std::wstring header(pHeader->GetKey().substr(1, pHeader->GetKey().find(L']') - 1));
  EncodeSpecialChars(header);
  std::vector<CommandWord> words;
  SplitCommandWords(header, words);
  auto pCode = std::make_unique<CSPUCode>();
  CShellLog log;
  NamedList constants(true);
  if (!pCode->Compile(words, pHeader, constants, log)) pCode.reset();
  if (pError) *pError = log.m_strText;
  return pCode;
}

class CFakeSpuHost : public CSpuHost {
 public:
  struct SNotice {
    const void* pSender;
    uint32_t nMessage;
    intptr_t wParam;
  };
  // What every host of one test shares.
  struct SWorld {
    std::map<std::wstring, std::unique_ptr<CSPUCode>> sources;
    std::map<std::wstring, CSPOut*> outputs;            // "item" or "item.port"
    std::map<std::wstring, CShellSPU*> spus;             // SPU items by name
    std::map<std::wstring, std::pair<int, CItem*>> items;
    std::mutex mutex;
    std::vector<std::wstring> traces;
    std::vector<SNotice> notices;
    std::atomic<bool> bShellStopping{false};

    bool Add(const std::wstring& text) {
      std::wstring error;
      std::unique_ptr<CSPUCode> pCode = CompileSpuText(text, &error);
      if (!pCode) return false;
      const size_t nStart = text.find(L' ', 1) + 1;
      std::wstring name = text.substr(nStart, text.find_first_of(L" ]", nStart) - nStart);
      sources[name] = std::move(pCode);
      return true;
    }
    std::vector<std::wstring> TakeTraces() {
      std::lock_guard lock(mutex);
      return std::exchange(traces, {});
    }
    std::vector<SNotice> Notices() {
      std::lock_guard lock(mutex);
      return notices;
    }
  };

  explicit CFakeSpuHost(SWorld& world) : m_world(world) {}

  CSPUCode* FindSpu(std::wstring_view name) override {
    for (auto& [key, pCode] : m_world.sources)
      if (EqualNoCase(key, name)) return pCode.get();
    return nullptr;
  }
  std::wstring GetSpuName(const CSPUCode* pCode) override {
    for (auto& [key, pSource] : m_world.sources)
      if (pSource.get() == pCode) return key;
    return {};
  }
  CSPOut* FindOutPort(std::wstring_view text, CShellSPU** ppProducer) override {
    *ppProducer = nullptr;
    const std::wstring item(text.substr(0, text.find(L'.')));
    if (auto it = m_world.spus.find(item); it != m_world.spus.end() && item.size() < text.size()) {
      *ppProducer = it->second;
      return it->second->GetOutputPort(it->second->FindOutput(text.substr(item.size() + 1)));
    }
    auto it = m_world.outputs.find(std::wstring(text));
    return it == m_world.outputs.end() ? nullptr : it->second;
  }
  CItem* FindItem(const std::wstring& name, int nType) override {
    auto it = m_world.items.find(name);
    return it == m_world.items.end() || (nType && it->second.first != nType) ? nullptr : it->second.second;
  }
  bool PostToShell(CShellSPU* pSender, uint32_t nMessage, uintptr_t wParam) override {
    std::lock_guard lock(m_world.mutex);
    m_world.notices.push_back({pSender, nMessage, static_cast<intptr_t>(wParam)});
    return true;
  }
  bool IsShellStopping() override { return m_world.bShellStopping; }
  void Trace(const std::wstring& text) override {
    std::lock_guard lock(m_world.mutex);
    m_world.traces.push_back(text);
  }

 private:
  SWorld& m_world;
};
