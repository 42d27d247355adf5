// GPX root, metadata and time texts, and the streaming loader of GPX files.

#include "engine/tracks/gpx_kml.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/base/item_xml.h"
#include "engine/base/temps.h"
#include "engine/base/xml_document.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/base/color_ig.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/fichero_zkv_base.h"
#include "engine/elements/balizas_ficheros.h"
#include "engine/elements/contenedor.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/geo/datum.h"
#include "engine/tracks/punt_vol.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/simbolos_garmin.h"
#include "engine/tracks/vol_gps.h"

namespace {

constexpr char kNamespaceGPX[] = "http://www.topografix.com/GPX/1/1";
constexpr char kEsquemaGPX[] = "http://www.topografix.com/GPX/1/1/gpx.xsd";
constexpr char kNamespaceXSI[] = "http://www.w3.org/2001/XMLSchema-instance";

// The degrees with six decimals, cut toward zero as the other GPX writers do.
DString Seis_Decimales(double grados) {
  char texto[48];
  // The cut goes through an integer: 41.3874569 becomes 41.387456, and -0.0000004 becomes 0.000000
  // without a minus sign.
  double const cortado = static_cast<double>(static_cast<long long>(grados * 1e6)) / 1e6;
  std::snprintf(texto, sizeof(texto), "%.6f", cortado);
  return DString(texto);
}

}  // namespace

DString GPX_Time_Text(double segundos) {
  TTemps t;
  t.Set_Unix_Seconds(segundos);
  char texto[48];
  // The fraction of a second is dropped, so 0.9 gives 1970-01-01T00:00:00Z.
  std::snprintf(texto, sizeof(texto), "%04d-%02d-%02dT%02d:%02d:%02dZ", t.year, t.month, t.day, t.hour, t.minute,
                static_cast<int>(t.seconds));
  return DString(texto);
}

namespace {

// The minus sign counts as a separator, so the fields of a date are read without a sign; a
// negative zone offset is therefore left for the code after the seconds.
bool Es_Separador_Tiempo(char c) { return c == 'T' || c == 'Z' || c == ':' || c == '-'; }

bool Digito(char c) { return c >= '0' && c <= '9'; }

// The offset of a time-zone suffix in seconds east of UTC: "+hh:mm", "-hh:mm", "+hhmm" or "+hh"
// (either sign), nothing after it. False for another form, above 14 hours or minutes above 59.
bool Desfase_Zona(char const* p, int& segundos) {
  int const signo = *p == '-' ? -1 : 1;
  ++p;
  // The closing zero is not a digit, so a text that is too short fails here before anything past
  // its end is read.
  if (!Digito(p[0]) || !Digito(p[1])) return false;
  int const horas = (p[0] - '0') * 10 + (p[1] - '0');
  p += 2;
  int minutos = 0;
  if (*p == ':') ++p;
  if (*p != '\0') {
    if (!Digito(p[0]) || !Digito(p[1]) || p[2] != '\0') return false;
    minutos = (p[0] - '0') * 10 + (p[1] - '0');
  }
  // The limit applies to hours and minutes together: "+14:00" passes and "+14:01" does not.
  if (minutos > 59 || horas * 60 + minutos > 14 * 60) return false;
  // "-05:30" gives -19800 and "+02:00" gives 7200.
  segundos = signo * (horas * 3600 + minutos * 60);
  return true;
}

}  // namespace

// Reads six numbers in the order year, month, day, hour, minute, second, then an optional offset.
// All six must be there: a date alone, or a time without seconds, answers false. The output is
// written just on success, so callers can keep their earlier value.
bool GPX_Parse_Time(char const* texto, double& segundos) {
  if (texto == nullptr) return false;
  int v[6] = {0, 0, 0, 0, 0, 0};
  char const* p = texto;
  for (int i = 0; i < 6; ++i) {
    while (*p != '\0' && Es_Separador_Tiempo(*p)) ++p;
    if (*p == '\0') return false;
    if (i < 5) {
      // The leading number of the word; what follows it in the word is ignored.
      long const n = std::strtol(p, nullptr, 10);
      // Clamped before the narrowing to int, which could not hold every long.
      v[i] = n > 100000 ? 100000 : (n < -100000 ? -100000 : static_cast<int>(n));
      while (*p != '\0' && !Es_Separador_Tiempo(*p)) ++p;
      continue;
    }
    // The seconds: their digits, a fraction that is dropped, then the suffix as it stands.
    long segundo = 0;
    while (Digito(*p)) {
      // Stops growing at three digits, so a long run of digits cannot overflow and still fails the
      // range test below.
      if (segundo < 100) segundo = segundo * 10 + (*p - '0');
      ++p;
    }
    v[5] = static_cast<int>(segundo);
    if (*p == '.' || *p == ',') {
      ++p;
      while (Digito(*p)) ++p;
    }
  }
  int desfase = 0;
  // A signed suffix must be an offset; "Z" and anything else are UTC, as before offsets were read.
  if ((*p == '+' || *p == '-') && !Desfase_Zona(p, desfase)) return false;
  if (v[2] < 1 || v[2] > 31 || v[1] < 1 || v[1] > 12) return false;
  // Two-digit years: 0 to 50 become 2000 to 2050, and 51 to 99 become 1951 to 1999.
  if (v[0] >= 0 && v[0] < 100) v[0] += v[0] < 51 ? 2000 : 1900;
  // A leap second written as 60 is refused, and the caller then leaves the time unset.
  if (v[3] < 0 || v[3] > 23 || v[4] < 0 || v[4] > 59 || v[5] < 0 || v[5] > 59) return false;
  // An offset east of UTC is ahead of it, so it is subtracted: 10:20:30+02:00 becomes 08:20:30
  // UTC.
  segundos = TTemps(v[0], v[1], v[2], v[3], v[4], v[5]).Unix_Seconds() - desfase;
  return true;
}

