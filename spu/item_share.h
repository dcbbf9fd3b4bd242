#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "audio/formats/sample_format.h"
#include "audio/streams/wave_stream.h"
#include "audio/streams/wave_stream_cursor.h"
#include "audio/wave/shell_wave.h"
#include "items/table/shell_table.h"
#include "spu/atom_base.h"

// The item of this kind that a text value names in the circuit's shell.
template <class Item>
Item* FindNamedItem(const AtomBase& atom, const CShellData* pName) {
  const std::wstring* pText = pName ? pName->GetString() : nullptr;
  if (!pText || !atom.GetOwner()) return nullptr;
  return static_cast<Item*>(atom.GetOwner()->GetShellItem(*pText, Item::kTypeCode));
}

// The kinds of TABLE item an atom takes: extended tables (typed fields),
// parameter tables (NEW TABLE /P, or made from a matrix), or any table.
enum class ETableKind { kExtended, kParameter, kAny };

// A share of a TABLE item of the circuit's shell (its reference), taken when
// the atom prepares and given back when it prepares again or goes, so that
// the item cannot be deleted in between.
template <class Item>
class ItemShare {
 public:
  ItemShare() = default;
  ~ItemShare() { Release(); }
  ItemShare(const ItemShare&) = delete;
  ItemShare& operator=(const ItemShare&) = delete;

  // Takes a share of the table of that kind that the text value names;
  // false when there is none the atom can use.
  bool Take(const AtomBase& atom, const CShellData* pName, ETableKind kind = ETableKind::kExtended) {
    Release();
    Item* pItem = FindNamedItem<Item>(atom, pName);
    if (!pItem) return false;
    if (kind == ETableKind::kExtended ? !pItem->IsExtended() : kind == ETableKind::kParameter && !pItem->IsParameter())
      return false;
    pItem->AddRef();
    m_pItem = pItem;
    return true;
  }
  void Release() {
    if (m_pItem) m_pItem->Release();
    m_pItem = nullptr;
  }

  Item& operator*() const { return *m_pItem; }
  Item* operator->() const { return m_pItem; }

 private:
  Item* m_pItem = nullptr;
};

// The lock of a shared table for the circuit, held for one transfer, so that
// shells and other circuits see the table before or after it; a lock the
// circuit already held stays held.
class CTableLock {
 public:
  CTableLock(CShellTable& table, const CAtomOwner& circuit)
      : m_table(table), m_bHeld(table.Lock(LockOwnerOf(circuit), false)) {}
  ~CTableLock() { m_table.Unlock(m_bHeld); }
  CTableLock(const CTableLock&) = delete;
  CTableLock& operator=(const CTableLock&) = delete;

 private:
  CShellTable& m_table;
  bool m_bHeld;
};

// A WAVE item's share is its reader count and its stream, both held in
// common with the item, so that the item may go before the circuit (at the
// end of a shell items go in any order) while DELETE still sees the reader.
template <>
class ItemShare<CShellWave> {
 public:
  ItemShare() = default;
  ~ItemShare() { Release(); }
  ItemShare(const ItemShare&) = delete;
  ItemShare& operator=(const ItemShare&) = delete;

  // Takes a share of the WAVE item with a readable stream that the text
  // value names; false when there is none.
  bool Take(const AtomBase& atom, const CShellData* pName) {
    Release();
    CShellWave* pItem = FindNamedItem<CShellWave>(atom, pName);
    CWaveStream* pStream = pItem ? pItem->GetStream(0) : nullptr;
    if (!pStream || !pStream->IsValid() || pStream->GetChannels() < 1) return false;
    m_pReaders = pItem->ShareReaders();
    ++*m_pReaders;
    m_pStream = pItem->ShareStream();
    return true;
  }
  void Release() {
    if (m_pReaders) --*m_pReaders;
    m_pReaders.reset();
    m_pStream.reset();
  }

  explicit operator bool() const { return m_pStream != nullptr; }
  CWaveStream& Stream() const { return *m_pStream; }

 private:
  std::shared_ptr<std::atomic<int>> m_pReaders;
  std::shared_ptr<CWaveStream> m_pStream;
};
