/*
 * Recognises an option in the first command line argument and carries it out, writing to the
 * caller's stream and returning a process exit status. Help and version only print text. The check
 * builds the real application and window, reports what it found, then opens the named files one
 * after another in the same document; a failure lowers the result but does not cut the report
 * short.
 */
#include "app/program_options.h"

#include "app/profile_section.h"
#include "app/vellumine_app.h"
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

int printHelp(QTextStream& out)
{
    out << "使い方: vellmn [ファイル...]\n"
           "        vellmn --check [ファイル...]\n"
           "\n"
           "JPEG の圧縮設定を、元の画像と結果を見比べながら選ぶプログラムです。\n"
           "ファイル名にはワイルドカード (* ?) を使えます。\n"
           "\n"
           "  --check    ウィンドウを出さずに起動し、設定ファイル・ヘルプ・プラグインの場所を表示して、\n"
           "             指定したファイルを開けるか試します。すべて揃っていれば終了コード 0 を返します。\n"
           "  --version  版を表示します。\n"
           "  --help     この説明を表示します。\n";
    return 0;
}

int runCheck(const QStringList& files, QTextStream& out)
{
    // The real window, on the offscreen platform main() chose: pictures open
    // into it exactly as they would on the screen.
    QTemporaryDir discard;  // outlives the application: see below
    CVellumineApp app;
    app.SetFrameFactory(&CMainFrame::Make);
    app.InitInstance({});
    bool bOk = true;

    out << "プログラムのフォルダ: " << QCoreApplication::applicationDirPath() << '\n';
    out << "設定ファイル: " << GetIniPath() << '\n';
    const QString strHelp = CVellumineApp::HelpPagePath();
    const bool bHelp = QFileInfo(strHelp).isFile();
    bOk = bOk && bHelp;
    out << "ヘルプ: " << strHelp << (bHelp ? "" : " (見つかりません)") << '\n';

    const CAppSettings& settings = app.GetSettings();
    // A null host means plug-ins are switched off, which does not count against the result; a host
    // with no plug-ins does.
    if (const CSusieHost* pHost = app.GetSusieHost()) {
        const int nPlugins = pHost->GetPluginCount();
        bOk = bOk && nPlugins > 0;
        out << "プラグイン: " << CSusieHost::PluginFolder(settings.m_bUseSusiePath != 0, settings.m_strSPIPath)
            << " (" << nPlugins << " 個)\n";
    } else {
        out << "プラグイン: 使わない設定です\n";
    }

    CVellumineDoc* pDoc = app.GetDocument();
    for (const QString& strFile : files) {
        // A folder would open the open dialog, which nobody could answer here.
        if (QFileInfo(strFile).isDir()) {
            bOk = false;
            out << strFile << ": フォルダです\n";
            continue;
        }
        // Success is read from the entry count: with 2 entries before and 3 after, the file opened
        // and entry 2 is the new one. Passing one name at a time ties each outcome to its file.
        const int nBefore = pDoc->GetEntryCount();
        app.OpenCommandLineFiles({strFile});
        if (pDoc->GetEntryCount() > nBefore) {
            const CDib* pImage = pDoc->GetEntry(pDoc->GetEntryCount() - 1)->m_pSrcImage.get();
            // The sign of a DIB's height only tells the row order, so -480 is shown as 480.
            out << strFile << ": " << pImage->GetWidth() << " x " << std::abs(pImage->GetHeight()) << '\n';
        } else {
            bOk = false;
            out << strFile << ": 開けません\n";
        }
    }
    out.flush();
    // Whatever the window and the document write as they go (the window's
    // placement, say) lands in a file that is thrown away.
    SetIniPathOverride(discard.filePath(QStringLiteral("vellmn.ini")));
    return bOk ? 0 : 1;
}

}  // namespace

ProgramOption ParseProgramOption(const QStringList& arguments)
{
    // first() must not be called on an empty list. Only that argument is compared, whole and
    // case-sensitive, so "a.jpg --help" gives None.
    if (arguments.isEmpty())
        return ProgramOption::None;
    const QString& strFirst = arguments.first();
    if (strFirst == QLatin1String("--help"))
        return ProgramOption::Help;
    if (strFirst == QLatin1String("--version"))
        return ProgramOption::Version;
    if (strFirst == QLatin1String("--check"))
        return ProgramOption::Check;
    return ProgramOption::None;
}

int RunProgramOption(ProgramOption option, const QStringList& arguments, QTextStream& out)
{
    switch (option) {
    case ProgramOption::Help:
        return printHelp(out);
    case ProgramOption::Version:
        out << "Vellumine " << QCoreApplication::applicationVersion() << '\n';
        return 0;
    case ProgramOption::Check:
        // mid(1) drops the "--check" word itself; whatever follows is taken as a file name, even
        // with leading dashes.
        return runCheck(arguments.mid(1), out);
    case ProgramOption::None:
        break;
    }
    return 0;
}
