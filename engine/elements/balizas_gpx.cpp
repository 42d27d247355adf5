// Waypoints in the XML exchange formats: GPX read and written, LOC read.

#include <cmath>
#include <cstdio>

#include "engine/base/item_xml.h"
#include "engine/base/temps.h"
#include "engine/base/xml_document.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/elements/balizas_ficheros.h"
#include "engine/tracks/gpx_kml.h"
#include "engine/tracks/simbolos_garmin.h"

namespace {

// A raw angle word from degrees; false for an angle outside the range, which the compact form cannot
// hold.
bool Palabra_Angulo(double grados, double limite, int32_t& palabra) {
  // NaN has to be caught by isfinite, as it would pass the comparison. The limit itself is
  // allowed: 90 passes for latitude, 90.0001 does not. The test also keeps the integer conversion
  // below within range.
  if (!std::isfinite(grados) || std::fabs(grados) > limite) return false;
  palabra = static_cast<int32_t>(grados * TPuntoCoord::kUnidadesPorGrado);
  return true;
}

DString Texto_Numero(char const* formato, double valor) {
  char texto[64];
  std::snprintf(texto, sizeof(texto), formato, valor);
  return DString(texto);
}

}  // namespace

// ---- TBaliza ----

void TBaliza::Set_From_GPX_Child(TItemXML const& item, int32_t& encontrados, bool& descender) {
  // Takes one child item at a time and gathers in encontrados what has been seen: 1 for the name,
  // 2 for latitude, 4 for longitude. Items it does not know are ignored.
  DString const& valor = item.valor;
  if (item == "name") {
    nom = valor;
    encontrados |= 1;
  } else if (item == "cmt" || item == "desc") {
    // Both items land in the same field, so the one that comes later wins.
    descripcion = valor;
  } else if (item == "lat" || item == "lon") {
    bool const es_lat = item == "lat";
    int32_t palabra = 0;
    if (Palabra_Angulo(valor.atof(false), es_lat ? 90.0 : 180.0, palabra)) {
      if (es_lat) {
        posicion.lat = palabra;
      } else {
        posicion.lon = palabra;
      }
      encontrados |= es_lat ? 2 : 4;
    } else {
      // An angle out of range leaves the waypoint without position, so it is dropped.
      posicion.lat = TPuntoCoord::kLatNoRellenado;
    }
  } else if (item == "time") {
    double segundos = 0;
    // A time that cannot be parsed leaves the previous value.
    if (GPX_Parse_Time(valor.c_str(), segundos)) tiempo = segundos;
  } else if (item == "ele") {
    posicion.altitud = static_cast<float>(valor.atof(false));
  } else if (item == "sym") {
    // The bitmap and the not-found mark belong to the old symbol, so they are reset together with
    // the name.
    simbolo = Symbol_Name_From_Alias(valor.c_str());
    bitmap_simbolo = nullptr;
    pantalla &= ~kSimboloNoEncontrado;
  } else if (item == "link") {
    descender = false;
  } else if (item == "Point" && item.Has_Child(0) && item.Child(0) == "coordinates") {
    // KML puts longitude first: "-3.7,40.4,650" gives longitude -3.7, latitude 40.4, altitude 650
    // and sets bits 2 and 4 at once. Both angles go through locals, so one bad value leaves the
    // stored position untouched. The altitude is optional.
    Vector<DString> v(0, 3);
    item.Child(0).valor.Separa_En_Palabras(",", v, -1, false);
    int32_t lon = 0;
    int32_t lat = 0;
    if (v.Count() >= 2 && v.Exists(0) && v.Exists(1) && Palabra_Angulo(v[0].atof(false), 180.0, lon) &&
        Palabra_Angulo(v[1].atof(false), 90.0, lat)) {
      posicion.Set_Raw(lon, lat);
      if (v.Count() >= 3 && v.Exists(2)) posicion.altitud = static_cast<float>(v[2].atof(false));
      encontrados |= 6;
    }
  }
}

bool TBaliza::To_GPX_Item(TItemXML& padre, char const* nombre_item, DString& error) const {
  // A copy, because the datum change below rewrites the coordinates and the waypoint must keep its
  // own.
  TPuntoCoord p = posicion;
  // Checked before the item is created, so a waypoint without position adds nothing to the parent.
  if (!p.Rellenado()) {
    error = "Error in Coordinates";
    return false;
  }
  // GPX coordinates are WGS 84, so the position leaves its own datum before the degrees are taken.
  p.Change_Datum(-1, 0);
  double lon = 0;
  double lat = 0;
  p.Get_Position(lon, lat);
  TItemXML* wpt = padre.New_Child(nombre_item);
  wpt->atributo = false;
  // The final true makes latitude and longitude attributes, as GPX requires; the fields after them
  // are child elements.
  wpt->Add_Child("lat", Texto_Numero("%.6f", lat).c_str(), true);
  wpt->Add_Child("lon", Texto_Numero("%.6f", lon).c_str(), true);
  // The same -1000 threshold as the binary writer; NaN fails it too and is left out. The GPX
  // schema fixes the order of these children, so a new one has to go in at its proper place.
  if (posicion.altitud > -1000.0f) wpt->Add_Child("ele", Texto_Numero("%.7g", posicion.altitud).c_str(), false);
  if (Tiene_Tiempo()) wpt->Add_Child("time", GPX_Time_Text(tiempo).c_str(), false);
  wpt->Add_Child("name", nom.c_str(), false);
  wpt->Add_Child("desc", descripcion.c_str(), false);
  wpt->Add_Child("sym", simbolo.c_str(), false);
  return true;
}