void GPX_Root_Attributes(TItemXML& raiz) {
  raiz.Add_Child("xmlns", kNamespaceGPX, true);
  raiz.Add_Child("creator", "QuorvGPS", true);
  raiz.Add_Child("version", "1.1", true);
  raiz.Add_Child("xmlns:xsi", kNamespaceXSI, true);
  // The attribute's value is a pair: the namespace, a blank and the place of its schema.
  DString esquema(kNamespaceGPX);
  esquema += ' ';
  esquema += kEsquemaGPX;
  raiz.Add_Child("xsi:schemaLocation", esquema.c_str(), true);
}

// Any two opposite corners will do, since each bound is chosen by comparing them. The order link,
// time, bounds is the one the GPX 1.1 schema demands.
void GPX_Metadata(TItemXML& raiz, double segundos, double lon1, double lat1, double lon2, double lat2) {
  TItemXML* metadata = raiz.New_Child("metadata");
  metadata->atributo = false;
  TItemXML* link = metadata->New_Child("link");
  link->atributo = false;
  link->Add_Child("href", "https://www.quorvgps.com", true);
  link->Add_Child("text", "QuorvGPS", false);
  metadata->Add_Child("time", GPX_Time_Text(segundos).c_str(), false);
  TItemXML* bounds = metadata->New_Child("bounds");
  bounds->atributo = false;
  bounds->Add_Child("maxlat", Seis_Decimales(lat2 > lat1 ? lat2 : lat1).c_str(), true);
  bounds->Add_Child("maxlon", Seis_Decimales(lon2 > lon1 ? lon2 : lon1).c_str(), true);
  bounds->Add_Child("minlat", Seis_Decimales(lat2 > lat1 ? lat1 : lat2).c_str(), true);
  bounds->Add_Child("minlon", Seis_Decimales(lon2 > lon1 ? lon1 : lon2).c_str(), true);
}

// ---- The loader ----

