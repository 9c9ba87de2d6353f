// The XMP edits saving makes, read back through the library's property tree.
#include "metadata/xmp_packet.h"

#include "photo_fixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

Bytes bytes(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// Searches the raw bytes, not parsed properties, so a match depends on how the packet is written
// out, down to the quotes around an attribute's value.
bool has(const Bytes& b, const std::string& s)
{
    return std::string(b.begin(), b.end()).find(s) != std::string::npos;
}

TEST(EditXmpForSaving, RemovesEveryLocationInAnyFormAndKeepsTheRest)
{
    const struct {
        const char* pszName;
        std::string strXmp;
        std::vector<std::string> gone, kept;
    } cases[] = {
        {"a drone's attributes", DroneXmp(),
         {"35.658581", "139.745433", "61.35", "42.10"},
         {"GimbalPitchDegree=\"-90.00\"", "FlightYawDegree=\"+12.30\"", "Aiko Pilot"}},
        {"a camera's elements and a location structure", CreatorXmp(),
         {"48,8.4N", "11,34.5E", "5190/10", "2026-05-04T10:20:30Z", "48,8.5N", "11,34.6E"},
         {"Jan Fotograf", "(c) 2026 Jan Fotograf", "river", "bridge", "Munich", "1/250", "Iptc4xmpExt:City"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        const Bytes source = bytes(c.strXmp);
        // Without a location in the source, the check for none after the edit would prove nothing.
        ASSERT_FALSE(XmpLocationProperties(source).empty());
        const Bytes edited = EditXmpForSaving(source, {false, true});
        // An empty packet would also pass every check for what is gone, so it is ruled out first.
        ASSERT_FALSE(edited.empty());
        EXPECT_TRUE(XmpLocationProperties(edited).empty());
        for (const std::string& s : c.gone)
            EXPECT_FALSE(has(edited, s)) << s;
        for (const std::string& s : c.kept)
            EXPECT_TRUE(has(edited, s)) << s;
        // Nothing is taken without the rule.
        EXPECT_EQ(EditXmpForSaving(source, {false, false}), source);
    }
}

// Found by fuzzing: with another namespace on its outer element the library
// reads none of the packet, which then went out as it came, positions and all.
TEST(EditXmpForSaving, NoLocationOutlivesAPacketTheLibraryReadsOnlyInPart)
{
    std::string strXmp = CreatorXmp();
    const std::string strMeta = "xmlns:x=\"adobe:ns:meta/\"";
    // replace() throws when given npos, so a changed fixture stops the test here instead.
    ASSERT_NE(strXmp.find(strMeta), std::string::npos);
    strXmp.replace(strXmp.find(strMeta), strMeta.size(), "xmlns:x=\"http://iptc.or\"");
    const Bytes edited = EditXmpForSaving(bytes(strXmp), {false, true});
    // Looks for the text itself, since a property tree read only in part could report no location
    // while the bytes still hold one. Dropping the whole packet passes too.
    for (const char* pszPlace : {"GPS", "48,8.4N", "11,34.5E", "5190/10"})
        EXPECT_FALSE(has(edited, pszPlace)) << pszPlace;
}

TEST(EditXmpForSaving, TurnsTheOrientationUprightInEitherForm)
{
    // Leaves the rdf:Description start tag open, so each case can add an attribute before closing
    // it, or close it and add a child element.
    const std::string strHead =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\"";
    const std::string strTail = "</rdf:Description></rdf:RDF></x:xmpmeta>";
    const struct {
        const char* pszName;
        std::string strXmp;
        bool bChanged;
    } cases[] = {
        {"attribute", strHead + " tiff:Orientation=\"6\">" + strTail, true},
        {"element", strHead + "><tiff:Orientation>8</tiff:Orientation>" + strTail, true},
        {"none", strHead + " tiff:Make=\"Cam\">" + strTail, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        const Bytes source = bytes(c.strXmp);
        // The first option turns the orientation upright and the second removes locations; only
        // the first is on here.
        const Bytes edited = EditXmpForSaving(source, {true, false});
        EXPECT_EQ(edited != source, c.bChanged);
        // The element form is expected to come back as an attribute: 8 inside an element becomes
        // tiff:Orientation="1". The packet with no orientation must not gain one.
        EXPECT_EQ(has(edited, "tiff:Orientation=\"1\""), c.bChanged);
    }
    // Both edits at once.
    const Bytes edited = EditXmpForSaving(bytes(CreatorXmp()), {true, true});
    // With both options on, neither edit may undo the other: the orientation is 1 and no location
    // is left.
    EXPECT_TRUE(has(edited, "tiff:Orientation=\"1\""));
    EXPECT_TRUE(XmpLocationProperties(edited).empty());
}

TEST(EditXmpForSaving, APacketThatDoesNotParseGoesOnlyWhenALocationIsToBeRemoved)
{
    // Three kinds of broken packet: text after the root element, a packet cut at 700 characters,
    // and nothing but spaces.
    for (const std::string& strBroken : {std::string("<d tiff:Orientation=\"6\"/> exif:GPSLatitude"),
                                         CreatorXmp().substr(0, 700), std::string(300, ' ')}) {
        const Bytes source = bytes(strBroken);
        // An empty result means the packet is dropped. That holds even for the spaces, which name
        // no location, because what cannot be parsed cannot be shown to be free of one.
        EXPECT_TRUE(EditXmpForSaving(source, {false, true}).empty()) << strBroken;
        // With only the orientation to change, the packet comes back byte for byte, so the first
        // one keeps its orientation of 6.
        EXPECT_EQ(EditXmpForSaving(source, {true, false}), source) << strBroken;
    }
}

}  // namespace
