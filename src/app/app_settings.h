#pragma once
// The Settings section of the INI file: read at start-up, written only when the
// settings dialog is confirmed.
#include "codec/jpeg_params.h"

#include <QString>

class CProfileSection;

struct CAppSettings {
    JpegParams m_defaultParams;  // Quality, DownSampling, Progressive, Grayscale: 85, 2,2, 0, 0
    int m_bEnableDownSampling = 0;
    int m_bUseSusiePlugin = 1;  // our plug-ins ship beside the program: a PNG opens from the start
    int m_bUseSusiePath = 0;
    QString m_strSPIPath;
    int m_bClearClipboard = 1;
    int m_nClearClipboardSize = 4096;  // kilobytes
    int m_bOptimizeCoding = 1;  // a stored 0 wins

    static constexpr const char* kOptimizeCodingKey = "OptimizeCoding";

    // Reads every key with the field's current value as its default: flags
    // become 0 or 1, numbers are taken unchecked, an empty text keeps the field.
    // A sampling pair the encoder cannot write becomes 2,2.
    void Load(CProfileSection& profile);
    // False when a key could not be written.
    bool Save(CProfileSection& profile) const;
};
