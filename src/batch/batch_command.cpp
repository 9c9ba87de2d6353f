#include "batch/batch_command.h"

#include "app/format_size.h"
#include "batch/batch_plan.h"
#include "batch/batch_report.h"
#include "resources/string_table.h"
#include "sizing/target_search.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>
#include <iterator>
#include <mutex>

namespace {

// name, whether it takes a value, and its line of --help.
struct BatchOption {
    const char* pszName;
    bool bValue;
    const char* pszHelp;
};

const BatchOption kBatchOptions[] = {
    {"--output", true, QT_TRANSLATE_NOOP("BatchCommand", "出力フォルダ (必須)。フォルダを再帰したときは、その中の構成を保ちます。")},
    {"--quality", true, QT_TRANSLATE_NOOP("BatchCommand", "品質 1〜100 (既定 85)。")},
    {"--sampling", true, QT_TRANSLATE_NOOP("BatchCommand", "輝度のサンプリング (1x1、2x1、1x2、2x2 など。既定 2x2)。")},
    {"--progressive", false, QT_TRANSLATE_NOOP("BatchCommand", "プログレッシブで保存します。")},
    {"--grayscale", false, QT_TRANSLATE_NOOP("BatchCommand", "グレースケールで保存します。")},
    {"--optimize", false, QT_TRANSLATE_NOOP("BatchCommand", "ハフマン符号を画像ごとに最適化します (既定)。")},
    {"--no-optimize", false, QT_TRANSLATE_NOOP("BatchCommand", "標準のハフマン符号で保存します。")},
    {"--long-edge", true, QT_TRANSLATE_NOOP("BatchCommand", "長い辺をこのピクセル数まで縮めてから保存します (拡大はしません)。")},
    {"--max-size", true, QT_TRANSLATE_NOOP("BatchCommand", "このサイズ (200KB、1.5MB など) に収まる最も高い品質で保存します。")},
    {"--max-butteraugli", true, QT_TRANSLATE_NOOP("BatchCommand", "butteraugli 距離がこれ以下になる最も低い品質で保存します。")},
    {"--min-ssim", true, QT_TRANSLATE_NOOP("BatchCommand", "SSIM がこれ以上になる最も低い品質で保存します。")},
    {"--metadata", true, QT_TRANSLATE_NOOP("BatchCommand", "メタデータ: keep (すべて残す)、strip-gps (位置を除く)、strip-all (すべて除く)。")},
    {"--suffix", true, QT_TRANSLATE_NOOP("BatchCommand", "出力の名前で、元の名前のあとに付ける文字 (既定 _web)。")},
    {"--name", true, QT_TRANSLATE_NOOP("BatchCommand", "出力の名前のパターン ({name} {q} {w} {h}。既定 {name}_web.jpg)。")},
    {"--recursive", false, QT_TRANSLATE_NOOP("BatchCommand", "フォルダの中のフォルダも処理します。")},
    {"--jobs", true, QT_TRANSLATE_NOOP("BatchCommand", "同時に処理する画像の数 (既定: CPU のコア数)。")},
    {"--replace", false, QT_TRANSLATE_NOOP("BatchCommand", "出力先に同じ名前のファイルがあれば置き換えます (既定ではスキップ)。元の画像は置き換えません。")},
    {"--keep-time", false, QT_TRANSLATE_NOOP("BatchCommand", "出力の更新日時を元の画像に合わせます。")},
    {"--scores", false, QT_TRANSLATE_NOOP("BatchCommand", "SSIM と butteraugli 距離も計算して表示します。")},
    {"--csv", true, QT_TRANSLATE_NOOP("BatchCommand", "結果の表を CSV ファイルに保存します。")},
};

QString tr(const char* pszJapanese)
{
    return QCoreApplication::translate("BatchCommand", pszJapanese);
}

const BatchOption* findOption(const QString& strName)
{
    for (const BatchOption& option : kBatchOptions) {
        if (strName == QLatin1String(option.pszName))
            return &option;
    }
    return nullptr;
}

bool parseNumber(const QString& strText, double dLow, double dHigh, double& dValue)
{
    bool bOk = false;
    dValue = strText.toDouble(&bOk);
    return bOk && dValue >= dLow && dValue <= dHigh;
}

bool parseInteger(const QString& strText, int nLow, int nHigh, int& nValue)
{
    bool bOk = false;
    nValue = strText.toInt(&bOk);
    return bOk && nValue >= nLow && nValue <= nHigh;
}

// Sets one option; false for a value it does not take.
bool applyOption(const QString& strName, const QString& strValue, BatchCommand& command)
{
    BatchOptions& options = command.options;
    if (strName == u"--output") {
        options.strOutputFolder = strValue;
        return !strValue.isEmpty();
    }
    if (strName == u"--quality") {
        return parseInteger(strValue, 1, 100, options.params.quality);
    }
    if (strName == u"--sampling") {
        const QStringList factors = strValue.split(u'x');
        int nHorizontal = 0, nVertical = 0;
        if (factors.size() != 2 || !parseInteger(factors[0], 1, 4, nHorizontal) ||
            !parseInteger(factors[1], 1, 4, nVertical) || !IsSamplingPossible(nHorizontal, nVertical))
            return false;
        options.params.horizontal = nHorizontal;
        options.params.vertical = nVertical;
        return true;
    }
    if (strName == u"--progressive") {
        options.params.progressive = 1;
        return true;
    }
    if (strName == u"--grayscale") {
        options.params.grayscale = 1;
        return true;
    }
    if (strName == u"--optimize" || strName == u"--no-optimize") {
        options.bOptimizeCoding = strName == u"--optimize";
        return true;
    }
    if (strName == u"--long-edge") {
        int nEdge = 0;
        if (!parseInteger(strValue, 1, kMaxJpegSide, nEdge))
            return false;
        options.outputSize = OutputSize::LongEdge(nEdge);
        return true;
    }
    if (strName == u"--max-size") {
        options.nRule = BatchRule::TargetSize;
        return ParseTargetSize(strValue, options.nTargetBytes);
    }
    if (strName == u"--max-butteraugli") {
        options.nRule = BatchRule::TargetScore;
        options.dMinSsim = 0;
        return parseNumber(strValue, 0.01, 100, options.dMaxButteraugli);
    }
    if (strName == u"--min-ssim") {
        options.nRule = BatchRule::TargetScore;
        options.dMaxButteraugli = 0;
        return parseNumber(strValue, 0.01, 1, options.dMinSsim);
    }
    if (strName == u"--metadata") {
        if (strValue == u"keep")
            options.photo.nPolicy = MetadataPolicy::KeepAll;
        else if (strValue == u"strip-gps")
            options.photo.nPolicy = MetadataPolicy::StripGps;
        else if (strValue == u"strip-all")
            options.photo.nPolicy = MetadataPolicy::StripAll;
        else
            return false;
        return true;
    }
    if (strName == u"--suffix") {
        options.strPattern = QLatin1String("{name}") + strValue + QLatin1String(".jpg");
        return CNamePattern(options.strPattern).IsValid();
    }
    if (strName == u"--name") {
        options.strPattern = strValue;
        return CNamePattern(strValue).IsValid();
    }
    if (strName == u"--recursive") {
        command.bRecursive = true;
        return true;
    }
    if (strName == u"--jobs")
        return parseInteger(strValue, 1, 1024, options.nJobs);
    if (strName == u"--replace") {
        options.nExisting = ExistingOutput::Replace;
        return true;
    }
    if (strName == u"--keep-time") {
        options.bKeepTime = true;
        return true;
    }
    if (strName == u"--scores") {
        options.bScores = true;
        return true;
    }
    if (strName == u"--csv") {
        command.strCsv = strValue;
        return !strValue.isEmpty();
    }
    return false;
}

QString formatLine(const BatchResult& result)
{
    switch (result.nStatus) {
    case BatchResult::Status::Failed:
        return tr("%1: 失敗: %2").arg(result.strSource, result.strMessage);
    case BatchResult::Status::Skipped:
        return tr("%1: スキップ: %2").arg(result.strSource, result.strMessage);
    case BatchResult::Status::Done:
        break;
    }
    QString strLine = tr("%1 -> %2: 品質 %3, %4 x %5, %6 → %7 (%8)")
                          .arg(result.strSource, result.strOutput)
                          .arg(result.nQuality)
                          .arg(result.nWidth)
                          .arg(result.nHeight)
                          .arg(GroupDigits(result.nSourceSize), GroupDigits(result.nOutputSize),
                               CBatchReport::FormatChange(result.nSourceSize, result.nOutputSize));
    if (result.ssim)
        strLine += QStringLiteral(", SSIM %1").arg(*result.ssim, 0, 'f', 4);
    if (result.butteraugli)
        strLine += QStringLiteral(", butteraugli %1").arg(*result.butteraugli, 0, 'f', 2);
    strLine += tr(", %1 秒").arg(result.dSeconds, 0, 'f', 2);
    if (!result.strMessage.isEmpty())
        strLine += QStringLiteral(" (%1)").arg(result.strMessage);
    return strLine;
}

}  // namespace

