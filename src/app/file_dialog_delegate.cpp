#include "app/file_dialog_delegate.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLocale>

namespace {

// The file model's columns, as QFileSystemModel numbers them.
enum { kSizeColumn = 1, kDateColumn = 3 };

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
}
