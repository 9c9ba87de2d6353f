<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ja_JP">
<context>
    <name>string</name>
    <message>
        <source>元画像 </source>
        <comment>129</comment>
        <translation>Original </translation>
    </message>
    <message>
        <source>圧縮後 </source>
        <comment>130</comment>
        <translation>Compressed </translation>
    </message>
    <message>
        <source>JPEGファイル (*.jpg;*.jpeg)|*.jpg;*.jpeg|</source>
        <comment>131</comment>
        <translation>JPEG files (*.jpg;*.jpeg)|*.jpg;*.jpeg|</translation>
    </message>
    <message>
        <source>画像ファイル (*.jpg;*.jpeg;*.bmp;*.png;*.tif)|*.jpg;*.jpeg;*.bmp;*.png;*.tif;*.gif|</source>
        <comment>132</comment>
        <translation>Image files (*.jpg;*.jpeg;*.bmp;*.png;*.tif)|*.jpg;*.jpeg;*.bmp;*.png;*.tif;*.gif|</translation>
    </message>
    <message>
        <source>クリップボード%d</source>
        <comment>135</comment>
        <translation>Clipboard%d</translation>
    </message>
    <message>
        <source>クリップボードにデータが残っています。
データを削除しますか?</source>
        <comment>196</comment>
        <translation>The clipboard still holds data.
Do you want to clear it?</translation>
    </message>
    <message>
        <source>作業ファイルエラー</source>
        <comment>192</comment>
        <translation>Work file error</translation>
    </message>
    <message>
        <source>%s は読み込み可能な形式ではありません。</source>
        <comment>193</comment>
        <translation>%s is not in a format that can be read.</translation>
    </message>
    <message>
        <source>%s が見つかりませんでした。</source>
        <comment>194</comment>
        <translation>%s was not found.</translation>
    </message>
    <message>
        <source>いくつかのファイルが変更されています。
保存しますか?</source>
        <comment>197</comment>
        <translation>Some files have been changed.
Do you want to save them?</translation>
    </message>
    <message>
        <source>%s への書き込み中にエラーが発生しました。</source>
        <comment>198</comment>
        <translation>An error occurred while writing to %s.</translation>
    </message>
    <message>
        <source>%s は大きすぎて開けません。
JPEG で扱える幅と高さは %d ピクセルまでです。</source>
        <comment>199</comment>
        <translation>%s is too large to open.
JPEG allows a width and height of up to %d pixels.</translation>
    </message>
    <message>
        <source>保存画質 (1-100)
保存画質 (1-100)</source>
        <comment>1001</comment>
        <translation>Quality (1-100)
Quality (1-100)</translation>
    </message>
    <message>
        <source>保存画質の変更
保存画質の変更</source>
        <comment>1004</comment>
        <translation>Change the quality
Change the quality</translation>
    </message>
    <message>
        <source>ダウンサンプリング
ダウンサンプリング</source>
        <comment>1039</comment>
        <translation>Chroma subsampling
Chroma subsampling</translation>
    </message>
    <message>
        <source>すべてのﾌｧｲﾙ (*.*)</source>
        <comment>61442</comment>
        <translation>All files (*.*)</translation>
    </message>
    <message>
        <source>無題</source>
        <comment>61443</comment>
        <translation>Untitled</translation>
    </message>
    <message>
        <source>ﾒﾓﾘが不足しています。</source>
        <comment>61475</comment>
        <translation>Out of memory.</translation>
    </message>
    <message>
        <source>ﾄﾞｷｭﾒﾝﾄの保存に失敗しました。</source>
        <comment>61698</comment>
        <translation>The document could not be saved.</translation>
    </message>
    <message>
        <source>%1 への変更を保存しますか?</source>
        <comment>61699</comment>
        <translation>Save the changes to %1?</translation>
    </message>
    <message>
        <source>整数を入力してください。</source>
        <comment>61712</comment>
        <translation>Please enter an integer.</translation>
    </message>
    <message>
        <source>実行ファイル (*.exe)|*.exe|</source>
        <comment>133</comment>
        <translation>Executable files (*.exe)|*.exe|</translation>
    </message>
    <message>
        <source>グレースケール</source>
        <comment>137</comment>
        <translation>Grayscale</translation>
    </message>
    <message>
        <source>プラグインのあるフォルダを指定してください</source>
        <comment>140</comment>
        <translation>Choose the folder that holds the plug-ins</translation>
    </message>
    <message>
        <source>プログレッシブ形式</source>
        <comment>141</comment>
        <translation>Progressive</translation>
    </message>
    <message>
        <source>%d個を超えたツールは無効となります。</source>
        <comment>195</comment>
        <translation>Tools beyond the first %d are disabled.</translation>
    </message>
    <message>
        <source>%s を起動できませんでした。</source>
        <comment>220</comment>
        <translation>%s could not be started.</translation>
    </message>
    <message>
        <source>品質を探すのを中止しました。</source>
        <comment>34101</comment>
        <translation>The search for a quality was stopped.</translation>
    </message>
    <message>
        <source>%s には実行の許可がないため、起動できませんでした。</source>
        <comment>34102</comment>
        <translation>%s could not be started: it has no permission to be executed.</translation>
    </message>
    <message>
        <source>起動するプログラムです。後ろに、そのプログラム自身の引数を書けます (例: gimp -n)。
空白を含むパスや引数は "..." で囲みます。
画像のファイルを渡すときは、そのパスが最後の引数として加わります (空白などを含んでも 1 つの引数です)。</source>
        <comment>34103</comment>
        <translation>The program to start, optionally followed by its own arguments (e.g. gimp -n).
Enclose paths and arguments that contain blanks in "...".
When the picture's file is passed, its path is added as the last argument (one argument, even with blanks in it).</translation>
    </message>
    <message>
        <source>%s は %u×%u ピクセルで、開くには約 %s GB のメモリが必要です。開きますか?</source>
        <comment>34104</comment>
        <translation>%s is %u×%u pixels and needs about %s GB of memory to open. Open it?</translation>
    </message>
    <message>
        <source>元画像と比べた圧縮後の画像: SSIM (輝度) と butteraugli 距離</source>
        <comment>34130</comment>
        <translation>The compressed picture against the original: SSIM (luma) and butteraugli distance</translation>
    </message>
    <message>
        <source>グレースケールの圧縮後の画像を、元画像の輝度 (圧縮と同じく BT.601 の Y で灰色にしたもの) と比べた SSIM と butteraugli 距離: 色を除いた分は含みません</source>
        <comment>34131</comment>
        <translation>SSIM and butteraugli distance of the grayscale compressed picture against the original's luma (made gray with BT.601 Y, as compression does): the loss of color is not counted</translation>
    </message>
    <message>
        <source>%1 から %2 までの整数を入力してください。</source>
        <comment>61714</comment>
        <translation>Please enter an integer from %1 to %2.</translation>
    </message>
    <message>
        <source>正の整数を入力してください。</source>
        <comment>61719</comment>
        <translation>Please enter a positive integer.</translation>
    </message>
    <message>
        <source>設定と履歴を %1 に保存できませんでした。
%2</source>
        <comment>34100</comment>
        <translation>The settings and history could not be saved to %1.
%2</translation>
    </message>
    <message>
        <source>ヘルプ ファイル %1 が見つかりません。</source>
        <comment>34110</comment>
        <translation>The help file %1 was not found.</translation>
    </message>
    <message>
        <source>ヘルプ - Vellumine</source>
        <comment>34111</comment>
        <translation>Help - Vellumine</translation>
    </message>
    <message>
        <source>ブラウザで開く(&amp;B)</source>
        <comment>34112</comment>
        <translation>Open in &amp;Browser</translation>
    </message>
    <message>
        <source>ヘルプ ファイル %1 をブラウザで開けませんでした。</source>
        <comment>34113</comment>
        <translation>The help file %1 could not be opened in a browser.</translation>
    </message>
    <message>
        <source>検索(&amp;F)...</source>
        <comment>34114</comment>
        <translation>&amp;Find...</translation>
    </message>
    <message>
        <source>検索(&amp;N):</source>
        <comment>34115</comment>
        <translation>Fi&amp;nd:</translation>
    </message>
    <message>
        <source>前へ(&amp;P)</source>
        <comment>34116</comment>
        <translation>&amp;Previous</translation>
    </message>
    <message>
        <source>次へ(&amp;X)</source>
        <comment>34117</comment>
        <translation>Ne&amp;xt</translation>
    </message>
    <message>
        <source>閉じる</source>
        <comment>34118</comment>
        <translation>Close</translation>
    </message>
    <message>
        <source>見つかりません</source>
        <comment>34119</comment>
        <translation>Not found</translation>
    </message>
    <message>
        <source>フォルダー</source>
        <comment>34120</comment>
        <translation>Folder</translation>
    </message>
    <message>
        <source>ドライブ</source>
        <comment>34121</comment>
        <translation>Drive</translation>
    </message>
    <message>
        <source>ショートカット</source>
        <comment>34122</comment>
        <translation>Shortcut</translation>
    </message>
    <message>
        <source>不明</source>
        <comment>34123</comment>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>表示言語(&amp;L):</source>
        <comment>34250</comment>
        <translation>&amp;Language:</translation>
    </message>
    <message>
        <source>システムの設定に合わせる</source>
        <comment>34251</comment>
        <translation>As the system is set</translation>
    </message>
    <message>
        <source>日本語</source>
        <comment>34252</comment>
        <translation>Japanese</translation>
    </message>
    <message>
        <source>表示言語は次の起動から変わります。</source>
        <comment>34254</comment>
        <translation>A new language takes effect the next time the program starts.</translation>
    </message>
    <message>
        <source>既存のファイルを開く
