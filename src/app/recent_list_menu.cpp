// The widget side of CRecentList: the list shown as items of a menu.
#include "app/recent_list.h"

#include "resources/command_table.h"

#include <QAction>
#include <QDir>
#include <QMenu>

namespace {

UINT commandIdOf(const QAction* pAction)
{
    return pAction->isSeparator() || pAction->menu() ? 0 : pAction->data().toUInt();
}

// The length of the volume a path starts with: "//server/share" or "C:";
// 0 for a path that starts at its root.
qsizetype volumeLength(const QString& strPath)
{
    if (strPath.startsWith(QLatin1String("//"))) {
        const qsizetype nServerEnd = strPath.indexOf(QLatin1Char('/'), 2);
        const qsizetype nShareEnd = nServerEnd < 0 ? -1 : strPath.indexOf(QLatin1Char('/'), nServerEnd + 1);
        return nShareEnd < 0 ? strPath.size() : nShareEnd;
    }
    if (strPath.size() >= 2 && strPath[1] == QLatin1Char(':') && strPath[0].isLetter())
        return 2;
    return 0;
}

// At most nMax characters: the volume and the first folder, "/...", then as
// many of the last components as fit; when not even the last one fits beside
// the head, the last component alone, however long.
QString abbreviatePath(const QString& strPath, int nMax)
{
    if (strPath.size() <= nMax)
        return strPath;
    const qsizetype nVolume = volumeLength(strPath);
    const QString strRest = strPath.mid(nVolume);
    const QStringList parts = strRest.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return strPath;
    const QString& strLast = parts.last();
    // With no folder between the first one and the name there is nothing to leave out.
    if (parts.size() < 3)
        return strLast;
    const QString strRoot = strRest.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
    const QString strHead = strPath.left(nVolume) + strRoot + parts.first() + QLatin1String("/...");
    QString strTail = QLatin1Char('/') + strLast;
    if (strHead.size() + strTail.size() > nMax)
        return strLast;
    for (qsizetype i = parts.size() - 2; i >= 1; --i) {
        const QString strLonger = QLatin1Char('/') + parts[i] + strTail;
        if (strHead.size() + strLonger.size() > nMax)
            break;
        strTail = strLonger;
    }
    return strHead + strTail;
}

// The name alone for an entry in the current folder (strCurDir ends with the
// separator), otherwise the path shortened to nMax characters.
QString displayName(const QString& strEntry, const QString& strCurDir, int nMax)
{
    const QString strPath = QDir::fromNativeSeparators(strEntry);
    const qsizetype nSep = strPath.lastIndexOf(QLatin1Char('/'));
    const QString strName = strPath.mid(nSep + 1);
    if (strName.isEmpty())  // a root has no name of its own
        return QDir::toNativeSeparators(strPath);
    if (strPath.left(nSep + 1).compare(strCurDir, Qt::CaseInsensitive) == 0)
        return strName;
    return QDir::toNativeSeparators(abbreviatePath(strPath, nMax));
}

}  // namespace

RecentMenuResult CRecentList::UpdateMenu(QMenu* pMenu, UINT nAnchorId, const std::function<void(QAction*)>& onNewItem)
{
    RecentMenuResult result;
    if (!pMenu)
        return result;
    const QList<QAction*> items = pMenu->actions();
    result.nItemCount = int(items.size());
    qsizetype nAnchor = 0;
    while (nAnchor < items.size() && commandIdOf(items[nAnchor]) != nAnchorId)
        ++nAnchor;
    if (nAnchor == items.size())
        return result;
    if (m_strOriginal.isNull())
        m_strOriginal = items[nAnchor]->text();

    const UINT nLastId = nAnchorId + UINT(GetSize()) - 1;
    const auto removeItems = [&](UINT nFirstId) {
        for (QAction* pAction : pMenu->actions()) {
            const UINT nID = commandIdOf(pAction);
            if (nID < nFirstId || nID > nLastId)
                continue;
            pMenu->removeAction(pAction);
            // Items of our own go (later: one may be the item being triggered);
            // the command's shared action stays with its owner.
            if (pAction->parent() == pMenu)
                pAction->deleteLater();
        }
    };

    if (m_arrNames[0].isEmpty()) {
        QAction* pAnchor = items[nAnchor];
        pAnchor->setText(m_strOriginal);
        pAnchor->setEnabled(false);
        removeItems(nAnchorId + 1);
        result.nLastIndex = int(nAnchor);
        result.nItemCount = int(pMenu->actions().size());
        return result;
    }

    removeItems(nAnchorId);
    QString strCurDir = QDir::currentPath();
    if (!strCurDir.endsWith(QLatin1Char('/')))
        strCurDir += QLatin1Char('/');
    int i = 0;
    for (; i < GetSize() && !m_arrNames[size_t(i)].isEmpty(); ++i) {
        QString strName = displayName(m_arrNames[size_t(i)], strCurDir, m_nMaxDisplayLength);
        strName.replace(QLatin1Char('&'), QLatin1String("&&"));  // shown as itself, not a mnemonic
        const UINT nID = nAnchorId + UINT(i);
        auto* pItem = new QAction(QStringLiteral("&%1 ").arg((i + 1) % 10) + strName, pMenu);
        pItem->setData(nID);
        pItem->setStatusTip(CommandPrompt(nID));
        pMenu->insertAction(pMenu->actions().value(nAnchor + i), pItem);
        if (onNewItem)
            onNewItem(pItem);
    }
    result.nLastIndex = int(nAnchor) + i - 1;
    result.nItemCount = int(pMenu->actions().size());
    return result;
}
