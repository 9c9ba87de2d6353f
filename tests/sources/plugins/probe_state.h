#pragma once
// What the probe plug-in notes about the calls it received.
#include "sources/susie_api.h"

struct ProbeState {
    int nSupportedCalls;
    int nPictureCalls;
    char szLastName[1024];
    unsigned char head[SPI_HEAD_SIZE];
};
