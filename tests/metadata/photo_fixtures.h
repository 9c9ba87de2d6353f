#pragma once
// Photographs' XMP packets and Photoshop resources as their makers write
// them, for the metadata tests, the saving tests and the fuzz seeds.
#include "tiff_builder.h"

#include <string>

// A drone's packet: drone-dji:GpsLatitude 35.658581, GpsLongitude 139.745433,
// the absolute and relative altitude, in attribute form, beside its gimbal
// angles and dc:creator.
std::string DroneXmp();
// A camera's packet in element form: exif:GPSLatitude, GPSLongitude,
// GPSAltitude and GPSTimeStamp, an IPTC location structure whose
// coordinates sit in an array, beside dc:creator, dc:rights, dc:subject,
// photoshop:City and tiff:Orientation 6.
std::string CreatorXmp();

// An IPTC-IIM record: version, keywords "harbour" and "dusk", city,
// country, copyright notice and caption.
Bytes IptcRecord();
// Photoshop's resource list with that record and its digest, a copyright
// URL, and resources that no rule carries: a thumbnail, EXIF and XMP copies.
Bytes PhotoshopResources();
