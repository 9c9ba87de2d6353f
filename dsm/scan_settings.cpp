/*
 * Carries a scanner's option values from one scan to the next, in one QSettings group per device.
 * Saving walks a fixed table of options, reads the shown ones from the device and stores them as
 * text or number. Restoring walks the same table in the same order and sets what it finds, then
 * checks the resolution against the device's constraint. Both need an open handle, and neither
 * tells its caller about an option that could not be read or set.
 */
#include "scan_settings.h"

#include "sane_options.h"
#include "scan_devices.h"

#include <QSettings>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// In the order they are put back: a mode or source may change the ranges of
// the others.
const char* const kOptions[] = {
    SANE_NAME_SCAN_MODE, SANE_NAME_SCAN_SOURCE, SANE_NAME_SCAN_RESOLUTION, SANE_NAME_SCAN_TL_X,
    SANE_NAME_SCAN_TL_Y, SANE_NAME_SCAN_BR_X,   SANE_NAME_SCAN_BR_Y,
};

constexpr double kStartDpi = 300.0;

// Device names may hold '/', which would open groups of their own.
std::unique_ptr<QSettings> openDeviceGroup(const std::string& strDevice)
{
    std::unique_ptr<QSettings> pSettings = OpenScanSettings();
    // Encoding turns a name like "a/b" into "a%2Fb". The result is plain ASCII, so reading it as
    // Latin-1 loses nothing.
    pSettings->beginGroup(QStringLiteral("Scan_") +
                          QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(strDevice))));
    return pSettings;
}

// Tests only the limits of a range, not its quant, so a value between two steps passes. Without a
// range or word list, a value above zero counts as allowed.
bool isAllowed(const SANE_Option_Descriptor* pDesc, SANE_Word nValue)
{
    if (pDesc->constraint_type == SANE_CONSTRAINT_RANGE && pDesc->constraint.range)
        return nValue >= pDesc->constraint.range->min && nValue <= pDesc->constraint.range->max;
    if (pDesc->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
        const std::vector<SANE_Word> list = CSaneOptions::WordList(pDesc);
        return std::find(list.begin(), list.end(), nValue) != list.end();
    }
    return nValue > 0;
}

// The allowed value nearest to nWanted.
SANE_Word nearestAllowed(const SANE_Option_Descriptor* pDesc, SANE_Word nWanted)
{
    if (pDesc->constraint_type == SANE_CONSTRAINT_RANGE && pDesc->constraint.range) {
        const SANE_Range& range = *pDesc->constraint.range;
        if (range.max < range.min)
            return range.min;
        SANE_Word nValue = std::clamp(nWanted, range.min, range.max);
        // Rounds to the nearest step counted from min, not from zero: with min 100, quant 75 and
        // 300 wanted, (200 + 37) / 75 gives 3 steps, so 325. The last step may overshoot when max
        // is not on a step, hence the cap. The sums use long long because they may not fit a
        // SANE_Word.
        if (range.quant > 0) {
            const long long nSteps = (static_cast<long long>(nValue) - range.min + range.quant / 2) / range.quant;
            nValue = SANE_Word(std::min<long long>(range.min + nSteps * range.quant, range.max));
        }
        return nValue;
    }
    const std::vector<SANE_Word> list = CSaneOptions::WordList(pDesc);
    if (list.empty())
        return nWanted;
    // On a tie the entry listed first wins: 300 wanted from 200 and 400 gives 200 if it comes
    // first.
    return *std::min_element(list.begin(), list.end(), [nWanted](SANE_Word a, SANE_Word b) {
        return std::llabs(static_cast<long long>(a) - nWanted) < std::llabs(static_cast<long long>(b) - nWanted);
    });
}

void fixResolution(CSaneOptions& options)
{
    SANE_Int nIndex = 0;
    const SANE_Option_Descriptor* pDesc = options.Find(SANE_NAME_SCAN_RESOLUTION, nIndex);
    SANE_Word nValue = 0;
    if (!CSaneOptions::IsShown(pDesc) || !options.GetWord(nIndex, pDesc, nValue) || isAllowed(pDesc, nValue))
        return;
    SANE_Int nInfo = 0;
    options.SetWord(nIndex, pDesc, nearestAllowed(pDesc, CSaneOptions::FromNumber(pDesc, kStartDpi)), nInfo);
}

}  // namespace

void RestoreScanSettings(SANE_Handle hDevice, const std::string& strDevice)
{
    CSaneOptions options(hDevice);
    const std::unique_ptr<QSettings> pSettings = openDeviceGroup(strDevice);
    for (const char* pszName : kOptions) {
        const QVariant value = pSettings->value(QString::fromLatin1(pszName));
        SANE_Int nIndex = 0;
        // Looked up anew each time: setting one option may rebuild the others.
        const SANE_Option_Descriptor* pDesc = options.Find(pszName, nIndex);
        if (!value.isValid() || !CSaneOptions::IsShown(pDesc))
            continue;
        SANE_Int nInfo = 0;
        // Stored text that does not parse as a number is skipped for a numeric option, which
        // leaves the device's current value alone.
        bool bNumber = false;
        const double dValue = value.toDouble(&bNumber);
        if (pDesc->type == SANE_TYPE_STRING)
            options.SetString(nIndex, pDesc, value.toString().toStdString(), nInfo);
        else if (bNumber)
            options.SetWord(nIndex, pDesc, CSaneOptions::FromNumber(pDesc, dValue), nInfo);
    }
    // Comes after the loop because the mode and source set there may change the resolution's
    // range. It also runs when nothing was stored for the device.
    fixResolution(options);
}

void RememberScanSettings(SANE_Handle hDevice, const std::string& strDevice)
{
    const CSaneOptions options(hDevice);
    const std::unique_ptr<QSettings> pSettings = openDeviceGroup(strDevice);
    for (const char* pszName : kOptions) {
        SANE_Int nIndex = 0;
        const SANE_Option_Descriptor* pDesc = options.Find(pszName, nIndex);
        // Nothing is removed from the group, so a hidden option keeps the value of an earlier
        // scan.
        if (!CSaneOptions::IsShown(pDesc))
            continue;
        std::string strValue;
        SANE_Word nValue = 0;
        if (pDesc->type == SANE_TYPE_STRING && options.GetString(nIndex, pDesc, strValue))
            pSettings->setValue(QString::fromLatin1(pszName), QString::fromStdString(strValue));
        else if (CSaneOptions::IsNumber(pDesc) && options.GetWord(nIndex, pDesc, nValue))
            pSettings->setValue(QString::fromLatin1(pszName), CSaneOptions::ToNumber(pDesc, nValue));
    }
    pSettings->sync();
}
