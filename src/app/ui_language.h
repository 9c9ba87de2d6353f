#pragma once
// The program's own language is Japanese; English is a catalogue laid over
// it. One language per window: Qt's own texts (through its Japanese
// translation, when installed) and the default locale's numbers and dates
// follow the chosen one whatever the rest of the system's locale says.
#include <QByteArray>

#include <functional>

class QCoreApplication;

enum class EUiLanguage { Japanese, English };

// The photo settings' "UiLanguage" values.
enum : int { UI_LANGUAGE_SYSTEM = 0, UI_LANGUAGE_JAPANESE = 1, UI_LANGUAGE_ENGLISH = 2 };

// A forced setting wins; otherwise the locale as gettext reads it: LANGUAGE
// (a list, unless the locale is C), then LC_ALL, LC_MESSAGES, LANG. English
// for an English locale, Japanese for every other one, C included.
EUiLanguage ChooseUiLanguage(int nSetting, const std::function<QByteArray(const char*)>& getEnv);
// The same from the process's environment and the INI file's setting.
EUiLanguage ChooseUiLanguage();

// Called once at start-up; the translations live as long as app. Our own
// catalogue is found in the executable's folder.
void InstallUiLanguage(QCoreApplication& app, EUiLanguage eLanguage);
// The language installed last; Japanese before.
EUiLanguage InstalledUiLanguage();
