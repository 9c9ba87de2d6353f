/*
 * Builds small pictures whose pixels and metadata are known, writes them as JPEG, TIFF, BMP, PNG,
 * WebP or GIF files, and opens them through a test document. The expected pixels are worked out
 * separately, from the bytes written or by decoding with a library. The fixture opens a file,
 * waits for the background jobs and hands back the record. Its save writes one fixed file and
 * reads that file's metadata and length back. The metadata rule is set on the document, and
 * changing it starts a new compression, so each test waits for the jobs before it looks at a
 * result.
 */
#include "codec/jpeg_codec.h"
#include "colour/icc_fixtures.h"
#include "document/doc_fakes.h"
#include "metadata/chunk_builder.h"
#include "metadata/orientation.h"
#include "metadata/photo_fixtures.h"
#include "metadata/photoshop_irb.h"
#include "metadata/tiff_builder.h"
#include "sources/susie_host.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <lcms2.h>
#include <tiffio.h>
#include <webp/encode.h>

namespace {

// Every pixel different, and no symmetry a wrong turn could hide behind.
std::unique_ptr<CDib> asymmetric(int nWidth, int nHeight)
{
    // qRgb keeps the low eight bits of each part, so the ramps wrap instead of saturating: x = 29
    // gives red 261, stored as 5. Because 9 is odd, red does not repeat within 256 columns.
    return MakePicture24(nWidth, nHeight, [](int x, int y) { return qRgb(x * 9, y * 13, (x * 5 + y * 17) % 256); });
}

// The signature's length is passed in because signatures can hold zero bytes, where measuring the
// string would stop early. The block follows it untouched, so a test can put broken data into an
// otherwise ordinary marker.
JpegMarker rawMarker(int nCode, const char* pSignature, size_t nSignature, const std::vector<uint8_t>& block)
{
    JpegMarker marker{nCode, std::vector<uint8_t>(pSignature, pSignature + nSignature)};
    marker.data.insert(marker.data.end(), block.begin(), block.end());
    return marker;
}

// The packet says orientation 6 whatever the EXIF block beside it says. The orientation test
// expects the turn of the EXIF value, so a picture turned by this packet instead would fail there.
const std::string kXmp = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                         "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
                         "xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" tiff:Orientation=\"6\"/></rdf:RDF></x:xmpmeta>";

// A camera's JPEG: its EXIF block as the camera wrote it (thumbnail and GPS
// included), an XMP packet and, when given, a colour profile.
void writePhoto(const QString& strPath, CDib& picture, int nOrientation, const std::vector<uint8_t>& icc = {})
{
    // EXIF and XMP are put together by hand here, so the file holds exactly these bytes and
    // nothing has been rewritten on the way in.
    std::vector<JpegMarker> markers{
        rawMarker(kMarkerApp1, kExifSignature, kExifSignatureSize, BuildTiff(MakeCameraExif(nOrientation, false))),
        rawMarker(kMarkerApp1, kXmpSignature, kXmpSignatureSize, std::vector<uint8_t>(kXmp.begin(), kXmp.end()))};
    // With only the profile filled in, the builder has no EXIF or XMP to add a second time to the
    // two markers above.
    JpegMetadata iccOnly;
    iccOnly.icc = icc;
    for (JpegMarker& marker : BuildMetadataMarkers(iccOnly, {}))
        markers.push_back(std::move(marker));
    CJpegCodec codec;
    codec.SetImage(&picture);
    codec.SetMarkers(&markers);
    // A failed ASSERT leaves only this helper. The calling test runs on and then fails at its own
    // check of the opened record.
    ASSERT_TRUE(codec.CompressToFile(strPath, JpegParams{95, 1, 1, 0, 0}));
}

// What exiftool reads of a file's XMP and IPTC, each tag under its group
// ("XMP-dc:Creator", "IPTC:Keywords"). The XMP toolkit's name is the last
// writer's, so it is left out.
QJsonObject exiftoolTags(const QString& strPath)
{
    // Runs exiftool on one file and returns its first JSON object. A tool that is missing, runs
    // past a minute or exits with an error is recorded as a failure and gives an empty object.
    QProcess process;
    process.start(QStringLiteral("exiftool"), {"-j", "-a", "-G1", "-xmp:all", "-iptc:all", strPath});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << "exiftool: " << process.readAllStandardError().toStdString();
        return {};
    }
    // The file's path has to go too: the source and the saved file have different names, so
    // comparing their tags would otherwise always fail.
    QJsonObject tags = QJsonDocument::fromJson(process.readAllStandardOutput()).array().at(0).toObject();
    tags.remove(QStringLiteral("SourceFile"));
    tags.remove(QStringLiteral("XMP-x:XMPToolkit"));
    return tags;
}

// A gray or four-component JPEG written by the library itself, with a profile:
// every pixel's samples differ. Returns false when the file could not be made.
bool writeProfiledJpeg(const QString& strPath, int nWidth, int nHeight, J_COLOR_SPACE fileSpace, bool bAdobe,
                       const std::vector<uint8_t>& icc)
{
    // Drives libjpeg directly, because the file's colour space and its Adobe marker must be chosen
    // independently of each other. Samples go in as gray or CMYK, and the library makes YCCK from
    // CMYK where that is asked for.
    std::FILE* pFile = std::fopen(QFile::encodeName(strPath).constData(), "wb");
    if (!pFile)
        return false;
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    // The error handler has to be in place before the compressor is created, since creating it can
    // already report an error.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, pFile);
    const int nComponents = fileSpace == JCS_GRAYSCALE ? 1 : 4;
    cinfo.image_width = JDIMENSION(nWidth);
    cinfo.image_height = JDIMENSION(nHeight);
    cinfo.input_components = nComponents;
    // The order matters from here: jpeg_set_defaults picks its settings from the input colour
    // space, jpeg_set_colorspace then replaces the file's colour space, and that call also sets
    // the Adobe flag, so the flag is overridden last.
    cinfo.in_color_space = nComponents == 1 ? JCS_GRAYSCALE : JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, fileSpace);
    cinfo.write_Adobe_marker = bAdobe;
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // The profile's markers belong between the start of compression and the first scanline;
    // libjpeg refuses them at any other time.
    jpeg_write_icc_profile(&cinfo, icc.data(), unsigned(icc.size()));
    std::vector<uint8_t> row(size_t(nWidth * nComponents));
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = int(cinfo.next_scanline);
        // Each component has its own slope, so swapped channels show up: at x = 2, y = 1 the four
        // samples are 31, 36, 41 and 46.
        for (int x = 0; x < nWidth; ++x)
            for (int c = 0; c < nComponents; ++c)
                row[size_t(x * nComponents + c)] = uint8_t((x * (9 + 4 * c) + y * (13 - 3 * c)) % 256);
        JSAMPROW pRow = row.data();
        jpeg_write_scanlines(&cinfo, &pRow, 1);
    }
    // Finishing writes the last buffered data to the stream, so it comes before fclose. The result
    // of fclose then tells whether those bytes reached the file.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::fclose(pFile) == 0;
}

