/*
 * Describes four dialogs as constant data: one array of controls for each, gathered in kTemplates
 * with caption and size. Callers fetch one template by number or walk through them all. The texts
 * are handed out as they stand here, in Japanese, with no translation on the way. Control numbers
 * are unique only within a dialog: 1011 is a label in the image information and the quality edit
 * in the settings.
 */
#include "resources/dialog_table.h"

namespace {

// Values 108 units wide: sizes of several GB with their exact byte count fit.
const DlgItem kImageInfoItems[] = {
    {DLG_LABEL, IDC_STATIC, "ファイル名", 8, 8, 70, 8},
    {DLG_LABEL, 1005, nullptr, 80, 8, 108, 16},  // a long name wraps to a second line
    {DLG_LABEL, IDC_STATIC, "画素数", 8, 24, 70, 8},
    {DLG_LABEL, 1006, nullptr, 80, 24, 108, 8},
    {DLG_LABEL, IDC_STATIC, "元ファイルサイズ", 8, 36, 70, 8},
    {DLG_LABEL, 1007, nullptr, 80, 36, 108, 8},
    {DLG_LABEL, IDC_STATIC, "非圧縮イメージサイズ", 8, 48, 70, 8},
    {DLG_LABEL, 1008, nullptr, 80, 48, 108, 8},
    {DLG_LINE, IDC_STATIC, nullptr, 4, 61, 187, 2},
    {DLG_LABEL, IDC_STATIC, "圧縮ファイルサイズ", 8, 68, 70, 8},
    {DLG_LABEL, 1010, nullptr, 80, 68, 108, 8},
    {DLG_LABEL, IDC_STATIC, "保存画質", 8, 80, 70, 8},
    {DLG_LABEL, 1009, nullptr, 80, 80, 108, 8},
    {DLG_LABEL, IDC_STATIC, "ダウンサンプリング", 8, 92, 70, 8},
    {DLG_LABEL, 1011, nullptr, 80, 92, 108, 8},
    {DLG_LABEL, 1013, nullptr, 80, 104, 108, 8},
    {DLG_DEFBUTTON, IDC_OK, "OK", 74, 118, 46, 14},
};

// Order matters beyond tabbing. The arrows 1012 step the edit 1011 just before them and start at x
// 110, where it ends (80 + 30). Labels with a mnemonic stand directly before the control they
// focus, as 1016 before 1015.
const DlgItem kSettingsItems[] = {
    {DLG_GROUP, IDC_STATIC, "初期値", 7, 7, 216, 76},
    {DLG_LABEL, IDC_STATIC, "保存画質(&Q)", 15, 21, 60, 8},
    {DLG_EDIT_RIGHT, 1011, nullptr, 80, 19, 30, 12},
    {DLG_UPDOWN, 1012, "Spin1", 110, 19, 10, 12},
    {DLG_LABEL, IDC_STATIC, "ダウンサンプリング(&D)", 15, 36, 120, 8},
    {DLG_DROPLIST, 1039, nullptr, 15, 47, 80, 100},
    {DLG_LABEL, IDC_STATIC, "※標準: 4:1:1 (2x2)", 102, 49, 110, 8},
    {DLG_CHECK, 1043, "プログレッシブ(&P)", 15, 66, 90, 10},
    {DLG_CHECK, 1044, "グレースケール(&G)", 110, 66, 100, 10},
    {DLG_CHECK, 1041, "ダウンサンプリングを変更可能にする(&O)", 15, 90, 208, 10},
    {DLG_CHECK, 1013, "Susie Plug-in を利用する(&S)", 15, 106, 208, 10},
    {DLG_CHECK, 1014, "Susieのフォルダから読み込む(&U)", 25, 120, 198, 10},
    {DLG_LABEL, 1016, "Susie Plug-in の場所(&F)", 25, 134, 150, 8},
    {DLG_EDIT, 1015, nullptr, 25, 145, 148, 12},
    {DLG_BUTTON, 1017, "参照(&B)...", 178, 144, 45, 14},
    {DLG_CHECK, 1020, "終了時にクリップボード消去の確認をする(&C)", 15, 166, 208, 10},
    {DLG_EDIT_RIGHT, 1019, nullptr, 25, 180, 40, 12},
    {DLG_LABEL, 1018, "KB未満のときは消去しない", 70, 182, 150, 8},
    {DLG_DEFBUTTON, IDC_OK, "OK", 118, 202, 50, 14},
    {DLG_BUTTON, IDC_CANCEL, "キャンセル", 173, 202, 50, 14},
};

// The radio buttons 1030 to 1033 must stay consecutive, since another control between them would
// split the group and allow two choices at once.
const DlgItem kToolEditItems[] = {
    {DLG_LABEL, IDC_STATIC, "タイトル(&T)", 7, 9, 48, 8},
    {DLG_EDIT, 1027, nullptr, 57, 7, 130, 12},
    {DLG_BUTTON, 1029, "取得(&U)", 192, 6, 48, 14},
    {DLG_LABEL, IDC_STATIC, "コマンド(&C)", 7, 27, 48, 8},
    {DLG_EDIT, 1028, nullptr, 57, 25, 130, 12},
    {DLG_BUTTON, 1017, "参照(&R)...", 192, 24, 48, 14},
    {DLG_GROUP, IDC_STATIC, "引数", 7, 44, 233, 62},
    {DLG_RADIO, 1030, "何もしない(&N)", 15, 56, 215, 10},
    {DLG_RADIO, 1031, "元ファイルを渡す(&F)", 15, 68, 215, 10},
    {DLG_RADIO, 1032, "BMPファイルを一時作成して渡す(&B)", 15, 80, 215, 10},
    {DLG_RADIO, 1033, "画像をクリップボードにコピー(&P)", 15, 92, 215, 10},
    {DLG_DEFBUTTON, IDC_OK, "OK", 135, 113, 50, 14},
    {DLG_BUTTON, IDC_CANCEL, "キャンセル", 190, 113, 50, 14},
};

// The buttons from 1022 to 1025 step down by 18 units, and Cancel ends at 129 + 14 = 143, level
// with the bottom of the list (7 + 136).
const DlgItem kToolListItems[] = {
    {DLG_LISTBOX, 1021, nullptr, 7, 7, 160, 136},
    {DLG_BUTTON, 1022, "新規追加(&N)", 174, 7, 55, 14},
    {DLG_BUTTON, 1026, "編集(&E)", 174, 25, 55, 14},
    {DLG_BUTTON, 1023, "上へ(&U)", 174, 43, 55, 14},
    {DLG_BUTTON, 1024, "下へ(&D)", 174, 61, 55, 14},
    {DLG_BUTTON, 1025, "削除(&L)", 174, 79, 55, 14},
    {DLG_DEFBUTTON, IDC_OK, "OK", 174, 111, 55, 14},
    {DLG_BUTTON, IDC_CANCEL, "キャンセル", 174, 129, 55, 14},
};

// Each span takes its length from its array, so a new control needs no count changed, but the
// height may have to grow: in the settings the buttons end at 202 + 14 = 216, which leaves a
// margin of 7 in 223.
const DlgTemplate kTemplates[] = {
    {IDD_IMAGE_INFO, "画像情報", 195, 135, kImageInfoItems},
    {IDD_SETTINGS, "設定", 230, 223, kSettingsItems},
    {IDD_TOOL_EDIT, "ツール設定", 247, 134, kToolEditItems},
    {IDD_TOOL_LIST, "ツール登録", 236, 150, kToolListItems},
};

}  // namespace

// The result points into the static table: it stays valid for the whole run and must not be
// deleted. Callers have to check for null, which any number outside the table gives.
const DlgTemplate* LoadDialogTemplate(int nId)
{
    for (const DlgTemplate& dlg : kTemplates) {
        if (dlg.nID == nId)
            return &dlg;
    }
    return nullptr;
}

// A view of the same table in its order, not a copy.
std::span<const DlgTemplate> DialogTemplates()
{
    return kTemplates;
}
