// The program itself, started as a user's session starts it and ended by the
// signals a session's end sends.
#include "app/ini_files.h"
#include "app/private_profile.h"
#include "image/dib.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <csignal>

namespace {

constexpr int kWait = 60000;  // ms; only ever a limit for what must happen

}  // namespace

TEST(SessionEnd, ASignalEndsTheProgramAsQuittingDoes)
{
    const struct {
        const char* pszName;
        int nSignal;
    } cases[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        // The program beside a settings file of its own, as a portable install has it.
        const QString strDir = MakeTempDir();
        const QString strProgram = strDir + "/vellmn";
        ASSERT_TRUE(QFile::copy(QStringLiteral(VLM_PROGRAM), strProgram));
        const QString strIni = strDir + "/vellmn.ini";
        const QString strPicture = strDir + "/photo.bmp";
        // The picture opens from the event loop, so the signal may come first:
        // the recent list it is on already is written back either way.
        ASSERT_TRUE(WriteFileBytes(strIni, ("[RecentFile]\nFile1=" + strPicture + "\n").toUtf8()));
        ASSERT_TRUE(MakePicture24(48, 32, [](int x, int y) { return qRgb(x * 5, y * 7, 90); })->SaveBmp(strPicture));

        // One folder left by a run that was killed, one that a running instance uses.
        const QString strTemp = strDir + "/tmp";
        const QString strStale = strTemp + QStringLiteral("/vellmn-%1-AbCdEf").arg(EndedProcessId());
        const QString strLive = strTemp + QStringLiteral("/vellmn-%1-AbCdEf").arg(QCoreApplication::applicationPid());
        ASSERT_TRUE(QDir().mkpath(strStale) && QDir().mkpath(strLive));
        ASSERT_TRUE(WriteFileBytes(strStale + "/$VLMTMP.BMP", "BM"));

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TMPDIR", strTemp);
        env.insert("XDG_CONFIG_HOME", strDir + "/config");
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        program.setProcessEnvironment(env);
        program.start(strProgram, {strPicture});
        ASSERT_TRUE(program.waitForStarted(kWait));
        // It takes the signals before it clears what killed runs left.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(strStale); }, kWait));
        EXPECT_TRUE(QFileInfo::exists(strLive));

        ASSERT_EQ(kill(pid_t(program.processId()), c.nSignal), 0);
        ASSERT_TRUE(program.waitForFinished(kWait));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        // Nothing was changed, so nothing was lost.
        EXPECT_FALSE(QString::fromLocal8Bit(program.readAllStandardError()).contains("vellmn:"));
        // The settings were written: the recent file, the remembered folders and the placement.
        EXPECT_EQ(GetPrivateProfileString("RecentFile", "File1", "-", strIni).toStdString(), strPicture.toStdString());
        EXPECT_NE(GetPrivateProfileString("RecentFolder", "OpenPath", "-", strIni), "-");
        EXPECT_NE(GetPrivateProfileString("Window", "Size", "-", strIni), "-");
    }
}
