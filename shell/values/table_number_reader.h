#pragma once

class CNumMatrix;

// What a numeric matrix needs of a table to load numbers from it. The TABLE
// item implements it; each call takes the table's own lock.
class CTableNumberReader {
 public:
  virtual ~CTableNumberReader() = default;

  // Number of entries: all rows, or the tagged rows of a ranged table.
  virtual int GetEntryCount() const = 0;
  // Number of fields; with definedOnly only those whose type and name are set.
  virtual int GetFieldCount(bool definedOnly) const = 0;
  // A numeric cell as a double; false (and *value untouched) for a bad index
  // or a cell holding text or nothing.
  virtual bool GetCellNumber(int entry, int field, double* value) const = 0;
  // The field's cells over all entries, at most count values; a field that is
  // neither integer nor double leaves the array untouched.
  virtual void GetColumnNumbers(int field, double* values, int count) const = 0;
  // The entry's cells field by field, at most count values; text cells as 0.0.
  virtual void GetRowNumbers(int entry, double* values, int count) const = 0;
  // All entries (two or more) as the rows and all fields as the columns of
  // a matrix that shares the table's own numbers: false, and the matrix
  // untouched, when the table keeps no such numbers.
  virtual bool ShareMatrix(CNumMatrix& /*matrix*/) const { return false; }
};
