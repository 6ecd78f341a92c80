// The dialogue's writer: the stream gets the bytes and the flushes it would
// get if each piece were inserted into it, a tied stream is flushed first,
// and a stream that fails gets no more.

#include "console/Writer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>

namespace tradevane {
namespace {

// A stream buffer that keeps what it is given and counts its flushes; from
// `failFrom` flushes on, a flush fails.
class Recorder : public std::streambuf {
 public:
  std::string bytes;
  int flushes = 0;
  int failFrom = 1 << 30;

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) bytes += traits_type::to_char_type(c);
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* data, std::streamsize size) override {
    bytes.append(data, static_cast<std::size_t>(size));
    return size;
  }
  int sync() override { return ++flushes >= failFrom ? -1 : 0; }
};

TEST(WriterTest, TheStreamGetsWhatEachPieceInsertedWouldGive) {
  const std::string big(5000, 'x');  // larger than the writer's room
  for (const bool unitbuf : {false, true}) {
    SCOPED_TRACE(unitbuf ? "unitbuf" : "buffered");
    Recorder tiedBuffer, writtenBuffer, insertedBuffer, tiedToInserted;
    std::ostream tied(&tiedBuffer), written(&writtenBuffer), inserted(&insertedBuffer);
    std::ostream tiedInserted(&tiedToInserted);
    written.tie(&tied);
    inserted.tie(&tiedInserted);
    if (unitbuf) {
      written.setf(std::ios::unitbuf);
      inserted.setf(std::ios::unitbuf);
    }
    {
      Writer writer(written);
      writer << "Cash: " << Number{1234.5} << ' ' << 7 << endLine << big << "end";
    }
    inserted << "Cash: " << 1234.5 << ' ' << 7 << std::endl << big << "end";
    EXPECT_EQ(writtenBuffer.bytes, insertedBuffer.bytes);
    // One flush at the line's end; with unitbuf, one after each piece handed
    // over too (the line, the large piece, the rest). The tied stream is
    // flushed before each piece handed over.
    EXPECT_EQ(writtenBuffer.flushes, unitbuf ? 4 : 1);
    if (!unitbuf) {
      EXPECT_EQ(writtenBuffer.flushes, insertedBuffer.flushes);
    }
    EXPECT_GE(tiedBuffer.flushes, 1);
    EXPECT_TRUE(written.good());
  }
}

TEST(WriterTest, AStreamThatFailsGetsNoMore) {
  Recorder buffer;
  buffer.failFrom = 1;
  std::ostream out(&buffer);
  {
    Writer writer(out);
    writer << "first" << endLine << "second" << endLine;
  }
  EXPECT_TRUE(out.bad()) << "the failed flush is the stream's failure";
  EXPECT_EQ(buffer.bytes, "first\n");
  EXPECT_EQ(buffer.flushes, 1);
}

}  // namespace
}  // namespace tradevane
