/*
 * Works out all the texts from the entry in the constructor, adds labels of its own below the
 * template's lines, and lets ShowFields copy the texts into the controls. The dialog keeps the
 * strings and not the entry, so a later change to the entry does not show. The added rows are
 * placed in dialog units, and the window and its OK button are shifted by the height they need.
 */
#include "app/image_info_dlg.h"

#include "app/format_size.h"
#include "codec/jpeg_params.h"
#include "document/image_entry.h"
#include "image/dib.h"
#include "resources/dialog_table.h"
#include "resources/string_table.h"

#include <QLabel>

#include <algorithm>

CImageInfoDlg::CImageInfoDlg(const ImageEntry& entry, QWidget* pParent) : CTemplateDialog(IDD_IMAGE_INFO, pParent)
{
    m_strFileName = entry.m_strName;
    // The template's lines are of the picture as it was opened.
    if (const CDib* pResized = entry.m_pOriginal ? entry.m_pSrcImage.get() : nullptr)
        m_strOutputSize = LoadStringId(IDS_OUTPUT_SIZE_INFO).arg(pResized->GetWidth()).arg(pResized->GetHeight());
    // Without an opened image, or with an empty one, the pixel and image size texts stay empty.
    if (const CDib* pImage = entry.Opened().get(); pImage && !pImage->IsEmpty()) {
        m_strPixels = QStringLiteral("%1x%2 (%3bpp)")
                          .arg(pImage->GetWidth())
                          .arg(pImage->GetHeight())
                          .arg(pImage->GetBitCount());
        m_strImageSize = FormatSize(BmpFileSize(*pImage->GetInfo()));
    }
    // Zero counts as unknown here and for the compressed size: the line stays blank instead of
    // showing a size of 0 bytes.
    if (entry.m_nFileSize != 0)
        m_strFileSize = FormatSize(entry.m_nFileSize);
    if (entry.m_nCompressedSize != 0)
        m_strCompressedSize = FormatSize(entry.m_nCompressedSize);

    // Only the shown number is limited, not the entry's: a quality of 0 shows as 1, and 120 as
    // 100.
    const int nQuality = std::clamp(entry.m_params.quality, 1, 100);
    m_strQuality = QStringLiteral("%1 (%2)").arg(nQuality).arg(
        LoadStringId(entry.m_params.grayscale ? IDS_GRAYSCALE : IDS_RGB));
    // Nothing for 4:4:4, which is no down-sampling, nor for a pair the table lacks.
    if (const SamplingMode* pMode = GetSamplingMode(FindSamplingMode(entry.m_params.horizontal, entry.m_params.vertical)))
        m_strSampling = QString::fromLatin1(pMode->szName, qstrnlen(pMode->szName, sizeof pMode->szName));
    if (entry.m_params.progressive)
        m_strProgressive = LoadStringId(IDS_PROGRESSIVE);
    m_strScore = FormatScore(entry.m_score);
    m_strSourceRatio = FormatSourceRatio(entry.m_nCompressedSize, entry.m_nFileSize);

    // The template's lines stay as they are; the score goes below them and
    // the OK button moves down to make room.
    const CDialogUnits units(font());
    auto* pLabel = new QLabel(tr("画質スコア"), this);
    pLabel->setGeometry(units.Rect(8, kScoreRowY, 70, 8));
    m_pScore = new QLabel(this);
    m_pScore->setObjectName(QStringLiteral("score"));
    // Plain text, so that the label does not take characters in the string for markup.
    m_pScore->setTextFormat(Qt::PlainText);
    m_pScore->setWordWrap(true);
    m_pScore->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pScore->setGeometry(units.Rect(80, kScoreRowY, 108, kScoreRowCy));
    m_pSourceRatio = new QLabel(this);
    m_pSourceRatio->setObjectName(QStringLiteral("sourceratio"));
    m_pSourceRatio->setTextFormat(Qt::PlainText);
    m_pSourceRatio->setGeometry(units.Rect(8, kRatioRowY, 180, kRatioRowCy));
    // In dialog units the ratio row starts at 116 + 16 + 2 = 134 and ends at 142; with 4 to spare,
    // the window grows by 30.
    int nGrow = units.Y(kRatioRowY + kRatioRowCy + 4 - kScoreRowY);
    if (!m_strOutputSize.isEmpty()) {
        m_pOutputSize = new QLabel(this);
        m_pOutputSize->setObjectName(QStringLiteral("outputSize"));
        m_pOutputSize->setTextFormat(Qt::PlainText);
        // This row starts at 146, right where the growth so far ends, so it needs 12 more: 8 for
        // the text and 4 below it.
        m_pOutputSize->setGeometry(units.Rect(8, kRatioRowY + kRatioRowCy + 4, 180, 8));
        nGrow += units.Y(12);
    }
    // The height is still the template's at this point, so the growth is added just once.
    setFixedSize(width(), height() + nGrow);
    // Moved by the same amount as the bottom edge, which keeps the space below the button as the
    // template has it.
    if (QWidget* pOk = GetDlgItem(IDC_OK))
        pOk->move(pOk->x(), pOk->y() + nGrow);
    ShowFields();
}

// Writes to m_pScore and m_pSourceRatio without a null test, so the constructor calls it only
// after making the labels.
void CImageInfoDlg::ShowFields()
{
    SetDlgItemText(IDC_COMPRESSED_SIZE, m_strCompressedSize);
    SetDlgItemText(IDC_FILE_NAME, m_strFileName);
    SetDlgItemText(IDC_PIXELS, m_strPixels);
    SetDlgItemText(IDC_QUALITY, m_strQuality);
    SetDlgItemText(IDC_IMAGE_SIZE, m_strImageSize);
    SetDlgItemText(IDC_FILE_SIZE, m_strFileSize);
    SetDlgItemText(IDC_SAMPLING, m_strSampling);
    SetDlgItemText(IDC_PROGRESSIVE, m_strProgressive);
    m_pScore->setText(m_strScore);
    m_pSourceRatio->setText(m_strSourceRatio);
    if (m_pOutputSize)
        m_pOutputSize->setText(m_strOutputSize);
}
