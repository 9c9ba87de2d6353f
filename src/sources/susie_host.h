#pragma once
// Reads pictures in other formats through import-filter plug-ins (.spi modules)
// found in one folder. Used on the user-interface thread only; a slow plug-in
// blocks its caller.
#include "sources/susie_api.h"

#include <QString>

#include <cstdint>
#include <vector>

class CDib;

class CSusieHost {
public:
    CSusieHost();
    virtual ~CSusieHost();
    CSusieHost(const CSusieHost&) = delete;
    CSusieHost& operator=(const CSusieHost&) = delete;

    // Loads the import filters of Susie's folder (bUseSusieFolder), else of
    // strFolder, else of the executable's folder; returns how many are kept.
    // Meant to run once per host: modules already loaded stay.
    int LoadPlugins(bool bUseSusieFolder, const QString& strFolder);
    void UnloadPlugins();
    // How many import filters are loaded.
    int GetPluginCount() const { return int(m_modules.size()); }
    // True if a plug-in read the file into pImage. The first plug-in whose
    // GetPicture succeeds decides, even if its bitmap is then refused; one that
    // runs out of memory ends the search with the memory message.
    bool LoadImage(CDib* pImage, const QString& strPath);

    // Where LoadPlugins looks: the folder with a trailing separator.
    static QString PluginFolder(bool bUseSusieFolder, const QString& strFolder);

private:
    std::vector<void*> m_modules;   // import filters in the order found
    SPI_PROGRESS m_pfnProgress;     // always null
    int32_t m_lProgressData;        // always 0
    int m_bLoaded;                  // LoadPlugins has run, whatever it found
};
