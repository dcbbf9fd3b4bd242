#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct CommandWord;

// A selection of channels 1..128 of a multi-channel source, or "all". A
// channel above 128 is never selected. A value; the owner guards it.
class CChannelSet {
 public:
  static constexpr int kMaxChannel = 128;

  // Below 1 selects all; 1..128 adds the channel; above 128 is false.
  bool Add(int channel);
  bool SelectAll();
  bool IsAll() const { return m_bAll; }
  // Channel below 1: the all flag.
  bool IsSelected(int channel) const;
  // Advances *position (from 0, or negative) to the next selected channel
  // up to `limit` (0: 128); false when none is left or limit is above 128.
  bool NextSelected(int* position, int limit) const;
  // The channels (0-based, ascending) of a source of `channels` that the set
  // selects; "all" takes every channel, also those above 128.
  std::vector<int> Selected(int channels) const;
  // Adds the channels the words name (integers; below 1 all). No words
  // selects all; a word that is no integer or a channel above 128 fails,
  // keeping what the words before it added.
  bool ParseList(std::span<const CommandWord> words);

 private:
  bool m_bAll = false;
  uint32_t m_mask[4] = {};
};