開く (Ctrl+O)</source>
        <comment>57601</comment>
        <translation>Open an existing file
Open (Ctrl+O)</translation>
    </message>
    <message>
        <source>作業中のファイルを閉じる
閉じる</source>
        <comment>57602</comment>
        <translation>Close the current file
Close</translation>
    </message>
    <message>
        <source>作業中のファイルをすべて閉じる
すべて閉じる</source>
        <comment>32812</comment>
        <translation>Close all open files
Close All</translation>
    </message>
    <message>
        <source>名前をつけて保存
名前をつけて保存 (Ctrl+S)</source>
        <comment>57604</comment>
        <translation>Save under a new name
Save As (Ctrl+S)</translation>
    </message>
    <message>
        <source>TWAIN機器からの入力
TWAIN入力</source>
        <comment>32805</comment>
        <translation>Acquire a picture from a TWAIN device
TWAIN Acquire</translation>
    </message>
    <message>
        <source>TWAIN機器の選択
TWAIN機器の選択</source>
        <comment>32806</comment>
        <translation>Select the TWAIN device
Select TWAIN Device</translation>
    </message>
    <message>
        <source>アプリケーションを終了し、ファイルの保存を指示
終了</source>
        <comment>57665</comment>
        <translation>Quit the application, asking to save files
Exit</translation>
    </message>
    <message>
        <source>画像をクリップボードにコピー
コピー (Ctrl+C)</source>
        <comment>57634</comment>
        <translation>Copy the picture to the clipboard
Copy (Ctrl+C)</translation>
    </message>
    <message>
        <source>圧縮後の画像をクリップボードにコピー
出力画像をコピー</source>
        <comment>32804</comment>
        <translation>Copy the compressed picture to the clipboard
Copy Output</translation>
    </message>
    <message>
        <source>クリップボードの画像を貼り付け
貼り付け (Ctrl+V)</source>
        <comment>57637</comment>
        <translation>Paste the picture from the clipboard
Paste (Ctrl+V)</translation>
    </message>
    <message>
        <source>プログレッシブ出力
プログレッシブ</source>
        <comment>32819</comment>
        <translation>Progressive output
Progressive</translation>
    </message>
    <message>
        <source>グレースケール出力
グレースケール</source>
        <comment>32783</comment>
        <translation>Grayscale output
Grayscale</translation>
    </message>
    <message>
        <source>ツール バーの 表示/非表示
ツール バーの表示切り替え</source>
        <comment>59392</comment>
        <translation>Show or hide the toolbar
Toggle Toolbar</translation>
    </message>
    <message>
        <source>ステータス バーの 表示/非表示
ステータス バーの表示切り替え</source>
        <comment>59393</comment>
        <translation>Show or hide the status bar
Toggle Status Bar</translation>
    </message>
    <message>
        <source>ファイル切替えタブの 表示/非表示
ファイルタブの表示切り替え</source>
        <comment>59396</comment>
        <translation>Show or hide the file tabs
Toggle File Tabs</translation>
    </message>
    <message>
        <source>次のウィンドウを表示
次のウィンドウ</source>
        <comment>32801</comment>
        <translation>Show the next window
Next Window</translation>
    </message>
    <message>
        <source>前のウィンドウを表示
前のウィンドウ</source>
        <comment>32802</comment>
        <translation>Show the previous window
Previous Window</translation>
    </message>
    <message>
        <source>拡大表示ウィンドウの表示/非表示
拡大表示 (Z)</source>
        <comment>32773</comment>
        <translation>Show or hide the zoom windows
Zoom (Z)</translation>
    </message>
    <message>
        <source>オリジナル画像の表示/非表示
オリジナル画像 (W)</source>
        <comment>32782</comment>
        <translation>Show or hide the original picture
Original (W)</translation>
    </message>
    <message>
        <source>水平分割
水平分割</source>
        <comment>32780</comment>
        <translation>Split horizontally
Split Horizontally</translation>
    </message>
    <message>
        <source>垂直分割
垂直分割</source>
        <comment>32781</comment>
        <translation>Split vertically
Split Vertically</translation>
    </message>
    <message>
        <source>等分割
等分割</source>
        <comment>32772</comment>
        <translation>Split into equal parts
Equal Split</translation>
    </message>
    <message>
        <source>拡大表示位置を固定
拡大位置固定</source>
        <comment>32774</comment>
        <translation>Keep the zoomed position where it is
Lock Zoom Position</translation>
    </message>
    <message>
        <source>画像情報の表示
画像情報</source>
        <comment>32800</comment>
        <translation>Show information about the picture
Image Information</translation>
    </message>
    <message>
        <source>環境設定
設定</source>
        <comment>32807</comment>
        <translation>Change the preferences
Settings</translation>
    </message>
    <message>
        <source>外部ツールの登録
ツール登録</source>
        <comment>32810</comment>
        <translation>Register external tools
Register Tools</translation>
    </message>
    <message>
        <source>ファイル/フォルダ履歴の消去
ファイル履歴の消去</source>
        <comment>32811</comment>
        <translation>Clear the file and folder history
Clear File History</translation>
    </message>
    <message>
        <source>解説の表示
ヘルプ</source>
        <comment>57670</comment>
        <translation>Show the manual
Help</translation>
    </message>
    <message>
        <source>バージョン情報
バージョン情報</source>
        <comment>57664</comment>
        <translation>Show the version
About Vellumine</translation>
    </message>
    <message>
        <source>画像を等倍表示
x1</source>
        <comment>32813</comment>
        <translation>Show the picture at its actual size
x1</translation>
    </message>
    <message>
        <source>画像を1/2に縮小表示
x1/2</source>
        <comment>32814</comment>
        <translation>Show the picture reduced to 1/2
x1/2</translation>
    </message>
    <message>
        <source>画像を1/4に縮小表示
x1/4</source>
        <comment>32815</comment>
        <translation>Show the picture reduced to 1/4
x1/4</translation>
    </message>
    <message>
        <source>画像を1/8に縮小表示
x1/8</source>
        <comment>32816</comment>
        <translation>Show the picture reduced to 1/8
x1/8</translation>
    </message>
    <message>
        <source>等倍表示
x1</source>
        <comment>32775</comment>
        <translation>Zoom to the actual size
x1</translation>
    </message>
    <message>
        <source>2倍拡大表示
x2</source>
        <comment>32776</comment>
        <translation>Zoom in 2 times
x2</translation>
    </message>
    <message>
        <source>4倍拡大表示
x4</source>
        <comment>32777</comment>
        <translation>Zoom in 4 times
x4</translation>
    </message>
    <message>
        <source>8倍拡大表示
x8</source>
        <comment>32778</comment>
        <translation>Zoom in 8 times
x8</translation>
    </message>
    <message>
        <source>品質ごとの圧縮サイズを曲線で表示し、目標サイズに収まる品質を探す
サイズと品質の曲線</source>
        <comment>33050</comment>
        <translation>Plot the compressed size at each quality and find the quality that fits a target size
Size and Quality Curve</translation>
    </message>
    <message>
        <source>開くときの画像の回転と、保存するメタデータを設定
写真の設定</source>
        <comment>33051</comment>
        <translation>Choose how pictures are turned on opening and which metadata is saved
Photo Settings</translation>
    </message>
    <message>
        <source>圧縮で変わった所を結果の代わりに表示
差分表示 (D)</source>
        <comment>33040</comment>
        <translation>Show what compression changed instead of the result
Difference (D)</translation>
    </message>
    <message>
        <source>差分をそのままの大きさで表示
差分 x1</source>
        <comment>33041</comment>
        <translation>Show the difference as it is
Difference x1</translation>
    </message>
    <message>
        <source>差分を4倍に強調して表示
差分 x4</source>
        <comment>33042</comment>
        <translation>Show the difference amplified 4 times
Difference x4</translation>
    </message>
    <message>
        <source>差分を16倍に強調して表示
差分 x16</source>
        <comment>33043</comment>
        <translation>Show the difference amplified 16 times
Difference x16</translation>
    </message>
    <message>
        <source>誤差の大きさを色で表示
擬似カラー</source>
        <comment>33044</comment>
        <translation>Show the size of the error in false color
False Color</translation>
    </message>
    <message>
        <source>16倍
x16</source>
        <comment>32779</comment>
        <translation>Zoom in 16 times
