#pragma once
#include "platform/file.h"

// A file written beside its target under a temporary name and put in the
// target's place only by Commit. Until then, and whenever anything fails, a
// file already at the target stays as it was.
class CSaveFile : public CFile {
public:
    CSaveFile();
    ~CSaveFile() override;  // discards what was not committed

    // Write modes only: the target need not exist and is never opened itself.
    // Fails when the target or its folder cannot be written.
    bool Open(const QString& strPath, unsigned nOpenFlags = modeCreate | modeWrite,
              CFileException* pError = nullptr) override;
    // Puts the written file in the target's place; false (the reason in
    // *pError) leaves the old file. The file is closed either way.
    bool Commit(CFileException* pError = nullptr);
    // Discards what was written.
    void Close() override;
};
