#pragma once
// SANE's "test" backend for the scanner tests. SANE and QSettings read where
// their configuration lives once per process: call this before the first
// sane_init. It makes a folder with "sane/" (SANE_CONFIG_DIR; write dll.conf
// and test.conf there, read anew at every sane_init) and "config/"
// (XDG_CONFIG_HOME), and returns it; later calls return the same folder.
#include <QString>

#include <functional>

class QTimer;
class QWidget;

QString PrepareSaneTestBackend();

// The top-level window of that object name that shows, or null.
QWidget* VisibleWindow(const char* pszName);
// Plays the user once the named window shows, from inside whatever loop runs:
// poll checks every few milliseconds and stops before play runs.
void WhenShown(QTimer& poll, const char* pszName, std::function<void(QWidget*)> play);
