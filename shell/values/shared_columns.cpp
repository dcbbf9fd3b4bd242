#include "shell/values/shared_columns.h"

#include <algorithm>
#include <new>

#include "platform/memory/large_block.h"

CSharedColumns::Block::~Block() {
  if (!m_pAdopted) platform::FreeLargeBlock(m_pValues);
}

bool CSharedColumns::Allocate(size_t rows, size_t columns) {
  Reset();
  std::unique_ptr<Block> block(new (std::nothrow) Block);
  if (!block) return false;
  // Elements that are about to be written are not zeroed first, and no
  // column starts are kept: those of two rows of an hour of sound would be
  // half as large as the elements, written before the first of them.
  block->m_pValues = static_cast<double*>(platform::AllocateLargeBlock(rows * columns * sizeof(double)));
  if (!block->m_pValues) return false;
  block->m_nRows = rows;
  block->m_nColumns = columns;
  m_pBlock = block.release();
  return true;
}

bool CSharedColumns::AdoptColumn(std::unique_ptr<double[]> values, size_t rows) {
  Reset();
  std::unique_ptr<Block> block(new (std::nothrow) Block);
  if (!block) return false;
  block->m_pValues = values.get();
  block->m_pAdopted = std::move(values);
  block->m_nRows = rows;
  block->m_nColumns = 1;
  m_pBlock = block.release();
  return true;
}

void CSharedColumns::MakeSole() {
  if (IsSole()) return;
  CSharedColumns copy;
  if (!copy.Allocate(m_pBlock->m_nRows, m_pBlock->m_nColumns)) throw std::bad_alloc();
  std::copy_n(Data(), m_pBlock->m_nRows * m_pBlock->m_nColumns, copy.Data());
  Swap(copy);
}
