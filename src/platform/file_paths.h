#pragma once
// Paths compared as the file system compares them.
#include <QString>

// The case rule of path names where nothing can be asked of the file system:
// case-insensitive on Windows and macOS, case-sensitive elsewhere.
Qt::CaseSensitivity PathCaseSensitivity();

// True when both paths name one file: for existing files, the same file on
// disk (links, and names differing only in case on a file system that
// ignores case, lead to it); otherwise the same absolute path by the
// platform's case rule.
bool IsSameFile(const QString& strA, const QString& strB);

// Where the user's settings live: $XDG_CONFIG_HOME when set and absolute,
// else ~/.config.
QString UserConfigHome();
