/*
 * Answers questions about commands from one table: which ids exist, their menu text and their
 * mark. Single commands and id ranges share one row type, and findCommand spreads the ranges into
 * a hash on first use, so that lookups by id need no scan. Prompts and tool tips come from the
 * string table instead, as two halves of one entry split at the first line break.
 */
#include "resources/command_table.h"

#include "resources/command_ids.h"
#include "resources/string_table.h"
#include "resources/translation.h"

#include <QHash>

namespace {

// Both ends are inclusive, and nLast must not be below nFirst, or the row covers no id at all.
struct CommandDef {
    UINT nFirst;
    UINT nLast;               // nFirst for a single command
    const char* pszMenuText;  // UTF-8; of a range only the first id has one
    CmdMark mark;
};

constexpr CommandDef cmd(UINT nID, const char* pszMenuText, CmdMark mark = MARK_NONE)
{
    return {nID, nID, pszMenuText, mark};
}

// The ids of a range carry no mark. pszFirstText may be null, as for the tools, and
// CommandMenuText then returns an empty string even for the first id.
constexpr CommandDef range(UINT nFirst, UINT nLast, const char* pszFirstText)
{
    return {nFirst, nLast, pszFirstText, MARK_NONE};
}

// Row order is the order CommandIds reports. The key after "\t" is display text: what a key sends
// is decided in accel_table.cpp, so change both together. ID_ZOOM_16 has no row and therefore does
// not count as a command.
const CommandDef kCommands[] = {
    cmd(ID_FILE_OPEN, "開く(&O)...\tCtrl+O"),
    cmd(ID_FILE_CLOSE, "閉じる(&C)"),
    cmd(ID_FILE_CLOSE_ALL, "すべて閉じる(&L)"),
    cmd(ID_FILE_SAVE_AS, "名前を付けて保存(&A)...\tCtrl+S"),
    cmd(ID_FILE_TWAIN_ACQUIRE, "TWAIN入力(&Q)..."),
    cmd(ID_FILE_TWAIN_SELECT, "TWAIN機器の選択(&S)..."),
    range(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST, "最近使ったファイル"),
    cmd(ID_APP_EXIT, "終了(&X)"),
    cmd(ID_EDIT_COPY, "コピー(&C)\tCtrl+C"),
    cmd(ID_EDIT_COPY_OUTPUT, "出力画像をコピー(&O)\tCtrl+Shift+C"),
    cmd(ID_EDIT_PASTE, "貼り付け(&P)\tCtrl+V"),
    cmd(ID_OPTION_PROGRESSIVE, "プログレッシブ(&R)", MARK_CHECK),
    cmd(ID_OPTION_GRAYSCALE, "グレースケール(&G)", MARK_CHECK),
    cmd(ID_VIEW_TOOLBAR, "ツール バー(&T)", MARK_CHECK),
    cmd(ID_VIEW_STATUS_BAR, "ステータス バー(&S)", MARK_CHECK),
    cmd(ID_VIEW_FILE_TAB, "ファイル切替えタブ(&F)", MARK_CHECK),
    cmd(ID_WINDOW_NEXT, "次のウィンドウ(&N)\tCtrl+Tab"),
    cmd(ID_WINDOW_PREV, "前のウィンドウ(&P)\tCtrl+Shift+Tab"),
    cmd(ID_VIEW_ZOOM, "拡大表示(&Z)\tZ", MARK_CHECK),
    cmd(ID_VIEW_SOURCE, "オリジナル画像(&O)\tW", MARK_CHECK),
    cmd(ID_VIEW_SPLIT_HORZ, "水平分割(&H)", MARK_RADIO_SPLIT),
    cmd(ID_VIEW_SPLIT_VERT, "垂直分割(&V)", MARK_RADIO_SPLIT),
    cmd(ID_VIEW_SPLIT_EQUAL, "等分割(&M)"),
    cmd(ID_VIEW_ZOOM_FIXED, "拡大位置固定(&L)", MARK_CHECK),
    cmd(ID_IMAGE_INFO, "画像情報(&I)..."),
    cmd(ID_VIEW_OUTPUT_SIZE, "出力サイズ(&G)..."),
    cmd(ID_TOOL_SETTINGS, "設定(&U)..."),
    cmd(ID_TOOL_REGISTER, "ツール登録(&A)..."),
    cmd(ID_TOOL_CLEAR_HISTORY, "ファイル履歴の消去(&C)..."),
    cmd(ID_HELP, "ヘルプ(&H)"),
    cmd(ID_APP_ABOUT, "バージョン情報(&A)..."),
    cmd(ID_VIEW_REDUCE_1, "x&1", MARK_RADIO_REDUCE),
    cmd(ID_VIEW_REDUCE_2, "x1/&2", MARK_RADIO_REDUCE),
    cmd(ID_VIEW_REDUCE_4, "x1/&4", MARK_RADIO_REDUCE),
    cmd(ID_VIEW_REDUCE_8, "x1/&8", MARK_RADIO_REDUCE),
    cmd(ID_ZOOM_1, "x&1", MARK_RADIO_ZOOM),
    cmd(ID_ZOOM_2, "x&2", MARK_RADIO_ZOOM),
    cmd(ID_ZOOM_4, "x&4", MARK_RADIO_ZOOM),
    cmd(ID_ZOOM_8, "x&8", MARK_RADIO_ZOOM),
    range(ID_FOLDER_MRU_FIRST, ID_FOLDER_MRU_LAST, "最近開いたフォルダ"),
    range(ID_TOOL_FIRST, ID_TOOL_LAST, nullptr),
    cmd(ID_VIEW_DIFFERENCE, "差分表示(&D)\tD", MARK_CHECK),
    cmd(ID_DIFF_TIMES_1, "x&1", MARK_RADIO_DIFF),
    cmd(ID_DIFF_TIMES_4, "x&4", MARK_RADIO_DIFF),
    cmd(ID_DIFF_TIMES_16, "x1&6", MARK_RADIO_DIFF),
    cmd(ID_DIFF_FALSE_COLOUR, "擬似カラー(&C)", MARK_RADIO_DIFF),
    cmd(ID_DIFF_NEXT_SCALE, "次の強調(&N)\tShift+D"),
    cmd(ID_VIEW_REDUCE_FIT, "ウィンドウに合わせる(&W)\tF", MARK_RADIO_REDUCE),
    cmd(ID_VIEW_REDUCE_3, "x1/&3", MARK_RADIO_REDUCE),
    cmd(ID_VIEW_REDUCE_6, "x1/&6", MARK_RADIO_REDUCE),
    cmd(ID_VIEW_REDUCE_16, "x1/1&6", MARK_RADIO_REDUCE),
    cmd(ID_VIEW_REDUCE_LESS, "縮小を一段戻す(&L)\t]"),
    cmd(ID_VIEW_REDUCE_MORE, "一段縮小(&R)\t["),
    cmd(ID_VIEW_ZOOM_OUTLINE, "拡大範囲の枠(&B)", MARK_CHECK),
    cmd(ID_VIEW_OPEN_FITTED, "大きな画像はウィンドウに合わせて開く(&O)", MARK_CHECK),
    cmd(ID_VIEW_SPLIT_COMPARE, "分割比較(&C)\tS", MARK_CHECK),
    cmd(ID_DIFF_HEAT_MAP, "知覚差マップ(&P)", MARK_RADIO_DIFF),
    cmd(ID_TOOL_SIZE_CURVE, "サイズと品質の曲線(&Q)..."),
    cmd(ID_TOOL_PHOTO_SETTINGS, "写真の設定(&P)..."),
    cmd(ID_FILE_BATCH, "まとめて圧縮(&B)..."),
    cmd(ID_OPTION_OPTIMIZE_CODING, "ハフマン符号を最適化(&H)", MARK_CHECK),
    cmd(ID_NEXT_FOCUS, "Next Focus"),
    cmd(ID_PREV_FOCUS, "Prev Focus"),
};

const CommandDef* findCommand(UINT nID)
{
    // Built once, on the first call; the stored pointers stay valid because kCommands lives as
    // long as the program.
    static const QHash<UINT, const CommandDef*> index = [] {
        QHash<UINT, const CommandDef*> h;
        // The recent files, 57616 to 57631, become 16 keys that point to one row. If an id stood
        // in two rows, the later row would win here, while CommandIds would list the id twice.
        for (const auto& def : kCommands)
            for (UINT n = def.nFirst; n <= def.nLast; ++n)
                h.insert(n, &def);
        return h;
    }();
    return index.value(nID, nullptr);
}

}  // namespace

