/*
 * Moves the settings between the struct's fields and one section of a profile. Load and Save
 * select that section first, then hand a visitor to the shared key list: Reader overwrites each
 * field, Writer stores it and gathers success in one flag. Load checks the sampling pair only
 * after the whole list is read.
 */
#include "app/app_settings.h"

#include "app/profile_section.h"

#include <tuple>

namespace {

const QString kSection = QStringLiteral("Settings");

enum SettingKind { kInt, kFlag };

// The one list of the section's keys, in field order; Load and Save both walk it,
// so the two cannot drift apart.
template <class Settings, class Visit>
void forEachSetting(Settings& s, Visit&& visit)
{
    // The argument types pick the visitor's overload: key, kind and number here, two numbers for a
    // pair, a string for text. In Save the settings are const, so Writer takes values while Reader
    // needs references.
    visit("Quality", kInt, s.m_defaultParams.quality);
    visit("DownSampling", s.m_defaultParams.horizontal, s.m_defaultParams.vertical);
    visit("Progressive", kFlag, s.m_defaultParams.progressive);
    visit("Grayscale", kFlag, s.m_defaultParams.grayscale);
    visit("EnableDownSampling", kFlag, s.m_bEnableDownSampling);
    visit("UseSusiePlugin", kFlag, s.m_bUseSusiePlugin);
    visit("UseSusiePath", kFlag, s.m_bUseSusiePath);
    visit("SPIPath", s.m_strSPIPath);
    visit("ClearClipboard", kFlag, s.m_bClearClipboard);
    visit("ClearClipboardSize", kInt, s.m_nClearClipboardSize);
    visit(CAppSettings::kOptimizeCodingKey, kFlag, s.m_bOptimizeCoding);
}

struct Reader {
    CProfileSection& profile;
    void operator()(const char* pszKey, SettingKind kind, int& nValue) const
    {
        // The field's present value goes in as the default, so a missing key leaves the number as
        // it was.
        nValue = kind == kFlag ? profile.GetFlag(pszKey, nValue) : profile.GetInt(pszKey, nValue);
    }
    void operator()(const char* pszKey, int& nFirst, int& nSecond) const
    {
        std::tie(nFirst, nSecond) = profile.GetPair(pszKey, nFirst, nSecond);
    }
    void operator()(const char* pszKey, QString& strValue) const { profile.GetString(pszKey, strValue, strValue); }
};

struct Writer {
    CProfileSection& profile;
    // A reference, so the const call operators can still update the flag that Save returns.
    bool& bOk;
    void operator()(const char* pszKey, SettingKind kind, int nValue) const
    {
        // The &= does not short-circuit: after one failed write the remaining keys are still
        // written, and the result stays false.
        bOk &= kind == kFlag ? profile.WriteFlag(pszKey, nValue) : profile.WriteInt(pszKey, nValue);
    }
    void operator()(const char* pszKey, int nFirst, int nSecond) const
    {
        bOk &= profile.WritePair(pszKey, nFirst, nSecond);
    }
    void operator()(const char* pszKey, const QString& strValue) const { bOk &= profile.WriteString(pszKey, strValue); }
};

}  // namespace

void CAppSettings::Load(CProfileSection& profile)
{
    profile.SetSection(kSection);
    forEachSetting(*this, Reader{profile});
    // Factors the encoder cannot write would fail every job: the default pair
    // stands in.
    if (!IsSamplingPossible(m_defaultParams.horizontal, m_defaultParams.vertical)) {
        // Both factors are replaced together, since the check judges them as a pair; quality and
        // the flags keep what was read.
        const JpegParams standard;
        m_defaultParams.horizontal = standard.horizontal;
        m_defaultParams.vertical = standard.vertical;
    }
}

bool CAppSettings::Save(CProfileSection& profile) const
{
    profile.SetSection(kSection);
    bool bOk = true;
    forEachSetting(*this, Writer{profile, bOk});
    return bOk;
}
