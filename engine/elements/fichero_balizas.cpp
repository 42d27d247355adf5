// Loading and saving a waypoint file: the choice of format by extension and the work after a load.

#include "engine/base/fichero_zkv.h"
#include "engine/base/fichero_zkv_base.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/base/fitx_utils.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/elements/balizas.h"
#include "engine/elements/balizas_ficheros.h"
#include "engine/geo/rect_coord.h"
#include "engine/gps/protocolo_externo.h"
#include "engine/maps/lista_mapas_plugin.h"

DString Texto_Fichero_Balizas(int32_t linea, char const* nombre) {
  char const* defecto = linea == kLineaNoAbreLecturaBalizas ? "Cannot open file %s" : "Cannot create file %s";
  DString texto(TIdiomaDefGPS::Formato('E', linea, "s", defecto));
  texto.Sustituye("%s", nombre);
  return texto;
}

DString Texto_Datum_Desconocido(char const* nombre) {
  DString texto(TIdiomaDefGPS::Formato('E', 56, "", "Unknown datum: "));
  texto += nombre;
  return texto;
}

// Chooses the reader by extension, with plug-ins asked only after the built-in formats. origen_ozi
// is cleared first so that a mark left by an earlier load cannot make GravateComo refuse a WPT
// save; solo_extension reaches only the WPT and MRK reader.
bool TBalizas::LeeEx(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor, bool solo_extension,
                     char const* /*opciones*/) {
  origen_ozi = false;
  if (nombre.es_extension("WPT") || nombre.es_extension("MRK")) {
    nom = nombre;
    TFicheroZKV fichero;
    if (!fichero.Abre(nombre, FZKV_READ | FZKV_TEXT)) {
      error = Texto_Fichero_Balizas(kLineaNoAbreLecturaBalizas, nombre.c_str());
      return false;
    }
    return Read_WPT(fichero, error, monitor, solo_extension);
  }
  if (nombre.es_extension("BWPT")) return Lee_BWPT(nombre, error, monitor);
  if (nombre.es_extension("GPX")) return Read_GPX_KMZ(nombre, error, monitor);
  if (nombre.es_extension("LOC")) return Read_LOC(nombre, error);
  // KMZ is neither read nor written, whatever a plug-in declares.
  if (!nombre.es_extension("KMZ") && TListaMapasPlugIn::Global().Can_Read_Waypoints(nombre)) {
    return Read_Plugin(nombre, error, monitor);
  }
  error = "Unknown file format: ";
  error += nombre.c_str();
  return false;
}

// A plug-in can deliver in two ways: through the reception object built on this list, or as text
// that Read_WPT then parses from memory. An empty text after a successful call ends the load
// there.
bool TBalizas::Read_Plugin(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor) {
  TPlugInWaypointReception recepcion = Plugin_Waypoint_Reception(*this);
  DString texto;
  bool const ok = TListaMapasPlugIn::Global().Read_Waypoints(nombre.c_str(), texto, error, &recepcion);
  // Runs before ok is looked at, so waypoints received ahead of a failure are finished too.
  if (Numero() > 0) Finish_Plugin_Waypoints(*this);
  if (!ok) return false;
  if (texto.IsEmpty()) return true;
  // A plug-in that hands its waypoints back as a text file of the own format.
  TFicheroZKVdatos memoria(FZKV_READ | FZKV_TEXT, texto.c_str(), texto.strlen());
  if (!Read_WPT(memoria, error, monitor, false)) return false;
  flags |= kFlagVacio;
  nom = nombre;
  return true;
}

// Does the full read through LeeEx and, on success, computes the extent anew, which Find_Proximity
// uses to rule out distant positions.
bool TBalizas::Lee(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor) {
  if (!LeeEx(nombre, error, monitor, false, nullptr)) return false;
  Recompute_Extent();
  return true;
}

