#pragma once

// The GPX document pieces that every GPX writer shares, and the common loader of the exchange files
// (GPX, TCX, KML) into engine elements.

#include <cstdint>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/vectores.h"
#include "engine/elements/elemento_gps.h"

class TBaliza;
class TBalizas;
class TElementoGPS;
class TItemXML;
class TMonitorProc;
class TPuntoCoord;
class TPuntoGrados;
class TPuntVol;
class TRuta;
class TVolGPS;
class TXMLDocument;

// A UTC time (seconds since 1970) as YYYY-MM-DDTHH:MM:SSZ, the fraction of the seconds dropped.
QUORV_API DString GPX_Time_Text(double segundos);
// Year, month, day, hour, minute and second separated by "T", "Z", ":" and "-", a fraction of the
// seconds dropped. A time-zone offset after the seconds ("+hh:mm", "-hh:mm", "+hhmm", "+hh") is
// taken off to give UTC; "Z" or no suffix is UTC. Two-digit years below 51 are 20xx, others 19xx.
// False for fewer than six fields, a month outside 1 to 12, a day outside 1 to 31, an hour above 23,
// a minute or second above 59, or an offset above 14 hours or with minutes above 59.
QUORV_API bool GPX_Parse_Time(char const* texto, double& segundos);
// The "gpx" root's namespace, creator, version and schema attributes.
QUORV_API void GPX_Root_Attributes(TItemXML& raiz);
// A "metadata" item with the link of the maker, the time of writing and the WGS 84 bounds.
QUORV_API void GPX_Metadata(TItemXML& raiz, double segundos, double lon1, double lat1, double lon2, double lat2);
// Whether the GPX file holds tracks (kind 0, "<trk"), routes (1, "<rte") or waypoints (3, "<wpt");
// false for any other kind and for a file that does not open. A text split by the boundary of two
// read chunks is found.
QUORV_API bool GPX_File_Contains(TStringNomFitx const& nombre, int32_t tipo);

// The state of one load of an exchange file, handed to the reader's three callbacks.
class QUORV_API TElementosGPSLoading {
 public:
  // The course point of a TCX or CRS file being read; the TCX mode fills it.
  class TGarminCoursePoint;

  static constexpr int32_t kModoGPX = 0;
  static constexpr int32_t kModoTCX = 2;
  // The position-seen flags of the current point.
  static constexpr uint8_t kVistaLat = 1;
  static constexpr uint8_t kVistaLon = 2;

  explicit TElementosGPSLoading(VectorP<TElementoGPS>& lista) : elementos(&lista) {}

  int32_t modo = kModoGPX;
  // The list the new elements are appended to; the caller owns them.
  VectorP<TElementoGPS>* elementos;
  // The one waypoint list of the file's "wpt" items, made at the first.
  TBalizas* balizas = nullptr;
  // The element whose items are being read: a track or a route, and its point or waypoint.
  TVolGPS* track = nullptr;
  TRuta* ruta = nullptr;
  TPuntVol* punto = nullptr;
  TBaliza* baliza = nullptr;
  // A "trkseg" came after points of the track: the next point opens a segment.
  bool nuevo_tramo = false;
  uint8_t vistas = 0;
  // The point's "lat" and "lon" as read, set on the point only when both were seen.
  int32_t lat = 0;
  int32_t lon = 0;
  // The point's "cmt" and "sym", its kind-3 attachment when either is not empty.
  DString comentario;
  DString simbolo;
  TGarminCoursePoint* punto_curso = nullptr;
};

// The course point of a TCX or CRS file while it is read: the track point at its time (-1 for none),
// its name and type; the track it belongs to is its parent.
class QUORV_API TElementosGPSLoading::TGarminCoursePoint : public TElementoGPS {
 public:
  explicit TGarminCoursePoint(TElementoGPS* track) : TElementoGPS(TipoObj_Generico, track) {}
  // "Time" (the index of the track point at that time, none outside the track), "Name", "PointType"
  // (0, "Generic", for an unknown type). False for other children.
  bool Read_Child(TItemXML const& item);
  // The track point at the index gets the icon of the type in "garmin_edge.zip" with the name as its
  // text; then the course point is empty again.
  void Attach();

  DString nombre;
  int32_t tipo = 0;
  int32_t indice = -1;
};

// The reader's callbacks: an element start answers the object that takes the element's children
// (null for none), a complete child or attribute goes to that object, and an element end closes it.
QUORV_API void* XML_Element_Start(void* usuario, void* padre, char const* nombre);
QUORV_API void XML_Element_Text(void* usuario, void* handle, TItemXML& item);
QUORV_API void XML_Element_End(void* usuario, void* handle);

