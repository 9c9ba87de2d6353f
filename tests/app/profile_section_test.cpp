/*
 * Checks where the INI file is looked for and how CProfileSection reads and writes it. A
 * CProfileSection works as a batch: it parses the file once, answers from that copy and its own
 * pending writes, and merges only the keys it wrote into the current file at Flush or when it is
 * destroyed. The path tests steer the lookup through XDG_CONFIG_HOME and a process-wide override,
 * both of which have to be put back for later tests. The last test starts this same program again
 * to have two processes write to one file.
 */
#include "app/profile_section.h"
#include "app/ini_files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {

// Sets or clears an environment variable for as long as it lives.
class CScopedEnv {
public:
    // The old state is read in the initializers, before the body changes the variable.
    CScopedEnv(const char* pszName, const QByteArray* pValue)
        : m_pszName(pszName), m_bHad(qEnvironmentVariableIsSet(pszName)), m_old(qgetenv(pszName))
    {
        // A null pointer removes the variable, while a pointer to an empty array sets it to
        // nothing. The config folder test needs both states.
        if (pValue)
            qputenv(pszName, *pValue);
        else
            qunsetenv(pszName);
    }
    ~CScopedEnv()
    {
        // The flag separates a variable that was set to an empty value from one that was not set,
        // so each is restored as it was.
        if (m_bHad)
            qputenv(m_pszName, m_old);
        else
            qunsetenv(m_pszName);
    }

private:
    // Only the pointer is kept, so the name has to outlive the object; the callers pass string
    // literals.
    const char* m_pszName;
    bool m_bHad;
    QByteArray m_old;
};

constexpr int kKeysPerWriter = 300;

// Each key in a batch of its own, as one settings change after another.
void writeKeys(const QString& strPath, const QString& strPrefix)
{
    // A new profile for each key, so every round reads the file, adds one key and writes it back.
    // That gives two writers 300 chances each to collide.
    for (int i = 0; i < kKeysPerWriter; ++i) {
        CProfileSection profile("Keys", strPath);
        ASSERT_TRUE(profile.WriteInt(strPrefix + QString::number(i), i));
        ASSERT_TRUE(profile.Flush());
    }
}

}  // namespace

// Beside the executable only where a file of that name already exists.
TEST(IniPath, ABesideFileOptsInAndTakesOnlyTheFileNamesExtension)
{
    const QString strDir = MakeTempDir();
    // A dot in the folder's name: a search for the extension that ran past the last slash would
    // cut the path here.
    ASSERT_TRUE(QDir(strDir).mkdir("v1.2"));
    const QString strConfig = MakeTempDir();
    const QByteArray config = strConfig.toUtf8();
    CScopedEnv env("XDG_CONFIG_HOME", &config);
    // Only the last extension of the file name is replaced, so "a.b.exe" becomes "a.b.ini". A name
    // without one gets ".ini" appended, and the leading dot of ".vellmn" does not count as an
    // extension.
    struct Case {
        const char* pszExe;
        const char* pszIni;
    } cases[] = {
        {"/vellmn", "/vellmn.ini"},
        {"/vellmn.exe", "/vellmn.ini"},
        {"/other", "/other.ini"},
        {"/a.b.exe", "/a.b.ini"},
        {"/v1.2/vellmn", "/v1.2/vellmn.ini"},
        {"/v1.2/vellmn.bin", "/v1.2/vellmn.ini"},
        {"/.vellmn", "/.vellmn.ini"},
    };
    for (const auto& c : cases) {
        const QString strBeside = strDir + c.pszIni;
        const QString strName = QFileInfo(strBeside).fileName();
        // A writable folder without the file: the user's config folder.
        EXPECT_EQ(IniPathForExecutable(strDir + c.pszExe), strConfig + "/vellumine/" + strName) << c.pszExe;
        // An empty file is enough, since its existence decides and not its content.
        ASSERT_TRUE(WriteFileBytes(strBeside, ""));
        EXPECT_EQ(IniPathForExecutable(strDir + c.pszExe), strBeside) << c.pszExe;
        // Removed again because the next case may lead to the same name, as "/vellmn" and
        // "/vellmn.exe" do, and has to start without the file.
        ASSERT_TRUE(QFile::remove(strBeside));
    }
    // A folder of that name is no settings file.
    ASSERT_TRUE(QDir(strDir).mkdir("vellmn.ini"));
    EXPECT_EQ(IniPathForExecutable(strDir + "/vellmn"), strConfig + "/vellumine/vellmn.ini");
}

