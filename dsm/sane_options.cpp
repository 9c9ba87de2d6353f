/*
 * Finds the options of a SANE device by name and moves their values in and out. Find checks a
 * descriptor and gives its index; callers pass both on to the get and set methods, which size
 * their buffers from the descriptor. Numbers travel as raw SANE words, and ToNumber and FromNumber
 * convert them according to the option's type. Nothing is cached, so a descriptor should be looked
 * up again after a change that makes the device reload its options.
 */
#include "sane_options.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Bounds on what a descriptor may claim before it is believed.
constexpr SANE_Int kMaxOptions = 4096;
// Also the limit on the buffers that the get and set methods allocate from a descriptor's size.
constexpr SANE_Int kMaxOptionSize = 64 * 1024;
constexpr SANE_Word kMaxListLength = 4096;

// Accepts numbers with room for at least one word and strings of any size in bounds. Other types,
// such as buttons, groups and booleans, fail and so are absent to Find.
bool isSane(const SANE_Option_Descriptor* pDesc)
{
    if (!pDesc || !pDesc->name || pDesc->size <= 0 || pDesc->size > kMaxOptionSize)
        return false;
    if (pDesc->type == SANE_TYPE_INT || pDesc->type == SANE_TYPE_FIXED)
        return pDesc->size >= SANE_Int(sizeof(SANE_Word));
    return pDesc->type == SANE_TYPE_STRING;
}

}  // namespace

const SANE_Option_Descriptor* CSaneOptions::Find(const char* pszName, SANE_Int& nIndex) const
{
    // Option 0 of every SANE device holds the number of options, itself included, so the search
    // starts at 1.
    SANE_Int nCount = 0;
    if (sane_control_option(m_hDevice, 0, SANE_ACTION_GET_VALUE, &nCount, nullptr) != SANE_STATUS_GOOD)
        return nullptr;
    nCount = std::min(nCount, kMaxOptions);
    for (SANE_Int i = 1; i < nCount; ++i) {
        const SANE_Option_Descriptor* pDesc = sane_get_option_descriptor(m_hDevice, i);
        // The first option with the name decides: if its descriptor fails the check, the search
        // ends with null and nIndex is left untouched.
        if (pDesc && pDesc->name && std::strcmp(pDesc->name, pszName) == 0) {
            if (!isSane(pDesc))
                return nullptr;
            nIndex = i;
            return pDesc;
        }
    }
    return nullptr;
}

bool CSaneOptions::IsShown(const SANE_Option_Descriptor* pDesc)
{
    return pDesc && SANE_OPTION_IS_ACTIVE(pDesc->cap) && SANE_OPTION_IS_SETTABLE(pDesc->cap);
}

bool CSaneOptions::IsNumber(const SANE_Option_Descriptor* pDesc)
{
    return pDesc && (pDesc->type == SANE_TYPE_INT || pDesc->type == SANE_TYPE_FIXED);
}

double CSaneOptions::ToNumber(const SANE_Option_Descriptor* pDesc, SANE_Word nValue)
{
    // Expects a numeric descriptor that is not null. Fixed values have 16 fractional bits, so
    // 19660800 becomes 300.0.
    return pDesc->type == SANE_TYPE_FIXED ? SANE_UNFIX(nValue) : double(nValue);
}

SANE_Word CSaneOptions::FromNumber(const SANE_Option_Descriptor* pDesc, double dValue)
{
    // Clamped first because a value beyond the word's range would overflow in the conversion: for
    // a fixed option 40000 becomes 32767. Plain integers are rounded to the nearest.
    const double dLimit = pDesc->type == SANE_TYPE_FIXED ? 32767.0 : 2147483647.0;
    dValue = std::clamp(dValue, -dLimit, dLimit);
    return pDesc->type == SANE_TYPE_FIXED ? SANE_FIX(dValue) : SANE_Word(std::lround(dValue));
}

std::vector<std::string> CSaneOptions::StringList(const SANE_Option_Descriptor* pDesc)
{
    std::vector<std::string> list;
    if (!pDesc || pDesc->constraint_type != SANE_CONSTRAINT_STRING_LIST || !pDesc->constraint.string_list)
        return list;
    // The list ends at a null pointer; the limit stops the loop if none comes. The strings are
    // copied, so the result does not depend on the descriptor.
    for (SANE_Word i = 0; i < kMaxListLength && pDesc->constraint.string_list[i]; ++i)
        list.emplace_back(pDesc->constraint.string_list[i]);
    return list;
}

