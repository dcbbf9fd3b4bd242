#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "graph/coordinate_object.h"
#include "graph/sample_source.h"
#include "graph/swap_file.h"
#include "platform/sync/critical_section.h"

class CShellItem;

// What one plotted function draws, fed from the graph's inputs in the
// display thread. In write mode a set receives (and may record into swap
// files); in read mode its input has stopped and a recording set can rebuild
// what a zoom shows from its files. A model only: it knows nothing of drawing.
class CDataSet : public CCoordinateObject {
 public:
  static constexpr int kMaxSwapFiles = 10;

  CDataSet(std::wstring name, bool ownRange);
  ~CDataSet() override;

  const std::wstring& GetName() const { return m_name; }
  void SetName(std::wstring name);

  virtual void SetActive(bool active);
  virtual bool IsActive();
  // Takes the current value of the input; true when there is new data to draw.
  virtual bool Consume(const CSampleSource& input) = 0;
  // Sets with addressable points (x/y, parameter tracks) override these.
  // The input went away: the set no longer takes it for one of its own.
  virtual void DetachInput(const CSampleSource* input) { (void)input; }
  virtual bool HasPoints() { return false; }
  virtual int GetLastPointIndex() { return 0; }
  virtual int FindNearestPoint(double x, double y) { (void)x, (void)y; return 0; }
  virtual double GetPointX(int index) { (void)index; return 0.0; }
  virtual double GetPointY(int index) { (void)index; return 0.0; }

  virtual bool IsReadMode() { return m_readMode; }
  virtual bool SetReadMode(bool mode);
  virtual std::unique_ptr<CDSFile> NewSwapFile() { return std::make_unique<CDSFile>(); }
  virtual CDSFile* GetSwapFile(int i);
  // Replaces every swap file by n new ones; files that cannot be made leave
  // the count short.
  virtual void CreateSwapFiles(int n);
  virtual int GetSwapFileCount() { return m_swapFileCount; }
  virtual bool TestFirstFlag();
  virtual void SetFlags(uint32_t flags);
  virtual bool TestFlags(uint32_t mask);

  // The item bound to the set, held by one share; binding another marks the set.
  void SetShellItem(CShellItem* item, bool markChanged);
  CShellItem* GetShellItem();
  bool TestAndClearItemChanged(bool clear);

  // A plot's worker holds a Use while it reads the set. Destructors of sets
  // that workers read call WaitForUsers first, so that no worker outlives
  // its data set.
  class Use {
   public:
    explicit Use(CDataSet& set);
    ~Use();
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

   private:
    CDataSet& m_set;
  };

 protected:
  void WaitForUsers();

  platform::CriticalSection m_lock;
  bool m_active = false;
  bool m_activeChanged = false;

 private:
  std::wstring m_name;
  bool m_readMode = false;
  std::array<std::unique_ptr<CDSFile>, kMaxSwapFiles> m_swapFiles;
  int m_swapFileCount = 0;
  uint32_t m_flags = 0;
  CShellItem* m_item = nullptr;
  bool m_itemChanged = false;
  std::mutex m_useMutex;
  std::condition_variable m_useDone;
  int m_users = 0;
};
