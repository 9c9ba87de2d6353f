/*
 * Prepares the folders and picture files that plug-in tests work on, and looks at which modules
 * the process currently holds. MakeSpiFolder copies built modules into a fresh folder and uses
 * ListSpiFiles to check the listing order when the caller depends on it. CLoadedProbe and
 * IsModuleLoaded then observe a copy by its path without ever causing it to load.
 */
#include "spi_folders.h"

#include "support/test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <dlfcn.h>

#include <stdexcept>

namespace {

QString builtPlugin(const QString& strName)
{
    // The shipped plug-ins are named vlm...; the tests' own are not.
    const QString strDir = strName.startsWith(QLatin1String("vlm")) ? QStringLiteral(VLM_PLUGIN_DIR "/")
                                                                     : QStringLiteral(VLM_TEST_SPI_DIR "/");
    return strDir + strName + QStringLiteral(".spi");
}

void copyInto(const QString& strName, const QString& strTarget)
{
    if (strName == QLatin1String("x")) {
        QFile file(strTarget);
        if (!file.open(QIODevice::WriteOnly) || file.write("not a module\n") < 0)
            throw std::runtime_error("cannot write x.spi");
        return;
    }
    // QFile::copy does not overwrite, so naming the same plug-in twice for one folder ends here
    // with an exception.
    if (!QFile::copy(builtPlugin(strName), strTarget))
        throw std::runtime_error("cannot copy test plug-in " + strName.toStdString());
}

}  // namespace

QStringList ListSpiFiles(const QString& strDir)
{
    QStringList list;
    QDirIterator it(strDir, {QStringLiteral("*.spi")}, QDir::Files | QDir::Hidden);
    while (it.hasNext())
        list << it.next();
    return list;
}

SpiFolder MakeSpiFolder(const std::vector<QString>& names, bool bOrdered)
{
    // The listing order is the file system's own (a hash of the name on most):
    // new names are tried until it matches.
    for (int nAttempt = 0; nAttempt < 200; ++nAttempt) {
        SpiFolder folder;
        folder.strDir = MakeTempDir();
        for (const QString& strName : names) {
            // The attempt number changes the name and with it the place in the listing: "probe"
            // becomes probe0.spi, then probe1.spi. "x" keeps its name in every attempt.
            const QString strBase = strName == QLatin1String("x") ? strName : strName + QString::number(nAttempt);
            folder.paths << folder.strDir + QLatin1Char('/') + strBase + QStringLiteral(".spi");
            copyInto(strName, folder.paths.back());
        }
        if (!bOrdered || ListSpiFiles(folder.strDir) == folder.paths)
            return folder;
    }
    throw std::runtime_error("the file system never listed the plug-ins in the order wanted");
}

QString WriteSimpleFile(const QString& strDir, int nWidth, int nHeight, const std::vector<uint32_t>& pixels,
                        SimpleMode mode)
{
    QByteArray data("VLMSIMPL");
    // Sizes go low byte first: a width of 300 (0x012C) is written as 2C 01.
    data.append(char(nWidth & 0xFF)).append(char(nWidth >> 8));
    data.append(char(nHeight & 0xFF)).append(char(nHeight >> 8));
    data.append(char(mode));
    // Blue comes first: 0x102030 is written as 30 20 10.
    for (uint32_t c : pixels)
        data.append(char(c & 0xFF)).append(char((c >> 8) & 0xFF)).append(char(c >> 16));
    // Counted for the whole process, so several pictures written to one folder never replace each
    // other.
    static int s_nFile = 0;
    const QString strPath = strDir + QStringLiteral("/picture%1.sim").arg(++s_nFile);
    QFile file(strPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        throw std::runtime_error("cannot write a simple file");
    return strPath;
}

// RTLD_NOLOAD gives a handle only if the module is already loaded. That handle counts as a
// reference, so the module stays loaded while this object lives, and the destructor has to give it
// back.
CLoadedProbe::CLoadedProbe(const QString& strPath)
    : m_hModule(dlopen(QFile::encodeName(strPath).constData(), RTLD_NOW | RTLD_NOLOAD))
{
}

CLoadedProbe::~CLoadedProbe()
{
    if (m_hModule)
        dlclose(m_hModule);
}

const ProbeState* CLoadedProbe::State() const
{
    if (!m_hModule)
        return nullptr;
    // The state lives inside the module, so the pointer must not be used after the module is
    // unloaded.
    const auto pfnState = reinterpret_cast<ProbeState* (*)()>(dlsym(m_hModule, "TestProbeState"));
    return pfnState ? pfnState() : nullptr;
}

bool IsModuleLoaded(const QString& strPath)
{
    return CLoadedProbe(strPath).IsLoaded();
}
