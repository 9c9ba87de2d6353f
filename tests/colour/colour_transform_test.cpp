#include "colour/colour_transform.h"

#include "icc_fixtures.h"

#include <gtest/gtest.h>

#include <QFile>

#include <lcms2.h>

#include <algorithm>
#include <cmath>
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
                                         std::pair{"adobe_rgb.icc", MakeAdobeRgbProfile()},
                                         std::pair{"table_rgb.icc", MakeTableRgbProfile()}}) {
        QFile file(strDir + '/' + pszName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    }
}

struct ReferenceCase {
    Rgb in;
    Rgb out;  // transicc's figure, rounded
};

// transicc -c0 -s -t1 -i <profile> -o '*sRGB' (floating point, no
// precalculated table, clipped) on the profiles DISABLED_WriteProfiles
// writes, rounded to whole code values. Ours agree within one code value
// (the 8-bit path's table and fixed-point matrix); most agree exactly.
const ReferenceCase kDisplayP3[] = {
    {{0, 0, 0}, {0, 0, 0}},         {{255, 255, 255}, {255, 255, 255}}, {{128, 128, 128}, {128, 128, 128}},
    {{255, 0, 0}, {255, 0, 0}},     {{0, 255, 0}, {0, 255, 0}},         {{0, 0, 255}, {0, 0, 255}},
    {{0, 255, 255}, {0, 255, 255}}, {{255, 0, 255}, {255, 0, 255}},     {{255, 255, 0}, {255, 255, 0}},
    {{224, 172, 140}, {234, 169, 135}}, {{70, 130, 200}, {44, 132, 206}}, {{255, 128, 0}, {255, 119, 0}},
    {{10, 20, 30}, {7, 20, 31}},    {{40, 90, 40}, {10, 91, 33}},       {{200, 30, 60}, {218, 0, 54}},
    {{1, 2, 3}, {1, 2, 3}},
};
const ReferenceCase kAdobeRgb[] = {
    {{0, 0, 0}, {0, 0, 0}},         {{255, 255, 255}, {255, 255, 255}}, {{128, 128, 128}, {129, 129, 129}},
    {{255, 0, 0}, {255, 0, 0}},     {{0, 255, 0}, {0, 255, 0}},         {{0, 0, 255}, {0, 0, 255}},
    {{0, 255, 255}, {0, 255, 255}}, {{255, 0, 255}, {255, 0, 255}},     {{255, 255, 0}, {255, 255, 0}},
    {{224, 172, 140}, {242, 174, 140}}, {{70, 130, 200}, {0, 131, 204}}, {{255, 128, 0}, {255, 129, 0}},
    {{10, 20, 30}, {0, 12, 24}},    {{40, 90, 40}, {0, 90, 31}},        {{200, 30, 60}, {233, 24, 58}},
    {{1, 2, 3}, {0, 0, 0}},
};

const ReferenceCase kTableRgb[] = {
    {{0, 0, 0}, {0, 0, 0}},         {{255, 255, 255}, {255, 255, 255}}, {{128, 128, 128}, {100, 100, 100}},
    {{255, 0, 0}, {255, 0, 0}},     {{0, 255, 0}, {0, 255, 0}},         {{0, 0, 255}, {0, 0, 255}},
    {{224, 172, 140}, {226, 147, 106}}, {{70, 130, 200}, {0, 104, 191}}, {{10, 20, 30}, {0, 2, 6}},
    {{0, 63, 243}, {0, 34, 249}},   {{40, 90, 40}, {0, 60, 4}},         {{200, 30, 60}, {202, 0, 15}},
};

// Sends Little CMS's (and anyone's) writes to standard error into a file
// while it lives; Text() is what they wrote.
class CStderrCapture {
public:
    CStderrCapture()
    {
        std::fflush(stderr);
        m_pFile = std::tmpfile();
        m_nSaved = dup(2);
        if (m_pFile)
            dup2(fileno(m_pFile), 2);
    }
    ~CStderrCapture() { restore(); }
    std::string Text()
    {
        restore();
        std::string strText;
        if (m_pFile) {
            std::rewind(m_pFile);
            for (int c; (c = std::fgetc(m_pFile)) != EOF;)
                strText += char(c);
        }
        return strText;
    }

private:
    void restore()
    {
        if (m_nSaved < 0)
            return;
        std::fflush(stderr);
        dup2(m_nSaved, 2);
        close(m_nSaved);
        m_nSaved = -1;
    }
    std::FILE* m_pFile = nullptr;
    int m_nSaved = -1;
};

