#pragma once
// Private-profile (INI) files: "[section]" lines each followed by key=value lines,
// UTF-8 text. Section and key names match without regard to case; blanks around
// names and values do not count.
#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

// One INI file in memory: parsed once, read and changed there, and written back
// whole.
class CPrivateProfile {
public:
    // A missing file reads as an empty one. False, with pstrError saying why,
    // when the file is there but cannot be read.
    bool Load(const QString& strPath, QString* pstrError = nullptr);
    // Replaces strPath atomically, creating its folder when needed. False, with
    // pstrError saying why and the old file untouched, when it cannot be written.
    bool Save(const QString& strPath, QString* pstrError = nullptr) const;
    // Whether a Write changed anything since Load.
    bool IsModified() const { return m_bModified; }

    // The key's value with one pair of surrounding quotes (" or ') removed;
    // strDefault when the section or the key is missing.
    QString GetString(const QString& strSection, const QString& strKey, const QString& strDefault) const;
    // The value read as a decimal integer (sign and digits, the rest ignored, held
    // within int); nDefault when missing or empty, 0 when it starts with no number.
    int GetInt(const QString& strSection, const QString& strKey, int nDefault) const;

    // Sets a key, adding the section when needed. A null value removes the key, a
    // null key the whole section; every other line stays as it is. False, changing
    // nothing, when a name or value would break the line structure (a line break,
    // a NUL, "=" in a key).
    bool Write(const QString& strSection, const std::optional<QString>& strKey,
               const std::optional<QString>& strValue);

    // The parsed form, for the implementation's helpers. Lines are kept as raw
    // bytes so that whatever we do not touch (comments, text in other
    // encodings, the line ends) is written back byte for byte.
    struct IniLine {
        enum Kind { other, section, key };
        QByteArray raw;  // line end included
        Kind kind = other;
        QString strName;   // section or key name
        QByteArray value;  // key lines: the text after "=", blanks removed
        bool bBlank = false;
    };
    struct IniFile {
        std::vector<IniLine> lines;
        bool bBom = false;
#ifdef Q_OS_WIN
        QByteArray eol = "\r\n";
#else
        QByteArray eol = "\n";
#endif
    };

private:
    const QHash<QString, QByteArray>& Index() const;

    IniFile m_ini;
    bool m_bModified = false;
    // Case-folded "section\nkey": the first value, as written. Made at the first
    // read after a change.
    mutable std::optional<QHash<QString, QByteArray>> m_index;
};

// Tests only: how many times an INI file has been parsed so far.
int PrivateProfileReadsForTesting();

// Each call reads the file as it is on disk: CPrivateProfile on a fresh copy.
QString GetPrivateProfileString(const QString& strSection, const QString& strKey,
                                const QString& strDefault, const QString& strPath);
int GetPrivateProfileInt(const QString& strSection, const QString& strKey, int nDefault,
                         const QString& strPath);
// CPrivateProfile::Write on the file as it is now, saved when it changed, with
// other processes' writes of the file held off meanwhile (CProfileLock). False,
// with the old file untouched, when it cannot be read or written, or the text
// would break it.
bool WritePrivateProfileString(const QString& strSection, const std::optional<QString>& strKey,
                               const std::optional<QString>& strValue, const QString& strPath);