// The file's samples as the library decodes them (gray, or CMYK as stored),
// top row first.
std::vector<uint8_t> decodedSamples(const QString& strPath, int& nComponents)
{
    // Gives the raw samples from which the expected colours are computed. Since they come from the
    // compressed file and not from the original ramp, JPEG loss is already in them and does not
    // count as a conversion error.
    std::FILE* pFile = std::fopen(QFile::encodeName(strPath).constData(), "rb");
    if (!pFile)
        return {};
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, pFile);
    jpeg_read_header(&cinfo, TRUE);
    // The file's colour space is known only after the header is read, and the output space must be
    // set before decoding starts. YCCK becomes CMYK here, with any inversion of the ink left in
    // place.
    if (cinfo.jpeg_color_space != JCS_GRAYSCALE)
        cinfo.out_color_space = JCS_CMYK;
    jpeg_start_decompress(&cinfo);
    nComponents = cinfo.output_components;
    std::vector<uint8_t> samples(size_t(cinfo.output_width) * cinfo.output_height * size_t(nComponents));
    while (cinfo.output_scanline < cinfo.output_height) {
        // Rows lie end to end without padding: with 37 pixels of four components, row 2 starts at
        // byte 2 * 37 * 4 = 296.
        JSAMPROW pRow = samples.data() + size_t(cinfo.output_scanline) * cinfo.output_width * size_t(nComponents);
        jpeg_read_scanlines(&cinfo, &pRow, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(pFile);
    return samples;
}

// The samples through the profile to sRGB exactly (floating point, no
// precalculated table, clipped), as R, G, B. Ink that Adobe stored inverted
// is turned back first.
std::vector<uint8_t> exactSrgb(const std::vector<uint8_t>& icc, const std::vector<uint8_t>& samples, int nComponents,
                               bool bInverted)
{
    // Computes the reference that the document's own conversion is measured against. A transform
    // that cannot be made gives an empty vector, which the caller catches by checking the size.
    cmsHPROFILE hSource = cmsOpenProfileFromMem(icc.data(), cmsUInt32Number(icc.size()));
    cmsHPROFILE hSrgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM hExact = cmsCreateTransform(hSource, nComponents == 1 ? TYPE_GRAY_DBL : TYPE_CMYK_DBL, hSrgb,
                                              TYPE_RGB_DBL, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
    // The transform keeps what it needs from both profiles, so they can be closed at once, also on
    // the path where it was not created.
    cmsCloseProfile(hSource);
    cmsCloseProfile(hSrgb);
    if (!hExact)
        return {};
    // Gray runs from 0 to 1, ink from 0 to 100.
    const double dScale = nComponents == 1 ? 1.0 / 255 : 100.0 / 255;
    std::vector<uint8_t> rgb;
    for (size_t i = 0; i < samples.size(); i += size_t(nComponents)) {
        double in[4] = {};
        // Adobe's inverted form stores full ink as 0: a sample of 51 becomes 204, which is 80
        // percent ink. Without the inversion the same 51 would be 20 percent.
        for (int c = 0; c < nComponents; ++c)
            in[c] = (bInverted ? 255 - samples[i + size_t(c)] : samples[i + size_t(c)]) * dScale;
        double out[3] = {};
        cmsDoTransform(hExact, in, out, 1);
        // Floating-point output is not limited to the range of sRGB, so colours outside it are
        // clipped before rounding to eight bits.
        for (double v : out)
            rgb.push_back(uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)));
    }
    cmsDeleteTransform(hExact);
    return rgb;
}

