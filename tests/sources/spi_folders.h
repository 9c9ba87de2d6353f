#pragma once
// Folders of the tests' own plug-ins, arranged per test, and the files the
// "simple" plug-in reads.
#include "plugins/probe_state.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// Modes of the simple format: 0 is a good picture, the others make the
// plug-in hand back a broken bitmap or fail (see simple_spi.cpp).
enum SimpleMode : uint8_t {
    kSimpleGood = 0,
    kSimpleRowsMissing = 1,
    kSimpleShortInfo = 2,
    kSimpleTableMissing = 3,
    kSimpleNoBits = 4,
    kSimpleHugeWidth = 5,
    kSimpleFailWithBlocks = 6,  // the result code is the first pixel's blue byte
};

struct SpiFolder {
    QString strDir;      // without a trailing separator
    QStringList paths;   // the copy of each plug-in asked for, in the same order
};

// A fresh folder with copies of the named test plug-ins ("x" is a text file
// named x.spi) or shipped ones ("vlmpng"). With bOrdered the file system
// lists them in the order given.
SpiFolder MakeSpiFolder(const std::vector<QString>& names, bool bOrdered = false);

// The .spi files of a folder in the order the file system lists them.
QStringList ListSpiFiles(const QString& strDir);

// A picture in the simple format; pixels 0xRRGGBB, top row first.
QString WriteSimpleFile(const QString& strDir, int nWidth, int nHeight, const std::vector<uint32_t>& pixels,
                        SimpleMode mode = kSimpleGood);

// The notes of a probe the host has loaded; empty while it is not loaded.
class CLoadedProbe {
public:
    explicit CLoadedProbe(const QString& strPath);
    ~CLoadedProbe();
    CLoadedProbe(const CLoadedProbe&) = delete;
    CLoadedProbe& operator=(const CLoadedProbe&) = delete;

    bool IsLoaded() const { return m_hModule != nullptr; }
    const ProbeState* State() const;

private:
    void* m_hModule;
};

// True while some part of the process holds the module at strPath.
bool IsModuleLoaded(const QString& strPath);
