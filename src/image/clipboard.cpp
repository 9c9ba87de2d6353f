/*
 * Puts packed bitmaps on the Qt clipboard and reads pictures back, behind the CClipboard
 * interface. On the way out, CDibMimeData keeps the packed bytes and builds a format when it is
 * requested. On the way in, GetDib repacks Qt's image as 24-bit, while GetBmpFile passes the
 * bitmap file's bytes through. Callers reach the service through CClipboard::Get, which prefers an
 * installed one to the built-in.
 */
#include "image/clipboard.h"

#include "image/dib.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>

#include <atomic>
#include <cstring>

namespace {

// packed must start with a complete BITMAPINFOHEADER. For a 2 x 2 picture at 24 bits without a
// color table, the rows start at 14 + 40 = 54 and the file size is 54 + 2 * 8 = 70.
QByteArray fileHeaderFor(const QByteArray& packed)
{
    // bfOffBits: the rows follow the header and the table without masks.
    const auto* bih = reinterpret_cast<const BITMAPINFOHEADER*>(packed.constData());
    const uint32_t nOffBits =
        kBitmapFileHeaderSize + sizeof(BITMAPINFOHEADER) + 4 * CDib::ColorTableEntries(*bih, true);
    const uint32_t nFileSize = uint32_t(kBitmapFileHeaderSize + packed.size());
    uint8_t head[kBitmapFileHeaderSize] = {'B', 'M'};
    // Shifting out single bytes gives the little-endian order the format needs on any host. The
    // reserved bytes 6 to 9 stay zero.
    for (int i = 0; i < 4; ++i) {
        head[2 + i] = uint8_t(nFileSize >> (8 * i));
        head[10 + i] = uint8_t(nOffBits >> (8 * i));
    }
    return QByteArray(reinterpret_cast<const char*>(head), sizeof head);
}

// What other programs can take: the picture as a QImage (Qt offers it as PNG).
QImage imageOf(const QByteArray& packed)
{
    CDib dib;
    if (!dib.CreateFromPackedDib(packed.constData(), size_t(packed.size()), nullptr, 0))
        return {};
    if (dib.GetBitCount() != 24 && !dib.ConvertTo(24))
        return {};
    // BGR888 has the byte order of a 24-bit bitmap, so rows can be copied without swapping
    // channels.
    QImage image(dib.GetWidth(), dib.GetHeight(), QImage::Format_BGR888);
    if (image.isNull())
        return {};
    // Copying by row keeps the two buffers' padding and row order independent of each other.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), dib.GetPixelAddress(0, y), size_t(dib.GetWidth()) * 3);
    return image;
}

// A picture from another program as a 24-bit packed bitmap; transparency over white.
QByteArray packedOf(const QImage& source)
{
    if (source.isNull())
        return {};
    QImage image(source.size(), QImage::Format_BGR888);
    if (image.isNull())
        return {};
    image.fill(Qt::white);
    {
        // The painter must be gone before the rows are read, hence the inner block.
        QPainter painter(&image);
        painter.drawImage(0, 0, source);
    }
    // Rows are padded to four bytes: a width of 5 needs 15 bytes and takes 16. The 64-bit
    // arithmetic lets the size check below see the true total.
    const uint64_t nStride = CDib::RowStride(image.width(), 24);
    const uint64_t nSize = sizeof(BITMAPINFOHEADER) + nStride * uint64_t(image.height());
    if (nSize > uint64_t(INT32_MAX))
        return {};
    QByteArray packed(qsizetype(nSize), '\0');
    BITMAPINFOHEADER bih{};
    bih.biSize = sizeof bih;
    bih.biWidth = image.width();
    bih.biHeight = image.height();
    bih.biPlanes = 1;
    bih.biBitCount = 24;
    std::memcpy(packed.data(), &bih, sizeof bih);
    uint8_t* pRows = reinterpret_cast<uint8_t*>(packed.data()) + sizeof bih;
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(pRows + nStride * uint64_t(image.height() - 1 - y), image.constScanLine(y), size_t(image.width()) * 3);
    return packed;
}

// Holds the bitmap file; the picture for other programs is made only when one
// asks. A JPEG stream given with it goes out exactly as it is.
class CDibMimeData : public QMimeData {
public:
    explicit CDibMimeData(const QByteArray& packed, const QByteArray& jpeg = QByteArray())
        : m_packed(packed), m_jpeg(jpeg)
    {
    }

    QStringList formats() const override
    {
        QStringList types{QString::fromLatin1(kDibMimeType), QStringLiteral("application/x-qt-image")};
        // Listed only when there is a stream, in step with the test in retrieveData.
        if (!m_jpeg.isEmpty())
            types << QString::fromLatin1(kJpegMimeType);
        return types;
    }
    bool hasFormat(const QString& strType) const override { return formats().contains(strType); }

protected:
    QVariant retrieveData(const QString& strType, QMetaType type) const override
    {
        if (strType == QLatin1String(kDibMimeType))
            return fileHeaderFor(m_packed) + m_packed;
        if (strType == QLatin1String("application/x-qt-image"))
            return imageOf(m_packed);
        if (strType == QLatin1String(kJpegMimeType) && !m_jpeg.isEmpty())
            return m_jpeg;
        return QMimeData::retrieveData(strType, type);
    }

private:
    QByteArray m_packed;
    QByteArray m_jpeg;
};

class CQtClipboard : public CClipboard {
public:
    // True does not promise a result from GetDib, which needs an image; a bitmap file alone is
    // read with GetBmpFile.
    bool IsDibAvailable() const override
    {
        const QMimeData* pData = QGuiApplication::clipboard()->mimeData();
        return pData && (pData->hasFormat(kDibMimeType) || pData->hasImage());
    }

    bool SetDib(const QByteArray& packed) override { return SetDibAndJpeg(packed, QByteArray()); }

    bool SetDibAndJpeg(const QByteArray& packed, const QByteArray& jpeg) override
    {
        // The clipboard takes ownership of the object. setMimeData reports no result, so there is
        // no failure to return.
        QGuiApplication::clipboard()->setMimeData(new CDibMimeData(packed, jpeg));
        return true;
    }

    QByteArray GetDib() const override
    {
        const QMimeData* pData = QGuiApplication::clipboard()->mimeData();
        if (!pData || !pData->hasImage())
            return {};
        return packedOf(qvariant_cast<QImage>(pData->imageData()));
    }

    QByteArray GetBmpFile() const override
    {
        const QMimeData* pData = QGuiApplication::clipboard()->mimeData();
        return pData && pData->hasFormat(kDibMimeType) ? pData->data(kDibMimeType) : QByteArray();
    }

    bool OwnsClipboard() const override { return QGuiApplication::clipboard()->ownsClipboard(); }
    void Clear() override { QGuiApplication::clipboard()->clear(); }
};

CQtClipboard g_qtClipboard;
// Null stands for the built-in service.
std::atomic<CClipboard*> g_pService{nullptr};

}  // namespace

CClipboard& CClipboard::Get()
{
    CClipboard* pService = g_pService.load();
    return pService ? *pService : g_qtClipboard;
}

// Null brings the built-in service back. The result is never null, so passing it to a later call
// restores the earlier service. Ownership is not taken: pService must outlive its use here.
CClipboard* CClipboard::Install(CClipboard* pService)
{
    CClipboard* pOld = g_pService.exchange(pService);
    return pOld ? pOld : &g_qtClipboard;
}
