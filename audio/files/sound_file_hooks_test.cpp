#include "audio/files/sound_file_hooks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "audio/files/sound_file_test_support.h"
#include "shell/core/shell_env.h"

namespace {

// Works in a folder of its own and goes back where it was.
class CWorkingFolder {
 public:
  explicit CWorkingFolder(const std::filesystem::path& path) : m_previous(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~CWorkingFolder() { std::filesystem::current_path(m_previous); }

 private:
  std::filesystem::path m_previous;
};

// A loaded file holds an exclusive lock: loading it again by another name
// (relative, with "." and "..", through a link) must find the loaded entry
// instead of opening the file a second time.
TEST(SoundFileHooks, LoadedFilesAreFoundHoweverTheyAreNamed) {
  CTempFolder folder;
  Bytes samples(40, 0);
  WriteBytes(folder.Path("s.wav"), Riff({Fmt(1, 1, 8000, 16), Chunk("data", samples)}));
  std::filesystem::create_directory(folder.Path("sub"));
  std::filesystem::create_symlink(folder.Path("s.wav"), folder.Path("link.wav"));
  CSoundFileHooks<CShellEnvHooks> hooks;
  CShellEnv env(0, nullptr, &hooks);
  SNamedNode* loaded = nullptr;
  ASSERT_EQ(env.LoadSoundfile(std::vector<std::wstring>{folder.WidePath("s.wav")}, {}, &loaded), 0);
  ASSERT_NE(loaded, nullptr);
  CWorkingFolder here(folder.Path("sub"));
  for (const wchar_t* name : {L"../s.wav", L"./../sub/../s.wav", L"../link.wav"}) {
    SNamedNode* again = nullptr;
    EXPECT_EQ(env.LoadSoundfile(std::vector<std::wstring>{name}, {}, &again), 0) << name;
    EXPECT_EQ(again, loaded) << name;
    EXPECT_EQ(env.FindSoundfile(name), loaded) << name;
  }
  EXPECT_EQ(env.GetList(CShellEnv::kSoundfileList)->GetCount(), 1);
  EXPECT_EQ(env.FindSoundfile(L"s.wav"), nullptr);  // names no file that is loaded
  EXPECT_EQ(env.UnloadSoundfile(L"../s.wav"), 1);
}

}  // namespace
