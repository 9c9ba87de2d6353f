#pragma once
// The output-size bar: the size a picture is judged and saved at, chosen
// from presets or typed (a long edge, a percentage, a width x height), and
// whether a typed width x height keeps the picture's aspect. A choice that
// does not read is refused with a message, and the bar shows the picture's
// choice again.
#include "resize/output_size.h"

#include <QToolBar>

#include <functional>

class QCheckBox;
class QComboBox;

class CSizeBar : public QToolBar {
    Q_OBJECT
public:
    // chosen is called with every choice the user makes that reads.
    CSizeBar(std::function<void(const OutputSize&)> chosen, QWidget* pParent);

    // Shows the picture's choice; calls nothing back.
    void ShowSize(const OutputSize& size);
    const OutputSize& GetSize() const { return m_size; }
    // The choice list, with the keyboard in its field (the 表示 menu's command).
    void FocusSize();
    // Reads strText as if typed and entered; false when it was refused.
    bool ApplyText(const QString& strText);

    QComboBox* GetCombo() const { return m_pCombo; }
    QCheckBox* GetAspectLink() const { return m_pAspectLink; }

private:
    void OnActivated(int nIndex);
    void Choose(const OutputSize& size);

    std::function<void(const OutputSize&)> m_chosen;
    QComboBox* m_pCombo = nullptr;
    QCheckBox* m_pAspectLink = nullptr;
    OutputSize m_size;
};
