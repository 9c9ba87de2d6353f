#include "job_bench.h"

#include "document/compress_job.h"
#include "document/doc_interfaces.h"
#include "document/image_entry.h"
#include "document/vellumine_doc.h"
#include "image/dib.h"
#include "platform/notify.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <cstdio>
#include <cstdlib>

namespace {

// The main window as the job sees it: tabs, status and the notice receiver.
class CBenchFrame : public CDocFrame, public CNotifyReceiver {
public:
    int AddFileTab(ImageEntry*) override { return m_nTabs++; }
    int RemoveFileTab(int) override { return -1; }
    void SelectFileTab(int) override {}
    void ShowEntryStatus(ImageEntry*, bool) override {}
    bool IsZoomFixed() const override { return false; }
    void SetZoomFixed(bool) override {}
    QPoint GetZoomCenter() const override { return {}; }
    void SetZoomCenter(const QPoint&) override {}
    CNotifyReceiver* GetNotifyReceiver() override { return this; }
    void NoteClipboardCopy(const CDib*) override {}
    JpegParams GetCurrentParams() const override { return {}; }

    void OnNotify(UINT nMsg, WPARAM wParam, LPARAM) override
    {
        if (nMsg == WM_COMPRESSNOTIFY && wParam == 0)
            m_loop.quit();
    }

    QEventLoop m_loop;
    int m_nTabs = 0;
};

}  // namespace

struct CJobBench::Impl {
    CBenchFrame frame;
    CVellumineDoc doc;
    JpegEncoding encoding;
};

CJobBench::CJobBench(const CDib& dib, const JpegEncoding& encoding) : m_pImpl(new Impl)
{
    m_pImpl->encoding = encoding;
    m_pImpl->doc.SetFrame(&m_pImpl->frame);
    m_pImpl->doc.GetScores().Enable(false);  // the job alone is timed
    m_pImpl->doc.SetDefaultParams(encoding.params);
    m_pImpl->doc.SetOptimizeCoding(encoding.optimizeCoding != 0);
    auto pEntry = std::make_unique<ImageEntry>();
    pEntry->m_strName = QStringLiteral("bench");
    pEntry->m_pSrcImage = std::make_unique<CDib>();
    if (!pEntry->m_pSrcImage->CreateFromPackedDib(dib.GetInfo(), dib.GetBits()) ||
        m_pImpl->doc.AddEntry(std::move(pEntry)) != 1) {
        std::fprintf(stderr, "job bench: cannot add the picture\n");
        std::exit(1);
    }
    m_pImpl->frame.m_loop.exec();  // the first job, started by AddEntry
}

CJobBench::~CJobBench()
{
    delete m_pImpl;
}

void CJobBench::Run()
{
    // As a user's change does: the shown output stays until the new one
    // replaces it (and so lends its memory to the job after). Other recorded
    // parameters let the same ones start a job again.
    m_pImpl->doc.GetCurrentEntry()->m_params.quality = 0;
    if (m_pImpl->doc.StartCompression(m_pImpl->encoding.params, false) != 1) {
        std::fprintf(stderr, "job bench: no job started\n");
        std::exit(1);
    }
    m_pImpl->frame.m_loop.exec();
}

int CJobBench::Search(uint64_t nTarget)
{
    ImageEntry* pEntry = m_pImpl->doc.GetCurrentEntry();
    pEntry->m_sizes.clear();
    CSizeProber& prober = m_pImpl->doc.GetSizing();
    int nAnswer = -1;
    QEventLoop loop;
    const QMetaObject::Connection connection =
        QObject::connect(&prober, &CSizeProber::SearchEnded, [&](ImageEntry*, const SizeKey&, int n) {
            nAnswer = n;
            loop.quit();
        });
    prober.StartSearch(pEntry, SizeKey::Of(m_pImpl->encoding), nTarget);
    if (prober.IsSearching())
        loop.exec();
    QObject::disconnect(connection);
    return nAnswer;
}
