#pragma once
// The photo keys of the INI file's Settings section: turning pictures upright,
// which metadata saving keeps, and the language of the windows. Read at start-up, written only when the
// photo settings dialog is confirmed.
#include "document/photo_options.h"

class CProfileSection;

struct CPhotoSettings {
    int m_bAutoRotate = 1;
    int m_bStripMetadata = 0;  // EXIF and XMP; wins over m_bStripGps
    int m_bStripGps = 0;
    // UI_LANGUAGE_SYSTEM, _JAPANESE or _ENGLISH (ui_language.h); read at the
    // next start.
    int m_nUiLanguage = 0;

    // Reads every key with the field's current value as its default; flags
    // become 0 or 1.
    void Load(CProfileSection& profile);
    // Writes our keys only, leaving the section's others as they are. False
    // when a key could not be written.
    bool Save(CProfileSection& profile) const;

    PhotoOptions ToPhotoOptions() const;
    // StripAll leaves m_bStripGps alone: it counts only once metadata is kept
    // again, and the other two choices set it.
    void SetPolicy(MetadataPolicy nPolicy);
};
