#include "colour/colour_transform.h"

#include "icc_fixtures.h"

#include <gtest/gtest.h>

#include <QFile>

#include <lcms2.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using Bytes = std::vector<uint8_t>;

struct Rgb {
    int r, g, b;
};

// Writes the two profiles the reference figures were made from into
// $VLM_COLOUR_DUMP_DIR (or the current folder) for transicc.
TEST(ColourTransformTest, DISABLED_WriteProfiles)
{
    const QString strDir = qEnvironmentVariableIsEmpty("VLM_COLOUR_DUMP_DIR") ? QStringLiteral(".")
                                                                              : qEnvironmentVariable("VLM_COLOUR_DUMP_DIR");
    for (const auto& [pszName, bytes] : {std::pair{"display_p3.icc", MakeDisplayP3Profile()},
                                         std::pair{"adobe_rgb.icc", MakeAdobeRgbProfile()}}) {
        QFile file(strDir + '/' + pszName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    }
}

}  // namespace
