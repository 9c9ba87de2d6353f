#include "resources/string_table.h"

#include <QHash>

namespace {

struct StringEntry {
    unsigned nId;
    const char* pszText;  // UTF-8
};

const StringEntry kStrings[] = {
    {IDS_OUT_OF_MEMORY, "ﾒﾓﾘが不足しています。"},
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
