/*
 * Runs CSusieHost against throwaway folders of plug-in copies and checks which modules stay
 * loaded, which plug-in answers and what becomes of the caller's picture. Most tests build a
 * folder, load it with LoadPlugins, then pass a small file written by WriteSimpleFile to
 * LoadImage. Two witnesses tell what happened inside: the tag a simple plug-in leaves in the
 * bitmap header, and the call counts the probe keeps in its own module. The probe's notes exist
 * only while the host has it loaded, so they are read after loading. The last tests turn QSettings
 * to a private folder for the whole process and put it back afterwards.
 */
#include "sources/susie_host.h"

#include "image/dib.h"
#include "image_files.h"
#include "resources/string_table.h"
#include "spi_folders.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstring>
#include <vector>

namespace {

// Four different colours with three different bytes each, so that swapped rows, columns or
// channels show up in a comparison.
const std::vector<uint32_t> kPixels2x2 = {0x102030, 0x405060, 0x708090, 0xA0B0C0};

// 0xRRGGBB of the pixel at (x, y), y from the top.
uint32_t pixelAt(const CDib& dib, int x, int y)
{
    // Bytes lie in memory as blue, green, red: 30 20 10 reads back as 0x102030.
    const uint8_t* p = dib.GetPixelAddress(x, y);
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// The tag the simple plug-in that read the picture left in the header.
int readerTag(const CDib& dib)
{
    return dib.GetInfo()->biXPelsPerMeter;
}

// Ends in a separator because PluginFolder's result does, and the two are compared as strings.
QString appFolder()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

TEST(SusieHost, KeepsOnlyImportFilters)
{
    // Archive filters, modules without GetPluginInfo and files that are no
    // modules at all are dropped; the rest stay loaded.
    const SpiFolder folder = MakeSpiFolder({"probe", "archive", "simple_a", "noinfo", "x"});
    CSusieHost host;
    // Of the five files only probe and simple_a count. The paths below follow the order of the
    // names, so index 1 is the archive filter and 3 the module without GetPluginInfo.
    EXPECT_EQ(host.LoadPlugins(false, folder.strDir), 2);
    EXPECT_TRUE(IsModuleLoaded(folder.paths[0]));
    EXPECT_FALSE(IsModuleLoaded(folder.paths[1]));
    EXPECT_TRUE(IsModuleLoaded(folder.paths[2]));
    EXPECT_FALSE(IsModuleLoaded(folder.paths[3]));

    // Both dropped plug-ins would claim this file with tags of their own.
    CDib dib;
    // The folder is unordered, so the probe may be asked first; it delivers no picture, and the
    // tag is simple_a's either way.
    ASSERT_TRUE(host.LoadImage(&dib, WriteSimpleFile(folder.strDir, 2, 2, kPixels2x2)));
    EXPECT_EQ(readerTag(dib), 1);
}

TEST(SusieHost, FolderWithOrWithoutTrailingSeparator)
{
    const SpiFolder folder = MakeSpiFolder({"simple_a", "simple_b"});
    for (const QString& strGiven : {folder.strDir, folder.strDir + QLatin1Char('/')}) {
        SCOPED_TRACE(strGiven.toStdString());
        EXPECT_EQ(CSusieHost::PluginFolder(false, strGiven), folder.strDir + QLatin1Char('/'));
        // A new host for each spelling, so that the count of 2 comes from this call alone.
        CSusieHost host;
        EXPECT_EQ(host.LoadPlugins(false, strGiven), 2);
    }
}

TEST(SusieHost, FirstPluginFoundReadsTheFile)
{
    // Both orders are tried, since a host that sorted the names would pass one of them by luck.
    for (const std::vector<QString>& order : {std::vector<QString>{"simple_a", "simple_b"},
                                              std::vector<QString>{"simple_b", "simple_a"}}) {
        const SpiFolder folder = MakeSpiFolder(order, true);
        CSusieHost host;
        ASSERT_EQ(host.LoadPlugins(false, folder.strDir), 2);
        CDib dib;
        ASSERT_TRUE(host.LoadImage(&dib, WriteSimpleFile(folder.strDir, 2, 2, kPixels2x2)));
        EXPECT_EQ(readerTag(dib), order[0] == QLatin1String("simple_a") ? 1 : 2);
        ASSERT_EQ(dib.GetWidth(), 2);
        ASSERT_EQ(dib.GetHeight(), 2);
        EXPECT_EQ(pixelAt(dib, 0, 0), 0x102030u);
        EXPECT_EQ(pixelAt(dib, 1, 0), 0x405060u);
        EXPECT_EQ(pixelAt(dib, 0, 1), 0x708090u);
        EXPECT_EQ(pixelAt(dib, 1, 1), 0xA0B0C0u);
    }
}

TEST(SusieHost, PluginThatFailsPassesTheFileOn)
{
    // The probe has to be listed first: behind simple_a it would never be asked, and the counts
    // below would stay 0.
    const SpiFolder folder = MakeSpiFolder({"probe", "simple_a"}, true);
    CSusieHost host;
    ASSERT_EQ(host.LoadPlugins(false, folder.strDir), 2);
    CDib dib;
    ASSERT_TRUE(host.LoadImage(&dib, WriteSimpleFile(folder.strDir, 2, 2, kPixels2x2)));
    EXPECT_EQ(readerTag(dib), 1);
    const CLoadedProbe probe(folder.paths[0]);
    ASSERT_TRUE(probe.State());
    // One call of each kind: the probe claimed the file, was asked for the picture and failed, and
    // only then came simple_a's turn.
    EXPECT_EQ(probe.State()->nSupportedCalls, 1);
    EXPECT_EQ(probe.State()->nPictureCalls, 1);
}

TEST(SusieHost, NobodyReadsTheFile)
{
    const SpiFolder folder = MakeSpiFolder({"probe"});
    CSusieHost host;
    ASSERT_EQ(host.LoadPlugins(false, folder.strDir), 1);
    CDib dib;
    EXPECT_FALSE(host.LoadImage(&dib, WriteSimpleFile(folder.strDir, 2, 2, kPixels2x2)));
    EXPECT_TRUE(dib.IsEmpty());
    const CLoadedProbe probe(folder.paths[0]);
    // Shows that the refusal came after the probe had been tried, not before.
    EXPECT_EQ(probe.State()->nPictureCalls, 1);
}

TEST(SusieHost, PluginsSeeTheFilesHeadPaddedWithZeros)
{
    const SpiFolder folder = MakeSpiFolder({"probe"});
    CSusieHost host;
    ASSERT_EQ(host.LoadPlugins(false, folder.strDir), 1);
    const CLoadedProbe probe(folder.paths[0]);
    for (int nSize : {0, 1, 100, 2047, 2048, 5000}) {
        SCOPED_TRACE(nSize);
        QByteArray data(nSize, '\0');
        // The bytes run from 1 to 251 and start again at 1, so none is zero and the padding can't
        // be mistaken for file content.
        for (int i = 0; i < nSize; ++i)
            data[i] = char(1 + i % 251);
        const QString strPath = folder.strDir + QStringLiteral("/head%1.bin").arg(nSize);
        QFile file(strPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(data), nSize);
        // Closing flushes QFile's buffer; without it the host could find a shorter file than was
        // written.
        file.close();

        CDib dib;
        EXPECT_FALSE(host.LoadImage(&dib, strPath));
        const ProbeState* pState = probe.State();
        EXPECT_STREQ(pState->szLastName, QFile::encodeName(strPath).constData());
        // A file of 100 bytes gives those 100 and SPI_HEAD_SIZE - 100 zeros; a file longer than
        // the head is cut and gets no padding.
        const int nHead = std::min(nSize, SPI_HEAD_SIZE);
        QByteArray expected = data.left(nHead);
        expected.append(SPI_HEAD_SIZE - nHead, '\0');
        // The length is given explicitly because the head may hold zeros, which would end a C
        // string.
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(pState->head), SPI_HEAD_SIZE), expected);
    }
}

