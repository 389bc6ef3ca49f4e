/*
 * Exercises CZipFile over an in-memory MemoryStream in write, read and copy modes, checking its
 * output against zlib directly. Write mode must produce headerless raw deflate, read mode must
 * inflate it back, and both keep a CRC-32 that must match zlib's crc32. Some tests write into a
 * MemoryStream, then reset its position to zero and read the same bytes back.
 */
#include "base/ZipFile.h"
#include "base/RefPtr.h"
#include "tests/base/MemoryStream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

namespace {

// Window bits of -15 make zlib expect raw deflate with no header. Z_FINISH reaches Z_STREAM_END
// only if the whole output fits the 4 MiB buffer, which is then cut to total_out.
std::string RawInflate(const std::string& compressed) {
    z_stream zs{};
    EXPECT_EQ(inflateInit2(&zs, -15), Z_OK);
    std::string out(1 << 22, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    zs.avail_in = static_cast<uInt>(compressed.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(zs.total_out);
    inflateEnd(&zs);
    return out;
}

uint32_t Crc(const std::string& data) {
    return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// Compresses a string in 'w' mode and returns what reached the sink after Close.
std::string Deflate(const std::string& data) {
    auto sink = MakeRef<MemoryStream>();
    auto zf = MakeRef<CZipFile>();
    EXPECT_TRUE(zf->Open(sink.Get(), 'w', 6, 0));
    EXPECT_EQ(zf->Write(data.data(), static_cast<int>(data.size())), static_cast<int>(data.size()));
    EXPECT_TRUE(zf->Close());
    return sink->data;
}

TEST(CZipFileTest, WriteModeMakesRawDeflateWithTheCrc) {
    const std::string data = "fifteen bytes!!";
    auto sink = MakeRef<MemoryStream>();
    auto zf = MakeRef<CZipFile>();
    // Uppercase 'W' works like 'w'. GetPosition counts uncompressed bytes, so it is 15 after 15
    // are written.
    ASSERT_TRUE(zf->Open(sink.Get(), 'W', 6, 0));
    EXPECT_EQ(zf->Write(data.data(), 15), 15);
    EXPECT_EQ(zf->GetPosition(), 15);
    EXPECT_TRUE(zf->DeflateFlush(Z_FINISH));
    EXPECT_EQ(zf->Crc(), Crc(data));
    EXPECT_TRUE(zf->Close());
    EXPECT_EQ(RawInflate(sink->data), data);
}

TEST(CZipFileTest, LargeDataInOddChunksRoundTrips) {
    // The first half is random and the second half zeros, so the deflater meets both
    // incompressible and compressible input.
    std::string data(1 << 20, '\0');
    std::mt19937 random(7);
    for (size_t i = 0; i < data.size() / 2; ++i) data[i] = static_cast<char>(random());
    auto sink = MakeRef<MemoryStream>();
    auto writer = MakeRef<CZipFile>();
    ASSERT_TRUE(writer->Open(sink.Get(), 'w', 6, 0));
    // Chunk sizes cycle through 1, 1023, 1025 and 65536, with the last chunk cut to what remains.
    const int chunks[] = {1, 1023, 1025, 65536};
    size_t at = 0;
    for (int i = 0; at < data.size(); ++i) {
        int n = static_cast<int>(std::min<size_t>(chunks[i % 4], data.size() - at));
        ASSERT_EQ(writer->Write(data.data() + at, n), n);
        at += n;
    }
    ASSERT_TRUE(writer->Close());

    sink->position = 0;
    auto reader = MakeRef<CZipFile>();
    ASSERT_TRUE(reader->Open(sink.Get(), 'r', 6, 0));
    std::string back;
    char buffer[4000];
    int n;
    while ((n = reader->Read(buffer, sizeof buffer)) > 0) back.append(buffer, n);
    // A clean end gives 0, not -1, and later reads keep giving 0.
    EXPECT_EQ(n, 0);
    EXPECT_EQ(back, data);
    EXPECT_EQ(reader->Crc(), Crc(data));
    EXPECT_TRUE(reader->Eof());
    EXPECT_EQ(reader->Read(buffer, 10), 0);
    EXPECT_TRUE(reader->Close());
}

TEST(CZipFileTest, CopyModePassesBytesAndCountsTheCrc) {
    auto sink = MakeRef<MemoryStream>();
    auto zf = MakeRef<CZipFile>();
    ASSERT_TRUE(zf->Open(sink.Get(), 'c', 6, 0));
    EXPECT_EQ(zf->Write("abc", 3), 3);
    // In 'c' mode the sink holds exactly the written bytes, with no deflate framing.
    EXPECT_EQ(sink->data, "abc");
    EXPECT_EQ(zf->Crc(), Crc("abc"));
}

TEST(CZipFileTest, TruncatedDataReadsPartlyThenFailsOnClose) {
    std::string data(5000, 'q');
    for (size_t i = 0; i < data.size(); i += 7) data[i] = static_cast<char>(i);
    std::string compressed = Deflate(data);
    // Without its last three bytes the stream has no end. Reads return what inflates and then 0,
    // and only Close reports the failure.
    compressed.resize(compressed.size() - 3);
    auto source = MakeRef<MemoryStream>(compressed);
    auto zf = MakeRef<CZipFile>();
    ASSERT_TRUE(zf->Open(source.Get(), 'r', 6, 0));
    char buffer[8000];
    int n = zf->Read(buffer, sizeof buffer);
    EXPECT_GE(n, 0);
    EXPECT_LT(n, 5000);
    EXPECT_EQ(zf->Read(buffer, sizeof buffer), 0);
    EXPECT_FALSE(zf->Close());
}

TEST(CZipFileTest, CorruptDataFailsAndStaysFailed) {
    // These bytes don't inflate, so Read returns -1 on every call and the position stays 0.
    auto source = MakeRef<MemoryStream>(std::string("\xff\xff\xff\xff\xff\xff", 6));
    auto zf = MakeRef<CZipFile>();
    ASSERT_TRUE(zf->Open(source.Get(), 'r', 6, 0));
    char buffer[100];
    EXPECT_EQ(zf->Read(buffer, sizeof buffer), -1);
    EXPECT_EQ(zf->Read(buffer, sizeof buffer), -1);
    EXPECT_EQ(zf->GetPosition(), 0);
}

TEST(CZipFileTest, FullDelegateFailsWriteOrFinish) {
    std::string data(100000, '\0');
    std::mt19937 random(3);
    for (char& c : data) c = static_cast<char>(random());
    auto sink = MakeRef<MemoryStream>();
    // The sink takes only 100 bytes, which random data can't compress into. So either Write
    // returns -1 or finishing fails, and Close fails in both cases.
    sink->writeLimit = 100;
    auto zf = MakeRef<CZipFile>();
    ASSERT_TRUE(zf->Open(sink.Get(), 'w', 6, 0));
    int written = zf->Write(data.data(), static_cast<int>(data.size()));
    bool finished = zf->DeflateFlush(Z_FINISH);
    EXPECT_TRUE(written == -1 || !finished);
    EXPECT_FALSE(zf->Close());
}

TEST(CZipFileTest, SeekRules) {
    auto sink = MakeRef<MemoryStream>();
    auto writer = MakeRef<CZipFile>();
    ASSERT_TRUE(writer->Open(sink.Get(), 'w', 6, 0));
    ASSERT_EQ(writer->Write("ab", 2), 2);
    // The second argument selects relative seeking. An absolute seek back to 1 from 2 fails while
    // writing. A relative +3 from 2 reaches 5, so three zero bytes fill the gap.
    EXPECT_FALSE(writer->Seek(1, false));
    EXPECT_TRUE(writer->Seek(3, true));
    ASSERT_EQ(writer->Write("c", 1), 1);
    ASSERT_TRUE(writer->Close());
    EXPECT_EQ(RawInflate(sink->data), std::string("ab\0\0\0c", 6));

    sink->position = 0;
    auto reader = MakeRef<CZipFile>();
    ASSERT_TRUE(reader->Open(sink.Get(), 'r', 6, 0));
    char buffer[6];
    ASSERT_EQ(reader->Read(buffer, 6), 6);
    // While reading, an absolute seek back to 1 works, so the next byte is 'b'.
    EXPECT_TRUE(reader->Seek(1, false));
    ASSERT_EQ(reader->Read(buffer, 1), 1);
    EXPECT_EQ(buffer[0], 'b');
}

TEST(CZipFileTest, UnknownModeLeavesNoDelegate) {
    auto sink = MakeRef<MemoryStream>();
    auto zf = MakeRef<CZipFile>();
    // An unknown mode makes Open fail without keeping the sink, so the sink's reference count
    // stays 1.
    EXPECT_FALSE(zf->Open(sink.Get(), 'x', 6, 0));
    EXPECT_EQ(zf->GetDelegate(), nullptr);
    EXPECT_EQ(sink->RefCount(), 1);
}

}  // namespace
