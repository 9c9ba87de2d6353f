/*
 * Maps a SANE status to a Japanese phrase through Qt's translation lookup, and wraps that phrase
 * in a two-line failure message. The second function calls the first, so both give the same
 * wording for a code.
 */
#include "sane_status.h"

#include <QCoreApplication>

QString SaneStatusText(SANE_Status nStatus)
{
    switch (nStatus) {
    case SANE_STATUS_GOOD:
        return QCoreApplication::translate("SaneStatus", "正常に終了しました");
    case SANE_STATUS_UNSUPPORTED:
        return QCoreApplication::translate("SaneStatus", "スキャナがこの操作に対応していません");
    case SANE_STATUS_CANCELLED:
        return QCoreApplication::translate("SaneStatus", "スキャナが読み取りを中止しました");
    case SANE_STATUS_DEVICE_BUSY:
        return QCoreApplication::translate("SaneStatus", "スキャナが使用中です");
    case SANE_STATUS_INVAL:
        return QCoreApplication::translate("SaneStatus", "スキャナが設定の値を受け付けませんでした");
    case SANE_STATUS_EOF:
        return QCoreApplication::translate("SaneStatus", "スキャナから届くデータがありません");
    case SANE_STATUS_JAMMED:
        return QCoreApplication::translate("SaneStatus", "紙が詰まりました");
    case SANE_STATUS_NO_DOCS:
        return QCoreApplication::translate("SaneStatus", "原稿がありません");
    case SANE_STATUS_COVER_OPEN:
        return QCoreApplication::translate("SaneStatus", "スキャナのカバーが開いています");
    case SANE_STATUS_IO_ERROR:
        return QCoreApplication::translate("SaneStatus", "スキャナとの通信に失敗しました");
    case SANE_STATUS_NO_MEM:
        return QCoreApplication::translate("SaneStatus", "スキャナのメモリが足りません");
    case SANE_STATUS_ACCESS_DENIED:
        return QCoreApplication::translate("SaneStatus", "スキャナを使う権限がありません");
    }
    // Reached by a value that no case names. Without a default label, compilers that check enum
    // switches can still point out a status that has no case.
    return QCoreApplication::translate("SaneStatus", "スキャナでエラーが起きました");
}

QString SaneFailureText(const QString& strWhat, SANE_Status nStatus)
{
    // One arg() call with three strings fills the places in a single pass, so a "%1" inside
    // strWhat stays as text.
    return QCoreApplication::translate("SaneStatus", "%1: %2。\n詳細: %3")
        .arg(strWhat, SaneStatusText(nStatus), QString::fromUtf8(sane_strstatus(nStatus)));
}
