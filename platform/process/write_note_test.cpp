#include "platform/process/write_note.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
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
                (Texts{"'a.bin' written in place only in part: 5 of 9 bytes",
                       "'b.bin' written in place only in part: 5 bytes",
                       "'c.bin' written in place only in part: 64 of 100 bytes",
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
