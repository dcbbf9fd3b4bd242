#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell/values/num_matrix.h"

// A tagged value: nothing, a text, or numbers held in a matrix, with a type
// code telling how the numbers are meant. Ports carry it, VALUE items hold it.
// Every setter resets first, so a refused setter leaves the value empty.
//
// The content lives in a shared block: copying a value (Assign, the copy
// constructor, a port read) takes a reference and allocates nothing. Writing
// (any setter, the non-const accessors) is copy on write: a block that only
// this value holds is written in place; a block that others still hold is left
// to them and the value writes into a recycled block instead, the one it gave
// up last once its readers have let go of it. A producer that writes its
// output every cycle while readers take it therefore alternates between two
// blocks and allocates nothing in the steady state.
class CShellData {
 public:
  static constexpr int TypeEmpty = 0;
  static constexpr int TypeString = 2;
  static constexpr int TypeScalar = 4;
  static constexpr int TypeVector = 8;
  static constexpr int TypeMatrix = 16;

  CShellData() = default;
  CShellData(const CShellData& other) { Assign(&other); }
  CShellData& operator=(const CShellData& other) {
    if (this != &other) Assign(&other);
    return *this;
  }
  ~CShellData() = default;

  int GetType() const { return m_nType; }
  void Reset();
  // Shares the other's content under its type code; a missing other empties.
  int Assign(const CShellData* other);
  // A copy on the heap; null when this is empty.
  std::unique_ptr<CShellData> Clone() const;

  // Setters; each returns the new type code.
  int SetString(const std::wstring& text);
  int SetScalar(double value);
  int SetVector(int count, double value);
  int SetVectorFrom(int count, const double* values);
  // A rows x columns matrix (a single row is stored as one column).
  int SetMatrix(int columns, int rows, double value);
  int SetMatrixFrom(int columns, int rows, const double* const* columnData);
  // The type follows the matrix's shape; with adopt the value takes the
  // matrix (made with new) over, else it copies it. An empty matrix leaves the value empty
  // and, with adopt, the matrix with its caller.
  int SetNumMatrix(CNumMatrix* matrix, bool adopt);
  // Only for a string value: a given text replaces it; returns the text, or
  // null for any other type.
  const std::wstring* ReplaceString(const std::wstring* text);
  // Only for a scalar value: sets and returns the number; 0.0 otherwise.
  double ReplaceScalar(double value);

  // Accessors. A matrix value whose matrix has one column of n >= 2 rows is
  // one row of n elements: it has n columns and element (0, k) is element k.
  // The non-const ones are for writing: they first make the block this
  // value's own.
  int GetRows() const;
  int GetColumns() const;
  const std::wstring* GetString() const;
  double GetScalar() const;
  double GetElement(int row, int column) const;
  const double* GetColumnData(int column) const;
  double* GetColumnData(int column);
  const double* const* GetMatrixColumns() const;
  const CNumMatrix* GetNumMatrix() const;
  CNumMatrix* GetNumMatrix();

 private:
  // The content with a count of the values that hold it.
  struct Block {
    std::atomic<int> m_nHolders{1};
    std::unique_ptr<CNumMatrix> m_pMatrix;
    std::wstring m_strText;
  };
  // One holder's reference to a block.
  class BlockRef {
   public:
    BlockRef() = default;
    BlockRef(const BlockRef& other) : m_pBlock(other.m_pBlock) { Hold(); }
    BlockRef(BlockRef&& other) noexcept : m_pBlock(std::exchange(other.m_pBlock, nullptr)) {}
    BlockRef& operator=(BlockRef other) noexcept {
      std::swap(m_pBlock, other.m_pBlock);
      return *this;
    }
    ~BlockRef() { Drop(); }
    static BlockRef New() {
      BlockRef ref;
      ref.m_pBlock = new Block;
      return ref;
    }
    // Only this reference holds the block; the acquire pairs with the release
    // of the last other holder, so that its reads are done.
    bool IsSole() const { return m_pBlock && m_pBlock->m_nHolders.load(std::memory_order_acquire) == 1; }
    Block* operator->() const { return m_pBlock; }
    friend void swap(BlockRef& a, BlockRef& b) noexcept { std::swap(a.m_pBlock, b.m_pBlock); }

   private:
    void Hold() {
      if (m_pBlock) m_pBlock->m_nHolders.fetch_add(1, std::memory_order_relaxed);
    }
    void Drop() {
      if (m_pBlock && m_pBlock->m_nHolders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete m_pBlock;
    }
    Block* m_pBlock = nullptr;
  };

  bool HasNumbers() const { return m_nType >= TypeScalar; }
  // A block only this value holds, content unspecified.
  Block& WritableBlock();
  // The current content in a block only this value holds.
  Block& OwnBlock();
  // A matrix for a setter to fill, in a block only this value holds.
  CNumMatrix& WritableMatrix();
  int SetNumbers(int type);

  int m_nType = TypeEmpty;
  BlockRef m_block;
  BlockRef m_spare;  // the block given up last, taken again once its readers let go
  // The column starts GetMatrixColumns serves, made only when asked for.
  mutable std::vector<const double*> m_columnStarts;
};
