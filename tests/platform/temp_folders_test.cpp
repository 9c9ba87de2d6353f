/*
 * Fills a scratch folder with names and file types that come close to those of a removable folder,
 * runs RemoveStaleTempFolders over it once and checks what is left. Ownership follows the
 * effective user at creation, so the other user's folder has to be made before the switch of user
 * and the rest after it.
 */
#include "platform/temp_folders.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

// False when the folder or the file in it cannot be made. The path comes first, since QFile
// creates no missing parent folders.
bool makeFolder(const QString& strPath, bool bWithFile)
{
    QFile file(strPath + QStringLiteral("/$VLMTMP.BMP"));
    return QDir().mkpath(strPath) && (!bWithFile || (file.open(QIODevice::WriteOnly) && file.write("BM") == 2));
}

}  // namespace

TEST(TempFolders, OnlyThisUsersFoldersOfEndedRunsAreRemoved)
{
    const QString strDir = MakeTempDir();
    const QString strEnded = QString::number(EndedProcessId());
    ASSERT_NE(strEnded, "0");
    // Made by another user: root here, while the clean-up runs as nobody.
    const bool bForeign = geteuid() == 0;
    const QString strForeign = QStringLiteral("vellmn-%1-RoOtaa").arg(strEnded);
    if (bForeign) {
        ASSERT_TRUE(QDir().mkpath(strDir + "/" + strForeign));
        // With both folders open to everyone, permissions alone would not keep the unprivileged
        // user from removing this one.
        ASSERT_EQ(chmod(QFile::encodeName(strDir + "/" + strForeign).constData(), 0777), 0);
        ASSERT_EQ(chmod(QFile::encodeName(strDir).constData(), 0777), 0);
    }
    // Only the user changes; the folders below are made as that user.
    CUnprivilegedUser asUser(MakeTempDir());
    ASSERT_TRUE(asUser.IsUnprivileged());

    struct Entry {
        QString strName;
        bool bRemoved;
    };
    // The suffix has to be six characters: AbCdE is one short and AbCdEfG one too long. The two
    // ids of running processes are this test's own and its parent's.
    const std::vector<Entry> folders = {
        {"vellmn-" + strEnded + "-AbCdEf", true},
        {"vellmn-" + strEnded + "-Empty0", true},
        {QStringLiteral("vellmn-%1-AbCdEf").arg(QCoreApplication::applicationPid()), false},
        {QStringLiteral("vellmn-%1-AbCdEf").arg(getppid()), false},
        {"vellmn-" + strEnded + "-AbCdE", false},
        {"vellmn-" + strEnded + "-AbCdEfG", false},
        {"vellmn-AbCdEf", false},
        {"vellmn--" + strEnded + "-AbCdEf", false},
        {"other-" + strEnded + "-AbCdEf", false},
    };
    for (const Entry& entry : folders)
        ASSERT_TRUE(makeFolder(strDir + "/" + entry.strName, !entry.strName.contains("Empty")));
    // A file and a link with our names are no folders of ours; the link's
    // target stays whole.
    const QString strFile = "vellmn-" + strEnded + "-FiLeaa";
    ASSERT_TRUE(QFile(strDir + "/" + strFile).open(QIODevice::WriteOnly));
    const QString strTarget = strDir + "/target";
    ASSERT_TRUE(makeFolder(strTarget, true));
    const QString strLink = "vellmn-" + strEnded + "-LiNkaa";
    ASSERT_TRUE(QFile::link(strTarget, strDir + "/" + strLink));

    // Two are the entries marked true, one with a file inside and one empty.
    EXPECT_EQ(RemoveStaleTempFolders(strDir), 2);
    for (const Entry& entry : folders)
        EXPECT_EQ(QFileInfo::exists(strDir + "/" + entry.strName), !entry.bRemoved) << entry.strName.toStdString();
    EXPECT_TRUE(QFileInfo::exists(strDir + "/" + strFile));
    // Asks about the link itself, because QFileInfo::exists follows a link to its target.
    EXPECT_TRUE(QFileInfo(strDir + "/" + strLink).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(strTarget + "/$VLMTMP.BMP"));
    if (bForeign) {
        EXPECT_TRUE(QFileInfo::exists(strDir + "/" + strForeign));
    }
}