// An uncompressed RGB TIFF of the pixels (top row first) with the orientation tag.
bool writeTiff(const QString& strPath, int nWidth, int nHeight, const std::vector<uint8_t>& rgb, uint16_t nOrientation)
{
    // The orientation is only written as a tag. The pixels go in as given, so the same samples
    // serve for all eight orientations.
    TIFF* pTiff = TIFFOpen(QFile::encodeName(strPath).constData(), "w");
    if (!pTiff)
        return false;
    // TIFFSetField takes variable arguments and cannot convert them, so each value is cast to the
    // width its tag expects.
    TIFFSetField(pTiff, TIFFTAG_IMAGEWIDTH, uint32_t(nWidth));
    TIFFSetField(pTiff, TIFFTAG_IMAGELENGTH, uint32_t(nHeight));
    TIFFSetField(pTiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(pTiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(pTiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(pTiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(pTiff, TIFFTAG_ORIENTATION, nOrientation);
    bool bOk = true;
    std::vector<uint8_t> row(size_t(nWidth) * 3);
    for (int y = 0; bOk && y < nHeight; ++y) {
        // TIFFWriteScanline takes a writable buffer and may change it in place, so each row is
        // copied out of the constant input first. The first row that fails ends the loop, and the
        // file is still closed.
        std::memcpy(row.data(), rgb.data() + row.size() * size_t(y), row.size());
        bOk = TIFFWriteScanline(pTiff, row.data(), uint32_t(y), 0) == 1;
    }
    TIFFClose(pTiff);
    return bOk;
}

// The pixels only: a row's padding holds whatever its maker left there.
bool samePixels(const CDib& a, const CDib& b)
{
    // Different sizes or a depth other than 24 bits count as different pictures, which also keeps
    // the row comparison below inside both images.
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetBitCount() != 24 || b.GetBitCount() != 24)
        return false;
    // Rows are compared one at a time through their addresses, so the two pictures may differ in
    // stride. Only width * 3 bytes of each row count.
    for (int y = 0; y < a.GetHeight(); ++y) {
        if (std::memcmp(a.GetPixelAddress(0, y), b.GetPixelAddress(0, y), size_t(a.GetWidth()) * 3) != 0)
            return false;
    }
    return true;
}

// Joins a document to a fake frame and a temporary directory. Tests open a file, change the rule
// or the parameters, wait for the jobs, then save. The record pointer comes from the document, so
// it is not used after CloseCurrent.
class PhotoTest : public ::testing::Test {
protected:
    void SetUp() override { m_doc.SetFrame(&m_frame); }
    // Jobs still running would work on a document that is about to be destroyed, so they have to
    // finish first, even when the test body stopped at a failed ASSERT.
    void TearDown() override { EXPECT_TRUE(WaitForJobs(m_doc)); }
    // Returns only after the jobs are done, so both the source image and its compressed result can
    // be examined. The record may be null when opening failed, which is why each test checks it
    // first.
    ImageEntry* Open(const QString& strPath)
    {
        EXPECT_TRUE(m_doc.OnOpenDocument(strPath));
        EXPECT_TRUE(WaitForJobs(m_doc));
        return m_doc.GetCurrentEntry();
    }
    QString Path(const char* pszName) const { return m_dir.filePath(QString::fromLatin1(pszName)); }
    // What saving writes now, with the record's own parameters.
    JpegMetadata Save(ImageEntry* pEntry, qint64& nLength)
    {
        // The frame's parameters are matched to the record before saving, so the file's length can
        // be compared with the size the record already shows. Each save overwrites saved.jpg, and
        // some tests read that file again afterwards.
        m_frame.m_currentParams = pEntry->m_params;
        const QString strPath = Path("saved.jpg");
        EXPECT_TRUE(m_doc.OnSaveDocument(strPath));
        nLength = QFileInfo(strPath).size();
        return ReadJpegMetadataFile(strPath);
    }

    // The frame is declared before the document that points to it. Members are destroyed in
    // reverse order, so the frame outlives the document.
    CFakeFrame m_frame;
    CTestDoc m_doc;
    QTemporaryDir m_dir;
};

}  // namespace

// Sixteen files are opened: eight orientations, each with turning on and off. With turning off the
// stored pixels must come through unchanged, whatever the tag says.
TEST_F(PhotoTest, EveryOrientationOpensUprightUnlessTurnedOff)
{
    auto pPicture = asymmetric(40, 24);
    for (const bool bAutoRotate : {true, false}) {
        m_doc.SetPhotoOptions({bAutoRotate, MetadataPolicy::KeepAll});
        for (int nOrientation = 1; nOrientation <= 8; ++nOrientation) {
            SCOPED_TRACE(testing::Message() << "orientation " << nOrientation << " turning " << bAutoRotate);
            const QString strPath = Path("camera.jpg");
            writePhoto(strPath, *pPicture, nOrientation);
            // The stored pixels, decoded as they are, then turned as the tag says.
            CDib expected;
            CJpegCodec codec;
            codec.SetImage(&expected);
            // The expectation comes from the written file and not from the original picture,
            // because JPEG is lossy and the comparison is exact.
            ASSERT_TRUE(codec.DecodeFile(strPath));
            if (bAutoRotate) {
                ASSERT_TRUE(ApplyOrientation(expected, nOrientation));
            }
            ImageEntry* pEntry = Open(strPath);
            ASSERT_NE(pEntry, nullptr);
            EXPECT_TRUE(samePixels(*pEntry->m_pSrcImage, expected));
            // Orientations that swap the axes make the 40 x 24 picture 24 wide. The others, and
            // all eight with turning off, leave it 40 wide.
            EXPECT_EQ(pEntry->m_pSrcImage->GetWidth(), bAutoRotate && OrientationTransposes(nOrientation) ? 24 : 40);
            EXPECT_EQ(pEntry->m_bTurned, bAutoRotate && nOrientation != 1);
            // The result is the turned picture compressed: same size.
            ASSERT_TRUE(pEntry->m_pOutImage);
            EXPECT_EQ(pEntry->m_pOutImage->GetWidth(), pEntry->m_pSrcImage->GetWidth());
            m_doc.CloseCurrent();
        }
    }
}

TEST_F(PhotoTest, TiffsThroughThePlugInOpenUprightToo)
{
    CFakeApp app;
    CSusieHost host;
    // Without at least one loaded plug-in a TIFF could not be opened this way, so the test stops
    // here and not at a confusing null record later.
    ASSERT_GT(host.LoadPlugins(false, QStringLiteral(VLM_PLUGIN_DIR)), 0);
    app.m_pHost = &host;
    m_doc.SetApp(&app);
    // 5 x 3 stored pixels, top row first.
    std::vector<uint8_t> rgb;
    // Blue counts the pixels from 7 to 21, so each of the fifteen is unique: the last one, x = 4
    // and y = 2, is (200, 200, 21).
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x)
            rgb.insert(rgb.end(), {uint8_t(x * 50), uint8_t(y * 100), uint8_t(7 + x + 5 * y)});
    }
    auto stored = MakePicture24(5, 3, [&](int x, int y) {
        const uint8_t* p = &rgb[size_t(y * 5 + x) * 3];
        return qRgb(p[0], p[1], p[2]);
    });
    for (uint16_t nOrientation = 1; nOrientation <= 8; ++nOrientation) {
        SCOPED_TRACE(nOrientation);
        ASSERT_TRUE(writeTiff(Path("scan.tif"), 5, 3, rgb, nOrientation));
        CDib expected;
        // Each pass starts from the stored pixels again, because ApplyOrientation turns the very
        // image it is given.
        ASSERT_TRUE(expected.CreateFromPackedDib(stored->GetInfo(), stored->GetBits()));
        ASSERT_TRUE(ApplyOrientation(expected, nOrientation));
        ImageEntry* pEntry = Open(Path("scan.tif"));
        ASSERT_NE(pEntry, nullptr);
        EXPECT_TRUE(samePixels(*pEntry->m_pSrcImage, expected));
        m_doc.CloseCurrent();
    }
    // The application and the plug-in host are locals of this test and are gone before the
    // fixture's document, so the document has to let go of them here.
    m_doc.SetApp(nullptr);
}

