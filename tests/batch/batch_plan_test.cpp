// Which outputs a batch refuses before it runs, the name pattern, and the
// score search's bracket.
#include "batch/batch_plan.h"
#include "batch/name_pattern.h"
#include "batch/score_search.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cmath>

namespace {

// Makes an empty file and the folders above it; the plan tests need names and places, not
// pictures.
void touch(const QString& strPath)
{
    QDir().mkpath(QFileInfo(strPath).path());
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(NamePatternTest, ExpandsItsFieldsAndRefusesWhatCannotName)
{
    struct Case {
        const char* pszPattern;
        bool bValid;
        const char* pszName;  // for "photo", quality 85, 640 x 480
    };
    // The extension is added only where the pattern lacks one, and .JPEG keeps its case. Refused
    // are a path separator, an unknown or empty field, and a pattern of nothing but blanks.
    const Case cases[] = {
        {"{name}_web.jpg", true, "photo_web.jpg"},
        {"{name}_web", true, "photo_web.jpg"},
        {"{name}-{q}-{w}x{h}.JPEG", true, "photo-85-640x480.JPEG"},
        {"small/{name}", false, ""},
        {"{name}_{quality}", false, ""},
        {"{}", false, ""},
        {"  ", false, ""},
    };
    for (const Case& c : cases) {
        const CNamePattern pattern(QString::fromUtf8(c.pszPattern));
        EXPECT_EQ(pattern.IsValid(), c.bValid) << c.pszPattern;
        // Expand is called for valid patterns only.
        if (c.bValid) {
            EXPECT_EQ(pattern.Expand(QStringLiteral("photo"), 85, 640, 480), QString::fromUtf8(c.pszName)) << c.pszPattern;
        }
    }
}

TEST(BatchPlanTest, OutputsThatCouldLandOnAnyInputAreFoundBeforeTheRun)
{
    struct Case {
        const char* pszName;
        const char* pszPattern;
        const char* pszOutput;  // below the test's folder
        bool bRecursive;
        QStringList overwrites;  // file names
    };
    // The names listed are the sources whose output could land on an input, not the inputs that
    // would be hit: with {name}_web.jpg it is a.jpg, whose output is a_web.jpg. The quality is not
    // known before the run, so {q} has to count as any number and a.jpg could become a_85.jpg.
    // Differences in case do not tell two names apart, so a.JPG clashes with a.jpg.
    const Case cases[] = {
        {"same folder, own name", "{name}.jpg", "in", false, {"a.jpg", "a_85.jpg", "a_web.jpg"}},
        {"suffix onto another input", "{name}_web.jpg", "in", false, {"a.jpg"}},
        {"quality field onto an input", "{name}_{q}", "in", false, {"a.jpg"}},
        {"upper case extension", "{name}.JPG", "in", false, {"a.jpg", "a_85.jpg", "a_web.jpg"}},
        {"other folder", "{name}.jpg", "out", false, {}},
        {"through a link to the input folder", "{name}.jpg", "link", false, {"a.jpg", "a_85.jpg", "a_web.jpg"}},
        {"subfolder kept below the output", "{name}.jpg", "in/sub", true, {}},
        {"parent folder", "{name}.jpg", "", true, {}},
        {"input folder as output, recursed", "{name}", "in", true, {"a.jpg", "a_85.jpg", "a_web.jpg", "c.jpg"}},
    };
    const QString strDir = MakeTempDir();
    touch(strDir + QStringLiteral("/in/a.jpg"));
    touch(strDir + QStringLiteral("/in/a_web.jpg"));
    touch(strDir + QStringLiteral("/in/a_85.jpg"));
    touch(strDir + QStringLiteral("/in/notes.txt"));
    touch(strDir + QStringLiteral("/in/sub/c.jpg"));
    // Gives the input folder a second path, so the clash is found only if folders are compared by
    // where they really lead.
    ASSERT_TRUE(QFile::link(strDir + QStringLiteral("/in"), strDir + QStringLiteral("/link")));
    for (const Case& c : cases) {
        CBatchPlan plan;
        // Recursion keeps the part of the path below the input folder: with in as output, c.jpg
        // goes back to in/sub/c.jpg and clashes, while with in/sub it goes to in/sub/sub/c.jpg and
        // does not.
        plan.Add({strDir + QStringLiteral("/in")}, c.bRecursive, strDir + u'/' + QString::fromUtf8(c.pszOutput));
        QStringList names;
        for (const QString& strSource : plan.FindOverwrites(CNamePattern(QString::fromUtf8(c.pszPattern))))
            names << QFileInfo(strSource).fileName();
        names.sort();
        EXPECT_EQ(names, c.overwrites) << c.pszName;
    }
}

TEST(BatchPlanTest, FoldersGiveTheirPicturesOnceAndMissingPathsAreKept)
{
    const QString strDir = MakeTempDir();
    touch(strDir + QStringLiteral("/in/a.jpg"));
    touch(strDir + QStringLiteral("/in/notes.txt"));
    touch(strDir + QStringLiteral("/in/x/y/d.tiff"));
    CBatchPlan plan;
    // a.jpg comes in twice, through its folder and by name, and is kept once. notes.txt is passed
    // over in the folder scan but accepted when named directly, so it comes last.
    plan.Add({strDir + QStringLiteral("/in"), strDir + QStringLiteral("/in/a.jpg"), strDir + QStringLiteral("/in/notes.txt"),
              strDir + QStringLiteral("/gone.jpg")},
             true, strDir + QStringLiteral("/out"));
    QStringList found;
    for (const BatchItem& item : plan.GetItems())
        found << QDir(strDir).relativeFilePath(item.strSource) + u'>' + QDir(strDir).relativeFilePath(item.strOutputFolder);
    EXPECT_EQ(found, QStringList({"in/a.jpg>out", "in/x/y/d.tiff>out/x/y", "in/notes.txt>out"}));
    EXPECT_EQ(plan.GetMissing(), QStringList{strDir + QStringLiteral("/gone.jpg")});
}

// The search against a scan of 1 to 100 on made-up score curves, with the
// bracket's promise: the answer passes and the quality below it fails.
TEST(ScoreSearchTest, FindsTheLowestPassingQualityInSevenProbes)
{
    struct Case {
        const char* pszName;
        double dMaxButteraugli;
        double dMinSsim;
    };
    // The curves reach from 12.0 at quality 1 to 1.2 at 100 for butteraugli, and from 0.5 to 0.995
    // for SSIM. A limit of 50 therefore passes everywhere and 0.01 nowhere, while 2.0 is met
    // exactly at 36, as 12 / sqrt(36).
    const Case cases[] = {
        {"butteraugli mid", 2.0, 0}, {"butteraugli all pass", 50, 0}, {"butteraugli none", 0.01, 0},
        {"ssim mid", 0, 0.95},       {"ssim none", 0, 1.0},           {"ssim all", 0, 0.01},
    };
    for (const Case& c : cases) {
        CScoreSearch search(c.dMaxButteraugli, c.dMinSsim);
        const auto scoreAt = [&](int q) {
            // A bump near 60 breaks the order a little, as real pictures do.
            const double dBump = q == 61 ? 0.3 : 0;
            // At 61 the butteraugli curve gives about 1.54 + 0.3 = 1.84, worse than at 60 but
            // still within the limit of 2.0.
            return search.UsesButteraugli() ? 12.0 / std::sqrt(double(q)) + dBump : 1 - 0.5 / q - dBump / 10;
        };
        int nProbes = 0;
        // The search asks for a quality and needs its score set before the next request; 0 means
        // it has its answer.
        for (int q = search.NextProbe(); q != 0; q = search.NextProbe(), ++nProbes)
            search.Set(q, scoreAt(q));
        // There are 101 possible answers, 1 to 100 and 101 for none, and seven halvings tell apart
        // up to 128.
        EXPECT_LE(nProbes, 7) << c.pszName;
        const int nAnswer = search.GetAnswer();
        // Stays at 101 if even quality 100 fails, which is also what the search answers when
        // nothing passes.
        int nScan = 101;
        for (int q = 100; q >= 1 && search.Passes(scoreAt(q)); --q)
            nScan = q;
        EXPECT_EQ(nAnswer, nScan) << c.pszName;
        if (nAnswer <= 100) {
            EXPECT_TRUE(search.Passes(scoreAt(nAnswer))) << c.pszName;
        }
        // The ends are guarded because 101 and 0 are not qualities that could be scored.
        if (nAnswer > 1) {
            EXPECT_FALSE(search.Passes(scoreAt(nAnswer - 1))) << c.pszName;
        }
    }
}

TEST(ScoreSearchTest, AFailedScoreCountsAsNotPassing)
{
    CScoreSearch search(1.0, 0);
    // Only 90 and above get a score, 0.5 against a limit of 1.0. Everything lower has none and
    // must push the search upward, which leaves 90 as the lowest pass.
    for (int q = search.NextProbe(); q != 0; q = search.NextProbe())
        search.Set(q, q >= 90 ? std::optional<double>(0.5) : std::nullopt);
    EXPECT_EQ(search.GetAnswer(), 90);
}

}  // namespace