// Reads an exchange file into new elements appended to `elementos` (the caller owns them): GPX as a
// stream into tracks ("trk"), routes ("rte") and one waypoint list ("wpt"), positions moved from WGS
// 84 to the current datum. TCX and CRS names read in the TCX mode: each "Activity" or "Course" a
// track, its laps segments, its course points icons of the points at their times. KML is read as a
// whole tree (KML_Read_Document; `sigue_enlaces` follows its network link), never post-processed, and
// a document without placemarks reads into nothing; KMZ answers "Unknown file format: " and the name. A file with nothing usable gives "QuorvGPS could not read any usefull
// data from " and the name. With `post_proceso`, waypoints that repeat the one route's points leave
// the one waypoint list, and a list whose waypoints all lie near the one track become its points'
// icons; an emptied list goes.
QUORV_API bool Read_XML_Elements(TXMLDocument& documento, TStringNomFitx const& nombre,
                                 VectorP<TElementoGPS>& elementos, DString& error, TMonitorProc* monitor,
                                 bool post_proceso = false, bool sigue_enlaces = true);
// Writes the elements to an exchange file by its extension: KML through KML_Write; every other
// extension answers "Unknown file format saving tracks: " and the name.
QUORV_API bool Write_XML_Elements(VectorP<TElementoGPS>& elementos, TStringNomFitx const& nombre, DString& error);

// ---- KML ----

// A network link's fetch: the URL's body into the file, false with the fetch's text.
using TDescargaEnlaceKML = bool (*)(char const* url, char const* fichero, DString& error);
// Tests serve linked files themselves; null restores the HTTP client.
QUORV_API void Set_KML_Link_Fetcher(TDescargaEnlaceKML descarga);

// A parsed KML document: its first "Document" (else the root) read as a container named by the file.
// With `sigue_enlaces`, a Document's first NetworkLink with a Link and an href is fetched and its
// document read instead of the rest, one level deep (a link in the fetched document is not followed).
QUORV_API bool KML_Read_Document(TItemXML const& raiz, TStringNomFitx const& nombre, VectorP<TElementoGPS>& elementos,
                                 DString& error, TMonitorProc* monitor, bool sigue_enlaces = true);
// Only "http://" and "https://" hrefs without blanks or control characters are fetched ("KML network
// link refused: " and the href otherwise); the download lives in a private temporary folder that goes
// after the read. A failed fetch gives its text, ": " and the href. The fetched document's lists are
// named by `nombre`.
QUORV_API bool KML_Read_NetworkLink(char const* href, TStringNomFitx const& nombre, VectorP<TElementoGPS>& elementos,
                                    DString& error, TMonitorProc* monitor);
// The container's tracks in placemark order, then its waypoint list (named `nombre`, only when not
// empty), then its Folders depth first, each list named by the Folder's last "name". Imported elements
// carry kFlagVacio. A placemark that fails fails the read; what was appended stays.
QUORV_API bool KML_Read_Container(TItemXML const& contenedor, VectorP<TElementoGPS>& elementos, DString const& nombre,
                                  DString& error);
// A track for a placemark with lines (LineString, Polygon outer rings, MultiGeometry LineStrings, each
// part after the first a new segment; the LineStyle colour without its alpha byte), else a waypoint
// for a readable Point, else neither. The name and "description" go to either.
QUORV_API bool KML_Read_Placemark(TItemXML const& placemark, TBaliza*& baliza, TVolGPS*& track, DString& error);
// Tuples at blanks, CR and LF, values at commas: longitude, latitude and an optional altitude (none
// without it). A tuple of fewer than two values, or a value that is no decimal number, gives
// "Error in <coordinates> tag".
QUORV_API bool KML_Read_Coordinates(char const* texto, std::vector<TPuntoGrados>& puntos, DString& error);
// The Document of the elements: waypoint lists and routes as Folders, tracks as line placemarks.
QUORV_API bool KML_Write(VectorP<TElementoGPS>& elementos, TStringNomFitx const& nombre, DString& error);
QUORV_API void KML_Write_Waypoint(TItemXML& padre, TBaliza const& baliza);
// WGS 84 longitude and latitude with fifteen decimals, then the altitude in whole metres when known.
QUORV_API void KML_Coordinate_Text(TPuntoCoord const& posicion, DString& texto);
// The colour word with alpha FF, lower-case hexadecimal (KML's alpha, blue, green, red).
QUORV_API DString KML_Color_Text(uint32_t color);
