#pragma once
// Our file dialogs: always Qt's own, never the desktop's, so that labels,
// buttons, sizes and dates all speak the program's language. Qt's file model
// writes sizes and dates in the system's locale whatever the program's is;
// the delegate writes them again in the program's (QLocale()).
#include <QStyledItemDelegate>

class QFileDialog;

class CFileDialogDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // What the views show for index: a file's size and every date in the
    // program's locale, the rest as the model gives it.
    QString Text(const QModelIndex& index) const;

protected:
    void initStyleOption(QStyleOptionViewItem* pOption, const QModelIndex& index) const override;
};

// Makes dlg Qt's own dialog, its views drawn through a CFileDialogDelegate.
// Call it before anything else is set on the dialog.
void UseOwnFileDialog(QFileDialog& dlg);
