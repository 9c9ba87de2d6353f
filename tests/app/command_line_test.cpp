// The program itself, started as a user starts it from a terminal without a
// display: what it prints, where, and its exit status.
#include "codec/jpeg_codec.h"
#include "image/dib.h"
#include "platform/file.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <csignal>

namespace {

// The exit code stays -1 when the program crashed or ran out of time, which matches none of the
// statuses the tests expect.
struct RunResult {
    int nExitCode = -1;
    QString strOut;
    QString strErr;
};

// Each test gets a fresh folder that serves as both the settings folder and the working directory
// of the program, so bare file names in the arguments resolve there.
class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override { m_strDir = MakeTempDir(); }

    // No display: a run that tried to open a window would fail. Settings in
    // a folder of the test's own; the sanitizers' leak report off.
    RunResult Run(const QStringList& arguments) const
    {
        // The rest of the environment is passed on, so that the program still finds its libraries.
        // QT_QPA_PLATFORM goes along with the display variables because a platform such as
        // offscreen would let a window open without a display.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* pszName : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QLatin1String(pszName));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_strDir);
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(m_strDir);
        process.start(QStringLiteral(VLM_PROGRAM), arguments);
        // On a timeout the default result is returned, and the QProcess destructor kills the
        // program that is still running.
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
            return {};
        // Qt's own notes (a missing runtime folder, say) are not ours.
        QStringList errLines;
        // Splitting at line ends and joining again keeps the final newline, since "a\n" gives "a"
        // and an empty last part. The tests can therefore compare the error output exactly.
        for (const QString& strLine : QString::fromUtf8(process.readAllStandardError()).split('\n'))
            if (!strLine.startsWith(QLatin1String("QStandardPaths:")) && !strLine.startsWith(QLatin1String("This plugin")))
                errLines << strLine;
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()), errLines.join('\n')};
    }

    QString m_strDir;
};

// Compared word for word with the program's output: on the error stream after a bad option, and at
// the start of standard output for --help. A change to the program's usage text has to be made
// here too.
const QString kUsage = QStringLiteral("使い方: vellmn [オプション] [ファイル...]\n"
                                      "        vellmn --check [ファイル...]\n"
                                      "        vellmn --batch [オプション] ファイル|フォルダ... --output フォルダ\n");

TEST_F(CommandLineTest, AnUnknownOptionPrintsTheUsageAndEndsWithStatus2)
{
    // There is no a.jpg in the folder, yet the expected text does not mention it: the bad option
    // ends the run before any file is reported missing.
    for (const QString& strOption : {QStringLiteral("--foo"), QStringLiteral("-x")}) {
        const RunResult result = Run({strOption, QStringLiteral("a.jpg")});
        EXPECT_EQ(result.nExitCode, 2) << strOption.toStdString();
        EXPECT_EQ(result.strOut, QString()) << strOption.toStdString();
        EXPECT_EQ(result.strErr, "vellmn: " + strOption + " というオプションはありません。\n" + kUsage +
                                     "詳しくは vellmn --help で表示される説明を見てください。\n")
            << strOption.toStdString();
    }
}

TEST_F(CommandLineTest, ShortOptionsAreTheLongOnes)
{
    const RunResult help = Run({QStringLiteral("--help")});
    EXPECT_EQ(help.nExitCode, 0);
    EXPECT_TRUE(help.strOut.startsWith(kUsage)) << help.strOut.toStdString();
    const RunResult shortHelp = Run({QStringLiteral("-h")});
    EXPECT_EQ(shortHelp.nExitCode, 0);
    // The long form is checked against the usage text, and the short one only has to print the
    // same.
    EXPECT_EQ(shortHelp.strOut, help.strOut);

    const RunResult version = Run({QStringLiteral("-V")});
    EXPECT_EQ(version.nExitCode, 0);
    EXPECT_EQ(version.strOut, QStringLiteral("Vellumine " VLM_VERSION "\n"));
    EXPECT_EQ(Run({QStringLiteral("--version")}).strOut, version.strOut);
}

