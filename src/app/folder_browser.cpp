/*
 * Runs a modal folder dialog and writes the caller's path only after an accepted, non-empty
 * choice.
 */
#include "app/folder_browser.h"

#include "app/file_dialog_delegate.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

bool CFolderBrowser::Browse(QString& strPath, QWidget* pParent, const QString& strTitle)
{
    QFileDialog dlg(pParent, strTitle);
    UseOwnFileDialog(dlg);
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly);
    // An empty path, or one that is no folder, leaves the dialog at its own starting place.
    if (!strPath.isEmpty() && QFileInfo(strPath).isDir())
        dlg.setDirectory(strPath);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    const QString strChosen = QDir::toNativeSeparators(dlg.selectedFiles().value(0));
    if (strChosen.isEmpty())
        return false;
    strPath = strChosen;
    return true;
}