bool ParseBatchCommand(const QStringList& arguments, BatchCommand& command, QString& strError)
{
    int nRules = 0;
    bool bOptions = true;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& strArg = arguments[i];
        if (!bOptions || !strArg.startsWith(u'-') || strArg.size() == 1) {
            command.inputs << strArg;
            continue;
        }
        if (strArg == u"--") {
            bOptions = false;
            continue;
        }
        QString strName = strArg;
        QString strValue;
        const qsizetype nEquals = strArg.indexOf(u'=');
        if (nEquals > 0) {
            strName = strArg.left(nEquals);
            strValue = strArg.mid(nEquals + 1);
        }
        const BatchOption* pOption = findOption(strName);
        if (!pOption || (!pOption->bValue && nEquals > 0)) {
            strError = tr("%1 というオプションはありません。").arg(strArg);
            return false;
        }
        if (pOption->bValue && nEquals < 0) {
            if (i + 1 >= arguments.size()) {
                strError = tr("%1 には値が必要です。").arg(strName);
                return false;
            }
            strValue = arguments[++i];
        }
        if (strName == u"--max-size" || strName == u"--max-butteraugli" || strName == u"--min-ssim")
            ++nRules;
        if (!applyOption(strName, strValue, command)) {
            strError = tr("%1 の値 %2 は使えません。").arg(strName, strValue);
            return false;
        }
    }
    if (nRules > 1) {
        strError = tr("--max-size、--max-butteraugli、--min-ssim は 1 つだけ指定できます。");
        return false;
    }
    if (command.options.strOutputFolder.isEmpty()) {
        strError = tr("--output で出力フォルダを指定してください。");
        return false;
    }
    if (command.inputs.isEmpty()) {
        strError = tr("圧縮するファイルかフォルダを指定してください。");
        return false;
    }
    return true;
}

