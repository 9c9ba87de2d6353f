#pragma once
// Steps shared by the ways a picture enters the document.
#include "document/image_entry.h"

#include <QString>

#include <functional>
#include <memory>

class CDib;

// A record with an empty source image; none (after the memory message) when memory runs out.
std::unique_ptr<ImageEntry> NewSourceEntry();
// The encoder reads three bytes a pixel: nothing else may enter the list.
bool ToTrueColour(CDib& image);
// The readers decide what the file is, never its extension: the JPEG codec,
// then loadOther (the plug-ins) unless the codec has told the user something
// already (a reader that took the file and ran out of memory said so).
bool ReadPictureFile(CDib& image, const QString& strPath,
                     const std::function<bool(CDib&, const QString&)>& loadOther);