x16</translation>
    </message>
    <message>
        <source>指定のファイルを開く</source>
        <comment>57616</comment>
        <translation>Open this file</translation>
    </message>
    <message>
        <source>指定のフォルダを開く</source>
        <comment>32784</comment>
        <translation>Open this folder</translation>
    </message>
    <message>
        <source>外部ツールの起動</source>
        <comment>32848</comment>
        <translation>Start this external tool</translation>
    </message>
    <message>
        <source>SSIM は明るさの模様 (構造) がどれだけ元画像に似ているかを表し、1 に近いほど元画像に近くなります。
butteraugli 距離は人の目に見える差の大きさを表し、小さいほど差が見えにくくなります。
butteraugli %1 未満: ほとんどの人には劣化が見えません (「%2」)
%1 以上 %3 未満: 注意して見ると分かります (「%4」)
%3 以上: 「%5」。3 を超えると、はっきり見えます
スコアの最後の言葉は、この区切りで決まります。</source>
        <comment>34140</comment>
        <translation>SSIM says how closely the pattern of brightness (the structure) follows the original; the nearer to 1, the closer to the original.
butteraugli distance says how large a difference the eye can see; the smaller, the harder the difference is to see.
butteraugli under %1: most people see no loss (“%2”)
From %1 up to %3: seen when looking closely (“%4”)
%3 and above: “%5”. Above 3 it is plainly seen
The last word of the score follows these limits.</translation>
    </message>
    <message>
        <source>元ファイル比 −%1 %</source>
        <comment>34160</comment>
        <translation>%1 % smaller than the source file</translation>
    </message>
    <message>
        <source>元ファイルより %1 % 大きい</source>
        <comment>34161</comment>
        <translation>%1 % larger than the source file</translation>
    </message>
    <message>
        <source>出力サイズ:</source>
        <comment>34190</comment>
        <translation>Output size:</translation>
    </message>
    <message>
        <source>元のサイズ</source>
        <comment>34191</comment>
        <translation>Original size</translation>
    </message>
    <message>
        <source>長辺 %1 px</source>
        <comment>34192</comment>
        <translation>Long edge %1 px</translation>
    </message>
    <message>
        <source>縦横比を保持</source>
        <comment>34193</comment>
        <translation>Keep aspect ratio</translation>
    </message>
    <message>
        <source>出力サイズには、長辺のピクセル数 (2048 など)、百分率 (50% など)、または幅x高さ (1920x1080 など) を入力してください。</source>
        <comment>34194</comment>
        <translation>For the output size, enter the pixels of the long edge (such as 2048), a percentage (such as 50%) or width x height (such as 1920x1080).</translation>
    </message>
    <message>
        <source>出力サイズ %1 x %2</source>
        <comment>34195</comment>
        <translation>Output size %1 x %2</translation>
    </message>
    <message>
        <source>画質を確かめ、保存する画像の大きさ: 長辺のピクセル数 (拡大はしません)、百分率 (50%)、幅x高さ (1920x1080)
出力サイズ</source>
        <comment>34196</comment>
        <translation>The size of the picture whose quality you judge and save: the pixels of the long edge (never enlarged), a percentage (50%), width x height (1920x1080)
Output Size</translation>
    </message>
    <message>
        <source>幅x高さを入力したとき、高さは幅と画像の縦横比から決めます
縦横比を保持</source>
        <comment>34197</comment>
        <translation>When you enter width x height, the height follows from the width and the picture's aspect ratio
Keep Aspect Ratio</translation>
    </message>
    <message>
        <source>画質を確かめ、保存する画像の大きさを選ぶ
出力サイズ</source>
        <comment>33100</comment>
        <translation>Choose the size of the picture whose quality you judge and save
Output Size</translation>
    </message>
    <message>
        <source>画像ごとに最適なハフマン符号で圧縮し、画質を変えずにファイルを小さくする
ハフマン符号を最適化</source>
        <comment>33070</comment>
        <translation>Compress with Huffman tables optimized for each picture, making the file smaller without changing the quality
Optimize Huffman Coding</translation>
    </message>
    <message>
        <source>差分の強調を x1, x4, x16, 擬似カラー, 知覚差マップの順に切り替え
次の強調 (Shift+D)</source>
        <comment>33045</comment>
        <translation>Step the amplification through x1, x4, x16, false color and the perceptual difference map
Next Amplification (Shift+D)</translation>
    </message>
    <message>
        <source>butteraugli の距離マップを色で表示 (見える劣化の場所)
知覚差マップ</source>
        <comment>33089</comment>
        <translation>Show butteraugli's distance map in color (where the loss can be seen)
Perceptual Difference Map</translation>
    </message>
    <message>
        <source>画像全体がウィンドウに収まる最大の大きさで表示
ウィンドウに合わせる (F)</source>
        <comment>33080</comment>
        <translation>Show the whole picture at the largest size that fits the window
Fit to Window (F)</translation>
    </message>
    <message>
        <source>画像を1/3に縮小表示
x1/3</source>
        <comment>33081</comment>
        <translation>Show the picture reduced to 1/3
x1/3</translation>
    </message>
    <message>
        <source>画像を1/6に縮小表示
x1/6</source>
        <comment>33082</comment>
        <translation>Show the picture reduced to 1/6
x1/6</translation>
    </message>
    <message>
        <source>画像を1/16に縮小表示
x1/16</source>
        <comment>33083</comment>
        <translation>Show the picture reduced to 1/16
x1/16</translation>
    </message>
    <message>
        <source>縮小率を一段等倍に近づける
縮小を一段戻す (])</source>
        <comment>33084</comment>
        <translation>Reduce one step less, towards the actual size
Reduce Less (])</translation>
    </message>
    <message>
        <source>縮小率を一段大きくする
