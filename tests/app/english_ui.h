/*
 * Switches a test to one user interface language for the life of a guard object, and searches a
 * widget tree for texts left in Japanese or too wide for their place. The two searches only read
 * the widgets and return one line per finding, so an empty list is the good result and a failing
 * test can print the rest as it stands. Both name a widget through the same helper, by class and
 * object name. HasJapanese also works alone on any string, such as the text of a page.
 */
#pragma once
// The English catalogue for one test, and what a window still shows in
// Japanese or cannot fit under it.
#include "app/ui_language.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStringList>
#include <QTabBar>
#include <QTranslator>
#include <QWidget>

// InstallUiLanguage for one test: the locale and the translations go back after it.
class CUiLanguageGuard {
public:
    explicit CUiLanguageGuard(EUiLanguage eLanguage) { InstallUiLanguage(*QCoreApplication::instance(), eLanguage); }
    ~CUiLanguageGuard()
    {
        // The language goes back to Japanese whatever it was before, so guards follow one another
        // and are not nested. The default locale is put back after this call, so that the saved
        // one has the last word. Deleting a QTranslator also takes it out of the application; all
        // those directly under the application go, not just this guard's.
        InstallUiLanguage(*QCoreApplication::instance(), EUiLanguage::Japanese);
        QLocale::setDefault(m_oldLocale);
        qDeleteAll(QCoreApplication::instance()->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly));
    }

private:
    // Members are built before the constructor's body runs, so this holds the default locale from
    // before InstallUiLanguage.
    QLocale m_oldLocale;
};

