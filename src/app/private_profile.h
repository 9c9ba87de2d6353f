#pragma once
// Private-profile (INI) files: "[section]" lines each followed by key=value lines,
// UTF-8 text. Section and key names match without regard to case; blanks around
// names and values do not count. Every call reads the file as it is on disk.
#include <QByteArray>
#include <QHash>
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

// One section as the file held it when this was made: for callers that read
// many keys, where each call above would read and parse the whole file again.
class CPrivateProfileSection {
public:
    CPrivateProfileSection(const QString& strSection, const QString& strPath);

    // As GetPrivateProfileString and GetPrivateProfileInt.
    QString GetString(const QString& strKey, const QString& strDefault) const;
    int GetInt(const QString& strKey, int nDefault) const;

private:
    QHash<QString, QByteArray> m_values;  // case-folded name: the first value, as written
};

// Tests only: how many times an INI file has been read so far.
int PrivateProfileReadsForTesting();

// Sets a key, creating the file, its folder and the section when needed. A null
// value removes the key, a null key the whole section; every other line stays as
// it is. The file is replaced atomically. False, with the old file untouched, when
// it cannot be read or written, or when a name or value would break the line
// structure (a line break, a NUL, "=" in a key).
bool WritePrivateProfileString(const QString& strSection, const std::optional<QString>& strKey,
                               const std::optional<QString>& strValue, const QString& strPath);
