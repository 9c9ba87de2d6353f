/*
 * Tests reading and writing ini files key by key through functions that take the file path on each
 * call. Reading ignores case in names, trims blanks, removes one pair of quotes and falls back to
 * a default. Writing changes only the lines concerned, keeps the layout of the rest, and either
 * replaces the whole file or leaves it untouched. The write tests compare the complete file bytes,
 * so a stray change anywhere in the file fails them.
 */
#include "app/private_profile.h"
#include "app/ini_files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <climits>

namespace {

// Shared by the two read tests. It has a key before the first section, blanks around names and
// values, matched and unmatched quotes, numbers out of range, and a second [settings] section that
// repeats Quality.
const QByteArray kFixture =
    "; kept as it is\n"
    "stray=outside any section\n"
    "[Settings]\n"
    "Quality = 70\n"
    " quoted = \"  spaced value  \"\n"
    "single='x'\n"
    "unbalanced=\"abc\n"
    "inner=a \"b\" c\n"
    "empty=\n"
    "emptyQuotes=\"\"\n"
    "number=12abc\n"
    "word=abc\n"
    "negative=-5\n"
    "plus=+7\n"
    "huge=99999999999\n"
    "tiny=-99999999999\n"
    "quotedNumber=\"42\"\n"
    "\t[ Mixed Case ]  \n"
    "KeY\t=\t1\n"
    "[settings]\n"
    "Later=2\n"
    "Quality=99\n";

}  // namespace

TEST(PrivateProfile, ReadsNamesWithoutCaseAndValuesWithoutBlanksOrQuotes)
{
    const QString strPath = MakeTempDir() + "/vellmn.ini";
    ASSERT_TRUE(WriteFileBytes(strPath, kFixture));
    struct Case {
        const char* pszSection;
        const char* pszKey;
        const char* pszExpected;
    } cases[] = {
        {"settings", "QUALITY", "70"},  // the first of two same-named sections wins
        {"Settings", "quoted", "  spaced value  "},
        {"Settings", "single", "x"},
        {"Settings", "unbalanced", "\"abc"},
        {"Settings", "inner", "a \"b\" c"},
        {"Settings", "empty", ""},
        {"Settings", "emptyQuotes", ""},
        {"  mixed case ", " key ", "1"},
        {"SETTINGS", "later", "2"},  // keys of a repeated section still count
        {"Settings", "stray", "default"},
        {"Nowhere", "Quality", "default"},
        {"Settings", "missing", "default"},
    };
    // The word "default" is not a value in the fixture, so it shows that a key was not found,
    // while an empty result means it was found without a value.
    for (const auto& c : cases)
        EXPECT_EQ(GetPrivateProfileString(c.pszSection, c.pszKey, "default", strPath), QString(c.pszExpected))
            << c.pszSection << "/" << c.pszKey;
    // A file that does not exist reads like one without the key.
    EXPECT_EQ(GetPrivateProfileString("Settings", "Quality", "default", strPath + ".none"), "default");
}

TEST(PrivateProfile, ReadsIntegers)
{
    const QString strPath = MakeTempDir() + "/vellmn.ini";
    ASSERT_TRUE(WriteFileBytes(strPath, kFixture));
    struct Case {
        const char* pszKey;
        int nExpected;
    } cases[] = {
        {"Quality", 70},     {"number", 12},         {"word", 0},   {"empty", -3},
        {"emptyQuotes", -3}, {"negative", -5},       {"plus", 7},   {"huge", INT_MAX},
        {"tiny", INT_MIN},   {"quotedNumber", 42},   {"missing", -3},
    };
    // The default -3 occurs nowhere in the fixture, which separates the outcomes: a missing or
    // empty value gives -3, and text without leading digits gives 0. 12abc is read up to the first
    // letter as 12, and 99999999999 is held at INT_MAX.
    for (const auto& c : cases)
        EXPECT_EQ(GetPrivateProfileInt("Settings", c.pszKey, -3, strPath), c.nExpected) << c.pszKey;
}

