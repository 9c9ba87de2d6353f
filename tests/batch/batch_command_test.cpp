// vellmn --batch's options, lines and exit statuses, run in the test's process.
#include "batch_fixtures.h"

#include "batch/batch_command.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace {

// What one run left: its exit status and the text of each stream, kept apart so a case can check
// them separately.
struct Outcome {
    int nStatus;
    QString strOut;
    QString strErr;
};

// Calls the command in this process with string-backed streams. The arguments start at the first
// input or option, with no program name before them.
Outcome runBatch(const QStringList& arguments)
{
    QString strOut, strErr;
    QTextStream out(&strOut), err(&strErr);
    const int nStatus = RunBatchCommand(arguments, out, err);
    out.flush();
    err.flush();
    return {nStatus, strOut, strErr};
}

// The cases run in table order against one output folder, so a case can depend on files an earlier
// one left.
TEST(BatchCommandTest, ExitStatusesAndMessages)
{
    const QString strDir = MakeTempDir();
    const QString strIn = strDir + QStringLiteral("/in");
    const QString strGood = strIn + QStringLiteral("/good.jpg");
    const QString strBad = strIn + QStringLiteral("/bad.jpg");
    ASSERT_TRUE(QDir().mkpath(strIn));
    ASSERT_TRUE(WriteFixtureJpeg(strGood, 48, 40, 1));
    QFile bad(strBad);
    // The name gets this file picked up from the folder while its text cannot be decoded, so the
    // folder case ends in 1.
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly) && bad.write("not a picture") > 0);
    bad.close();
    const QString strOut = strDir + QStringLiteral("/out");

    struct Case {
        const char* pszName;
        QStringList arguments;
        int nStatus;
        const char* pszOut;  // a text of the standard output
        const char* pszErr;  // a text of the standard error
    };
    // Status 0 covers written and skipped files, 1 a run with a failed or missing file, 2 refused
    // arguments. Order counts: the first case writes good_web.jpg, the second finds it and skips
    // it, and later runs that must write it again pass --replace. The long edge case gives 20 x 17
    // because 40 * 20 / 48 is 16.67, rounded.
    const Case cases[] = {
        {"all written", {strGood, "--output", strOut, "--quality=60"}, 0, "good_web.jpg: 品質 60", ""},
        {"existing output skipped", {strGood, "--output", strOut}, 0, "スキップ", ""},
        {"replaced when asked", {strGood, "--output", strOut, "--replace", "--suffix", "_web"}, 0, "good_web.jpg: 品質 85",
         ""},
        {"one unreadable", {strIn, "--output", strOut, "--replace"}, 1, "bad.jpg: 失敗", ""},
        {"missing input", {strGood, strDir + "/none.jpg", "--output", strOut, "--name", "{name}_{q}"}, 1,
         "が見つかりませんでした", ""},
        {"unknown option", {strGood, "--output", strOut, "--fast"}, 2, "", "--fast というオプションはありません"},
        {"bad quality", {strGood, "--output", strOut, "--quality", "101"}, 2, "", "--quality の値 101"},
        {"long edge", {strGood, "--output", strOut, "--replace", "--long-edge", "20", "--no-optimize"}, 0,
         "品質 85, 20 x 17", ""},
        {"bad long edge", {strGood, "--output", strOut, "--long-edge", "0"}, 2, "", "--long-edge の値 0"},
        {"bad sampling", {strGood, "--output", strOut, "--sampling", "3x4"}, 2, "", "--sampling の値 3x4"},
        {"bad size", {strGood, "--output", strOut, "--max-size", "big"}, 2, "", "--max-size の値 big"},
        {"two rules", {strGood, "--output", strOut, "--max-size", "20KB", "--min-ssim", "0.9"}, 2, "", "1 つだけ"},
        {"no output", {strGood}, 2, "", "--output"},
        {"no value", {strGood, "--output"}, 2, "", "値が必要"},
        {"no input", {"--output", strOut}, 2, "", "ファイルかフォルダを指定"},
        {"onto the original", {strGood, "--output", strIn, "--name", "{name}"}, 2, "", "good.jpg"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = runBatch(c.arguments);
        EXPECT_EQ(outcome.nStatus, c.nStatus) << c.pszName << "\n" << outcome.strOut.toStdString() << outcome.strErr.toStdString();
        // contains() is true for an empty text, so a case checks a stream only where it names some
        // text for it.
        EXPECT_TRUE(outcome.strOut.contains(QString::fromUtf8(c.pszOut))) << c.pszName << "\n" << outcome.strOut.toStdString();
        EXPECT_TRUE(outcome.strErr.contains(QString::fromUtf8(c.pszErr))) << c.pszName << "\n" << outcome.strErr.toStdString();
        // A run that got under way prints its totals even when a file in it failed.
        if (c.nStatus != 2) {
            EXPECT_TRUE(outcome.strOut.contains(QStringLiteral("合計"))) << c.pszName;
        }
    }
    // The refused run wrote nothing beside the original.
    EXPECT_EQ(QDir(strIn).entryList(QDir::Files), QStringList({"bad.jpg", "good.jpg"}));
}

// The comma in the picture's name would split the row into an extra column if the paths were not
// quoted.
TEST(BatchCommandTest, TheCsvHoldsARowPerFileWithTheFilesFigures)
{
    const QString strDir = MakeTempDir();
    ASSERT_TRUE(WriteFixtureJpeg(strDir + QStringLiteral("/a,b.jpg"), 48, 40, 1));
    const QString strCsv = strDir + QStringLiteral("/report.csv");
    const Outcome outcome = runBatch({strDir + QStringLiteral("/a,b.jpg"), QStringLiteral("--output"),
                                      strDir + QStringLiteral("/out"), QStringLiteral("--scores"),
                                      QStringLiteral("--csv"), strCsv});
    ASSERT_EQ(outcome.nStatus, 0) << outcome.strErr.toStdString();
    QFile csv(strCsv);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // A heading line and the picture's row; the split dropped the empty piece after the last line
    // break.
    ASSERT_EQ(lines.size(), 2);
    const QString strOutput = strDir + QStringLiteral("/out/a,b_web.jpg");
    // Both sizes are read from the files on disk, source first and then output, so the row is held
    // to what was written.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("\"%1/a,b.jpg\",\"%2\",%3,%4,")
                                        .arg(strDir, strOutput)
                                        .arg(QFileInfo(strDir + QStringLiteral("/a,b.jpg")).size())
                                        .arg(QFileInfo(strOutput).size())))
        << lines[1].toStdString();
    // The row closes with its status and an empty last field. A carriage return before the line
    // break would fail here too.
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(",done,"))) << lines[1].toStdString();
}

}  // namespace