// Runs one open record through the rules in turn. The picture carries EXIF, XMP and a profile, and
// orientation 6 makes sure the saved orientation has to be rewritten.
TEST_F(PhotoTest, SavedFilesCarryWhatThePolicyKeepsAndThePreviewSizeIsTheirLength)
{
    auto pPicture = asymmetric(64, 48);
    const std::vector<uint8_t> p3 = MakeDisplayP3Profile();
    writePhoto(Path("camera.jpg"), *pPicture, 6, p3);
    ImageEntry* pEntry = Open(Path("camera.jpg"));
    ASSERT_NE(pEntry, nullptr);
    ASSERT_TRUE(pEntry->m_bTurned);
    EXPECT_TRUE(pEntry->m_colour.ConvertsPixels());
    // The last case returns to keeping everything after all was stripped. It passes only if a rule
    // acts on what is written and leaves the record's own metadata whole.
    const struct {
        const char* pszName;
        MetadataPolicy nPolicy;
        bool bExif, bGps;
    } cases[] = {
        {"keep all", MetadataPolicy::KeepAll, true, true},
        {"strip GPS", MetadataPolicy::StripGps, true, false},
        {"strip all", MetadataPolicy::StripAll, false, false},
        {"keep all again", MetadataPolicy::KeepAll, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        // A new rule compresses the shown picture again at once.
        m_doc.SetPhotoOptions({true, c.nPolicy});
        ASSERT_TRUE(WaitForJobs(m_doc));
        qint64 nLength = 0;
        const JpegMetadata saved = Save(pEntry, nLength);
        // The size shown to the user has to count the metadata as well as the picture, so it must
        // follow every change of rule to the byte.
        EXPECT_EQ(nLength, qint64(pEntry->m_nCompressedSize));
        EXPECT_EQ(saved.icc, p3);  // the colours' meaning always stays
        EXPECT_EQ(!saved.exif.empty(), c.bExif);
        EXPECT_EQ(!saved.xmp.empty(), c.bExif);
        if (c.bExif) {
            // Were the old 6 left in either place, a viewer that obeys it would turn the upright
            // pixels a second time. EXIF and XMP are therefore both checked.
            EXPECT_EQ(ExifOrientation(saved.exif), 1);  // the pixels are upright now
            const std::string strXmp(saved.xmp.begin(), saved.xmp.end());
            EXPECT_NE(strXmp.find("tiff:Orientation=\"1\""), std::string::npos);
            // The GPS IFD's pointer (tag 34853, little-endian) is there or not.
            const std::vector<uint8_t> gpsTag{0x25, 0x88};
            // 34853 is 0x8825, which stored low byte first gives the bytes 25 88 searched for
            // here.
            EXPECT_EQ(std::search(saved.exif.begin(), saved.exif.end(), gpsTag.begin(), gpsTag.end()) !=
                          saved.exif.end(),
                      c.bGps);
        }
    }
}

TEST_F(PhotoTest, ExiftoolReadsNoLocationUnderTheGpsRuleAndEveryOtherXmpAndIptcTagAsBefore)
{
    auto pPicture = asymmetric(32, 24);
    // exiftool would read an XMP copy among the resources as the file's XMP:
    // that copy never stays (see the resources' own tests), so here it is none.
    const Bytes irb = WriteIrbResources({{0x040C, {}, Bytes(64, 0xD8)}, {kIrbIptc, {}, IptcRecord()}});
    // Each source lists the tags that tell a position in its packet. Altitudes and the GPS time
    // count as well as the coordinates.
    const struct {
        const char* pszName;
        std::string strXmp;
        QStringList location;
    } sources[] = {
        {"a drone's packet", DroneXmp(),
         {"XMP-drone-dji:GPSLatitude", "XMP-drone-dji:GPSLongitude", "XMP-drone-dji:AbsoluteAltitude",
          "XMP-drone-dji:RelativeAltitude"}},
        {"a camera's packet", CreatorXmp(),
         {"XMP-exif:GPSLatitude", "XMP-exif:GPSLongitude", "XMP-exif:GPSAltitude", "XMP-exif:GPSDateTime",
          "XMP-iptcExt:LocationShownGPSLatitude", "XMP-iptcExt:LocationShownGPSLongitude"}},
    };
    for (const auto& source : sources) {
        SCOPED_TRACE(source.pszName);
        std::vector<JpegMarker> markers{
            rawMarker(kMarkerApp1, kXmpSignature, kXmpSignatureSize, Bytes(source.strXmp.begin(), source.strXmp.end())),
            rawMarker(kMarkerApp13, kPhotoshopSignature, kPhotoshopSignatureSize, irb)};
        CJpegCodec codec;
        codec.SetImage(pPicture.get());
        codec.SetMarkers(&markers);
        ASSERT_TRUE(codec.CompressToFile(Path("tagged.jpg"), JpegParams{90, 2, 2, 0, 0}));
        const QJsonObject before = exiftoolTags(Path("tagged.jpg"));
        // A listed tag that exiftool did not read in the source would make its later absence prove
        // nothing, so its presence is required first. The same goes for the IPTC tags that are to
        // survive.
        for (const QString& strTag : source.location)
            ASSERT_TRUE(before.contains(strTag)) << strTag.toStdString();
        for (const char* pszTag : {"IPTC:Keywords", "IPTC:Caption-Abstract", "IPTC:CopyrightNotice", "IPTC:City"})
            ASSERT_TRUE(before.contains(QLatin1String(pszTag))) << pszTag;
        // The expectation for the GPS rule is the full reading less the listed tags, so losing or
        // altering any other tag fails just as a position left behind does.
        QJsonObject withoutLocation = before;
        for (const QString& strTag : source.location)
            withoutLocation.remove(strTag);

        ImageEntry* pEntry = Open(Path("tagged.jpg"));
        ASSERT_NE(pEntry, nullptr);
        const struct {
            const char* pszName;
            MetadataPolicy nPolicy;
            QJsonObject expected;
        } rules[] = {
            {"keep all", MetadataPolicy::KeepAll, before},
            {"strip GPS", MetadataPolicy::StripGps, withoutLocation},
            {"strip all", MetadataPolicy::StripAll, {}},
        };
        // All three rules are applied to the same open record, and each result is compared with
        // the source's tags as a whole object.
        for (const auto& rule : rules) {
            SCOPED_TRACE(rule.pszName);
            m_doc.SetPhotoOptions({true, rule.nPolicy});
            ASSERT_TRUE(WaitForJobs(m_doc));
            qint64 nLength = 0;
            Save(pEntry, nLength);
            const QJsonObject after = exiftoolTags(Path("saved.jpg"));
            EXPECT_TRUE(after == rule.expected) << QJsonDocument(after).toJson().toStdString() << "\nexpected\n"
                                                << QJsonDocument(rule.expected).toJson().toStdString();
        }
        m_doc.CloseCurrent();
    }
}

TEST_F(PhotoTest, MalformedMetadataIsIgnoredAndThePictureOpens)
{
    auto pPicture = asymmetric(32, 16);
    std::vector<uint8_t> exif = BuildTiff(MakeCameraExif(6, false));
    exif[4] = 0xFF;  // IFD0 far past the block
    // The profile's marker is well formed around bad content: twelve bytes of name, then chunk 1
    // of 1, make the 14 bytes of signature. The reader therefore gets as far as the 300 bytes that
    // are no profile.
    std::vector<JpegMarker> markers{rawMarker(kMarkerApp1, kExifSignature, kExifSignatureSize, exif),
                                    rawMarker(kMarkerApp2, "ICC_PROFILE\0\1\1", 14, std::vector<uint8_t>(300, 0x5A))};
    CJpegCodec codec;
    codec.SetImage(pPicture.get());
    codec.SetMarkers(&markers);
    ASSERT_TRUE(codec.CompressToFile(Path("broken.jpg"), JpegParams{90, 2, 2, 0, 0}));
    ImageEntry* pEntry = Open(Path("broken.jpg"));
    ASSERT_NE(pEntry, nullptr);
    // The block was built with orientation 6. Had it still been obeyed, the 32 x 16 picture would
    // now be 16 wide.
    EXPECT_FALSE(pEntry->m_bTurned);
    EXPECT_EQ(pEntry->m_pSrcImage->GetWidth(), 32);
    EXPECT_FALSE(pEntry->m_colour.IsValid());  // a profile Little CMS refuses
    qint64 nLength = 0;
    Save(pEntry, nLength);
    EXPECT_EQ(nLength, qint64(pEntry->m_nCompressedSize));
}

TEST_F(PhotoTest, PicturesWithoutMetadataCompressAsBefore)
{
    auto pPicture = asymmetric(32, 16);
    ASSERT_TRUE(pPicture->SaveBmp(Path("plain.bmp")));
    ImageEntry* pEntry = Open(Path("plain.bmp"));
    ASSERT_NE(pEntry, nullptr);
    // A BMP gives the record no marker list at all, so the pointer is null rather than set to an
    // empty list.
    EXPECT_FALSE(pEntry->m_pMarkers);
    EXPECT_FALSE(pEntry->m_colour.IsValid());
    qint64 nLength = 0;
    const JpegMetadata saved = Save(pEntry, nLength);
    EXPECT_TRUE(saved.IsEmpty());
    EXPECT_EQ(nLength, qint64(pEntry->m_nCompressedSize));
}

namespace {

// Colours that Display P3 to sRGB moves most, and grey, with transicc's
// figures for them (those the colour tests hold the JPEG path's transform to).
const struct {
    // The first colour is the number stored in the file, the second what it should look like in
    // sRGB. Grey maps to itself, while blue's red part falls from 70 to 44, so skipping the
    // conversion cannot pass.
    QRgb in, out;
} kP3Colours[] = {
    {qRgb(224, 172, 140), qRgb(234, 169, 135)}, {qRgb(70, 130, 200), qRgb(44, 132, 206)},
    {qRgb(255, 128, 0), qRgb(255, 119, 0)},     {qRgb(40, 90, 40), qRgb(10, 91, 33)},
    {qRgb(200, 30, 60), qRgb(218, 0, 54)},      {qRgb(128, 128, 128), qRgb(128, 128, 128)},
};
// One column for each colour in the table, six at present, so a new entry widens the test pictures
// by itself.
constexpr int kFormatWidth = int(std::size(kP3Colours));
constexpr int kFormatHeight = 2;

// The colours in the first row, the second row the first reversed: no turn
// leaves it as it was.
int colourAt(int x, int y)
{
    // Row 0 holds colours 0 to 5 and row 1 holds 5 to 0, so the pixel at (1, 1) has colour 4. The
    // builders and the expected pictures share this function, which keeps them in step.
    return y == 0 ? x : kFormatWidth - 1 - x;
}

// Rows are packed as R, G, B without padding, 18 bytes for six pixels, which is the stride the
// WebP encoder is given.
std::vector<uint8_t> formatRgb()
{
    std::vector<uint8_t> rgb;
    for (int y = 0; y < kFormatHeight; ++y)
        for (int x = 0; x < kFormatWidth; ++x) {
            const QRgb c = kP3Colours[colourAt(x, y)].in;
            rgb.insert(rgb.end(), {uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c))});
        }
    return rgb;
}

