#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

#include "shell/values/shell_data.h"
#include "spu/item_share.h"
#include "spu/kit_atom.h"
#include "spu/wave_cursor.h"

// What the atoms of planar microphone arrays (ARRAY, BEAM, TESTARRAY) share:
// their recording, the numbers they read each cycle and their output grids.

// The recording of a planar array of NX x NY microphones (channel i + NX j)
// in the multichannel WAVE item SIGNAL names: shared from preparation on,
// read or written by frames.
class CArrayRecording {
 public:
  // The atom's inputs of the item and of its grid, which its refusals name.
  struct SPorts {
    InputId m_signal, m_nx, m_ny;
  };
  explicit CArrayRecording(const SPorts& ports) : m_ports(ports) {}

  // Takes a share of the item for reading or for writing (bWrite), which
  // must hold nx x ny channels; false, the atom failed with the reason, when
  // it does not.
  bool Take(KitAtom& atom, const CShellData* pSignal, int32_t nx, int32_t ny, bool bWrite);
  // Opens the item's frames in blocks of blockFrames; false, the atom failed,
  // when the stream refuses. Throws std::bad_alloc when the block cannot be
  // had.
  bool Open(KitAtom& atom, int blockFrames);

  int Channels() const { return m_wave.Stream().GetChannels(); }
  double Rate() const { return m_wave.Stream().GetSamplingRate(); }
  CWaveFrames& Frames() { return m_frames; }

 private:
  SPorts m_ports;
  ItemShare<CShellWave> m_wave;  // before the frames, which must go first
  CWaveFrames m_frames;
  bool m_bWrite = false;
};

// A number an array atom reads from one of its inputs in a cycle.
struct SStepNumber {
  const CShellData& m_value;
  double& m_number;
};

// Reads each number (a vector stands for its count): false, the atom failed
// with the one text for it, unless every input holds one.
bool ReadStepNumbers(AtomBase& atom, std::initializer_list<SStepNumber> numbers);

// The column pointers of an output holding a rows x columns grid, written
// in place; the value takes that shape first when it has another. A grid of
// one row is held as one column, its elements then one per column. False
// when the shape cannot be had.
bool GridColumns(CShellData& value, int rows, int columns, std::span<double*> pointers);
