/*
 * Turns the command line into one chosen action and runs those that need no visible window.
 * ParseCommandLine sorts the arguments into files, positions of Qt options and a single
 * ProgramOption, without printing anything; RunProgramOption then carries out that option and
 * returns the exit code. Help and version only print, the check starts the real application and
 * tries each file, and the batch hands its arguments on unparsed. Output goes to the streams the
 * caller passes in.
 */
#include "app/program_options.h"

#include "app/profile_section.h"
#include "app/vellumine_app.h"
#include "batch/batch_command.h"
#include "document/vellumine_doc.h"
#include "frame/main_frame.h"
#include "image/dib.h"
#include "sources/susie_host.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdlib>

namespace {

const char kContext[] = "ProgramOptions";

// The Japanese text is itself the key for the lookup, and translate returns it unchanged when no
// translation is installed.
QString tr(const char* pszJapanese)
{
    return QCoreApplication::translate(kContext, pszJapanese);
}

QString usage()
{
    return tr("使い方: vellmn [オプション] [ファイル...]\n"
              "        vellmn --check [ファイル...]\n"
              "        vellmn --batch [オプション] ファイル|フォルダ... --output フォルダ\n");
}

int printHelp(QTextStream& out)
{
    out << usage() << "\n"
        << tr("JPEG の圧縮設定を、元の画像と結果を見比べながら選ぶプログラムです。\n"
              "ファイル名にはワイルドカード (* ?) を使えます。その名前のファイルがあるときは、そのファイルを開きます。\n"
              "\n"
              "  --check        ウィンドウを出さずに起動し、設定ファイル・ヘルプ・プラグインの場所を表示して、\n"
              "                 指定したファイルを開けるか試します。すべて揃っていれば終了コード 0 を返します。\n"
              "  -V, --version  版を表示します。\n"
              "  -h, --help     この説明を表示します。\n"
              "  --             これより後ろは、- で始まっていてもファイル名として扱います。\n"
              "  --batch        ウィンドウを出さずに、指定したファイルとフォルダの画像をまとめて JPEG で保存します。\n"
              "                 1 ファイルに 1 行と合計を表示し、すべて成功すれば 0、失敗があれば 1、\n"
              "                 オプションの誤りや元の画像を上書きする出力には 2 を返します。--batch のあとに:\n")
        << BatchOptionsHelp();
    return 0;
}

// Qt's own options, as QGuiApplication and QApplication take them (with one
// dash or two); bValue: the next argument, or what follows "=", is its value.
struct QtOption {
    const char* pszName;
    bool bValue;
};

// Names are compared whole and with case, without their dashes. An option that is not listed here
// ends up as Invalid in ParseCommandLine.
const QtOption kQtOptions[] = {
    {"platform", true},        {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},        {"qwindowtitle", true},  {"session", true},
    {"display", true},         {"geometry", true},           {"style", true},         {"stylesheet", true},
    {"reverse", false},        {"widgetcount", false},
};

// How many arguments from nIndex on are one of Qt's options; 0 for none.
int qtOptionLength(const QStringList& arguments, int nIndex)
{
    const QString& strArg = arguments[nIndex];
    QString strName = strArg.mid(strArg.startsWith(QLatin1String("--")) ? 2 : 1);
    const qsizetype nEquals = strName.indexOf(QLatin1Char('='));
    if (nEquals >= 0)
        strName.truncate(nEquals);
    for (const QtOption& option : kQtOptions) {
        // A value given to an option that takes none is no match, so "--reverse=1" yields 0.
        if (strName != QLatin1String(option.pszName) || (nEquals >= 0 && !option.bValue))
            continue;
        // "-style fusion" takes 2 arguments and "-style=fusion" takes 1. A "-style" at the very
        // end also takes 1, so the count never runs past the list.
        return option.bValue && nEquals < 0 && nIndex + 1 < arguments.size() ? 2 : 1;
    }
    return 0;
}

int runCheck(const QStringList& files, QTextStream& out)
{
    // The real window, on the offscreen platform main() chose: pictures open
    // into it exactly as they would on the screen.
    QTemporaryDir discard;  // outlives the application: see below
    CVellumineApp app;
    app.SetFrameFactory(&CMainFrame::Make);
    // Started without files, so that the loop below can open them one by one and judge each by
    // itself.
    app.InitInstance({});
    bool bOk = true;

    out << tr("プログラムのフォルダ: ") << QCoreApplication::applicationDirPath() << '\n';
    out << tr("設定ファイル: ") << GetIniPath() << '\n';
    const QString strHelp = CVellumineApp::HelpPagePath();
    // A missing help page makes the check fail but does not stop it; the remaining lines are still
    // printed.
    const bool bHelp = QFileInfo(strHelp).isFile();
    bOk = bOk && bHelp;
    out << tr("ヘルプ: ") << strHelp << (bHelp ? QString() : tr(" (見つかりません)")) << '\n';

    const CAppSettings& settings = app.GetSettings();
    // With no host, plug-ins are switched off in the settings and do not affect the result. With
    // one, finding no plug-in counts as a failure.
    if (const CSusieHost* pHost = app.GetSusieHost()) {
        const int nPlugins = pHost->GetPluginCount();
        bOk = bOk && nPlugins > 0;
        out << tr("プラグイン: ") << CSusieHost::PluginFolder(settings.m_bUseSusiePath != 0, settings.m_strSPIPath)
            << " (" << nPlugins << tr(" 個)\n");
    } else {
        out << tr("プラグイン: 使わない設定です\n");
    }

    CVellumineDoc* pDoc = app.GetDocument();
    for (const QString& strFile : files) {
        // A folder would open the open dialog, which nobody could answer here.
        if (QFileInfo(strFile).isDir()) {
            bOk = false;
            out << strFile << tr(": フォルダです\n");
            continue;
        }
        // Opening returns no result that is used here, so success shows as a growing entry count,
        // and the newest entry is taken to be the last.
        const int nBefore = pDoc->GetEntryCount();
        app.OpenCommandLineFiles({strFile});
        if (pDoc->GetEntryCount() > nBefore) {
            const CDib* pImage = pDoc->GetEntry(pDoc->GetEntryCount() - 1)->m_pSrcImage.get();
            // A DIB's height is negative when its rows run from the top down; the size shown is
            // without the sign.
            out << strFile << ": " << pImage->GetWidth() << " x " << std::abs(pImage->GetHeight()) << '\n';
        } else {
            bOk = false;
            out << strFile << tr(": 開けません\n");
        }
    }
    out.flush();
    // Whatever the window and the document write as they go (the window's
    // placement, say) lands in a file that is thrown away.
    SetIniPathOverride(discard.filePath(QStringLiteral("vellmn.ini")));
    return bOk ? 0 : 1;
}

int runBatch(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    // The plug-ins beside the program read what the codec does not.
    CSusieHost host;
    host.LoadPlugins(false, QString());
    CBatchEngine::Callbacks callbacks;
    callbacks.loadOther = [&host](CDib& image, const QString& strPath) { return host.LoadImage(&image, strPath); };
    return RunBatchCommand(arguments, out, err, callbacks);
}

}  // namespace

