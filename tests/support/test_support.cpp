/*
 * Supplies the fakes, pictures and process tricks that the tests share. Several helpers work by
 * scope: the constructor changes something process-wide, such as the message box handler, the user
 * ids or the allocation watch, and the destructor puts it back or switches it off. Handler
 * recorders that overlap must therefore end in reverse order of their creation. The picture
 * helpers are a pair: one writes pixels into a bottom-up block, the other reads them back from the
 * top.
 */
#include "support/test_support.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

void CRecordingReceiver::OnNotify(UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    m_notices.push_back({nMsg, wParam, lParam});
}

CMessageRecorder::CMessageRecorder(int nAnswer) : CMessageRecorder(nAnswer, nullptr) {}

CMessageRecorder::CMessageRecorder(int nAnswer, std::function<void(const QString&)> onShow)
    : m_nAnswer(nAnswer), m_onShow(std::move(onShow))
{
    // The handler captures this, so the recorder must outlive its installation; the destructor
    // puts the previous handler back before the members go.
    m_previous = SetMessageBoxHandler([this](const QString& strText, unsigned) {
        {
            std::lock_guard lock(m_mutex);
            m_texts.push_back(strText);
        }
        // Runs after the lock is released: the mutex is not recursive, so an onShow that calls
        // Texts() or brings up another box would otherwise deadlock.
        if (m_onShow)
            m_onShow(strText);
        return m_nAnswer;
    });
}

CMessageRecorder::~CMessageRecorder()
{
    SetMessageBoxHandler(m_previous);
}

std::vector<QString> CMessageRecorder::Texts() const
{
    std::lock_guard lock(m_mutex);
    return m_texts;
}

BITMAPINFOHEADER MakeInfoHeader(int nWidth, int nHeight, int nBitCount, DWORD nCompression)
{
    BITMAPINFOHEADER bih{};
    bih.biSize = sizeof bih;
    bih.biWidth = nWidth;
    bih.biHeight = nHeight;
    bih.biPlanes = 1;
    bih.biBitCount = WORD(nBitCount);
    bih.biCompression = nCompression;
    return bih;
}

std::unique_ptr<CDib> MakePicture24(int nWidth, int nHeight, const std::function<QRgb(int x, int y)>& pixel)
{
    const BITMAPINFOHEADER bih = MakeInfoHeader(nWidth, nHeight, 24);
    const uint64_t nStride = CDib::RowStride(nWidth, 24);
    PixelBlock pixels = AllocPixelBlock(nStride * uint64_t(nHeight));
    auto pDib = std::make_unique<CDib>();
    if (!pixels)
        return pDib;
    for (int y = 0; y < nHeight; ++y) {
        // With nHeight 3, y = 0 goes to stored row 2 and y = 2 to row 0. Bytes within a pixel are
        // blue, green, red.
        uint8_t* pRow = pixels.get() + nStride * uint64_t(nHeight - 1 - y);  // bottom-up
        for (int x = 0; x < nWidth; ++x) {
            const QRgb rgb = pixel(x, y);
            pRow[3 * x] = uint8_t(qBlue(rgb));
            pRow[3 * x + 1] = uint8_t(qGreen(rgb));
            pRow[3 * x + 2] = uint8_t(qRed(rgb));
        }
    }
    pDib->Attach(bih, std::move(pixels));
    return pDib;
}

