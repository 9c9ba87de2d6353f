#pragma once
// Each device's settings of its last scan (mode, source, resolution, area),
// kept in the manager's settings file under the device's SANE name, one key
// per SANE option name.
#include <sane/sane.h>

#include <string>

// Puts back the device's remembered settings. A resolution outside the
// device's own range (some report a fraction of a dpi) becomes 300 dpi or the
// nearest value the device allows.
void RestoreScanSettings(SANE_Handle hDevice, const std::string& strDevice);
void RememberScanSettings(SANE_Handle hDevice, const std::string& strDevice);
