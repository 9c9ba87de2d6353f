/*
 * Saves the picture as a JPEG file in a temporary directory and measures child processes that open
 * it. The child prints clock readings rather than durations, and runProbe subtracts its own
 * reading taken before the launch. Each case pairs a full start of the program with a child that
 * only decodes.
 */
#include "startup_bench.h"

#include "codec/jpeg_codec.h"
#include "image/dib.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

// Runs the probe and returns the milliseconds from its start to the line
// starting with strWhat; exits the bench when there is none.
double runProbe(const QStringList& arguments, const QByteArray& strWhat)
{
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    probe.setProcessEnvironment(env);
    // Read before the launch, so that creating the process and loading its libraries count.
    const Clock::time_point tStart = Clock::now();
    probe.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vellmn-startup-probe"), arguments);
    if (!probe.waitForFinished(120000) || probe.exitCode() != 0) {
        std::fprintf(stderr, "startup bench: the probe failed\n");
        std::exit(1);
    }
    for (const QByteArray& line : probe.readAllStandardOutput().split('\n')) {
        if (line.startsWith(strWhat + ' ')) {
            // Both processes read the same monotonic clock, so the two values can be subtracted: a
            // start at 4800000000 and a line "paint 5000000000" give 200 ms.
            const Clock::time_point tAt{std::chrono::nanoseconds(line.mid(strWhat.size() + 1).toLongLong())};
            return std::chrono::duration<double, std::milli>(tAt - tStart).count();
        }
    }
    std::fprintf(stderr, "startup bench: the probe did not report %s\n", strWhat.constData());
    std::exit(1);
}

}  // namespace

void RunStartupBench(const CDib& dib, const std::string& strPictureLabel,
                     const std::function<void(const BenchCase&)>& runCase)
{
    // The directory and its file go when this function returns, so the cases have to run before
    // that.
    QTemporaryDir dir;
    const QString strFile = dir.filePath(QStringLiteral("photo.jpg"));
    CDib copy;
    CJpegCodec codec;
    codec.SetImage(&copy);
    // The order matters: the codec works on copy, which has to hold the picture before it is
    // compressed.
    if (!dir.isValid() || !copy.CreateFromPackedDib(dib.GetInfo(), dib.GetBits()) ||
        !codec.CompressToFile(strFile, JpegParams{})) {
        std::fprintf(stderr, "startup bench: cannot write the photograph\n");
        std::exit(1);
    }
    for (const char* pszWhat : {"paint", "result"}) {
        BenchCase startup;
        startup.strLabel = "startup " + strPictureLabel + (pszWhat[0] == 'p' ? " to first paint" : " to result");
        startup.strOursName = "ours";
        startup.timedOurs = [&] { return runProbe({strFile}, pszWhat); };
        // The child's reading is dropped here, but runProbe still ends the bench if the decode
        // fails.
        startup.baseline = [&] { runProbe({QStringLiteral("--decode"), strFile}, "result"); };
        startup.nPairs = 5;
        runCase(startup);
    }
}