TEST(PrivateProfile, WritesChangeOnlyTheirLines)
{
    const QString strPath = MakeTempDir() + "/vellmn.ini";
    ASSERT_TRUE(WriteFileBytes(strPath,
                               "; comment\n"
                               "[Settings]\n"
                               "Quality=70\n"
                               "Unknown = kept  \n"
                               "Gone=1\n"
                               "\n"
                               "[Window]\n"
                               "Split=50,50\n"
                               "[Tool]\n"
                               "Items=2\n"
                               "Title0=x"));  // no line end at the end of the file
    // Names match without case, and the file keeps its own spelling: the line becomes Quality=40,
    // not QUALITY=40.
    EXPECT_TRUE(WritePrivateProfileString("settings", "QUALITY", "40", strPath));
    // A new key goes after the last non-blank line of its section, so the blank line before the
    // next section stays where it was.
    EXPECT_TRUE(WritePrivateProfileString("Settings", "Grayscale", "1", strPath));
    // No value means remove the key.
    EXPECT_TRUE(WritePrivateProfileString("Settings", "Gone", std::nullopt, strPath));
    // No key means remove the section, header and keys together.
    EXPECT_TRUE(WritePrivateProfileString("window", std::nullopt, std::nullopt, strPath));
    // Title0=x has no line end, so one has to be added first or the new key would run on in the
    // same line.
    EXPECT_TRUE(WritePrivateProfileString("Tool", "Title1", "y", strPath));
    // A missing section is added at the end of the file, with a blank line before it.
    EXPECT_TRUE(WritePrivateProfileString("RecentFile", "File1", "/a.jpg", strPath));
    EXPECT_EQ(ReadFileBytes(strPath),
              "; comment\n"
              "[Settings]\n"
              "Quality=40\n"
              "Unknown = kept  \n"
              "Grayscale=1\n"
              "\n"
              "[Tool]\n"
              "Items=2\n"
              "Title0=x\n"
              "Title1=y\n"
              "\n"
              "[RecentFile]\n"
              "File1=/a.jpg\n");

    // Removing what is not there changes nothing, and creates no file.
    const QByteArray before = ReadFileBytes(strPath);
    EXPECT_TRUE(WritePrivateProfileString("Settings", "Nothing", std::nullopt, strPath));
    EXPECT_TRUE(WritePrivateProfileString("Nothing", std::nullopt, std::nullopt, strPath));
    EXPECT_EQ(ReadFileBytes(strPath), before);
    const QString strMissing = MakeTempDir() + "/none.ini";
    // Success is reported because the key is absent, as asked, even without a file.
    EXPECT_TRUE(WritePrivateProfileString("Settings", "Quality", std::nullopt, strMissing));
    EXPECT_FALSE(QFile::exists(strMissing));
}

TEST(PrivateProfile, KeepsLineEndsByteOrderMarkAndRemovesDuplicateKeys)
{
    const QString strPath = MakeTempDir() + "/vellmn.ini";
    ASSERT_TRUE(WriteFileBytes(strPath, "\xEF\xBB\xBF[Settings]\r\nQuality=1\r\nquality=2\r\n"));
    // Of two keys with the same name, reading takes the first.
    EXPECT_EQ(GetPrivateProfileString("Settings", "Quality", {}, strPath), "1");
    // The write replaces that first line and removes the second, so no outdated duplicate remains.
    EXPECT_TRUE(WritePrivateProfileString("Settings", "Quality", "3", strPath));
    // The added line takes the CRLF the file already uses.
    EXPECT_TRUE(WritePrivateProfileString("Settings", "Progressive", "1", strPath));
    EXPECT_EQ(ReadFileBytes(strPath), "\xEF\xBB\xBF[Settings]\r\nQuality=3\r\nProgressive=1\r\n");
}

TEST(PrivateProfile, ValuesReadBackAsWritten)
{
    const QString strPath = MakeTempDir() + "/sub/folder/vellmn.ini";  // folders made on first write
    // Reading trims blanks and removes a pair of quotes, so values with blanks or quotes at their
    // ends come back whole only if writing protects them. A value that is itself in quotes must
    // not lose them.
    const QString values[] = {
        "plain",
        " leading blank",
        "trailing blank\t",
        "\"in quotes\"",
        "'in single quotes'",
        "\"",
        "a=b;c",
        "",
        QString::fromUtf8("/写真/ｶﾒﾗ/画像　"),  // ends in an ideographic space, which is no blank
    };
    int n = 0;
    for (const QString& strValue : values) {
        const QString strKey = QString("Key%1").arg(n++);
        ASSERT_TRUE(WritePrivateProfileString("Texts", strKey, strValue, strPath)) << strKey.toStdString();
        EXPECT_EQ(GetPrivateProfileString("Texts", strKey, "default", strPath), strValue) << strKey.toStdString();
    }
    // Key8 is the ninth value, as counting starts at 0. It is stored without added quotes, because
    // the ideographic space is not trimmed on reading.
    EXPECT_TRUE(ReadFileBytes(strPath).contains("Key8=/写真/ｶﾒﾗ/画像　\n"));
}

