/*
 * Checks how CPhotoSettings translates between the keys in [Settings], its integer flags and the
 * PhotoOptions a document takes. Load reads the flags from a CProfileSection, SetPolicy changes
 * the two strip flags, ToPhotoOptions folds them into one policy, and Save hands them back to the
 * section, whose Flush writes the file. Two tests open the profile on a different section, because
 * Load and Save have to select [Settings] themselves.
 */
#include "app/photo_settings.h"
#include "app/ini_files.h"
#include "app/profile_section.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

// Plain ints, so that a value left as -7 or 3 differs from the expected 1; a bool would hide it.
struct Flags {
    int nAutoRotate;
    int nStripMetadata;
    int nStripGps;
    bool operator==(const Flags&) const = default;
};

Flags flagsOf(const CPhotoSettings& s)
{
    return {s.m_bAutoRotate, s.m_bStripMetadata, s.m_bStripGps};
}

// Fills the first three members by position. The language is not given, and Save writes it as 0.
CPhotoSettings settingsOf(const Flags& flags)
{
    return {flags.nAutoRotate, flags.nStripMetadata, flags.nStripGps};
}

}  // namespace

TEST(PhotoSettings, LoadsEachKeyWithDefaultsForWhatIsMissing)
{
    struct Case {
        const char* pszName;
        QByteArray ini;
        Flags flags;
        PhotoOptions options;
    };
    // A key without a value keeps its default, so "AutoRotate=" does not turn rotation off. A
    // non-zero number loads as 1, even -7. Where both strip flags are on, both are kept as loaded
    // and only the resulting policy prefers StripAll.
    const Case cases[] = {
        {"no file", QByteArray(), {1, 0, 0}, {true, MetadataPolicy::KeepAll}},
        {"written before our keys", "[Settings]\nQuality=70\nGrayscale=1\n", {1, 0, 0}, {true, MetadataPolicy::KeepAll}},
        {"empty values keep the defaults", "[Settings]\nAutoRotate=\nStripGps=\n", {1, 0, 0},
         {true, MetadataPolicy::KeepAll}},
        {"another section's keys", "[Window]\nAutoRotate=0\nStripMetadata=1\n", {1, 0, 0},
         {true, MetadataPolicy::KeepAll}},
        {"turning off", "[Settings]\nAutoRotate=0\n", {0, 0, 0}, {false, MetadataPolicy::KeepAll}},
        {"GPS only", "[Settings]\nStripGps=1\n", {1, 0, 1}, {true, MetadataPolicy::StripGps}},
        {"flags any non-zero", "[Settings]\nStripMetadata=-7\n", {1, 1, 0}, {true, MetadataPolicy::StripAll}},
        {"StripMetadata wins over StripGps", "[Settings]\nStripGps=1\nStripMetadata=1\nAutoRotate=0\n", {0, 1, 1},
         {false, MetadataPolicy::StripAll}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        const QString strPath = MakeTempDir() + "/vellmn.ini";
        // A null array stands for no file at all, so nothing is created and Load meets a missing
        // path.
        if (!c.ini.isNull()) {
            ASSERT_TRUE(WriteFileBytes(strPath, c.ini));
        }
        CProfileSection profile("RecentFile", strPath);
        CPhotoSettings settings;
        settings.Load(profile);
        EXPECT_EQ(flagsOf(settings), c.flags);
        EXPECT_EQ(settings.ToPhotoOptions(), c.options);
    }
}

TEST(PhotoSettings, SaveWritesOnlyOurKeysBesideTheOthersAndLoadsBack)
{
    const QString strPath = MakeTempDir() + "/vellmn.ini";
    ASSERT_TRUE(WriteFileBytes(strPath, "[Settings]\nQuality=70\nStripGps=1\n\n[Tool]\nItems=0\n"));
    CProfileSection profile("Tool", strPath);
    ASSERT_TRUE(settingsOf({0, 3, 0}).Save(profile));  // 3 is stored as a flag
    // Save only changes the batch in memory; the file has the new values after this call.
    ASSERT_TRUE(profile.Flush());
    // StripGps is rewritten where it stood. The keys that were missing follow the section's last
    // key, ahead of the blank line, and UiLanguage is written even at its default.
    EXPECT_EQ(ReadFileBytes(strPath),
              "[Settings]\n"
              "Quality=70\n"
              "StripGps=0\n"
              "AutoRotate=0\n"
              "StripMetadata=1\n"
              "UiLanguage=0\n"
              "\n"
              "[Tool]\n"
              "Items=0\n");

    CPhotoSettings loaded;
    loaded.Load(profile);
    EXPECT_EQ(flagsOf(loaded), (Flags{0, 1, 0}));
}

// The language setting: a value we do not know follows the system.
TEST(PhotoSettings, LanguageLoadsItsThreeValuesAndTakesAnyOtherAsTheSystems)
{
    // Numbers outside 0 to 2 load as 0, and so does "en", which is no number.
    const std::pair<const char*, int> cases[] = {
        {"", 0}, {"UiLanguage=1\n", 1}, {"UiLanguage=2\n", 2}, {"UiLanguage=3\n", 0}, {"UiLanguage=-1\n", 0},
        {"UiLanguage=en\n", 0},
    };
    for (const auto& [pszKey, nExpected] : cases) {
        const QString strPath = MakeTempDir() + "/vellmn.ini";
        ASSERT_TRUE(WriteFileBytes(strPath, QByteArray("[Settings]\n") + pszKey));
        CProfileSection profile("Settings", strPath);
        CPhotoSettings loaded;
        loaded.Load(profile);
        EXPECT_EQ(loaded.m_nUiLanguage, nExpected) << pszKey;
    }
}

// What the dialog's three choices store, from each state the file may hold.
TEST(PhotoSettings, EachPolicyStoresTheFlagsThatLoadBackAsIt)
{
    struct Case {
        const char* pszName;
        Flags before;
        MetadataPolicy nPolicy;
        Flags after;
    };
    // StripGps has to clear StripMetadata, which would otherwise win, and KeepAll has to clear
    // both. StripAll wins whatever the GPS flag says, so it leaves that flag as it found it: {1,
    // 0, 1} becomes {1, 1, 1}.
    const Case cases[] = {
        {"keep all clears both", {1, 1, 1}, MetadataPolicy::KeepAll, {1, 0, 0}},
        {"GPS clears StripMetadata", {0, 1, 0}, MetadataPolicy::StripGps, {0, 0, 1}},
        {"strip all keeps the GPS flag off", {1, 0, 0}, MetadataPolicy::StripAll, {1, 1, 0}},
        {"strip all keeps the GPS flag on", {1, 0, 1}, MetadataPolicy::StripAll, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CPhotoSettings settings = settingsOf(c.before);
        settings.SetPolicy(c.nPolicy);
        EXPECT_EQ(flagsOf(settings), c.after);
        // The way back: the stored flags must yield the policy that was set.
        EXPECT_EQ(settings.ToPhotoOptions().nPolicy, c.nPolicy);
    }
}
