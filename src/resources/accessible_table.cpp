/*
 * Keeps the Japanese name and description of each accessible item and hands them out in the user's
 * language. Both public functions find the row through entryOf and pass its text, with the item's
 * number, to TranslatedText under the shared context. An item without a row gets an empty string.
 */
#include "resources/accessible_table.h"

#include "resources/translation.h"

namespace {

struct AccessibleText {
    EAccessibleItem eItem;
    const char* pszName;  // UTF-8
    const char* pszDescription;
};

// Rows are found by eItem, not by position, so their order is free. A new enum value needs a row
// here, or its widget is given an empty name and description.
const AccessibleText kTexts[] = {
    {ACC_SOURCE_VIEW, "元の画像", "開いた画像をそのまま表示します。ポイントした所が拡大表示に映ります。"},
    {ACC_COMPRESSED_VIEW, "圧縮後の画像",
     "いまの画質とサンプリングで JPEG に圧縮した結果を表示します。差分表示では、圧縮で変わった所を表示します。"},
    {ACC_SOURCE_ZOOM, "元の画像の拡大", "元の画像のポイントした所を、画素が見える大きさに拡大して表示します。"},
    {ACC_COMPRESSED_ZOOM, "圧縮後の画像の拡大", "圧縮後の画像の同じ所を、同じ倍率で拡大して表示します。"},
    {ACC_QUALITY_EDIT, "画質", "保存する JPEG の画質 (1-100) です。上下の矢印キーで 1 ずつ変わります。"},
    {ACC_QUALITY_SCROLL, "画質の変更", "保存する JPEG の画質を、左の低から右の高まで動かして変えます。"},
    {ACC_SAMPLING_COMBO, "ダウンサンプリング", "色の成分を間引く割合です。グレースケールでは選べません。"},
    {ACC_SCORE_PANE, "スコア",
     "圧縮後の画像が元の画像からどれだけ変わったかを、SSIM (1 で同じ) と butteraugli 距離 (小さいほど目立たない) で示します。"},
    {ACC_SIZE_PLOT, "サイズと品質の曲線",
     "品質 1 から 100 までの圧縮後のサイズと、表示した結果の SSIM を示します。"
     "左右の矢印キーで計測した品質を選び、Enter キーでその品質にします。"},
    {ACC_OUTPUT_SIZE_COMBO, "出力サイズ",
     "画質を確かめ、保存する画像の大きさです。元のサイズか長辺のピクセル数を選ぶか、百分率 (50%) や幅x高さ (1920x1080) を入力して Enter キーを押します。"},
    {ACC_OUTPUT_ASPECT_LINK, "縦横比を保持", "幅x高さを入力したとき、高さを幅と画像の縦横比から決めます。"},
    {ACC_BATCH_INPUTS, "まとめて圧縮する画像", "圧縮する画像の一覧です。ファイルやフォルダをここにドロップしても加わります。"},
    {ACC_BATCH_REPORT, "結果",
     "画像ごとの元のサイズ、出力サイズ、削減の割合、選んだ品質、SSIM、butteraugli 距離、時間、またはできなかった理由です。"},
    {ACC_BATCH_TOTAL_BAR, "全体の進み具合", "まとめて圧縮する画像のうち、終わった数を示します。"},
    {ACC_BATCH_FILE_BAR, "画像の進み具合", "いま圧縮している画像の進み具合を示します。"},
};

// A linear scan, in which the first of two rows for one item would win. ACC_ITEM_COUNT has no row
// and gives null.
const AccessibleText* entryOf(EAccessibleItem eItem)
{
    for (const AccessibleText& text : kTexts) {
        if (text.eItem == eItem)
            return &text;
    }
    return nullptr;
}

}  // namespace

QString AccessibleName(EAccessibleItem eItem)
{
    const AccessibleText* pText = entryOf(eItem);
    // The null test guards the read of pszName. eItem goes along as the number of the text, the
    // same one for the name and the description.
    return pText ? TranslatedText(kAccessibleContext, pText->pszName, eItem) : QString();
}

QString AccessibleDescription(EAccessibleItem eItem)
{
    const AccessibleText* pText = entryOf(eItem);
    return pText ? TranslatedText(kAccessibleContext, pText->pszDescription, eItem) : QString();
}
