#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "items/table/table_row.h"

// Frees the rows of a destroyed table. More than 1000 rows go to a
// background thread, at most 16 at a time, below normal priority from the
// sixth on; otherwise, or when no thread can be had, they are freed here.
void FreeTableRows(std::vector<std::unique_ptr<CTableRow>> rows);

int GetTableRowFreerCount();
// Returns once no freeing thread runs.
void WaitForTableRowFreers();
uint64_t GetTableRowFreersStarted();
