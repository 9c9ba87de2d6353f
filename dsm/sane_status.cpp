#include "sane_status.h"

QString SaneStatusText(SANE_Status nStatus)
{
    switch (nStatus) {
    case SANE_STATUS_GOOD:
        return QStringLiteral("正常に終了しました");
    case SANE_STATUS_UNSUPPORTED:
        return QStringLiteral("スキャナがこの操作に対応していません");
    case SANE_STATUS_CANCELLED:
        return QStringLiteral("スキャナが読み取りを中止しました");
    case SANE_STATUS_DEVICE_BUSY:
        return QStringLiteral("スキャナが使用中です");
    case SANE_STATUS_INVAL:
        return QStringLiteral("スキャナが設定の値を受け付けませんでした");
    case SANE_STATUS_EOF:
        return QStringLiteral("スキャナから届くデータがありません");
    case SANE_STATUS_JAMMED:
        return QStringLiteral("紙が詰まりました");
    case SANE_STATUS_NO_DOCS:
        return QStringLiteral("原稿がありません");
    case SANE_STATUS_COVER_OPEN:
        return QStringLiteral("スキャナのカバーが開いています");
    case SANE_STATUS_IO_ERROR:
        return QStringLiteral("スキャナとの通信に失敗しました");
    case SANE_STATUS_NO_MEM:
        return QStringLiteral("スキャナのメモリが足りません");
    case SANE_STATUS_ACCESS_DENIED:
        return QStringLiteral("スキャナを使う権限がありません");
    }
    return QStringLiteral("スキャナでエラーが起きました");
}

QString SaneFailureText(const QString& strWhat, SANE_Status nStatus)
{
    return QStringLiteral("%1: %2。\n詳細: %3")
        .arg(strWhat, SaneStatusText(nStatus), QString::fromUtf8(sane_strstatus(nStatus)));
}
