// Pictures entering the document from files and the clipboard, and the
// compressed picture leaving it as a JPEG file.
#include "document/vellumine_doc.h"

#include "codec/jpeg_codec.h"
#include "document/compress_job.h"
#include "document/doc_interfaces.h"
#include "document/doc_internal.h"
#include "document/photo_metadata.h"
#include "image/clipboard.h"
#include "image/dib.h"
#include "platform/mem_file.h"
#include "platform/message_box.h"
#include "platform/save_file.h"
#include "resources/string_table.h"
#include "sources/susie_host.h"

#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>
#include <climits>
#include <new>

namespace {

// Where a path splits into folder and file name; -1 when it has no folder.
qsizetype lastSeparator(const QString& strPath)
{
#ifdef Q_OS_WIN
    return std::max(strPath.lastIndexOf(u'/'), strPath.lastIndexOf(u'\\'));
#else
    return strPath.lastIndexOf(u'/');
#endif
}

QString fileNameOf(const QString& strPath)
{
    return strPath.mid(lastSeparator(strPath) + 1);
}

// The folder part of a path whose separator is at nSep; the root keeps its separator.
QString folderOf(const QString& strPath, qsizetype nSep)
{
    return strPath.left(nSep > 0 ? nSep : nSep + 1);
}

QString formatMessage(unsigned nId, const QString& strArg)
{
    return QString::asprintf(LoadStringId(nId).toUtf8().constData(), strArg.toUtf8().constData());
}

// The name the save dialog proposes: the given path, else the title cut
// before anything a file name should not carry; without its extension.
QString defaultSaveName(const QString& strPath, const QString& strTitle)
{
    QString strName = strPath;
    if (strName.isEmpty()) {
        strName = strTitle;
        const QStringView badChars = u" #%;/\\";
        const auto pBad = std::find_if(strName.cbegin(), strName.cend(),
                                       [badChars](QChar ch) { return badChars.contains(ch); });
        strName.truncate(pBad - strName.cbegin());
    }
    // A dot in a folder name is no extension.
    const qsizetype nDot = strName.lastIndexOf(u'.');
    if (nDot >= 0 && nDot > lastSeparator(strName))
        strName.truncate(nDot);
    return strName;
}

// The wait cursor for as long as it lives, when there is a screen to show it on.
class CWaitCursor {
public:
    CWaitCursor() : m_bShown(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (m_bShown)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~CWaitCursor()
    {
        if (m_bShown)
            QGuiApplication::restoreOverrideCursor();
    }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

private:
    bool m_bShown;
};

// Writes beside the target and replaces it only when every byte is out, so a
// failed save leaves the old file whole. File errors are raised.
bool writeJpeg(CDib& image, const QString& strPath, const JpegEncoding& encoding,
               const std::vector<JpegMarker>* pMarkers)
{
    CSaveFile file;
    if (!file.Open(strPath))
        return false;
    CJpegCodec codec;
    codec.SetImage(&image);
    codec.SetMarkers(pMarkers);
    // Swap on: the rows are stored blue, green, red; the file holds true colours.
    return codec.Compress(file, encoding, true) && file.Commit();
}

}  // namespace

QByteArray CVellumineDoc::OutputStream(ImageEntry& entry)
{
    CWaitCursor wait;
    try {
        CMemFile file(kJobFileGrowBytes);
        CJpegCodec codec;
        codec.SetImage(entry.SourceFor(entry.m_params).get());
        codec.SetMarkers(entry.m_pOutMarkers.get());
        if (codec.Compress(file, entry.Encoding(), true) && file.GetLength() <= uint64_t(INT_MAX))
            return QByteArray(reinterpret_cast<const char*>(file.GetBuffer()), qsizetype(file.GetLength()));
    } catch (const CFileException&) {
    } catch (const std::bad_alloc&) {
    }
    return QByteArray();
}

std::unique_ptr<ImageEntry> NewSourceEntry()
{
    try {
        auto pEntry = std::make_unique<ImageEntry>();
        pEntry->m_pSrcImage = std::make_unique<CDib>();
        return pEntry;
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory();
        return nullptr;
    }
}

bool ToTrueColour(CDib& image)
{
    return image.GetBitCount() == 24 || image.ConvertTo(24);
}

bool ReadPictureFile(CDib& image, const QString& strPath,
                     const std::function<bool(CDib&, const QString&)>& loadOther)
{
    const unsigned nShown = VlmMessageCount();
    CJpegCodec codec;
    codec.SetImage(&image);
    if (codec.LoadFile(strPath))
        return true;
    return VlmMessageCount() == nShown && loadOther(image, strPath);
}

void CVellumineDoc::OnNewDocument()
{
    m_strPathName.clear();
    SetTitle(LoadStringId(IDS_UNTITLED));
    SetModifiedFlag(false);
}

bool CVellumineDoc::OnOpenDocument(const QString& strPath)
{
    const QFileInfo info(strPath);
    if (info.isDir()) {
        if (m_pApp)
            m_pApp->DoOpenDialog(strPath);
        return false;
    }
    if (!info.exists()) {
        OnNewDocument();
        VlmMessageBox(formatMessage(IDS_NOT_FOUND, strPath), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }

    std::unique_ptr<ImageEntry> pEntry = NewSourceEntry();
    if (!pEntry)
        return false;
    CDib& image = *pEntry->m_pSrcImage;
    // A reader that has told the user something is not followed by a second
    // message that blames the format.
    const unsigned nShown = VlmMessageCount();
    CSusieHost* pHost = m_pApp ? m_pApp->GetSusieHost() : nullptr;
    const auto loadOther = [pHost](CDib& other, const QString& strFile) {
        return pHost && pHost->LoadImage(&other, strFile);
    };
    if (!ReadPictureFile(image, strPath, loadOther)) {
        if (VlmMessageCount() == nShown)
            VlmMessageBox(formatMessage(IDS_NOT_READABLE, fileNameOf(strPath)), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (!ToTrueColour(image))
        return false;
    TakePhotoMetadata(*pEntry, strPath, m_photoOptions);

    pEntry->m_strPath = strPath;
    const qsizetype nSep = lastSeparator(strPath);
    pEntry->m_strName = strPath.mid(nSep + 1);
    if (nSep >= 0 && m_pApp)
        m_pApp->SetOpenFolder(folderOf(strPath, nSep));
    return AddEntry(std::move(pEntry)) == 1;
}

bool CVellumineDoc::CanPaste() const
{
    return CClipboard::Get().IsDibAvailable();
}

void CVellumineDoc::OnEditPaste()
{
    if (!m_pFrame)
        return;
    std::unique_ptr<ImageEntry> pEntry = NewSourceEntry();
    if (!pEntry)
        return;
    pEntry->m_nSource = SOURCE_CLIPBOARD;
    pEntry->m_bModified = 1;
    CDib& image = *pEntry->m_pSrcImage;
    if (!image.PasteFromClipboard() || !ToTrueColour(image))
        return;  // silently: the clipboard simply held nothing usable
    pEntry->m_nFileSize = BmpFileSize32(*image.GetInfo());
    AddNamedEntry(std::move(pEntry));  // names it and uses the number up on success
}

bool CVellumineDoc::DoSave(const QString& strPath, bool /*bReplace*/)
{
    if (!m_pApp)
        return false;
    const QString strChosen = m_pApp->ChooseSavePath(defaultSaveName(strPath, m_strTitle), m_pApp->GetSaveFolder());
    if (strChosen.isEmpty())
        return false;
    const qsizetype nSep = lastSeparator(strChosen);
    if (nSep >= 0)
        m_pApp->SetSaveFolder(folderOf(strChosen, nSep));
    if (!OnSaveDocument(strChosen))
        return false;
    // Only a file that was really written names the document and enters the
    // recent files. Taken whether or not bReplace is set.
    SetPathName(strChosen);
    SetTitle(fileNameOf(strChosen));
    m_pApp->AddToRecentFileList(strChosen);
    return true;
}

bool CVellumineDoc::OnSaveDocument(const QString& strPath)
{
    ImageEntry* pEntry = GetCurrentEntry();
    bool bWritten = false;
    bool bWriteError = false;
    if (m_pFrame && pEntry && pEntry->m_pSrcImage) {
        CWaitCursor wait;
        try {
            // What the window shows now, even while a preview job still runs.
            const JpegParams params = m_pFrame->GetCurrentParams();
            bWritten = writeJpeg(*pEntry->SourceFor(params), strPath, EncodingFor(params),
                                 pEntry->MarkersFor(params).get());
        } catch (const CFileException&) {
            bWriteError = true;
        }
    }
    if (bWriteError) {
        VlmMessageBox(formatMessage(IDS_SAVE_WRITE_ERROR, strPath), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (!bWritten) {
        VlmMessageBox(IDS_SAVE_FAILED, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    pEntry->m_bModified = 0;
    SetModifiedFlag(false);
    return true;
}
