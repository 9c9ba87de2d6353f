/*
 * Makes small textual edits and checks on an XMP packet without parsing its XML. The orientation
 * edit searches for the property name, accepts the attribute or element form, and replaces a
 * numeric value with 1. The GPS check is a plain substring search.
 */
#include "metadata/xmp_packet.h"

#include <cctype>
#include <string>

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

size_t skipSpace(const std::string& s, size_t nPos)
{
    while (nPos < s.size() && isSpace(s[nPos]))
        ++nPos;
    return nPos;
}

// A value of digits, optionally surrounded by white space.
bool isNumber(const std::string& s, size_t nBegin, size_t nEnd)
{
    bool bDigit = false;
    for (size_t i = nBegin; i < nEnd; ++i) {
        if (std::isdigit(static_cast<unsigned char>(s[i])))
            bDigit = true;
        else if (!isSpace(s[i]))
            return false;
    }
    return bDigit;
}

}  // namespace

bool SetXmpOrientationUpright(std::vector<uint8_t>& xmp)
{
    static const std::string strName = "tiff:Orientation";
    std::string s(xmp.begin(), xmp.end());
    bool bChanged = false;
    // Resuming at nPos + 1 stays valid after an edit, because replacements happen behind the name.
    for (size_t nPos = s.find(strName); nPos != std::string::npos; nPos = s.find(strName, nPos + 1)) {
        // An attribute follows white space and an element's name follows '<';
        // a closing tag ("</") or a longer name is something else.
        if (nPos == 0 || !(isSpace(s[nPos - 1]) || s[nPos - 1] == '<'))
            continue;
        size_t nAfter = skipSpace(s, nPos + strName.size());
        if (nAfter >= s.size())
            break;
        // If neither form below matches, nEnd keeps npos and the occurrence is skipped.
        size_t nBegin = 0, nEnd = std::string::npos;
        if (s[nAfter] == '=' && s[nPos - 1] != '<') {
            const size_t nQuote = skipSpace(s, nAfter + 1);
            if (nQuote >= s.size() || (s[nQuote] != '"' && s[nQuote] != '\''))
                continue;
            nBegin = nQuote + 1;
            // The closing quote must be the same character as the opening one.
            nEnd = s.find(s[nQuote], nBegin);
        } else if (s[nAfter] == '>' && s[nPos - 1] == '<') {
            nBegin = nAfter + 1;
            nEnd = s.find('<', nBegin);
        }
        // An empty or non-numeric value is left alone.
        if (nEnd == std::string::npos || !isNumber(s, nBegin, nEnd))
            continue;
        // Surrounding white space goes too: both "6" and " 6 " become "1".
        s = s.substr(0, nBegin) + '1' + s.substr(nEnd);
        bChanged = true;
    }
    // The caller's packet is rewritten only after a replacement.
    if (bChanged)
        xmp.assign(s.begin(), s.end());
    return bChanged;
}

bool XmpHasGpsPosition(const std::vector<uint8_t>& xmp)
{
    // The names match anywhere, under any prefix and even inside longer names.
    const std::string s(xmp.begin(), xmp.end());
    return s.find("GPSLatitude") != std::string::npos || s.find("GPSLongitude") != std::string::npos;
}