TEST(IniPath, LivesInTheUserConfigFolder)
{
    const QString strConfig = MakeTempDir();
    const QString strExe = MakeTempDir() + "/vellmn";  // writable, as root's /usr/lib or ~/.local
    const QString strHomeConfig = QDir::homePath() + "/.config/vellumine/vellmn.ini";
    struct Case {
        const char* pszName;
        std::optional<QByteArray> value;  // none: unset
        QString strExpected;
    } cases[] = {
        {"set", strConfig.toUtf8(), strConfig + "/vellumine/vellmn.ini"},
        {"unset", std::nullopt, strHomeConfig},
        {"empty", QByteArray(), strHomeConfig},
        {"relative, so ignored", QByteArray("relative/config"), strHomeConfig},
    };
    for (const Case& c : cases) {
        // Passes the address of the value inside the optional, or null to unset the variable.
        CScopedEnv env("XDG_CONFIG_HOME", c.value ? &*c.value : nullptr);
        EXPECT_EQ(IniPathForExecutable(strExe), c.strExpected) << c.pszName;
    }
}

// The running program's file, with its folder made at the first write and
// nothing written beside the executable.
TEST(IniPath, TheProgramsFileAndItsFolderAreMadeOnFirstWrite)
{
    // This folder is not created here, so the first write has to make both it and the folder below
    // it.
    const QString strConfig = MakeTempDir() + "/config";
    const QByteArray config = strConfig.toUtf8();
    CScopedEnv env("XDG_CONFIG_HOME", &config);
    const QString strExe = QCoreApplication::applicationFilePath();
    const QString strPath = strConfig + "/vellumine/" + QFileInfo(strExe).fileName() + ".ini";
    // This has to happen before the path is asked for: a file beside the executable would be
    // chosen over the config folder.
    QFile::remove(strExe + ".ini");  // what test runs of earlier versions left beside this program
    EXPECT_EQ(GetIniPath(), strPath);
    CProfileSection profile("Settings");
    EXPECT_TRUE(profile.WriteInt("Quality", 40));
    EXPECT_TRUE(profile.Flush());
    EXPECT_EQ(ReadFileBytes(strPath), "[Settings]\nQuality=40\n");
    EXPECT_FALSE(QFileInfo::exists(strExe + ".ini"));
}

TEST(IniPath, OverrideServesEverySection)
{
    const QString strPath = MakeTempDir() + "/override.ini";
    // The override holds for the whole process until it is cleared.
    SetIniPathOverride(strPath);
    CProfileSection profile("Settings");
    EXPECT_EQ(profile.GetPath(), strPath);
    EXPECT_TRUE(profile.WriteInt("Quality", 50));
    EXPECT_TRUE(profile.Flush());
    // An empty path ends the override. The checks above are EXPECTs rather than ASSERTs, so this
    // line is reached even when one fails and later tests do not inherit the path.
    SetIniPathOverride({});
    EXPECT_EQ(CProfileSection("Settings", strPath).GetInt("Quality", 0), 50);
    EXPECT_NE(CProfileSection("Settings").GetPath(), strPath);
}

TEST(ProfileSection, ReadsFlagsAndPairsOverTheirDefaults)
{
    const QString strPath = MakeTempDir() + "/vellmn.ini";
    ASSERT_TRUE(WriteFileBytes(strPath,
                               "[Settings]\n"
                               "seven=7\n"
                               "zero=0\n"
                               "minus=-1\n"
                               "word=x\n"
                               "empty=\n"
                               "p_one=4\n"
                               "p_both=3,1\n"
                               "p_spaced= 4, 1\n"
                               "p_spaceBeforeComma=4 ,1\n"
                               "p_badFirst=x,3\n"
                               "p_noFirst=,3\n"
                               "p_badSecond=5,x\n"
                               "p_negative=-1,-1\n"
                               "p_more=1,2,3\n"
                               "p_quoted=\"6,7\"\n"));
    // Section names are matched without regard to case: the file says [Settings].
    CProfileSection profile("SETTINGS", strPath);

    // A missing or empty key takes the default, and the default is reduced to 0 or 1 as well, so 5
    // gives 1. A value that is present but no number counts as 0, not as the default.
    struct FlagCase {
        const char* pszKey;
        int nDefault;
        int nExpected;
    } flags[] = {
        {"seven", 0, 1}, {"zero", 1, 0}, {"minus", 0, 1}, {"word", 1, 0},
        {"empty", 1, 1}, {"missing", 1, 1}, {"missing", 5, 1}, {"missing", 0, 0},
    };
    for (const auto& c : flags)
        EXPECT_EQ(profile.GetFlag(c.pszKey, c.nDefault), c.nExpected) << c.pszKey << " default " << c.nDefault;

    // The numbers fall back one by one, so "5,x" gives 5 and the default 2. Without a valid first
    // number the second is not used: "x,3" gives 2 and 2. Spaces may precede a number but not the
    // comma, so "4 ,1" ends after the 4. A third number is ignored, and enclosing quotes are
    // dropped.
    struct PairCase {
        const char* pszKey;
        int nFirst;
        int nSecond;
    } pairs[] = {
        {"p_one", 4, 2},       {"empty", 2, 2},     {"missing", 2, 2},           {"p_both", 3, 1},
        {"p_spaced", 4, 1},    {"p_spaceBeforeComma", 4, 2}, {"p_badFirst", 2, 2}, {"p_noFirst", 2, 2},
        {"p_badSecond", 5, 2}, {"p_negative", -1, -1},       {"p_more", 1, 2},     {"p_quoted", 6, 7},
    };
    for (const auto& c : pairs)
        EXPECT_EQ(profile.GetPair(c.pszKey, 2, 2), std::make_pair(c.nFirst, c.nSecond)) << c.pszKey;

    EXPECT_EQ(profile.GetInt("seven", 0), 7);
    EXPECT_EQ(profile.GetInt("empty", 85), 85);
}