TEST(SusieHost, RefusesWithoutAskingWhenThereIsNothingToRead)
{
    const SpiFolder folder = MakeSpiFolder({"probe"});
    CSusieHost host;
    ASSERT_EQ(host.LoadPlugins(false, folder.strDir), 1);
    const QString strFile = WriteSimpleFile(folder.strDir, 2, 2, kPixels2x2);
    CDib dib;
    // The file itself is good here, so only the null target can be the reason for the refusal.
    EXPECT_FALSE(host.LoadImage(nullptr, strFile));
    EXPECT_FALSE(host.LoadImage(&dib, QString()));
    EXPECT_FALSE(host.LoadImage(&dib, folder.strDir + QStringLiteral("/missing.sim")));
    EXPECT_FALSE(host.LoadImage(&dib, folder.strDir));
    EXPECT_EQ(CLoadedProbe(folder.paths[0]).State()->nSupportedCalls, 0);
}

TEST(SusieHost, NoPluginFound)
{
    for (const QString& strDir : {MakeTempDir(), MakeTempDir() + QStringLiteral("/missing")}) {
        CSusieHost host;
        EXPECT_EQ(host.LoadPlugins(false, strDir), 0);
        CDib dib;
        EXPECT_FALSE(host.LoadImage(&dib, WriteSimpleFile(MakeTempDir(), 2, 2, kPixels2x2)));
    }
}

