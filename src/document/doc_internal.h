#pragma once
// Steps shared by the ways a picture enters the document.
#include "document/image_entry.h"

#include <memory>

class CDib;

// A record with an empty source image; none (after the memory message) when memory runs out.
std::unique_ptr<ImageEntry> NewSourceEntry();
// The encoder reads three bytes a pixel: nothing else may enter the list.
bool ToTrueColour(CDib& image);
