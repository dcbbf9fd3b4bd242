#pragma once

// Base of every processing atom. The atom types come with the SPU engine;
// until then only the registry's ownership of prototypes stands.
class AtomBase {
 public:
  virtual ~AtomBase() = default;
};