// The lists go in before and after the picture data. PNG wants iCCP ahead of the data, while eXIf
// may follow it, so both places are needed.
Bytes pngWith(const std::vector<Bytes>& before, const std::vector<Bytes>& after = {})
{
    return BuildPng(kFormatWidth, kFormatHeight, formatRgb(), before, after);
}

// A lossless picture in the extended format with the chunks around it.
Bytes webpWith(uint8_t nFlags, const std::vector<Bytes>& before, const std::vector<Bytes>& after)
{
    const std::vector<uint8_t> rgb = formatRgb();
    uint8_t* pOut = nullptr;
    const size_t nSize = WebPEncodeLosslessRGB(rgb.data(), kFormatWidth, kFormatHeight, kFormatWidth * 3, &pOut);
    // If encoding fails, the size is 0 and the minimum with 12 keeps the copied range empty
    // instead of running backwards.
    std::vector<Bytes> chunks = before;
    // The simple format's only chunk, after "RIFF", its size and "WEBP".
    chunks.emplace_back(pOut + std::min<size_t>(nSize, 12), pOut + nSize);
    // The encoder allocated this buffer, so its own function frees it, and only after the chunk
    // has been copied out.
    WebPFree(pOut);
    chunks.insert(chunks.end(), after.begin(), after.end());
    return BuildWebp(nFlags, kFormatWidth, kFormatHeight, chunks);
}

