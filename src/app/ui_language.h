#pragma once
// Until the program speaks other languages, every window speaks Japanese
// whatever the system's locale: Qt's own texts through its Japanese
// translation (when installed), numbers and dates through the default locale.
class QCoreApplication;

// Called once at start-up; the translation lives as long as app.
void InstallJapaneseUi(QCoreApplication& app);