QString BatchOptionsHelp()
{
    // The column fits the longest name with its value's word in the language shown.
    const QString strValue = tr(" 値");
    QStringList names;
    qsizetype nWidth = 20;
    for (const BatchOption& option : kBatchOptions) {
        names << QString::fromLatin1(option.pszName) + (option.bValue ? strValue : QString());
        nWidth = std::max(nWidth, names.back().size());
    }
    QString strHelp;
    for (size_t i = 0; i < std::size(kBatchOptions); ++i)
        strHelp += QStringLiteral("  %1  %2\n").arg(names[qsizetype(i)], -int(nWidth)).arg(tr(kBatchOptions[i].pszHelp));
    return strHelp;
}

int RunBatchCommand(const QStringList& arguments, QTextStream& out, QTextStream& err,
                    const CBatchEngine::Callbacks& callbacks)
{
    BatchCommand command;
    command.options.nExisting = ExistingOutput::Skip;
    QString strError;
    if (!ParseBatchCommand(arguments, command, strError)) {
        err << "vellmn: " << strError << '\n'
            << tr("使い方: vellmn --batch [オプション] ファイル|フォルダ... --output フォルダ\n"
                  "詳しくは vellmn --help で表示される説明を見てください。\n");
        return 2;
    }
    CBatchPlan plan;
    plan.Add(command.inputs, command.bRecursive, command.options.strOutputFolder);
    const QStringList overwrites = plan.FindOverwrites(CNamePattern(command.options.strPattern));
    if (!overwrites.isEmpty()) {
        err << "vellmn: " << LoadStringId(IDS_BATCH_REFUSED).arg(overwrites.join(u'\n')) << '\n';
        return 2;
    }
    for (const QString& strMissing : plan.GetMissing())
        out << QString::asprintf(LoadStringId(IDS_NOT_FOUND).toUtf8().constData(), strMissing.toUtf8().constData())
            << '\n';
    out.flush();

    CBatchReport report;
    CBatchEngine::Callbacks engineCallbacks = callbacks;
    engineCallbacks.onResult = [&](size_t nIndex, const BatchResult& result) {
        report.Set(nIndex, result);
        out << formatLine(result) << '\n';
        out.flush();
    };
    CBatchEngine engine(command.options, plan.GetItems(), engineCallbacks);
    engine.Run();
    out << report.FormatTotals() << '\n';
    out.flush();

    bool bFailed = !plan.GetMissing().isEmpty() || report.GetTotals().nFailed > 0;
    if (!command.strCsv.isEmpty()) {
        QSaveFile csv(command.strCsv);
        if (!csv.open(QIODevice::WriteOnly) || csv.write(report.ToCsv()) < 0 || !csv.commit()) {
            err << "vellmn: " << LoadStringId(IDS_BATCH_WRITE_ERROR).arg(command.strCsv) << '\n';
            bFailed = true;
        }
    }
    return bFailed ? 1 : 0;
}
