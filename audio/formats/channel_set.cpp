/*
 * Keeps a channel selection as a bit mask plus an all flag that overrides it. Channels count from
 * 1, with channel c at bit c - 1; only Selected gives numbers from 0. ParseList passes each word's
 * number to Add, and NextSelected asks IsSelected.
 */
#include "audio/formats/channel_set.h"

#include "shell/language/command_words.h"
#include "shell/values/number_parser.h"

bool CChannelSet::Add(int channel) {
  if (channel < 1) return SelectAll();
  if (channel > kMaxChannel) return false;
  // Channel 33 is bit 0 of the second word.
  m_mask[(channel - 1) / 32] |= 1u << ((channel - 1) % 32);
  return true;
}

bool CChannelSet::SelectAll() {
  m_bAll = true;
  return true;
}

bool CChannelSet::IsSelected(int channel) const {
  if (channel < 1) return m_bAll;
  if (channel > kMaxChannel) return false;
  return m_bAll || (m_mask[(channel - 1) / 32] & (1u << ((channel - 1) % 32))) != 0;
}

bool CChannelSet::NextSelected(int* position, int limit) const {
  if (limit == 0) limit = kMaxChannel;
  if (limit > kMaxChannel) return false;
  if (*position < 0) *position = 0;
  while (++*position <= limit)
    if (IsSelected(*position)) return true;
  return false;
}

std::vector<int> CChannelSet::Selected(int channels) const {
  std::vector<int> list;
  // The flag is tested before IsSelected, which refuses channels above 128 even when all are
  // selected.
  for (int c = 1; c <= channels; ++c)
    if (m_bAll || IsSelected(c)) list.push_back(c - 1);
  return list;
}

bool CChannelSet::ParseList(std::span<const CommandWord> words) {
  if (words.empty()) return SelectAll();
  for (const CommandWord& word : words) {
    int32_t channel = 0;
    if (!ParseInteger(word.m_strText, channel) || !Add(channel)) return false;
  }
  return true;
}
