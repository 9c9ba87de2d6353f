/*
 * Lets the user add, edit, reorder and delete tools in m_tools, a list that belongs to the dialog,
 * so Cancel leaves the caller's list alone. A row number in the list box serves directly as an
 * index into m_tools. Each change is therefore made in m_tools first, and FillList then rebuilds
 * the rows from it. New tools, whether from the button or from a drop, go through AddTool.
 */
#include "app/tool_list_dlg.h"

#include "app/tool_edit_dlg.h"
#include "platform/message_box.h"
#include "resources/dialog_table.h"
#include "resources/string_table.h"

#include <QListWidget>
#include <QPushButton>

CToolListDlg::CToolListDlg(QWidget* pParent) : CTemplateDialog(IDD_TOOL_LIST, pParent)
{
    setAcceptDrops(true);
    const auto onClick = [this](int nID, auto handler) {
        if (auto* pButton = Item<QPushButton>(nID))
            connect(pButton, &QPushButton::clicked, this, handler);
    };
    onClick(IDC_NEW, [this] { OnNew(); });
    onClick(IDC_EDIT, [this] { OnEdit(); });
    onClick(IDC_UP, [this] { OnMove(true); });
    onClick(IDC_DOWN, [this] { OnMove(false); });
    onClick(IDC_DELETE, [this] { OnDelete(); });
    if (QListWidget* pList = List())
        connect(pList, &QListWidget::itemDoubleClicked, this, [this] { OnEdit(); });
}

QListWidget* CToolListDlg::List() const
{
    return Item<QListWidget>(IDC_LIST);
}

int CToolListDlg::exec()
{
    // Without a list box there is nothing to edit, and the caller sees a cancelled dialog.
    if (!List())
        return Rejected;
    FillList();
    return CTemplateDialog::exec();
}

void CToolListDlg::FillList()
{
    QListWidget* pList = List();
    if (!pList)
        return;
    pList->clear();
    for (int i = 0; i < m_tools.GetSize(); ++i) {
        if (const ToolEntry* pTool = m_tools.GetAt(i))
            pList->addItem(pTool->m_strTitle);
    }
    pList->setCurrentRow(-1);
}

// The current row can remain set while its item is deselected, so both are checked; -1 means no
// selection.
int CToolListDlg::Selection() const
{
    const QListWidget* pList = List();
    return pList && pList->currentItem() && pList->currentItem()->isSelected() ? pList->currentRow() : -1;
}

void CToolListDlg::AddTool(const QString& strTitle, const QString& strCommand, int nFlags)
{
    CToolEditDlg dlg(this);
    dlg.m_strTitle = strTitle;
    dlg.m_strCommand = strCommand;
    dlg.m_nFlags = nFlags;
    if (dlg.exec() != Accepted)
        return;
    m_tools.Add(dlg.m_strTitle, dlg.m_strCommand, dlg.m_nFlags);
    FillList();
}

void CToolListDlg::OnNew()
{
    AddTool(QString(), QString(), ToolArgSourceFile);
}

void CToolListDlg::OnEdit()
{
    // GetAt gives null for the -1 of an empty selection, which ends the edit here.
    ToolEntry* pTool = m_tools.GetAt(Selection());
    if (!pTool)
        return;
    CToolEditDlg dlg(this);
    dlg.m_strTitle = pTool->m_strTitle;
    dlg.m_strCommand = pTool->m_strCommand;
    dlg.m_nFlags = pTool->m_nFlags;
    if (dlg.exec() != Accepted)
        return;
    // Written back only after OK, and into the same entry, so its place in the list is kept.
    pTool->m_strTitle = dlg.m_strTitle;
    pTool->m_strCommand = dlg.m_strCommand;
    pTool->m_nFlags = dlg.m_nFlags;
    FillList();
}

void CToolListDlg::OnMove(bool bUp)
{
    const int nSelected = Selection();
    if (nSelected < 0)
        return;
    const int nMoved = bUp ? m_tools.MoveUp(nSelected) : m_tools.MoveDown(nSelected);
    if (nMoved < 0)
        return;
    FillList();
    // FillList has cleared the selection; selecting the moved row lets the user press the button
    // again. List() can't be null here, as Selection() found a row in it.
    List()->setCurrentRow(nMoved);
}

void CToolListDlg::OnDelete()
{
    const int nSelected = Selection();
    if (nSelected < 0)
        return;
    m_tools.RemoveAt(nSelected);
    FillList();
}

void CToolListDlg::OnOK()
{
    // The eleventh tool brings the question. OK keeps them all; any other answer returns to the
    // list.
    if (m_tools.GetSize() > kToolLimit &&
        VlmMessageBox(QString::asprintf(LoadStringId(IDS_TOO_MANY_TOOLS).toUtf8().constData(), kToolLimit),
                      MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
        return;
    accept();
}

// The lambda holds its own copy of the path, and with this as context the call is dropped if the
// dialog is destroyed first.
void CToolListDlg::OnDropFile(const QString& strPath)
{
    // Not inside the drop: the dragging program waits until it has ended.
    QMetaObject::invokeMethod(
        this, [this, strPath] { AddTool(CToolEditDlg::TitleFromCommand(strPath), strPath, ToolArgSourceFile); },
        Qt::QueuedConnection);
}
