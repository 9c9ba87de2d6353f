#pragma once
// The folder chooser: a directory dialog that starts at the folder the path
// names and only lets a file-system folder be chosen.
#include <QString>

class QWidget;

class CFolderBrowser {
public:
    // True when a folder was chosen: strPath then holds it. Cancel leaves
    // strPath as it was.
    static bool Browse(QString& strPath, QWidget* pParent, const QString& strTitle);
};
