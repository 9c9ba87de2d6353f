#pragma once
// The options of an open SANE device, looked up by name and read or set with
// buffers of the size each descriptor gives. Descriptors come from the device:
// one whose size is zero, huge or too small for its type is treated as absent.
#include <sane/sane.h>
#include <sane/saneopts.h>

#include <string>
#include <vector>

class CSaneOptions {
public:
    explicit CSaneOptions(SANE_Handle hDevice) : m_hDevice(hDevice) {}

    // The descriptor named pszName and its number; null when there is none.
    const SANE_Option_Descriptor* Find(const char* pszName, SANE_Int& nIndex) const;
    // Active and settable: the options a dialog may show.
    static bool IsShown(const SANE_Option_Descriptor* pDesc);
    // A word-sized option (int or fixed) as a number; fixed ones unscaled.
    static bool IsNumber(const SANE_Option_Descriptor* pDesc);
    static double ToNumber(const SANE_Option_Descriptor* pDesc, SANE_Word nValue);
    static SANE_Word FromNumber(const SANE_Option_Descriptor* pDesc, double dValue);
    static std::vector<std::string> StringList(const SANE_Option_Descriptor* pDesc);
    static std::vector<SANE_Word> WordList(const SANE_Option_Descriptor* pDesc);

    bool GetWord(SANE_Int nIndex, const SANE_Option_Descriptor* pDesc, SANE_Word& nValue) const;
    bool GetString(SANE_Int nIndex, const SANE_Option_Descriptor* pDesc, std::string& strValue) const;
    // nInfo receives the SANE_INFO_* bits.
    SANE_Status SetWord(SANE_Int nIndex, const SANE_Option_Descriptor* pDesc, SANE_Word nValue, SANE_Int& nInfo);
    SANE_Status SetString(SANE_Int nIndex, const SANE_Option_Descriptor* pDesc, const std::string& strValue,
                          SANE_Int& nInfo);

    // The scan resolution in whole dpi; 0 when the device has none.
    int Dpi() const;

private:
    SANE_Handle m_hDevice;
};
