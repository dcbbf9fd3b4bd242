#pragma once

class CSPIn;

// What an input port tells its owner.
enum class PortChange {
  kNewData,      // an asynchronous write reached the port
  kHandedOver,   // a synchronous source handed the port a value to release
  kLinked,       // the source went synchronous: the port now takes every value
  kUnlinked,     // the synchronous link is gone
};

// The owner of an input port (a VALUE item's shell, an SPU instance, a graph
// window) hears of its port here. The calls come from the thread that made
// the change, a producer's often, some under the source's lock: an owner
// hands the news to its own thread and never calls back into the ports.
class IPortListener {
 public:
  virtual void OnPortChanged(CSPIn& input, PortChange change) = 0;
  // The port lost its source: disconnected, or the source went away.
  virtual void OnPortDisconnected(CSPIn& input) = 0;

 protected:
  ~IPortListener() = default;
};