TEST(ProfileSection, TextsComeBackWholeAndEmptyCountsAsAbsent)
{
    const QString strPath = MakeTempDir() + "/vellmn.ini";
    // As long as a Linux path may be, and one of Japanese names (300 bytes of UTF-8).
    const QString strAscii = "/" + QString(4095, QLatin1Char('a'));
    // Each repeat is one byte for the slash and three for the character, so 75 repeats make 300
    // bytes but only 150 QChars. That shows which of the two GetString counts.
    const QString strWide = QString::fromUtf8("/あ").repeated(75);
    {
        // There is no Flush here: the end of this block destroys the profile, which writes the
        // keys before the next one reads the file.
        CProfileSection profile("RecentFolder", strPath);
        ASSERT_TRUE(profile.WriteString("Ascii", strAscii));
        ASSERT_TRUE(profile.WriteString("Wide", strWide));
        ASSERT_TRUE(profile.WriteString("Short", QString::fromUtf8("/写真")));
        ASSERT_TRUE(profile.WriteString("Empty", QString()));
    }

    const CProfileSection profile("RecentFolder", strPath);
    QString strText;
    // The result is the length in UTF-8 bytes: the slash and 4,095 letters make 4,096.
    EXPECT_EQ(profile.GetString("Ascii", {}, strText), 4096);
    EXPECT_EQ(strText, strAscii);
    EXPECT_EQ(profile.GetString("Wide", {}, strText), 300);
    EXPECT_EQ(strText, strWide);
    EXPECT_EQ(profile.GetString("Short", "default", strText), 7);
    EXPECT_EQ(strText, QString::fromUtf8("/写真"));

    // 0 means that the text is the default and did not come from the file.
    EXPECT_EQ(profile.GetString("Empty", "default", strText), 0);
    EXPECT_EQ(strText, "default");
    EXPECT_EQ(profile.GetString("Missing", strAscii, strText), 0);
    EXPECT_EQ(strText, strAscii);
    // The field's own value as its default, as start-up reads.
    QString strField = "kept";
    // Default and result are the same variable here, so GetString must not clear the result before
    // it has read the default.
    EXPECT_EQ(profile.GetString("Missing", strField, strField), 0);
    EXPECT_EQ(strField, "kept");
    EXPECT_EQ(profile.GetString("Short", strField, strField), 7);
    EXPECT_EQ(strField, QString::fromUtf8("/写真"));
}

TEST(ProfileSection, WritesDecimalPairsAndFlags)
{
    const QString strPath = MakeTempDir() + "/vellmn.ini";
    CProfileSection profile("Window", strPath);
    EXPECT_TRUE(profile.WritePair("Position", -1, -1));
    EXPECT_TRUE(profile.WriteInt("ShowCmd", 3));
    EXPECT_TRUE(profile.WriteFlag("HolizontalSplit", 7));
    EXPECT_TRUE(profile.WritePair("Split", 30, 70));
    // Changing the section keeps the pending writes, so the single Flush below stores both
    // sections.
    profile.SetSection("Tool");
    EXPECT_TRUE(profile.WriteInt("Items", -12));
    EXPECT_TRUE(profile.WriteString("Title0", "x"));
    // Writing no value deletes the key, which is why Title0 is not in the file below.
    EXPECT_TRUE(profile.WriteString("Title0", std::nullopt));
    EXPECT_TRUE(profile.Flush());
    // Keys stand in the order they were written, with a blank line between sections. The flag 7 is
    // stored as 1.
    EXPECT_EQ(ReadFileBytes(strPath),
              "[Window]\n"
              "Position=-1,-1\n"
              "ShowCmd=3\n"
              "HolizontalSplit=1\n"
              "Split=30,70\n"
              "\n"
              "[Tool]\n"
              "Items=-12\n");
    profile.SetSection("Window");
    EXPECT_EQ(profile.GetPair("Split", 50, 50), std::make_pair(30, 70));
}

