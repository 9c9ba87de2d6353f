#pragma once
// A file mapped read-only for as long as the object lives, so the metadata
// readers look only at the pages they touch: a large TIFF file's pixels are
// never read. Empty when the file cannot be opened or mapped.
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>

class CMappedFile {
public:
    explicit CMappedFile(const QString& strPath);
    ~CMappedFile();
    CMappedFile(const CMappedFile&) = delete;
    CMappedFile& operator=(const CMappedFile&) = delete;

    const uint8_t* GetData() const { return m_pData; }
    size_t GetSize() const { return m_nSize; }

private:
    QFile m_file;
    const uint8_t* m_pData = nullptr;
    size_t m_nSize = 0;
};