namespace {

constexpr char const* kSinDatos = "QuorvGPS could not read any usefull data from ";
constexpr char const* kFormatoDesconocido = "Unknown file format: ";
constexpr char const* kFormatoDesconocidoGuardado = "Unknown file format saving tracks: ";

// The user pointer must have been stored as a TElementosGPSLoading, as Read_XML_Elements does,
// because the cast cannot check it.
TElementosGPSLoading& Carga(void* usuario) { return *static_cast<TElementosGPSLoading*>(usuario); }

// Degrees of a text that is a number within the limit, else false.
bool Grados(char const* texto, double limite, double& grados) {
  if (texto == nullptr) return false;
  char* fin = nullptr;
  double const v = std::strtod(texto, &fin);
  if (fin == texto) return false;
  while (*fin == ' ' || *fin == '\t' || *fin == '\r' || *fin == '\n') ++fin;
  // Blanks may follow the number but nothing else, so "12.5" with a line end passes and "12.5m"
  // fails. NaN needs the finite test, as it would pass the comparison with the limit.
  if (*fin != '\0' || !std::isfinite(v) || std::fabs(v) > limite) return false;
  grados = v;
  return true;
}

// A waypoint (of the list or of a route) that has no position it can hold goes; the others move to
// the current datum, once.
void Cierra_Baliza(TElementosGPSLoading& carga) {
  TBaliza* b = carga.baliza;
  // Cleared before anything else, so a second close of the same waypoint finds nothing to do. That
  // matters for the datum change, which must not be applied twice.
  carga.baliza = nullptr;
  if (b == nullptr) return;
  if (b->posicion.Rellenado()) {
    b->posicion.Change_Datum(0, -1);
    return;
  }
  auto* lista = static_cast<TBalizasBase*>(b->padre);
  int32_t const i = lista != nullptr ? lista->Find_Waypoint(b) : -1;
  if (i >= 0) lista->balizas.Remove_At(i, true, true);
}

TBaliza* Nueva_Baliza(TBalizasBase& lista) {
  auto* b = new TBaliza(&lista);
  // A refused waypoint is deleted here. The null then becomes the element's handle, and its
  // children are ignored.
  if (lista.Insert_Waypoint(b, -1, false) < 0) {
    delete b;
    return nullptr;
  }
  return b;
}

void Cierra_Punto(TElementosGPSLoading& carga) {
  TPuntVol* p = carga.punto;
  carga.punto = nullptr;
  if (p == nullptr) return;
  // Both halves must have been read for this point; one alone gives no position. The point stays
  // in the track either way, with its time and altitude. The degrees go in as WGS 84, and
  // Cierra_Track moves the whole track to the current datum.
  if ((carga.vistas & TElementosGPSLoading::kVistaLat) != 0 && (carga.vistas & TElementosGPSLoading::kVistaLon) != 0) {
    p->posicion.Set_Raw(carga.lon, carga.lat);
    p->flags |= TPuntVol::kPosicionValida;
  } else {
    p->posicion.lat = TPuntoCoord::kLatNoRellenado;
    p->flags &= static_cast<uint8_t>(~TPuntVol::kPosicionValida);
  }
  // The icon waits for the end of the point because the comment and the symbol arrive as separate
  // children, in whichever order the file has them.
  if (!carga.comentario.IsEmpty() || !carga.simbolo.IsEmpty()) {
    p->Set_Icon(carga.simbolo.c_str(), carga.comentario.c_str(), carga.track);
  }
}

void Cierra_Track(TElementosGPSLoading& carga) {
  TVolGPS* t = carga.track;
  // A point still open is finished while carga.track is set, since its icon needs the track.
  Cierra_Punto(carga);
  carga.track = nullptr;
  carga.nuevo_tramo = false;
  if (t == nullptr) return;
  // In WGS 84 itself there is nothing to move, and the statistics pass of the move is saved.
  if (Datums_Engine().Current_Index() != 0) t->Cambia_Datums_Todo(0, -1);
  // A course point still pending is attached before the attachments are counted and the track is
  // recalculated.
  if (carga.punto_curso != nullptr && carga.punto_curso->GetPadre() == t) carga.punto_curso->Attach();
  t->Drop_Attachments_If_Many();
  t->recalcular = true;
  t->Recalculate(true);
}

void Cierra_Ruta(TElementosGPSLoading& carga) {
  Cierra_Baliza(carga);
  // Each route point moved to the current datum as it ended, so the route has nothing left to move.
  carga.ruta = nullptr;
}

// Ends the element whose handle this is: a point, a waypoint (of the list or of the route), a route
// or a track.
void Cierra(TElementosGPSLoading& carga, void* handle) {
  // Needed because the pointers compared below are null while nothing is open, and a null handle
  // would match them.
  if (handle == nullptr) return;
  if (carga.punto_curso != nullptr && handle == carga.punto_curso) {
    carga.punto_curso->Attach();
    return;
  }
  if (handle == carga.punto) {
    Cierra_Punto(carga);
  } else if (handle == carga.baliza) {
    Cierra_Baliza(carga);
  } else if (handle == carga.track) {
    Cierra_Track(carga);
  } else if (handle == carga.ruta) {
    Cierra_Ruta(carga);
  }
}

// A new point of the current track, opening a segment when one is pending.
TPuntVol* Nuevo_Punto(TElementosGPSLoading& carga) {
  auto* p = new TPuntVol();
  // The break is stored on the first point of the new segment: it carries the segment's data and
  // colour and loses its joined flag. The very first segment of a track raises no break, as the
  // track has no points then.
  if (carga.nuevo_tramo) {
    p->tramo = new TDatosTramoTrack;
    p->tramo->color = static_cast<int32_t>(TColoresIG::Siguiente_Color_Predeterminado_NoW().color);
    p->flags &= static_cast<uint8_t>(~TPuntVol::kUnido);
    carga.nuevo_tramo = false;
  }
  carga.track->Add_Point(p, -1, false);
  carga.punto = p;
  // These values live in the loader, not in the point. Without the reset a point lacking a
  // latitude, comment or symbol would take that of the one before.
  carga.vistas = 0;
  carga.comentario = "";
  carga.simbolo = "";
  return p;
}

// Makes the object for an opening element and returns its address as the handle that the later
// text and end calls bring back. Null means the element has no object of its own, and unless it is
// read as a child of an open one it is passed over.
void* Abre_GPX(TElementosGPSLoading& carga, char const* nombre) {
  DString const n(nombre);
  if (n.Strcmp("trkpt") == 0) {
    // A track point needs an open track and no point already open, so a nested or stray one is
    // ignored.
    if (carga.track == nullptr || carga.punto != nullptr) return nullptr;
    return Nuevo_Punto(carga);
  }
  if (n.Strcmp("trkseg") == 0) {
    // Just raises a flag, so empty segments leave no trace: several in a row still give a single
    // break at the next point.
    if (carga.track != nullptr && carga.track->puntos.Count() > 0) carga.nuevo_tramo = true;
    return nullptr;
  }
  if (n.Strcmp("rtept") == 0) {
    if (carga.ruta == nullptr || carga.baliza != nullptr) return nullptr;
    carga.baliza = Nueva_Baliza(*carga.ruta);
    return carga.baliza;
  }
  if (n.Strcmp("wpt") == 0) {
    if (carga.baliza != nullptr) return nullptr;
    // The list is made at the first waypoint and shared by the later ones, so a file without
    // waypoints adds no empty list.
    if (carga.balizas == nullptr) {
      carga.balizas = new TBalizas(nullptr, TBalizas::kSinNombreDefecto);
      carga.elementos->Insert(carga.balizas);
    }
    carga.baliza = Nueva_Baliza(*carga.balizas);
    return carga.baliza;
  }
  if (n.Strcmp("trk") == 0) {
    if (carga.track != nullptr || carga.ruta != nullptr) return nullptr;
    carga.track = new TVolGPS(nullptr);
    carga.track->nom = "";
    carga.nuevo_tramo = false;
    // Inserted as soon as it opens, so a reading that stops inside the track still hands over what
    // was read.
    carga.elementos->Insert(carga.track);
    return carga.track;
  }
  if (n.Strcmp("rte") == 0) {
    if (carga.track != nullptr || carga.ruta != nullptr) return nullptr;
    carga.ruta = new TRuta(nullptr);
    carga.elementos->Insert(carga.ruta);
    return carga.ruta;
  }
  return nullptr;
}

// Activities and courses become tracks; laps open segments; elements outside an activity or course,
// and every other element, make nothing.
void* Abre_TCX(TElementosGPSLoading& carga, char const* nombre) {
  DString const n(nombre);
  if (n.Strcmp("Activity") == 0 || n.Strcmp("Course") == 0) {
    if (carga.track != nullptr) return nullptr;
    carga.track = new TVolGPS(nullptr);
    carga.track->nom = "";
    carga.nuevo_tramo = false;
    carga.elementos->Insert(carga.track);
    return carga.track;
  }
  if (carga.track == nullptr) return nullptr;
  if (n.Strcmp("Lap") == 0) {
    carga.nuevo_tramo = carga.track->puntos.Count() > 0;
    return nullptr;
  }
  if (n.Strcmp("Trackpoint") == 0) {
    if (carga.punto != nullptr) return nullptr;
    return Nuevo_Punto(carga);
  }
  if (n.Strcmp("CoursePoint") == 0) {
    if (carga.punto != nullptr || carga.punto_curso == nullptr) return nullptr;
    // One object serves all the course points in turn: the previous one is attached to its track
    // before the object is given to the current track.
    carga.punto_curso->Attach();
    carga.punto_curso->SetPadre(carga.track);
    return carga.punto_curso;
  }
  return nullptr;
}

// One waypoint list and one route: the waypoints that repeat route points (name and position) leave
// the list. One waypoint list and one track: when every waypoint lies near the track they become icons
// of its nearest points. An emptied list goes.
void Post_Proceso(VectorP<TElementoGPS>& elementos) {
  TBalizas* lista = nullptr;
  TRuta* ruta = nullptr;
  TVolGPS* track = nullptr;
  int32_t listas = 0, rutas = 0, tracks = 0;
  for (int32_t i = 0; i < elementos.Count(); ++i) {
    if (!elementos.Exists(i)) continue;
    TElementoGPS& e = elementos[i];
    if (e.Tipo_Obj() == TipoObj_Balizas) {
      lista = static_cast<TBalizas*>(&e);
      ++listas;
    } else if (e.Tipo_Obj() == TipoObj_Ruta) {
      ruta = static_cast<TRuta*>(&e);
      ++rutas;
    } else if (e.Tipo_Obj() == TipoObj_Track) {
      track = static_cast<TVolGPS*>(&e);
      ++tracks;
    }
  }
  // With no waypoint list, or with several, it is not clear what to match, and the elements stay
  // as they were read.
  if (listas != 1) return;
  if (rutas == 1) {
    for (int32_t i = 0; i < lista->Numero(); ++i) {
      if (!lista->Existe(i)) continue;
      TBaliza const& b = lista->Waypoint(i);
      for (int32_t k = 0; k < ruta->Numero(); ++k) {
        if (!ruta->Existe(k)) continue;
        TBaliza const& r = ruta->Waypoint(k);
        // Exact comparison works because both positions went through the same conversion and datum
        // change, so equal texts give equal units.
        if (r.nom.Strcmp(b.nom.c_str()) == 0 && r.posicion.lon == b.posicion.lon && r.posicion.lat == b.posicion.lat) {
          lista->balizas.Remove_At(i, true, true);
          // The next waypoint has moved into the freed place, so the index steps back to test it
          // too. The inner loop must end here, as b no longer stands in the list.
          --i;
          break;
        }
      }
    }
  }
  lista->Compact();
  if (tracks == 1 && lista->Numero() > 0 && track->Waypoints_Near_Track(*lista)) {
    DString error;
    track->Inserta_Hijo(*lista, PosInsertaHijo_Normal, error);
    track->Recalculate(true);
  }
  lista->Compact();
  if (lista->Numero() == 0) {
    // Asked before the removal: an owning container deletes the list itself, while for the other
    // kind it has to be deleted here, once it is out of the container.
    bool const propia = elementos.Owns();
    elementos.Delete_At(elementos.Find(lista));
    if (!propia) delete lista;
  }
}

}  // namespace

