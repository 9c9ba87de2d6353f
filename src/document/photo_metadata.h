#pragma once
// What a photograph's file carries besides its pixels, taken into its record:
// the picture turned upright by its orientation, the transform it is drawn
// through, and the markers that every compression of it writes.
#include "document/photo_options.h"

#include <QString>

class ImageEntry;

// Reads the JPEG, TIFF, PNG, WebP or GIF file's metadata into the record
// whose source picture was just read from it; anything malformed is left out.
void TakePhotoMetadata(ImageEntry& entry, const QString& strPath, const PhotoOptions& options);
// The markers the record's compressions write under nPolicy.
void UpdatePhotoMarkers(ImageEntry& entry, MetadataPolicy nPolicy);
