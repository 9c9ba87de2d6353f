#pragma once
// The file filters of the open and save dialogs, and the open-file dialog.
#include <QString>
#include <QStringList>

class QWidget;

// "text|patterns|text|patterns|...|" as Qt filters "text (patterns)". The
// patterns listed after the text are the ones shown, and "*.*" becomes "*"
// so that names without an extension are listed too.
QStringList QtFileFilters(const QString& strFilter);

// The open dialog's filter text: the image files, then all files when that
// string is there.
QString OpenFilterText();

// The open-file dialog: existing files only, several at once. Starts in
// strFolder (the dialog's own default when empty) with filter nFilterIndex
// (0 the first) selected. Returns the chosen files in the dialog's order and
// sets nFilterIndex to the filter the user ended with; when cancelled returns
// nothing and leaves nFilterIndex alone.
QStringList ShowOpenFileDialog(QWidget* pParent, const QString& strFolder, const QStringList& filters,
                               int& nFilterIndex);
