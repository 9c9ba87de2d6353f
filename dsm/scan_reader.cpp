/*
 * Runs one scan on a worker thread and leaves the outcome for the owner to collect. Start launches
 * the thread, where Read feeds the device's data into a CScanImage; Run then ends the scan, stores
 * the result under the mutex, and the done callback follows. Cancel only sets a flag, which Read
 * checks before each frame and after each sane_read.
 */
#include "scan_reader.h"

#include <algorithm>
#include <vector>

namespace {

constexpr SANE_Int kReadChunk = 64 * 1024;

}  // namespace

CScanReader::CScanReader(SANE_Handle hDevice, int nDpi) : m_hDevice(hDevice), m_nDpi(nDpi) {}

// The order matters: without the cancel, Join would wait for the whole scan, and before Join
// returns the thread could still store a picture.
CScanReader::~CScanReader()
{
    Cancel();
    Join();
    VlmGlobalFree(TakeResult().hImage);
}

// Call it only when no earlier thread is waiting to be joined: assigning to a joinable std::thread
// ends the program. The callbacks move into the thread's own function, so they live as long as it
// runs.
void CScanReader::Start(ProgressFn onProgress, DoneFn onDone)
{
    m_thread = std::thread([this, onProgress = std::move(onProgress), onDone = std::move(onDone)] {
        Run(onProgress);
        onDone();
    });
}

void CScanReader::Join()
{
    // Makes Join harmless before Start and when repeated.
    if (m_thread.joinable())
        m_thread.join();
}

CScanReader::Result CScanReader::TakeResult()
{
    std::lock_guard lock(m_mutex);
    Result result = m_result;
    // Clears the handle, so the picture never has two owners.
    m_result = Result();
    return result;
}

void CScanReader::Run(const ProgressFn& onProgress)
{
    Result result = Read(onProgress);
    // Ends the scan whichever way it went; for a cancel this is the stop itself.
    sane_cancel(m_hDevice);
    // Taken after sane_cancel, so a result is visible only once the scan has ended.
    std::lock_guard lock(m_mutex);
    m_result = result;
}

CScanReader::Result CScanReader::Read(const ProgressFn& onProgress)
{
    Result result;
    CScanImage image(m_nDpi);
    std::vector<uint8_t> buffer(kReadChunk);
    // A value no percentage takes, so the first report goes out even when it is -1.
    int nLastPercent = -2;
    for (int nFrame = 0; !image.IsComplete(); ++nFrame) {
        if (m_bCancel.load()) {
            result.nStatus = SANE_STATUS_CANCELLED;
            return result;
        }
        SANE_Status nStatus = sane_start(m_hDevice);
        SANE_Parameters params{};
        if (nStatus == SANE_STATUS_GOOD)
            nStatus = sane_get_parameters(m_hDevice, &params);  // final only after sane_start
        if (nStatus != SANE_STATUS_GOOD) {
            result.nStatus = nStatus;
            return result;
        }
        if ((result.nError = image.BeginFrame(params)) != ScanError::None)
            return result;

        for (;;) {
            SANE_Int nRead = 0;
            nStatus = sane_read(m_hDevice, buffer.data(), kReadChunk, &nRead);
            // Tested before the status, so a cancel wins over an error or end of data from the
            // same read.
            if (m_bCancel.load()) {
                result.nStatus = SANE_STATUS_CANCELLED;
                return result;
            }
            if (nStatus == SANE_STATUS_EOF)
                break;
            if (nStatus != SANE_STATUS_GOOD) {
                result.nStatus = nStatus;
                return result;
            }
            // Guards the buffer: Append would read past its end on a larger count.
            if (nRead < 0 || nRead > kReadChunk) {
                result.nStatus = SANE_STATUS_IO_ERROR;
                return result;
            }
            if ((result.nError = image.Append(buffer.data(), size_t(nRead))) != ScanError::None)
                return result;

            // Three-pass pictures count their frames as thirds.
            int nPercent = -1;
            if (const uint64_t nTotal = image.FrameBytes()) {
                const uint64_t nDone = std::min(image.FrameBytesRead(), nTotal);
                const int nFrames = params.format == SANE_FRAME_GRAY || params.format == SANE_FRAME_RGB ? 1 : 3;
                // Halfway through the second of three frames this gives (100 + 50) / 3 = 50.
                // Capping the frame index keeps the result within 100.
                nPercent = int((uint64_t(std::min(nFrame, nFrames - 1)) * 100 + nDone * 100 / nTotal) / unsigned(nFrames));
            }
            if (nPercent != nLastPercent) {
                nLastPercent = nPercent;
                onProgress(nPercent);
            }
        }
        if ((result.nError = image.EndFrame()) != ScanError::None)
            return result;
    }
    // The loop ended with a complete image, so null here can only mean a failed allocation.
    result.hImage = image.TakeBlock();
    if (!result.hImage)
        result.nError = ScanError::NoMemory;
    return result;
}
