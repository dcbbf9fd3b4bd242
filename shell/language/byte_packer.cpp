#include "shell/language/byte_packer.h"

#include <array>
#include <cstdint>
#include <vector>

#include "shell/language/bit_buffer.h"

namespace {

constexpr int kGroupCount = 8;
constexpr int kGroupNumberBits = 3;
constexpr uint32_t kMinimumLength = 16;
constexpr uint32_t kMaximumLength = 1u << 30;

using Widths = std::array<int, kGroupCount>;

// The first rank of each group.
std::array<uint32_t, kGroupCount> GroupStarts(const Widths& widths) {
  std::array<uint32_t, kGroupCount> starts{};
  for (int g = 1; g < kGroupCount; ++g) starts[g] = starts[g - 1] + (1u << widths[g - 1]);
  return starts;
}

// The distinct byte values, most frequent first; the order of the exchange
// sort is part of the format, since encoding the same file must give the
// same bytes.
std::vector<uint8_t> RankValues(const std::array<uint64_t, 256>& counts) {
  std::vector<uint8_t> values;
  for (int b = 0; b < 256; ++b)
    if (counts[b] > 0) values.push_back(static_cast<uint8_t>(b));
  for (size_t i = 0; i + 1 < values.size(); ++i)
    for (size_t j = i + 1; j < values.size(); ++j)
      if (counts[values[j]] > counts[values[i]]) std::swap(values[i], values[j]);
  return values;
}

// Widens the group whose widening costs least until the groups hold every
// rank; the cost is eight times (width + group bits) x frequencies, and on
// equal costs the higher group wins.
Widths ChooseWidths(const std::vector<uint64_t>& rankCounts) {
  Widths widths;
  widths.fill(1);
  auto countOf = [&](uint32_t first, uint32_t n) {
    uint64_t sum = 0;
    for (uint32_t r = first; r < first + n && r < rankCounts.size(); ++r) sum += rankCounts[r];
    return sum;
  };
  auto held = [&] { return GroupStarts(widths)[kGroupCount - 1] + (1u << widths[kGroupCount - 1]); };
  while (held() < rankCounts.size()) {
    const auto starts = GroupStarts(widths);
    int best = -1;
    uint64_t bestCost = 0;
    for (int g = kGroupCount - 1; g >= 0; --g) {
      if (widths[g] >= 8) continue;
      uint64_t cost = static_cast<uint64_t>(widths[g] + 1 + kGroupNumberBits) * countOf(starts[g], 2u << widths[g]);
      if (best < 0 || cost < bestCost) {
        best = g;
        bestCost = cost;
      }
    }
    ++widths[best];
  }
  return widths;
}

}  // namespace

std::string PackBytes(std::string_view plain) {
  std::array<uint64_t, 256> counts{};
  for (char c : plain) ++counts[static_cast<uint8_t>(c)];
  const std::vector<uint8_t> values = RankValues(counts);
  std::vector<uint64_t> rankCounts;
  for (uint8_t value : values) rankCounts.push_back(counts[value]);
  const Widths widths = ChooseWidths(rankCounts);
  const auto starts = GroupStarts(widths);

  // Group and index of every byte value; the room for the codes is at least
  // one byte more per group than its bits need.
  std::array<uint8_t, 256> groupOf{}, indexOf{};
  size_t capacity = values.size() + 10;
  for (int g = 0; g < kGroupCount; ++g) {
    uint64_t count = 0;
    for (uint32_t r = starts[g]; r < starts[g] + (1u << widths[g]) && r < values.size(); ++r) {
      groupOf[values[r]] = static_cast<uint8_t>(g);
      indexOf[values[r]] = static_cast<uint8_t>(r - starts[g]);
      count += rankCounts[r];
    }
    capacity += static_cast<size_t>((widths[g] + kGroupNumberBits) * count / 8 + 1);
  }

  CBitBuffer buffer(capacity);
  buffer.Write(static_cast<uint32_t>(values.size() - 1), 8);
  for (uint8_t value : values) buffer.Write(value, 8);
  buffer.Write(0, 4);
  buffer.Write(kGroupNumberBits, 4);
  for (int width : widths) buffer.Write(static_cast<uint32_t>(width), 4);
  const auto length = static_cast<uint32_t>(plain.size());
  for (int shift = 0; shift < 32; shift += 8) buffer.Write(length >> shift, 8);
  for (char c : plain) {
    auto b = static_cast<uint8_t>(c);
    buffer.Write(groupOf[b], kGroupNumberBits);
    buffer.Write(indexOf[b], widths[groupOf[b]]);
  }
  return buffer.TakeUsedBytes();
}

bool UnpackBytes(std::string_view packed, std::string& plain, std::wstring& failure) {
  const size_t valueCount = packed.empty() ? 0 : static_cast<uint8_t>(packed[0]) + 1u;
  if (packed.empty() || packed.size() < valueCount + 10) {
    failure = L"invalid header size";
    return false;
  }
  const std::string_view values = packed.substr(1, valueCount);
  CBitBuffer buffer{std::string(packed.substr(valueCount + 1))};

  uint32_t reserved = 0, groupBits = 0, width = 0;
  buffer.Read(4, reserved);
  buffer.Read(4, groupBits);
  Widths widths;
  bool validWidths = true;
  for (int& w : widths) {
    buffer.Read(4, width);
    w = static_cast<int>(width);
    validWidths = validWidths && w >= 1 && w <= 8;
  }
  if (reserved != 0 || groupBits != kGroupNumberBits || !validWidths) {
    failure = L"invalid mapping";
    return false;
  }
  uint32_t length = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    uint32_t byte = 0;
    buffer.Read(8, byte);
    length |= byte << shift;
  }
  if (length < kMinimumLength || length > kMaximumLength) {
    failure = L"invalid data size";
    return false;
  }

  // Every code has at least four bits: a length the data cannot hold fails
  // before any memory is taken for it.
  failure = L"decode failed";
  const size_t codeBytes = packed.size() - valueCount - 10;
  if (codeBytes * 2 < length) return false;
  const auto starts = GroupStarts(widths);
  std::string out(length, '\0');
  for (char& c : out) {
    uint32_t group = 0, index = 0;
    if (!buffer.Read(kGroupNumberBits, group) || !buffer.Read(widths[group], index)) return false;
    const uint32_t rank = starts[group] + index;
    if (rank >= valueCount) return false;
    c = values[rank];
  }
  uint32_t fill = 0;
  const int fillBits = buffer.GetBitsToBoundary();
  if ((fillBits > 0 && (!buffer.Read(fillBits, fill) || fill != 0)) || buffer.GetUsedSize() != buffer.GetCapacity())
    return false;
  failure.clear();
  plain = std::move(out);
  return true;
}
