#pragma once
// Our private temporary folders: "vellmn-<process id>-XXXXXX", mode 0700. The
// process id in the name tells a folder left by a run that was killed from one
// a running instance still uses.
#include <QString>

// The name pattern for QTemporaryDir, in strParent.
QString PrivateTempTemplate(const QString& strParent);

// Removes the folders in strParent that are ours by name, belong to this user
// and whose process is gone; anything else stays. Returns how many went.
int RemoveStaleTempFolders(const QString& strParent);
