#pragma once
// One section of the program's INI file. Make a short-lived one for each batch
// of reads or writes: it parses the file once, at its first read, and writes
// what the batch changed in one go, at Flush or when it goes. User-interface
// thread only.
#include "app/private_profile.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class CProfileSection {
public:
    // An empty path means the program's own INI file (GetIniPath).
    explicit CProfileSection(const QString& strSection, const QString& strPath = QString());
    // Flushes.
    ~CProfileSection();
    CProfileSection(const CProfileSection&) = delete;
    CProfileSection& operator=(const CProfileSection&) = delete;

    void SetSection(const QString& strSection) { m_strSection = strSection; }
    const QString& GetSection() const { return m_strSection; }
    const QString& GetPath() const { return m_strPath; }
    // While this lives, sections made for the same file read this one's copy
    // instead of parsing the file again: for a batch of reads that other code
    // joins (start-up creates the frame, which reads its placement itself).
    void Share();

    // Reads see the file as this batch first read it, with the batch's writes.
    // Decimal; nDefault when missing or empty.
    int GetInt(const QString& strKey, int nDefault) const;
    // Read as an integer, any non-zero value giving 1.
    int GetFlag(const QString& strKey, int nDefault) const;
    // strText gets the whole value, or strDefault when it is missing or empty.
    // Returns the bytes of UTF-8 taken from the file: 0 for a missing or empty value.
    int GetString(const QString& strKey, const QString& strDefault, QString& strText) const;
    // "%d,%d" scanned over the defaults: what is missing or unreadable keeps its default.
    std::pair<int, int> GetPair(const QString& strKey, int nDefault1, int nDefault2) const;

    // False, changing nothing, for a name or text the file cannot hold (see
    // CPrivateProfile::Write); whether the file could be written, Flush tells.
    bool WriteInt(const QString& strKey, int nValue);
    bool WriteFlag(const QString& strKey, int nFlag);
    // A null text removes the key.
    bool WriteString(const QString& strKey, const std::optional<QString>& strText);
    bool WritePair(const QString& strKey, int nFirst, int nSecond);

    // A change made by edit, which gets the whole file: now on this batch's copy,
    // and again at Flush on the file as it is then. A change that reads the file
    // thus merges with what another process wrote meanwhile. Returns what edit
    // returns now; before anything was read it runs on an empty file, so its
    // result must depend only on what it writes.
    using Edit = std::function<bool(CPrivateProfile& file)>;
    bool Change(const Edit& edit);

    // Makes the batch's changes again on the file as it is now and saves it,
    // under CProfileLock, so that processes writing the file take turns and keep
    // each other's keys. False when the file could not be read or written: it is
    // then left as it was, and the first such failure of the run is kept for
    // TakeFirstWriteFailure.
    bool Flush();

private:
    CPrivateProfile& File() const;

    QString m_strSection;
    QString m_strPath;
    mutable std::shared_ptr<CPrivateProfile> m_pFile;  // null until the first read
    std::vector<Edit> m_edits;  // since the last Flush
    mutable size_t m_nApplied = 0;  // how many of m_edits m_pFile has had
};

// Why a write of the settings failed.
struct ProfileWriteFailure {
    QString strPath;
    QString strReason;  // the system's words
};
// The first failed write of this run, the first time it is asked for, and
// nothing after that: the user is told once, whatever fails later.
std::optional<ProfileWriteFailure> TakeFirstWriteFailure();
// Tests only: as if no write had failed yet.
void ForgetWriteFailuresForTesting();

// The INI file for an executable: a file named after it in
// $XDG_CONFIG_HOME/vellumine (~/.config/vellumine when unset or relative), the
// executable's file name with its extension, if any, replaced by ".ini". Only
// when that file already exists beside the executable is that one used.
QString IniPathForExecutable(const QString& strExePath);

// The program's INI file: the override when one is set, otherwise the path for
// the running executable.
QString GetIniPath();
// For tests; an empty path removes the override.
void SetIniPathOverride(const QString& strPath);
