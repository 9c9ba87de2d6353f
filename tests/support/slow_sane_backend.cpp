// A SANE backend of the tests, "vlmslow", loaded by SANE's dll backend from
// LD_LIBRARY_PATH. Its listing waits while the file "vlmslow.hold" is in
// SANE_CONFIG_DIR (at most 5 s), as SANE's probing of many backends takes
// seconds; it lists the device "vlmslow:0" while "vlmslow.device" is there.
// It opens nothing.
#include <sane/sane.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <unistd.h>

#define VLM_BACKEND_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

bool exists(const char* pszFile)
{
    const char* pszDir = std::getenv("SANE_CONFIG_DIR");
    return pszDir && access((std::string(pszDir) + "/" + pszFile).c_str(), F_OK) == 0;
}

// SANE's dll backend puts "vlmslow:" before the name.
const SANE_Device kDevice = {"0", "Vellumine tests", "slow", "virtual device"};

}  // namespace

VLM_BACKEND_EXPORT SANE_Status sane_vlmslow_init(SANE_Int* pVersion, SANE_Auth_Callback)
{
    if (pVersion)
        *pVersion = SANE_VERSION_CODE(1, 0, 0);
    return SANE_STATUS_GOOD;
}

VLM_BACKEND_EXPORT void sane_vlmslow_exit() {}

VLM_BACKEND_EXPORT SANE_Status sane_vlmslow_get_devices(const SANE_Device*** pppList, SANE_Bool)
{
    for (int i = 0; i < 500 && exists("vlmslow.hold"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    static const SANE_Device* none[] = {nullptr};
    static const SANE_Device* one[] = {&kDevice, nullptr};
    *pppList = exists("vlmslow.device") ? one : none;
    return SANE_STATUS_GOOD;
}

VLM_BACKEND_EXPORT SANE_Status sane_vlmslow_open(SANE_String_Const, SANE_Handle*)
{
    return SANE_STATUS_INVAL;
}

VLM_BACKEND_EXPORT void sane_vlmslow_close(SANE_Handle) {}

VLM_BACKEND_EXPORT const SANE_Option_Descriptor* sane_vlmslow_get_option_descriptor(SANE_Handle, SANE_Int)
{
    return nullptr;
}

VLM_BACKEND_EXPORT SANE_Status sane_vlmslow_control_option(SANE_Handle, SANE_Int, SANE_Action, void*, SANE_Int*)
{
    return SANE_STATUS_UNSUPPORTED;
}

VLM_BACKEND_EXPORT SANE_Status sane_vlmslow_get_parameters(SANE_Handle, SANE_Parameters*)
{
    return SANE_STATUS_UNSUPPORTED;
}

VLM_BACKEND_EXPORT SANE_Status sane_vlmslow_start(SANE_Handle)
{
    return SANE_STATUS_UNSUPPORTED;
}

VLM_BACKEND_EXPORT SANE_Status sane_vlmslow_read(SANE_Handle, SANE_Byte*, SANE_Int, SANE_Int*)
{
    return SANE_STATUS_UNSUPPORTED;
}

VLM_BACKEND_EXPORT void sane_vlmslow_cancel(SANE_Handle) {}

VLM_BACKEND_EXPORT SANE_Status sane_vlmslow_set_io_mode(SANE_Handle, SANE_Bool)
{
    return SANE_STATUS_UNSUPPORTED;
}

VLM_BACKEND_EXPORT SANE_Status sane_vlmslow_get_select_fd(SANE_Handle, SANE_Int*)
{
    return SANE_STATUS_UNSUPPORTED;
}
