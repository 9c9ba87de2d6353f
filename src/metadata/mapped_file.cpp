/*
 * Maps the whole file on construction and unmaps it on destruction; failure leaves a null pointer
 * and zero size.
 */
#include "metadata/mapped_file.h"

CMappedFile::CMappedFile(const QString& strPath) : m_file(strPath)
{
    if (!m_file.open(QIODevice::ReadOnly) || m_file.size() <= 0)
        return;
    m_pData = m_file.map(0, m_file.size());
    m_nSize = m_pData ? size_t(m_file.size()) : 0;
}

CMappedFile::~CMappedFile()
{
    if (m_pData)
        m_file.unmap(const_cast<uint8_t*>(m_pData));
}