// One row of the colours in B, G, R, X order, each X different so that a
// transform that touched it shows, then 12 bytes of padding up to the stride.
constexpr qsizetype kPadding = 12;
Bytes rowOf(const ReferenceCase* pCases, size_t nCases)
{
    Bytes row;
    for (size_t i = 0; i < nCases; ++i)
        row.insert(row.end(), {uint8_t(pCases[i].in.b), uint8_t(pCases[i].in.g), uint8_t(pCases[i].in.r),
                               uint8_t(i * 17)});
    row.insert(row.end(), kPadding, 0xA5);
    return row;
}

TEST(ColourTransformTest, AgreesWithTransicc)
{
    const struct {
        const char* pszName;
        Bytes profile;
        const ReferenceCase* pCases;
        size_t nCases;
    } profiles[] = {
        {"Display P3", MakeDisplayP3Profile(), kDisplayP3, std::size(kDisplayP3)},
        {"Adobe RGB", MakeAdobeRgbProfile(), kAdobeRgb, std::size(kAdobeRgb)},
    };
    for (const auto& p : profiles) {
        SCOPED_TRACE(p.pszName);
        const CColourTransform transform(p.profile);
        ASSERT_TRUE(transform.IsValid());
        ASSERT_TRUE(transform.ConvertsPixels());
        // Three equal rows, so that the stride between them counts.
        const Bytes row = rowOf(p.pCases, p.nCases);
        Bytes pixels;
        for (int y = 0; y < 3; ++y)
            pixels.insert(pixels.end(), row.begin(), row.end());
        transform.ApplyToRows(pixels.data(), int(p.nCases), 3, qsizetype(row.size()));
        for (int y = 0; y < 3; ++y) {
            const uint8_t* pRow = pixels.data() + y * row.size();
            for (size_t i = 0; i < p.nCases; ++i) {
                const Rgb& want = p.pCases[i].out;
                const uint8_t* px = pRow + 4 * i;
                SCOPED_TRACE(testing::Message() << "row " << y << " colour " << p.pCases[i].in.r << ","
                                                << p.pCases[i].in.g << "," << p.pCases[i].in.b);
                EXPECT_NEAR(px[2], want.r, 1);
                EXPECT_NEAR(px[1], want.g, 1);
                EXPECT_NEAR(px[0], want.b, 1);
                EXPECT_EQ(px[3], uint8_t(i * 17)) << "the fourth byte stays";
            }
            EXPECT_EQ(Bytes(pRow + 4 * p.nCases, pRow + row.size()), Bytes(kPadding, 0xA5)) << "padding, row " << y;
        }
    }
}

// The exact conversion, as transicc -c0 makes it: floating point, no
// precalculated table, clipped and rounded.
Rgb exactToSrgb(cmsHTRANSFORM hExact, int r, int g, int b)
{
    const double in[3] = {r / 255.0, g / 255.0, b / 255.0};
    double out[3] = {};
    cmsDoTransform(hExact, in, out, 1);
    const auto code = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return {code(out[0]), code(out[1]), code(out[2])};
}

