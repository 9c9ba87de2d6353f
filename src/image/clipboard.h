#pragma once
// The system clipboard as the program uses it: one packed bitmap in, one out,
// and whether this program still owns what is there. The real service sits on
// QClipboard; tests install their own.
#include <QByteArray>

class CClipboard {
public:
    virtual ~CClipboard() = default;

    // The service in use; the QClipboard one unless a test installed another.
    static CClipboard& Get();
    // Installs pService (not owned) and returns the previous one; null restores the real one.
    static CClipboard* Install(CClipboard* pService);

    // True when the clipboard offers a picture in any form.
    virtual bool IsDibAvailable() const = 0;
    // Replaces the clipboard's contents with the packed bitmap; false if refused.
    virtual bool SetDib(const QByteArray& packed) = 0;
    // The same, offering beside it the picture's own JPEG stream as kJpegMimeType.
    virtual bool SetDibAndJpeg(const QByteArray& packed, const QByteArray&) { return SetDib(packed); }
    // The clipboard's picture as a packed bitmap; empty when there is none.
    virtual QByteArray GetDib() const = 0;
    // The picture as a whole bitmap file, when another program offered it in
    // that form; empty otherwise. Paste prefers it to GetDib.
    virtual QByteArray GetBmpFile() const { return {}; }
    virtual bool OwnsClipboard() const = 0;
    virtual void Clear() = 0;
};

// MIME type of the packed bitmap: a bitmap file (14-byte header in front).
inline constexpr char kDibMimeType[] = "image/bmp";
inline constexpr char kJpegMimeType[] = "image/jpeg";