TEST(PrivateProfile, RefusesTextThatWouldBreakTheFile)
{
    const QString strPath = MakeTempDir() + "/vellmn.ini";
    const QByteArray original = "[RecentFile]\nFile1=/a.jpg\n";
    ASSERT_TRUE(WriteFileBytes(strPath, original));
    // Written as it is, this value would start a second section and set Quality there.
    EXPECT_FALSE(WritePrivateProfileString("RecentFile", "File1", "/x\n[Settings]\nQuality=1", strPath));
    EXPECT_FALSE(WritePrivateProfileString("RecentFile", "File1", "/x\r.jpg", strPath));
    EXPECT_FALSE(WritePrivateProfileString("RecentFile", "File1", QString("/x") + QChar(0), strPath));
    // In the file this would read as key a with the value b=1.
    EXPECT_FALSE(WritePrivateProfileString("RecentFile", "a=b", "1", strPath));
    // A line starting with a bracket would be taken for a section header.
    EXPECT_FALSE(WritePrivateProfileString("RecentFile", "[Settings]", "1", strPath));
    // Names are trimmed, so a blank one leaves nothing to look up.
    EXPECT_FALSE(WritePrivateProfileString("RecentFile", " ", "1", strPath));
    EXPECT_FALSE(WritePrivateProfileString("Recent\nFile", "File1", "1", strPath));
    // Compared once after all the refusals: none of them may have touched the file.
    EXPECT_EQ(ReadFileBytes(strPath), original);
}

TEST(PrivateProfile, ReadsSeeChangesMadeOnDisk)
{
    const QString strPath = MakeTempDir() + "/vellmn.ini";
    ASSERT_TRUE(WritePrivateProfileString("Settings", "Quality", "10", strPath));
    // This read comes first so that a value remembered from it would show up below.
    EXPECT_EQ(GetPrivateProfileInt("Settings", "Quality", 0, strPath), 10);
    // Only a digit changes and the length stays the same, so comparing file sizes would not reveal
    // the change.
    ASSERT_TRUE(WriteFileBytes(strPath, "[Settings]\nQuality=20\n"));
    EXPECT_EQ(GetPrivateProfileInt("Settings", "Quality", 0, strPath), 20);
}

TEST(PrivateProfile, WritesReplaceTheFileWholeAndFailuresLeaveIt)
{
    const QString strDir = MakeTempDir();
    const QString strPath = strDir + "/vellmn.ini";
    ASSERT_TRUE(WritePrivateProfileString("Settings", "Quality", "10", strPath));
    ASSERT_TRUE(WritePrivateProfileString("Settings", "Quality", "20", strPath));
    // Hidden files are listed too, so a temporary file left from replacing the old one would be
    // found.
    EXPECT_EQ(QDir(strDir).entryList(QDir::Files | QDir::Hidden), QStringList{"vellmn.ini"});

    // A folder in place of the file, or a file in place of the folder.
    ASSERT_TRUE(QDir(strDir).mkdir("dir.ini"));
    EXPECT_FALSE(WritePrivateProfileString("Settings", "Quality", "30", strDir + "/dir.ini"));
    // strPath is a file, so it cannot serve as the folder of another one, nor can that folder be
    // made.
    EXPECT_FALSE(WritePrivateProfileString("Settings", "Quality", "30", strPath + "/vellmn.ini"));
    EXPECT_EQ(ReadFileBytes(strPath), "[Settings]\nQuality=20\n");

    // Permission bits do not hold back root, so the checks below mean something only while running
    // as an ordinary user.
    CUnprivilegedUser asUser(strDir);
    ASSERT_TRUE(asUser.IsUnprivileged());
    // Read and enter, but not write: the file itself can still be written, but no new file can be
    // made beside it to replace it.
    const QFile::Permissions readOnlyDir = QFile::ReadOwner | QFile::ExeOwner;
    ASSERT_TRUE(QFile::setPermissions(strDir, readOnlyDir));
    EXPECT_FALSE(WritePrivateProfileString("Settings", "Quality", "30", strPath));
    // Given back at once, since the read-only file case below needs a writable folder.
    QFile::setPermissions(strDir, readOnlyDir | QFile::WriteOwner);
    EXPECT_EQ(ReadFileBytes(strPath), "[Settings]\nQuality=20\n");
    EXPECT_EQ(QDir(strDir).entryList(QDir::Files | QDir::Hidden), QStringList{"vellmn.ini"});

    // A read-only file is not replaced either, though its folder could be written.
    ASSERT_TRUE(QFile::setPermissions(strPath, QFile::ReadOwner));
    // On POSIX systems renaming over a file needs write access only to its folder, so refusing
    // here takes a look at the file's own permissions.
    EXPECT_FALSE(WritePrivateProfileString("Settings", "Quality", "30", strPath));
    EXPECT_EQ(ReadFileBytes(strPath), "[Settings]\nQuality=20\n");
}