// ---- TBalizasBase ----

bool TBalizasBase::Write_GPX_Waypoints(TItemXML& padre, char const* nombre_item, DString& error) const {
  for (int32_t i = 0; i < balizas.Count(); ++i) {
    // The first waypoint that fails stops the export, with the earlier ones already in the parent.
    if (balizas.Exists(i) && !balizas[i].To_GPX_Item(padre, nombre_item, error)) return false;
  }
  return true;
}

// ---- TBalizas ----

bool TBalizas::Write_GPX(DString& error) {
  TItemXML raiz("gpx");
  raiz.atributo = false;
  GPX_Root_Attributes(raiz);
  double lon1 = 0, lat1 = 0, lon2 = 0, lat2 = 0;
  Extent_WGS84(*this, lon1, lat1, lon2, lat2);
  GPX_Metadata(raiz, Reloj_UTC_Ahora(), lon1, lat1, lon2, lat2);
  // The file is written only after the whole tree is built, so a waypoint without position fails
  // before the disk is touched.
  if (!Write_GPX_Waypoints(raiz, "wpt", error)) return false;
  TXMLDocument documento;
  return documento.Write_File(nom, raiz, error);
}

bool TBalizas::Read_GPX_KMZ(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor) {
  TXMLDocument documento;
  // The final false leaves the elements unowned by the vector, which is why both ways out of this
  // method delete them one by one.
  VectorP<TElementoGPS> elementos(4, 4, false);
  bool const ok = Read_XML_Elements(documento, nombre, elementos, error, monitor);
  int32_t listas = 0;
  for (int32_t i = 0; i < elementos.Count(); ++i) {
    if (elementos.Exists(i) && elementos[i].tipo_obj == TipoObj_Balizas) ++listas;
  }
  // A file that reads well but holds only other things, such as tracks, still counts as a failure
  // here.
  if (!ok || listas == 0) {
    for (int32_t i = 0; i < elementos.Count(); ++i) {
      if (elementos.Exists(i)) delete &elementos[i];
    }
    // Nothing usable, to the waypoint loader, is no waypoints; an unreadable file keeps its own text.
    if (ok || error.strncmp("QuorvGPS could not read any usefull data", 40) == 0) {
      error = "No waypoints sections in this file!";
    }
    if (error.IsEmpty()) error = "No waypoints sections in this file!";
    return false;
  }
  for (int32_t i = 0; i < elementos.Count(); ++i) {
    if (!elementos.Exists(i)) continue;
    // Waypoints are merged into what the list already has; nothing is cleared first. The source
    // lists must survive until this is done, so the deletion comes last.
    if (elementos[i].tipo_obj == TipoObj_Balizas) Merge_From(static_cast<TBalizasBase&>(elementos[i]));
  }
  nom = nombre;
  // Skipped when the file also held elements that are not waypoint lists, since those are dropped
  // here.
  if (listas == elementos.Count()) TeGuarde();
  After_Load();
  // Only a gpx file with exactly one element avoids the flag; a kmz with a single waypoint list
  // gets it.
  if (!(nombre.es_extension("gpx") && elementos.Count() == 1)) flags |= kFlagVacio;
  for (int32_t i = 0; i < elementos.Count(); ++i) {
    if (elementos.Exists(i)) delete &elementos[i];
  }
  return true;
}

bool TBalizas::Read_LOC(TStringNomFitx const& nombre, DString& error) {
  TXMLDocument documento;
  TItemXML raiz;
  if (!documento.Read_File(nombre, raiz, error)) return false;
  for (int32_t i = 0; i < raiz.Num_Children(); ++i) {
    if (!raiz.Has_Child(i) || raiz.Child(i) != "waypoint") continue;
    TItemXML const& item = raiz.Child(i);
    TItemXML const* coord = item.Find("coord");
    TItemXML const* lat = coord != nullptr ? coord->Find("lat") : nullptr;
    TItemXML const* lon = coord != nullptr ? coord->Find("lon") : nullptr;
    // Incomplete or out-of-range waypoints are passed over without failing the file, and before
    // anything is allocated that would need freeing.
    if (lat == nullptr || lon == nullptr) continue;
    double const grados_lat = lat->valor.atof(false);
    double const grados_lon = lon->valor.atof(false);
    if (!Posicion_En_Rango(grados_lon, grados_lat)) continue;
    auto* b = new TBaliza(this);
    TItemXML const* n = item.Find("name");
    if (n != nullptr) {
      TItemXML const* id = n->Find("id");
      // With an id, that is the short name and the element's text describes it: id "A12" with text
      // "Old mill" gives name A12 and description Old mill. Without an id the text is the name.
      if (id != nullptr) {
        b->nom = id->valor;
        b->descripcion = n->valor;
      } else {
        b->nom = n->valor;
      }
    }
    b->posicion.Set_Position(TPuntoGrados(grados_lon, grados_lat));
    // LOC carries no altitude.
    b->posicion.altitud = TPuntoCoord::kSinAltitud;
    // The reverse of the conversion in To_GPX_Item, from the file's datum to the one in use; it
    // needs the position set first.
    b->posicion.Change_Datum(0, -1);
    // A negative result means the list did not take the waypoint, so it is still ours to delete.
    if (Insert_Waypoint(b, -1, false) < 0) delete b;
  }
  TeGuarde();
  flags |= kFlagVacio;
  nom = nombre;
  return true;
}
