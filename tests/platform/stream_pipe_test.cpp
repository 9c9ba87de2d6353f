#include "platform/mem_file.h"
#include "platform/stream_pipe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr unsigned kStep = 0x80000;

// A reader following a writer through several growths of the memory file
// (each may move it) gets exactly the bytes written, in chunks of any size,
// and the end only once the writer has finished.
TEST(StreamPipe, ReaderFollowsTheWriterAcrossGrowths)
{
    std::vector<uint8_t> written(3 * kStep + 12345);
    std::mt19937 random(7);
    for (uint8_t& b : written)
        b = uint8_t(random());

    CMemFile file(kStep);
    CStreamPipe pipe(file);
    std::vector<uint8_t> read;
    std::thread reader([&] {
        std::mt19937 sizes(11);
        std::vector<uint8_t> chunk(9000);
        for (;;) {
            const unsigned n = pipe.Reader().Read(chunk.data(), 1 + sizes() % 9000);
            if (n == 0)
                break;
            read.insert(read.end(), chunk.begin(), chunk.begin() + n);
        }
    });
    std::mt19937 sizes(5);
    for (size_t nDone = 0; nDone < written.size();) {
        const size_t n = std::min<size_t>(1 + sizes() % 7000, written.size() - nDone);
        pipe.Writer().Write(written.data() + nDone, unsigned(n));
        nDone += n;
    }
    EXPECT_EQ(pipe.Reader().GetLength(), UINT64_MAX);  // not known before the end
    pipe.Finish();
    reader.join();
    EXPECT_EQ(read, written);
    EXPECT_EQ(file.GetLength(), written.size());
    EXPECT_EQ(pipe.Reader().GetLength(), written.size());
}

TEST(StreamPipe, FinishWithoutBytesEndsAWaitingReader)
{
    CMemFile file(kStep);
    CStreamPipe pipe(file);
    unsigned nRead = 1;
    std::thread reader([&] {
        uint8_t b[16];
        nRead = pipe.Reader().Read(b, sizeof b);
    });
    pipe.Finish();
    reader.join();
    EXPECT_EQ(nRead, 0u);
}

}  // namespace
