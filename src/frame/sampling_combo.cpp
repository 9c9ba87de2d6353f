#include "frame/sampling_combo.h"

#include "codec/jpeg_params.h"

#include <QComboBox>

bool FillSamplingCombo(QComboBox* pCombo)
{
    if (!pCombo)
        return false;
    for (const SamplingMode& mode : kSamplingModes) {
        const int nIndex = pCombo->count();
        pCombo->addItem(QString::fromLatin1(mode.szName, qstrnlen(mode.szName, sizeof mode.szName)));
        // A list at its maximum count refuses the item; then there is nothing to attach to.
        if (pCombo->count() == nIndex + 1)
            pCombo->setItemData(nIndex, uint(mode.wHorizontal) + uint(mode.wVertical) * 65536u);
    }
    return true;
}

SamplingPair samplingPairFromItemData(uint32_t nData)
{
    return {int16_t(uint16_t(nData & 0xFFFF)), int16_t(uint16_t(nData >> 16))};
}
