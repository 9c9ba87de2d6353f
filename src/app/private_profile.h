#pragma once
// Private-profile (INI) files: "[section]" lines each followed by key=value lines,
// UTF-8 text. Section and key names match without regard to case; blanks around
// names and values do not count. Every call reads the file as it is on disk.
#include <QString>

#include <optional>

// The key's value with one pair of surrounding quotes (" or ') removed;
// strDefault when the file, the section or the key is missing.
QString GetPrivateProfileString(const QString& strSection, const QString& strKey,
                                const QString& strDefault, const QString& strPath);

// The value read as a decimal integer (sign and digits, the rest ignored, held
// within int); nDefault when missing or empty, 0 when it starts with no number.
int GetPrivateProfileInt(const QString& strSection, const QString& strKey, int nDefault,
                         const QString& strPath);

// Sets a key, creating the file, its folder and the section when needed. A null
// value removes the key, a null key the whole section; every other line stays as
// it is. The file is replaced atomically. False, with the old file untouched, when
// it cannot be read or written, or when a name or value would break the line
// structure (a line break, a NUL, "=" in a key).
bool WritePrivateProfileString(const QString& strSection, const std::optional<QString>& strKey,
                               const std::optional<QString>& strValue, const QString& strPath);