// A profile that is only a table is drawn within one code value of the exact
// conversion everywhere; Little CMS's precalculated tables stray by 10 to 13.
TEST(ColourTransformTest, TableProfilesAgreeWithTheExactConversion)
{
    const Bytes profile = MakeTableRgbProfile();
    const CColourTransform transform(profile);
    ASSERT_TRUE(transform.ConvertsPixels());
    cmsHPROFILE hTable = cmsOpenProfileFromMem(profile.data(), cmsUInt32Number(profile.size()));
    cmsHPROFILE hSrgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM hExact = cmsCreateTransform(hTable, TYPE_RGB_DBL, hSrgb, TYPE_RGB_DBL,
                                              INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
    cmsCloseProfile(hTable);
    cmsCloseProfile(hSrgb);
    ASSERT_NE(hExact, nullptr);
    // transicc -c0 -s -t1 -i table_rgb.icc -o '*sRGB' (DISABLED_WriteProfiles), rounded:
    // the reference here is the same conversion.
    for (const ReferenceCase& c : kTableRgb) {
        const Rgb exact = exactToSrgb(hExact, c.in.r, c.in.g, c.in.b);
        EXPECT_EQ(exact.r, c.out.r);
        EXPECT_EQ(exact.g, c.out.g);
        EXPECT_EQ(exact.b, c.out.b);
    }
    // Every third code value of each channel, one row per red.
    int nWorst = 0;
    Rgb worst{};
    for (int r = 0; r <= 255; r += 3) {
        Bytes row;
        for (int g = 0; g <= 255; g += 3)
            for (int b = 0; b <= 255; b += 3)
                row.insert(row.end(), {uint8_t(b), uint8_t(g), uint8_t(r), 0});
        transform.ApplyToRows(row.data(), int(row.size() / 4), 1, qsizetype(row.size()));
        const uint8_t* px = row.data();
        for (int g = 0; g <= 255; g += 3)
            for (int b = 0; b <= 255; b += 3, px += 4) {
                const Rgb exact = exactToSrgb(hExact, r, g, b);
                const int nError = std::max({std::abs(px[2] - exact.r), std::abs(px[1] - exact.g),
                                             std::abs(px[0] - exact.b)});
                if (nError > nWorst) {
                    nWorst = nError;
                    worst = {r, g, b};
                }
            }
    }
    cmsDeleteTransform(hExact);
    EXPECT_LE(nWorst, 1) << "at " << worst.r << "," << worst.g << "," << worst.b;
}

// A picture of many colours, as RGB32.
QImage makePicture(int nWidth, int nHeight)
{
    QImage image(nWidth, nHeight, QImage::Format_RGB32);
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
            image.setPixel(x, y, qRgb((x * 7 + y) & 0xFF, (y * 5 + x / 3) & 0xFF, (x * y) & 0xFF));
    return image;
}

Bytes bytesOf(const QImage& image)
{
    return Bytes(image.constBits(), image.constBits() + image.sizeInBytes());
}

Bytes largestProfile(qsizetype nSize)
{
    Bytes profile = MakeDisplayP3Profile();
    profile.resize(size_t(nSize), 0);  // the header's size stays; the rest is never read
    return profile;
}

// Profiles that must leave the picture as it is: refused, or not RGB. Little
// CMS says nothing about any of them on standard error.
TEST(ColourTransformTest, RefusesWhatIsNotAnRgbProfileQuietly)
{
    const Bytes p3 = MakeDisplayP3Profile();
    // Every tag's offset far beyond the end: the header alone is sound.
    Bytes badTagOffsets = p3;
    for (size_t nTag = 0; nTag < p3[131]; ++nTag)
        badTagOffsets[128 + 4 + 12 * nTag + 4] = 0x7F;
    Bytes garbage(600);
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = uint8_t(i * 131 + 7);
    const struct {
        const char* pszName;
        Bytes profile;
    } cases[] = {
        {"empty", {}},
        {"garbage", garbage},
        {"header only", Bytes(p3.begin(), p3.begin() + 128)},
        {"truncated", Bytes(p3.begin(), p3.begin() + qsizetype(p3.size()) / 2)},
        {"tags beyond the end", badTagOffsets},
        {"gray", MakeGrayProfile()},
        {"CMYK", MakeCmykProfile()},
        {"Lab", MakeLabProfile()},
        {"larger than the limit", largestProfile(CColourTransform::kMaxProfileSize + 1)},
    };
    const QImage picture = makePicture(40, 8);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        CStderrCapture capture;
        const CColourTransform transform(c.profile);
        QImage image = picture;
        transform.Apply(image);
        EXPECT_EQ(capture.Text(), "");
        EXPECT_FALSE(transform.IsValid());
        EXPECT_FALSE(transform.IsSrgb());
        EXPECT_FALSE(transform.ConvertsPixels());
        EXPECT_EQ(bytesOf(image), bytesOf(picture));
    }
    // The fixtures above are refused for what they are, not for being broken.
    for (const Bytes& profile : {MakeGrayProfile(), MakeCmykProfile(), MakeLabProfile()}) {
        cmsHPROFILE hProfile = cmsOpenProfileFromMem(profile.data(), cmsUInt32Number(profile.size()));
        EXPECT_NE(hProfile, nullptr);
        if (hProfile)
            cmsCloseProfile(hProfile);
    }
    EXPECT_TRUE(CColourTransform(largestProfile(CColourTransform::kMaxProfileSize)).IsValid());
    EXPECT_FALSE(CColourTransform(nullptr, 100).IsValid());
}

