// vellmn-dialogshot <171|172|175|176|photo> [--quit-after MS]
//
// Shows one of the program's dialogs filled with sample values, for looking at
// it as a person would (a screenshot under a virtual display): texts, clipping,
// focus. Not a test: nothing is checked.
#include "app/image_info_dlg.h"
#include "app/photo_settings_dlg.h"
#include "app/settings_dlg.h"
#include "app/tool_edit_dlg.h"
#include "app/tool_list_dlg.h"
#include "document/image_entry.h"
#include "photo.h"
#include "image/dib.h"
#include "resources/dialog_table.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>

// Our photo settings dialog has no template number; a name picks it.
constexpr int kPhotoSettings = -1;

int main(int argc, char* argv[])
{
    // Must exist before any dialog is built, as Qt widgets need it.
    QApplication app(argc, argv);
    int nDialog = IDD_IMAGE_INFO;
    int nQuitAfter = 0;
    for (int i = 1; i < argc; ++i) {
        // Takes the next argument as its value, hence the i + 1 check. atoi reads text that is no
        // number as 0, and when several dialogs are named the last one wins.
        if (std::strcmp(argv[i], "--quit-after") == 0 && i + 1 < argc)
            nQuitAfter = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "photo") == 0)
            nDialog = kPhotoSettings;
        else
            nDialog = std::atoi(argv[i]);
    }
    // Without a positive value the window stays until someone closes it. The timer is set here but
    // can fire only once exec runs the event loop.
    if (nQuitAfter > 0)
        QTimer::singleShot(nQuitAfter, &app, &QApplication::quit);

    // Declared before pDlg so that it is destroyed after the dialog built from it.
    ImageEntry entry;
    std::unique_ptr<QDialog> pDlg;
    switch (nDialog) {
    case IDD_IMAGE_INFO: {
        entry.m_strName = QStringLiteral("夏の海辺で撮った長い名前の写真_2026-08-15.jpg");
        entry.m_pSrcImage = std::make_unique<CDib>();
        MakePhotoLike(*entry.m_pSrcImage, 3000, 2000);
        entry.m_params = {85, 2, 2, 1, 1};
        entry.m_nFileSize = 2345678;
        // Above 2147483647 but within 32 unsigned bits, so a display that took it for a signed int
        // would show a negative size.
        entry.m_nCompressedSize = 3456789012u;
        pDlg = std::make_unique<CImageInfoDlg>(entry);
        break;
    }
    case IDD_SETTINGS: {
        auto pSettings = std::make_unique<CSettingsDlg>();
        pSettings->m_strSPIPath = QStringLiteral("/usr/lib/vellumine/プラグイン");
        pSettings->m_bUseSusiePlugin = 1;
        pSettings->m_bClearClipboard = 1;
        pSettings->m_nClearClipboardSize = 4096;
        // Comes after the members hold their sample values, an order the other cases with a fill
        // call keep too.
        pSettings->OnInitDialog();
        pDlg = std::move(pSettings);
        break;
    }
    case IDD_TOOL_EDIT: {
        auto pEdit = std::make_unique<CToolEditDlg>();
        pEdit->m_strTitle = QStringLiteral("画像エディタ");
        pEdit->m_strCommand = QStringLiteral("/usr/bin/gimp");
        pEdit->m_nFlags = 2;
        pEdit->ShowFields();
        pDlg = std::move(pEdit);
        break;
    }
    case IDD_TOOL_LIST: {
        auto pList = std::make_unique<CToolListDlg>();
        pList->m_tools.Add(QStringLiteral("画像エディタ"), QStringLiteral("/usr/bin/gimp"), 1);
        pList->m_tools.Add(QStringLiteral("ビューア"), QStringLiteral("/usr/bin/eog"), 2);
        // Qt menus and buttons take a single ampersand for a shortcut mark, so this title shows
        // whether the list draws it literally.
        pList->m_tools.Add(QStringLiteral("A&B"), QStringLiteral("/usr/bin/true"), 3);
        pList->FillList();
        pDlg = std::move(pList);
        break;
    }
    case kPhotoSettings: {
        auto pPhoto = std::make_unique<CPhotoSettingsDlg>();
        pPhoto->m_settings.m_bStripGps = 1;
        pPhoto->ShowFields();
        pDlg = std::move(pPhoto);
        break;
    }
    default:
        // Leaves before the event loop starts, with the number that matched no case.
        std::fprintf(stderr, "unknown dialog %d\n", nDialog);
        return 1;
    }
    pDlg->move(20, 20);
    pDlg->show();
    // show() returns at once, so the dialog lives in this loop, which ends when the last window
    // closes or the quit timer fires. pDlg still owns the dialog then and deletes it on the way
    // out.
    return app.exec();
}
