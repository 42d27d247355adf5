#pragma once

// The GPX document pieces that every GPX writer shares, and the common loader of GPX files into
// engine elements.

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/vectores.h"

class TElementoGPS;
class TItemXML;
class TMonitorProc;
class TXMLDocument;

// A UTC time (seconds since 1970) as YYYY-MM-DDTHH:MM:SSZ, the fraction of the seconds dropped.
QUORV_API DString GPX_Time_Text(double segundos);
// Year, month, day, hour, minute and second separated by "T", "Z", ":" and "-"; a fraction and a
// time-zone suffix after the seconds are ignored and the time taken as UTC. Two-digit years below 51
// are 20xx, others 19xx. False for fewer than six fields, a month outside 1 to 12 or a day outside 1
// to 31.
QUORV_API bool GPX_Parse_Time(char const* texto, double& segundos);
// The "gpx" root's namespace, creator, version and schema attributes.
QUORV_API void GPX_Root_Attributes(TItemXML& raiz);
// A "metadata" item with the link of the maker, the time of writing and the WGS 84 bounds.
QUORV_API void GPX_Metadata(TItemXML& raiz, double segundos, double lon1, double lat1, double lon2, double lat2);

// Reads a GPX file as a stream into new elements appended to `elementos` (the caller owns them): one
// waypoint list (element type 3) for the file's "wpt" items, each waypoint moved from WGS 84 to the
// current datum as its item ends. A KMZ name answers false with no text; a file with nothing usable
// gives "QuorvGPS could not read any usefull data from " and the name.
QUORV_API bool Read_XML_Elements(TXMLDocument& documento, TStringNomFitx const& nombre,
                                 VectorP<TElementoGPS>& elementos, DString& error, TMonitorProc* monitor);
