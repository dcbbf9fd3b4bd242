#include "audio/files/sound_file_hooks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "audio/files/sound_file_test_support.h"
#include "shell/core/return_codes.h"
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

// A WAV of more frames than a range reaches (a sparse PCM8 file of three
// billion) loads as far as ranges reach, and LOAD says so.
TEST(SoundFileHooks, FramesPastTheReachOfRangesAreNamedAtLoad) {
  CTempFolder folder;
  constexpr int64_t kFrames = 3000000000;
  WriteBytes(folder.Path("long.wav"), Riff({Fmt(1, 1, 8000, 8), Chunk("data", {}, kFrames)}));
  ASSERT_EQ(::truncate(folder.Path("long.wav").c_str(), 44 + kFrames), 0);
  CSoundFileHooks<CShellEnvHooks> hooks;
  CShellEnv env(0, nullptr, &hooks);
  SNamedNode* node = nullptr;
  std::wstring problem;
  ASSERT_EQ(env.LoadSoundfile(std::vector<std::wstring>{folder.WidePath("long.wav")}, {}, &node, &problem), 0);
  EXPECT_EQ(problem,
            L"'long.wav' holds 3000000000 frames: read as its first 2147483647, those past them are out of reach");
  SSoundfileInfo info;
  ASSERT_TRUE(hooks.GetSoundfileInfo(node->m_pValue, info));
  EXPECT_EQ(info.m_nFrames, 2147483647);
  EXPECT_EQ(info.m_nFramesHeld, kFrames);
  EXPECT_EQ(env.UnloadSoundfile(folder.WidePath("long.wav")), 1);
}

// A new file is made in the format its type word names, in any case; opened
// again, its header is detected as that format, which shows the same word.
TEST(SoundFileHooks, TypeWordsMakeFilesThatReadBackAsTheirFormat) {
  CTempFolder folder;
  CSoundFileHooks<CShellEnvHooks> hooks;
  CShellEnv env(0, nullptr, &hooks);
  const std::vector<OptionEntry> create = {{L'C', L""}};
  const struct {
    const char* file;
    const wchar_t* word;
    int code;
    const wchar_t* shown;
  } cases[] = {{"w.wav", L"wave", 0, L"Wave"},
               {"q.sf", L"qm5", 0, L"QM5"},
               {"b.raw", L"Binary", rc::kFifthArgumentInvalid, nullptr},
               {"a.aif", L"AIFF", rc::kFifthArgumentInvalid, nullptr}};
  for (const auto& c : cases) {
    const std::wstring path = folder.WidePath(c.file);
    SNamedNode* node = nullptr;
    ASSERT_EQ(env.LoadSoundfile(std::vector<std::wstring>{path, L"8000", L"1", L"PCM16", c.word}, create, &node),
              c.code)
        << c.file;
    if (c.code != 0) continue;
    ASSERT_EQ(env.UnloadSoundfile(path), 1);
    ASSERT_EQ(env.LoadSoundfile(std::vector<std::wstring>{path}, {}, &node), 0) << c.file;
    SSoundfileInfo info;
    ASSERT_TRUE(hooks.GetSoundfileInfo(node->m_pValue, info));
    EXPECT_EQ(hooks.GetSoundfileTypeWord(info.m_nType), c.shown) << c.file;
    EXPECT_EQ(env.UnloadSoundfile(path), 1);
  }
  EXPECT_EQ(hooks.GetSoundfileTypeWord(0), L"");
}

}  // namespace
