#include "metadata/xmp_packet.h"

#include <exempi/xmp.h>
#include <exempi/xmpconsts.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

namespace {

// exempi keeps a global namespace registry and error code: one caller at a time.
std::mutex& xmpLock()
{
    static std::mutex lock;
    return lock;
}

bool initXmp()
{
    static const bool bReady = xmp_init();
    return bReady;
}

struct XmpDeleter {
    void operator()(_Xmp* p) const { xmp_free(p); }
};
struct StringDeleter {
    void operator()(_XmpString* p) const { xmp_string_free(p); }
};
struct IteratorDeleter {
    void operator()(_XmpIterator* p) const { xmp_iterator_free(p); }
};
using XmpHandle = std::unique_ptr<_Xmp, XmpDeleter>;
using XmpText = std::unique_ptr<_XmpString, StringDeleter>;
using XmpIterator = std::unique_ptr<_XmpIterator, IteratorDeleter>;

XmpHandle parse(const std::vector<uint8_t>& xmp)
{
    if (xmp.empty() || !initXmp())
        return nullptr;
    XmpHandle pXmp(xmp_new_empty());
    if (!pXmp || !xmp_parse(pXmp.get(), reinterpret_cast<const char*>(xmp.data()), xmp.size()))
        return nullptr;
    return pXmp;
}

struct PropertyPath {
    std::string strSchema;
    std::string strPath;
};

std::vector<PropertyPath> locationProperties(_Xmp* pXmp)
{
    std::vector<PropertyPath> found;
    XmpIterator pIter(xmp_iterator_new(pXmp, nullptr, nullptr, XMP_ITER_PROPERTIES));
    XmpText pSchema(xmp_string_new()), pPath(xmp_string_new());
    if (!pIter || !pSchema || !pPath)
        return found;
    while (xmp_iterator_next(pIter.get(), pSchema.get(), pPath.get(), nullptr, nullptr)) {
        const std::string strPath(xmp_string_cstr(pPath.get()), xmp_string_len(pPath.get()));
        if (strPath.empty() || !IsXmpLocationProperty(strPath))
            continue;
        found.push_back({xmp_string_cstr(pSchema.get()), strPath});
        // Whatever is below it goes with it.
        xmp_iterator_skip(pIter.get(), XMP_ITER_SKIPSUBTREE);
    }
    return found;
}

bool containsWord(const std::string& strName, const char* pszWord)
{
    return strName.find(pszWord) != std::string::npos;
}

}  // namespace

bool IsXmpLocationProperty(const std::string& strPath)
{
    // The last step: "ns:Name", "ns:Name[2]" or a qualifier "?ns:Name".
    std::string strName = strPath.substr(strPath.rfind('/') + 1);
    strName = strName.substr(0, strName.find('['));
    strName = strName.substr(strName.rfind(':') + 1);
    std::transform(strName.begin(), strName.end(), strName.begin(),
                   [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); });
    // Drone makers spell "GpsLongtitude" too, hence the prefix.
    return strName.rfind("gps", 0) == 0 || containsWord(strName, "latitude") ||
           containsWord(strName, "longitude") || containsWord(strName, "altitude");
}

std::vector<std::string> XmpLocationProperties(const std::vector<uint8_t>& xmp)
{
    const std::lock_guard<std::mutex> guard(xmpLock());
    std::vector<std::string> paths;
    if (XmpHandle pXmp = parse(xmp)) {
        for (const PropertyPath& property : locationProperties(pXmp.get()))
            paths.push_back(property.strPath);
    }
    return paths;
}

std::vector<uint8_t> EditXmpForSaving(const std::vector<uint8_t>& xmp, const XmpEditOptions& options)
{
    if (xmp.empty() || !(options.bResetOrientation || options.bStripLocation))
        return xmp;
    const std::lock_guard<std::mutex> guard(xmpLock());
    XmpHandle pXmp = parse(xmp);
    if (!pXmp)
        return options.bStripLocation ? std::vector<uint8_t>() : xmp;
    bool bChanged = false;
    if (options.bStripLocation) {
        for (const PropertyPath& property : locationProperties(pXmp.get()))
            bChanged |= xmp_delete_property(pXmp.get(), property.strSchema.c_str(), property.strPath.c_str());
        // A property the library would not delete takes the packet with it.
        if (!locationProperties(pXmp.get()).empty())
            return {};
    }
    if (options.bResetOrientation && xmp_has_property(pXmp.get(), NS_TIFF, "Orientation"))
        bChanged |= xmp_set_property(pXmp.get(), NS_TIFF, "Orientation", "1", 0);
    // Under the location rule only what the library read is written: a part it
    // did not take for RDF (an unknown outer element) may still name a place
    // that other readers find.
    if (!bChanged && !options.bStripLocation)
        return xmp;
    // Without the packet wrapper and its padding: a JPEG is never edited in place.
    XmpText pOut(xmp_string_new());
    if (!pOut || !xmp_serialize(pXmp.get(), pOut.get(), XMP_SERIAL_OMITPACKETWRAPPER | XMP_SERIAL_USECOMPACTFORMAT, 0))
        return options.bStripLocation ? std::vector<uint8_t>() : xmp;
    const char* pszOut = xmp_string_cstr(pOut.get());
    return std::vector<uint8_t>(pszOut, pszOut + xmp_string_len(pOut.get()));
}