std::vector<uint32_t> Pixels24(const CDib& dib)
{
    std::vector<uint32_t> out;
    for (int y = 0; y < dib.GetHeight(); ++y) {
        for (int x = 0; x < dib.GetWidth(); ++x) {
            const uint8_t* p = dib.GetPixelAddress(x, y);
            // Bytes 0x78, 0x50, 0x28 in memory give 0x285078.
            out.push_back(uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
        }
    }
    return out;
}

QString MakeTempDir()
{
    // Lives until the test program ends; QTemporaryDir removes it then.
    static std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    dirs.push_back(std::make_unique<QTemporaryDir>());
    return dirs.back()->path();
}

qint64 EndedProcessId()
{
    QProcess process;
    process.start(QStringLiteral("true"), {});
    // Read while the process counts as running, since QProcess reports 0 once it has finished;
    // waitForFinished then reaps it.
    const qint64 nPid = process.waitForStarted() ? process.processId() : 0;
    process.waitForFinished();
    return nPid;
}

// Works from the files to the ids: only root may give files away, and the group must change before
// the user, since an ordinary user may not switch to a new group. Any failure leaves m_bChanged
// false.
CUnprivilegedUser::CUnprivilegedUser(const QString& strDir) : m_bRoot(geteuid() == 0)
{
    if (!m_bRoot)
        return;
    const passwd* pUser = getpwnam("nobody");
    const uid_t nUid = pUser ? pUser->pw_uid : 65534;
    const gid_t nGid = pUser ? pUser->pw_gid : 65534;
    // Ownership changes while still root, as an ordinary user may not give files away. Any failure
    // returns with m_bChanged false, which IsUnprivileged() reports.
    if (chown(QFile::encodeName(strDir).constData(), nUid, nGid) != 0)
        return;
    for (QDirIterator it(strDir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
         it.hasNext();) {
        // lchown changes a symbolic link itself, so a link's target outside strDir keeps its
        // owner.
        if (lchown(QFile::encodeName(it.next()).constData(), nUid, nGid) != 0)
            return;
    }
    // Real and effective both: permission checks use the one or the other.
    m_bChanged = setresgid(nGid, nGid, 0) == 0 && setresuid(nUid, nUid, 0) == 0;
}

CUnprivilegedUser::~CUnprivilegedUser()
{
    if (!m_bRoot)
        return;
    // Allowed without privileges because the saved ids are still 0. It also undoes a change that
    // stopped halfway, with only the group switched.
    if (setresuid(0, 0, 0) != 0 || setresgid(0, 0, 0) != 0)
        std::abort();  // the rest of the suite would run as nobody
}

#if defined(__SANITIZE_ADDRESS__)
#  define VLM_WATCH_ALLOCATIONS 1
#elif defined(__has_feature)
#  if __has_feature(address_sanitizer)
#    define VLM_WATCH_ALLOCATIONS 1
#  endif
#endif

#ifdef VLM_WATCH_ALLOCATIONS
#  include <atomic>

// The sanitizer runtime's allocation hooks (its header is not installed everywhere).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*pfnMalloc)(const volatile void*, size_t),
                                                        void (*pfnFree)(const volatile void*));

namespace {

std::atomic<bool> g_bWatching{false};
std::atomic<size_t> g_nLargest{0};

// Called from inside the allocator on whichever thread allocates, so it must not allocate or lock.
void onMalloc(const volatile void*, size_t nSize)
{
    if (!g_bWatching.load(std::memory_order_relaxed))
        return;
    size_t nSeen = g_nLargest.load(std::memory_order_relaxed);
    // A failed exchange reloads nSeen: for 300 against 100, if another thread stores 200 first,
    // the loop tries again; if it stores 400, the loop ends.
    while (nSize > nSeen && !g_nLargest.compare_exchange_weak(nSeen, nSize, std::memory_order_relaxed)) {
    }
}

void onFree(const volatile void*) {}

}  // namespace

CLargestAllocation::CLargestAllocation()
{
    // Hooks cannot be taken back: install them once and arm them here.
    static const bool s_bInstalled = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
    (void)s_bInstalled;
    // Cleared before arming, so that an earlier watch's maximum does not count. The maximum is
    // shared by the whole process: a second object made meanwhile resets the first one's.
    g_nLargest = 0;
    g_bWatching = true;
}

CLargestAllocation::~CLargestAllocation()
{
    g_bWatching = false;
}

bool CLargestAllocation::IsWatching()
{
    return true;
}

size_t CLargestAllocation::Largest() const
{
    return g_nLargest.load();
}
#else
CLargestAllocation::CLargestAllocation() = default;
CLargestAllocation::~CLargestAllocation() = default;

bool CLargestAllocation::IsWatching()
{
    return false;
}

size_t CLargestAllocation::Largest() const
{
    // An upper limit checked against this 0 holds whatever was allocated, so ask IsWatching()
    // first.
    return 0;
}
#endif
