// Pasting what another program put on the real clipboard service (QClipboard
// on the offscreen platform): byte 0 chooses the type it offers (image/bmp,
// image/png, image/jpeg), the rest is the data. The pasted picture, at 24
// bits as the document keeps it, is copied and pasted back and must come out
// the same; the picture other programs take from our copy must show it too.
#include "fuzz_support.h"
#include "image/clipboard.h"
#include "image/dib.h"

#include <QClipboard>
#include <QImage>
#include <QMimeData>

#include <cstring>

namespace {

const char* const kTypes[] = {"image/bmp", "image/png", "image/jpeg"};

// What a platform clipboard hands over for another program's offer: its own
// type, and the picture decoded from it on request.
class COtherProgramData : public QMimeData {
public:
    COtherProgramData(const QString& strType, const QByteArray& data) : m_strType(strType), m_data(data) {}

    QStringList formats() const override { return {m_strType, QStringLiteral("application/x-qt-image")}; }
    bool hasFormat(const QString& strType) const override { return formats().contains(strType); }

protected:
    QVariant retrieveData(const QString& strType, QMetaType) const override
    {
        if (strType == m_strType)
            return m_data;
        if (strType == QLatin1String("application/x-qt-image"))
            return QImage::fromData(m_data, m_strType.mid(6).toLatin1().constData());
        return {};
    }

private:
    QString m_strType;
    QByteArray m_data;
};

bool samePicture(const CDib& a, const CDib& b)
{
    return std::memcmp(a.GetInfo(), b.GetInfo(), sizeof(BITMAPINFOHEADER)) == 0 &&
           a.GetImageSize() == b.GetImageSize() && std::memcmp(a.GetBits(), b.GetBits(), a.GetImageSize()) == 0;
}

bool showsPicture(const QImage& image, const CDib& dib)
{
    if (image.size() != QSize(dib.GetWidth(), dib.GetHeight()))
        return false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const uint8_t* p = dib.GetPixelAddress(x, y);
            if (image.pixel(x, y) != qRgb(p[2], p[1], p[0]))
                return false;
        }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* pArgc, char*** pArgv)
{
    StartGuiApplication(pArgc, pArgv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    QuietMessageBoxes();
    if (nSize < 1)
        return 0;
    const QString strType = QLatin1String(kTypes[pData[0] % 3]);
    const QByteArray data(reinterpret_cast<const char*>(pData + 1), qsizetype(nSize - 1));
    QClipboard* pClipboard = QGuiApplication::clipboard();
    pClipboard->setMimeData(new COtherProgramData(strType, data));

    CDib pasted;
    if (!pasted.PasteFromClipboard() || (pasted.GetBitCount() != 24 && !pasted.ConvertTo(24)))
        return 0;
    if (!pasted.CopyToClipboard())
        return 0;  // only a picture too large to copy
    CDib back;
    if (!back.PasteFromClipboard() || !samePicture(pasted, back))
        __builtin_trap();  // copy and paste must agree
    if (!showsPicture(qvariant_cast<QImage>(pClipboard->mimeData()->imageData()), pasted))
        __builtin_trap();  // other programs must get the same picture
    return 0;
}
