/*
 * Copies a file in encoded or decoded form, holding source and result whole in memory. The source
 * is read and checked first, then the password yields a byte table, then the bytes are
 * transformed, and only then is the target replaced. A failure at any step before that leaves the
 * target as it was, which also lets source and target be the same file. Each step leaves its
 * failure text for the final message.
 */
#include "shell/language/encoded_file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>

#include "platform/files/file_io.h"
#include "platform/files/path_kind.h"
#include "platform/files/replace_file.h"
#include "platform/files/system_path.h"
#include "platform/text/utf8.h"
#include "shell/language/byte_packer.h"
#include "shell/language/byte_permutation.h"

namespace {

constexpr int64_t kMinimumFileSize = 16;
constexpr int64_t kMaximumFileSize = int64_t{1} << 30;

// The whole file, or false with the failure text.
bool ReadSource(const std::string& path, std::string& bytes, std::wstring& failure) {
  // Without blocking, so that a pipe is refused by its size instead of waited on.
  const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) {
    failure = L"sourcefile open failed: " + platform::PathRefusal(platform::EPathSide::kSource,
                                                                  platform::PathFromSystem(path), errno);
    return false;
  }
  // Zeroed, so that after a failed fstat the mode test below reads a defined value.
  struct stat st {};
  bool ok = false;
  if (::fstat(file, &st) != 0 || st.st_size < kMinimumFileSize || st.st_size > kMaximumFileSize) {
    failure = L"invalid sourcefile size";
    if (!S_ISREG(st.st_mode))
      failure += L": " + platform::PathRefusal(platform::EPathSide::kSource, platform::PathFromSystem(path), 0);
  } else {
    // Caught here rather than left to the caller, so that the descriptor is still closed below.
    try {
      bytes.assign(static_cast<size_t>(st.st_size), '\0');
      ok = platform::ReadAllAt(file, 0, bytes.data(), bytes.size());
      if (!ok) failure = L"load sourcefile failed";
    } catch (const std::bad_alloc&) {
      failure = L"memory allocation failed";
    }
  }
  ::close(file);
  return ok;
}

void Permute(std::string& bytes, const BytePermutation& table) {
  // The cast to uint8_t keeps the index within 0 to 255; a plain char may be signed and would turn
  // byte 0xFF into -1.
  for (char& c : bytes) c = static_cast<char>(table[static_cast<uint8_t>(c)]);
}

bool Copy(const std::wstring& source, const std::wstring& target, const std::wstring& password, bool decode,
          std::wstring& failure) {
  std::string data;
  if (!ReadSource(platform::NativeFormOf(source), data, failure)) return false;
  BytePermutation table;
  // The decode flag selects the direction of the table, so Permute serves both ways.
  if (!BuildBytePermutation(password == L"*" ? std::wstring() : password, decode, table)) {
    failure = L"invalid password";
    return false;
  }
  std::string result;
  // Decoding undoes the steps in reverse order: encoding packs and then permutes, so the
  // permutation must come off before the bytes can be unpacked.
  if (decode) {
    Permute(data, table);
    if (!UnpackBytes(data, result, failure)) return false;
  } else {
    result = PackBytes(data);
    Permute(result, table);
  }
  if (!platform::ReplaceFileContent(platform::NativeFormOf(target), result)) {
    failure = L"open targetfile failed: " + platform::PathRefusal(platform::EPathSide::kDestination, target, errno);
    return false;
  }
  failure = L"finished";
  return true;
}

}  // namespace

bool CopyFileEncoded(const std::wstring& source, const std::wstring& target, const std::wstring& password, bool decode,
                     std::wstring& message) {
  const std::wstring& to = target.empty() || target == L"*" ? source : target;
  message =
      L"copy and " + std::wstring(decode ? L"decode" : L"encode") + L" \"" + source + L"\" to \"" + to + L"\" ... ";
  std::wstring outcome;
  bool ok = false;
  // Covers allocations outside the reading step, such as the packed or unpacked result, so that
  // running out of memory becomes a message too.
  try {
    ok = Copy(source, to, password, decode, outcome);
  } catch (const std::bad_alloc&) {
    outcome = L"memory allocation failed";
  }
  message += outcome;
  return ok;
}
