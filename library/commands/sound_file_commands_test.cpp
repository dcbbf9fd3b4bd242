#include "library/commands/sound_file_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "audio/files/sound_file.h"
#include "audio/files/sound_file_hooks.h"
#include "audio/files/sound_file_test_support.h"
#include "library/commands/command_test_support.h"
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

}  // namespace
