/*
 * Calls that a document makes to its frame, views and notice receiver end up here in vectors,
 * which a test compares afterwards. Saving and the room for working memory follow flags the test
 * sets on its document, and the picture makers compute their pixels, so equal sizes give equal
 * pictures. The waiting functions run the event loop until the document reports idle and then
 * deliver what is still posted; tests call them before looking at the results of background jobs.
 */
#include "document/doc_fakes.h"

#include "document/photo_metadata.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <sched.h>

void CNoticeProbe::OnNotify(UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    auto* pEntry = reinterpret_cast<ImageEntry*>(lParam);
    // Only progress notices arrive while the record is sure to be alive.
    Notice notice{nMsg, wParam, pEntry, pEntry->m_nState.load(), pEntry->m_pThread != nullptr,
                  pEntry->m_pOutImage != nullptr, pEntry->m_nCompressedSize};
    m_notices.push_back(notice);
    // The callback gets the local copy, which stays valid even if the callback leads to another
    // notice and the vector moves its elements.
    if (m_onNotice)
        m_onNotice(notice);
}

int CNoticeProbe::Completions(const ImageEntry* pEntry) const
{
    // Compares pointers without following them, so the record may already be deleted; nMsg plays
    // no part.
    return int(std::count_if(m_notices.begin(), m_notices.end(),
                             [pEntry](const Notice& n) { return n.pEntry == pEntry && n.wParam == 0; }));
}

int CFakeFrame::AddFileTab(ImageEntry* pEntry)
{
    m_tabs.push_back(pEntry);
    return int(m_tabs.size()) - 1;
}

int CFakeFrame::RemoveFileTab(int nIndex)
{
    if (nIndex < 0)
        m_tabs.clear();
    else if (nIndex < int(m_tabs.size()))
        m_tabs.erase(m_tabs.begin() + nIndex);
    else
        return -1;
    if (m_tabs.empty())
        return -1;
    // The index of the tab now in that place, or of the new last one: removing index 2 of three
    // tabs gives min(2, 1) = 1.
    return std::min(nIndex, int(m_tabs.size()) - 1);
}

void CFakeView::OnUpdate(int nHint, ImageEntry* pEntry)
{
    m_hints.push_back({nHint, pEntry});
    if (nHint == HINT_LEAVE_ENTRY && pEntry) {
        pEntry->m_ptScroll = m_ptScroll * m_nReduction;
    } else if (nHint == HINT_SHOW_ENTRY) {
        // The reduction is taken first because the next line divides by it: a stored (20, 10) at
        // reduction 2 becomes (10, 5).
        m_nReduction = pEntry ? pEntry->m_nReduction : 1;
        m_ptScroll = pEntry ? pEntry->m_ptScroll / m_nReduction : QPoint();
    }
}

bool CTestDoc::DoSave(const QString& strPath, bool /*bReplace*/)
{
    m_savePaths.push_back(strPath);
    ImageEntry* pEntry = GetCurrentEntry();
    m_savedNames.push_back(pEntry ? pEntry->m_strName : QString());
    if (!m_bSaveSucceeds)
        return false;
    if (pEntry)
        pEntry->m_bModified = 0;
    SetModifiedFlag(false);
    return true;
}

namespace {

class CNoGrowthFile : public CMemFile {
public:
    CNoGrowthFile(unsigned nGrowBytes, size_t nLimit) : CMemFile(nGrowBytes), m_nLimit(nLimit) {}

protected:
    uint8_t* Realloc(uint8_t* lpMem, size_t nBytes) override
    {
        return nBytes <= m_nLimit ? CMemFile::Realloc(lpMem, nBytes) : nullptr;
    }

private:
    size_t m_nLimit;
};

}  // namespace

std::unique_ptr<CMemFile> CTestDoc::CreateWorkFile() const
{
    if (m_bWorkFileFails)
        return std::make_unique<CNoGrowthFile>(kJobFileGrowBytes, m_nWorkFileLimit);
    return CVellumineDoc::CreateWorkFile();
}

std::unique_ptr<CDib> MakePicture(int nWidth, int nHeight)
{
    return MakePicture24(nWidth, nHeight, [nWidth, nHeight](int x, int y) {
        if (x < nWidth / 2 && y < nHeight / 2)
            return qRgb(0, 0, 255);
        // qRgb keeps the low 8 bits, so the red ramp wraps: x + y = 37 gives 259, stored as 3. The
        // max() avoids a division by zero for pictures one pixel wide or high.
        return qRgb((x + y) * 7, y * 255 / std::max(1, nHeight - 1), x * 255 / std::max(1, nWidth - 1));
    });
}

std::unique_ptr<ImageEntry> MakeEntry(const QString& strName, int nWidth, int nHeight, int32_t nSource,
                                      int32_t bModified)
{
    auto pEntry = std::make_unique<ImageEntry>();
    pEntry->m_strName = strName;
    pEntry->m_nSource = nSource;
    pEntry->m_bModified = bModified;
    pEntry->m_pSrcImage = MakePicture(nWidth, nHeight);
    return pEntry;
}

std::unique_ptr<ImageEntry> MakePhotoEntry(const QString& strName, int nWidth, int nHeight, int32_t bModified)
{
    auto pEntry = MakeEntry(strName, nWidth, nHeight, SOURCE_FILE, bModified);
    const std::string strXmp = "<x:xmpmeta/>";
    pEntry->m_metadata.xmp.assign(strXmp.begin(), strXmp.end());
    UpdatePhotoMarkers(*pEntry, MetadataPolicy::KeepAll);
    return pEntry;
}

// How many of this process's threads the kernel runs at idle priority: the
// policy as the scheduler has it, not as QThread remembers it.
int IdleThreads()
{
    int nIdle = 0;
    for (const QString& strTask : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat("/proc/self/task/" + strTask + "/stat");
        // A thread may end between the listing and the open; it is then skipped.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // Field 41, the policy, is the 39th after the parenthesised name.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        nIdle += fields.size() > 38 && fields[38].toInt() == SCHED_IDLE;
    }
    return nIdle;
}

bool WaitForScores(const CVellumineDoc& doc)
{
    const bool bIdle = QTest::qWaitFor([&doc] { return doc.GetScores().IsIdle(); }, 120000);
    QCoreApplication::sendPostedEvents();
    return bIdle;
}

bool WaitForJobs(const CVellumineDoc& doc)
{
    const bool bIdle = QTest::qWaitFor([&doc] { return !doc.IsAnyJobBusy(); }, 120000);
    QCoreApplication::sendPostedEvents();
    // Deferred deletions can stay pending after the plain call, so they are asked for by type.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return bIdle;
}
