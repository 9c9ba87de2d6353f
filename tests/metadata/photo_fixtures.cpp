/*
 * Supplies fixed metadata blocks with known contents, so that tests can look for exact strings and
 * resource numbers in what comes out of the metadata code. The two XMP packets are plain literals,
 * while the IPTC record is put together dataset by dataset. PhotoshopResources then wraps that
 * record and the drone's packet into one resource list through WriteIrbResources. Tests compare
 * against these values directly, so a changed text, number or order here changes what they expect.
 */
#include "photo_fixtures.h"

#include "metadata/photoshop_irb.h"

namespace {

// Appends one IPTC dataset: the tag byte 0x1C, record, number, a big-endian 16-bit length and the
// value. "harbour" as 2:25 gives 1C 02 19 00 07 and seven letters. Values must stay under 32768
// bytes, because the top bit of the length marks the extended form.
void dataset(Bytes& b, uint8_t nRecord, uint8_t nNumber, const std::string& strValue)
{
    b.insert(b.end(), {0x1C, nRecord, nNumber, uint8_t(strValue.size() >> 8), uint8_t(strValue.size())});
    b.insert(b.end(), strValue.begin(), strValue.end());
}

Bytes text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

}  // namespace

std::string DroneXmp()
{
    // The three escaped bytes are the UTF-8 byte order mark. The quote after them ends the last
    // hex escape; a hex digit there would be taken into it.
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
           " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
           "  <rdf:Description rdf:about=\"\"\n"
           "    xmlns:drone-dji=\"http://www.dji.com/drone-dji/1.0/\"\n"
           "    xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
           "    drone-dji:GpsLatitude=\"35.658581\"\n"
           "    drone-dji:GpsLongitude=\"139.745433\"\n"
           "    drone-dji:AbsoluteAltitude=\"+61.35\"\n"
           "    drone-dji:RelativeAltitude=\"+42.10\"\n"
           "    drone-dji:GimbalPitchDegree=\"-90.00\"\n"
           "    drone-dji:FlightYawDegree=\"+12.30\">\n"
           "   <dc:creator><rdf:Seq><rdf:li>Aiko Pilot</rdf:li></rdf:Seq></dc:creator>\n"
           "  </rdf:Description>\n"
           " </rdf:RDF>\n"
           "</x:xmpmeta>\n"
           "<?xpacket end=\"w\"?>";
}

// Coordinates occur twice, as direct properties and inside the LocationShown array, so an edit
// that looks at the top level alone leaves the second pair behind. The orientation is 6, to match
// the EXIF block the marker test pairs with it.
std::string CreatorXmp()
{
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
           "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
           "<rdf:Description rdf:about=\"\"\n"
           "  xmlns:exif=\"http://ns.adobe.com/exif/1.0/\"\n"
           "  xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\"\n"
           "  xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
           "  xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\"\n"
           "  xmlns:Iptc4xmpExt=\"http://iptc.org/std/Iptc4xmpExt/2008-02-29/\">\n"
           " <tiff:Orientation>6</tiff:Orientation>\n"
           " <exif:GPSLatitude>48,8.4N</exif:GPSLatitude>\n"
           " <exif:GPSLongitude>11,34.5E</exif:GPSLongitude>\n"
           " <exif:GPSAltitude>5190/10</exif:GPSAltitude>\n"
           " <exif:GPSTimeStamp>2026-05-04T10:20:30Z</exif:GPSTimeStamp>\n"
           " <exif:ExposureTime>1/250</exif:ExposureTime>\n"
           " <photoshop:City>Munich</photoshop:City>\n"
           " <dc:creator><rdf:Seq><rdf:li>Jan Fotograf</rdf:li></rdf:Seq></dc:creator>\n"
           " <dc:rights><rdf:Alt><rdf:li xml:lang=\"x-default\">(c) 2026 Jan Fotograf</rdf:li></rdf:Alt></dc:rights>\n"
           " <dc:subject><rdf:Bag><rdf:li>river</rdf:li><rdf:li>bridge</rdf:li></rdf:Bag></dc:subject>\n"
           " <Iptc4xmpExt:LocationShown><rdf:Bag><rdf:li rdf:parseType=\"Resource\">\n"
           "  <Iptc4xmpExt:City>Munich</Iptc4xmpExt:City>\n"
           "  <exif:GPSLatitude>48,8.5N</exif:GPSLatitude>\n"
           "  <exif:GPSLongitude>11,34.6E</exif:GPSLongitude>\n"
           " </rdf:li></rdf:Bag></Iptc4xmpExt:LocationShown>\n"
           "</rdf:Description>\n"
           "</rdf:RDF>\n"
           "</x:xmpmeta>\n";
}

Bytes IptcRecord()
{
    Bytes b;
    // Written by hand because the value is the two bytes 0 and 4: a string literal starting with
    // NUL would reach dataset() as an empty string.
    b.insert(b.end(), {0x1C, 2, 0, 0, 2, 0, 4});  // record version 4
    dataset(b, 2, 25, "harbour");
    // Number 25 repeats, one dataset for each keyword.
    dataset(b, 2, 25, "dusk");
    dataset(b, 2, 90, "Yokohama");
    dataset(b, 2, 101, "Japan");
    dataset(b, 2, 116, "(c) 2026 Mei Shashin");
    dataset(b, 2, 120, "Boats at the pier");
    return b;
}

Bytes PhotoshopResources()
{
    // The order matters, as a test compares the list of ids in sequence. The thumbnail and the
    // digest are filler bytes; the digest is not computed from the record.
    return WriteIrbResources({
        {0x040C, {}, Bytes(64, 0xD8)},  // a thumbnail
        {kIrbIptc, {}, IptcRecord()},
        {kIrbIptcDigest, {}, Bytes(16, 0x5C)},
        {kIrbCopyrightUrl, text("url"), text("https://example.org/rights")},
        {0x0422, {}, text("MM GPS N 48")},  // an EXIF copy
        {0x0424, {}, text(DroneXmp())},
    });
}
