/*
 * Passes the id in decimal as Qt's disambiguation, so equal Japanese texts can have different
 * translations.
 */
#include "resources/translation.h"

#include <QCoreApplication>

QString TranslatedText(const char* pszContext, const char* pszJapanese, unsigned nId)
{
    if (!pszJapanese)
        return QString();
    return QCoreApplication::translate(pszContext, pszJapanese, QByteArray::number(nId).constData());
}
