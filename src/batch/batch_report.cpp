/*
 * Gathers the results of a batch and turns them into totals, a summary line and CSV text. Set
 * files each result under its index, in whatever order they arrive; places without a result stay
 * empty and are passed over by the totals and the CSV. Nothing here locks, so calls from several
 * threads must be kept apart by the caller.
 */
#include "batch/batch_report.h"

#include "app/format_size.h"
#include "resources/string_table.h"

#include <QStringList>

namespace {

QString csvField(const QString& strText)
{
    // Quotes inside are doubled: say "hi", now becomes "say ""hi"", now". Text without a comma,
    // quote or line feed stays as it is.
    if (!strText.contains(u',') && !strText.contains(u'"') && !strText.contains(u'\n'))
        return strText;
    QString strQuoted = strText;
    strQuoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return u'"' + strQuoted + u'"';
}

QString optionalFigure(const std::optional<double>& value, int nDecimals)
{
    return value ? QString::number(*value, 'f', nDecimals) : QString();
}

const char* statusName(BatchResult::Status nStatus)
{
    switch (nStatus) {
    case BatchResult::Status::Done:
        return "done";
    case BatchResult::Status::Skipped:
        return "skipped";
    case BatchResult::Status::Failed:
        break;
    }
    return "failed";
}

}  // namespace

void CBatchReport::Set(size_t nIndex, const BatchResult& result)
{
    // Index 5 arriving first makes six rows, five of them empty until their own results come.
    if (m_rows.size() <= nIndex)
        m_rows.resize(nIndex + 1);
    m_rows[nIndex] = result;
}

CBatchReport::Totals CBatchReport::GetTotals() const
{
    Totals totals;
    for (const std::optional<BatchResult>& row : m_rows) {
        // A cancelled batch leaves such gaps for files that were not begun.
        if (!row)
            continue;
        ++totals.nFiles;
        switch (row->nStatus) {
        case BatchResult::Status::Done:
            ++totals.nDone;
            // Sizes are summed for written files alone, so both sums cover the same files and
            // skipped ones do not look like savings.
            totals.nSourceBytes += row->nSourceSize;
            totals.nOutputBytes += row->nOutputSize;
            break;
        case BatchResult::Status::Skipped:
            ++totals.nSkipped;
            break;
        case BatchResult::Status::Failed:
            ++totals.nFailed;
            break;
        }
    }
    return totals;
}

QString CBatchReport::FormatChange(uint64_t nSource, uint64_t nOutput)
{
    // Without a source size there is no percentage, and the division below would be by zero.
    if (nSource == 0)
        return QString();
    // From 1000 to 368 bytes: -632 * 100 / 1000 gives -63.2, shown with a true minus sign.
    const double dChange = (double(nOutput) - double(nSource)) * 100 / double(nSource);
    return QString::number(dChange, 'f', 1).replace(u'-', QChar(0x2212)) + QLatin1String(" %");
}

QString CBatchReport::FormatTotals() const
{
    const Totals totals = GetTotals();
    // The three texts go in through one call, so a percent sign in one is not taken for the place
    // of the next.
    return LoadStringId(IDS_BATCH_TOTAL)
        .arg(totals.nFiles)
        .arg(totals.nDone)
        .arg(totals.nSkipped)
        .arg(totals.nFailed)
        .arg(FormatSize(totals.nSourceBytes), FormatSize(totals.nOutputBytes),
             FormatChange(totals.nSourceBytes, totals.nOutputBytes));
}

QByteArray CBatchReport::ToCsv() const
{
    QString strCsv = QStringLiteral("source,output,source_bytes,output_bytes,change_percent,quality,width,height,"
                                    "ssim,butteraugli,seconds,status,message\n");
    for (const std::optional<BatchResult>& row : m_rows) {
        if (!row)
            continue;
        const bool bDone = row->nStatus == BatchResult::Status::Done;
        // Unlike FormatChange this keeps the plain hyphen as its minus and adds no unit, so other
        // programs can read it as a number.
        const QString strChange =
            bDone && row->nSourceSize ? QString::number((double(row->nOutputSize) - double(row->nSourceSize)) * 100 /
                                                            double(row->nSourceSize),
                                                        'f', 2)
                                      : QString();
        // The order must match the header line above. Scores are written whatever the status, as a
        // file can fail after it was scored.
        const QStringList fields{csvField(row->strSource),
                                 csvField(row->strOutput),
                                 QString::number(row->nSourceSize),
                                 bDone ? QString::number(row->nOutputSize) : QString(),
                                 strChange,
                                 bDone ? QString::number(row->nQuality) : QString(),
                                 bDone ? QString::number(row->nWidth) : QString(),
                                 bDone ? QString::number(row->nHeight) : QString(),
                                 optionalFigure(row->ssim, 6),
                                 optionalFigure(row->butteraugli, 4),
                                 QString::number(row->dSeconds, 'f', 3),
                                 QString::fromLatin1(statusName(row->nStatus)),
                                 csvField(row->strMessage)};
        strCsv += fields.join(u',') + u'\n';
    }
    return strCsv.toUtf8();
}