TEST(SusieHost, UnloadReleasesEveryModule)
{
    const SpiFolder folder = MakeSpiFolder({"probe", "simple_a"});
    {
        // The inner block ends the host's life before the last two checks, so they test the
        // destructor, while those after UnloadPlugins test the explicit call.
        CSusieHost host;
        ASSERT_EQ(host.LoadPlugins(false, folder.strDir), 2);
        host.UnloadPlugins();
        EXPECT_FALSE(IsModuleLoaded(folder.paths[0]));
        EXPECT_FALSE(IsModuleLoaded(folder.paths[1]));
        ASSERT_EQ(host.LoadPlugins(false, folder.strDir), 2);
    }
    EXPECT_FALSE(IsModuleLoaded(folder.paths[0]));
    EXPECT_FALSE(IsModuleLoaded(folder.paths[1]));
}

// A plug-in's bitmap is outside data: whatever its header claims, the host
// reads only the blocks it was given, refuses, and keeps the old picture.
// The first plug-in that answered decides: the probe behind it is not asked.
TEST(SusieHost, BrokenBitmapsFromAPluginAreRefused)
{
    const SpiFolder folder = MakeSpiFolder({"simple_a", "probe"}, true);
    CSusieHost host;
    ASSERT_EQ(host.LoadPlugins(false, folder.strDir), 2);
    CDib dib;
    // Puts a 2x2 picture in place first. The broken files are written as 3x5 in white, so a width
    // of 2 and the old corner colour prove that dib was left alone.
    ASSERT_TRUE(host.LoadImage(&dib, WriteSimpleFile(folder.strDir, 2, 2, kPixels2x2)));

    const struct {
        const char* pszName;
        SimpleMode mode;
    } cases[] = {
        {"rows block shorter than the header claims", kSimpleRowsMissing},
        {"info block shorter than a header", kSimpleShortInfo},
        {"colour table missing", kSimpleTableMissing},
        {"no rows block", kSimpleNoBits},
        {"row size overflows", kSimpleHugeWidth},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        const std::vector<uint32_t> pixels(3 * 5, 0xFFFFFF);
        EXPECT_FALSE(host.LoadImage(&dib, WriteSimpleFile(folder.strDir, 3, 5, pixels, c.mode)));
        ASSERT_EQ(dib.GetWidth(), 2);
        EXPECT_EQ(pixelAt(dib, 1, 1), 0xA0B0C0u);
    }
    EXPECT_EQ(CLoadedProbe(folder.paths[1]).State()->nSupportedCalls, 0);
}

// Bytes the allocator has handed out and not had back.
int64_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    // Large blocks may be mapped directly and are counted in hblkhd, not in uordblks, so both are
    // needed. The result is signed because a difference of two readings can be negative.
    return int64_t(info.uordblks + info.hblkhd);
}

// A plug-in that fails may still leave both blocks behind: the host frees
// them whatever the code (the sanitizer build checks for leaks too), passes
// the file on, and ends the search with the message when memory ran out.
TEST(SusieHost, BlocksAFailingPluginLeavesAreFreed)
{
    const SpiFolder folder = MakeSpiFolder({"simple_a", "probe"}, true);
    CSusieHost host;
    ASSERT_EQ(host.LoadPlugins(false, folder.strDir), 2);
    const struct {
        const char* pszName;
        // Travels in the blue byte of the first pixel, hence the cast to uint8_t below: -1 would
        // become 0x000000FF and leave the other channels zero.
        int nCode;
    } cases[] = {
        {"broken data", SPI_BROKEN_DATA}, {"no function", SPI_NO_FUNCTION}, {"aborted", SPI_ABORT},
        {"other error", SPI_OTHER_ERROR}, {"no memory", SPI_NO_MEMORY},
    };
    // Running total, since the probe's counter isn't reset between cases: 20, 40, 60, 80, and
    // still 80 after the out-of-memory case.
    int nProbed = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        // A megabyte of rows a call.
        const QString strPath =
            WriteSimpleFile(folder.strDir, 512, 683, {uint32_t(uint8_t(c.nCode))}, kSimpleFailWithBlocks);
        CDib dib;
        CMessageRecorder messages;
        // Read after the file and the recorder are set up, so that their memory doesn't count.
        const int64_t nBefore = heapInUse();
        for (int i = 0; i < 20; ++i)
            EXPECT_FALSE(host.LoadImage(&dib, strPath));
        // At three bytes a pixel the rows take 512 * 683 * 3 = 1,049,088 bytes, just over the
        // limit of 1,048,576, so even one block kept from the twenty calls fails the test.
        EXPECT_LT(heapInUse() - nBefore, int64_t(1) << 20);
        EXPECT_TRUE(dib.IsEmpty());
        const bool bNoMemory = c.nCode == SPI_NO_MEMORY;
        // One message for each of the twenty calls when memory ran out, and an empty list for the
        // other codes.
        EXPECT_EQ(messages.Texts(), std::vector<QString>(bNoMemory ? 20 : 0, LoadStringId(IDS_OUT_OF_MEMORY)));
        nProbed += bNoMemory ? 0 : 20;
        EXPECT_EQ(CLoadedProbe(folder.paths[1]).State()->nPictureCalls, nProbed);
    }
}

