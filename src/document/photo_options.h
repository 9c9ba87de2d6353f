#pragma once
// How photographs are taken in and written out: turned upright by their EXIF
// orientation, and which metadata saving (and so every job) carries over.
#include "metadata/metadata_markers.h"

struct PhotoOptions {
    bool bAutoRotate = true;
    MetadataPolicy nPolicy = MetadataPolicy::KeepAll;

    bool operator==(const PhotoOptions&) const = default;
};