// Saves by the extension of nombre. A locked list returns false without touching error, and
// formats that are only read, such as LOC or MRK, end at the unknown format message.
bool TBalizas::GravateComo(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor,
                           char const* opciones) {
  if ((flags & kFlagBloqueado) != 0) return false;
  if (nombre.es_extension("GPX")) {
    TStringNomFitx const anterior = nom;
    // Write_GPX is given no name, so nom has to hold the new one before the call; a failure puts
    // the old one back.
    nom = nombre;
    if (!Write_GPX(error)) {
      nom = anterior;
      return false;
    }
    TeGuarde();
    return true;
  }
  if (nombre.es_extension("BWPT")) {
    if (!Grava_BWPT(nombre, error, monitor, opciones)) return false;
    nom = nombre;
    return true;
  }
  if (nombre.es_extension("WPT")) {
    if (!origen_ozi) return Save_WPT(nombre, error, monitor);
    error =
        "QuorvGPS cannot save waypoints in the OZI original format. To save in QuorvGPS format, select 'Save "
        "Waypoints As'";
    return false;
  }
  error = "Unknown file format: ";
  error += nombre.c_str();
  return false;
}

bool TBalizas::Save_WPT(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor) {
  TFicheroZKV fichero;
  if (!fichero.Abre(nombre, FZKV_WRITE | FZKV_TEXT | FZKV_SAFE_SAVE)) {
    error = Texto_Fichero_Balizas(kLineaNoAbreEscrituraBalizas, nombre.c_str());
    return false;
  }
  if (!Write_WPT(fichero, error, monitor)) {
    // Dropping the object without its closes leaves the old file and removes the ".$$$".
    fichero.Abandona();
    return false;
  }
  // The save counts only once both closes succeed; if the first fails, the second is skipped. nom
  // and TeGuarde wait until then, so a failed save leaves the list under its old name.
  if (!fichero.Cierra(&error) || !fichero.Cierra(&error)) return false;
  nom = nombre;
  TeGuarde();
  return true;
}

bool Extent_WGS84(TElementoGPS& elemento, double& lon1, double& lat1, double& lon2, double& lat2) {
  // Zeroed first, so a false result comes with four zeros.
  lon1 = lat1 = lon2 = lat2 = 0;
  TRectCoord extension;
  if (!elemento.Incre_Extremos(extension) || !extension.Is_Valid()) return false;
  extension.Get_WGS84(lon1, lat1, lon2, lat2);
  return true;
}

// aspecto_defecto ends as 1 when each waypoint has an empty symbol or the one a new TBaliza gets,
// ignoring case; an empty list also gives 1. It is settled before Symbol_Beside_File, which may
// overwrite the symbols.
void TBalizas::After_Load() {
  Recompute_Extent();
  aspecto_defecto = 1;
  DString const defecto = TBaliza().simbolo;
  for (int32_t i = 0; i < balizas.Count(); ++i) {
    if (!balizas.Exists(i)) continue;
    DString const& s = balizas[i].simbolo;
    if (!s.IsEmpty() && s.Strcmpi(defecto.c_str()) != 0) {
      aspecto_defecto = 0;
      break;
    }
  }
  Symbol_Beside_File();
}

// With nom "ruta.wpt" and a "ruta.bmp" beside it, each waypoint takes the symbol "ruta".
void TBalizas::Symbol_Beside_File() {
  TStringNomFitx bmp(nom);
  bmp.Cambia_Ext("bmp");
  if (nom.IsEmpty() || !bmp.Verifica_Existencia_Archivo_1()) return;
  DString const nombre = bmp.nom_fitx_sinext();
  for (int32_t i = 0; i < balizas.Count(); ++i) {
    if (!balizas.Exists(i)) continue;
    balizas[i].simbolo = nombre;
    // The picture and the not-found mark belong to the previous symbol name, so both are reset
    // with it.
    balizas[i].bitmap_simbolo = nullptr;
    balizas[i].pantalla &= ~TBaliza::kSimboloNoEncontrado;
  }
}