TEST(ProfileSection, ABatchParsesOnceAndWritesOverWhatOthersWroteMeanwhile)
{
    const QString strPath = MakeTempDir() + "/vellmn.ini";
    ASSERT_TRUE(WriteFileBytes(strPath, "[Settings]\nQuality=70\n[Window]\nSplit=40,60\n"));
    // The counter runs for the whole process, so only differences between two readings mean
    // anything.
    const int nBefore = PrivateProfileReadsForTesting();
    CProfileSection profile("Settings", strPath);
    EXPECT_EQ(profile.GetInt("Quality", 0), 70);
    profile.SetSection("Window");
    EXPECT_EQ(profile.GetPair("Split", 50, 50), std::make_pair(40, 60));
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(profile.WriteInt(QString("Key%1").arg(i), i));
    EXPECT_EQ(profile.GetInt("Key49", 0), 49);  // the batch reads its own writes
    // Two sections read, 50 keys written and one read back, all from a single parse of the file.
    EXPECT_EQ(PrivateProfileReadsForTesting() - nBefore, 1);

    // Another writer, after the batch read the file.
    ASSERT_TRUE(WritePrivateProfileString("Tool", "Items", "2", strPath));
    ASSERT_TRUE(WritePrivateProfileString("Window", "Split", "30,70", strPath));
    EXPECT_EQ(GetPrivateProfileString("Window", "Key0", "<absent>", strPath), "<absent>");  // nothing written yet

    // Read afresh, because the direct calls since the last reading may have parsed the file too.
    const int nBeforeFlush = PrivateProfileReadsForTesting();
    EXPECT_TRUE(profile.Flush());
    // Flush parses the file once more, which is how it sees what others have written since the
    // batch's first read.
    EXPECT_EQ(PrivateProfileReadsForTesting() - nBeforeFlush, 1);
    EXPECT_EQ(GetPrivateProfileString("Tool", "Items", "", strPath), "2");
    // The batch has read 40,60 but never wrote this key, so its old copy must not replace the
    // other writer's value.
    EXPECT_EQ(GetPrivateProfileString("Window", "Split", "", strPath), "30,70");
    EXPECT_EQ(GetPrivateProfileString("Window", "Key0", "", strPath), "0");
    EXPECT_EQ(GetPrivateProfileString("Window", "Key49", "", strPath), "49");
    EXPECT_EQ(GetPrivateProfileString("Settings", "Quality", "", strPath), "70");
}

// The second writer of the test below, in a process of its own; it does
// nothing unless that test starts it.
TEST(ProfileWriterProcess, DISABLED_WritesKeys)
{
    const QString strPath = qEnvironmentVariable("VLM_WRITER_INI");
    if (strPath.isEmpty())
        GTEST_SKIP();
    std::printf("writing\n");
    // Output to a pipe is buffered, so without the flush the parent might not see the line until
    // this process ends, and the two would not write at the same time.
    std::fflush(stdout);
    writeKeys(strPath, "Child");
}

TEST(ProfileSection, WritersInTwoProcessesKeepEachOthersKeys)
{
    const QString strPath = MakeTempDir() + "/vellmn.ini";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Set only in the child's environment, so the disabled test stays idle if somebody runs it by
    // hand in this process.
    env.insert("VLM_WRITER_INI", strPath);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=ProfileWriterProcess.DISABLED_WritesKeys"});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray output;
    // Waits until the child is about to write, so that the two overlap. The output is collected
    // because the line can arrive in pieces or among gtest's own. After 30 seconds of silence the
    // loop ends and the assertion below reports what came.
    while (!output.contains("writing\n") && child.waitForReadyRead(30000))
        output += child.readAllStandardOutput();
    ASSERT_TRUE(output.contains("writing\n")) << output.toStdString();

    writeKeys(strPath, "Parent");
    // The keys are counted only after the child has ended, since until then some of its own may be
    // missing.
    ASSERT_TRUE(child.waitForFinished(60000));
    output += child.readAllStandardOutput();
    // gtest exits with a non-zero code if one of the child's writes failed.
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    const CProfileSection profile("Keys", strPath);
    for (const char* pszWriter : {"Parent", "Child"}) {
        int nKept = 0;
        // The default -1 equals no index, so a lost key is not counted. A writer that put back an
        // outdated copy of the file would drop keys the other had just added and leave the count
        // below 300.
        for (int i = 0; i < kKeysPerWriter; ++i)
            nKept += profile.GetInt(pszWriter + QString::number(i), -1) == i;
        EXPECT_EQ(nKept, kKeysPerWriter) << pszWriter;
    }
}
