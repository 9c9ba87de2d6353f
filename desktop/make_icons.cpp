// Writes the application icon into a hicolor icon tree: PNGs at the usual
// sizes and an SVG, all from the drawing the program uses for its window.
//   vellmn-icons <folder> <icon name>
#include "resources/icons.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <cstdio>

namespace {

// Draws the icon afresh at nSize instead of scaling one bitmap. Returns false when the folder
// cannot be made or the file cannot be saved.
bool writePng(const QString& strRoot, const QString& strName, int nSize)
{
    // A size of 48 gives <root>/48x48/apps, as %2 is replaced in both places.
    const QString strFolder = QStringLiteral("%1/%2x%2/apps").arg(strRoot).arg(nSize);
    if (!QDir().mkpath(strFolder))
        return false;
    QImage image(nSize, nSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before antialiased edges are
    // blended onto it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    PaintAppIcon(p, nSize);
    // The painter has to let go of the image before it is saved.
    p.end();
    return image.save(strFolder + QLatin1Char('/') + strName + QStringLiteral(".png"));
}

bool writeSvg(const QString& strRoot, const QString& strName)
{
    const QString strFolder = strRoot + QStringLiteral("/scalable/apps");
    if (!QDir().mkpath(strFolder))
        return false;
    QSvgGenerator svg;
    svg.setFileName(strFolder + QLatin1Char('/') + strName + QStringLiteral(".svg"));
    svg.setSize(QSize(256, 256));
    // The view box equals the size, so one drawing unit is one pixel and matches the 256 passed to
    // PaintAppIcon.
    svg.setViewBox(QRect(0, 0, 256, 256));
    svg.setTitle(QStringLiteral("Vellumine"));
    QPainter p;
    // The output file is opened here, so a path that cannot be written shows up as a failed begin.
    if (!p.begin(&svg))
        return false;
    PaintAppIcon(p, 256);
    return p.end();
}

}  // namespace

int main(int argc, char* argv[])
{
    // Built before argc is checked, because Qt removes the options it recognises from argc and
    // argv.
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: vellmn-icons <folder> <icon name>\n");
        return 2;
    }
    const QString strRoot = QString::fromLocal8Bit(argv[1]);
    const QString strName = QString::fromLocal8Bit(argv[2]);
    // The first failure ends the run, and files already written stay in place.
    for (const int nSize : {16, 22, 24, 32, 48, 64, 128, 256}) {
        if (!writePng(strRoot, strName, nSize)) {
            std::fprintf(stderr, "vellmn-icons: cannot write the %d-pixel icon\n", nSize);
            return 1;
        }
    }
    if (!writeSvg(strRoot, strName)) {
        std::fprintf(stderr, "vellmn-icons: cannot write the SVG icon\n");
        return 1;
    }
    return 0;
}
