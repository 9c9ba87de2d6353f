#pragma once
// What a screen reader is told of a menu item. Qt names an item after its
// action's whole text, so "開く(&O)...\tCtrl+O" would be read with its keys;
// here the name is the text as shown before the tab, the keys are the item's
// shortcut, and the command's prompt is its description.
#include <QAccessible>
#include <QPointer>

class QAction;
class QWidget;

class CActionAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // Once per process; every menu item of the program is then told this way.
    static void InstallFactory();

    explicit CActionAccessible(QAction* pAction);

    bool isValid() const override;
    QObject* object() const override;
    QWindow* window() const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int nIndex) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* pChild) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    QStringList actionNames() const override;
    void doAction(const QString& strAction) override;
    QStringList keyBindingsForAction(const QString& strAction) const override;

private:
    // The menu or menu bar holding the item; of several, the one on screen.
    QWidget* Owner() const;

    QPointer<QAction> m_pAction;
};