std::vector<UINT> CommandIds()
{
    std::vector<UINT> ids;
    for (const auto& def : kCommands)
        for (UINT n = def.nFirst; n <= def.nLast; ++n)
            ids.push_back(n);
    return ids;
}

bool IsCommandId(UINT nID)
{
    return findCommand(nID) != nullptr;
}

QString CommandMenuText(UINT nID)
{
    const CommandDef* pDef = findCommand(nID);
    // Three cases give no text: an unknown id, a later id of a range (57617 is in the table, but
    // its row's text belongs to 57616), and a row whose text is null.
    if (!pDef || nID != pDef->nFirst || !pDef->pszMenuText)
        return QString();
    return TranslatedText(kCommandContext, pDef->pszMenuText, nID);
}

CmdMark CommandMark(UINT nID)
{
    const CommandDef* pDef = findCommand(nID);
    // An unknown id looks the same as a command without a mark; IsCommandId tells them apart.
    return pDef ? pDef->mark : MARK_NONE;
}

QString AccessibleMenuText(const QString& strMenuText)
{
    // Without a tab indexOf gives -1, and left(-1) returns the whole string.
    const QString strShown = strMenuText.left(strMenuText.indexOf(QLatin1Char('\t')));
    QString strText;
    strText.reserve(strShown.size());
    for (qsizetype n = 0; n < strShown.size(); ++n) {
        // The increment steps past the "&", and the character after it is copied unseen, which is
        // how "&&" yields one "&". "コピー(&C)" becomes "コピー(C)". A lone "&" at the end has nothing
        // after it, so the loop stops before reading beyond the string.
        if (strShown[n] == QLatin1Char('&') && ++n == strShown.size())
            break;
        strText += strShown[n];
    }
    return strText;
}

QString CommandPrompt(UINT nID)
{
    const QString str = LoadStringId(nID);
    // As with the tab above, -1 for a missing line break keeps the entire entry.
    return str.left(str.indexOf(QLatin1Char('\n')));
}

QString CommandToolTip(UINT nID)
{
    const QString str = LoadStringId(nID);
    const qsizetype nBreak = str.indexOf(QLatin1Char('\n'));
    // The test is needed because -1 + 1 is 0, and mid(0) would return the whole prompt as the tool
    // tip. For "Open\nFile" the break is at 4 and mid(5) gives "File".
    return nBreak < 0 ? QString() : str.mid(nBreak + 1);
}
