#pragma once
// The report of a batch: a row per file in the order of the files, the total
// line and the CSV file of the rows.
#include "batch/batch_result.h"

#include <QString>

#include <optional>
#include <vector>

class CBatchReport {
public:
    struct Totals {
        int nFiles = 0;
        int nDone = 0;
        int nSkipped = 0;
        int nFailed = 0;
        uint64_t nSourceBytes = 0;  // of the files written
        uint64_t nOutputBytes = 0;
    };

    // nIndex: the file's place in the batch.
    void Set(size_t nIndex, const BatchResult& result);
    const std::vector<std::optional<BatchResult>>& GetRows() const { return m_rows; }
    Totals GetTotals() const;

    // "-63.2 %": the output's size against the source's.
    static QString FormatChange(uint64_t nSource, uint64_t nOutput);
    // The total line of the window and the command line.
    QString FormatTotals() const;
    // One line a row, a header first, UTF-8, fields quoted where they need it.
    QByteArray ToCsv() const;

private:
    std::vector<std::optional<BatchResult>> m_rows;
};
