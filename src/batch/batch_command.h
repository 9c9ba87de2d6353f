#pragma once
// The batch from the command line: vellmn --batch [options] FILES|FOLDERS...
// --output DIR, run without a window by the same engine as the batch window.
#include "batch/batch_engine.h"
#include "batch/batch_options.h"

#include <QString>
#include <QStringList>

class QTextStream;

struct BatchCommand {
    BatchOptions options;
    QStringList inputs;
    bool bRecursive = false;
    QString strCsv;  // where the report's CSV goes, when asked
};

// arguments: those after --batch. False, with the reason in strError, for an
// unknown option, a bad value, rules that exclude each other, or no output
// folder or input.
bool ParseBatchCommand(const QStringList& arguments, BatchCommand& command, QString& strError);

// The options' lines of --help.
QString BatchOptionsHelp();

// Runs the batch, one line per file on out and the total line last: 0 when
// every file succeeded (or was skipped as asked), 1 when any failed, 2 on bad
// options or outputs that could overwrite a source, before anything is written.
int RunBatchCommand(const QStringList& arguments, QTextStream& out, QTextStream& err,
                    const CBatchEngine::Callbacks& callbacks = {});
