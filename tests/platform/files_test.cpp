/*
 * Tests the memory file's growth and its failure to grow, then the disk file's open errors, round
 * trip and write errors. The memory tests override Realloc, through which the buffer grows, to
 * record or refuse each new size. The disk tests work in a temporary directory, except the last,
 * which needs /dev/full and skips where that is absent.
 */
#include "platform/file.h"
#include "platform/mem_file.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QFile>

#include <vector>

TEST(MemFile, GrowsInWholeStepsAndReadsBack)
{
    struct CountingMemFile : CMemFile {
        using CMemFile::CMemFile;
        std::vector<size_t> sizes;
        uint8_t* Realloc(uint8_t* p, size_t n) override
        {
            sizes.push_back(n);
            return CMemFile::Realloc(p, n);
        }
    } file(0x80000);
    std::vector<uint8_t> chunk(4096);
    for (int i = 0; i < 200; ++i) {
        std::fill(chunk.begin(), chunk.end(), uint8_t(i));
        file.Write(chunk.data(), unsigned(chunk.size()));
    }
    EXPECT_EQ(file.GetLength(), 200u * 4096);
    // 200 chunks of 4096 make 819200 bytes: more than one step of 0x80000 (524288) but within two
    // (1048576), hence exactly two allocations.
    EXPECT_EQ(file.sizes, (std::vector<size_t>{0x80000, 0x100000}));

    file.SeekToBegin();
    std::vector<uint8_t> back(4096);
    file.Seek(4096 * 150, CFile::begin);
    EXPECT_EQ(file.Read(back.data(), 4096), 4096u);
    EXPECT_EQ(back[0], 150);
    // Ten bytes are left before the end, so the first read comes up short and the next returns 0.
    file.Seek(-10, CFile::end);
    EXPECT_EQ(file.Read(back.data(), 4096), 10u);
    EXPECT_EQ(file.Read(back.data(), 4096), 0u);
}

TEST(MemFile, FailureToGrowIsAFileError)
{
    struct FullMemFile : CMemFile {
        using CMemFile::CMemFile;
        uint8_t* Realloc(uint8_t* p, size_t n) override { return n > 0x80000 ? nullptr : CMemFile::Realloc(p, n); }
    } file(0x80000);
    // This fills the one allowed step exactly, so the single byte written next is what forces the
    // refused growth.
    std::vector<uint8_t> chunk(0x80000);
    file.Write(chunk.data(), unsigned(chunk.size()));
    try {
        file.Write(chunk.data(), 1);
        FAIL() << "no error raised";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::diskFull);
    }
    EXPECT_EQ(file.GetLength(), 0x80000u);
}

TEST(File, OpenFailuresAndRoundTrip)
{
    const QString dir = MakeTempDir();
    CFile file;
    CFileException error;
    EXPECT_FALSE(file.Open(dir + "/missing/x.bin", CFile::modeCreate | CFile::modeWrite, &error));
    EXPECT_FALSE(file.Open(dir + "/none.bin", CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);

    ASSERT_TRUE(file.Open(dir + "/a.bin", CFile::modeCreate | CFile::modeWrite));
    file.Write("hello", 5);
    file.Flush();
    EXPECT_EQ(file.GetLength(), 5u);
    file.Close();

    ASSERT_TRUE(file.Open(dir + "/a.bin", CFile::modeRead));
    char buf[16] = {};
    EXPECT_EQ(file.Read(buf, sizeof buf), 5u);
    EXPECT_STREQ(buf, "hello");
    EXPECT_THROW(file.Write("x", 1), CFileException);
}

TEST(File, WriteToFullDeviceRaises)
{
    if (!QFile::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    CFile file;
    ASSERT_TRUE(file.Open("/dev/full", CFile::modeWrite));
    std::vector<char> data(8192);
    // The error has to come out of Write itself, since nothing here flushes.
    EXPECT_THROW(file.Write(data.data(), unsigned(data.size())), CFileException);
}
