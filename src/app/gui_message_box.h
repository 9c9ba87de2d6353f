#pragma once

// Routes VlmMessageBox to real message boxes on the user-interface thread.
void InstallGuiMessageBox();
