// Opening files, pasting and saving, through the real document and its
// application stand-in.
#include "document/doc_fakes.h"

#include "codec/jpeg_codec.h"
#include "image/clipboard.h"
#include "platform/mem_file.h"
#include "sources/susie_host.h"
#include "support/test_support.h"
#include "resources/command_ids.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <string>

namespace {

const QString kPluginDir = QStringLiteral(VLM_PLUGIN_DIR);

// Makes DoSave callable from the tests while the real saving stays in place, unlike CTestDoc,
// which replaces it.
class COpenSaveDoc : public CVellumineDoc {
public:
    using CVellumineDoc::DoSave;
};

// Notes the override cursor at the moment saving asks for the parameters.
class CCursorFrame : public CFakeFrame {
public:
    JpegParams GetCurrentParams() const override
    {
        // Null when no override cursor is set; that is noted as -1, so a missing wait cursor shows
        // up in the comparison instead of crashing.
        const QCursor* pCursor = QGuiApplication::overrideCursor();
        m_cursors.push_back(pCursor ? pCursor->shape() : -1);
        return CFakeFrame::GetCurrentParams();
    }
    // Mutable because the getter that fills it is const in the frame's interface.
    mutable std::vector<int> m_cursors;
};

// Files past nBytes cannot grow: writes fail with EFBIG, as on a full disk.
class CFileSizeLimit {
public:
    explicit CFileSizeLimit(rlim_t nBytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // By default SIGXFSZ ends the process. It must be ignored before the limit takes effect,
        // so that an oversized write returns an error instead.
        m_pfnSaved = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        // Lowers the soft limit and leaves the hard one alone, so an ordinary user can raise it
        // again in the destructor. A soft limit above the hard one would be rejected, hence the
        // min().
        limit.rlim_cur = std::min(nBytes, m_saved.rlim_max);
        m_bSet = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~CFileSizeLimit()
    {
        // The reverse order of the constructor: the limit is lifted while the signal is still
        // ignored. Both settings belong to the whole process, so an object of this class should
        // live just as long as the writes it is meant to stop.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_pfnSaved);
    }
    CFileSizeLimit(const CFileSizeLimit&) = delete;
    CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;
    bool IsSet() const { return m_bSet; }

private:
    rlimit m_saved{};
    void (*m_pfnSaved)(int) = SIG_DFL;
    bool m_bSet = false;
};

QByteArray readAll(const QString& strPath)
{
    QFile file(strPath);
    // A file that cannot be opened reads as empty, so callers compare with non-empty bytes or
    // check the size first.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& strPath, const QByteArray& data)
{
    QFile file(strPath);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

QStringList folderListing(const QString& strDir)
{
    // Hidden and system entries are included so that a leftover temporary file shows up, and
    // sorting by name lets two listings be compared directly.
    return QDir(strDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// A 256-colour picture: palette entry i is (i, 255 - i, i / 2).
std::unique_ptr<CDib> makeIndexed(int nWidth, int nHeight)
{
    const BITMAPINFOHEADER bih = MakeInfoHeader(nWidth, nHeight, 8);
    const uint64_t nStride = CDib::RowStride(nWidth, 8);
    // A packed bitmap is the header, the colour table and then the rows, without gaps. For 13 x 7
    // pixels a row is padded from 13 to 16 bytes, which gives 40 + 1024 + 112 = 1176 bytes.
    std::vector<uint8_t> block(sizeof bih + 256 * sizeof(RGBQUAD) + nStride * uint64_t(nHeight));
    std::memcpy(block.data(), &bih, sizeof bih);
    auto* pTable = reinterpret_cast<RGBQUAD*>(block.data() + sizeof bih);
    for (int i = 0; i < 256; ++i)
        pTable[i] = RGBQUAD{uint8_t(i / 2), uint8_t(255 - i), uint8_t(i), 0};
    uint8_t* pRows = block.data() + sizeof bih + 256 * sizeof(RGBQUAD);
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
            pRows[nStride * uint64_t(y) + uint64_t(x)] = uint8_t(x * 7 + y * 13);
    auto pDib = std::make_unique<CDib>();
    EXPECT_TRUE(pDib->CreateFromPackedDib(block.data(), block.size(), nullptr, 0));
    return pDib;
}

// Noise compresses badly: its stream spans many of the codec's buffers.
std::unique_ptr<ImageEntry> makeNoisyEntry(const QString& strName, int nWidth, int nHeight)
{
    // Marked as a modified clipboard record, so a test can watch the modified flag being cleared
    // by a save.
    std::unique_ptr<ImageEntry> pEntry = MakeEntry(strName, nWidth, nHeight, SOURCE_CLIPBOARD, 1);
    CDib& image = *pEntry->m_pSrcImage;
    uint32_t nSeed = 12345;
    for (int y = 0; y < nHeight; ++y) {
        // The address is fetched anew for each row, so neither the row order nor the padding
        // matters here.
        uint8_t* pRow = image.GetPixelAddress(0, y);
        for (int i = 0; i < nWidth * 3; ++i) {
            // The fixed seed gives the same noise in each run, so streams can be compared byte for
            // byte. The unsigned product wraps by definition, and the top byte is used because the
            // low bits of such a generator repeat after short periods.
            nSeed = nSeed * 1103515245u + 12345u;
            pRow[i] = uint8_t(nSeed >> 24);
        }
    }
    return pEntry;
}

// What the codec writes for the picture with these parameters, swap on.
QByteArray referenceStream(const CDib& image, const JpegEncoding& encoding)
{
    CJpegCodec codec;
    // SetImage takes a non-const pointer, hence the cast.
    codec.SetImage(const_cast<CDib*>(&image));
    CMemFile file;
    if (!codec.Compress(file, encoding, true))
        return {};
    // Copies the bytes, since the memory file goes away on return. A failed compression gives an
    // empty array instead, which cannot equal a real saved file.
    return QByteArray(reinterpret_cast<const char*>(file.GetBuffer()), qsizetype(file.GetLength()));
}

// What readFrameHeader finds; the marker stays 0 and the sampling empty when the data has no frame
// header it accepts.
struct FrameHeader {
    int nSofMarker = 0;
    std::vector<std::array<int, 2>> sampling;  // h, v per component
};

FrameHeader readFrameHeader(const QByteArray& data)
{
    const auto* s = reinterpret_cast<const uint8_t*>(data.constData());
    const size_t nSize = size_t(data.size());
    FrameHeader frame;
    // Starts after the two bytes of the start marker and goes from segment to segment. The length
    // is big-endian and counts its own two bytes but not the marker: a first segment of length 16
    // at offset 2 puts the next one at 2 + 2 + 16 = 20. A byte other than 0xFF where a marker
    // belongs ends the walk.
    for (size_t i = 2; i + 4 <= nSize && s[i] == 0xFF;) {
        const int nMarker = s[i + 1];
        const size_t nLength = size_t(s[i + 2]) << 8 | s[i + 3];
        // C0 to C2 are the baseline, extended and progressive frames.
        if (nMarker >= 0xC0 && nMarker <= 0xC2 && i + 10 <= nSize) {
            frame.nSofMarker = nMarker;
            // After marker, length, precision, height and width, the component count is at i + 9.
            // Three bytes follow for each component, and the middle one holds both factors: 0x21
            // means 2 horizontally and 1 vertically. The size check stops a count that runs past
            // the end of the data.
            for (size_t c = 0; c < s[i + 9] && i + 12 + 3 * c < nSize; ++c)
                frame.sampling.push_back({s[i + 11 + 3 * c] >> 4, s[i + 11 + 3 * c] & 15});
            break;
        }
        i += 2 + nLength;
    }
    return frame;
}

class OpenSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_doc.SetFrame(&m_frame);
        m_doc.SetApp(&m_app);
        m_strDir = MakeTempDir();
    }
    void TearDown() override
    {
        // Jobs report to the frame's receiver, so they have to finish while the fixture's members
        // still exist.
        EXPECT_TRUE(WaitForJobs(m_doc));
        // An override cursor left behind would mean that a wait cursor was set without being
        // restored.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
    QString Path(const char* pszName) const { return m_strDir + u'/' + QString::fromUtf8(pszName); }

    CCursorFrame m_frame;  // the frame and the application outlive the document
    CFakeApp m_app;
    COpenSaveDoc m_doc;
    QString m_strDir;
};

}  // namespace

TEST_F(OpenSaveTest, ReadersDecideNotTheExtension)
{
    const QString strBmpAsJpg = Path("bitmap.jpg");
    // The contents and the extension disagree on purpose in this file and the next, so opening by
    // extension would pick the wrong reader.
    ASSERT_TRUE(MakePicture(20, 10)->SaveBmp(strBmpAsJpg));
    const QString strJpgAsBmp = Path("photo.bmp");
    const std::unique_ptr<CDib> pJpegSource = MakePicture(17, 9);
    CJpegCodec codec;
    codec.SetImage(pJpegSource.get());
    ASSERT_TRUE(codec.CompressToFile(strJpgAsBmp, JpegParams{}));
    const QString strIndexed = Path("256 colours.bmp");
    ASSERT_TRUE(makeIndexed(13, 7)->SaveBmp(strIndexed));

    const struct {
        QString strPath;
        const char* pszName;
        int nWidth, nHeight;
    } cases[] = {
        {strBmpAsJpg, "bitmap.jpg", 20, 10},
        {strJpgAsBmp, "photo.bmp", 17, 9},
        {strIndexed, "256 colours.bmp", 13, 7},
    };
    // One recorder spans the whole loop, so the check after it covers the three files together.
    CMessageRecorder messages;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        ASSERT_TRUE(m_doc.OnOpenDocument(c.strPath));
        const ImageEntry* pEntry = m_doc.GetCurrentEntry();
        ASSERT_NE(pEntry, nullptr);
        EXPECT_EQ(pEntry->m_strName, QString::fromUtf8(c.pszName));
        EXPECT_EQ(pEntry->m_strPath, c.strPath);
        EXPECT_EQ(pEntry->m_nSource, SOURCE_FILE);
        EXPECT_EQ(pEntry->m_bModified, 0);
        // Holds for the 8-bit file too: it is converted on opening.
        EXPECT_EQ(pEntry->m_pSrcImage->GetBitCount(), 24);
        EXPECT_EQ(pEntry->m_pSrcImage->GetWidth(), c.nWidth);
        EXPECT_EQ(pEntry->m_pSrcImage->GetHeight(), c.nHeight);
        EXPECT_EQ(qint64(pEntry->m_nFileSize), QFileInfo(c.strPath).size());
        EXPECT_EQ(m_app.m_openFolders.back(), m_strDir);
    }
    EXPECT_EQ(m_doc.GetEntryCount(), 3);
    EXPECT_EQ(m_app.m_openFolders.size(), 3u);
    EXPECT_TRUE(messages.Texts().empty());

    // The palette's colours, not its indices, reach the 24-bit source.
    const CDib& converted = *m_doc.GetCurrentEntry()->m_pSrcImage;
    const uint8_t* pPixel = converted.GetPixelAddress(3, 0);  // top row: stored row 6, index 3*7 + 6*13
    const int nIndex = (3 * 7 + 6 * 13) & 255;
    // The index is 21 + 78 = 99, so blue is 49, green 156 and red 99. Three different values also
    // reveal swapped channels.
    EXPECT_EQ(pPixel[0], nIndex / 2);
    EXPECT_EQ(pPixel[1], 255 - nIndex);
    EXPECT_EQ(pPixel[2], nIndex);
}

TEST_F(OpenSaveTest, PlugInFormatsOpenOnlyWithTheHost)
{
    const QString strPng = Path("picture.png");
    QImage png(6, 4, QImage::Format_RGB32);
    png.fill(QColor(10, 200, 30));
    ASSERT_TRUE(png.save(strPng, "PNG"));
    const QString strText = Path("notes.txt");
    ASSERT_TRUE(writeAll(strText, "not a picture, whatever a reader may hope\n"));

    // Local to the test although the fixture's document outlives it, which is why the jobs are
    // waited for at the end of the test and not just in TearDown.
    CSusieHost host;
    ASSERT_GT(host.LoadPlugins(false, kPluginDir), 0);

    const struct {
        const char* pszCase;
        QString strPath;
        CSusieHost* pHost;
        const char* pszMessage;  // null: the picture opens
    } cases[] = {
        {"png without plug-ins", strPng, nullptr, "picture.png は読み込み可能な形式ではありません。"},
        {"text with plug-ins", strText, &host, "notes.txt は読み込み可能な形式ではありません。"},
        {"png with plug-ins", strPng, &host, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        // Both failing cases come first. Their check for an empty folder list relies on that
        // order, because a successful open adds the folder to it.
        m_app.m_pHost = c.pHost;
        const int nBefore = m_doc.GetEntryCount();
        CMessageRecorder messages;
        const bool bOpened = m_doc.OnOpenDocument(c.strPath);
        if (c.pszMessage) {
            EXPECT_FALSE(bOpened);
            // A refused file leaves the record list as it was.
            EXPECT_EQ(m_doc.GetEntryCount(), nBefore);
            EXPECT_EQ(messages.Texts(), std::vector<QString>{QString::fromUtf8(c.pszMessage)});
            EXPECT_TRUE(m_app.m_openFolders.empty());
        } else {
            ASSERT_TRUE(bOpened);
            EXPECT_TRUE(messages.Texts().empty());
            const CDib& image = *m_doc.GetCurrentEntry()->m_pSrcImage;
            EXPECT_EQ(image.GetBitCount(), 24);
            // 6 x 4 pixels make 24 equal values; 0x0AC81E is red 10, green 200 and blue 30.
            EXPECT_EQ(Pixels24(image), std::vector<uint32_t>(24, 0x0AC81E));
        }
    }
    EXPECT_TRUE(WaitForJobs(m_doc));  // before the host unloads its modules
}

TEST_F(OpenSaveTest, FoldersAndMissingPaths)
{
    ASSERT_TRUE(MakePicture(8, 8)->SaveBmp(Path("kept.bmp")));
    ASSERT_TRUE(m_doc.OnOpenDocument(Path("kept.bmp")));
    // Set by hand so that the reset by the missing file further down has something to clear.
    m_doc.SetModifiedFlag(true);
    CMessageRecorder messages;

    // A folder opens the open dialog there, and nothing else.
    EXPECT_FALSE(m_doc.OnOpenDocument(m_strDir));
    // The folder itself is passed to the dialog. The title checked below still names the picture,
    // so the document was not reset.
    EXPECT_EQ(m_app.m_openDialogs, std::vector<QString>{m_strDir});
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_EQ(m_doc.GetTitle(), "kept.bmp");

    // A missing file resets the document, keeps the records, and names the full path.
    const QString strGone = Path("gone.jpg");
    EXPECT_FALSE(m_doc.OnOpenDocument(strGone));
    EXPECT_EQ(messages.Texts(), std::vector<QString>{strGone + QStringLiteral(" が見つかりませんでした。")});
    EXPECT_EQ(m_doc.GetTitle(), QStringLiteral("無題"));
    EXPECT_EQ(m_doc.GetPathName(), "");
    EXPECT_FALSE(m_doc.IsModified());
    // Resetting touches the document's title, path and modified flag, while the opened picture
    // stays in the list and stays current.
    EXPECT_EQ(m_doc.GetEntryCount(), 1);
    EXPECT_EQ(m_doc.GetCurrentIndex(), 0);
}

TEST_F(OpenSaveTest, PicturesTooLargeForJpegAreRefusedWithOneMessage)
{
    // The second line that the messages for opened and pasted pictures share.
    const QString strLimit = QStringLiteral("\nJPEG で扱える幅と高さは 65500 ピクセルまでです。");
    CSusieHost host;
    ASSERT_GT(host.LoadPlugins(false, kPluginDir), 0);
    m_app.m_pHost = &host;
    const struct {
        const char* pszName;
        int nWidth;
        int nHeight;
        bool bOpens;
    } cases[] = {
        {"wide.bmp", 65501, 1, false},
        {"tall.bmp", 1, 65501, false},
        {"widest.bmp", 65500, 2, true},
        // Through a plug-in, wider than its reader's own bitmaps go.
        {"wide.png", 70000, 10, false},
        {"tall.png", 10, 70000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        // The PNG files are read by the plug-ins and the BMP files by the document itself, so both
        // ways in are held to the same limit.
        if (QByteArray(c.pszName).endsWith(".png")) {
            // One byte per pixel keeps a picture 70000 pixels wide at about 700 KB.
            QImage picture(c.nWidth, c.nHeight, QImage::Format_Grayscale8);
            picture.fill(90);
            ASSERT_TRUE(picture.save(Path(c.pszName), "PNG"));
        } else {
            ASSERT_TRUE(MakePicture(c.nWidth, c.nHeight)->SaveBmp(Path(c.pszName)));
        }
        // Taken for each case because the one accepted picture raises the count for those after
        // it.
        const int nBefore = m_doc.GetEntryCount();
        CMessageRecorder messages;
        EXPECT_EQ(m_doc.OnOpenDocument(Path(c.pszName)), c.bOpens);
        // Adding a picture starts its preview job, whose output is checked below.
        ASSERT_TRUE(WaitForJobs(m_doc));
        if (c.bOpens) {
            EXPECT_TRUE(messages.Texts().empty());
            ASSERT_EQ(m_doc.GetEntryCount(), nBefore + 1);
            // The output picture shows that 65500 can be compressed as well as opened; 65501 in
            // the first two cases is one too many.
            EXPECT_TRUE(m_doc.GetCurrentEntry()->m_pOutImage);
        } else {
            EXPECT_EQ(messages.Texts(),
                      std::vector<QString>{QString::fromUtf8(c.pszName) + QStringLiteral(" は大きすぎて開けません。") + strLimit});
            EXPECT_EQ(m_doc.GetEntryCount(), nBefore);
        }
    }

    // The same for a pasted picture, which keeps its number for the next one.
    CFakeClipboard clipboard;
    // The fake has to be installed before this copy, or the picture would go to the real clipboard
    // service.
    ASSERT_TRUE(MakePicture(65501, 1)->CopyToClipboard());
    CMessageRecorder messages;
    const int nBefore = m_doc.GetEntryCount();
    m_doc.OnCommand(ID_EDIT_PASTE);
    EXPECT_EQ(messages.Texts(), std::vector<QString>{QStringLiteral("クリップボード1 は大きすぎて開けません。") + strLimit});
    EXPECT_EQ(m_doc.GetEntryCount(), nBefore);
    // The paste count is the number the next pasted picture will get. The refused one was called
    // number 1 in the message, and 1 is still free.
    EXPECT_EQ(m_doc.GetPasteCount(), 1);
}

TEST_F(OpenSaveTest, AJpegClaiming65500x65500GetsOneMessageTheRightOne)
{
    // A real stream whose frame header claims 65500 x 65500: more pixels than a picture may hold.
    const std::unique_ptr<CDib> pSmall = MakePicture(16, 16);
    CJpegCodec codec;
    codec.SetImage(pSmall.get());
    ASSERT_TRUE(codec.CompressToFile(Path("huge.jpg"), JpegParams{}));
    QByteArray bytes = readAll(Path("huge.jpg"));
    // Default parameters are expected to give a baseline frame, marker FF C0; the assertion below
    // stops the test if none is found.
    const qsizetype nFrame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(nFrame, 0);
    for (int i : {5, 7}) {  // height, then width, after the marker, length and precision
        // 0xFFDC is 65500, high byte first. The marker and the length take two bytes each and the
        // precision one, so the height starts at 5 and the width at 7.
        bytes[nFrame + i] = char(0xFF);
        bytes[nFrame + i + 1] = char(0xDC);
    }
    ASSERT_TRUE(writeAll(Path("huge.jpg"), bytes));
    // A file of a few hundred bytes: the user is asked first, and nothing else
    // tries the file once the question has been answered.
    const QString strQuestion =
        QStringLiteral("huge.jpg は 65500×65500 ピクセルで、開くには約 12.0 GB のメモリが必要です。開きますか?");
    // The size in the question agrees with 65500 * 65500 pixels of 3 bytes: 12,870,750,000 bytes
    // are 11.99 units of 2^30, shown as 12.0.
    const struct {
        const char* pszCase;
        int nAnswer;
        std::vector<QString> messages;
    } cases[] = {
        {"no", IDNO, {strQuestion}},
        {"yes", IDYES, {strQuestion, QStringLiteral("ﾒﾓﾘが不足しています。")}},
    };
    CSusieHost host;
    ASSERT_GT(host.LoadPlugins(false, kPluginDir), 0);
    for (const auto& c : cases) {
        // The cast gives both list elements one type, which the loop needs. With plug-ins loaded a
        // further reader could try the file and add its own message, so both set-ups must give the
        // same texts.
        for (CSusieHost* pHost : {static_cast<CSusieHost*>(nullptr), &host}) {
            SCOPED_TRACE(std::string(c.pszCase) + (pHost ? " with plug-ins" : " without plug-ins"));
            m_app.m_pHost = pHost;
            // The recorder also answers: it replies to the question with the case's answer.
            CMessageRecorder messages(c.nAnswer);
            EXPECT_FALSE(m_doc.OnOpenDocument(Path("huge.jpg")));
            EXPECT_EQ(messages.Texts(), c.messages);
            EXPECT_EQ(m_doc.GetEntryCount(), 0);
        }
    }
}

TEST_F(OpenSaveTest, PastingConvertsNamesAndCounts)
{
    CFakeClipboard clipboard;
    CCmdUI ui;
    ui.m_nID = ID_EDIT_PASTE;
    ASSERT_TRUE(m_doc.OnUpdateCommand(ui));
    // With an empty clipboard the paste command is offered but disabled.
    EXPECT_FALSE(ui.m_bEnabled);

    // A block no reader accepts: nothing is added, nothing said, no number used.
    clipboard.m_block = QByteArray("\x28\0\0\0garbage", 11);
    CMessageRecorder messages;
    ASSERT_TRUE(m_doc.OnUpdateCommand(ui));
    // The command is enabled by the mere presence of a block; whether it can be read is found out
    // when pasting.
    EXPECT_TRUE(ui.m_bEnabled);
    m_doc.OnCommand(ID_EDIT_PASTE);
    EXPECT_EQ(m_doc.GetEntryCount(), 0);
    EXPECT_EQ(m_doc.GetPasteCount(), 1);

    // A 32-bit picture, 5 x 3: bytes blue, green, red, unused.
    const int w = 5, h = 3;
    const BITMAPINFOHEADER bih = MakeInfoHeader(w, h, 32);
    QByteArray block(reinterpret_cast<const char*>(&bih), sizeof bih);
    std::vector<uint32_t> expected(size_t(w * h));
    // Rows are stored from the bottom up, so stored row 0 fills the last row of the expected
    // picture: with h = 3 and w = 5 its first pixel goes to index 2 * 5 + 0 = 10. Four bytes per
    // pixel need no padding.
    for (int nRow = 0; nRow < h; ++nRow) {
        for (int x = 0; x < w; ++x) {
            const uint8_t b = uint8_t(x * 40), g = uint8_t(nRow * 60 + 5), r = 200;
            // The fourth byte is not zero, so it would spoil the comparison if it leaked into a
            // colour.
            block.append(char(b)).append(char(g)).append(char(r)).append(char(0x7F));
            expected[size_t((h - 1 - nRow) * w + x)] = uint32_t(r) << 16 | uint32_t(g) << 8 | b;
        }
    }
    clipboard.m_block = block;

    COpenSaveDoc noFrame;  // no main window: nothing happens
    noFrame.OnCommand(ID_EDIT_PASTE);
    EXPECT_EQ(noFrame.GetEntryCount(), 0);
    EXPECT_EQ(noFrame.GetPasteCount(), 1);

    // The same block is pasted twice; each paste becomes a record of its own with the next number.
    for (const char* pszName : {"クリップボード1", "クリップボード2"}) {
        m_doc.OnCommand(ID_EDIT_PASTE);
        const ImageEntry* pEntry = m_doc.GetCurrentEntry();
        ASSERT_NE(pEntry, nullptr);
        EXPECT_EQ(pEntry->m_strName, QString::fromUtf8(pszName));
        EXPECT_EQ(pEntry->m_nSource, SOURCE_CLIPBOARD);
        EXPECT_EQ(pEntry->m_strPath, "");
        EXPECT_EQ(pEntry->m_bModified, 1);
        EXPECT_TRUE(m_doc.IsModified());
        EXPECT_EQ(pEntry->m_pSrcImage->GetBitCount(), 24);
        EXPECT_EQ(Pixels24(*pEntry->m_pSrcImage), expected);
        // The size of the picture as a BMP file: 48 bytes of rows plus a 14-byte file header and a
        // 40-byte info header make 102.
        EXPECT_EQ(pEntry->m_nFileSize, 16u * 3 + 54);  // 24-bit rows of 15 bytes padded to 16
    }
    EXPECT_EQ(m_doc.GetPasteCount(), 3);
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(OpenSaveTest, SaveDialogProposesANameAndCancelWritesNothing)
{
    m_app.m_strSaveFolder = Path("remembered");
    CMessageRecorder messages;
    // A title is cut at the first space or at one of # % ; and backslash, and otherwise loses just
    // its last extension: "my photo.jpg" gives "my", but "shot.final.jpeg" gives "shot.final".
    const struct {
        const char* pszTitle;
        const char* pszProposed;
    } titles[] = {
        {"クリップボード1", "クリップボード1"},
        {"my photo.jpg", "my"},
        {"shot.final.jpeg", "shot.final"},
        {"a#b.jpg", "a"},
        {"50%.bmp", "50"},
        {"x;y.png", "x"},
        {"c\\d.jpg", "c"},
        {"noextension", "noextension"},
    };
    for (const auto& c : titles) {
        SCOPED_TRACE(c.pszTitle);
        ASSERT_EQ(m_doc.AddEntry(MakeEntry(QString::fromUtf8(c.pszTitle), 8, 8, SOURCE_CLIPBOARD, 1)), 1);
        // The fake application's answer is still empty here, which counts as cancelling the
        // dialog.
        m_doc.OnCommand(ID_FILE_SAVE_AS);
        ASSERT_FALSE(m_app.m_saveDialogs.empty());
        EXPECT_EQ(m_app.m_saveDialogs.back().strDefaultName, QString::fromUtf8(c.pszProposed));
        EXPECT_EQ(m_app.m_saveDialogs.back().strInitialFolder, Path("remembered"));
    }

    // A given path keeps its folder, dots and all.
    const struct {
        QString strPath;
        QString strProposed;
    } paths[] = {
        {Path("dir.v2/file.jpg"), Path("dir.v2/file")},
        {Path("dir.v2/file"), Path("dir.v2/file")},
        {Path("dir.v2/my photo.jpeg"), Path("dir.v2/my photo")},
    };
    for (const auto& c : paths) {
        // The dialog is asked even though a path is given. The space in "my photo" survives here,
        // unlike in a title, and the dot in the folder's name is not taken for an extension.
        EXPECT_FALSE(m_doc.DoSave(c.strPath, true));
        EXPECT_EQ(m_app.m_saveDialogs.back().strDefaultName, c.strProposed);
    }

    // The folder dir.v2 is not created either, since nothing may be written before the user
    // confirms.
    EXPECT_TRUE(folderListing(m_strDir).isEmpty());
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_TRUE(m_app.m_recentFiles.empty());
    EXPECT_EQ(m_app.m_strSaveFolder, Path("remembered"));
    EXPECT_EQ(m_doc.GetCurrentEntry()->m_bModified, 1);
    EXPECT_TRUE(m_doc.IsModified());
    // The title is that of the record added last; the cancelled saves did not replace it with a
    // path.
    EXPECT_EQ(m_doc.GetTitle(), "noextension");
}

TEST_F(OpenSaveTest, SavingWritesTheFramesParameters)
{
    // The values are quality, horizontal and vertical sampling, progressive and grayscale. Between
    // them the cases switch the last two on separately and together.
    const JpegParams cases[] = {
        {85, 2, 2, 0, 0},
        {50, 1, 1, 1, 0},
        {70, 2, 1, 0, 1},
        {95, 1, 2, 1, 1},
    };
    for (const JpegParams& params : cases) {
        SCOPED_TRACE(testing::Message() << params.quality << " " << params.horizontal << "x" << params.vertical
                                        << " p" << params.progressive << " g" << params.grayscale);
        // The preview job runs with the same parameters: its size is the file's.
        m_app.m_defaultParams = params;
        // 41 x 37 is no multiple of 8 or 16, so the blocks at the right and bottom edges are
        // incomplete. The default parameters are set before this call because adding the record
        // starts the preview job.
        ASSERT_EQ(m_doc.AddEntry(makeNoisyEntry(QStringLiteral("クリップボード1"), 41, 37)), 1);
        ASSERT_TRUE(WaitForJobs(m_doc));
        ImageEntry* pEntry = m_doc.GetCurrentEntry();
        m_frame.m_currentParams = params;
        // The same name serves all the cases, so from the second one on a save replaces an
        // existing file.
        const QString strTarget = Path("saved.jpg");
        m_app.m_strSaveAnswer = strTarget;
        m_app.m_recentFiles.clear();
        // The frame lives through the whole loop and its notes pile up, so they are cleared to
        // leave those of this one save.
        m_frame.m_cursors.clear();

        CMessageRecorder messages;
        m_doc.OnCommand(ID_FILE_SAVE_AS);
        EXPECT_TRUE(messages.Texts().empty());

        const QByteArray saved = readAll(strTarget);
        ASSERT_GT(saved.size(), 10);
        EXPECT_TRUE(saved.startsWith("\xFF\xD8\xFF\xE0"));
        // The first segment's text follows the 2-byte start marker, a 2-byte marker and a 2-byte
        // length, hence offset 6. The explicit length keeps the zero that ends the name.
        EXPECT_EQ(saved.mid(6, 5), QByteArray("JFIF\0", 5));
        const FrameHeader frame = readFrameHeader(saved);
        EXPECT_EQ(frame.nSofMarker, params.progressive ? 0xC2 : 0xC0);
        ASSERT_EQ(frame.sampling.size(), params.grayscale ? 1u : 3u);
        // The first component carries the chosen factors, also in a grayscale file, where it is
        // the only one.
        EXPECT_EQ(frame.sampling[0], (std::array<int, 2>{params.horizontal, params.vertical}));
        EXPECT_EQ(saved, referenceStream(*pEntry->m_pSrcImage, m_doc.EncodingFor(params)));
        // This size was set by the preview job before the save, so its equality shows that preview
        // and file use the same encoding.
        EXPECT_EQ(qint64(pEntry->m_nCompressedSize), saved.size());

        EXPECT_EQ(pEntry->m_bModified, 0);
        EXPECT_FALSE(m_doc.IsModified());
        EXPECT_EQ(m_doc.GetPathName(), strTarget);
        EXPECT_EQ(m_doc.GetTitle(), "saved.jpg");
        EXPECT_EQ(pEntry->m_strName, QStringLiteral("クリップボード1"));  // the record keeps its own
        EXPECT_EQ(m_app.m_recentFiles, std::vector<QString>{strTarget});
        EXPECT_EQ(m_app.m_strSaveFolder, m_strDir);
        // One entry means that the parameters were asked for once, with the wait cursor already
        // showing.
        EXPECT_EQ(m_frame.m_cursors, std::vector<int>{Qt::WaitCursor});
        // A temporary file left by the save would appear next to the target.
        EXPECT_EQ(folderListing(m_strDir), QStringList{"saved.jpg"});
    }
}

TEST_F(OpenSaveTest, ClosingAModifiedRecordSavesThroughTheDialog)
{
    // The empty name is filled in by the document, and the dialog below proposes the result.
    ASSERT_EQ(m_doc.AddNamedEntry(MakeEntry("", 16, 16, SOURCE_CLIPBOARD, 1)), 1);
    ASSERT_TRUE(WaitForJobs(m_doc));
    // Answers yes to each question, so both attempts to close go on to the save dialog.
    CMessageRecorder yes(IDYES);

    m_doc.CloseCurrent();  // the dialog is cancelled: the record stays
    EXPECT_EQ(m_doc.GetEntryCount(), 1);
    ASSERT_EQ(m_app.m_saveDialogs.size(), 1u);
    EXPECT_EQ(m_app.m_saveDialogs[0].strDefaultName, QStringLiteral("クリップボード1"));

    // With an answer for the dialog the second attempt can save, and only then may the record go.
    m_app.m_strSaveAnswer = Path("closing.jpg");
    m_doc.CloseCurrent();
    EXPECT_EQ(m_doc.GetEntryCount(), 0);
    EXPECT_TRUE(readAll(Path("closing.jpg")).startsWith("\xFF\xD8"));
    EXPECT_EQ(yes.Texts().size(), 2u);  // the two save questions, no failure
}

TEST_F(OpenSaveTest, FailedSavesKeepTheOldFile)
{
    // The stream of this much noise is far longer than the 1000 bytes allowed further down, so the
    // write is sure to hit the limit.
    ASSERT_EQ(m_doc.AddEntry(makeNoisyEntry(QStringLiteral("noise"), 160, 120)), 1);
    ASSERT_TRUE(WaitForJobs(m_doc));
    const QString strOld = Path("old.jpg");
    const QByteArray oldBytes("the previous file, which must survive byte for byte");
    ASSERT_TRUE(writeAll(strOld, oldBytes));
    // Unusual permissions, so the last part of the test can tell whether the replaced file kept
    // them or got new defaults.
    ASSERT_TRUE(QFile::setPermissions(strOld, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    QDir(m_strDir).mkdir("folder.jpg");
    // Taken after the old file and the folder exist, so any later difference comes from a failed
    // save.
    const QStringList listing = folderListing(m_strDir);
    const QString strSaveFailed = QStringLiteral("ﾄﾞｷｭﾒﾝﾄの保存に失敗しました。");

    // The path passed to DoSave is empty, so the target comes from the dialog's answer. The checks
    // run after each failure and cover the old file even when the target was another one.
    const auto expectFailure = [&](const QString& strTarget, const QString& strMessage) {
        m_app.m_strSaveAnswer = strTarget;
        CMessageRecorder messages;
        EXPECT_FALSE(m_doc.DoSave(QString(), true));
        EXPECT_EQ(messages.Texts(), std::vector<QString>{strMessage});
        EXPECT_EQ(readAll(strOld), oldBytes);
        EXPECT_EQ(folderListing(m_strDir), listing);  // no temporary file left behind
        EXPECT_EQ(m_doc.GetCurrentEntry()->m_bModified, 1);
        EXPECT_TRUE(m_doc.IsModified());
        EXPECT_EQ(m_doc.GetTitle(), "noise");
        EXPECT_TRUE(m_app.m_recentFiles.empty());
    };

    {
        SCOPED_TRACE("disk full");
        // The limit ends with this block; the successful save below needs to write more than 1000
        // bytes.
        CFileSizeLimit limit(1000);
        ASSERT_TRUE(limit.IsSet());
        // A failure while writing names the full path, whereas the cases below get the general
        // message.
        expectFailure(strOld, strOld + QStringLiteral(" への書き込み中にエラーが発生しました。"));
    }
    {
        SCOPED_TRACE("a folder in the way");
        // A file cannot take the place of a folder, so the save must fail without removing the
        // folder.
        expectFailure(Path("folder.jpg"), strSaveFailed);
        EXPECT_TRUE(QFileInfo(Path("folder.jpg")).isDir());
    }
    {
        SCOPED_TRACE("no current record");
        COpenSaveDoc empty;
        empty.SetFrame(&m_frame);
        CMessageRecorder messages;
        // Calls the saving step directly, without a dialog. A document with no record has nothing
        // to write and must not touch the existing file.
        EXPECT_FALSE(empty.OnSaveDocument(strOld));
        EXPECT_EQ(messages.Texts(), std::vector<QString>{strSaveFailed});
        EXPECT_EQ(readAll(strOld), oldBytes);
    }

    // Once the trouble is gone the file is replaced, keeping its permissions.
    m_app.m_strSaveAnswer = strOld;
    CMessageRecorder messages;
    // The same document and record are used after the failures, so this also shows that they left
    // both fit for another save.
    EXPECT_TRUE(m_doc.DoSave(QString(), true));
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_EQ(readAll(strOld),
              referenceStream(*m_doc.GetCurrentEntry()->m_pSrcImage, m_doc.EncodingFor(m_frame.m_currentParams)));
    // Qt keeps separate bits for owner, current user, group and others. The mask leaves out the
    // current user's digit, which depends on who runs the test.
    const QFile::Permissions ownerGroupOther(0x7077);
    EXPECT_EQ(QFile::permissions(strOld) & ownerGroupOther, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    EXPECT_EQ(m_doc.GetCurrentEntry()->m_bModified, 0);
}

TEST_F(OpenSaveTest, ReadOnlyTargetsFailAndKeepTheFile)
{
    CUnprivilegedUser asUser(m_strDir);
    // Permission bits do not stop a privileged user, so without this both cases could save
    // successfully.
    ASSERT_TRUE(asUser.IsUnprivileged());
    ASSERT_EQ(m_doc.AddEntry(makeNoisyEntry(QStringLiteral("noise"), 16, 16)), 1);
    ASSERT_TRUE(WaitForJobs(m_doc));
    const QString strSaveFailed = QStringLiteral("ﾄﾞｷｭﾒﾝﾄの保存に失敗しました。");
    const QByteArray oldBytes("read-only contents");

    const auto readOnlyFile = [&](const QString& strPath) {
        // The folder stays writable, so the system would let another file be renamed over this
        // one; the save has to refuse because of the file's own permissions.
        QFile::setPermissions(strPath, QFile::ReadOwner);
    };
    const auto readOnlyFolder = [&](const QString& strPath) {
        // Without write permission no file can be created or replaced in the folder, but read and
        // execute still let the test list it and read the old file.
        QFile::setPermissions(QFileInfo(strPath).path(), QFile::ReadOwner | QFile::ExeOwner);
    };
    const struct {
        const char* pszCase;
        const char* pszFile;
        std::function<void(const QString&)> makeReadOnly;
    } cases[] = {
        {"read-only file", "ro.jpg", readOnlyFile},
        {"read-only folder", "locked/in.jpg", readOnlyFolder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        const QString strTarget = Path(c.pszFile);
        // Creates "locked" for the second case; for the first one the folder is already there.
        QDir().mkpath(QFileInfo(strTarget).path());
        ASSERT_TRUE(writeAll(strTarget, oldBytes));
        c.makeReadOnly(strTarget);
        // Listed after the permissions change, as a folder closed to reading would give an empty
        // list both times.
        const QStringList listing = folderListing(QFileInfo(strTarget).path());

        m_app.m_strSaveAnswer = strTarget;
        CMessageRecorder messages;
        EXPECT_FALSE(m_doc.DoSave(QString(), true));
        EXPECT_EQ(messages.Texts(), std::vector<QString>{strSaveFailed});
        EXPECT_EQ(readAll(strTarget), oldBytes);
        // Equal listings show that the failed save left no temporary file beside the target.
        EXPECT_EQ(folderListing(QFileInfo(strTarget).path()), listing);
        EXPECT_EQ(m_doc.GetCurrentEntry()->m_bModified, 1);
        EXPECT_TRUE(m_doc.IsModified());
        // Let the temporary folder be removed.
        QFile::setPermissions(QFileInfo(strTarget).path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}
