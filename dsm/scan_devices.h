#pragma once
// The scanners SANE lists, and the one the user chose last, remembered in the
// manager's own settings file ($XDG_CONFIG_HOME/vellumine/vlmscan.ini, key
// "Device" = the SANE device name).
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class QSettings;

struct ScanDevice {
    std::string strName;  // SANE device name, e.g. "test:0"
    std::string strVendor;
    std::string strModel;
    std::string strType;
};

constexpr size_t kNoDevice = size_t(-1);

// sane_get_devices(false), copied: SANE's list lives only until its next call.
std::vector<ScanDevice> ListScanDevices();
// The remembered device when it is listed, else the first; kNoDevice for none.
size_t DefaultScanDevice(const std::vector<ScanDevice>& devices);
void RememberScanDevice(const std::string& strName);
// The manager's settings file, also holding each device's last scan settings.
std::unique_ptr<QSettings> OpenScanSettings();
