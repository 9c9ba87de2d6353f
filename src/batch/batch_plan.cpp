/*
 * Collects a batch's sources, pairs each with its output folder and finds those whose output could
 * land on a source. Add splits the given paths into missing ones, files and the pictures of
 * folders, and hands what it takes to AddFile, which drops repeats by canonical path.
 * FindOverwrites compares against those same canonical paths, so it must be asked after the last
 * file was added.
 */
#include "batch/batch_plan.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

// A path as the file system resolves it, also for what does not exist yet:
// its nearest existing folder resolved, the rest as written.
QString resolvedPath(const QString& strPath)
{
    QFileInfo info(QDir::cleanPath(QFileInfo(strPath).absoluteFilePath()));
    QString strRest;
    // With just /pics existing, /pics/out/web moves "/web" and then "/out" into strRest and ends
    // as the real path of /pics plus "/out/web".
    while (!info.exists() && !info.isRoot()) {
        strRest = QLatin1Char('/') + info.fileName() + strRest;
        info = QFileInfo(info.absolutePath());
    }
    return QDir::cleanPath(info.canonicalFilePath() + strRest);
}

}  // namespace

bool CBatchPlan::IsPictureName(const QString& strFileName)
{
    static const QStringList extensions{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jpe"),
                                        QStringLiteral("jfif"), QStringLiteral("bmp"), QStringLiteral("dib"),
                                        QStringLiteral("png"), QStringLiteral("webp"), QStringLiteral("gif"),
                                        QStringLiteral("tif"), QStringLiteral("tiff")};
    return extensions.contains(QFileInfo(strFileName).suffix(), Qt::CaseInsensitive);
}

void CBatchPlan::AddFile(const QString& strPath, const QString& strOutputFolder)
{
    // Links and other spellings of one file meet in the same canonical path; the output folder
    // given first stands.
    const QString strCanonical = QFileInfo(strPath).canonicalFilePath();
    if (m_canonical.contains(strCanonical))
        return;
    m_items.push_back({strPath, QDir::cleanPath(QFileInfo(strOutputFolder).absoluteFilePath())});
    m_canonical << strCanonical;
}

void CBatchPlan::Add(const QStringList& inputs, bool bRecursive, const QString& strOutputFolder)
{
    for (const QString& strInput : inputs) {
        const QFileInfo info(strInput);
        if (!info.exists()) {
            m_missing << strInput;
        } else if (!info.isDir()) {
            AddFile(strInput, strOutputFolder);
        } else {
            const QDir root(strInput);
            QStringList files;
            QDirIterator it(strInput, QDir::Files, bRecursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
            while (it.hasNext()) {
                const QString strFile = it.next();
                if (IsPictureName(strFile))
                    files << strFile;
            }
            // The iterator promises no order; sorting makes the batch's order repeatable.
            files.sort();
            for (const QString& strFile : files) {
                // For the folder /in, /in/a/b/x.png goes to a/b below the output folder; a picture
                // directly in /in gives "." and goes to the output folder itself.
                const QString strRelative = root.relativeFilePath(QFileInfo(strFile).path());
                AddFile(strFile, strRelative == u"." ? strOutputFolder : strOutputFolder + u'/' + strRelative);
            }
        }
    }
}

QStringList CBatchPlan::FindOverwrites(const CNamePattern& pattern) const
{
    QSet<QString> folders;
    for (const QString& strCanonical : m_canonical)
        folders.insert(QFileInfo(strCanonical).path());
    QStringList overwrites;
    for (size_t i = 0; i < m_items.size(); ++i) {
        // Resolved because the sources' folders are canonical and the output folder may not exist
        // yet.
        const QString strFolder = resolvedPath(m_items[i].strOutputFolder);
        if (!folders.contains(strFolder))
            continue;
        const QString strBase = BatchBaseName(m_items[i].strSource);
        // Asks what the pattern could name, as the quality is not known before the run.
        const bool bHit = std::any_of(m_canonical.cbegin(), m_canonical.cend(), [&](const QString& strInput) {
            const QFileInfo input(strInput);
            return input.path() == strFolder && pattern.CouldName(strBase, input.fileName());
        });
        if (bHit)
            overwrites << m_items[i].strSource;
    }
    return overwrites;
}

QString BatchBaseName(const QString& strSource)
{
    // Cut at the last dot: a.b.png gives a.b.
    return QFileInfo(strSource).completeBaseName();
}
