#pragma once

#include <memory>
#include <string>

#include "audio/formats/sample_format.h"
#include "audio/streams/wave_stream.h"
#include "audio/streams/wave_stream_cursor.h"
#include "audio/wave/shell_wave.h"
#include "items/table/shell_table.h"
#include "spu/atom_base.h"

// How an atom shares an item of each kind it reads or writes: which items
// it accepts, and the share it holds (a TABLE's reference, a WAVE's reader
// count), which keeps the item from deletion.
inline bool IsShareable(const CShellTable& table) { return table.IsExtended(); }
inline void TakeShare(CShellTable& table) { table.AddRef(); }
inline void GiveShare(CShellTable& table) { table.Release(); }

inline bool IsShareable(const CShellWave& wave) {
  CWaveStream* pStream = wave.GetStream(0);
  return pStream && pStream->IsValid() && pStream->GetChannels() >= 1;
}
inline void TakeShare(CShellWave& wave) { wave.AddReader(); }
inline void GiveShare(CShellWave& wave) { wave.RemoveReader(); }

// A share of a TABLE or WAVE item of the circuit's shell, taken when the
// atom prepares and given back when it prepares again or goes, so that the
// item cannot be deleted in between.
template <class Item>
class ItemShare {
 public:
  ItemShare() = default;
  ~ItemShare() { Release(); }
  ItemShare(const ItemShare&) = delete;
  ItemShare& operator=(const ItemShare&) = delete;

  // Takes a share of the item of this kind that the text value names; false
  // when there is none the atom can use.
  bool Take(const AtomBase& atom, const CShellData* pName) {
    Release();
    const std::wstring* pText = pName ? pName->GetString() : nullptr;
    if (!pText || !atom.GetOwner()) return false;
    auto* pItem = static_cast<Item*>(atom.GetOwner()->GetShellItem(*pText, Item::kTypeCode));
    if (!pItem || !IsShareable(*pItem)) return false;
    TakeShare(*pItem);
    m_pItem = pItem;
    return true;
  }
  void Release() {
    if (m_pItem) GiveShare(*m_pItem);
    m_pItem = nullptr;
  }

  Item& operator*() const { return *m_pItem; }
  Item* operator->() const { return m_pItem; }

 private:
  Item* m_pItem = nullptr;
};

// A float cursor over the whole stream of a shared WAVE item (flags: kRead
// or kWrite, plus kReverse); none when refused. It must go before the share.
inline std::unique_ptr<CWaveStreamCursor> OpenWaveCursor(const ItemShare<CShellWave>& wave, int flags) {
  int rc = 0;
  return wave->GetStream(0)->OpenCursor(flags | kFloat, &rc, 0, 0, 0);
}
