#pragma once
// What became of one file of a batch: a row of the report.
#include <QString>

#include <cstdint>
#include <optional>

struct BatchResult {
    enum class Status { Done, Skipped, Failed };

    Status nStatus = Status::Failed;
    QString strSource;
    QString strOutput;  // empty when nothing was written
    uint64_t nSourceSize = 0;
    uint64_t nOutputSize = 0;
    int nQuality = 0;
    int nWidth = 0;  // of the output
    int nHeight = 0;
    std::optional<double> ssim;
    std::optional<double> butteraugli;
    // No quality met the rule: its extreme (1 for a size, 100 for a score) was written.
    bool bMissed = false;
    double dSeconds = 0;
    QString strMessage;  // why it failed or was skipped, in Japanese
};