一段縮小 ([)</source>
        <comment>33085</comment>
        <translation>Reduce one step more
Reduce More ([)</translation>
    </message>
    <message>
        <source>拡大表示している範囲を元画像に枠で表示
拡大範囲の枠</source>
        <comment>33086</comment>
        <translation>Outline on the original picture the area the zoom windows show
Zoomed Area Outline</translation>
    </message>
    <message>
        <source>ウィンドウより大きな画像をウィンドウに合わせて開く
ウィンドウに合わせて開く</source>
        <comment>33087</comment>
        <translation>Open pictures larger than the window fitted to it
Open Fitted</translation>
    </message>
    <message>
        <source>圧縮後の表示を境界線の左に元画像、右に圧縮後で表示
分割比較 (S)</source>
        <comment>33088</comment>
        <translation>Show the original left of a divider and the compressed picture right of it
Split Comparison (S)</translation>
    </message>
    <message>
        <source>元画像 | 圧縮後</source>
        <comment>34170</comment>
        <translation>Original | Compressed</translation>
    </message>
    <message>
        <source>元画像を表示中</source>
        <comment>34171</comment>
        <translation>Showing the original</translation>
    </message>
    <message>
        <source>計算中…</source>
        <comment>34172</comment>
        <translation>Calculating…</translation>
    </message>
    <message>
        <source>差分 %1</source>
        <comment>34173</comment>
        <translation>Difference: %1</translation>
    </message>
    <message>
        <source>擬似カラー</source>
        <comment>34174</comment>
        <translation>False color</translation>
    </message>
    <message>
        <source>知覚差マップ</source>
        <comment>34175</comment>
        <translation>Perceptual difference map</translation>
    </message>
    <message>
        <source>誤差</source>
        <comment>34176</comment>
        <translation>Error</translation>
    </message>
    <message>
        <source>まとめて圧縮</source>
        <comment>34210</comment>
        <translation>Batch Compression</translation>
    </message>
    <message>
        <source>画像として読めません</source>
        <comment>34211</comment>
        <translation>Cannot be read as a picture</translation>
    </message>
    <message>
        <source>圧縮できません</source>
        <comment>34212</comment>
        <translation>Cannot be compressed</translation>
    </message>
    <message>
        <source>メモリが足りません</source>
        <comment>34213</comment>
        <translation>Not enough memory</translation>
    </message>
    <message>
        <source>元の画像には書き込みません</source>
        <comment>34214</comment>
        <translation>The original picture is never written over</translation>
    </message>
    <message>
        <source>同じ名前の出力を別の画像から作りました</source>
        <comment>34215</comment>
        <translation>An output of the same name was made from another picture</translation>
    </message>
    <message>
        <source>出力先に同じ名前のファイルがあります</source>
        <comment>34216</comment>
        <translation>Already in the output folder</translation>
    </message>
    <message>
        <source>出力先のフォルダを作れません</source>
        <comment>34217</comment>
        <translation>Cannot create the output folder</translation>
    </message>
    <message>
        <source>書き込めません: %1</source>
        <comment>34218</comment>
        <translation>Cannot write: %1</translation>
    </message>
    <message>
        <source>品質 1 でも目標サイズに収まりません</source>
        <comment>34219</comment>
        <translation>Larger than the target size even at quality 1</translation>
    </message>
    <message>
        <source>品質 100 でも目標スコアに届きません</source>
        <comment>34220</comment>
        <translation>Short of the target score even at quality 100</translation>
    </message>
    <message>
        <source>次の画像の出力が元の画像を上書きするおそれがあるため、実行しません:
%1</source>
        <comment>34221</comment>
        <translation>Not run, because the output of these pictures could overwrite an original picture:
%1</translation>
    </message>
    <message>
        <source>%1 はすでにあります。置き換えますか?</source>
        <comment>34222</comment>
        <translation>%1 already exists. Replace it?</translation>
    </message>
    <message>
        <source>ファイル
元のサイズ
出力サイズ
削減
品質
SSIM
butteraugli
時間
結果</source>
        <comment>34223</comment>
        <translation>File
Original size
Output size
Reduction
Quality
SSIM
butteraugli
Time
Result</translation>
    </message>
    <message>
        <source>合計 %1 ファイル (成功 %2、スキップ %3、失敗 %4): %5 → %6 (%7)</source>
        <comment>34224</comment>
        <translation>Total %1 files (%2 done, %3 skipped, %4 failed): %5 → %6 (%7)</translation>
    </message>
    <message>
        <source>開いている画像を追加</source>
        <comment>34225</comment>
        <translation>Add Open Pictures</translation>
    </message>
    <message>
        <source>CSV に保存</source>
        <comment>34226</comment>
        <translation>Save as CSV</translation>
    </message>
    <message>
        <source>ファイルを追加...
フォルダを追加...
一覧から外す
サブフォルダも含める</source>
        <comment>34227</comment>
        <translation>Add Files...
Add Folder...
Remove from List
Include subfolders</translation>
    </message>
    <message>
        <source>表示中の画像の設定
目標サイズ:
目標スコア (butteraugli がこれ以下):
目標スコア (SSIM がこれ以上):</source>
        <comment>34228</comment>
        <translation>Settings of the picture shown
Target size:
Target score (butteraugli at most):
Target score (SSIM at least):</translation>
    </message>
    <message>
        <source>出力フォルダ:
参照...
名前:
更新日時を元の画像に合わせる
同じ名前のファイルがあるとき:
そのつど確認
スキップ
置き換える
SSIM と butteraugli も計算する
出力サイズ (空欄は表示中の画像の出力サイズ。2048、50%、1920x1080 など):</source>
        <comment>34229</comment>
        <translation>Output folder:
Browse...
Name:
Give the output the original picture's modification time
When a file of the same name exists:
Ask each time
Skip
Replace
Also compute SSIM and butteraugli
Output size (2048, 50%, 1920x1080; empty: the shown picture's):</translation>
    </message>
    <message>
        <source>実行</source>
        <comment>34230</comment>
        <translation>Run</translation>
    </message>
    <message>
        <source>中止</source>
        <comment>34231</comment>
        <translation>Stop</translation>
    </message>
    <message>
        <source>%1 / %2 ファイル  残り約 %3</source>
        <comment>34232</comment>
        <translation>%1 of %2 files  about %3 left</translation>
    </message>
    <message>
        <source>ファイル
サイズ
ピクセル</source>
        <comment>34233</comment>
        <translation>File
Size
Pixels</translation>
    </message>
    <message>
        <source>完了
スキップ
失敗</source>
        <comment>34234</comment>
        <translation>Done
Skipped
Failed</translation>
    </message>
    <message>
        <source>出力フォルダを指定してください。</source>
        <comment>34235</comment>
        <translation>Choose an output folder.</translation>
    </message>
    <message>
        <source>名前が正しくありません。{name} {q} {w} {h} と、フォルダの区切りを含まない文字が使えます。</source>
        <comment>34236</comment>
        <translation>The name is not valid. It may contain {name} {q} {w} {h} and any characters but folder separators.</translation>
    </message>
    <message>
        <source>圧縮する画像がありません。</source>
        <comment>34237</comment>
        <translation>There are no pictures to compress.</translation>
    </message>
    <message>
        <source>CSV ファイル (*.csv)</source>
        <comment>34238</comment>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>サイズの書き方が正しくありません。目標サイズは 200KB や 1.5MB、出力サイズは 2048、50%、1920x1080 のように書きます。</source>
        <comment>34239</comment>
        <translation>The size is not written correctly. Write a target size like 200KB or 1.5MB, and an output size like 2048, 50% or 1920x1080.</translation>
    </message>
    <message>
        <source>BA 計算中…</source>
        <comment>34240</comment>
        <translation>computing BA…</translation>
    </message>
    <message>
        <source>画像を開いています (%1/%2)…</source>
        <comment>34241</comment>
        <translation>Opening pictures (%1/%2)…</translation>
    </message>
    <message>
        <source>多くの画像を、同じ設定、目標サイズまたは目標スコアでまとめて JPEG に保存
まとめて圧縮</source>
        <comment>33120</comment>
        <translation>Save many pictures as JPEG at once, with the same settings, a target size or a target score
Batch Compression</translation>
    </message>
</context>
<context>
    <name>command</name>
    <message>
        <source>開く(&amp;O)...	Ctrl+O</source>
        <comment>57601</comment>
        <translation>&amp;Open...	Ctrl+O</translation>
    </message>
    <message>
        <source>閉じる(&amp;C)</source>
        <comment>57602</comment>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>すべて閉じる(&amp;L)</source>
        <comment>32812</comment>
        <translation>C&amp;lose All</translation>
    </message>
    <message>
        <source>名前を付けて保存(&amp;A)...	Ctrl+S</source>
        <comment>57604</comment>
        <translation>Save &amp;As...	Ctrl+S</translation>
    </message>
    <message>
        <source>TWAIN入力(&amp;Q)...</source>
        <comment>32805</comment>
        <translation>TWAIN Ac&amp;quire...</translation>
    </message>
    <message>
        <source>TWAIN機器の選択(&amp;S)...</source>
        <comment>32806</comment>
        <translation>&amp;Select TWAIN Device...</translation>
    </message>
    <message>
        <source>最近使ったファイル</source>
        <comment>57616</comment>
        <translation>Recent File</translation>
    </message>
    <message>
        <source>終了(&amp;X)</source>
        <comment>57665</comment>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>コピー(&amp;C)	Ctrl+C</source>
        <comment>57634</comment>
        <translation>&amp;Copy	Ctrl+C</translation>
    </message>
    <message>
        <source>出力画像をコピー(&amp;O)	Ctrl+Shift+C</source>
        <comment>32804</comment>
        <translation>Copy &amp;Output	Ctrl+Shift+C</translation>
    </message>
    <message>
        <source>貼り付け(&amp;P)	Ctrl+V</source>
        <comment>57637</comment>
        <translation>&amp;Paste	Ctrl+V</translation>
    </message>
    <message>
        <source>プログレッシブ(&amp;R)</source>
        <comment>32819</comment>
        <translation>P&amp;rogressive</translation>
    </message>
    <message>
        <source>グレースケール(&amp;G)</source>
        <comment>32783</comment>
        <translation>&amp;Grayscale</translation>
    </message>
    <message>
        <source>ツール バー(&amp;T)</source>
        <comment>59392</comment>
        <translation>&amp;Toolbar</translation>
    </message>
    <message>
        <source>ステータス バー(&amp;S)</source>
        <comment>59393</comment>
        <translation>&amp;Status Bar</translation>
    </message>
    <message>
        <source>ファイル切替えタブ(&amp;F)</source>
        <comment>59396</comment>
        <translation>&amp;File Tabs</translation>
    </message>
    <message>
        <source>次のウィンドウ(&amp;N)	Ctrl+Tab</source>
        <comment>32801</comment>
        <translation>&amp;Next Window	Ctrl+Tab</translation>
    </message>
    <message>
        <source>前のウィンドウ(&amp;P)	Ctrl+Shift+Tab</source>
        <comment>32802</comment>
        <translation>&amp;Previous Window	Ctrl+Shift+Tab</translation>
    </message>
    <message>
        <source>拡大表示(&amp;Z)	Z</source>
        <comment>32773</comment>
        <translation>&amp;Zoom	Z</translation>
    </message>
    <message>
        <source>オリジナル画像(&amp;O)	W</source>
        <comment>32782</comment>
        <translation>&amp;Original	W</translation>
    </message>
    <message>
        <source>水平分割(&amp;H)</source>
        <comment>32780</comment>
        <translation>&amp;Horizontal</translation>
    </message>
    <message>
        <source>垂直分割(&amp;V)</source>
        <comment>32781</comment>
        <translation>&amp;Vertical</translation>
    </message>
    <message>
        <source>等分割(&amp;M)</source>
        <comment>32772</comment>
        <translation>E&amp;qual Split</translation>
    </message>
    <message>
        <source>拡大位置固定(&amp;L)</source>
        <comment>32774</comment>
        <translation>&amp;Lock Zoom Position</translation>
    </message>
    <message>
        <source>画像情報(&amp;I)...</source>
        <comment>32800</comment>
        <translation>&amp;Image Information...</translation>
    </message>
    <message>
        <source>設定(&amp;U)...</source>
        <comment>32807</comment>
        <translation>&amp;Settings...</translation>
    </message>
    <message>
        <source>ツール登録(&amp;A)...</source>
        <comment>32810</comment>
        <translation>&amp;Register Tools...</translation>
    </message>
    <message>
        <source>ファイル履歴の消去(&amp;C)...</source>
        <comment>32811</comment>
        <translation>&amp;Clear File History...</translation>
    </message>
    <message>
        <source>ヘルプ(&amp;H)</source>
        <comment>57670</comment>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>バージョン情報(&amp;A)...</source>
        <comment>57664</comment>
        <translation>&amp;About Vellumine...</translation>
    </message>
    <message>
        <source>最近開いたフォルダ</source>
        <comment>32784</comment>
        <translation>Recent Folder</translation>
    </message>
    <message>
        <source>差分表示(&amp;D)	D</source>
        <comment>33040</comment>
        <translation>&amp;Difference	D</translation>
    </message>
    <message>
        <source>擬似カラー(&amp;C)</source>
        <comment>33044</comment>
        <translation>False &amp;Color</translation>
    </message>
    <message>
        <source>次の強調(&amp;N)	Shift+D</source>
        <comment>33045</comment>
        <translation>&amp;Next Amplification	Shift+D</translation>
    </message>
    <message>
        <source>サイズと品質の曲線(&amp;Q)...</source>
        <comment>33050</comment>
        <translation>Size and &amp;Quality Curve...</translation>
    </message>
    <message>
        <source>写真の設定(&amp;P)...</source>
        <comment>33051</comment>
        <translation>&amp;Photo Settings...</translation>
    </message>
    <message>
        <source>出力サイズ(&amp;G)...</source>
        <comment>33100</comment>
        <translation>O&amp;utput Size...</translation>
    </message>
    <message>
        <source>ウィンドウに合わせる(&amp;W)	F</source>
        <comment>33080</comment>
        <translation>Fit to &amp;Window	F</translation>
    </message>
    <message>
        <source>縮小を一段戻す(&amp;L)	]</source>
        <comment>33084</comment>
        <translation>Reduce &amp;Less	]</translation>
    </message>
    <message>
        <source>一段縮小(&amp;R)	[</source>
        <comment>33085</comment>
        <translation>Reduce &amp;More	[</translation>
    </message>
    <message>
        <source>拡大範囲の枠(&amp;B)</source>
        <comment>33086</comment>
        <translation>Zoo&amp;med Area Outline</translation>
    </message>
    <message>
        <source>大きな画像はウィンドウに合わせて開く(&amp;O)</source>
        <comment>33087</comment>
        <translation>&amp;Open Large Pictures Fitted to the Window</translation>
    </message>
    <message>
        <source>分割比較(&amp;C)	S</source>
        <comment>33088</comment>
        <translation>Split &amp;Comparison	S</translation>
    </message>
    <message>
        <source>知覚差マップ(&amp;P)</source>
        <comment>33089</comment>
        <translation>&amp;Perceptual Difference Map</translation>
    </message>
    <message>
        <source>ハフマン符号を最適化(&amp;H)</source>
        <comment>33070</comment>
        <translation>Optimize &amp;Huffman Coding</translation>
    </message>
    <message>
        <source>まとめて圧縮(&amp;B)...</source>
        <comment>33120</comment>
        <translation>&amp;Batch Compression...</translation>
    </message>
</context>
<context>
    <name>menu</name>
    <message>
        <source>ファイル(&amp;F)</source>
        <comment>128</comment>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>編集(&amp;E)</source>
        <comment>128</comment>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>表示(&amp;V)</source>
        <comment>128</comment>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>分割方向(S)</source>
        <comment>128</comment>
        <translation>Split Di&amp;rection</translation>
    </message>
    <message>
        <source>差分の強調(&amp;E)</source>
        <comment>128</comment>
        <translation>Difference &amp;Amplification</translation>
    </message>
    <message>
        <source>ツール(&amp;T)</source>
        <comment>128</comment>
        <translation>&amp;Tools</translation>
    </message>
    <message>
        <source>ヘルプ(&amp;H)</source>
        <comment>128</comment>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>縮小表示(Z)</source>
        <comment>134</comment>
        <translation>&amp;Reduce</translation>
    </message>
    <message>
        <source>名前を付けて保存(&amp;A)...</source>
        <comment>173</comment>
        <translation>Save &amp;As...</translation>
    </message>
    <message>
        <source>縮小表示(&amp;R)</source>
        <comment>128</comment>
        <translation>R&amp;educe</translation>
    </message>
</context>
<context>
    <name>dialog</name>
    <message>
        <source>画像情報</source>
        <comment>171</comment>
        <translation>Image Information</translation>
    </message>
    <message>
        <source>ファイル名</source>
        <comment>171</comment>
        <translation>File name</translation>
    </message>
    <message>
        <source>画素数</source>
        <comment>171</comment>
        <translation>Pixels</translation>
    </message>
    <message>
        <source>元ファイルサイズ</source>
        <comment>171</comment>
        <translation>Original size</translation>
    </message>
    <message>
        <source>非圧縮イメージサイズ</source>
        <comment>171</comment>
        <translation>Uncompressed</translation>
    </message>
    <message>
        <source>圧縮ファイルサイズ</source>
        <comment>171</comment>
        <translation>Compressed size</translation>
    </message>
    <message>
        <source>保存画質</source>
        <comment>171</comment>
        <translation>Quality</translation>
    </message>
    <message>
        <source>ダウンサンプリング</source>
        <comment>171</comment>
        <translation>Subsampling</translation>
    </message>
    <message>
        <source>設定</source>
        <comment>172</comment>
        <translation>Settings</translation>
    </message>
    <message>
        <source>初期値</source>
        <comment>172</comment>
        <translation>Defaults</translation>
    </message>
    <message>
        <source>保存画質(&amp;Q)</source>
        <comment>172</comment>
        <translation>&amp;Quality</translation>
    </message>
    <message>
        <source>ダウンサンプリング(&amp;D)</source>
        <comment>172</comment>
        <translation>C&amp;hroma subsampling</translation>
    </message>
    <message>
        <source>※標準: 4:1:1 (2x2)</source>
        <comment>172</comment>
        <translation>* Standard: 4:1:1 (2x2)</translation>
    </message>
    <message>
        <source>プログレッシブ(&amp;P)</source>
        <comment>172</comment>
        <translation>&amp;Progressive</translation>
    </message>
    <message>
        <source>グレースケール(&amp;G)</source>
        <comment>172</comment>
        <translation>&amp;Grayscale</translation>
    </message>
    <message>
        <source>ダウンサンプリングを変更可能にする(&amp;O)</source>
        <comment>172</comment>
        <translation>All&amp;ow changing the chroma subsampling</translation>
    </message>
    <message>
        <source>Susie Plug-in を利用する(&amp;S)</source>
        <comment>172</comment>
        <translation>Use &amp;Susie plug-ins</translation>
    </message>
    <message>
        <source>Susieのフォルダから読み込む(&amp;U)</source>
        <comment>172</comment>
        <translation>Load from the S&amp;usie folder</translation>
    </message>
    <message>
        <source>Susie Plug-in の場所(&amp;F)</source>
        <comment>172</comment>
        <translation>Plug-in &amp;folder</translation>
    </message>
    <message>
        <source>参照(&amp;B)...</source>
        <comment>172</comment>
        <translation>&amp;Browse...</translation>
    </message>
    <message>
        <source>終了時にクリップボード消去の確認をする(&amp;C)</source>
        <comment>172</comment>
        <translation>Ask whether to &amp;clear the clipboard on exit</translation>
    </message>
    <message>
        <source>KB未満のときは消去しない</source>
        <comment>172</comment>
        <translation>KB: anything smaller is not cleared</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <comment>172</comment>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>ツール設定</source>
        <comment>175</comment>
        <translation>Tool Settings</translation>
    </message>
    <message>
        <source>タイトル(&amp;T)</source>
        <comment>175</comment>
        <translation>&amp;Title</translation>
    </message>
    <message>
        <source>取得(&amp;U)</source>
        <comment>175</comment>
        <translation>A&amp;uto</translation>
    </message>
    <message>
        <source>コマンド(&amp;C)</source>
        <comment>175</comment>
        <translation>&amp;Command</translation>
    </message>
    <message>
        <source>参照(&amp;R)...</source>
        <comment>175</comment>
        <translation>B&amp;rowse...</translation>
    </message>
    <message>
        <source>引数</source>
        <comment>175</comment>
        <translation>Argument</translation>
    </message>
    <message>
        <source>何もしない(&amp;N)</source>
        <comment>175</comment>
        <translation>&amp;None</translation>
    </message>
    <message>
        <source>元ファイルを渡す(&amp;F)</source>
        <comment>175</comment>
        <translation>Pass the original &amp;file</translation>
    </message>
    <message>
        <source>BMPファイルを一時作成して渡す(&amp;B)</source>
        <comment>175</comment>
        <translation>Pass a temporary &amp;BMP file</translation>
    </message>
    <message>
        <source>画像をクリップボードにコピー(&amp;P)</source>
        <comment>175</comment>
        <translation>Copy the &amp;picture to the clipboard</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <comment>175</comment>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>ツール登録</source>
        <comment>176</comment>
        <translation>Register Tools</translation>
    </message>
    <message>
        <source>新規追加(&amp;N)</source>
        <comment>176</comment>
        <translation>&amp;New</translation>
    </message>
    <message>
        <source>編集(&amp;E)</source>
        <comment>176</comment>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>上へ(&amp;U)</source>
        <comment>176</comment>
        <translation>Move &amp;Up</translation>
    </message>
    <message>
        <source>下へ(&amp;D)</source>
        <comment>176</comment>
        <translation>Move &amp;Down</translation>
    </message>
    <message>
        <source>削除(&amp;L)</source>
        <comment>176</comment>
        <translation>De&amp;lete</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <comment>176</comment>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>accessible</name>
    <message>
        <source>元の画像</source>
        <comment>0</comment>
        <translation>Original picture</translation>
    </message>
    <message>
        <source>開いた画像をそのまま表示します。ポイントした所が拡大表示に映ります。</source>
        <comment>0</comment>
        <translation>Shows the opened picture as it is. The place under the pointer appears in the zoom view.</translation>
    </message>
    <message>
        <source>圧縮後の画像</source>
        <comment>1</comment>
        <translation>Compressed picture</translation>
    </message>
    <message>
        <source>いまの画質とサンプリングで JPEG に圧縮した結果を表示します。差分表示では、圧縮で変わった所を表示します。</source>
        <comment>1</comment>
        <translation>Shows the result of compressing to JPEG at the current quality and chroma subsampling. In difference view, shows what compression changed.</translation>
    </message>
    <message>
        <source>元の画像の拡大</source>
        <comment>2</comment>
        <translation>Zoom of the original picture</translation>
    </message>
    <message>
        <source>元の画像のポイントした所を、画素が見える大きさに拡大して表示します。</source>
        <comment>2</comment>
        <translation>Shows the place of the original picture under the pointer, magnified until its pixels can be seen.</translation>
    </message>
    <message>
        <source>圧縮後の画像の拡大</source>
        <comment>3</comment>
        <translation>Zoom of the compressed picture</translation>
    </message>
    <message>
        <source>圧縮後の画像の同じ所を、同じ倍率で拡大して表示します。</source>
        <comment>3</comment>
        <translation>Shows the same place of the compressed picture at the same magnification.</translation>
    </message>
    <message>
        <source>画質</source>
        <comment>4</comment>
        <translation>Quality</translation>
    </message>
    <message>
        <source>保存する JPEG の画質 (1-100) です。上下の矢印キーで 1 ずつ変わります。</source>
        <comment>4</comment>
        <translation>The quality (1-100) of the saved JPEG. The up and down arrow keys change it by 1.</translation>
    </message>
    <message>
        <source>画質の変更</source>
        <comment>5</comment>
        <translation>Change the quality</translation>
    </message>
    <message>
        <source>保存する JPEG の画質を、左の低から右の高まで動かして変えます。</source>
        <comment>5</comment>
        <translation>Changes the quality of the saved JPEG, from low on the left to high on the right.</translation>
    </message>
    <message>
        <source>ダウンサンプリング</source>
        <comment>6</comment>
        <translation>Chroma subsampling</translation>
    </message>
    <message>
        <source>色の成分を間引く割合です。グレースケールでは選べません。</source>
        <comment>6</comment>
        <translation>How much of the color information is left out. Not available for grayscale output.</translation>
    </message>
    <message>
        <source>スコア</source>
        <comment>7</comment>
        <translation>Score</translation>
    </message>
    <message>
        <source>圧縮後の画像が元の画像からどれだけ変わったかを、SSIM (1 で同じ) と butteraugli 距離 (小さいほど目立たない) で示します。</source>
        <comment>7</comment>
        <translation>Shows how much the compressed picture differs from the original, as SSIM (1 means identical) and butteraugli distance (the smaller, the less visible).</translation>
    </message>
    <message>
        <source>サイズと品質の曲線</source>
        <comment>8</comment>
        <translation>Size and quality curve</translation>
    </message>
    <message>
        <source>品質 1 から 100 までの圧縮後のサイズと、表示した結果の SSIM を示します。左右の矢印キーで計測した品質を選び、Enter キーでその品質にします。</source>
        <comment>8</comment>
        <translation>Shows the compressed size at each quality from 1 to 100 and the SSIM of the results shown. The left and right arrow keys choose a measured quality; Enter sets that quality.</translation>
    </message>
    <message>
        <source>出力サイズ</source>
        <comment>9</comment>
        <translation>Output size</translation>
    </message>
    <message>
        <source>画質を確かめ、保存する画像の大きさです。元のサイズか長辺のピクセル数を選ぶか、百分率 (50%) や幅x高さ (1920x1080) を入力して Enter キーを押します。</source>
        <comment>9</comment>
        <translation>The size of the picture whose quality you judge and save. Choose the original size or a number of pixels for the long edge, or type a percentage (50%) or width x height (1920x1080) and press Enter.</translation>
    </message>
    <message>
        <source>縦横比を保持</source>
        <comment>10</comment>
        <translation>Keep aspect ratio</translation>
    </message>
    <message>
        <source>幅x高さを入力したとき、高さを幅と画像の縦横比から決めます。</source>
        <comment>10</comment>
        <translation>When you enter width x height, the height follows from the width and the picture's aspect ratio.</translation>
    </message>
    <message>
        <source>まとめて圧縮する画像</source>
        <comment>11</comment>
        <translation>Pictures to compress</translation>
    </message>
    <message>
        <source>圧縮する画像の一覧です。ファイルやフォルダをここにドロップしても加わります。</source>
        <comment>11</comment>
        <translation>The list of pictures to compress. Files and folders dropped here are added to it.</translation>
    </message>
    <message>
        <source>結果</source>
        <comment>12</comment>
        <translation>Results</translation>
    </message>
    <message>
        <source>画像ごとの元のサイズ、出力サイズ、削減の割合、選んだ品質、SSIM、butteraugli 距離、時間、またはできなかった理由です。</source>
        <comment>12</comment>
        <translation>Each picture's original size, output size, reduction, chosen quality, SSIM, butteraugli distance and time, or why it could not be done.</translation>
    </message>
    <message>
        <source>全体の進み具合</source>
        <comment>13</comment>
        <translation>Overall progress</translation>
    </message>
    <message>
        <source>まとめて圧縮する画像のうち、終わった数を示します。</source>
        <comment>13</comment>
        <translation>How many of the pictures to compress are done.</translation>
    </message>
    <message>
        <source>画像の進み具合</source>
        <comment>14</comment>
        <translation>Picture progress</translation>
    </message>
    <message>
        <source>いま圧縮している画像の進み具合を示します。</source>
        <comment>14</comment>
        <translation>How far the picture being compressed now has come.</translation>
    </message>
</context>
<context>
    <name>CClearHistoryDlg</name>
    <message>
        <source>ファイル履歴の消去(&amp;F)</source>
        <translation>Clear the &amp;file history</translation>
    </message>
    <message>
        <source>フォルダ履歴の消去(&amp;D)</source>
        <translation>Clear the fol&amp;der history</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>履歴の消去</source>
        <translation>Clear History</translation>
    </message>
</context>
<context>
    <name>CPhotoSettingsDlg</name>
    <message>
        <source>EXIF の向きに合わせて画像を回転する(&amp;R)</source>
        <translation>&amp;Rotate pictures to their EXIF orientation</translation>
    </message>
    <message>
        <source>すべて残す(&amp;K)</source>
        <translation>&amp;Keep everything</translation>
    </message>
    <message>
        <source>位置情報 (GPS) だけ削除する(&amp;G)</source>
        <translation>Remove only the location (&amp;GPS)</translation>
    </message>
    <message>
        <source>EXIF と XMP をすべて削除する(&amp;A)</source>
        <translation>Remove &amp;all EXIF and XMP</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>写真の設定</source>
        <translation>Photo Settings</translation>
    </message>
    <message>
        <source>保存するメタデータ</source>
        <translation>Metadata to save</translation>
    </message>
    <message>
        <source>カラー プロファイル (ICC) はいつも残します。
回転の設定は、これから開く画像に働きます。</source>
        <translation>Color profiles (ICC) are always kept.
The rotation setting applies to pictures opened from now on.</translation>
    </message>
</context>
<context>
    <name>CAboutDlg</name>
    <message>
        <source>バージョン情報</source>
        <translation>About Vellumine</translation>
    </message>
</context>
<context>
    <name>CImageInfoDlg</name>
    <message>
        <source>画質スコア</source>
        <translation>Quality score</translation>
    </message>
</context>
<context>
    <name>CCurvePlot</name>
    <message>
        <source>品質 %1: %2</source>
        <translation>Quality %1: %2</translation>
    </message>
    <message>
        <source>品質</source>
        <translation>Quality</translation>
    </message>
</context>
<context>
    <name>CQualityCurveWnd</name>
    <message>
        <source>探す(&amp;F)</source>
        <translation>&amp;Find</translation>
    </message>
    <message>
        <source>サイズと品質の曲線</source>
        <translation>Size and Quality Curve</translation>
    </message>
    <message>
        <source>例: 300KB, 1.5MB, 250000</source>
        <translation>e.g. 300KB, 1.5MB, 250000</translation>
    </message>
    <message>
        <source>目標サイズ(&amp;T):</source>
        <translation>&amp;Target size:</translation>
    </message>
    <message>
        <source>サイズと品質の曲線 - </source>
        <translation>Size and Quality Curve - </translation>
    </message>
    <message>
        <source>全 %m 点を計測しました</source>
        <translation>All %m points measured</translation>
    </message>
    <message>
        <source>%v / %m 点を計測中</source>
        <translation>Measuring: %v / %m points</translation>
    </message>
    <message>
        <source>%v / %m 点 (中止)</source>
        <translation>%v / %m points (stopped)</translation>
    </message>
    <message>
        <source>中止(&amp;S)</source>
        <translation>&amp;Stop</translation>
    </message>
    <message>
        <source>続ける(&amp;R)</source>
        <translation>&amp;Resume</translation>
    </message>
    <message>
        <source>目標サイズを読み取れません。300KB、1.5MB、250000 のように入力してください。</source>
        <translation>The target size cannot be read. Enter it as 300KB, 1.5MB or 250000, for example.</translation>
    </message>
    <message>
        <source>%1 以下になる品質を探しています...</source>
        <translation>Looking for the quality that gives %1 or less...</translation>
    </message>
    <message>
        <source>この画像は圧縮できません。</source>
        <translation>This picture cannot be compressed.</translation>
    </message>
    <message>
        <source>品質 1 でも %1 になり、目標の %2 を超えます。</source>
        <translation>Even quality 1 gives %1, more than the target of %2.</translation>
    </message>
    <message>
        <source>目標 %1 以下で最も高い品質は %2 です: %3</source>
        <translation>The highest quality within the target of %1 is %2: %3</translation>
    </message>
</context>
<context>
    <name>CVellumineApp</name>
    <message>
        <source>vellmn: 終了の要求 (シグナル %1) を受けたため、保存していない画像の変更を破棄しました: %2
</source>
        <translation>vellmn: asked to quit (signal %1), so the unsaved changes to these pictures were discarded: %2
</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
</context>
<context>
    <name>ProgramOptions</name>
    <message>
        <source>使い方: vellmn [オプション] [ファイル...]
        vellmn --check [ファイル...]
        vellmn --batch [オプション] ファイル|フォルダ... --output フォルダ
</source>
        <translation>Usage: vellmn [options] [file...]
       vellmn --check [file...]
       vellmn --batch [options] file|folder... --output folder
</translation>
    </message>
    <message>
        <source>JPEG の圧縮設定を、元の画像と結果を見比べながら選ぶプログラムです。
ファイル名にはワイルドカード (* ?) を使えます。その名前のファイルがあるときは、そのファイルを開きます。

  --check        ウィンドウを出さずに起動し、設定ファイル・ヘルプ・プラグインの場所を表示して、
                 指定したファイルを開けるか試します。すべて揃っていれば終了コード 0 を返します。
  -V, --version  版を表示します。
  -h, --help     この説明を表示します。
  --             これより後ろは、- で始まっていてもファイル名として扱います。
  --batch        ウィンドウを出さずに、指定したファイルとフォルダの画像をまとめて JPEG で保存します。
                 1 ファイルに 1 行と合計を表示し、すべて成功すれば 0、失敗があれば 1、
                 オプションの誤りや元の画像を上書きする出力には 2 を返します。--batch のあとに:
</source>
        <translation>Chooses JPEG compression settings by comparing the original picture with the result.
File names may contain wildcards (* ?). When a file has that very name, that file is opened.

  --check        Starts without a window, shows where the settings file, the help page and the plug-ins are,
                 and tries to open the files given. Exits with status 0 when everything is in place.
  -V, --version  Shows the version.
  -h, --help     Shows this help.
  --             Takes everything after it as file names, even when they begin with -.
  --batch        Saves the pictures of the files and folders given as JPEG at once, without a window.
                 Prints a line for each file and a total; exits with 0 when all succeed, 1 when some fail,
                 and 2 for a wrong option or an output that would overwrite an original picture. After --batch:
</translation>
    </message>
    <message>
        <source>プログラムのフォルダ: </source>
        <translation>Program folder: </translation>
    </message>
    <message>
        <source>設定ファイル: </source>
        <translation>Settings file: </translation>
    </message>
    <message>
        <source>ヘルプ: </source>
        <translation>Help: </translation>
    </message>
    <message>
        <source> (見つかりません)</source>
        <translation> (not found)</translation>
    </message>
    <message>
        <source>プラグイン: </source>
        <translation>Plug-ins: </translation>
    </message>
    <message>
        <source> 個)
</source>
        <translation> found)
</translation>
    </message>
    <message>
        <source>プラグイン: 使わない設定です
</source>
        <translation>Plug-ins: turned off in the settings
</translation>
    </message>
    <message>
        <source>: フォルダです
</source>
        <translation>: is a folder
</translation>
    </message>
    <message>
        <source>: 開けません
</source>
        <translation>: cannot be opened
</translation>
    </message>
    <message>
        <source> というオプションはありません。
</source>
        <translation>: no such option.
</translation>
    </message>
    <message>
        <source>詳しくは vellmn --help で表示される説明を見てください。
</source>
        <translation>For more, see what vellmn --help shows.
</translation>
    </message>
</context>
<context>
    <name>CCtrlBar</name>
    <message>
        <source>保存画質</source>
        <translation>Quality</translation>
    </message>
    <message>
        <source>低</source>
        <translation>Low</translation>
    </message>
    <message>
        <source>高</source>
        <translation>High</translation>
    </message>
    <message>
        <source>サンプル</source>
        <translation>Sampling</translation>
    </message>
</context>
<context>
    <name>Score</name>
    <message>
        <source>劣化なし</source>
        <translation>no loss</translation>
    </message>
    <message>
        <source>軽微</source>
        <translation>slight</translation>
    </message>
    <message>
        <source>目立つ</source>
        <translation>visible</translation>
    </message>
</context>
<context>
    <name>CScanDialog</name>
    <message>
        <source>スキャン</source>
        <translation>Scan</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>カラーモード:</source>
        <translation>Color mode:</translation>
    </message>
    <message>
        <source>解像度 (dpi):</source>
        <translation>Resolution (dpi):</translation>
    </message>
    <message>
        <source>原稿の置き場所:</source>
        <translation>Source:</translation>
    </message>
    <message>
        <source>範囲 左:</source>
        <translation>Area left:</translation>
    </message>
    <message>
        <source>範囲 上:</source>
        <translation>Area top:</translation>
    </message>
    <message>
        <source>範囲 右:</source>
        <translation>Area right:</translation>
    </message>
    <message>
        <source>範囲 下:</source>
        <translation>Area bottom:</translation>
    </message>
    <message>
        <source>設定を選んで「スキャン」を押してください。</source>
        <translation>Choose the settings and press "Scan".</translation>
    </message>
    <message>
        <source>読み取り中です…</source>
        <translation>Scanning…</translation>
    </message>
    <message>
        <source>カラー</source>
        <translation>Color</translation>
    </message>
    <message>
        <source>グレー</source>
        <translation>Gray</translation>
    </message>
    <message>
        <source>白黒</source>
        <translation>Black and white</translation>
    </message>
    <message>
        <source>ハーフトーン</source>
        <translation>Halftone</translation>
    </message>
    <message>
        <source>フラットベッド</source>
        <translation>Flatbed</translation>
    </message>
    <message>
        <source>自動原稿送り</source>
        <translation>Document feeder</translation>
    </message>
    <message>
        <source>自動原稿送り (両面)</source>
        <translation>Document feeder (both sides)</translation>
    </message>
    <message>
        <source>透過原稿ユニット</source>
        <translation>Transparency unit</translation>
    </message>
    <message>
        <source>設定を変更できませんでした</source>
        <translation>The setting could not be changed</translation>
    </message>
</context>
<context>
    <name>CSelectDialog</name>
    <message>
        <source>スキャナの選択</source>
        <translation>Select Scanner</translation>
    </message>
    <message>
        <source>使用するスキャナを選んでください。</source>
        <translation>Choose the scanner to use.</translation>
    </message>
    <message>
        <source>メーカー</source>
        <translation>Maker</translation>
    </message>
    <message>
        <source>機種</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>デバイス名</source>
        <translation>Device name</translation>
    </message>
    <message>
        <source>スキャナが見つかりません。</source>
        <translation>No scanner was found.</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>一覧を更新(&amp;R)</source>
        <translation>&amp;Refresh List</translation>
    </message>
</context>
<context>
    <name>CSourceManager</name>
    <message>
        <source>スキャナが扱えない画像の形式を伝えてきたため、読み取りを中止しました。</source>
        <translation>Scanning stopped: the scanner announced a picture format that cannot be handled.</translation>
    </message>
    <message>
        <source>画像が大きすぎるため読み取れません。範囲か解像度を小さくしてください。</source>
        <translation>The picture is too large to scan. Choose a smaller area or resolution.</translation>
    </message>
    <message>
        <source>スキャナから届いた色の面がそろわないため、読み取りを中止しました。</source>
        <translation>Scanning stopped: the color planes the scanner sent do not match.</translation>
    </message>
    <message>
        <source>スキャナが画像の途中で送信をやめたため、読み取りに失敗しました。</source>
        <translation>Scanning failed: the scanner stopped sending in the middle of the picture.</translation>
    </message>
    <message>
        <source>メモリが足りないため読み取れません。</source>
        <translation>There is not enough memory to scan.</translation>
    </message>
    <message>
        <source>読み取りを取り消しました。</source>
        <translation>Scanning was cancelled.</translation>
    </message>
    <message>
        <source>読み取りが完了しました。</source>
        <translation>Scanning finished.</translation>
    </message>
    <message>
        <source>読み取りに失敗しました</source>
        <translation>Scanning failed</translation>
    </message>
    <message>
        <source>スキャン</source>
        <translation>Scan</translation>
    </message>
    <message>
        <source>スキャナが見つかりません。</source>
        <translation>No scanner was found.</translation>
    </message>
</context>
<context>
    <name>DeviceSearch</name>
    <message>
        <source>スキャナの検索</source>
        <translation>Scanner Search</translation>
    </message>
    <message>
        <source>スキャナを探しています…</source>
        <translation>Looking for scanners…</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>SaneStatus</name>
    <message>
        <source>正常に終了しました</source>
        <translation>the operation succeeded</translation>
    </message>
    <message>
        <source>スキャナがこの操作に対応していません</source>
        <translation>the scanner does not support this operation</translation>
    </message>
    <message>
        <source>スキャナが読み取りを中止しました</source>
        <translation>the scanner stopped reading</translation>
    </message>
    <message>
        <source>スキャナが使用中です</source>
        <translation>the scanner is busy</translation>
    </message>
    <message>
        <source>スキャナが設定の値を受け付けませんでした</source>
        <translation>the scanner did not accept the value</translation>
    </message>
    <message>
        <source>スキャナから届くデータがありません</source>
        <translation>the scanner has no more data to send</translation>
    </message>
    <message>
        <source>紙が詰まりました</source>
        <translation>the paper jammed</translation>
    </message>
    <message>
        <source>原稿がありません</source>
        <translation>there is no document</translation>
    </message>
    <message>
        <source>スキャナのカバーが開いています</source>
        <translation>the scanner's cover is open</translation>
    </message>
    <message>
        <source>スキャナとの通信に失敗しました</source>
        <translation>talking to the scanner failed</translation>
    </message>
    <message>
        <source>スキャナのメモリが足りません</source>
        <translation>the scanner is out of memory</translation>
    </message>
    <message>
        <source>スキャナを使う権限がありません</source>
        <translation>you have no permission to use the scanner</translation>
    </message>
    <message>
        <source>スキャナでエラーが起きました</source>
        <translation>the scanner had an error</translation>
    </message>
    <message>
        <source>%1: %2。
詳細: %3</source>
        <translation>%1: %2.
Details: %3</translation>
    </message>
</context>
<context>
    <name>BatchCommand</name>
    <message>
        <source>出力フォルダ (必須)。フォルダを再帰したときは、その中の構成を保ちます。</source>
        <translation>The output folder (required). Folders gone through with --recursive keep their layout inside it.</translation>
    </message>
    <message>
        <source>品質 1〜100 (既定 85)。</source>
        <translation>Quality 1 to 100 (default 85).</translation>
    </message>
    <message>
        <source>輝度のサンプリング (1x1、2x1、1x2、2x2 など。既定 2x2)。</source>
        <translation>Chroma subsampling as luma sampling factors (1x1, 2x1, 1x2, 2x2 and so on; default 2x2).</translation>
    </message>
    <message>
        <source>プログレッシブで保存します。</source>
        <translation>Saves progressive JPEG.</translation>
    </message>
    <message>
        <source>グレースケールで保存します。</source>
        <translation>Saves in grayscale.</translation>
    </message>
    <message>
        <source>ハフマン符号を画像ごとに最適化します (既定)。</source>
        <translation>Optimizes the Huffman codes for each picture (default).</translation>
    </message>
    <message>
        <source>標準のハフマン符号で保存します。</source>
        <translation>Saves with the standard Huffman codes.</translation>
    </message>
    <message>
        <source>長い辺をこのピクセル数まで縮めてから保存します (拡大はしません)。</source>
        <translation>Shrinks the long edge to this many pixels before saving (never enlarges).</translation>
    </message>
    <message>
        <source>このサイズ (200KB、1.5MB など) に収まる最も高い品質で保存します。</source>
        <translation>Saves at the highest quality that fits this size (200KB, 1.5MB and so on).</translation>
    </message>
    <message>
        <source>butteraugli 距離がこれ以下になる最も低い品質で保存します。</source>
        <translation>Saves at the lowest quality whose butteraugli distance is at most this.</translation>
    </message>
    <message>
        <source>SSIM がこれ以上になる最も低い品質で保存します。</source>
        <translation>Saves at the lowest quality whose SSIM is at least this.</translation>
    </message>
    <message>
        <source>メタデータ: keep (すべて残す)、strip-gps (位置を除く)、strip-all (すべて除く)。</source>
        <translation>Metadata: keep (keep all), strip-gps (remove the location), strip-all (remove all).</translation>
    </message>
    <message>
        <source>出力の名前で、元の名前のあとに付ける文字 (既定 _web)。</source>
        <translation>What the output's name adds after the original name (default _web).</translation>
    </message>
    <message>
        <source>出力の名前のパターン ({name} {q} {w} {h}。既定 {name}_web.jpg)。</source>
        <translation>The pattern of the output's name ({name} {q} {w} {h}; default {name}_web.jpg).</translation>
    </message>
    <message>
        <source>フォルダの中のフォルダも処理します。</source>
        <translation>Also goes through the folders inside the folders.</translation>
    </message>
    <message>
        <source>同時に処理する画像の数 (既定: CPU のコア数)。</source>
        <translation>How many pictures are processed at once (default: the number of CPU cores).</translation>
    </message>
    <message>
        <source>出力先に同じ名前のファイルがあれば置き換えます (既定ではスキップ)。元の画像は置き換えません。</source>
        <translation>Replaces a file of the same name in the output folder (skipped by default). Never replaces an original picture.</translation>
    </message>
    <message>
        <source>出力の更新日時を元の画像に合わせます。</source>
        <translation>Gives the output the original picture's modification time.</translation>
    </message>
    <message>
        <source>SSIM と butteraugli 距離も計算して表示します。</source>
        <translation>Also computes and shows SSIM and butteraugli distance.</translation>
    </message>
    <message>
        <source>結果の表を CSV ファイルに保存します。</source>
        <translation>Saves the table of results to a CSV file.</translation>
    </message>
    <message>
        <source> 値</source>
        <translation> VALUE</translation>
    </message>
    <message>
        <source>%1: 失敗: %2</source>
        <translation>%1: failed: %2</translation>
    </message>
    <message>
        <source>%1: スキップ: %2</source>
        <translation>%1: skipped: %2</translation>
    </message>
    <message>
        <source>%1 -&gt; %2: 品質 %3, %4 x %5, %6 → %7 (%8)</source>
        <translation>%1 -&gt; %2: quality %3, %4 x %5, %6 → %7 (%8)</translation>
    </message>
    <message>
        <source>, %1 秒</source>
        <translation>, %1 s</translation>
    </message>
    <message>
        <source>%1 というオプションはありません。</source>
        <translation>%1: no such option.</translation>
    </message>
    <message>
        <source>%1 には値が必要です。</source>
        <translation>%1 needs a value.</translation>
    </message>
    <message>
        <source>%1 の値 %2 は使えません。</source>
        <translation>%1 cannot take the value %2.</translation>
    </message>
    <message>
        <source>--max-size、--max-butteraugli、--min-ssim は 1 つだけ指定できます。</source>
        <translation>Only one of --max-size, --max-butteraugli and --min-ssim may be given.</translation>
    </message>
    <message>
        <source>--output で出力フォルダを指定してください。</source>
        <translation>Give the output folder with --output.</translation>
    </message>
    <message>
        <source>圧縮するファイルかフォルダを指定してください。</source>
        <translation>Give the files or folders to compress.</translation>
    </message>
    <message>
        <source>使い方: vellmn --batch [オプション] ファイル|フォルダ... --output フォルダ
詳しくは vellmn --help で表示される説明を見てください。
</source>
        <translation>Usage: vellmn --batch [options] file|folder... --output folder
For more, see what vellmn --help shows.
</translation>
    </message>
</context>
</TS>
