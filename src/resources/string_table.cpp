/*
 * Finds the text for a number, be it a message, a label or a command's prompt, and passes it
 * through translation. The texts sit in two constant tables, one for single numbers and one for
 * ranges of commands that share a prompt. The first lookup merges both into one hash, which later
 * lookups share and which is not changed again. LoadStringId reads that hash, while StringIds
 * walks the tables themselves, so that each range is listed once. Translation runs at each lookup,
 * so the hash holds source texts and not translated ones.
 */
#include "resources/string_table.h"

#include "resources/command_ids.h"
#include "resources/translation.h"

#include <QHash>

namespace {

// Pairs one number with one source text. The text is a string literal, so the pointer stays valid
// for the whole run and nothing owns or frees it.
struct StringEntry {
    // Commands, controls and messages share this one number space, so a number may appear only
    // once across the table and the ranges.
    unsigned nId;
    const char* pszText;  // UTF-8
};

// Order does not matter for lookup, but it is the order StringIds reports. Some texts carry place
// markers in one of two styles, %s, %d and %u or %1, %2 and so on, and an edited text must keep
// the style and the markers its caller fills in. With QString::arg one value replaces every copy
// of its marker: IDS_SCORE_SCALE_TIP shows %1 and %3 twice each but takes five values. Some
// entries pack several labels into one string, parted by line breaks, such as the nine in
// IDS_BATCH_COLUMNS, so the number and order of the pieces must be kept.
const StringEntry kStrings[] = {
    {IDR_MAINFRAME, "Vellumine\n\nvellmn\n\n\n\n"},
    {IDS_SOURCE_SIZE, "元画像 "},
    {IDS_COMPRESSED_SIZE, "圧縮後 "},
    {IDS_SAVE_FILTER, "JPEGファイル (*.jpg;*.jpeg)|*.jpg;*.jpeg|"},
    {IDS_OPEN_FILTER, "画像ファイル (*.jpg;*.jpeg;*.bmp;*.png;*.tif)|*.jpg;*.jpeg;*.bmp;*.png;*.tif;*.gif|"},
    {IDS_PASTE_NAME, "クリップボード%d"},
    {IDS_TWAIN_NAME, "TWAIN%d"},
    {IDS_TWAIN_DSM_NAME, "TWAIN_32.DLL"},
    {IDS_PANE_INFO, "Info"},
    {IDS_PANE_ORIGINAL, "Original"},
    {IDS_PANE_COMPRESSED, "Compressed"},
    {IDS_PANE_ZOOM, "x16"},
    {IDS_ASK_CLEAR_CLIPBOARD, "クリップボードにデータが残っています。\nデータを削除しますか?"},
    {AFX_IDS_IDLEMESSAGE, "Ready"},
    {IDS_WORK_FILE_ERROR, "作業ファイルエラー"},
    {IDS_NOT_READABLE, "%s は読み込み可能な形式ではありません。"},
    {IDS_NOT_FOUND, "%s が見つかりませんでした。"},
    {IDS_ASK_SAVE_ALL, "いくつかのファイルが変更されています。\n保存しますか?"},
    {IDS_SAVE_WRITE_ERROR, "%s への書き込み中にエラーが発生しました。"},
    {IDS_TOO_LARGE_FOR_JPEG, "%s は大きすぎて開けません。\nJPEG で扱える幅と高さは %d ピクセルまでです。"},
    {IDC_QUALITY_EDIT, "保存画質 (1-100)\n保存画質 (1-100)"},
    {IDC_QUALITY_FRAME, "保存画質の変更\n保存画質の変更"},
    {IDC_SAMPLING_COMBO, "ダウンサンプリング\nダウンサンプリング"},
    {IDS_ALL_FILES_FILTER, "すべてのﾌｧｲﾙ (*.*)"},
    {IDS_UNTITLED, "無題"},
    {IDS_OUT_OF_MEMORY, "ﾒﾓﾘが不足しています。"},
    {IDS_SAVE_FAILED, "ﾄﾞｷｭﾒﾝﾄの保存に失敗しました。"},
    {IDS_ASK_SAVE_FILE, "%1 への変更を保存しますか?"},
    {IDS_PARSE_INT, "整数を入力してください。"},
    {IDS_TOOL_FILTER, "実行ファイル (*.exe)|*.exe|"},
    {IDS_RGB, "RGB"},
    {IDS_GRAYSCALE, "グレースケール"},
    {IDS_PLUGIN_FOLDER_TITLE, "プラグインのあるフォルダを指定してください"},
    {IDS_PROGRESSIVE, "プログレッシブ形式"},
    {IDS_TOO_MANY_TOOLS, "%d個を超えたツールは無効となります。"},
    {IDS_TOOL_START_FAILED, "%s を起動できませんでした。"},
    {IDS_CURVE_SEARCH_STOPPED, "品質を探すのを中止しました。"},
    {IDS_TOOL_NOT_EXECUTABLE, "%s には実行の許可がないため、起動できませんでした。"},
    {IDS_TOOL_COMMAND_HINT, "起動するプログラムです。後ろに、そのプログラム自身の引数を書けます (例: gimp -n)。\n"
                            "空白を含むパスや引数は \"...\" で囲みます。\n"
                            "画像のファイルを渡すときは、そのパスが最後の引数として加わります (空白などを含んでも 1 つの引数です)。"},
    {IDS_ASK_OPEN_LARGE, "%s は %u×%u ピクセルで、開くには約 %s GB のメモリが必要です。開きますか?"},
    {IDS_SCORE_TIP, "元画像と比べた圧縮後の画像: SSIM (輝度) と butteraugli 距離"},
    {IDS_SCORE_GRAY_TIP,
     "グレースケールの圧縮後の画像を、元画像の輝度 (圧縮と同じく BT.601 の Y で灰色にしたもの) と比べた "
     "SSIM と butteraugli 距離: 色を除いた分は含みません"},
    {IDS_SCORE_SCALE_TIP,
     "SSIM は明るさの模様 (構造) がどれだけ元画像に似ているかを表し、1 に近いほど元画像に近くなります。\n"
     "butteraugli 距離は人の目に見える差の大きさを表し、小さいほど差が見えにくくなります。\n"
     "butteraugli %1 未満: ほとんどの人には劣化が見えません (「%2」)\n"
     "%1 以上 %3 未満: 注意して見ると分かります (「%4」)\n"
     "%3 以上: 「%5」。3 を超えると、はっきり見えます\n"
     "スコアの最後の言葉は、この区切りで決まります。"},
    {IDS_BATCH_TITLE, "まとめて圧縮"},
    {IDS_BATCH_NOT_READABLE, "画像として読めません"},
    {IDS_BATCH_NOT_COMPRESSED, "圧縮できません"},
    {IDS_BATCH_NO_MEMORY, "メモリが足りません"},
    {IDS_BATCH_ORIGINAL, "元の画像には書き込みません"},
    {IDS_BATCH_SAME_OUTPUT, "同じ名前の出力を別の画像から作りました"},
    {IDS_BATCH_EXISTS, "出力先に同じ名前のファイルがあります"},
    {IDS_BATCH_NO_FOLDER, "出力先のフォルダを作れません"},
    {IDS_BATCH_WRITE_ERROR, "書き込めません: %1"},
    {IDS_BATCH_SIZE_MISSED, "品質 1 でも目標サイズに収まりません"},
    {IDS_BATCH_SCORE_MISSED, "品質 100 でも目標スコアに届きません"},
    {IDS_BATCH_REFUSED, "次の画像の出力が元の画像を上書きするおそれがあるため、実行しません:\n%1"},
    {IDS_BATCH_ASK_REPLACE, "%1 はすでにあります。置き換えますか?"},
    {IDS_BATCH_COLUMNS, "ファイル\n元のサイズ\n出力サイズ\n削減\n品質\nSSIM\nbutteraugli\n時間\n結果"},
    {IDS_BATCH_TOTAL, "合計 %1 ファイル (成功 %2、スキップ %3、失敗 %4): %5 → %6 (%7)"},
    {IDS_BATCH_ADD_OPEN, "開いている画像を追加"},
    {IDS_BATCH_SAVE_CSV, "CSV に保存"},
    {IDS_BATCH_INPUT_LABELS, "ファイルを追加...\nフォルダを追加...\n一覧から外す\nサブフォルダも含める"},
    {IDS_BATCH_RULES, "表示中の画像の設定\n目標サイズ:\n目標スコア (butteraugli がこれ以下):\n目標スコア (SSIM がこれ以上):"},
    {IDS_BATCH_OUTPUT_LABELS, "出力フォルダ:\n参照...\n名前:\n更新日時を元の画像に合わせる\n同じ名前のファイルがあるとき:\n"
                              "そのつど確認\nスキップ\n置き換える\nSSIM と butteraugli も計算する\n"
                              "出力サイズ (空欄は表示中の画像の出力サイズ。2048、50%、1920x1080 など):"},
    {IDS_BATCH_RUN, "実行"},
    {IDS_BATCH_CANCEL, "中止"},
    {IDS_BATCH_PROGRESS, "%1 / %2 ファイル  残り約 %3"},
    {IDS_BATCH_LIST_COLUMNS, "ファイル\nサイズ\nピクセル"},
    {IDS_BATCH_STATUS, "完了\nスキップ\n失敗"},
    {IDS_BATCH_NO_OUTPUT, "出力フォルダを指定してください。"},
    {IDS_BATCH_BAD_PATTERN, "名前が正しくありません。{name} {q} {w} {h} と、フォルダの区切りを含まない文字が使えます。"},
    {IDS_BATCH_NOTHING, "圧縮する画像がありません。"},
    {IDS_BATCH_CSV_FILTER, "CSV ファイル (*.csv)"},
    {IDS_BATCH_BAD_SIZE, "サイズの書き方が正しくありません。目標サイズは 200KB や 1.5MB、出力サイズは 2048、50%、1920x1080 のように書きます。"},
    {IDS_SOURCE_RATIO_SMALLER, "元ファイル比 −%1 %"},
    {IDS_SOURCE_RATIO_LARGER, "元ファイルより %1 % 大きい"},
    {IDS_OUTPUT_SIZE_LABEL, "出力サイズ:"},
    {IDS_OUTPUT_ORIGINAL, "元のサイズ"},
    {IDS_OUTPUT_LONG_EDGE, "長辺 %1 px"},
    {IDS_OUTPUT_ASPECT_LINK, "縦横比を保持"},
    {IDS_OUTPUT_SIZE_SYNTAX,
     "出力サイズには、長辺のピクセル数 (2048 など)、百分率 (50% など)、または幅x高さ (1920x1080 など) を入力してください。"},
    {IDS_OUTPUT_SIZE_INFO, "出力サイズ %1 x %2"},
    {IDC_OUTPUT_SIZE_COMBO,
     "画質を確かめ、保存する画像の大きさ: 長辺のピクセル数 (拡大はしません)、百分率 (50%)、幅x高さ (1920x1080)\n出力サイズ"},
    {IDC_OUTPUT_ASPECT_LINK, "幅x高さを入力したとき、高さは幅と画像の縦横比から決めます\n縦横比を保持"},
    {ID_VIEW_OUTPUT_SIZE, "画質を確かめ、保存する画像の大きさを選ぶ\n出力サイズ"},
    {IDS_SCORE_BA_PENDING, "BA 計算中…"},
    {IDS_OPENING_FILES, "画像を開いています (%1/%2)…"},
    {IDS_PARSE_INT_RANGE, "%1 から %2 までの整数を入力してください。"},
    {IDS_PARSE_UINT, "正の整数を入力してください。"},
    {IDS_SETTINGS_NOT_SAVED, "設定と履歴を %1 に保存できませんでした。\n%2"},
    {IDS_HELP_PAGE_MISSING, "ヘルプ ファイル %1 が見つかりません。"},
    {IDS_HELP_TITLE, "ヘルプ - Vellumine"},
    {IDS_HELP_OPEN_IN_BROWSER, "ブラウザで開く(&B)"},
    {IDS_HELP_BROWSER_FAILED, "ヘルプ ファイル %1 をブラウザで開けませんでした。"},
    {IDS_HELP_FIND, "検索(&F)..."},
    {IDS_HELP_FIND_LABEL, "検索(&N):"},
    {IDS_HELP_FIND_PREVIOUS, "前へ(&P)"},
    {IDS_HELP_FIND_NEXT, "次へ(&X)"},
    {IDS_HELP_FIND_CLOSE, "閉じる"},
    {IDS_HELP_NOT_FOUND, "見つかりません"},
    {IDS_FILE_TYPE_FOLDER, "フォルダー"},
    {IDS_FILE_TYPE_DRIVE, "ドライブ"},
    {IDS_FILE_TYPE_SHORTCUT, "ショートカット"},
    {IDS_FILE_TYPE_UNKNOWN, "不明"},
    {IDS_UI_LANGUAGE, "表示言語(&L):"},
    {IDS_UI_LANGUAGE_SYSTEM, "システムの設定に合わせる"},
    {IDS_UI_LANGUAGE_JAPANESE, "日本語"},
    {IDS_UI_LANGUAGE_ENGLISH, "English"},
    {IDS_UI_LANGUAGE_NOTE, "表示言語は次の起動から変わります。"},
    // Commands: the status-bar prompt, then after "\n" the tool tip.
    {ID_FILE_OPEN, "既存のファイルを開く\n開く (Ctrl+O)"},
    {ID_FILE_CLOSE, "作業中のファイルを閉じる\n閉じる"},
    {ID_FILE_CLOSE_ALL, "作業中のファイルをすべて閉じる\nすべて閉じる"},
    {ID_FILE_SAVE_AS, "名前をつけて保存\n名前をつけて保存 (Ctrl+S)"},
    {ID_FILE_TWAIN_ACQUIRE, "TWAIN機器からの入力\nTWAIN入力"},
    {ID_FILE_TWAIN_SELECT, "TWAIN機器の選択\nTWAIN機器の選択"},
    {ID_APP_EXIT, "アプリケーションを終了し、ファイルの保存を指示\n終了"},
    {ID_EDIT_COPY, "画像をクリップボードにコピー\nコピー (Ctrl+C)"},
    {ID_EDIT_COPY_OUTPUT, "圧縮後の画像をクリップボードにコピー\n出力画像をコピー"},
    {ID_EDIT_PASTE, "クリップボードの画像を貼り付け\n貼り付け (Ctrl+V)"},
    {ID_OPTION_PROGRESSIVE, "プログレッシブ出力\nプログレッシブ"},
    {ID_OPTION_GRAYSCALE, "グレースケール出力\nグレースケール"},
    {ID_VIEW_TOOLBAR, "ツール バーの 表示/非表示\nツール バーの表示切り替え"},
    {ID_VIEW_STATUS_BAR, "ステータス バーの 表示/非表示\nステータス バーの表示切り替え"},
    {ID_VIEW_FILE_TAB, "ファイル切替えタブの 表示/非表示\nファイルタブの表示切り替え"},
    {ID_WINDOW_NEXT, "次のウィンドウを表示\n次のウィンドウ"},
    {ID_WINDOW_PREV, "前のウィンドウを表示\n前のウィンドウ"},
    {ID_VIEW_ZOOM, "拡大表示ウィンドウの表示/非表示\n拡大表示 (Z)"},
    {ID_VIEW_SOURCE, "オリジナル画像の表示/非表示\nオリジナル画像 (W)"},
    {ID_VIEW_SPLIT_HORZ, "水平分割\n水平分割"},
    {ID_VIEW_SPLIT_VERT, "垂直分割\n垂直分割"},
    {ID_VIEW_SPLIT_EQUAL, "等分割\n等分割"},
    {ID_VIEW_ZOOM_FIXED, "拡大表示位置を固定\n拡大位置固定"},
    {ID_IMAGE_INFO, "画像情報の表示\n画像情報"},
    {ID_TOOL_SETTINGS, "環境設定\n設定"},
    {ID_TOOL_REGISTER, "外部ツールの登録\nツール登録"},
    {ID_TOOL_CLEAR_HISTORY, "ファイル/フォルダ履歴の消去\nファイル履歴の消去"},
    {ID_HELP, "解説の表示\nヘルプ"},
    {ID_APP_ABOUT, "バージョン情報\nバージョン情報"},
    {ID_VIEW_REDUCE_1, "画像を等倍表示\nx1"},
    {ID_VIEW_REDUCE_2, "画像を1/2に縮小表示\nx1/2"},
    {ID_VIEW_REDUCE_4, "画像を1/4に縮小表示\nx1/4"},
    {ID_VIEW_REDUCE_8, "画像を1/8に縮小表示\nx1/8"},
    {ID_ZOOM_1, "等倍表示\nx1"},
    {ID_ZOOM_2, "2倍拡大表示\nx2"},
    {ID_ZOOM_4, "4倍拡大表示\nx4"},
    {ID_ZOOM_8, "8倍拡大表示\nx8"},
    {ID_TOOL_SIZE_CURVE, "品質ごとの圧縮サイズを曲線で表示し、目標サイズに収まる品質を探す\nサイズと品質の曲線"},
    {ID_TOOL_PHOTO_SETTINGS, "開くときの画像の回転と、保存するメタデータを設定\n写真の設定"},
    {ID_FILE_BATCH, "多くの画像を、同じ設定、目標サイズまたは目標スコアでまとめて JPEG に保存\nまとめて圧縮"},
    {ID_VIEW_DIFFERENCE, "圧縮で変わった所を結果の代わりに表示\n差分表示 (D)"},
    {ID_OPTION_OPTIMIZE_CODING, "画像ごとに最適なハフマン符号で圧縮し、画質を変えずにファイルを小さくする\nハフマン符号を最適化"},
    {ID_DIFF_TIMES_1, "差分をそのままの大きさで表示\n差分 x1"},
    {ID_DIFF_TIMES_4, "差分を4倍に強調して表示\n差分 x4"},
    {ID_DIFF_TIMES_16, "差分を16倍に強調して表示\n差分 x16"},
    {ID_DIFF_FALSE_COLOUR, "誤差の大きさを色で表示\n擬似カラー"},
    {ID_DIFF_NEXT_SCALE, "差分の強調を x1, x4, x16, 擬似カラー, 知覚差マップの順に切り替え\n次の強調 (Shift+D)"},
    {ID_DIFF_HEAT_MAP, "butteraugli の距離マップを色で表示 (見える劣化の場所)\n知覚差マップ"},
    {ID_VIEW_REDUCE_FIT, "画像全体がウィンドウに収まる最大の大きさで表示\nウィンドウに合わせる (F)"},
    {ID_VIEW_REDUCE_3, "画像を1/3に縮小表示\nx1/3"},
    {ID_VIEW_REDUCE_6, "画像を1/6に縮小表示\nx1/6"},
    {ID_VIEW_REDUCE_16, "画像を1/16に縮小表示\nx1/16"},
    {ID_VIEW_REDUCE_LESS, "縮小率を一段等倍に近づける\n縮小を一段戻す (])"},
    {ID_VIEW_REDUCE_MORE, "縮小率を一段大きくする\n一段縮小 ([)"},
    {ID_VIEW_ZOOM_OUTLINE, "拡大表示している範囲を元画像に枠で表示\n拡大範囲の枠"},
    {ID_VIEW_OPEN_FITTED, "ウィンドウより大きな画像をウィンドウに合わせて開く\nウィンドウに合わせて開く"},
    {ID_VIEW_SPLIT_COMPARE, "圧縮後の表示を境界線の左に元画像、右に圧縮後で表示\n分割比較 (S)"},
    {IDS_SPLIT_LABEL, "元画像 | 圧縮後"},
    {IDS_FLIP_LABEL, "元画像を表示中"},
    {IDS_HEAT_PENDING, "計算中…"},
    {IDS_DIFF_LABEL, "差分 %1"},
    {IDS_DIFF_FALSE_COLOUR_NAME, "擬似カラー"},
    {IDS_DIFF_HEAT_NAME, "知覚差マップ"},
    {IDS_LEGEND_MAGNITUDE, "誤差"},
    {IDS_LEGEND_BUTTERAUGLI, "butteraugli"},
    {ID_ZOOM_16, "16倍\nx16"},
};

// Command ranges that share one prompt.
struct StringRange {
    // Both ends belong to the range. With 100 and 103, for example, the four numbers 100, 101, 102
    // and 103 share the text.
    unsigned nFirst;
    unsigned nLast;
    const char* pszText;  // UTF-8
};

// These prompts have no line break and so no tool tip part, unlike the command entries above. A
// range must not overlap another range or a number in kStrings, as the one indexed later would
// hide the other.
const StringRange kStringRanges[] = {
    {ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST, "指定のファイルを開く"},
    {ID_FOLDER_MRU_FIRST, ID_FOLDER_MRU_LAST, "指定のフォルダを開く"},
    {ID_TOOL_FIRST, ID_TOOL_LAST, "外部ツールの起動"},
};

// What the index stores for a number. The key is kept beside the text because it can differ from
// the number looked up: inside a range, every number leads to the key of the first one.
struct StringSource {
    const char* pszText;
    unsigned nKey;  // the catalogue's id: the number, or a range's first
};

// Gives the one shared index, as a const reference that stays valid until the program's static
// objects are destroyed.
const QHash<unsigned, StringSource>& stringIndex()
{
    // Built inside a function-local static, so the work is done once, on the first call, and C++
    // makes other threads that arrive meanwhile wait for it to finish.
    static const QHash<unsigned, StringSource> index = [] {
        QHash<unsigned, StringSource> h;
        // QHash::insert replaces the value of a key that is already there, so if a number were
        // listed twice, the later text would win without any notice.
        for (const auto& entry : kStrings)
            h.insert(entry.nId, {entry.pszText, entry.nId});
        // Each number of a range gets its own hash entry, so a lookup needs no range search. For a
        // range from 100 to 103, number 102 is stored with the shared text and key 100. The loop
        // includes nLast, which must therefore be less than the largest unsigned value for the
        // loop to end. As ranges go in after the single entries, a range would also override an
        // entry with the same number.
        for (const auto& range : kStringRanges)
            for (unsigned n = range.nFirst; n <= range.nLast; ++n)
                h.insert(n, {range.pszText, range.nFirst});
        return h;
    }();
    return index;
}

}  // namespace

// Returns the whole text, with its place markers and line breaks, so the caller fills in values
// and separates a command's prompt from its tool tip. An unknown number gives a null QString,
// which also counts as empty.
QString LoadStringId(unsigned nId)
{
    // Both calls return the same static hash, which is what makes the iterator comparable with
    // constEnd on the next line.
    const auto it = stringIndex().constFind(nId);
    // The key from the index is passed on, not nId, so that all numbers of a range reach the same
    // translation.
    return it == stringIndex().constEnd() ? QString() : TranslatedText(kStringContext, it->pszText, it->nKey);
}

// Lists the numbers under which texts are translated, which are the same keys LoadStringId passes
// on. Calling LoadStringId with each of them reaches every text in the two tables once, as long as
// no number is repeated.
std::vector<unsigned> StringIds()
{
    std::vector<unsigned> ids;
    // Reads the table and not the hash, because QHash has no fixed order and would also yield
    // every number of a range.
    for (const auto& entry : kStrings)
        ids.push_back(entry.nId);
    // Only the first number stands for a range, as the others would repeat the same text under the
    // same key.
    for (const auto& range : kStringRanges)
        ids.push_back(range.nFirst);
    return ids;
}
