#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <utility>

// The element storage of a numeric matrix: rows x columns doubles, column
// after column, in one block. Copies share the storage and
// count themselves as its holders; a writer first makes its copy the only
// holder (MakeSole), so a value read by many is copied only when one of them
// writes.
class CSharedColumns {
 public:
  CSharedColumns() = default;
  CSharedColumns(const CSharedColumns& other) : m_pBlock(other.m_pBlock) { Hold(); }
  CSharedColumns(CSharedColumns&& other) noexcept : m_pBlock(std::exchange(other.m_pBlock, nullptr)) {}
  CSharedColumns& operator=(CSharedColumns other) noexcept {
    std::swap(m_pBlock, other.m_pBlock);
    return *this;
  }
  ~CSharedColumns() { Drop(); }

  // New storage, its elements not initialised; false (and empty) when memory
  // is short.
  bool Allocate(size_t rows, size_t columns);
  // Takes an array of rows doubles (made with new[]) over as one column.
  bool AdoptColumn(std::unique_ptr<double[]> values, size_t rows);
  void Reset() { CSharedColumns().Swap(*this); }
  void Swap(CSharedColumns& other) noexcept { std::swap(m_pBlock, other.m_pBlock); }

  double* Data() const { return m_pBlock ? m_pBlock->m_pValues : nullptr; }
  // True when this is the storage's only holder; the acquire pairs with the
  // release of the last other holder, so that its reads are done.
  bool IsSole() const { return !m_pBlock || m_pBlock->m_nHolders.load(std::memory_order_acquire) == 1; }
  bool IsSharedWith(const CSharedColumns& other) const { return m_pBlock && m_pBlock == other.m_pBlock; }
  // Makes this the storage's only holder, copying the elements when others
  // hold them too. Throws std::bad_alloc when the copy cannot be made.
  void MakeSole();

 private:
  struct Block {
    Block() = default;
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    ~Block();
    std::atomic<int> m_nHolders{1};
    size_t m_nRows = 0;
    size_t m_nColumns = 0;
    double* m_pValues = nullptr;             // a large block, unless adopted
    std::unique_ptr<double[]> m_pAdopted;    // an array taken over instead
  };
  void Hold() {
    if (m_pBlock) m_pBlock->m_nHolders.fetch_add(1, std::memory_order_relaxed);
  }
  void Drop() {
    if (m_pBlock && m_pBlock->m_nHolders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete m_pBlock;
  }
  Block* m_pBlock = nullptr;
};
