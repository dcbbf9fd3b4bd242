#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

class CItem;
class CShell;
struct CommandWord;
struct OptionEntry;

// What a kind's NEW creation step hands back: the new item or none, and a
// code. A code returns at once; no item and no code gives the common
// allocation failure.
struct SNewItem {
  CItem* m_pItem = nullptr;
  int32_t m_nCode = 0;
};

// One item kind as NEW, item names and assignment see it.
struct SItemKind {
  // NEW type name [arguments]: argv[0] is the type word, argv[1] the name.
  using Creator = SNewItem (*)(CShell& shell, int32_t argc, std::span<CommandWord> argv,
                               std::span<const OptionEntry> options);
  enum Flag : uint32_t {
    kTakeOver = 1,  // NEW /Z may take over an item of this kind from a shell
    kSource = 2,    // an assignment's value may name an item of this kind
  };

  int m_nType = 0;                       // type code, 1 to 63
  const wchar_t* m_pszName = nullptr;    // the type word of NEW and LIST; none for internal kinds
  const wchar_t* m_pszPrefix = nullptr;  // generated names: prefix "#" hex counter
  Creator m_pCreate = nullptr;           // none: NEW answers 157 (not built)
  uint32_t m_nFlags = 0;

  bool Has(Flag flag) const { return (m_nFlags & flag) != 0; }
};

// The item kinds of the process by type code. Kinds register before the
// first shell runs (RegisterItemKinds); afterwards the registry is only read.
class CItemKindRegistry {
 public:
  static constexpr int kTypeCount = 64;

  static CItemKindRegistry& Get();

  // Adds the kind, replacing one of the same type code.
  void Register(const SItemKind& kind);
  // The kind of the type code, or none.
  const SItemKind* Find(int nType) const;
  const wchar_t* GetName(int nType) const;
  const wchar_t* GetPrefix(int nType) const;
  // The names of the kinds from the type code on, up to the first code
  // without a named kind: NEW's type words in code order.
  std::vector<const wchar_t*> GetNamesFrom(int nFirstType) const;

 private:
  CItemKindRegistry();

  std::array<SItemKind, kTypeCount> m_kinds{};
};