std::vector<SANE_Word> CSaneOptions::WordList(const SANE_Option_Descriptor* pDesc)
{
    std::vector<SANE_Word> list;
    if (!pDesc || pDesc->constraint_type != SANE_CONSTRAINT_WORD_LIST || !pDesc->constraint.word_list)
        return list;
    // The first word is the count.
    const SANE_Word nCount = std::clamp<SANE_Word>(pDesc->constraint.word_list[0], 0, kMaxListLength);
    // Skips the count word: {3, 75, 150, 300} gives 75, 150, 300.
    list.assign(pDesc->constraint.word_list + 1, pDesc->constraint.word_list + 1 + nCount);
    return list;
}

bool CSaneOptions::GetWord(SANE_Int nIndex, const SANE_Option_Descriptor* pDesc, SANE_Word& nValue) const
{
    if (!IsNumber(pDesc))
        return false;
    // Arrays fill the whole buffer; the first element stands for them.
    std::vector<SANE_Word> buffer(size_t(pDesc->size) / sizeof(SANE_Word) + 1, 0);
    if (sane_control_option(m_hDevice, nIndex, SANE_ACTION_GET_VALUE, buffer.data(), nullptr) != SANE_STATUS_GOOD)
        return false;
    nValue = buffer[0];
    return true;
}

bool CSaneOptions::GetString(SANE_Int nIndex, const SANE_Option_Descriptor* pDesc, std::string& strValue) const
{
    if (!pDesc || pDesc->type != SANE_TYPE_STRING)
        return false;
    std::vector<char> buffer(size_t(pDesc->size) + 1, '\0');  // one more NUL than the device owes us
    if (sane_control_option(m_hDevice, nIndex, SANE_ACTION_GET_VALUE, buffer.data(), nullptr) != SANE_STATUS_GOOD)
        return false;
    // Copies up to the first NUL, which the extra byte guarantees.
    strValue.assign(buffer.data());
    return true;
}

SANE_Status CSaneOptions::SetWord(SANE_Int nIndex, const SANE_Option_Descriptor* pDesc, SANE_Word nValue,
                                  SANE_Int& nInfo)
{
    nInfo = 0;
    if (!IsNumber(pDesc))
        return SANE_STATUS_INVAL;
    // Every element gets the value, so an array option, such as a table, is set uniformly.
    std::vector<SANE_Word> buffer(size_t(pDesc->size) / sizeof(SANE_Word) + 1, nValue);
    return sane_control_option(m_hDevice, nIndex, SANE_ACTION_SET_VALUE, buffer.data(), &nInfo);
}

SANE_Status CSaneOptions::SetString(SANE_Int nIndex, const SANE_Option_Descriptor* pDesc, const std::string& strValue,
                                    SANE_Int& nInfo)
{
    nInfo = 0;
    if (!pDesc || pDesc->type != SANE_TYPE_STRING)
        return SANE_STATUS_INVAL;
    std::vector<char> buffer(size_t(pDesc->size) + 1, '\0');
    // Keeps at most size - 1 characters, so the text stays terminated within the size the device
    // expects: a size of 8 takes 7. Find admits no size below 1, so the subtraction cannot wrap.
    std::memcpy(buffer.data(), strValue.data(), std::min(strValue.size(), size_t(pDesc->size) - 1));
    return sane_control_option(m_hDevice, nIndex, SANE_ACTION_SET_VALUE, buffer.data(), &nInfo);
}

int CSaneOptions::Dpi() const
{
    SANE_Int nIndex = 0;
    const SANE_Option_Descriptor* pDesc = Find(SANE_NAME_SCAN_RESOLUTION, nIndex);
    SANE_Word nValue = 0;
    if (!IsNumber(pDesc) || !GetWord(nIndex, pDesc, nValue))
        return 0;
    const double dDpi = ToNumber(pDesc, nValue);
    // The bounds keep odd readings away from the int conversion; they give 0, just as a missing
    // option does.
    return dDpi > 0 && dDpi < 1e6 ? int(std::lround(dDpi)) : 0;
}
