#pragma once
// The tool registration: edits its own copy of the tool list. A file dropped on
// it opens the tool setting dialog for a new tool with that command.
#include "app/template_dialog.h"
#include "app/tool_array.h"

class QListWidget;

class CToolListDlg : public CTemplateDialog {
    Q_OBJECT
public:
    enum : int {
        IDC_LIST = 1021,
        IDC_NEW = 1022,
        IDC_UP = 1023,
        IDC_DOWN = 1024,
        IDC_DELETE = 1025,
        IDC_EDIT = 1026,
    };

    explicit CToolListDlg(QWidget* pParent = nullptr);

    int exec() override;

    // The copy the dialog edits; filled before it runs, read after OK.
    CToolArray m_tools;

    // Clears the list box and adds every title again; nothing stays selected.
    void FillList();

protected:
    void OnOK() override;
    void OnDropFile(const QString& strPath) override;

private:
    QListWidget* List() const;
    int Selection() const;
    void OnNew();
    void OnEdit();
    void OnMove(bool bUp);
    void OnDelete();
    // The tool setting dialog for a new tool; appended on OK.
    void AddTool(const QString& strTitle, const QString& strCommand, int nFlags);
};
