/*
 * Pins how CAppSettings is read from and written to the [Settings] section of an INI file. Each
 * test prepares a file in a fresh folder, or leaves it missing, opens a CProfileSection on its
 * path, and compares the fields after Load or the file's bytes after Save and Flush. Defaults come
 * from a newly made CAppSettings, so a key that is absent leaves its field as it was.
 */
#include "app/app_settings.h"
#include "app/ini_files.h"
#include "app/profile_section.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

TEST(AppSettings, NoFileLeavesEveryDefault)
{
    CProfileSection profile("RecentFile", MakeTempDir() + "/vellmn.ini");
    CAppSettings settings;
    settings.Load(profile);
    EXPECT_EQ(settings.m_defaultParams, (JpegParams{85, 2, 2, 0, 0}));
    EXPECT_EQ(settings.m_bEnableDownSampling, 0);
    EXPECT_EQ(settings.m_bUseSusiePlugin, 1);  // the shipped plug-ins are used from the start
    EXPECT_EQ(settings.m_bUseSusiePath, 0);
    EXPECT_EQ(settings.m_strSPIPath, QString());
    EXPECT_EQ(settings.m_bClearClipboard, 1);
    EXPECT_EQ(settings.m_nClearClipboardSize, 4096);
    EXPECT_EQ(settings.m_bOptimizeCoding, 1);
}

TEST(AppSettings, LoadsByTheReadingRules)
{
    // On/off values become 0 or 1: Progressive=7 and EnableDownSampling=-3 both load as 1.
    // Quality=150 is taken without clamping, and DownSampling=4 gives only the horizontal factor,
    // so the vertical one is 2.
    const QString strPath = MakeTempDir() + "/vellmn.ini";
    ASSERT_TRUE(WriteFileBytes(strPath,
                               "[Settings]\n"
                               "Quality=150\n"
                               "DownSampling=4\n"
                               "Progressive=7\n"
                               "Grayscale=0\n"
                               "EnableDownSampling=-3\n"
                               "UseSusiePlugin=0\n"
                               "UseSusiePath=1\n"
                               "SPIPath=\n"
                               "ClearClipboard=0\n"
                               "ClearClipboardSize=0\n"
                               "OptimizeCoding=0\n"));
    CProfileSection profile("Settings", strPath);
    CAppSettings settings;
    // Both fields are set beforehand to tell overwriting from keeping: the stored Grayscale=0 must
    // replace the 1, while the empty SPIPath= must leave "/kept" alone.
    settings.m_defaultParams.grayscale = 1;
    settings.m_strSPIPath = "/kept";
    settings.Load(profile);
    EXPECT_EQ(settings.m_defaultParams, (JpegParams{150, 4, 2, 1, 0}));
    EXPECT_EQ(settings.m_bEnableDownSampling, 1);
    EXPECT_EQ(settings.m_bUseSusiePlugin, 0);  // a stored 0 wins over the default
    EXPECT_EQ(settings.m_bUseSusiePath, 1);
    EXPECT_EQ(settings.m_strSPIPath, "/kept");
    EXPECT_EQ(settings.m_bClearClipboard, 0);
    EXPECT_EQ(settings.m_nClearClipboardSize, 0);
    EXPECT_EQ(settings.m_bOptimizeCoding, 0);

    // A stored quality of 0 is a value and is kept, whereas an empty DownSampling= counts as none
    // and gives 2,2.
    ASSERT_TRUE(WriteFileBytes(strPath, "[Settings]\nQuality=0\nDownSampling=\n"));
    CProfileSection again("Settings", strPath);
    CAppSettings fresh;
    fresh.Load(again);
    EXPECT_EQ(fresh.m_defaultParams, (JpegParams{0, 2, 2, 0, 0}));
}

// A pair the encoder cannot write would fail every job of every picture.
TEST(AppSettings, SamplingTheEncoderCannotWriteFallsBackToTheDefault)
{
    // JPEG allows factors from 1 to 4 and at most 10 blocks in an interleaved unit. With one block
    // for each of two colour components, 4,2 needs 8 + 2 = 10 and fits, while 3,3 needs 9 + 2 = 11
    // and does not. One bad factor replaces the whole pair: 5,1 becomes 2,2, not 2,1.
    const struct {
        const char* pszValue;
        int nHorizontal, nVertical;
    } cases[] = {
        {"100,100", 2, 2}, {"0,1", 2, 2}, {"-1,2", 2, 2}, {"5,1", 2, 2}, {"1,5", 2, 2},
        {"3,3", 2, 2},     {"4,4", 2, 2}, {"1,1", 1, 1},  {"3,1", 3, 1}, {"4,2", 4, 2},
        {"2,4", 2, 4},
    };
    const QString strPath = MakeTempDir() + "/vellmn.ini";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszValue);
        ASSERT_TRUE(WriteFileBytes(strPath, QByteArray("[Settings]\nQuality=70\nDownSampling=") + c.pszValue + "\n"));
        CProfileSection profile("Settings", strPath);
        CAppSettings settings;
        settings.Load(profile);
        // The quality of 70 must survive, so a rejected pair resets nothing but itself.
        EXPECT_EQ(settings.m_defaultParams, (JpegParams{70, c.nHorizontal, c.nVertical, 0, 0}));
    }
}

TEST(AppSettings, SaveWritesEveryKeyAndLoadsBack)
{
    const QString strPath = MakeTempDir() + "/vellmn.ini";
    // This section must still be there, unchanged and first, after the save.
    ASSERT_TRUE(WriteFileBytes(strPath, "[Window]\nSplit=40,60\n"));
    CAppSettings settings;
    // The 5 here and the 2 for the plug-in flag below are written as 1, and so they load back as
    // 1.
    settings.m_defaultParams = {40, 3, 1, 1, 5};
    settings.m_bEnableDownSampling = 1;
    settings.m_bUseSusiePlugin = 2;
    settings.m_strSPIPath = QString::fromUtf8("/プラグイン");
    settings.m_bClearClipboard = 0;
    settings.m_nClearClipboardSize = 1024;
    // Opened on another section on purpose of the check: the keys must still land under
    // [Settings], and Load finds them there through the same object.
    CProfileSection profile("Window", strPath);
    ASSERT_TRUE(settings.Save(profile));
    ASSERT_TRUE(profile.Flush());
    // UseSusiePath and OptimizeCoding were not set above, so their lines show the defaults, 0 and
    // 1.
    EXPECT_EQ(ReadFileBytes(strPath),
              "[Window]\n"
              "Split=40,60\n"
              "\n"
              "[Settings]\n"
              "Quality=40\n"
              "DownSampling=3,1\n"
              "Progressive=1\n"
              "Grayscale=1\n"
              "EnableDownSampling=1\n"
              "UseSusiePlugin=1\n"
              "UseSusiePath=0\n"
              "SPIPath=/プラグイン\n"
              "ClearClipboard=0\n"
              "ClearClipboardSize=1024\n"
              "OptimizeCoding=1\n");

    CAppSettings loaded;
    loaded.Load(profile);
    EXPECT_EQ(loaded.m_defaultParams, (JpegParams{40, 3, 1, 1, 1}));
    EXPECT_EQ(loaded.m_bUseSusiePlugin, 1);
    EXPECT_EQ(loaded.m_strSPIPath, settings.m_strSPIPath);
    EXPECT_EQ(loaded.m_nClearClipboardSize, 1024);
    EXPECT_EQ(loaded.m_bClearClipboard, 0);
}
