#include "scan_devices.h"

#include "platform/file_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QString>

#include <sane/sane.h>

#include <memory>

namespace {

// A device list without a terminator would never end; no real bus has this many.
constexpr size_t kMaxDevices = 1024;

const char kDeviceKey[] = "Device";

// Beside the program's own settings. A choice remembered in the folder of
// earlier versions moves over the first time the new file is missing.
std::unique_ptr<QSettings> openSettings()
{
    const QString strConfig = UserConfigHome();
    const QString strPath = strConfig + QStringLiteral("/vellumine/vlmscan.ini");
    auto pSettings = std::make_unique<QSettings>(strPath, QSettings::IniFormat);
    const QString strOldPath = strConfig + QStringLiteral("/Vellumine/vlmscan.ini");
    if (QFileInfo::exists(strPath) || !QFileInfo::exists(strOldPath))
        return pSettings;
    const QVariant device = QSettings(strOldPath, QSettings::IniFormat).value(kDeviceKey);
    if (device.isValid()) {
        pSettings->setValue(kDeviceKey, device);
        pSettings->sync();
    }
    if (pSettings->status() == QSettings::NoError && QFile::remove(strOldPath))
        QDir().rmdir(strConfig + QStringLiteral("/Vellumine"));  // only when nothing else is left there
    return pSettings;
}

std::string text(SANE_String_Const psz)
{
    // A std::string must not be built from a null pointer, so a missing text becomes empty.
    return psz ? std::string(psz) : std::string();
}

}  // namespace

std::vector<ScanDevice> ListScanDevices()
{
    std::vector<ScanDevice> devices;
    const SANE_Device** ppList = nullptr;
    if (sane_get_devices(&ppList, SANE_FALSE) != SANE_STATUS_GOOD || !ppList)
        return devices;
    for (size_t i = 0; i < kMaxDevices && ppList[i]; ++i) {
        const SANE_Device* p = ppList[i];
        // A device without a name could be neither opened nor remembered, so it is left out.
        if (!p->name || !*p->name)
            continue;
        devices.push_back({p->name, text(p->vendor), text(p->model), text(p->type)});
    }
    return devices;
}

size_t DefaultScanDevice(const std::vector<ScanDevice>& devices)
{
    if (devices.empty())
        return kNoDevice;
    // With nothing stored this is empty. Listed names are not empty, so the search falls through
    // to the first device.
    const std::string strRemembered = openSettings()->value(kDeviceKey).toString().toStdString();
    for (size_t i = 0; i < devices.size(); ++i) {
        if (devices[i].strName == strRemembered)
            return i;
    }
    return 0;
}

void RememberScanDevice(const std::string& strName)
{
    const std::unique_ptr<QSettings> pSettings = openSettings();
    pSettings->setValue(kDeviceKey, QString::fromStdString(strName));
    // Writes the choice out now instead of leaving it to a later flush.
    pSettings->sync();
}

std::unique_ptr<QSettings> OpenScanSettings()
{
    return openSettings();
}
