#pragma once
#include "image/dib.h"

// A 24-bit picture that compresses like a photograph: smooth gradients, fine
// texture and sharp edges (about 2-3 bits per pixel at quality 85).
bool MakePhotoLike(CDib& dib, int nWidth, int nHeight);
