// Pasting another program's image/bmp: the bitmap file the clipboard offers
// goes through CDib::PasteFromClipboard, then to 24 bits as a pasted picture.
#include "fuzz_support.h"
#include "image/clipboard.h"
#include "image/dib.h"

namespace {

class CFuzzClipboard : public CClipboard {
public:
    QByteArray m_file;
    bool IsDibAvailable() const override { return true; }
    bool SetDib(const QByteArray&) override { return false; }
    QByteArray GetDib() const override { return {}; }
    QByteArray GetBmpFile() const override { return m_file; }
    bool OwnsClipboard() const override { return false; }
    void Clear() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    QuietMessageBoxes();
    static CFuzzClipboard s_clipboard;
    static const bool bInstalled = (CClipboard::Install(&s_clipboard), true);
    (void)bInstalled;
    // An exact-size copy, as QMimeData would hold it.
    s_clipboard.m_file = QByteArray(reinterpret_cast<const char*>(pData), qsizetype(nSize));
    CDib dib;
    if (dib.PasteFromClipboard())
        dib.ConvertTo(24);
    return 0;
}
