#include "sources/susie_host.h"

#include "image/dib.h"
#include "platform/file.h"
#include "platform/message_box.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSettings>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#  define WIN32_LEAN_AND_MEAN
#  define NOMINMAX
#  include <windows.h>
#  undef LoadImage
#else
#  include <dlfcn.h>
#  ifdef __GLIBC__
#    include <malloc.h>
#  elif defined(__APPLE__)
#    include <malloc/malloc.h>
#  endif
#endif

namespace {

#ifdef _WIN32
void* openModule(const QString& strPath)
{
    return LoadLibraryW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(strPath).utf16()));
}

void* findExport(void* hModule, const char* pszName)
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(hModule), pszName));
}

void closeModule(void* hModule)
{
    FreeLibrary(static_cast<HMODULE>(hModule));
}

// A plug-in's handle, with the bytes it holds.
const void* lockHandle(SPI_HANDLE h, size_t& nSize)
{
    nSize = LocalSize(h);
    return LocalLock(h);
}

void freeHandle(SPI_HANDLE h)
{
    LocalUnlock(h);
    LocalFree(h);
}
#else
void* openModule(const QString& strPath)
{
    return dlopen(QFile::encodeName(strPath).constData(), RTLD_NOW | RTLD_LOCAL);
}

void* findExport(void* hModule, const char* pszName)
{
    return dlsym(hModule, pszName);
}

void closeModule(void* hModule)
{
    dlclose(hModule);
}

// A plug-in's handle is a malloc block; the host reads no more of it than the
// allocator says it holds, whatever the header inside claims.
const void* lockHandle(SPI_HANDLE h, size_t& nSize)
{
#  ifdef __GLIBC__
    nSize = malloc_usable_size(h);
#  elif defined(__APPLE__)
    nSize = malloc_size(h);
#  else
    // No way to ask the allocator: the plug-in is trusted to have allocated
    // what its header declares.
    nSize = SIZE_MAX;
#  endif
    return h;
}

void freeHandle(SPI_HANDLE h)
{
    std::free(h);
}
#endif

template <typename Fn>
Fn findFunction(void* hModule, const char* pszName)
{
    return reinterpret_cast<Fn>(findExport(hModule, pszName));
}

bool endsWithSeparator(const QString& strPath)
{
#ifdef _WIN32
    return strPath.endsWith(QLatin1Char('\\')) || strPath.endsWith(QLatin1Char('/'));
#else
    return strPath.endsWith(QLatin1Char('/'));
#endif
}

// Only the version text of an import filter keeps a module loaded.
bool isImportFilter(void* hModule)
{
    const auto pfnInfo = findFunction<SPI_GETPLUGININFO>(hModule, "GetPluginInfo");
    if (!pfnInfo)
        return false;
    char szVersion[8] = {};
    if (pfnInfo(0, szVersion, sizeof szVersion) < 1)
        return false;
    return std::memcmp(szVersion, SPI_VERSION_IMPORT, sizeof SPI_VERSION_IMPORT) == 0;
}

// The head of the file, zero-filled behind a shorter one; false if it cannot be read.
bool readHead(const QString& strPath, char (&head)[SPI_HEAD_SIZE])
{
    std::memset(head, 0, sizeof head);
    CFile file;
    if (!file.Open(strPath, CFile::modeRead))
        return false;
    try {
        unsigned nHave = 0;
        while (nHave < sizeof head) {
            const unsigned nGot = file.Read(head + nHave, unsigned(sizeof head - nHave));
            if (nGot == 0)
                break;
            nHave += nGot;
        }
        file.Close();
    } catch (const CFileException&) {
        return false;
    }
    return true;
}

}  // namespace

CSusieHost::CSusieHost()
    : m_pfnProgress(nullptr)
    , m_lProgressData(0)
    , m_bLoaded(false)
{
}

CSusieHost::~CSusieHost()
{
    UnloadPlugins();
}

QString CSusieHost::PluginFolder(bool bUseSusieFolder, const QString& strFolder)
{
    QString strPath;
    if (bUseSusieFolder) {
        const QSettings susie(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Takechin"),
                              QStringLiteral("Susie"));
        strPath = susie.value(QStringLiteral("Plug-in/Path")).toString();
    } else if (!strFolder.isEmpty()) {
        strPath = strFolder;
    }
    if (strPath.isEmpty())
        strPath = QCoreApplication::applicationDirPath();
    if (!endsWithSeparator(strPath))
        strPath += QLatin1Char('/');
    return strPath;
}

int CSusieHost::LoadPlugins(bool bUseSusieFolder, const QString& strFolder)
{
    const QString strPath = PluginFolder(bUseSusieFolder, strFolder);
    // No sorting: the modules are asked in the order the file system lists them.
    QDirIterator it(strPath, {QStringLiteral("*.spi")}, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        void* hModule = openModule(strPath + it.nextFileInfo().fileName());
        if (!hModule)
            continue;
        if (isImportFilter(hModule))
            m_modules.push_back(hModule);
        else
            closeModule(hModule);
    }
    m_bLoaded = true;
    return int(m_modules.size());
}

void CSusieHost::UnloadPlugins()
{
    for (void* hModule : m_modules)
        closeModule(hModule);
    m_modules.clear();
    m_bLoaded = false;
}

bool CSusieHost::LoadImage(CDib* pImage, const QString& strPath)
{
    if (!pImage || strPath.isEmpty())
        return false;
    if (!m_bLoaded && LoadPlugins(true, QString()) == 0)
        return false;
    char head[SPI_HEAD_SIZE];
    if (!readHead(strPath, head))
        return false;

    QByteArray name = QFile::encodeName(QDir::toNativeSeparators(strPath));
    for (void* hModule : m_modules) {
        const auto pfnSupported = findFunction<SPI_ISSUPPORTED>(hModule, "IsSupported");
        if (!pfnSupported || !pfnSupported(name.data(), reinterpret_cast<uintptr_t>(head)))
            continue;
        const auto pfnPicture = findFunction<SPI_GETPICTURE>(hModule, "GetPicture");
        if (!pfnPicture)
            continue;
        SPI_HANDLE hInfo = nullptr;
        SPI_HANDLE hBits = nullptr;
        const int nResult = pfnPicture(name.data(), 0, SPI_INPUT_FILE, &hInfo, &hBits, m_pfnProgress, m_lProgressData);
        // Both blocks come from outside: the bitmap is built within the bytes
        // they hold, and a plug-in that left one of them out has failed.
        bool bResult = false;
        if (nResult == SPI_SUCCESS && hInfo && hBits) {
            size_t nInfoSize = 0;
            size_t nBitsSize = 0;
            const void* pInfo = lockHandle(hInfo, nInfoSize);
            const void* pBits = lockHandle(hBits, nBitsSize);
            bResult = pInfo && pBits && pImage->CreateFromPackedDib(pInfo, nInfoSize, pBits, nBitsSize);
        }
        // Whatever it answered, what a plug-in left is ours to free.
        if (hInfo)
            freeHandle(hInfo);
        if (hBits)
            freeHandle(hBits);
        if (nResult == SPI_NO_MEMORY) {
            // The plug-in read the file but could not hold the picture; another
            // would fare no better, and the user learns why nothing opens.
            ReportOutOfMemory();
            return false;
        }
        if (nResult != SPI_SUCCESS)
            continue;
        return bResult;
    }
    return false;
}
