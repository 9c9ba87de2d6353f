/*
 * Builds the 24-bit pictures that the resize tests compare, from formulas and a seeded generator,
 * and carries them to and from binary PPM. Each picture starts in makePicture as a zeroed bitmap
 * and is then filled through GetPixelAddress. Pixels are held as blue, green, red while PPM wants
 * red, green, blue, so writer and reader both swap the outer two channels.
 */
#include "resize/resize_fixtures.h"

#include <QFile>


namespace {

std::unique_ptr<CDib> makePicture(int nWidth, int nHeight)
{
    BITMAPINFOHEADER bih{};
    bih.biSize = sizeof(BITMAPINFOHEADER);
    bih.biWidth = nWidth;
    bih.biHeight = nHeight;
    bih.biPlanes = 1;
    bih.biBitCount = 24;
    bih.biCompression = BI_RGB;
    // The size counts whole rows with their padding and is multiplied in 64 bits. The block starts
    // zeroed because the fill loops write pixels only, never the padding.
    const uint64_t nSize = CDib::RowStride(nWidth, 24) * uint64_t(nHeight);
    bih.biSizeImage = DWORD(nSize);
    auto dib = std::make_unique<CDib>();
    if (!dib->Attach(bih, AllocZeroedPixelBlock(nSize)))
        return nullptr;
    return dib;
}

}  // namespace

std::unique_ptr<CDib> MakeResizeSource(int nWidth, int nHeight)
{
    auto dib = makePicture(nWidth, nHeight);
    uint32_t nSeed = 12345;
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x) {
            uint8_t* p = dib->GetPixelAddress(x, y);
            // Steps at every pixel, even in the bands that don't use it, so the noise depends only
            // on the pixel's place in the scan. Unsigned overflow wraps modulo 2^32, which gives
            // the same sequence on every platform.
            nSeed = nSeed * 1664525u + 1013904223u;
            if (x < nWidth / 3) {
                // Stripes and a light block on a dark ground: the ringing cases.
                const uint8_t v = ((x / 3) % 2 == 0 || (y > nHeight / 2 && x > 4)) ? 220 : 100;
                p[0] = p[1] = p[2] = v;
            } else if (x < 2 * nWidth / 3) {
                // Dividing by nHeight - 1 makes blue run from exactly 100 in the top row to 220 in
                // the bottom one, so the picture needs at least two rows.
                p[0] = uint8_t(100 + 120 * y / (nHeight - 1));
                p[1] = uint8_t(100 + 120 * (x - nWidth / 3) / (nWidth / 3));
                p[2] = uint8_t(128 + (x + y) % 64);
            } else {
                // Each channel takes another byte of nSeed, scaled so that 0 gives 100 and 255
                // gives 200. The lowest byte is left out, as the low bits of such a generator
                // repeat after short periods.
                p[0] = uint8_t(100 + (nSeed >> 24) * 100 / 255);
                p[1] = uint8_t(100 + ((nSeed >> 16) & 255) * 100 / 255);
                p[2] = uint8_t(100 + ((nSeed >> 8) & 255) * 100 / 255);
            }
        }
    return dib;
}

std::unique_ptr<CDib> MakeFlatPicture(int nWidth, int nHeight, uint8_t b, uint8_t g, uint8_t r)
{
    auto dib = makePicture(nWidth, nHeight);
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x) {
            uint8_t* p = dib->GetPixelAddress(x, y);
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    return dib;
}

bool WritePpm(const CDib& dib, const QString& strPath)
{
    QByteArray data = QByteArrayLiteral("P6\n") + QByteArray::number(dib.GetWidth()) + ' ' +
                      QByteArray::number(dib.GetHeight()) + "\n255\n";
    for (int y = 0; y < dib.GetHeight(); ++y)
        for (int x = 0; x < dib.GetWidth(); ++x) {
            const uint8_t* p = dib.GetPixelAddress(x, y);
            data.append(char(p[2])).append(char(p[1])).append(char(p[0]));
        }
    QFile file(strPath);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

std::unique_ptr<CDib> ReadPpm(const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray data = file.readAll();
    // Our writer's and ImageMagick's header: "P6", "width height", "255", a line each.
    const qsizetype nLine1 = data.indexOf('\n');
    // A missing newline gives -1 and the next search starts again from 0, so all three positions
    // are tested below.
    const qsizetype nLine2 = data.indexOf('\n', nLine1 + 1);
    const qsizetype nLine3 = data.indexOf('\n', nLine2 + 1);
    if (nLine1 < 0 || nLine2 < 0 || nLine3 < 0 || data.left(nLine1) != "P6" ||
        data.mid(nLine2 + 1, nLine3 - nLine2 - 1) != "255")
        return nullptr;
    const QList<QByteArray> size = data.mid(nLine1 + 1, nLine2 - nLine1 - 1).split(' ');
    // toInt gives 0 for text that is no number, so a malformed size ends in the range check.
    const int nWidth = size.size() == 2 ? size[0].toInt() : 0;
    const int nHeight = size.size() == 2 ? size[1].toInt() : 0;
    const qsizetype nPos = nLine3 + 1;
    // The pixel bytes must fill the rest exactly: a 2x2 picture needs 12. The product is widened
    // before it is multiplied.
    if (nWidth <= 0 || nHeight <= 0 || data.size() - nPos != qsizetype(nWidth) * nHeight * 3)
        return nullptr;
    auto dib = makePicture(nWidth, nHeight);
    const char* pIn = data.constData() + nPos;
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x, pIn += 3) {
            uint8_t* p = dib->GetPixelAddress(x, y);
            p[0] = uint8_t(pIn[2]);
            p[1] = uint8_t(pIn[1]);
            p[2] = uint8_t(pIn[0]);
        }
    return dib;
}
