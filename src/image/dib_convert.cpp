#include "image/dib.h"

bool CDib::ConvertTo(int)
{
    return false;
}
