#pragma once

// What a spectrum data set needs of an item holding numeric vector records
// (a BINARY or GDX FILE item): their layout and one record at a time. The
// FILE item implements it; the caller holds the item's lock.
class CVectorRecordReader {
 public:
  struct SLayout {
    int m_nCount = 0;      // records the file has room for
    int m_nDimension = 0;  // elements of one record
    int m_nPresent = 0;    // records written so far
  };

  virtual ~CVectorRecordReader() = default;

  // False when the item holds no vector records.
  virtual bool GetVectorLayout(SLayout& layout) = 0;
  // Record `index` as `dimension` doubles; false when it cannot be read.
  virtual bool ReadVectorRecord(double* values, int index) = 0;
};