// Susie's own setting, read from a configuration folder of the test's own.
class SusieFolderSetting : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A new folder for each test, so no Susie.conf exists until WriteSusieConf writes one.
        // setPath affects only QSettings objects created after it.
        m_strConfig = MakeTempDir();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_strConfig);
    }
    void TearDown() override
    {
        // The path is static state of QSettings and would otherwise stay in force for later tests.
        // It can't be queried, so the usual configuration folder is set again.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    }
    void WriteSusieConf(const QString& strPluginPath)
    {
        // QFile::open doesn't create folders. QSettings looks for organisation/application.conf
        // below the path set in SetUp, which gives this folder and file name.
        ASSERT_TRUE(QDir().mkpath(m_strConfig + QStringLiteral("/Takechin")));
        QFile file(m_strConfig + QStringLiteral("/Takechin/Susie.conf"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Plug-in]\nPath=" + strPluginPath.toUtf8() + "\n");
    }

    QString m_strConfig;
};

TEST_F(SusieFolderSetting, NamesTheFolderSearched)
{
    const SpiFolder susie = MakeSpiFolder({"simple_a"});
    // Holds two plug-ins against one in Susie's folder, so the count from LoadPlugins tells which
    // folder was searched.
    const SpiFolder configured = MakeSpiFolder({"simple_b", "probe"});
    WriteSusieConf(susie.strDir);
    EXPECT_EQ(CSusieHost::PluginFolder(true, configured.strDir), susie.strDir + QLatin1Char('/'));
    CSusieHost host;
    EXPECT_EQ(host.LoadPlugins(true, configured.strDir), 1);
    EXPECT_TRUE(IsModuleLoaded(susie.paths[0]));
    // Without the Susie folder, the configured one counts.
    EXPECT_EQ(CSusieHost::PluginFolder(false, configured.strDir), configured.strDir + QLatin1Char('/'));
}

TEST_F(SusieFolderSetting, MissingSettingFallsBackToTheExecutablesFolder)
{
    const SpiFolder configured = MakeSpiFolder({"simple_a"});
    EXPECT_EQ(CSusieHost::PluginFolder(true, configured.strDir), appFolder());
    // Leaves the key in place with an empty value, which has to count the same as no file at all.
    WriteSusieConf(QString());
    EXPECT_EQ(CSusieHost::PluginFolder(true, configured.strDir), appFolder());
}

TEST_F(SusieFolderSetting, FirstLoadImageLoadsFromSusiesFolder)
{
    const SpiFolder susie = MakeSpiFolder({"simple_a"});
    WriteSusieConf(susie.strDir);
    // LoadPlugins is left out on purpose: LoadImage has to load the plug-ins itself, from the
    // folder in Susie's setting.
    CSusieHost host;
    CDib dib;
    ASSERT_TRUE(host.LoadImage(&dib, WriteSimpleFile(susie.strDir, 2, 2, kPixels2x2)));
    EXPECT_EQ(readerTag(dib), 1);

    // After unloading, the next LoadImage loads anew.
    host.UnloadPlugins();
    EXPECT_FALSE(IsModuleLoaded(susie.paths[0]));
    // dib still holds the first picture, so the module check after this call confirms that the
    // plug-in really came back.
    ASSERT_TRUE(host.LoadImage(&dib, WriteSimpleFile(susie.strDir, 2, 2, kPixels2x2)));
    EXPECT_TRUE(IsModuleLoaded(susie.paths[0]));
}

TEST_F(SusieFolderSetting, FirstLoadImageWithNoPluginsInSusiesFolder)
{
    const QString strEmpty = MakeTempDir();
    WriteSusieConf(strEmpty);
    CSusieHost host;
    CDib dib;
    // Loading on demand finds nothing here, and the call has to report that as a plain failure.
    EXPECT_FALSE(host.LoadImage(&dib, WriteSimpleFile(strEmpty, 2, 2, kPixels2x2)));
}

}  // namespace
