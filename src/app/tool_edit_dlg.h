#pragma once
// One tool: its title, its command and how the picture is handed to it. A file
// dropped on the dialog or chosen with the browse button becomes the command.
#include "app/template_dialog.h"

#include <QString>

class CToolEditDlg : public CTemplateDialog {
    Q_OBJECT
public:
    enum : int {
        IDC_BROWSE = 1017,
        IDC_TITLE = 1027,
        IDC_COMMAND = 1028,
        IDC_GET_TITLE = 1029,
        IDC_ARG_FIRST = 1030,  // 1030 to 1033: argument modes 0 to 3
        IDC_ARG_LAST = 1033,
    };

    explicit CToolEditDlg(QWidget* pParent = nullptr);

    int exec() override;
    void ShowFields();
    void ReadControls();
    // The command becomes strPath, keeping what was typed in the other controls.
    void SetCommand(const QString& strPath);

    QString m_strTitle;
    QString m_strCommand;
    int m_nFlags = 0;  // the argument mode; none of the buttons is set for another value

    // The title "取得(&U)" makes of a command: the file name without folder and extension.
    static QString TitleFromCommand(const QString& strCommand);

protected:
    void OnOK() override;
    void OnDropFile(const QString& strPath) override { SetCommand(strPath); }

private:
    void OnGetTitle();
    void OnBrowse();
};

// The executable chooser of "参照(&R)...": the executables filter, then all
// files; starts with strCurrent. The chosen file, or empty when cancelled.
QString ChooseToolCommand(QWidget* pParent, const QString& strCurrent);