// The parent handle is not needed, since the loader itself remembers which track, route and point
// are open.
void* XML_Element_Start(void* usuario, void* /*padre*/, char const* nombre) {
  TElementosGPSLoading& carga = Carga(usuario);
  if (carga.modo == TElementosGPSLoading::kModoGPX) return Abre_GPX(carga, nombre);
  if (carga.modo == TElementosGPSLoading::kModoTCX) return Abre_TCX(carga, nombre);
  return nullptr;
}

void XML_Element_Text(void* usuario, void* handle, TItemXML& item) {
  TElementosGPSLoading& carga = Carga(usuario);
  // A child with a handle of its own (a point directly in its track, a route point) is complete.
  if (item.handle != nullptr) {
    // The end callback may name the same element again; that does no harm, because closing clears
    // the pointer it is matched against.
    Cierra(carga, item.handle);
    return;
  }
  // No handle means the parent made no object, so there is nobody to take this child.
  if (handle == nullptr) return;
  if (carga.modo == TElementosGPSLoading::kModoTCX) {
    // A track reads nothing of its own in this mode.
    if (handle == carga.punto) {
      carga.punto->Lee_GPX_Child(item, carga);
    } else if (carga.punto_curso != nullptr && handle == carga.punto_curso) {
      carga.punto_curso->Read_Child(item);
    }
    return;
  }
  if (carga.modo != TElementosGPSLoading::kModoGPX) return;
  if (handle == carga.punto) {
    carga.punto->Lee_GPX_Child(item, carga);
  } else if (handle == carga.baliza) {
    int32_t encontrados = 0;
    bool descender = true;
    // The two extra arguments are demanded by the call; their results are not used here.
    carga.baliza->Set_From_GPX_Child(item, encontrados, descender);
  } else if (handle == carga.track) {
    carga.track->Set_Meta_From_Key(item, false);
  } else if (handle == carga.ruta) {
    carga.ruta->Name_From_Tag(item.nombre.c_str(), item.valor.c_str());
  }
}

