/*
 * Edits one tool through three public members, which ShowFields copies into the controls and
 * ReadControls copies back. Callers set the members before exec and read them after it is
 * accepted. Each action that changes a single field reads all controls first, changes the member
 * and shows everything again, so text typed elsewhere survives. The file also holds the chooser
 * for the command, which filters by execute permission on systems other than Windows.
 */
#include "app/tool_edit_dlg.h"

#include "app/file_dialog_delegate.h"
#include "app/open_dialog.h"
#include "resources/dialog_table.h"
#include "resources/string_table.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QPushButton>
#include <QRadioButton>
#include <QSortFilterProxyModel>

namespace {

// Where files carry no ".exe", the executables filter lists what may be run:
// folders and files with an execute permission.
class CExecutableFilter : public QSortFilterProxyModel {
public:
    bool m_bExecutablesOnly = true;

protected:
    // Folders pass whatever the filter, so the user can still navigate. With a source that is not
    // a file system model nothing is hidden.
    bool filterAcceptsRow(int nRow, const QModelIndex& parent) const override
    {
        const auto* pModel = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!m_bExecutablesOnly || !pModel)
            return true;
        const QFileInfo info = pModel->fileInfo(pModel->index(nRow, 0, parent));
        return info.isDir() || info.isExecutable();
    }
};

}  // namespace

QString ChooseToolCommand(QWidget* pParent, const QString& strCurrent)
{
    QString strFilter = LoadStringId(IDS_TOOL_FILTER);
    const QString strAllFiles = LoadStringId(IDS_ALL_FILES_FILTER);
    if (!strAllFiles.isEmpty())
        strFilter += strAllFiles + QLatin1String("|*.*|");
    // The extra bar closes the list of description and pattern pairs.
    strFilter += QLatin1Char('|');
    const QStringList filters = QtFileFilters(strFilter);

    QFileDialog dlg(pParent);
    UseOwnFileDialog(dlg);  // the filter below needs Qt's own dialog too
    dlg.setFileMode(QFileDialog::ExistingFile);
#ifndef Q_OS_WIN
    // Qt's own dialog becomes the proxy's parent and gives it the file system model as source, so
    // it is not deleted here.
    auto* pProxy = new CExecutableFilter;
    dlg.setProxyModel(pProxy);
    // Runs after the dialog has applied the filter's patterns: the first filter
    // shows its text but lets the permission decide instead of "*.exe".
    const auto useFilter = [pProxy, strExecutables = filters.value(0)](const QString& strChosen) {
        pProxy->m_bExecutablesOnly = strChosen == strExecutables;
        if (auto* pModel = qobject_cast<QFileSystemModel*>(pProxy->sourceModel()); pModel && pProxy->m_bExecutablesOnly)
            pModel->setNameFilters({QStringLiteral("*")});
        // The proxy cannot notice a change to a plain bool; without this the rows would keep their
        // old filtering.
        pProxy->invalidate();
    };
    QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, useFilter);
#endif
    dlg.setNameFilters(filters);
#ifndef Q_OS_WIN
    // filterSelected reports the user's choices only, so the filter active at the start is applied
    // by hand.
    useFilter(dlg.selectedNameFilter());
#endif
    const QFileInfo current(QDir::fromNativeSeparators(strCurrent));
    if (!strCurrent.isEmpty()) {
        // A bare program name carries no folder: the dialog keeps its own and only the name is
        // filled in.
        if (current.isAbsolute())
            dlg.setDirectory(current.absolutePath());
        dlg.selectFile(current.fileName());
    }
    if (dlg.exec() != QDialog::Accepted)
        return QString();
    return QDir::toNativeSeparators(dlg.selectedFiles().value(0));
}

CToolEditDlg::CToolEditDlg(QWidget* pParent) : CTemplateDialog(IDD_TOOL_EDIT, pParent)
{
    setAcceptDrops(true);
    if (auto* pGet = Item<QPushButton>(IDC_GET_TITLE))
        connect(pGet, &QPushButton::clicked, this, &CToolEditDlg::OnGetTitle);
    if (auto* pBrowse = Item<QPushButton>(IDC_BROWSE))
        connect(pBrowse, &QPushButton::clicked, this, &CToolEditDlg::OnBrowse);
    // How the command's own arguments and the picture's path go together.
    if (auto* pCommand = Item<QWidget>(IDC_COMMAND))
        pCommand->setToolTip(LoadStringId(IDS_TOOL_COMMAND_HINT));
}

// The controls are overwritten from the members here, so values must be put into the members, not
// the controls, beforehand.
int CToolEditDlg::exec()
{
    ShowFields();
    return CTemplateDialog::exec();
}

void CToolEditDlg::ShowFields()
{
    SetDlgItemText(IDC_TITLE, m_strTitle);
    SetDlgItemText(IDC_COMMAND, m_strCommand);
    // Mode 2 checks button 1030 + 2 = 1032; a mode of 7 matches no button.
    for (int nID = IDC_ARG_FIRST; nID <= IDC_ARG_LAST; ++nID)
        CheckDlgButton(nID, m_nFlags == nID - IDC_ARG_FIRST);
}

void CToolEditDlg::ReadControls()
{
    m_strTitle = GetDlgItemText(IDC_TITLE);
    m_strCommand = GetDlgItemText(IDC_COMMAND);
    // When no button is checked m_nFlags keeps its value, so a stored mode without a button
    // survives an edit of the other fields.
    for (int nID = IDC_ARG_FIRST; nID <= IDC_ARG_LAST; ++nID) {
        if (IsDlgButtonChecked(nID))
            m_nFlags = nID - IDC_ARG_FIRST;
    }
}

QString CToolEditDlg::TitleFromCommand(const QString& strCommand)
{
    const QString strPath = QDir::fromNativeSeparators(strCommand);
    // Without a slash lastIndexOf gives -1, and -1 + 1 = 0 keeps the whole text.
    QString strName = strPath.mid(strPath.lastIndexOf(QLatin1Char('/')) + 1);
    // Only the last extension goes: "/opt/view.old.exe" becomes "view.old". A name such as ".tool"
    // becomes empty.
    const qsizetype nDot = strName.lastIndexOf(QLatin1Char('.'));
    if (nDot >= 0)
        strName.truncate(nDot);
    return strName;
}

void CToolEditDlg::OnGetTitle()
{
    ReadControls();
    // With an empty command the title stays as typed.
    if (!m_strCommand.isEmpty())
        m_strTitle = TitleFromCommand(m_strCommand);
    ShowFields();
}

void CToolEditDlg::SetCommand(const QString& strPath)
{
    ReadControls();
    m_strCommand = strPath;
    ShowFields();
}

void CToolEditDlg::OnBrowse()
{
    const QString strChosen = ChooseToolCommand(this, GetDlgItemText(IDC_COMMAND));
    // An empty result means the chooser was cancelled, and the command is left alone.
    if (!strChosen.isEmpty())
        SetCommand(strChosen);
}

void CToolEditDlg::OnOK()
{
    ReadControls();
    // If either text is empty the dialog stays open, though the members already hold what was
    // typed.
    if (!m_strTitle.isEmpty() && !m_strCommand.isEmpty())
        accept();
}
