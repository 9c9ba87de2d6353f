#pragma once
// What a batch does with each picture and where its file goes: the choices
// the batch window and the command line share.
#include "codec/jpeg_params.h"
#include "document/photo_options.h"
#include "resize/output_size.h"

#include <QString>

#include <cstdint>

enum class BatchRule {
    Params,       // the parameters as given
    TargetSize,   // the highest quality whose file fits nTargetBytes
    TargetScore,  // the lowest quality whose result scores well enough
};

enum class ExistingOutput { Ask, Skip, Replace };

struct BatchOptions {
    BatchRule nRule = BatchRule::Params;
    JpegParams params;  // the quality is the rule's for TargetSize and TargetScore
    bool bOptimizeCoding = true;
    OutputSize outputSize;  // applied before anything is compressed
    uint64_t nTargetBytes = 0;
    // TargetScore: a butteraugli distance at most this, or (when it is 0) an
    // SSIM at least dMinSsim.
    double dMaxButteraugli = 1.0;
    double dMinSsim = 0;
    PhotoOptions photo;
    QString strOutputFolder;
    QString strPattern = QStringLiteral("{name}_web.jpg");
    bool bKeepTime = false;
    ExistingOutput nExisting = ExistingOutput::Ask;
    bool bScores = false;  // score every result, not only TargetScore's probes
    int nJobs = 0;         // workers; 0: one per core
};
