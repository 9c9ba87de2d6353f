#pragma once
// The facts of one picture: name, pixel size, the source, uncompressed and
// compressed sizes and the parameters of its last compression. Display only.
#include "app/template_dialog.h"

#include <QString>

class ImageEntry;
class QLabel;

class CImageInfoDlg : public CTemplateDialog {
    Q_OBJECT
public:
    enum : int {
        IDC_FILE_NAME = 1005,
        IDC_PIXELS = 1006,
        IDC_FILE_SIZE = 1007,
        IDC_IMAGE_SIZE = 1008,
        IDC_QUALITY = 1009,
        IDC_COMPRESSED_SIZE = 1010,
        IDC_SAMPLING = 1011,
        IDC_PROGRESSIVE = 1013,
    };

    // Every text is worked out here, from the record as it is now.
    explicit CImageInfoDlg(const ImageEntry& entry, QWidget* pParent = nullptr);

    QString m_strCompressedSize;
    QString m_strFileName;
    QString m_strPixels;
    QString m_strQuality;
    QString m_strImageSize;
    QString m_strFileSize;
    QString m_strSampling;
    QString m_strProgressive;
    QString m_strScore;  // ours, on a line below the template's
    QString m_strSourceRatio;  // ours, below the score

    static constexpr int kScoreRowY = 116;   // dialog units, below the last line
    static constexpr int kScoreRowCy = 16;   // room for a second line when the text wraps
    static constexpr int kRatioRowY = kScoreRowY + kScoreRowCy + 2;
    static constexpr int kRatioRowCy = 8;

private:
    void ShowFields();

    QLabel* m_pScore = nullptr;
    QLabel* m_pSourceRatio = nullptr;
};
