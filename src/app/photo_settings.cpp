/*
 * Moves the settings between a profile and the struct, and turns the two strip flags into one
 * metadata policy and back. Load and Save select the section first, since the calls after it name
 * only a key.
 */
#include "app/photo_settings.h"

#include "app/profile_section.h"

namespace {

const QString kSection = QStringLiteral("Settings");
const QString kLanguageKey = QStringLiteral("UiLanguage");

// Ties a key to a member pointer, so that one loop can reach the matching field of any
// CPhotoSettings.
struct FlagKey {
    const char* pszKey;
    int CPhotoSettings::*pnField;
};

// The one list of our keys, in field order; Load and Save both walk it.
constexpr FlagKey kKeys[] = {
    {"AutoRotate", &CPhotoSettings::m_bAutoRotate},
    {"StripMetadata", &CPhotoSettings::m_bStripMetadata},
    {"StripGps", &CPhotoSettings::m_bStripGps},
};

}  // namespace

void CPhotoSettings::Load(CProfileSection& profile)
{
    profile.SetSection(kSection);
    for (const FlagKey& key : kKeys)
        this->*key.pnField = profile.GetFlag(QLatin1String(key.pszKey), this->*key.pnField);
    m_nUiLanguage = profile.GetInt(kLanguageKey, m_nUiLanguage);
    // A value a later version may write counts as following the system.
    if (m_nUiLanguage < 0 || m_nUiLanguage > 2)
        m_nUiLanguage = 0;
}

bool CPhotoSettings::Save(CProfileSection& profile) const
{
    profile.SetSection(kSection);
    bool bOk = true;
    // With &= the remaining keys are still written after one has failed.
    for (const FlagKey& key : kKeys)
        bOk &= profile.WriteFlag(QLatin1String(key.pszKey), this->*key.pnField);
    bOk &= profile.WriteInt(kLanguageKey, m_nUiLanguage);
    return bOk;
}

PhotoOptions CPhotoSettings::ToPhotoOptions() const
{
    PhotoOptions options;
    options.bAutoRotate = m_bAutoRotate != 0;
    if (m_bStripMetadata)
        options.nPolicy = MetadataPolicy::StripAll;
    else if (m_bStripGps)
        options.nPolicy = MetadataPolicy::StripGps;
    else
        options.nPolicy = MetadataPolicy::KeepAll;
    return options;
}

void CPhotoSettings::SetPolicy(MetadataPolicy nPolicy)
{
    m_bStripMetadata = nPolicy == MetadataPolicy::StripAll;
    // Going from StripGps to StripAll leaves both flags at 1, which ToPhotoOptions reads as
    // StripAll because it tests that flag first.
    if (nPolicy != MetadataPolicy::StripAll)
        m_bStripGps = nPolicy == MetadataPolicy::StripGps;
}