// Kana, kanji, Japanese punctuation and the half-width forms.
inline bool HasJapanese(const QString& strText)
{
    // A single character in these ranges is enough. "元ファイル比 −35.2 %" counts because of its kanji
    // and kana; the minus sign U+2212 alone would not. The expression is built once and shared by
    // later calls.
    static const QRegularExpression japanese(QStringLiteral("[\\x{3000}-\\x{30ff}\\x{3400}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    return strText.contains(japanese);
}

inline QString DescribeWidget(const QWidget* pWidget)
{
    // className() gives the nearest class that has Q_OBJECT, so a subclass without the macro
    // appears under its base's name.
    return QLatin1String(pWidget->metaObject()->className()) +
           (pWidget->objectName().isEmpty() ? QString() : QLatin1Char(' ') + pWidget->objectName());
}

// Every text pRoot and its children show, tell a screen reader or put in a
// tool tip that is still Japanese, each with where it is.
inline QStringList JapaneseTexts(const QWidget* pRoot)
{
    QStringList found;
    auto check = [&](const QString& strWhere, const QString& strText) {
        if (HasJapanese(strText))
            found << strWhere + QStringLiteral(": ") + strText;
    };
    auto checkActions = [&](const QString& strWhere, const QList<QAction*>& actions) {
        for (const QAction* pAction : actions) {
            check(strWhere + QStringLiteral(" action"), pAction->text());
            check(strWhere + QStringLiteral(" prompt"), pAction->statusTip());
            // An action without a tool tip of its own returns one made from its text, so one
            // Japanese text can be listed twice here.
            check(strWhere + QStringLiteral(" tool tip"), pAction->toolTip());
        }
    };
    // findChildren leaves out pRoot itself, so it is put in first. Hidden children are searched
    // too.
    QList<const QWidget*> widgets{pRoot};
    for (const QWidget* pChild : pRoot->findChildren<QWidget*>())
        widgets << pChild;
    for (const QWidget* pWidget : widgets) {
        const QString strWhere = DescribeWidget(pWidget);
        if (pWidget->isWindow())
            check(strWhere + QStringLiteral(" title"), pWidget->windowTitle());
        check(strWhere + QStringLiteral(" tool tip"), pWidget->toolTip());
        check(strWhere + QStringLiteral(" prompt"), pWidget->statusTip());
        check(strWhere + QStringLiteral(" accessible name"), pWidget->accessibleName());
        check(strWhere + QStringLiteral(" accessible description"), pWidget->accessibleDescription());
        // These casts are separate tests and not a chain, so a widget gets every check that fits
        // its class.
        if (const auto* pLabel = qobject_cast<const QLabel*>(pWidget))
            check(strWhere, pLabel->text());
        if (const auto* pButton = qobject_cast<const QAbstractButton*>(pWidget))
            check(strWhere, pButton->text());
        if (const auto* pGroup = qobject_cast<const QGroupBox*>(pWidget))
            check(strWhere, pGroup->title());
        if (const auto* pEdit = qobject_cast<const QLineEdit*>(pWidget))
            check(strWhere + QStringLiteral(" placeholder"), pEdit->placeholderText());
        // All the items, not just the current one, since the others show when the list drops down.
        if (const auto* pCombo = qobject_cast<const QComboBox*>(pWidget))
            for (int i = 0; i < pCombo->count(); ++i)
                check(strWhere + QStringLiteral(" item"), pCombo->itemText(i));
        if (const auto* pProgress = qobject_cast<const QProgressBar*>(pWidget))
            check(strWhere, pProgress->text());
        // A QHeaderView is an item view as well and shares the model of its table; without the
        // last condition the same cells would be listed again for each header.
        if (const auto* pView = qobject_cast<const QAbstractItemView*>(pWidget);
            pView && pView->model() && !qobject_cast<const QHeaderView*>(pView)) {
            // Headers and the top level's cells: lists and tables of ours fill no deeper.
            const QAbstractItemModel* pModel = pView->model();
            for (int nColumn = 0; nColumn < pModel->columnCount(); ++nColumn) {
                check(strWhere + QStringLiteral(" header"), pModel->headerData(nColumn, Qt::Horizontal).toString());
                for (int nRow = 0; nRow < pModel->rowCount(); ++nRow) {
                    const QModelIndex index = pModel->index(nRow, nColumn);
                    check(strWhere + QStringLiteral(" cell"), index.data().toString());
                    check(strWhere + QStringLiteral(" cell tool tip"), index.data(Qt::ToolTipRole).toString());
                }
            }
        }
        if (const auto* pMenu = qobject_cast<const QMenu*>(pWidget))
            check(strWhere + QStringLiteral(" title"), pMenu->title());
        checkActions(strWhere, pWidget->actions());
    }
    return found;
}

// The text controls of pRoot whose text is wider than they are, or that reach
// past its edge.
inline QStringList ClippedTexts(const QWidget* pRoot)
{
    QStringList found;
    for (const QWidget* pWidget : pRoot->findChildren<QWidget*>()) {
        // Asks whether the widget would show if pRoot did, so pRoot itself may still be hidden.
        // Widgets on a hidden page are skipped.
        if (!pWidget->isVisibleTo(pRoot))
            continue;
        int nNeeded = 0;
        QString strText;
        // A label that wraps fits its text by growing taller, so it falls through to the last
        // branch and is skipped.
        if (const auto* pLabel = qobject_cast<const QLabel*>(pWidget); pLabel && !pLabel->wordWrap()) {
            nNeeded = pLabel->sizeHint().width();
            strText = pLabel->text();
        } else if (qobject_cast<const QCheckBox*>(pWidget) || qobject_cast<const QRadioButton*>(pWidget)) {
            // The size hint counts the box or circle and its gap as well as the text.
            nNeeded = pWidget->sizeHint().width();
            strText = static_cast<const QAbstractButton*>(pWidget)->text();
        } else if (const auto* pButton = qobject_cast<const QPushButton*>(pWidget)) {
            // A style's least width for push buttons says nothing of the text.
            QString strShown = pButton->text();
            // Removes each & that no other & follows: "&OK" becomes "OK", and "A&&B" becomes
            // "A&B", as the button draws it.
            strShown.remove(QRegularExpression(QStringLiteral("&(?!&)")));
            nNeeded = pButton->fontMetrics().horizontalAdvance(strShown) + 4;
            strText = pButton->text();
        } else if (const auto* pGroup = qobject_cast<const QGroupBox*>(pWidget)) {
            nNeeded = pGroup->fontMetrics().horizontalAdvance(pGroup->title());
            strText = pGroup->title();
        } else {
            continue;
        }
        const QRect rc(pWidget->mapTo(pRoot, QPoint(0, 0)), pWidget->size());
        // right() is the last column inside the control. In a root 300 wide, a control at 200 with
        // width 100 ends at 299 and passes; with width 101 it ends at 300 and is listed. A line
        // whose needed width is below its actual width is therefore there because of the edge.
        if (nNeeded > pWidget->width() || rc.right() >= pRoot->width())
            found << QStringLiteral("%1 \"%2\": %3 wide, needs %4").arg(DescribeWidget(pWidget), strText)
                         .arg(pWidget->width()).arg(nNeeded);
    }
    return found;
}
