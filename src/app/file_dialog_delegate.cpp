#include "app/file_dialog_delegate.h"

#include "resources/string_table.h"

#include <QAbstractProxyModel>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLocale>
#include <QTreeView>

namespace {

// The file model's columns, as QFileSystemModel numbers them.
enum { kSizeColumn = 1, kTypeColumn = 2, kDateColumn = 3 };

// The type names Qt gives what is not a file, which its Japanese translation lacks.
struct TypeName {
    const char* pszQt;
    unsigned nId;
};
const TypeName kTypeNames[] = {
    {"Folder", IDS_FILE_TYPE_FOLDER},
    {"Drive", IDS_FILE_TYPE_DRIVE},
    {"Shortcut", IDS_FILE_TYPE_SHORTCUT},
    {"Unknown", IDS_FILE_TYPE_UNKNOWN},
};

}  // namespace

QString CFileDialogDelegate::Text(const QModelIndex& index) const
{
    // The dialog may filter through proxies of its own: the file model is at the bottom.
    QModelIndex source = index;
    const QAbstractItemModel* pModel = index.model();
    while (const auto* pProxy = qobject_cast<const QAbstractProxyModel*>(pModel)) {
        source = pProxy->mapToSource(source);
        pModel = pProxy->sourceModel();
    }
    const auto* pFiles = qobject_cast<const QFileSystemModel*>(pModel);
    const QString strShown = index.data(Qt::DisplayRole).toString();
    if (!pFiles || !source.isValid())
        return strShown;
    const QLocale locale;
    if (source.column() == kSizeColumn && !pFiles->isDir(source))
        return locale.formattedDataSize(pFiles->size(source));
    if (source.column() == kDateColumn)
        return locale.toString(pFiles->lastModified(source), QLocale::ShortFormat);
    if (source.column() == kTypeColumn)
        for (const TypeName& name : kTypeNames)
            if (strShown == QLatin1String(name.pszQt))
                return LoadStringId(name.nId);
    return strShown;
}

void CFileDialogDelegate::initStyleOption(QStyleOptionViewItem* pOption, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(pOption, index);
    if (pOption->features & QStyleOptionViewItem::HasDisplay)
        pOption->text = Text(index);
}

void UseOwnFileDialog(QFileDialog& dlg)
{
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setItemDelegate(new CFileDialogDelegate(&dlg));
    // The columns' widths suit Qt's English texts: ours get room as rows come in.
    auto* pTree = dlg.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* pFiles = dlg.findChild<QFileSystemModel*>();
    if (!pTree || !pFiles)
        return;
    const auto widen = [pTree] {
        QHeaderView* pHeader = pTree->header();
        const QAbstractItemView* pView = pTree;  // where the width per column is public
        for (const int nColumn : {kSizeColumn, kTypeColumn, kDateColumn})
            if (const int nWidth = pView->sizeHintForColumn(nColumn); nWidth > pHeader->sectionSize(nColumn))
                pHeader->resizeSection(nColumn, nWidth);
    };
    // Queued: the dialog's proxy takes the rows in first.
    QObject::connect(pFiles, &QAbstractItemModel::rowsInserted, pTree, widen, Qt::QueuedConnection);
    QObject::connect(pFiles, &QFileSystemModel::directoryLoaded, pTree, widen, Qt::QueuedConnection);
}
