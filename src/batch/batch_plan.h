#pragma once
// Which files a batch reads and which folder each one's output goes to:
// folders give the pictures in them (and in their subfolders, on request,
// kept below the output folder as they were below the folder given).
#include "batch/name_pattern.h"

#include <QString>
#include <QStringList>

#include <vector>

struct BatchItem {
    QString strSource;        // as found
    QString strOutputFolder;  // absolute
};

class CBatchPlan {
public:
    // Files are taken whatever they hold; of a folder, only files whose
    // extension is one of a picture the program opens. Paths that do not
    // exist go to GetMissing. A file named twice is read once.
    void Add(const QStringList& inputs, bool bRecursive, const QString& strOutputFolder);
    // One file whose output goes to strOutputFolder.
    void AddFile(const QString& strPath, const QString& strOutputFolder);

    const std::vector<BatchItem>& GetItems() const { return m_items; }
    const QStringList& GetMissing() const { return m_missing; }
    // The sources whose output, under pattern, would or could be one of the
    // sources: a batch must refuse to run while there is any.
    QStringList FindOverwrites(const CNamePattern& pattern) const;

    // Whether a folder's file of this name is taken as a picture.
    static bool IsPictureName(const QString& strFileName);

private:
    std::vector<BatchItem> m_items;
    QStringList m_missing;
    QStringList m_canonical;  // of m_items, in the same order
};

// The source's name without its extension: the pattern's {name}.
QString BatchBaseName(const QString& strSource);
