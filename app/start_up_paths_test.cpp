#include "app/start_up_paths.h"

#include <gtest/gtest.h>

TEST(StartUpPaths, RootIsTheFolderBeforeTheLastSeparator) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"/usr/local/bin/zeq", L"/usr/local/bin"},
      {L"C:\\Zeq\\zeq.exe", L"C:\\Zeq"},
      {L"/zeq", L""},  // the first character is never the separator looked for
      {L"zeq", L""},
      {L"", L""},
  };
  for (auto& [path, root] : cases) EXPECT_EQ(RootFromExecutablePath(path), root) << path;
}

TEST(StartUpPaths, TempDirectoryFallsBackToTmp) {
  unsetenv("TEMP");
  unsetenv("TMPDIR");
  EXPECT_EQ(TempDirectory(), L"/tmp");
  setenv("TMPDIR", "/var/tmp", 1);
  EXPECT_EQ(TempDirectory(), L"/var/tmp");
  setenv("TEMP", "/scratch", 1);
  EXPECT_EQ(TempDirectory(), L"/scratch");
  unsetenv("TEMP");
  unsetenv("TMPDIR");
}
