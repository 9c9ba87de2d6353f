#include "image/clipboard.h"
#include "image/dib.h"

#include "platform/message_box.h"

#include <climits>

bool CDib::CopyToClipboard() const
{
    const size_t nPacked = GetPackedSize();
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
    return CClipboard::Get().SetDib(block);
}

bool CDib::PasteFromClipboard()
{
    CClipboard& clipboard = CClipboard::Get();
    if (!clipboard.IsDibAvailable())
        return false;
    const QByteArray block = clipboard.GetDib();
    return !block.isEmpty() && CreateFromPackedDib(block.constData(), size_t(block.size()), nullptr, 0);
}
