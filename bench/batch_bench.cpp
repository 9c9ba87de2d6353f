/*
 * Fills a temporary folder with copies of one picture and times the command-line batch on it,
 * called inside this process. One untimed run must return 0 before the first case is built. The
 * cases share the input and output folders, and their lambdas hold locals by reference, so runCase
 * has to finish a case before it returns.
 */
#include "batch_bench.h"

#include "batch/batch_command.h"
#include "image/dib.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <cstdio>

namespace {

constexpr int kPictures = 24;

// The command line's run, its lines thrown away.
int runBatch(const QStringList& arguments)
{
    // Both streams write into this one string; only the return value tells a caller of a failure.
    QString strDiscard;
    QTextStream out(&strDiscard), err(&strDiscard);
    return RunBatchCommand(arguments, out, err);
}

}  // namespace

void RunBatchBench(const CDib& photo, const std::function<void(const BenchCase&)>& runCase)
{
    const QTemporaryDir dir;
    const QString strIn = dir.filePath(QStringLiteral("in"));
    const QString strOut = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(strIn);
    QDir().mkpath(strOut);
    // Bitmaps: the same decoded sources for us and for cjpeg.
    QStringList sources;
    for (int i = 0; i < kPictures; ++i) {
        // Padded to two digits, p00.bmp to p23.bmp. Only the literal goes through arg(), so a
        // percent sign in the folder's path stays as it is.
        sources << strIn + QStringLiteral("/p%1.bmp").arg(i, 2, 10, QLatin1Char('0'));
        if (!photo.SaveBmp(sources.last())) {
            std::fprintf(stderr, "cannot write the batch's sources\n");
            return;
        }
    }
    const int nCores = std::max(1, QThread::idealThreadCount());
    // A 4240 x 2832 picture is 12.008 million pixels and reads "24x12mp"; abs() keeps a negative
    // height from spoiling the count.
    const QString strLabel = QStringLiteral("batch %1x%2mp q85 cores %3")
                                 .arg(kPictures)
                                 .arg(int(std::lround(double(photo.GetWidth()) * std::abs(photo.GetHeight()) / 1e6)))
                                 .arg(nCores);
    // Each run writes to the same folder, so from the second on the outputs already exist and need
    // --replace.
    const QStringList common{strIn, QStringLiteral("--output"), strOut, QStringLiteral("--quality"),
                             QStringLiteral("85"), QStringLiteral("--replace")};
    const auto allCores = [&] { runBatch(common); };
    if (runBatch(common) != 0) {
        std::fprintf(stderr, "the batch failed\n");
        return;
    }

    BenchCase cores;
    cores.strLabel = strLabel.toStdString() + " jobs all vs 1";
    cores.strOursName = "all";
    cores.strBaselineName = "jobs1";
    cores.ours = allCores;
    // The same arguments but for the job count, so a ratio below 1 is the gain from the other
    // cores.
    cores.baseline = [&] { runBatch(common + QStringList{QStringLiteral("--jobs"), QStringLiteral("1")}); };
    cores.nPairs = 3;
    runCase(cores);

    // cjpeg writes optimised tables with -optimize, as our default does.
    const QString strCjpeg = QStandardPaths::findExecutable(QStringLiteral("cjpeg"));
    if (strCjpeg.isEmpty()) {
        std::fprintf(stderr, "cjpeg not found (libjpeg-turbo-progs): no cjpeg-loop line\n");
    } else {
        QString strLoop = QStringLiteral("for f in \"$1\"/*.bmp; do \"$2\" -quality 85 -optimize -outfile "
                                         "\"$3/$(basename \"$f\" .bmp).jpg\" \"$f\" || exit 1; done");
        BenchCase loop;
        loop.strLabel = strLabel.toStdString() + " vs serial cjpeg";
        loop.strOursName = "ours";
        loop.strBaselineName = "cjpeg-loop";
        loop.ours = allCores;
        // After the script, sh takes its arguments from $0 on: "sh" is $0, then the input folder
        // $1, cjpeg $2 and the output folder $3.
        loop.baseline = [&] {
            QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), strLoop, QStringLiteral("sh"), strIn,
                                                     strCjpeg, strOut});
        };
        loop.nPairs = 3;
        runCase(loop);
    }

    // A target score probes about seven qualities, each scored: its cost for
    // one picture against the plain settings'.
    const QStringList one{sources[0], QStringLiteral("--output"), strOut, QStringLiteral("--replace")};
    BenchCase score;
    score.strLabel = strLabel.toStdString() + " target score per picture";
    score.strOursName = "butteraugli-1.0";
    score.strBaselineName = "q85";
    score.ours = [&] { runBatch(one + QStringList{QStringLiteral("--max-butteraugli"), QStringLiteral("1.0")}); };
    // No --quality here, unlike in common: the name q85 rests on what the command uses without it.
    score.baseline = [&] { runBatch(one); };
    score.nPairs = 1;
    runCase(score);
}
