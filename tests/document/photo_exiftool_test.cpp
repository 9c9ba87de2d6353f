// Saved photographs as exiftool reads them: under each metadata rule, what
// is to stay is what the camera's file held, and no GPS tag is left where
// the rule removes them.
#include "codec/jpeg_codec.h"
#include "document/doc_fakes.h"
#include "metadata/tiff_builder.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// exiftool's reading of each file, one object per file keyed "group:tag":
// numbers as stored, binary values in base64, unknown tags and the maker
// note's bytes too.
std::vector<QJsonObject> readWithExiftool(const QStringList& paths)
{
    QProcess process;
    const QStringList options = QStringLiteral("-j -a -G1 -n -b -u -all -MakerNotes").split(QLatin1Char(' '));
    process.start(QStringLiteral("exiftool"), options + paths);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "exiftool did not run (package libimage-exiftool-perl)";
        return {};
    }
    std::vector<QJsonObject> objects;
    for (const QJsonValue& value : QJsonDocument::fromJson(process.readAllStandardOutput()).array())
        objects.push_back(value.toObject());
    EXPECT_EQ(objects.size(), size_t(paths.size()));
    return objects;
}

// What the file itself says (name, dates, the compressed picture's form and
// size, values computed from those) rather than its metadata.
QJsonObject metadataOnly(QJsonObject object)
{
    for (const QString& strKey : object.keys()) {
        if (strKey == QLatin1String("SourceFile") || strKey == QLatin1String("ExifTool:ExifToolVersion") ||
            strKey.startsWith(QLatin1String("System:")) || strKey.startsWith(QLatin1String("File:")) ||
            strKey.startsWith(QLatin1String("Composite:")))
            object.remove(strKey);
    }
    return object;
}

// The source's metadata as the saved file should hold it under the rule.
// The picture was turned a quarter: orientation 1, pixel dimensions swapped;
// IFD1, the thumbnail, goes, and a third IFD becomes the second.
QJsonObject expectedAfterSaving(const QJsonObject& source, MetadataPolicy nPolicy)
{
    QJsonObject expected;
    for (auto it = source.begin(); it != source.end(); ++it) {
        const QString strKey = it.key();
        const QString strGroup = strKey.section(QLatin1Char(':'), 0, 0);
        if (nPolicy == MetadataPolicy::StripAll && strGroup != QLatin1String("JFIF"))
            continue;
        const bool bGps = strGroup == QLatin1String("GPS");
        if (strGroup == QLatin1String("IFD1") || (bGps && nPolicy != MetadataPolicy::KeepAll))
            continue;
        if (strGroup == QLatin1String("IFD2"))
            expected.insert(QLatin1String("IFD1:") + strKey.section(QLatin1Char(':'), 1), it.value());
        else
            expected.insert(strKey, it.value());
    }
    if (nPolicy == MetadataPolicy::StripAll)
        return expected;
    expected.insert(QStringLiteral("IFD0:Orientation"), 1);
    expected.insert(QStringLiteral("ExifIFD:ExifImageWidth"), source.value(QStringLiteral("ExifIFD:ExifImageHeight")));
    expected.insert(QStringLiteral("ExifIFD:ExifImageHeight"), source.value(QStringLiteral("ExifIFD:ExifImageWidth")));
    return expected;
}

// A value as exiftool printed it; [] when absent.
std::string text(const QJsonValue& value)
{
    const QJsonArray array = value.isUndefined() ? QJsonArray() : QJsonArray{value};
    return QJsonDocument(array).toJson(QJsonDocument::Compact).toStdString();
}

void expectSameTags(const QJsonObject& actual, const QJsonObject& expected)
{
    QStringList keys = actual.keys() + expected.keys();
    keys.removeDuplicates();
    for (const QString& strKey : keys)
        EXPECT_EQ(text(actual.value(strKey)), text(expected.value(strKey))) << strKey.toStdString();
}

class PhotoExiftoolTest : public ::testing::Test {
protected:
    void SetUp() override { m_doc.SetFrame(&m_frame); }
    void TearDown() override { EXPECT_TRUE(WaitForJobs(m_doc)); }

    // A camera's JPEG with the EXIF block as it came.
    QString WriteCameraFile(const Bytes& exif)
    {
        std::vector<JpegMarker> markers{{kMarkerApp1, Bytes(kExifSignature, kExifSignature + kExifSignatureSize)}};
        markers[0].data.insert(markers[0].data.end(), exif.begin(), exif.end());
        const std::unique_ptr<CDib> pPicture =
            MakePicture24(64, 48, [](int x, int y) { return qRgb(x * 4, y * 5, (x + y) * 2); });
        CJpegCodec codec;
        codec.SetImage(pPicture.get());
        codec.SetMarkers(&markers);
        const QString strPath = m_dir.filePath(QStringLiteral("camera.jpg"));
        EXPECT_TRUE(codec.CompressToFile(strPath, JpegParams{90, 2, 2, 0, 0}));
        return strPath;
    }
    QString Save(const QString& strName)
    {
        ImageEntry* pEntry = m_doc.GetCurrentEntry();
        m_frame.m_currentParams = pEntry->m_params;
        const QString strPath = m_dir.filePath(strName);
        EXPECT_TRUE(m_doc.OnSaveDocument(strPath));
        return strPath;
    }

    CFakeFrame m_frame;
    CTestDoc m_doc;
    QTemporaryDir m_dir;
};

}  // namespace

TEST_F(PhotoExiftoolTest, EachRuleKeepsTheCamerasTagsAndStripsEveryPosition)
{
    const std::pair<MetadataPolicy, const char*> policies[] = {
        {MetadataPolicy::KeepAll, "keep.jpg"},
        {MetadataPolicy::StripGps, "gps.jpg"},
        {MetadataPolicy::StripAll, "all.jpg"},
    };
    std::vector<NamedExif> sources = MakeCameraExifVariants(6, false);
    sources.push_back({"the camera's", BuildTiff(MakeCameraExif(6, false))});
    for (const auto& [pszName, exif] : sources) {
        SCOPED_TRACE(pszName);
        m_doc.SetPhotoOptions({true, MetadataPolicy::KeepAll});
        const QString strSource = WriteCameraFile(exif);
        ASSERT_TRUE(m_doc.OnOpenDocument(strSource));
        ASSERT_TRUE(WaitForJobs(m_doc));
        QStringList paths{strSource};
        for (const auto& [nPolicy, pszFile] : policies) {
            m_doc.SetPhotoOptions({true, nPolicy});
            ASSERT_TRUE(WaitForJobs(m_doc));
            paths.push_back(Save(QString::fromLatin1(pszFile)));
        }
        m_doc.CloseCurrent();
        const std::vector<QJsonObject> read = readWithExiftool(paths);
        ASSERT_EQ(read.size(), 4u);
        const QJsonObject source = metadataOnly(read[0]);
        ASSERT_TRUE(source.contains(QStringLiteral("GPS:GPSLatitude"))) << "the fixture's position is readable";
        ASSERT_TRUE(source.contains(QStringLiteral("IFD1:ThumbnailImage")));
        for (size_t i = 0; i < std::size(policies); ++i) {
            SCOPED_TRACE(policies[i].second);
            expectSameTags(metadataOnly(read[i + 1]), expectedAfterSaving(source, policies[i].first));
            if (policies[i].first != MetadataPolicy::KeepAll) {
                for (const QString& strKey : read[i + 1].keys())
                    EXPECT_FALSE(strKey.contains(QLatin1String("GPS"))) << strKey.toStdString();
            }
        }
    }
}
