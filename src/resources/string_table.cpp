#include "resources/string_table.h"

#include <QHash>

namespace {

struct StringEntry {
    unsigned nId;
    const char* pszText;  // UTF-8
};

const StringEntry kStrings[] = {
    {IDS_SOURCE_SIZE, "元画像 "},
    {IDS_COMPRESSED_SIZE, "圧縮後 "},
    {IDS_PASTE_NAME, "クリップボード%d"},
    {IDS_TWAIN_NAME, "TWAIN%d"},
    {IDS_WORK_FILE_ERROR, "作業ファイルエラー"},
    {IDS_ASK_SAVE_ALL, "いくつかのファイルが変更されています。\n保存しますか?"},
    {IDS_OUT_OF_MEMORY, "ﾒﾓﾘが不足しています。"},
    {IDS_ASK_SAVE_FILE, "%1 への変更を保存しますか?"},
};

}  // namespace

QString LoadStringId(unsigned nId)
{
    static const QHash<unsigned, QString> table = [] {
        QHash<unsigned, QString> h;
        for (const auto& entry : kStrings)
            h.insert(entry.nId, QString::fromUtf8(entry.pszText));
        return h;
    }();
    return table.value(nId);
}
