// The INI reader with what the program reads from it at start-up: the
// settings and the tool list; then one write, which parses the file again and
// must keep every line it does not touch.
#include "app/app_settings.h"
#include "app/private_profile.h"
#include "app/profile_section.h"
#include "app/tool_array.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    QuietMessageBoxes();
    const QString strPath = WriteScratchFile(pData, nSize, "ini");
    CProfileSection profile(QStringLiteral("Settings"), strPath);
    CAppSettings settings;
    settings.Load(profile);
    CToolArray tools;
    tools.LoadTools(profile);
    profile.GetPair(QStringLiteral("Position"), 0, 0);
    WritePrivateProfileString(QStringLiteral("Tool"), QStringLiteral("Items"), QString::number(tools.GetSize()),
                              strPath);
    return 0;
}