void XML_Element_End(void* usuario, void* handle) { Cierra(Carga(usuario), handle); }

namespace {

// A "Trackpoint" child: the position only when both its degrees read.
bool Lee_Hijo_TCX(TPuntVol& p, TItemXML const& item, TElementosGPSLoading& carga) {
  DString const& valor = item.valor;
  if (item == "Time") {
    double segundos = 0;
    if (GPX_Parse_Time(valor.c_str(), segundos)) p.tiempo = segundos;
  } else if (item == "Position") {
    TItemXML const* lat = item.Find("LatitudeDegrees");
    TItemXML const* lon = item.Find("LongitudeDegrees");
    double g_lat = 0;
    double g_lon = 0;
    if (lat != nullptr && lon != nullptr && Grados(lat->valor.c_str(), 90.0, g_lat) &&
        Grados(lon->valor.c_str(), 180.0, g_lon)) {
      // Kept in the loader until the point ends, when Cierra_Punto stores the position and marks
      // it valid.
      carga.lat = static_cast<int32_t>(g_lat * TPuntoCoord::kUnidadesPorGrado);
      carga.lon = static_cast<int32_t>(g_lon * TPuntoCoord::kUnidadesPorGrado);
      carga.vistas |= TElementosGPSLoading::kVistaLat | TElementosGPSLoading::kVistaLon;
    }
  } else if (item == "AltitudeMeters") {
    double altitud = 0;
    if (Grados(valor.c_str(), 1e7, altitud)) p.Set_Altitude(static_cast<float>(altitud), TPuntoCoord::kSinAltitud);
  } else if (item == "DistanceMeters") {
    double d = 0;
    // The statistics pass at the track's end puts the computed distance in its place.
    if (Grados(valor.c_str(), 1e12, d)) p.distancia = static_cast<float>(d);
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool TElementosGPSLoading::TGarminCoursePoint::Read_Child(TItemXML const& item) {
  if (item == "Time") {
    double segundos = 0;
    auto* track = padre != nullptr && padre->Tipo_Obj() == TipoObj_Track ? static_cast<TVolGPS*>(padre) : nullptr;
    // Reset first, so a time that cannot be read leaves the course point without a place instead
    // of with an earlier index.
    indice = -1;
    if (track != nullptr && GPX_Parse_Time(item.valor.c_str(), segundos)) {
      // Looks among the points read so far, so the track's points have to come before its course
      // points.
      indice = track->Index_At_Time(TTemps64_UTC(segundos), false);
    }
  } else if (item == "Name") {
    nombre = item.valor;
  } else if (item == "PointType") {
    tipo = Course_Point_Type_Id(item.valor.c_str());
  } else {
    return false;
  }
  return true;
}

void TElementosGPSLoading::TGarminCoursePoint::Attach() {
  auto* track = padre != nullptr && padre->Tipo_Obj() == TipoObj_Track ? static_cast<TVolGPS*>(padre) : nullptr;
  // The index was found when the time was read, so it is checked again before use. A course point
  // without a usable time has -1 and is dropped.
  if (track != nullptr && indice >= 0 && indice < track->puntos.Count() && track->puntos.Exists(indice)) {
    char simbolo[16];
    // The symbol's name is the type number as text: type 3 gives "3".
    std::snprintf(simbolo, sizeof simbolo, "%d", static_cast<int>(tipo));
    track->puntos[indice].Set_Icon_Symbol(simbolo, nombre.c_str(), "garmin_edge.zip", track);
  }
  // Emptied whether or not it was attached, so the next course point starts clean and a repeated
  // call does nothing.
  indice = -1;
  nombre = "";
  tipo = 0;
}

bool TPuntVol::Lee_GPX_Child(TItemXML const& item, TElementosGPSLoading& carga) {
  if (carga.modo == TElementosGPSLoading::kModoTCX) return Lee_Hijo_TCX(*this, item, carga);
  if (carga.modo != TElementosGPSLoading::kModoGPX) return false;
  DString const& valor = item.valor;
  if (item == "lat" || item == "lon") {
    bool const es_lat = item == "lat";
    double grados = 0;
    // True because the child was recognised, although its value is unusable. The missing mark in
    // vistas later leaves the point without a position.
    if (!Grados(valor.c_str(), es_lat ? 90.0 : 180.0, grados)) return true;
    int32_t const palabra = static_cast<int32_t>(grados * TPuntoCoord::kUnidadesPorGrado);
    if (es_lat) {
      carga.lat = palabra;
      carga.vistas |= TElementosGPSLoading::kVistaLat;
    } else {
      carga.lon = palabra;
      carga.vistas |= TElementosGPSLoading::kVistaLon;
    }
  } else if (item == "ele") {
    double altitud = 0;
    if (Grados(valor.c_str(), 1e7, altitud)) Set_Altitude(static_cast<float>(altitud), TPuntoCoord::kSinAltitud);
  } else if (item == "time") {
    double segundos = 0;
    if (GPX_Parse_Time(valor.c_str(), segundos)) tiempo = segundos;
  } else if (item == "sat") {
    double s = 0;
    // Decimals are cut, so 7.9 gives 7. An unreadable, negative or too large count becomes -1,
    // which Pon_Punto leaves out when writing.
    satelites = static_cast<int8_t>(Grados(valor.c_str(), 127.0, s) && s >= 0 ? static_cast<int>(s) : -1);
  } else if (item == "cmt") {
    carga.comentario = valor;
  } else if (item == "sym") {
    carga.simbolo = valor;
  } else {
    return false;
  }
  return true;
}

// KML is read into a whole tree and converted afterwards, while the other formats are streamed:
// the callbacks build elements as the tags go by. On failure the container may already hold some
// elements, and the caller has to dispose of them, as TVolGPS::Lee_XML does.
bool Read_XML_Elements(TXMLDocument& documento, TStringNomFitx const& nombre, VectorP<TElementoGPS>& elementos,
                       DString& error, TMonitorProc* monitor, bool post_proceso, bool sigue_enlaces) {
  // KMZ, KML's packed form, is not read.
  if (nombre.es_extension("KMZ")) {
    error = kFormatoDesconocido;
    error += nombre.c_str();
    return false;
  }
  if (nombre.es_extension("KML")) {
    TItemXML arbol;
    if (!documento.Read_File(nombre, arbol, error, monitor)) return false;
    return KML_Read_Document(arbol, nombre, elementos, error, monitor, sigue_enlaces);
  }
  // The container may arrive with elements in it, so success is judged by what this reading adds.
  int32_t const antes = elementos.Count();
  TElementosGPSLoading carga(elementos);
  TElementosGPSLoading::TGarminCoursePoint punto_curso(nullptr);
  if (nombre.es_extension("TCX") || nombre.es_extension("CRS")) {
    carga.modo = TElementosGPSLoading::kModoTCX;
    carga.punto_curso = &punto_curso;
  }
  // The document keeps a pointer to a local object, hence the cleanup on both ways out below: the
  // document can outlive this call, and a later reading must not reach a loader that is gone.
  documento.usuario = &carga;
  documento.callback_open = XML_Element_Start;
  documento.callback_child = XML_Element_Text;
  documento.callback_end = XML_Element_End;
  TItemXML raiz;
  bool ok = false;
  try {
    ok = documento.Read_File(nombre, raiz, error, monitor);
  } catch (...) {
    documento.callback_open = nullptr;
    documento.callback_child = nullptr;
    documento.callback_end = nullptr;
    documento.usuario = nullptr;
    throw;
  }
  documento.callback_open = nullptr;
  documento.callback_child = nullptr;
  documento.callback_end = nullptr;
  documento.usuario = nullptr;
  // An element the reading stopped inside is still closed, so it holds what it was given.
  if (carga.track != nullptr) Cierra_Track(carga);
  // Closing the route also ends its open point. The call after it then serves a waypoint of the
  // list, or finds nothing left.
  if (carga.ruta != nullptr) Cierra_Ruta(carga);
  Cierra_Baliza(carga);
  if (!ok) return false;
  if (elementos.Count() == antes) {
    error = kSinDatos;
    error += nombre.c_str();
    return false;
  }
  // Works on the whole container, including elements that were there before this reading.
  if (post_proceso) Post_Proceso(elementos);
  return true;
}

// A GPX name is refused here as well, because TVolGPS::Guarda_XML writes that format itself and
// does not come this way.
bool Write_XML_Elements(VectorP<TElementoGPS>& elementos, TStringNomFitx const& nombre, DString& error) {
  if (nombre.es_extension("KML")) return KML_Write(elementos, nombre, error);
  // KMZ, TCX and CRS are never written.
  error = kFormatoDesconocidoGuardado;
  error += nombre.c_str();
  return false;
}

// A plain byte search without parsing, so a tag inside an XML comment counts too. The texts are
// prefixes: "<trk" is also found in "<trkpt". False for other types and for a file that cannot be
// opened.
bool GPX_File_Contains(TStringNomFitx const& nombre, int32_t tipo) {
  char const* buscado = tipo == 0 ? "<trk" : tipo == 1 ? "<rte" : tipo == 3 ? "<wpt" : nullptr;
  if (buscado == nullptr) return false;
  TFicheroZKV fichero;
  if (!fichero.Abre(nombre, FZKV_READ | FZKV_BINARY)) return false;
  constexpr int kTrozo = 65536;
  int const largo = static_cast<int>(std::strlen(buscado));
  // Each chunk follows the last bytes of the one before, so a text cut by the boundary is seen whole.
  std::vector<char> buffer(static_cast<size_t>(kTrozo + largo));
  int64_t quedan = fichero.FileSize64();
  int guardados = 0;
  bool encontrado = false;
  while (quedan > 0 && !encontrado) {
    int const n = static_cast<int>(quedan < kTrozo ? quedan : kTrozo);
    // A failed read ends the search with what was found so far, which is nothing.
    if (!fichero.LeeTokenBin(buffer.data() + guardados, n, nullptr, 0)) break;
    quedan -= n;
    int const total = guardados + n;
    for (int i = 0; i + largo <= total; ++i) {
      if (std::memcmp(buffer.data() + i, buscado, static_cast<size_t>(largo)) == 0) {
        encontrado = true;
        break;
      }
    }
    // One byte less than the text is kept, so the kept part cannot hold a whole match but
    // completes a cut one. For "<trk" that is 3 bytes, and the next pass searches up to 65539,
    // within the buffer's 65540.
    guardados = total < largo - 1 ? total : largo - 1;
    std::memmove(buffer.data(), buffer.data() + total - guardados, static_cast<size_t>(guardados));
  }
  fichero.Cierra();
  return encontrado;
}

// ---- The track's GPX document ----

namespace {

constexpr char const* kSinTracks = "No trk sections in this file!";

// For containers that do not own their elements: they are deleted one by one and the list is then
// emptied without deleting. Pointers taken from it are invalid afterwards.
void Borra_Elementos(VectorP<TElementoGPS>& elementos) {
  for (int32_t i = 0; i < elementos.Count(); ++i) {
    if (elementos.Exists(i)) delete &elementos[i];
  }
  elementos.Clear(false);
}

DString Texto_Formato(char const* formato, double valor) {
  char texto[64];
  // The format must take exactly one double; a result beyond 63 characters is cut.
  std::snprintf(texto, sizeof(texto), formato, valor);
  return DString(texto);
}

// One "trkpt" in WGS 84, its children in the order of the GPX 1.1 schema.
void Pon_Punto(TItemXML& tramo, TPuntVol const& p) {
  if (!p.posicion.Rellenado()) return;
  // A copy, because the change to WGS 84 is for the file and must not move the track's own point.
  TPuntoCoord c = p.posicion;
  c.Change_Datum(-1, 0);
  double lon = 0;
  double lat = 0;
  c.Get_Position(lon, lat);
  TItemXML* pt = tramo.New_Child("trkpt");
  pt->atributo = false;
  pt->Add_Child("lat", Seis_Decimales(lat).c_str(), true);
  pt->Add_Child("lon", Seis_Decimales(lon).c_str(), true);
  // A missing altitude is left out: written as stored it would read elsewhere as a depth of 10 km.
  if (p.posicion.altitud > -999.0f) pt->Add_Child("ele", Texto_Formato("%.1f", p.posicion.altitud).c_str(), false);
  // Times up to this bound, 0 among them, count as missing and are not written.
  if (p.tiempo > 631152000.0) pt->Add_Child("time", GPX_Time_Text(p.tiempo).c_str(), false);
  if (p.adjuntos != nullptr) {
    // Comment and symbol go out under the names that Lee_GPX_Child reads back.
    pt->Add_Child("cmt", p.adjuntos->Get_Text().c_str(), false);
    TFitxCont* icono = p.adjuntos->Find_File(TFitxCont::kIcono);
    if (icono != nullptr) pt->Add_Child("sym", icono->nom.c_str(), false);
  }
  if (p.satelites >= 0) pt->Add_Child_Int("sat", p.satelites, false);
}

}  // namespace

bool TVolGPS::Lee_XML(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor) {
  TXMLDocument documento;
  // Made as non-owning, so each way out of this method has to call Borra_Elementos.
  VectorP<TElementoGPS> elementos(4, 4, false);
  if (!Read_XML_Elements(documento, nombre, elementos, error, monitor, true)) {
    Borra_Elementos(elementos);
    return false;
  }
  TVolGPS* primero = nullptr;
  // Just the first track is taken, in the order of the file.
  for (int32_t i = 0; i < elementos.Count() && primero == nullptr; ++i) {
    if (elementos.Exists(i) && elementos[i].Tipo_Obj() == TipoObj_Track) primero = static_cast<TVolGPS*>(&elementos[i]);
  }
  if (primero == nullptr) {
    error = kSinTracks;
    Borra_Elementos(elementos);
    return false;
  }
  // Copy_From may bring the flags of the temporary track, so this track's own are put back after
  // it.
  uint32_t const propios = flags;
  Copy_From(*primero, 0, primero->puntos.Count() - 1);
  flags = propios;
  nom = nombre;
  // Counted after the post-processing, so waypoints that became icons of the track do not count as
  // another element. With a route left over, "ride.gpx" is renamed "ride.trk".
  if (elementos.Count() == 1) {
    TeGuarde();
  } else {
    // The other elements are not kept: a save of this track as it stands would lose them.
    nom.Cambia_Ext("trk");
    if (nom.Verifica_Existencia_Archivo()) flags |= kFlagVacio;
  }
  // Has to follow the copy, since primero points into this list.
  Borra_Elementos(elementos);
  recalcular = true;
  return true;
}

bool TVolGPS::Guarda_XML(TStringNomFitx const& nombre, DString& error) {
  if (!nombre.es_extension("GPX")) {
    // Non-owning, so the list's end does not delete this track.
    VectorP<TElementoGPS> lista(1, 1, false);
    lista.Insert(this);
    return Write_XML_Elements(lista, nombre, error);
  }
  // Holds the read lock until the method returns, so the points stay put while the tree is built
  // and written.
  TThreadBlockElem lectura(this, BlockElem_Lectura);
  TItemXML raiz("gpx");
  raiz.atributo = false;
  GPX_Root_Attributes(raiz);
  double lon1 = 0, lat1 = 0, lon2 = 0, lat2 = 0;
  Extent_WGS84(*this, lon1, lat1, lon2, lat2);
  GPX_Metadata(raiz, Reloj_UTC_Ahora(), lon1, lat1, lon2, lat2);
  TItemXML* trk = raiz.New_Child("trk");
  trk->atributo = false;
  // The name written is the file's, without extension, not the track's stored one.
  trk->Add_Child("name", nombre.nom_fitx_sinext().c_str(), false);
  if (!comentarios.IsEmpty()) trk->Add_Child("desc", comentarios.c_str(), false);
  TItemXML* tramo = nullptr;
  for (int32_t i = 0; i < puntos.Count(); ++i) {
    if (!puntos.Exists(i)) continue;
    TPuntVol const& p = puntos[i];
    // A point not joined to the one before opens a segment, so the segments come back as they were.
    if (tramo == nullptr || !p.Joined()) {
      // The first point written about opens a segment even when it is marked as joined. A point
      // without a position also opens one, though Pon_Punto then adds nothing, so the break is
      // kept for the points after it.
      tramo = trk->New_Child("trkseg");
      tramo->atributo = false;
    }
    Pon_Punto(*tramo, p);
  }
  TXMLDocument documento;
  return documento.Write_File(nombre, raiz, error);
}