// Reads from left to right, and help, version, batch or an unknown option ends the parse at once:
// whichever comes first wins, and the arguments after it are not examined here.
CommandLine ParseCommandLine(const QStringList& arguments)
{
    CommandLine commandLine;
    bool bCheck = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& strArg = arguments[i];
        if (strArg == QLatin1String("--")) {
            commandLine.files += arguments.mid(i + 1);
            break;
        }
        // A lone "-" counts as a file name, not as an option.
        if (!strArg.startsWith(QLatin1Char('-')) || strArg.size() == 1) {
            commandLine.files << strArg;
        } else if (strArg == QLatin1String("--help") || strArg == QLatin1String("-h")) {
            commandLine.option = ProgramOption::Help;
            return commandLine;
        } else if (strArg == QLatin1String("--version") || strArg == QLatin1String("-V")) {
            commandLine.option = ProgramOption::Version;
            return commandLine;
        } else if (strArg == QLatin1String("--batch")) {
            // Files named before --batch are the batch's too.
            commandLine.option = ProgramOption::Batch;
            // These may include options such as --output; RunBatchCommand sorts them out. An
            // earlier --check has no effect, since this returns before bCheck is looked at.
            commandLine.files += arguments.mid(i + 1);
            return commandLine;
        } else if (strArg == QLatin1String("--check")) {
            // Only noted, so that the files after it are still collected and a later --help or
            // unknown option takes precedence.
            bCheck = true;
        } else if (const int nLength = qtOptionLength(arguments, i)) {
            // Positions in arguments are stored, not texts. For "-style fusion" at i = 2 that is 2
            // and 3; i then moves to 3 and the loop's own step takes it to 4, past the value.
            for (int k = 0; k < nLength; ++k)
                commandLine.qtArguments << i + k;
            i += nLength - 1;
        } else {
            commandLine.option = ProgramOption::Invalid;
            commandLine.strInvalid = strArg;
            return commandLine;
        }
    }
    // Also reached through the break at "--", so "--check -- -a.jpg" checks the file "-a.jpg".
    if (bCheck)
        commandLine.option = ProgramOption::Check;
    return commandLine;
}

int RunProgramOption(const CommandLine& commandLine, QTextStream& out, QTextStream& err)
{
    switch (commandLine.option) {
    case ProgramOption::Help:
        return printHelp(out);
    case ProgramOption::Version:
        out << "Vellumine " << QCoreApplication::applicationVersion() << '\n';
        return 0;
    case ProgramOption::Check:
        return runCheck(commandLine.files, out);
    case ProgramOption::Batch:
        return runBatch(commandLine.files, out, err);
    case ProgramOption::Invalid:
        // Goes to err, so that out stays empty when the command line is wrong.
        err << "vellmn: " << commandLine.strInvalid << tr(" というオプションはありません。\n")
            << usage() << tr("詳しくは vellmn --help で表示される説明を見てください。\n");
        return 2;
    // Nothing is printed, and 0 is returned as for a success; a caller has to look at the option
    // to tell the two apart.
    case ProgramOption::None:
        break;
    }
    return 0;
}