// sRGB profiles, which most photographs carry, are drawn byte for byte; one
// that is merely close is converted.
TEST(ColourTransformTest, SrgbProfilesConvertNothing)
{
    const struct {
        const char* pszName;
        Bytes profile;
        bool bSrgb;
    } cases[] = {
        {"Little CMS's sRGB", MakeLittleCmsSrgbProfile(), true},
        {"tabulated sRGB", MakeTabulatedSrgbProfile(), true},
        {"sRGB primaries, gamma 2.2", MakeGamma22SrgbProfile(), false},
        {"Display P3", MakeDisplayP3Profile(), false},
    };
    const QImage picture = makePicture(64, 64);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        const CColourTransform transform(c.profile);
        EXPECT_TRUE(transform.IsValid());
        EXPECT_EQ(transform.IsSrgb(), c.bSrgb);
        EXPECT_EQ(transform.ConvertsPixels(), !c.bSrgb);
        QImage image = picture;
        transform.Apply(image);
        EXPECT_EQ(bytesOf(image) == bytesOf(picture), c.bSrgb);
    }
}

// Apply takes the formats whose colour does not depend on alpha, converting
// them as ApplyToRows does, and leaves the others alone.
TEST(ColourTransformTest, ApplyTakesRgb32AndArgb32Only)
{
    const CColourTransform transform(MakeAdobeRgbProfile());
    const QImage picture = makePicture(37, 11);
    Bytes rows = bytesOf(picture);
    transform.ApplyToRows(rows.data(), picture.width(), picture.height(), picture.bytesPerLine());
    ASSERT_NE(rows, bytesOf(picture));

    QImage rgb32 = picture;
    transform.Apply(rgb32);
    EXPECT_EQ(bytesOf(rgb32), rows);
    EXPECT_EQ(bytesOf(picture), bytesOf(makePicture(37, 11))) << "the shared original stays";

    QImage argb32 = picture.convertToFormat(QImage::Format_ARGB32);
    for (int x = 0; x < argb32.width(); ++x)
        argb32.setPixel(x, 0, (argb32.pixel(x, 0) & 0xFFFFFF) | uint32_t(x * 5) << 24);
    QImage argbExpected = argb32;
    transform.ApplyToRows(argbExpected.bits(), argbExpected.width(), argbExpected.height(),
                          argbExpected.bytesPerLine());
    transform.Apply(argb32);
    EXPECT_EQ(bytesOf(argb32), bytesOf(argbExpected));
    EXPECT_EQ(qAlpha(argb32.pixel(7, 0)), 35);

    for (const QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB888}) {
        QImage other = picture.convertToFormat(format);
        const Bytes before = bytesOf(other);
        transform.Apply(other);
        EXPECT_EQ(bytesOf(other), before) << "format " << int(format);
    }
    QImage empty;
    transform.Apply(empty);
    EXPECT_TRUE(empty.isNull());
}

// The views convert tiles on several threads with copies of one transform.
TEST(ColourTransformTest, ThreadsShareOneTransform)
{
    const CColourTransform transform(MakeDisplayP3Profile());
    const QImage picture = makePicture(1024, 512);
    QImage expected = picture;
    transform.Apply(expected);
    for (int nRound = 0; nRound < 4; ++nRound) {
        QImage first = picture, second = picture;
        const CColourTransform copy = transform;
        std::thread one([&] { transform.Apply(first); });
        std::thread two([&] { copy.Apply(second); });
        one.join();
        two.join();
        EXPECT_EQ(bytesOf(first), bytesOf(expected)) << "round " << nRound;
        EXPECT_EQ(bytesOf(second), bytesOf(expected)) << "round " << nRound;
    }
}

}  // namespace