// The palette is the colour table in its own order, so the number from colourAt is already the
// palette index. No colour is approximated.
Bytes gifWith(const std::vector<Bytes>& before, const Bytes& after = {})
{
    std::vector<std::array<uint8_t, 3>> colours;
    for (const auto& c : kP3Colours)
        colours.push_back({uint8_t(qRed(c.in)), uint8_t(qGreen(c.in)), uint8_t(qBlue(c.in))});
    Bytes indices;
    for (int y = 0; y < kFormatHeight; ++y)
        for (int x = 0; x < kFormatWidth; ++x)
            indices.push_back(uint8_t(colourAt(x, y)));
    Bytes gif = BuildGif(kFormatWidth, kFormatHeight, colours, indices, before);
    // A GIF ends with a one-byte trailer. Blocks meant to follow the picture go in just before it,
    // since a reader stops at the trailer.
    gif.insert(gif.end() - 1, after.begin(), after.end());
    return gif;
}

// The stored picture as CDib, turned as the orientation says.
std::unique_ptr<CDib> storedTurned(int nOrientation)
{
    // These formats are written without loss, so the expected picture is made straight from the
    // table and compared exactly.
    auto pDib = MakePicture24(kFormatWidth, kFormatHeight, [](int x, int y) { return kP3Colours[colourAt(x, y)].in; });
    EXPECT_TRUE(ApplyOrientation(*pDib, nOrientation));
    return pDib;
}

// How far the drawn picture, each pixel converted by the record's transform as
// the views convert it, lies from transicc's figure for that pixel.
int drawnError(const ImageEntry& entry)
{
    // Returns the largest difference in any channel of any pixel, so one wrong pixel is not
    // averaged away.
    const CDib& src = *entry.m_pSrcImage;
    QImage image(src.GetWidth(), src.GetHeight(), QImage::Format_RGB32);
    const std::vector<uint32_t> pixels = Pixels24(src);
    for (int y = 0; y < src.GetHeight(); ++y)
        for (int x = 0; x < src.GetWidth(); ++x)
            image.setPixel(x, y, 0xFF000000u | pixels[size_t(y * src.GetWidth() + x)]);
    entry.m_colour.Apply(image);
    int nError = 0;
    for (int y = 0; y < src.GetHeight(); ++y)
        for (int x = 0; x < src.GetWidth(); ++x) {
            // The expected colour is found by the pixel's unconverted value, not by its place, so
            // the check works on turned pictures too. The alpha bits are set on both sides because
            // the table's colours are opaque.
            const QRgb in = pixels[size_t(y * src.GetWidth() + x)] | 0xFF000000u;
            const auto* pColour = std::find_if(std::begin(kP3Colours), std::end(kP3Colours),
                                               [&](const auto& c) { return c.in == in; });
            // A pixel that is not in the table means the picture was altered before drawing. It
            // returns 255, far above the error of 1 that is allowed.
            if (pColour == std::end(kP3Colours))
                return 255;
            const QRgb drawn = image.pixel(x, y);
            nError = std::max({nError, std::abs(qRed(drawn) - qRed(pColour->out)),
                               std::abs(qGreen(drawn) - qGreen(pColour->out)),
                               std::abs(qBlue(drawn) - qBlue(pColour->out))});
        }
    return nError;
}

// Opening through the shipped plug-ins.
class PhotoFormatsTest : public PhotoTest {
protected:
    void SetUp() override
    {
        // The base connects the frame first; the plug-in host is then loaded before the document
        // is given the application that leads to it.
        PhotoTest::SetUp();
        ASSERT_GT(m_host.LoadPlugins(false, QStringLiteral(VLM_PLUGIN_DIR)), 0);
        m_app.m_pHost = &m_host;
        m_doc.SetApp(&m_app);
    }
    void TearDown() override
    {
        // The order is the reverse of setting up: running jobs may still need the plug-ins, so
        // they finish before the application is taken away.
        PhotoTest::TearDown();
        m_doc.SetApp(nullptr);
    }
    // The file is closed before it is opened through the document, so that all its bytes are on
    // disk. The name carries the extension of the format under test.
    ImageEntry* OpenBytes(const char* pszName, const Bytes& file)
    {
        QFile out(Path(pszName));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(reinterpret_cast<const char*>(file.data()), qint64(file.size()));
        out.close();
        return Open(out.fileName());
    }

    // These members are destroyed before the base class's document, which is why TearDown clears
    // the document's pointer to the application.
    CFakeApp m_app;
    CSusieHost m_host;
};

// The orientation here is 6, yet the GIF that carries only this packet is expected to open
// unturned. The packet alone must not turn a picture.
const std::string kFormatXmp = "<x:xmpmeta><rdf:Description tiff:Orientation=\"6\"/></x:xmpmeta>";

}  // namespace

