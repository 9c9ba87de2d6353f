#pragma once
// The down-sampling list shared by the quality bar and the settings dialog.
#include <cstdint>

class QComboBox;

// Adds the ten down-sampling modes in table order, each item carrying its
// factor pair as h + v x 65536. False, adding nothing, without a list.
bool FillSamplingCombo(QComboBox* pCombo);

struct SamplingPair {
    int32_t nHorizontal;
    int32_t nVertical;
};

// The pair an item carries: each half read as a signed 16-bit number.
SamplingPair samplingPairFromItemData(uint32_t nData);
