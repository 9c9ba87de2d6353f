#include "codec/jpeg_stream.h"
