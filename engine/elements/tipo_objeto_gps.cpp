/*
 * Decides which element type a file becomes, and which file-dialog kind and title an element is
 * saved with. The first direction walks a constant table of rules, matching the extension and then
 * the kinds that map plug-ins declare. The second switches on the element's type code and looks at
 * the file name only where one type has two kinds. The plug-in list is the one input that is not
 * constant, so the same name may give another type when that list differs.
 */
#include "engine/elements/tipo_objeto_gps.h"

#include "engine/base/idioma_def_gps.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/elements/elemento_gps.h"
#include "engine/maps/lista_mapas_plugin.h"

namespace {

// One type and the extensions that give it. The extension list must end in nullptr, the only thing
// that stops the search loop.
struct Regla {
  TTipoObjetoGPS tipo;
  char const* const* extensiones;
  // Plug-in file kinds that give the type as well; 0 ends the list.
  int32_t tipos_plugin[3];
};

constexpr char const* kMapas[] = {"IMP", "MAP", "TIF",  "ECW",  "MPV", "MPR",  "SID",  "KAP",   "GEO",
                                  "DBX", "MPVF", "RMAP", "JP2", "HMAP", "GML", "VMAP", "RTMAP", nullptr};
constexpr char const* kBalizas[] = {"WPT", "MRK", "UPT", "LOC", "BWPT", nullptr};
constexpr char const* kRutas[] = {"RTE", nullptr};
constexpr char const* kPerfiles[] = {"PRF", "QJT", nullptr};
constexpr char const* kIntercambio[] = {"GPX", "KMZ", "KML", nullptr};
constexpr char const* kTracks[] = {"TRK", "IGC", "PLT",  "CMP",  "FLG", "HRM", "NMEA",
                                   "LOG", "IGZ", "APRS", "TCX", "BTRK", "CRS", nullptr};
constexpr char const* kZonas[] = {"ZNA", nullptr};
constexpr char const* kRelieves[] = {"3DR", "HDR", "DAT", "QDEM", nullptr};
constexpr char const* kFotos[] = {"JPG", nullptr};
constexpr char const* kVideos[] = {"AVI", "WMV", "MPG", "MPEG", "ASF", "VOB", nullptr};
constexpr char const* kGrupos[] = {"FGRP", nullptr};
constexpr char const* kPolares[] = {"POL", nullptr};
constexpr char const* kModelos[] = {"WRL", nullptr};
constexpr char const* kRedes[] = {"RDS", nullptr};

// In the order the rules are tried; the first match decides.
constexpr Regla kReglas[] = {
    {TipoObj_Mapa, kMapas, {2, 6, 11}},      {TipoObj_Balizas, kBalizas, {9, 0, 0}},
    {TipoObj_Ruta, kRutas, {0, 0, 0}},       {TipoObj_Perfil, kPerfiles, {0, 0, 0}},
    {TipoObj_Intercambio, kIntercambio, {0, 0, 0}}, {TipoObj_Track, kTracks, {8, 0, 0}},
    {TipoObj_Zonas, kZonas, {0, 0, 0}},      {TipoObj_Relieve, kRelieves, {3, 12, 0}},
    {TipoObj_Foto, kFotos, {0, 0, 0}},       {TipoObj_Video, kVideos, {0, 0, 0}},
    {TipoObj_Grupo, kGrupos, {0, 0, 0}},     {TipoObj_Polar, kPolares, {0, 0, 0}},
    {TipoObj_Modelo3D, kModelos, {0, 0, 0}}, {TipoObj_Red, kRedes, {0, 0, 0}},
};

}  // namespace

TTipoObjetoGPS Element_Type_From_Extension(TStringNomFitx const& fitx) {
  DString extension(fitx.extension());
  // A name without an extension is generic before any plug-in is asked.
  if (extension.IsEmpty()) return TipoObj_Generico;
  TListaMapasPlugIn const& plugins = TListaMapasPlugIn::Global();
  for (Regla const& regla : kReglas) {
    for (char const* const* e = regla.extensiones; *e != nullptr; ++e) {
      if (extension.Strcmpi(*e) == 0) return regla.tipo;
    }
    // Plug-ins are asked rule by rule, so an earlier rule's plug-in kind beats a later rule's
    // extension: a TRK file that a plug-in declares as kind 2 becomes a map, not a track.
    for (int32_t tipo : regla.tipos_plugin) {
      if (tipo != 0 && plugins.Tiene_Tipo(tipo, fitx)) return regla.tipo;
    }
  }
  return TipoObj_Generico;
}

int32_t Save_Dialog_Kind(TElementoGPS const& elemento) {
  // Switching on the number lets 9 and 39, which have no enumerator, stand as labels.
  switch (static_cast<int32_t>(elemento.Tipo_Obj())) {
    case TipoObj_Track: return 0;
    case TipoObj_Ruta: return 5;
    case TipoObj_Baliza:
    case TipoObj_Polilinea:
    case 9:
    case 39: return 51;
    case TipoObj_Balizas: return 4;
    // Any relief not named 3dr shares kind 16 with the elevation grid; below, an mpv map shares 24
    // with the vector map.
    case TipoObj_Relieve: return elemento.nom.es_extension("3dr") ? 15 : 16;
    case TipoObj_Mapa: return elemento.nom.es_extension("mpv") ? 24 : 2;
    case TipoObj_Polar: return 35;
    case TipoObj_MapaVectorial: return 24;
    case TipoObj_Dem: return 16;
    case TipoObj_Capas: return 55;
    case TipoObj_Foto: return 52;
    default: return -1;
  }
}

void Save_Dialog_Title(TElementoGPS const& elemento, DString& titulo) {
  // Sections "Menu", "Mapas" and "Vuelos".
  switch (static_cast<int32_t>(elemento.Tipo_Obj())) {
    case TipoObj_Balizas: titulo = TIdiomaDefGPS::Texto('H', 16); break;
    case TipoObj_Mapa: titulo = TIdiomaDefGPS::Texto('K', 17); break;
    case TipoObj_Track:
      titulo = TIdiomaDefGPS::Texto('I', 8);
      titulo.Elimina_Caracter_Todos('&');
      break;
    default: break;
  }
}

// 3107 is `TAlarmsManager::kSonido`, the alarm's sound file; the two numbers must change together.
int32_t Open_Dialog_Kind(int32_t campo) { return campo == 3107 ? 48 : 45; }
