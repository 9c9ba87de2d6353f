#pragma once
// A modal dialog built from its template: the template's font, every control
// placed in dialog units, found again by its id. OK runs OnOK, Cancel rejects.
// The helpers read controls as the framework's data exchange does: a control
// that fails shows the framework's message and takes the focus.
#include <QDialog>
#include <QFont>
#include <QHash>
#include <QRect>

#include <cstdint>

struct DlgItem;

// The templates' "ＭＳ Ｐゴシック" 9 pt: IPAPGothic, else another Japanese Gothic.
QFont DialogFont();

// Dialog units to pixels: x by a quarter of the average character width,
// y by an eighth of the character height.
class CDialogUnits {
public:
    explicit CDialogUnits(const QFont& font);
    int X(int n) const;
    int Y(int n) const;
    QRect Rect(int x, int y, int cx, int cy) const { return QRect(X(x), Y(y), X(cx), Y(cy)); }

private:
    int m_nBaseX = 0;
    int m_nBaseY = 0;
};

// A decimal integer with blanks and tabs around it and an optional sign; false
// for anything else, an empty text and numbers beyond 32 bits included.
bool ParseDialogInt(const QString& strText, int32_t& nValue);
// The same without a minus sign, up to 4294967295.
bool ParseDialogUInt(const QString& strText, uint32_t& nValue);

class CTemplateDialog : public QDialog {
    Q_OBJECT
public:
    CTemplateDialog(int nIDD, QWidget* pParent);

    // The control with that id; null for none.
    QWidget* GetDlgItem(int nID) const { return m_items.value(nID); }
    template <class T>
    T* Item(int nID) const
    {
        return qobject_cast<T*>(GetDlgItem(nID));
    }

    QString GetDlgItemText(int nID) const;
    void SetDlgItemText(int nID, const QString& strText);
    bool IsDlgButtonChecked(int nID) const;
    void CheckDlgButton(int nID, bool bCheck);
    void EnableDlgItem(int nID, bool bEnable);

protected:
    virtual void OnOK() { accept(); }
    // With drops accepted: the first local file of a drop, in native form,
    // once the dialog has come to the foreground.
    virtual void OnDropFile(const QString& strPath) { Q_UNUSED(strPath); }
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

    // False after the framework's message, with the focus on the control.
    bool ReadInt(int nID, int32_t& nValue);
    bool ReadIntRange(int nID, int32_t& nValue, int nMin, int nMax);
    bool ReadUInt(int nID, uint32_t& nValue);
    void FailOn(int nID, const QString& strMessage);

private:
    QWidget* CreateItem(int nIDD, const DlgItem& item, const CDialogUnits& units, QWidget* pPrevious);

    QHash<int, QWidget*> m_items;
};
