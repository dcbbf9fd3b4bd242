#include "shell/language/byte_packer.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace std::string_literals;

std::string Unpacked(const std::string& packed, std::wstring* failure = nullptr) {
  std::string plain = "untouched";
  std::wstring reason;
  bool ok = UnpackBytes(packed, plain, reason);
  if (failure) *failure = reason;
  return ok ? plain : "untouched";
}

// 17 times 'x': one value, all widths 1, four zero bits per byte (68 bits,
// so the last code byte has four fill bits).
const std::string kRepeated = "\x00x\x30\x11\x11\x11\x11\x11\x00\x00\x00"s + std::string(9, '\0');

TEST(BytePacker, OneRepeatedValuePacksIntoFourBitsPerByte) {
  std::string packed = kRepeated;
  packed[7] = 17;
  EXPECT_EQ(PackBytes(std::string(17, 'x')), packed);
  EXPECT_EQ(Unpacked(packed), std::string(17, 'x'));
}

TEST(BytePacker, RanksFollowTheExchangeSortAndWidthsTheCheapestWidening) {
  // Counts a 1, b 2, c 1, d 2: the exchange sort puts c before a.
  EXPECT_EQ(PackBytes("abbcdd").substr(0, 5),
            "\x03"
            "bdca");

  // Twenty values once each: group 7 widens first (it holds the fewest
  // counted ranks), then group 6 is cheaper than widening group 7 again.
  std::string twenty;
  for (char c = 'A'; c < 'A' + 20; ++c) twenty += c;
  const std::string packed = PackBytes(twenty);
  EXPECT_EQ(static_cast<uint8_t>(packed[0]), 19);
  EXPECT_EQ(packed.substr(1, 20), twenty);
  EXPECT_EQ(packed.substr(21, 5), "\x30\x11\x11\x11\x22");
  EXPECT_EQ(Unpacked(packed), twenty);
}

TEST(BytePacker, RoundTripsAnyData) {
  std::mt19937 random(7);
  std::string uniform, skewed, all;
  for (int i = 0; i < 5000; ++i) uniform += static_cast<char>(random());
  for (int i = 0; i < 5000; ++i) skewed += static_cast<char>(std::geometric_distribution<int>(0.05)(random) % 256);
  for (int round = 0; round < 3; ++round)
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  for (const std::string& data : {uniform, skewed, all, "0123456789abcdef"s, std::string(1000, '\0')}) {
    const std::string packed = PackBytes(data);
    EXPECT_EQ(Unpacked(packed), data) << data.size();
    EXPECT_EQ(PackBytes(data), packed);
  }
  EXPECT_LT(PackBytes(skewed).size(), skewed.size());
}

TEST(BytePacker, EveryBadLayoutFailsWithItsReason) {
  auto with = [](size_t at, char byte) {
    std::string packed = kRepeated;
    packed[7] = 17;
    packed[at] = byte;
    return packed;
  };
  std::string valid = with(7, 17);
  const std::pair<std::string, const wchar_t*> cases[] = {
      {"", L"invalid header size"},
      {"\xFF"s + std::string(200, '\0'), L"invalid header size"},
      {valid.substr(0, 11), L"decode failed"},
      {valid.substr(0, 10), L"invalid header size"},
      {with(2, '\x31'), L"invalid mapping"},  // reserved nibble
      {with(2, '\x40'), L"invalid mapping"},  // group-number width
      {with(3, '\x10'), L"invalid mapping"},  // width 0
      {with(6, '\x91'), L"invalid mapping"},  // width 9
      {with(7, 15), L"invalid data size"},
      {with(10, '\x40'), L"invalid data size"},  // 2^30 + 17
      {with(7, 100), L"decode failed"},          // more codes than the data holds
      {with(19, '\x10'), L"decode failed"},      // a set fill bit
      {with(11, '\x02'), L"decode failed"},      // a code of rank 4 with one value
      {valid + "\0"s, L"decode failed"},         // data behind the last code
      {valid.substr(0, 19), L"decode failed"},
  };
  for (const auto& [packed, reason] : cases) {
    std::wstring failure;
    EXPECT_EQ(Unpacked(packed, &failure), "untouched") << packed.size();
    EXPECT_EQ(failure, reason) << packed.size();
  }
  std::wstring failure = L"old";
  EXPECT_EQ(Unpacked(valid, &failure), std::string(17, 'x'));
  EXPECT_EQ(failure, L"");
}

}  // namespace