TEST_F(CommandLineTest, FilesAfterDoubleDashAreFilesAndMissingOnesAreReported)
{
    // Names Qt or we would otherwise take for options.
    QImage picture(5, 3, QImage::Format_RGB32);
    // The format is named when saving, because two of the file names have no extension to tell it
    // by. Width and height differ, so a report that swapped them would fail the check for "5 x 3".
    picture.fill(qRgb(10, 120, 240));
    for (const char* pszName : {"-reverse", "--help", "-n.bmp"})
        ASSERT_TRUE(picture.save(m_strDir + "/" + pszName, "BMP")) << pszName;

    // Qt's own options still reach Qt, wherever they stand before "--".
    const RunResult result = Run({QStringLiteral("-style"), QStringLiteral("fusion"), QStringLiteral("--check"),
                                  QStringLiteral("--"), QStringLiteral("-reverse"), QStringLiteral("--help"),
                                  QStringLiteral("missing.bmp"), QStringLiteral("-n.bmp")});
    EXPECT_EQ(result.nExitCode, 1);  // one file did not open
    for (const char* pszName : {"-reverse", "--help", "-n.bmp"})
        EXPECT_TRUE(result.strOut.contains(QString::fromUtf8(pszName) + ": 5 x 3\n")) << result.strOut.toStdString();
    // A missing file shows up twice: as a line among the results on standard output and as a
    // message on the error stream.
    EXPECT_TRUE(result.strOut.contains("missing.bmp: 開けません\n")) << result.strOut.toStdString();
    // An exact match, so the style option and the three pictures must add nothing to the error
    // stream.
    EXPECT_EQ(result.strErr, "vellmn: missing.bmp が見つかりませんでした。\n");

    // The same odd name without the missing file ends with 0, so the 1 above comes from that file
    // alone.
    EXPECT_EQ(Run({QStringLiteral("--check"), QStringLiteral("--"), QStringLiteral("-n.bmp")}).nExitCode, 0);
}

// A batch killed mid-way leaves whole pictures only: no file cut short, no
// temporary file beside them.
TEST_F(CommandLineTest, ABatchKilledMidWayLeavesNoPartialFiles)
{
    const QString strIn = m_strDir + QStringLiteral("/in");
    // Left for the program to create; until then the listing below is empty and the loop keeps
    // waiting.
    const QString strOut = m_strDir + QStringLiteral("/out");
    ASSERT_TRUE(QDir().mkpath(strIn));
    QImage picture(1600, 1200, QImage::Format_RGB32);
    // The fixed seed gives the same picture on every run. Random blue values compress badly, which
    // makes encoding slower and the files larger, so the kill has more work to interrupt.
    QRandomGenerator random(7);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, (y * 3) % 256, int(random.bounded(256))));
    }
    // Numbers are padded to two digits, p00 to p23, which the name pattern at the end relies on.
    for (int i = 0; i < 24; ++i)
        ASSERT_TRUE(picture.save(strIn + QStringLiteral("/p%1.bmp").arg(i, 2, 10, QLatin1Char('0')), "BMP"));

    // Run() waits for the program to finish, so a process that is to be killed on the way has to
    // be set up here.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_strDir);
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VLM_PROGRAM), {QStringLiteral("--batch"), strIn, QStringLiteral("--output"), strOut,
                                                QStringLiteral("--jobs"), QStringLiteral("3")});
    ASSERT_TRUE(process.waitForStarted(10000));
    // Killed the moment a fourth file shows in the output folder: a writer
    // that is not atomic is in the middle of that one then.
    QElapsedTimer timer;
    timer.start();
    // Hidden and system entries count as well, so a temporary file with a leading dot is seen. The
    // loop also ends after a minute or when the program stops by itself.
    while (QDir(strOut).entryList(QDir::Files | QDir::Hidden | QDir::System).size() < 4 && timer.elapsed() < 60000 &&
           process.state() == QProcess::Running)
        QThread::msleep(1);
    ::kill(pid_t(process.processId()), SIGKILL);
    // SIGKILL cannot be caught, so the program gets no chance to tidy up, and QProcess reports a
    // crash. A batch that had already finished would show a normal exit instead.
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);

    // Listed again now that the process is gone, as files may have been added between the last
    // look and the kill.
    const QStringList written = QDir(strOut).entryList(QDir::Files | QDir::Hidden | QDir::System);
    EXPECT_FALSE(written.isEmpty());
    // Fewer than the 24 inputs, or the batch was not interrupted at all.
    EXPECT_LT(written.size(), 24);
    for (const QString& strName : written) {
        // p07.bmp must have become p07_web.jpg; a leftover under any other name fails here.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^p[0-9][0-9]_web\\.jpg$")).match(strName).hasMatch())
            << strName.toStdString();
        CDib output;
        CJpegCodec codec;
        codec.SetImage(&output);
        CFile file;
        ASSERT_TRUE(file.Open(strOut + u'/' + strName, CFile::modeRead));
        ASSERT_TRUE(codec.Decode(file, true)) << strName.toStdString();
        // All 1200 rows of the picture must have been read, so a successful return from Decode is
        // not taken as proof of a whole file.
        EXPECT_EQ(codec.GetLibraryRows(), 1200u) << strName.toStdString();
    }
}

}  // namespace
