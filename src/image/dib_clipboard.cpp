/*
 * Copying packs the picture into one byte block and hands it to the clipboard service; pasting
 * takes a whole bitmap file if one is offered, else a packed block, and replaces the picture only
 * once the read succeeds.
 */
#include "image/clipboard.h"
#include "image/dib.h"
#include "image/dib_reader.h"

#include "platform/message_box.h"

#include <climits>

bool CDib::CopyToClipboard(const QByteArray& jpeg) const
{
    const size_t nPacked = GetPackedSize();
    // A size of 0 fails without a message; one above INT_MAX gets the memory message before any
    // allocation is tried.
    if (nPacked == 0 || nPacked > size_t(INT_MAX)) {
        if (nPacked)
            ReportOutOfMemory();
        return false;
    }
    QByteArray block;
    try {
        block.resize(qsizetype(nPacked));
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory();
        return false;
    }
    if (!WritePacked(block.data(), nPacked))
        return false;
    CClipboard& clipboard = CClipboard::Get();
    return jpeg.isEmpty() ? clipboard.SetDib(block) : clipboard.SetDibAndJpeg(block, jpeg);
}

bool CDib::PasteFromClipboard()
{
    CClipboard& clipboard = CClipboard::Get();
    if (!clipboard.IsDibAvailable())
        return false;
    // A bitmap file is read by the file's rules (its rows lie at bfOffBits);
    // one that is refused is not handed to another reader.
    const QByteArray file = clipboard.GetBmpFile();
    if (!file.isEmpty()) {
        DibParts parts;
        // The result goes into a local first, so a refused file leaves the current picture
        // untouched.
        if (!ReadBmpFile(reinterpret_cast<const uint8_t*>(file.constData()), size_t(file.size()), parts))
            return false;
        Adopt(std::move(parts.pInfo), std::move(parts.pixels));
        return true;
    }
    const QByteArray block = clipboard.GetDib();
    // Null rows mean they follow the header and table inside block, whose size bounds the read.
    return !block.isEmpty() && CreateFromPackedDib(block.constData(), size_t(block.size()), nullptr, 0);
}
