/*
 * Picks Japanese or English and sets up the process for it. The two-argument chooser depends only
 * on its setting and the environment lookup passed in; the other overload supplies the stored
 * setting and the real environment. The installer then sets the default locale, loads the matching
 * translation and records the language for later queries.
 */
#include "app/ui_language.h"

#include "app/photo_settings.h"
#include "app/profile_section.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <optional>

namespace {

EUiLanguage g_eInstalled = EUiLanguage::Japanese;

// English for "en", "en_GB.UTF-8" and the like; nothing for other languages.
std::optional<EUiLanguage> translatedLanguage(const QByteArray& name)
{
    // The separators keep out longer codes that merely begin alike, such as "eng".
    if (name == "en" || name.startsWith("en_") || name.startsWith("en.") || name.startsWith("en@"))
        return EUiLanguage::English;
    if (name == "ja" || name.startsWith("ja_") || name.startsWith("ja.") || name.startsWith("ja@"))
        return EUiLanguage::Japanese;
    return std::nullopt;
}

}  // namespace

EUiLanguage ChooseUiLanguage(int nSetting, const std::function<QByteArray(const char*)>& getEnv)
{
    if (nSetting == UI_LANGUAGE_JAPANESE)
        return EUiLanguage::Japanese;
    if (nSetting == UI_LANGUAGE_ENGLISH)
        return EUiLanguage::English;
    QByteArray locale;
    // An empty variable counts as unset: an empty LC_ALL with LANG=en_US.UTF-8 gives the latter.
    for (const char* pszName : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = getEnv(pszName);
        if (!locale.isEmpty())
            break;
    }
    // Must come before LANGUAGE is looked at, which has no say under the C locale.
    if (locale.isEmpty() || locale == "C" || locale.startsWith("C.") || locale == "POSIX")
        return EUiLanguage::Japanese;
    // The first language of the list that we have; one we lack is passed over.
    for (const QByteArray& name : getEnv("LANGUAGE").split(':')) {
        // LANGUAGE=de:en:ja gives English even when LANG is ja_JP. An unset list matches nothing,
        // and the locale decides.
        if (const auto eLanguage = translatedLanguage(name))
            return *eLanguage;
    }
    return translatedLanguage(locale).value_or(EUiLanguage::Japanese);
}

EUiLanguage ChooseUiLanguage()
{
    CProfileSection profile(QStringLiteral("Settings"));
    CPhotoSettings settings;
    settings.Load(profile);
    return ChooseUiLanguage(settings.m_nUiLanguage, [](const char* pszName) { return qgetenv(pszName); });
}

void InstallUiLanguage(QCoreApplication& app, EUiLanguage eLanguage)
{
    // Set before any catalogue is loaded, so it tells the language chosen even if loading fails.
    g_eInstalled = eLanguage;
    if (eLanguage == EUiLanguage::English) {
        // Qt's texts are English already; numbers and dates as the system
        // writes English, or as the US does under another locale.
        const QLocale system = QLocale::system();
        // A British system keeps its own formats, while a German one gets the US ones.
        QLocale::setDefault(system.language() == QLocale::English ? system
                                                                  : QLocale(QLocale::English, QLocale::UnitedStates));
        // The application is the parent and frees the translator at its end, whether or not it
        // gets installed.
        auto* pTranslator = new QTranslator(&app);
        if (pTranslator->load(QStringLiteral("vellmn_en"), QCoreApplication::applicationDirPath()))
            QCoreApplication::installTranslator(pTranslator);
        return;
    }
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    QLocale::setDefault(japanese);
    auto* pQtTranslator = new QTranslator(&app);
    // If no Japanese catalogue is found, Qt's own texts stay English while the program's remain
    // Japanese.
    if (pQtTranslator->load(japanese, QStringLiteral("qtbase"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(pQtTranslator);
}

EUiLanguage InstalledUiLanguage()
{
    return g_eInstalled;
}
