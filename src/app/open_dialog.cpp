/*
 * Builds filter lists for Qt's file dialogs and runs the open dialog. OpenFilterText joins
 * resource strings into the bar-separated form that QtFileFilters reads, and ShowOpenFileDialog
 * translates between a filter's index and its text.
 */
#include "app/open_dialog.h"

#include "app/file_dialog_delegate.h"
#include "resources/string_table.h"

#include <QFileDialog>

QStringList QtFileFilters(const QString& strFilter)
{
    const QStringList parts = strFilter.split(QLatin1Char('|'));
    QStringList filters;
    // Reads text and patterns in pairs; an empty text, as after a closing double bar, ends the
    // list, and a text without patterns is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QString strText = parts[i];
        // Qt shows the patterns it filters with; the text's own list may differ.
        const qsizetype nParen = strText.indexOf(QLatin1String(" ("));
        if (nParen >= 0)
            strText.truncate(nParen);
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& strPattern : patterns)
            if (strPattern == QLatin1String("*.*"))
                strPattern = QStringLiteral("*");
        // "Images (*.jpg)|*.jpg;*.png|" comes out as "Images (*.jpg *.png)".
        filters << strText + QLatin1String(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters;
}

QString OpenFilterText()
{
    QString strFilter = LoadStringId(IDS_OPEN_FILTER);
    const QString strAllFiles = LoadStringId(IDS_ALL_FILES_FILTER);
    // Nothing is put between the two strings, so IDS_OPEN_FILTER has to end in a bar itself.
    if (!strAllFiles.isEmpty())
        strFilter += strAllFiles + QLatin1String("|*.*|");
    return strFilter + QLatin1Char('|');
}

QStringList ShowOpenFileDialog(QWidget* pParent, const QString& strFolder, const QStringList& filters,
                               int& nFilterIndex)
{
    QFileDialog dlg(pParent);
    UseOwnFileDialog(dlg);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFiles);
    dlg.setNameFilters(filters);
    if (nFilterIndex >= 0 && nFilterIndex < filters.size())
        dlg.selectNameFilter(filters[nFilterIndex]);
    if (!strFolder.isEmpty())
        dlg.setDirectory(strFolder);
    if (dlg.exec() != QDialog::Accepted)
        return {};
    // The dialog gives back the filter's text, so of two equal filters the first one's index is
    // returned.
    const qsizetype nChosen = filters.indexOf(dlg.selectedNameFilter());
    if (nChosen >= 0)
        nFilterIndex = int(nChosen);
    return dlg.selectedFiles();
}
