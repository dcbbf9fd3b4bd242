#include "platform/process/write_note.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

using platform::CWriteNote;
using Texts = std::vector<std::string>;

namespace {

std::string Named(const void* name) { return *static_cast<const std::string*>(name); }

}  // namespace

// What the end cut says of the writes under way: in place the bytes
// written of how many (a descriptor's position, or as told), a SAVE that
// it was under way, unless a write in place of the same thread says more;
// the oldest first, and nothing of a write that has ended. A SAVE's path is
// built when the cut asks, not when the note is made.
TEST(WriteNote, DescribesTheWritesUnderWay) {
  char path[] = "/tmp/write_note_XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "12345", 5), 5);
  const std::string saved = "s.txt";
  const std::string otherSaved = "d.xml";
  {
    CWriteNote save(Named, &saved);
    CWriteNote inPlace("a.bin", fd, 9);
    CWriteNote unknown("b.bin", fd, -1);
    CWriteNote told("c.bin", 100);
    told.SetWritten(64);
    std::thread other([&otherSaved] {
      CWriteNote otherSave(Named, &otherSaved);
      EXPECT_EQ(CWriteNote::DescribeWritesUnderWay(),
                (Texts{"'a.bin' written in place only in part: at least 5 of 9 bytes",
                       "'b.bin' written in place only in part: at least 5 bytes",
                       "'c.bin' written in place only in part: at least 64 of 100 bytes",
                       "'d.xml' not written: the SAVE was under way"}));
    });
    other.join();
  }
  {
    std::string name = "not yet.txt";
    CWriteNote save(Named, &name);
    name = "s.txt";
    EXPECT_EQ(CWriteNote::DescribeWritesUnderWay(), Texts{"'s.txt' not written: the SAVE was under way"});
  }
  EXPECT_EQ(CWriteNote::DescribeWritesUnderWay(), Texts{});
  ::close(fd);
  ::unlink(path);
}

// The cut reads the notes while other threads make and drop theirs, with
// no lock between them: each text it reads is whole, and no note goes
// while the cut still reads it (its path, on the heap, would show it).
TEST(WriteNote, TheCutReadsOnlyWholeNotesWhileOtherThreadsMakeAndDropTheirs) {
  constexpr int kWriters = 4;
  constexpr int kNotesEach = 1000;
  std::vector<std::string> paths;
  std::set<std::string> whole;
  for (int w = 0; w < kWriters; ++w) {
    paths.push_back("/tmp/" + std::string(40, static_cast<char>('a' + w)) + ".txt");
    whole.insert("'" + paths.back() + "' not written: the SAVE was under way");
    for (const char* written : {"0", "100"})
      whole.insert("'" + paths.back() + "' written in place only in part: at least " + written + " of 200 bytes");
  }
  std::atomic<bool> bDone{false};
  std::atomic<int> nWritersBehind{kWriters};
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w)
    writers.emplace_back([&, w] {
      for (int k = 0; !bDone.load(); ++k) {
        CWriteNote save(Named, &paths[w]);
        CWriteNote inPlace(paths[w], 200);
        inPlace.SetWritten(100);
        if (k == kNotesEach) --nWritersBehind;
      }
    });
  std::vector<std::string> torn;
  while (nWritersBehind.load() > 0)
    for (const std::string& text : CWriteNote::DescribeWritesUnderWay())
      if (!whole.contains(text)) torn.push_back(text);
  bDone = true;
  for (std::thread& writer : writers) writer.join();
  EXPECT_EQ(torn, Texts{});
  EXPECT_EQ(CWriteNote::DescribeWritesUnderWay(), Texts{});
}
