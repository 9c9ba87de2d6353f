#pragma once
// Asks which histories to clear: the recent files, the recent folders, or both.
#include <QDialog>

class QCheckBox;
class QPushButton;

class CClearHistoryDlg : public QDialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 174,
        IDC_CLEAR_FILE_HISTORY = 1034,
        IDC_CLEAR_FOLDER_HISTORY = 1035,
    };

    explicit CClearHistoryDlg(QWidget* pParent = nullptr);

    QCheckBox* GetFileCheck() const { return m_pFileCheck; }
    QCheckBox* GetFolderCheck() const { return m_pFolderCheck; }
    QPushButton* GetOkButton() const { return m_pOk; }
    QPushButton* GetCancelButton() const { return m_pCancel; }

    // Shown when the dialog opens; read back from the boxes on OK only.
    bool m_bFileHistory = true;
    bool m_bFolderHistory = true;

public slots:
    int exec() override;
    void accept() override;

private:
    QCheckBox* m_pFileCheck;
    QCheckBox* m_pFolderCheck;
    QPushButton* m_pOk;
    QPushButton* m_pCancel;
};
