#include "library/commands/sound_file_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "audio/files/sound_file.h"
#include "audio/files/sound_file_hooks.h"
#include "audio/files/sound_file_test_support.h"
#include "library/commands/command_test_support.h"
#include "platform/text/utf8.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell_env.h"

namespace {

Bytes Dir5Record(const char* name, uint32_t begin, uint32_t end) {
  Bytes record{1};
  Append(record, name);
  Append32(record, begin);
  Append32(record, end);
  return record;
}

// Commands in a shell whose environment loads sound files.
class SoundFileCommandsTest : public CommandTest {
 protected:
  CSoundFileHooks<CShellEnvHooks> m_hooks;
  CShellEnv m_env{0, nullptr, &m_hooks};
  CShell m_envShell{&m_env, nullptr};
};

// LOAD SOUNDFILE table /D /L fills the attached directory table from the
// file's own directory: the first entry of a name wins, names a table
// cannot hold are left out, entries already in the table stay.
TEST_F(SoundFileCommandsTest, AttachingWithLoadFillsTheDirectoryTable) {
  CTempFolder folder;
  Bytes dir5;
  for (const Bytes& r : {Dir5Record("A       WAV", 100, 300), Dir5Record("A       WAV", 5, 9),
                         Dir5Record("1X         ", 1, 2), Dir5Record("KEEP       ", 7, 8),
                         Dir5Record("B          ", 40, 50), Dir5Record("LAST       ", 1, 2)})
    dir5.insert(dir5.end(), r.begin(), r.end());
  WriteBytes(folder.Path("d.wav"), Riff({Fmt(1, 1, 8000, 16), Chunk("dir5", dir5), Chunk("data", Bytes(400, 0))}));
  ASSERT_EQ(RunCommand(m_envShell, L"LOAD", {L"SOUNDFILE", L"'" + folder.WidePath("d.wav") + L"'"}).m_nCode, 0);
  ASSERT_EQ(RunIn(m_envShell, L"NEW TABLE marks /D"), 0);
  CShellTable* table = FindTableItem(m_envShell, L"marks");
  ASSERT_NE(table, nullptr);
  ASSERT_TRUE(table->SetDirectoryRange(L"KEEP", 1, 3, false));
  ASSERT_EQ(RunCommand(m_envShell, L"LOAD", {L"SOUNDFILE", L"marks", L"/D", L"/L"}).m_nCode, 0);
  int32_t begin = 0, end = 0;
  ASSERT_TRUE(table->GetDirectoryRange(L"A.WAV", begin, end));
  EXPECT_EQ(begin, 100);
  EXPECT_EQ(end, 300);
  ASSERT_TRUE(table->GetDirectoryRange(L"KEEP", begin, end));
  EXPECT_EQ(end, 3);
  ASSERT_TRUE(table->GetDirectoryRange(L"B", begin, end));
  EXPECT_EQ(begin, 40);
  EXPECT_EQ(end, 50);
  EXPECT_EQ(table->GetEntryCount(), 3);
}

// A file grown (by another program) past what its RIFF sizes can state is
// unloaded, but UNLOAD answers that its sizes were not written, and names
// the file.
TEST_F(SoundFileCommandsTest, UnloadingAFileWhoseSizesCannotBeWrittenSaysSo) {
  CTempFolder folder;
  const struct {
    const char* name;
    const wchar_t* option;
    int32_t code;
  } cases[] = {{"huge.wav", nullptr, 107}, {"soft.wav", L"/S", 312}};
  for (const auto& c : cases) {
    const std::wstring path = folder.WidePath(c.name);
    const std::wstring quoted = L"'" + path + L"'";
    ASSERT_EQ(RunCommand(m_envShell, L"LOAD", {L"SOUNDFILE", quoted, L"8000", L"1", L"PCM16", L"WAVE", L"/C"}).m_nCode, 0);
    SNamedNode* node = m_env.FindSoundfile(path);
    ASSERT_NE(node, nullptr);
    const int16_t sample = 1;
    ASSERT_TRUE(static_cast<CSoundFile*>(node->m_pValue)->WriteFrames(0, 1, &sample));
    ASSERT_EQ(::truncate(folder.Path(c.name).c_str(), int64_t{5} << 30), 0);
    const int32_t code = c.option ? RunCommand(m_envShell, L"UNLOAD", {L"SOUNDFILE", quoted, c.option}).m_nCode
                                  : RunCommand(m_envShell, L"UNLOAD", {L"SOUNDFILE", quoted}).m_nCode;
    EXPECT_EQ(code, c.code) << c.name;
    m_envShell.SetReturnCode(code);
    EXPECT_EQ(m_envShell.GetVariable(L"EMSG"), L"file size exceeding word size: '" + path + L"'") << c.name;
    EXPECT_EQ(m_env.FindSoundfile(path), nullptr) << c.name;
  }
}

// An 8-bit mono WAVE file of 3,000,000,000 frames (sparse), longer than a
// range reaches: a range to its end, by "%" or by the reachable end's
// number, is refused with 107 and a line that names the file's length, the
// file left whole; a range below the reach crops as on any file.
TEST_F(SoundFileCommandsTest, TruncatingAFileLongerThanARangeReachesNeverCutsItToTheReach) {
  CTempFolder folder;
  constexpr int64_t kFrames = 3'000'000'000;
  Bytes header = Riff({Fmt(1, 1, 8000, 8), Chunk("data", {}, kFrames)});
  const int64_t fileBytes = static_cast<int64_t>(header.size()) + kFrames;
  header[4] = static_cast<uint8_t>(fileBytes - 8);
  header[5] = static_cast<uint8_t>((fileBytes - 8) >> 8);
  header[6] = static_cast<uint8_t>((fileBytes - 8) >> 16);
  header[7] = static_cast<uint8_t>((fileBytes - 8) >> 24);
  WriteBytes(folder.Path("long.wav"), header);
  ASSERT_EQ(::truncate(folder.Path("long.wav").c_str(), fileBytes), 0);
  const std::wstring path = folder.WidePath("long.wav");
  ASSERT_EQ(RunCommand(m_envShell, L"LOAD", {L"SOUNDFILE", L"'" + path + L"'"}).m_nCode, 0);
  for (const wchar_t* range : {L"0_100%", L"0_2147483647", L"100_100%", L"2147483647"}) {
    SCOPED_TRACE(range);
    const SOutcome refused = RunCommand(m_envShell, L"SFTRUNCATE", {range});
    EXPECT_EQ(refused.m_nCode, 107);
    m_envShell.SetReturnCode(refused.m_nCode);
    const std::wstring emsg = m_envShell.GetVariable(L"EMSG");
    EXPECT_NE(emsg.find(L"'" + path + L"'"), std::wstring::npos) << platform::ToUtf8(emsg);
    EXPECT_NE(emsg.find(L"3000000000"), std::wstring::npos) << platform::ToUtf8(emsg);
    EXPECT_EQ(std::filesystem::file_size(folder.Path("long.wav")), static_cast<uintmax_t>(fileBytes));
  }
  const SOutcome cropped = RunCommand(m_envShell, L"SFTRUNCATE", {L"0_1000"});
  EXPECT_EQ(cropped.m_nCode, 0);
  EXPECT_EQ(cropped.m_strValue, L"1000");
  EXPECT_EQ(std::filesystem::file_size(folder.Path("long.wav")), header.size() + 1000);
}

// A raw layout's header offset past what it takes is refused with a line
// that names the offset, not the file; not cut to another offset.
TEST_F(SoundFileCommandsTest, ARawHeaderOffsetPastTheLimitIsRefusedByItsValue) {
  CTempFolder folder;
  WriteBytes(folder.Path("raw.pcm"), Bytes(64, 0));
  const std::wstring quoted = L"'" + folder.WidePath("raw.pcm") + L"'";
  for (const wchar_t* offset : {L"2147483648", L"4294967296", L"6442450944"}) {
    SCOPED_TRACE(offset);
    const SOutcome refused = RunCommand(m_envShell, L"LOAD", {L"SOUNDFILE", quoted, L"8000", L"1", L"PCM16", offset});
    EXPECT_EQ(refused.m_nCode, rc::kFifthArgumentInvalid);
    m_envShell.SetReturnCode(refused.m_nCode);
    const std::wstring emsg = m_envShell.GetVariable(L"EMSG");
    EXPECT_NE(emsg.find(L"a header offset of " + std::wstring(offset) + L" bytes"), std::wstring::npos)
        << platform::ToUtf8(emsg);
    EXPECT_EQ(m_env.FindSoundfile(folder.WidePath("raw.pcm")), nullptr);
  }
  EXPECT_EQ(RunCommand(m_envShell, L"LOAD", {L"SOUNDFILE", quoted, L"8000", L"1", L"PCM16", L"32"}).m_nCode, 0);
}

// LOAD SOUNDFILE /C onto a file that exists and is no sound file leaves it
// as it was and says that it exists.
TEST_F(SoundFileCommandsTest, CreatingOverAFileThatIsNoSoundFileSaysItExists) {
  CTempFolder folder;
  const Bytes text{'n', 'o', ' ', 's', 'o', 'u', 'n', 'd', '\n'};
  WriteBytes(folder.Path("f.wav"), text);
  const std::wstring path = folder.WidePath("f.wav");
  const SOutcome refused =
      RunCommand(m_envShell, L"LOAD", {L"SOUNDFILE", L"'" + path + L"'", L"8000", L"1", L"PCM16", L"WAVE", L"/C"});
  EXPECT_EQ(refused.m_nCode, rc::kCannotCreateFileNoReason);
  m_envShell.SetReturnCode(refused.m_nCode);
  const std::wstring emsg = m_envShell.GetVariable(L"EMSG");
  EXPECT_NE(emsg.find(L"'" + path + L"': it exists and is no sound file"), std::wstring::npos)
      << platform::ToUtf8(emsg);
  EXPECT_EQ(ReadBytes(folder.Path("f.wav")), text);
}

}  // namespace
