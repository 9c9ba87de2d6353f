#pragma once
// One section of the program's INI file. Make a short-lived one for each batch of
// reads or writes; every instance works the INI path out again.
#include "app/private_profile.h"

#include <QString>

#include <optional>
#include <utility>

class CProfileSection {
public:
    static constexpr int kTextBufferSize = 260;  // texts arrive cut to 259 bytes
    static constexpr int kPairBufferSize = 256;

    // An empty path means the program's own INI file (GetIniPath).
    explicit CProfileSection(const QString& strSection, const QString& strPath = QString());

    void SetSection(const QString& strSection)
    {
        m_strSection = strSection;
        m_readAhead.reset();
    }
    // Reads the section once: later reads come from that copy until the next
    // SetSection or write. For loops over many keys.
    void ReadAhead() { m_readAhead.emplace(m_strSection, m_strPath); }
    const QString& GetSection() const { return m_strSection; }
    const QString& GetPath() const { return m_strPath; }

    // Decimal; nDefault when missing or empty.
    int GetInt(const QString& strKey, int nDefault) const;
    // Read as an integer, any non-zero value giving 1.
    int GetFlag(const QString& strKey, int nDefault) const;
    // strText gets the value, or strDefault when it is missing or empty, cut to
    // nBufferSize - 1 bytes of UTF-8 without splitting a character. Returns the
    // bytes taken from the file: 0 for a missing or empty value.
    int GetString(const QString& strKey, const QString& strDefault, QString& strText,
                  int nBufferSize = kTextBufferSize) const;
    // "%d,%d" scanned over the defaults: what is missing or unreadable keeps its default.
    std::pair<int, int> GetPair(const QString& strKey, int nDefault1, int nDefault2) const;

    // False when the file could not be written; it is then left as it was.
    bool WriteInt(const QString& strKey, int nValue);
    bool WriteFlag(const QString& strKey, int nFlag);
    // A null text removes the key.
    bool WriteString(const QString& strKey, const std::optional<QString>& strText);
    bool WritePair(const QString& strKey, int nFirst, int nSecond);

private:
    QString m_strSection;
    QString m_strPath;
    std::optional<CPrivateProfileSection> m_readAhead;

    QString Value(const QString& strKey) const;
};

// The INI file for an executable: its path with the file name's extension, if
// any, replaced by ".ini". When that folder cannot be written, a file of the same
// name in $XDG_CONFIG_HOME/vellumine (~/.config/vellumine when unset).
QString IniPathForExecutable(const QString& strExePath);

// The program's INI file: the override when one is set, otherwise the path for
// the running executable.
QString GetIniPath();
// For tests; an empty path removes the override.
void SetIniPathOverride(const QString& strPath);