TEST_F(PhotoFormatsTest, ProfilesAndExifOfPngWebpAndGifAreDrawnAndSavedAsAJpegsAre)
{
    const Bytes p3 = MakeDisplayP3Profile();
    const Bytes exif = BuildTiff(MakeCameraExif(6, false));
    const Bytes xmp(kFormatXmp.begin(), kFormatXmp.end());
    // An orientation of 6 also marks the files that carry EXIF, and 1 those without, which is how
    // the check of the saved EXIF below can use the same field.
    const struct {
        const char* pszName;
        Bytes file;
        int nOrientation;
        bool bXmp;
    } cases[] = {
        {"p3.png", pngWith({PngChunk("iCCP", IccpData(p3))}), 1, false},
        {"exif.png", pngWith({PngChunk("iCCP", IccpData(p3))}, {PngChunk("eXIf", exif)}), 6, false},
        {"camera.webp",
         webpWith(kWebpIccFlag | kWebpExifFlag | kWebpXmpFlag, {WebpChunk("ICCP", p3)},
                  {WebpChunk("EXIF", exif), WebpChunk("XMP ", xmp)}),
         6, true},
        {"p3.gif", gifWith({GifApplication("ICCRGBG1012", p3), GifXmpApplication(kFormatXmp)}), 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        ImageEntry* pEntry = OpenBytes(c.pszName, c.file);
        ASSERT_NE(pEntry, nullptr);
        EXPECT_TRUE(samePixels(*pEntry->m_pSrcImage, *storedTurned(c.nOrientation)));
        EXPECT_EQ(pEntry->m_bTurned, c.nOrientation != 1);
        EXPECT_TRUE(pEntry->m_colour.ConvertsPixels());
        EXPECT_LE(drawnError(*pEntry), 1);
        qint64 nLength = 0;
        const JpegMetadata saved = Save(pEntry, nLength);
        EXPECT_EQ(nLength, qint64(pEntry->m_nCompressedSize));
        // The profile must come back byte for byte, whichever container it came from: a compressed
        // PNG chunk, a WebP chunk or GIF sub-blocks.
        EXPECT_EQ(saved.icc, p3);
        EXPECT_EQ(!saved.exif.empty(), c.nOrientation != 1);
        if (!saved.exif.empty()) {
            EXPECT_EQ(ExifOrientation(saved.exif), 1);
        }
        EXPECT_EQ(!saved.xmp.empty(), c.bXmp);
        m_doc.CloseCurrent();
    }
}

// Each kind of damage is made on a file that is otherwise good, and intact files of each format
// stand beside them. Those show that the metadata would have been used had it been whole.
TEST_F(PhotoFormatsTest, HostileChunksLeaveThePictureUnconvertedAndAsStored)
{
    const Bytes p3 = MakeDisplayP3Profile();
    const Bytes exif = BuildTiff(MakeCameraExif(6, false));
    // The profile, then zeros up to one byte past the cap: Little CMS would take it.
    Bytes pastCap = p3;
    pastCap.resize(CColourTransform::kMaxProfileSize + 1);
    Bytes streamCut = IccpData(p3);
    // Only the compressed data is shortened. The chunk is built around it afterwards, so it is the
    // stream that ends early and not the chunk.
    streamCut.resize(streamCut.size() - 40);
    Bytes crcWrong = PngChunk("iCCP", IccpData(p3));
    // A PNG chunk ends with its CRC, so flipping one bit of the last byte breaks the checksum and
    // leaves the profile itself whole.
    crcWrong.back() ^= 1;
    Bytes exifCut = pngWith({}, {PngChunk("eXIf", exif)});
    // Counted from the end: 12 bytes of the closing IEND chunk, 4 of the eXIf chunk's CRC, then
    // half the EXIF data. The file stops in the middle of the block.
    exifCut.resize(exifCut.size() - 12 - 4 - exif.size() / 2);
    const Bytes exifChunk = WebpChunk("EXIF", exif);
    Bytes exifLying = webpWith(kWebpExifFlag, {}, {exifChunk});
    // The chunk is the last in the file, so it starts at the file's size less its own. Four bytes
    // of name come first, then the size, low byte first: 0x7F in its third byte claims more than 8
    // million bytes.
    exifLying[exifLying.size() - exifChunk.size() + 6] = 0x7F;  // the size's third byte: far past the end
    Bytes gifCut = gifWith({}, GifApplication("ICCRGBG1012", p3));
    // The profile is the last block before the trailer, so taking 100 bytes off the end cuts into
    // it after the picture data.
    gifCut.resize(gifCut.size() - 100);
    const struct {
        const char* pszName;
        Bytes file;
        bool bConverts, bTurned;
    } cases[] = {
        {"intact.png", pngWith({PngChunk("iCCP", IccpData(p3))}, {PngChunk("eXIf", exif)}), true, true},
        {"past_cap.png", pngWith({PngChunk("iCCP", IccpData(pastCap))}), false, false},
        {"stream_cut.png", pngWith({PngChunk("iCCP", streamCut)}), false, false},
        {"crc_wrong.png", pngWith({crcWrong}), false, false},
        {"exif_cut.png", exifCut, false, false},
        {"intact.webp", webpWith(kWebpIccFlag | kWebpExifFlag, {WebpChunk("ICCP", p3)}, {WebpChunk("EXIF", exif)}),
         true, true},
        {"icc_unannounced.webp", webpWith(kWebpExifFlag, {WebpChunk("ICCP", p3)}, {}), false, false},
        {"exif_lying.webp", exifLying, false, false},
        {"intact.gif", gifWith({}, GifApplication("ICCRGBG1012", p3)), true, false},
        {"profile_cut.gif", gifCut, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        ImageEntry* pEntry = OpenBytes(c.pszName, c.file);
        ASSERT_NE(pEntry, nullptr);
        EXPECT_EQ(pEntry->m_colour.ConvertsPixels(), c.bConverts);
        EXPECT_EQ(pEntry->m_bTurned, c.bTurned);
        // The picture data lies ahead of the damage or apart from it, so the pixels must match
        // exactly in every case, turned only where the EXIF was intact.
        EXPECT_TRUE(samePixels(*pEntry->m_pSrcImage, *storedTurned(c.bTurned ? 6 : 1)));
        qint64 nLength = 0;
        EXPECT_EQ(Save(pEntry, nLength).icc.empty(), !c.bConverts);
        m_doc.CloseCurrent();
    }
}

// Gray and CMYK pictures go through their profile to sRGB as they are opened:
// what is drawn, compressed and saved is sRGB, and no profile goes with it.
TEST_F(PhotoTest, GrayAndCmykPicturesAreConvertedThroughTheirProfileWhenOpened)
{
    // The Adobe marker decides how the ink is read. The two JCS_CMYK cases use the same samples
    // and profile and differ in that marker alone, so they must come out in different colours.
    const struct {
        const char* pszName;
        J_COLOR_SPACE fileSpace;
        bool bAdobe;
        std::vector<uint8_t> icc;
    } cases[] = {
        {"gray", JCS_GRAYSCALE, false, MakeGrayProfile()},
        {"Adobe CMYK", JCS_CMYK, true, MakeCmykProfile()},
        {"Adobe YCCK", JCS_YCCK, true, MakeCmykProfile()},
        {"plain CMYK", JCS_CMYK, false, MakeCmykProfile()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        const QString strPath = Path("profiled.jpg");
        // Neither 37 nor 21 is a multiple of the JPEG block size of 8, so the partly filled blocks
        // at the edges are covered as well.
        ASSERT_TRUE(writeProfiledJpeg(strPath, 37, 21, c.fileSpace, c.bAdobe, c.icc));
        int nComponents = 0;
        const std::vector<uint8_t> samples = decodedSamples(strPath, nComponents);
        const std::vector<uint8_t> exact = exactSrgb(c.icc, samples, nComponents, c.bAdobe);
        // Three bytes for each pixel. This also catches an empty result from a profile or
        // transform that could not be made, before the loop below indexes into it.
        ASSERT_EQ(exact.size(), size_t(37 * 21 * 3));
        ImageEntry* pEntry = Open(strPath);
        ASSERT_NE(pEntry, nullptr);
        const CDib& image = *pEntry->m_pSrcImage;
        int nWorst = 0;
        for (int y = 0; y < 21; ++y) {
            for (int x = 0; x < 37; ++x) {
                const uint8_t* px = image.GetPixelAddress(x, y);  // blue, green, red
                const uint8_t* want = &exact[size_t(y * 37 + x) * 3];
                nWorst = std::max({nWorst, std::abs(px[2] - want[0]), std::abs(px[1] - want[1]),
                                   std::abs(px[0] - want[2])});
            }
        }
        EXPECT_LE(nWorst, 1);
        // The pixels are sRGB already. A record that still asked for conversion would have its
        // colours changed a second time when drawn.
        EXPECT_FALSE(pEntry->m_colour.ConvertsPixels());
        qint64 nLength = 0;
        EXPECT_TRUE(Save(pEntry, nLength).icc.empty());
        EXPECT_EQ(nLength, qint64(pEntry->m_nCompressedSize));
        m_doc.CloseCurrent();
    }
}

// A saved file carries the RGB profile only with colour pixels: grayscale
// output is made from the picture converted to sRGB and carries none. The
// shown size stays the saved length either way.
TEST_F(PhotoTest, GrayscaleOutputOfAnRgbProfiledPictureIsSrgbGreyWithoutTheProfile)
{
    // Saturated greens and reds, where Adobe RGB's numbers and sRGB's differ most.
    auto pPicture = MakePicture24(48, 32, [](int x, int y) { return qRgb(x * 5, 255 - y * 7, (x * y) % 200); });
    const std::vector<uint8_t> adobe = MakeAdobeRgbProfile();
    writePhoto(Path("adobe.jpg"), *pPicture, 1, adobe);
    ImageEntry* pEntry = Open(Path("adobe.jpg"));
    ASSERT_NE(pEntry, nullptr);
    ASSERT_TRUE(pEntry->m_colour.ConvertsPixels());
    // The luma the encoder makes of the picture as opened, converted to sRGB or not.
    CDib srgb;
    ASSERT_TRUE(srgb.CreateFromPackedDib(pEntry->m_pSrcImage->GetInfo(), pEntry->m_pSrcImage->GetBits()));
    // Only this copy is converted. The record's image keeps its Adobe RGB numbers, which the
    // comparison further down needs as the wrong answer.
    pEntry->m_colour.ApplyToBgrRows(srgb.GetBits(), srgb.GetWidth(), srgb.GetHeight(), qsizetype(srgb.GetStride()));
    // The weights are 0.299, 0.587 and 0.114 in 16-bit fixed point and add up to 65536; 32768
    // rounds to nearest. Pure green (0, 255, 0) gives 150. The pixel's bytes are blue, green, red.
    const auto luma = [](const uint8_t* px) { return (19595 * px[2] + 38470 * px[1] + 7471 * px[0] + 32768) >> 16; };
    // Grayscale comes first and colour second, so the second pass also shows that the profile
    // returns once colour is asked for again.
    for (const int32_t bGray : {1, 0}) {
        SCOPED_TRACE(bGray ? "grayscale" : "colour");
        ASSERT_EQ(m_doc.StartCompression({95, 1, 1, 0, bGray}, false), 1);
        ASSERT_TRUE(WaitForJobs(m_doc));
        qint64 nLength = 0;
        const JpegMetadata saved = Save(pEntry, nLength);
        EXPECT_EQ(nLength, qint64(pEntry->m_nCompressedSize));
        EXPECT_EQ(saved.icc, bGray ? std::vector<uint8_t>() : adobe);
        EXPECT_FALSE(saved.exif.empty());  // the rest of the metadata stays
        // The grey output is in sRGB already, so it must not be converted for display, while the
        // colour output still needs its profile applied.
        EXPECT_EQ(pEntry->ColourOf(pEntry->m_pOutImage.get()).ConvertsPixels(), !bGray);
        // A size probe of these parameters counts the same stream.
        const SizeKey key = SizeKey::Of(pEntry->Encoding());
        // Sizes already known are dropped, so the number checked below has to come from the new
        // request.
        pEntry->m_sizes.clear();
        m_doc.GetSizing().RequestCurve(pEntry, key);
        // The wait handles events so that results can be delivered, and gives up after 20 seconds
        // so that a stuck probe cannot hang the run.
        QDeadlineTimer deadline(20000);
        while (!m_doc.GetSizing().IsIdle() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(qint64(pEntry->m_sizes[key].Get(95)), nLength);
        if (!bGray)
            continue;
        CDib decoded;
        CJpegCodec codec;
        codec.SetImage(&decoded);
        ASSERT_TRUE(codec.DecodeFile(Path("saved.jpg")));
        double dFromSrgb = 0, dAsStored = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 48; ++x) {
                // Grey decodes to three equal channels, so the first stands for all of them.
                const int v = decoded.GetPixelAddress(x, y)[0];
                dFromSrgb += std::abs(v - luma(srgb.GetPixelAddress(x, y)));
                dAsStored += std::abs(v - luma(pEntry->m_pSrcImage->GetPixelAddress(x, y)));
            }
        // The mean is taken over 1536 pixels. Less than one level leaves room for JPEG loss at
        // quality 95; the distance from the unconverted luma is printed for comparison only.
        EXPECT_LT(dFromSrgb / (48 * 32), 1.0) << "as stored: " << dAsStored / (48 * 32);
    }
}
