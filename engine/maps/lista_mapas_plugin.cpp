/*
 * Loads plug-in libraries from the program folder and finds the one that serves a file extension
 * or a GPS protocol. TListaMapasPlugIn scans the folder and makes a TFormatMapaPlugIn for a
 * library not loaded yet; its Load looks up the entry points, starts the library and sorts the
 * types it declares into one list per kind. The type searches and the file dialog lists then work
 * on those lists without calling the libraries. List order decides: the first plug-in that fits
 * wins, and those marked fuera_de_servicio are passed over.
 */
#include "engine/maps/lista_mapas_plugin.h"

#include <stdlib.h>
#include <strings.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "engine/base/fitx_utils.h"
#include "engine/base/iterador_fitx.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/zip_member_file.h"
#include "engine/facade/datos_subtipo.h"
#include "platform/file_system.h"
#include "platform/library.h"

namespace {

constexpr int32_t kValorSubtipoPlugIn = 20000;

// Null until Set_Lee_Carpeta_Mapas stores a function; Add_Map_File_Types then works with an empty
// folder. Being atomic, it may be set on one thread while another reads it.
std::atomic<TListaMapasPlugIn::TLeeCarpetaMapas> g_lee_carpeta_mapas{nullptr};

template <class F>
F Busca(void* libreria, char const* nombre) {
  // Nothing checks that F fits the exported function, so the type named at the call must match the
  // plug-in interface. A null result means the library lacks the entry, and Load decides whether
  // that matters.
  return reinterpret_cast<F>(plat::GetProcAddress(libreria, nombre));
}

}  // namespace

// ---- TFormatMapaPlugIn ----

TFormatMapaPlugIn::TFormatMapaPlugIn() : TElementoGPS(TipoObj_Generico, nullptr) {}

TFormatMapaPlugIn::~TFormatMapaPlugIn() {
  // The library is closed and freed first, so it is no longer running when its folder is removed.
  Unload();
  if (!carpeta_temporal.IsEmpty()) plat::RemoveFolder(carpeta_temporal.Nombre_Sistema().c_str());
}

void TFormatMapaPlugIn::Crea_Carpeta_Temporal() {
  TStringNomFitx base = TZipMemberFile::Carpeta_Temporal();
  if (!TFitxUtils::Create_Folder(base, false)) return;
  std::string plantilla = plat::SystemName(base.Nombre_Sistema().c_str()) + "/pluginXXXXXX";
  // mkdtemp writes the name it chose over the six X, so it needs the string's own buffer, and it
  // creates the folder in the same step. On failure carpeta_temporal stays empty, which Load takes
  // as having no folder to hand over.
  if (mkdtemp(plantilla.data()) == nullptr) return;
  carpeta_temporal.Set_Nombre_Sistema(plat::InternalName(plantilla.c_str()).c_str());
}

bool TFormatMapaPlugIn::Load(char const* path, DString& error) {
  TStringNomFitx nombre(path);
  // The name is kept without its folder, because Find_By_File_Name compares it to tell whether a
  // library is already loaded.
  nom_libreria = nombre.nom_fitx_ext();
  std::string razon;
  libreria = plat::LoadLibrary(plat::SystemName(nombre.Nombre_Sistema().c_str()).c_str(), razon);
  if (libreria == nullptr) {
    error = "Error in LoadLibrary ";
    error += razon.c_str();
    error += " ";
    error += path;
    return false;
  }
  Entradas& e = entradas;
  e.Version = Busca<QuorvPlugIn_Version_t>(libreria, "QuorvPlugIn_Version");
  if (e.Version == nullptr) {
    error = "Error: Function QuorvPlugIn_Version not found.";
    return false;
  }
  // The interface version must be equal, not just high enough, and it is checked before another
  // entry of the library is called. From here on a failed return leaves the library loaded; the
  // destructor unloads it when Load_PlugIn deletes the object.
  if (e.Version() != QUORV_PLUGIN_INTERFACE_VERSION) {
    error = "Error: This PlugIn is compatible with an older version of QuorvGPS.";
    return false;
  }
  e.VersionStr = Busca<QuorvPlugIn_VersionStr_t>(libreria, "QuorvPlugIn_VersionStr");
  if (e.VersionStr != nullptr) version = e.VersionStr();
  e.VersionPriv = Busca<QuorvPlugIn_VersionPriv_t>(libreria, "QuorvPlugIn_VersionPriv");
  if (e.VersionPriv != nullptr) version_priv = e.VersionPriv();
  e.SetTempFolder = Busca<QuorvPlugIn_SetTempFolder_t>(libreria, "QuorvPlugIn_SetTempFolder");
  if (e.SetTempFolder != nullptr) {
    // Each plug-in writes into a folder of its own, so its answer files can be told from any other.
    Crea_Carpeta_Temporal();
    if (!carpeta_temporal.IsEmpty()) {
      // The folder is given before Init, so the library already knows it while it starts. The
      // string lasts just for this call, so a plug-in that needs the path later has to copy it.
      e.SetTempFolder(plat::SystemName(carpeta_temporal.Nombre_Sistema().c_str()).c_str());
    }
  }
  e.Init = Busca<QuorvPlugIn_Init_t>(libreria, "QuorvPlugIn_Init");
  // Close is looked up before Init runs, so Unload calls it even when Init reports failure.
  e.Close = Busca<QuorvPlugIn_Close_t>(libreria, "QuorvPlugIn_Close");
  if (e.Init == nullptr) {
    error = "Error: Function Ptr_QuorvPlugIn_Init not found.";
    return false;
  }
  if (e.Init(&valor_init) == 0) {
    error = "Error Initializing.";
    return false;
  }
  e.GetTipoArchivos = Busca<QuorvPlugIn_GetTipoArchivos_t>(libreria, "QuorvPlugIn_GetTipoArchivos");
  if (e.GetTipoArchivos == nullptr) {
    error = "Error: Function Ptr_QuorvPlugIn_GetTipoArchivos not found.";
    return false;
  }
  char const* declaracion = e.GetTipoArchivos();
  if (declaracion == nullptr) {
    error = "Error in function Ptr_QuorvPlugIn_GetTipoArchivos.";
    return false;
  }
  // The declared types have to be sorted before the raster check below, which depends on
  // raster.Count().
  Declara_Tipos(declaracion);
  e.Abre_Raster = Busca<QuorvPlugIn_Abre_Raster_t>(libreria, "QuorvPlugIn_Abre_Raster");
  e.Abre_Zona = Busca<QuorvPlugIn_Abre_Zona_t>(libreria, "QuorvPlugIn_Abre_Zona");
  e.Cierra_Raster = Busca<QuorvPlugIn_Cierra_Raster_t>(libreria, "QuorvPlugIn_Cierra_Raster");
  e.GetLocalizacion = Busca<QuorvPlugIn_GetLocalizacion_t>(libreria, "QuorvPlugIn_GetLocalizacion");
  e.GetCoordsLocalizacion = plat::GetProcAddress(libreria, "QuorvPlugIn_GetCoordsLocalizacion");
  // Raster entries are required only of a plug-in that declares raster types. The other entries
  // from here on are optional: a missing one stays null and does not fail the load, so test it
  // before calling it.
  if (raster.Count() > 0 && (e.Abre_Raster == nullptr || e.Abre_Zona == nullptr || e.Cierra_Raster == nullptr)) {
    error = "Error: Raster functions not found.";
    return false;
  }
  e.Lee_Calibracion = Busca<QuorvPlugIn_Lee_Calibracion_t>(libreria, "QuorvPlugIn_Lee_Calibracion");
  e.Lee_DEM = plat::GetProcAddress(libreria, "QuorvPlugIn_Lee_DEM");
  e.Read_Track = plat::GetProcAddress(libreria, "QuorvPlugIn_Read_Track");
  e.Read_Track2 = plat::GetProcAddress(libreria, "QuorvPlugIn_Read_Track2");
  e.Read_Wpts = Busca<QuorvPlugIn_Read_Wpts_t>(libreria, "QuorvPlugIn_Read_Wpts");
  e.Read_Wpts2 = Busca<QuorvPlugIn_Read_Data_t>(libreria, "QuorvPlugIn_Read_Wpts2");
  e.Read_Data = Busca<QuorvPlugIn_Read_Data_t>(libreria, "QuorvPlugIn_Read_Data");
  static constexpr char const* kVectoriales[9] = {
      "QuorvPlugIn_Read_Vector_Map3",           "QuorvPlugIn_Open_Vector_Map",
      "QuorvPlugIn_Add_Layer",                  "QuorvPlugIn_Add_Poliline_Vector_Map",
      "QuorvPlugIn_Delete_Poliline_Vector_Map", "QuorvPlugIn_Close_Vector_Map",
      "QuorvPlugIn_Open_F_Vector_Map",          "QuorvPlugIn_ReadCell_F_Vector_Map",
      "QuorvPlugIn_Close_F_Vector_Map"};
  // The position in the table is the position in Vector_Map, so index 1 holds Open_Vector_Map and
  // index 5 Close_Vector_Map. Reordering the names would make callers reach the wrong function.
  for (int i = 0; i < 9; ++i) e.Vector_Map[i] = plat::GetProcAddress(libreria, kVectoriales[i]);
  e.Download_Map = plat::GetProcAddress(libreria, "QuorvPlugIn_Download_Map");
  e.Save_Raster[0] = plat::GetProcAddress(libreria, "QuorvPlugIn_Save_Raster_Create");
  e.Save_Raster[1] = plat::GetProcAddress(libreria, "QuorvPlugIn_Save_Raster_AddLines");
  e.Save_Raster[2] = plat::GetProcAddress(libreria, "QuorvPlugIn_Save_Raster_Close");
  e.GetJoystickState = plat::GetProcAddress(libreria, "QuorvPlugIn_GetJoystickState");
  e.GPS_GetProtocolData = Busca<QuorvPlugIn_GPS_GetProtocolData_t>(libreria, "QuorvPlugIn_GPS_GetProtocolData");
  e.GPS_Open = Busca<QuorvPlugIn_GPS_Open_t>(libreria, "QuorvPlugIn_GPS_Open");
  e.GPS_Close = Busca<QuorvPlugIn_GPS_Close_t>(libreria, "QuorvPlugIn_GPS_Close");
  e.GPS_GetVersion = Busca<QuorvPlugIn_GPS_GetVersion_t>(libreria, "QuorvPlugIn_GPS_GetVersion");
  e.GPS_GetTrackList = Busca<QuorvPlugIn_GPS_GetTrackList_t>(libreria, "QuorvPlugIn_GPS_GetTrackList");
  e.GPS_Download_Data = Busca<QuorvPlugIn_GPS_Download_Data_t>(libreria, "QuorvPlugIn_GPS_Download_Data");
  e.GPS_Save_Data_Open = Busca<QuorvPlugIn_GPS_Save_Data_Open_t>(libreria, "QuorvPlugIn_GPS_Save_Data_Open");
  e.GPS_Save_Data_NewPoint =
      Busca<QuorvPlugIn_GPS_Save_Data_NewPoint_t>(libreria, "QuorvPlugIn_GPS_Save_Data_NewPoint");
  e.GPS_Save_Data_Close = Busca<QuorvPlugIn_GPS_Save_Data_Close_t>(libreria, "QuorvPlugIn_GPS_Save_Data_Close");
  e.GPS_Delete_Data = Busca<QuorvPlugIn_GPS_Delete_Data_t>(libreria, "QuorvPlugIn_GPS_Delete_Data");
  e.GPS_GetRealTimeData = Busca<QuorvPlugIn_GPS_GetRealTimeData_t>(libreria, "QuorvPlugIn_GPS_GetRealTimeData");
  e.Set_CallbackMainQuorv = plat::GetProcAddress(libreria, "QuorvPlugIn_Set_CallbackMainQuorv");
  return true;
}

void TFormatMapaPlugIn::Unload() {
  // A second call does nothing, which lets the destructor run after Unload_All has already
  // unloaded the plug-in.
  if (libreria == nullptr) return;
  if (entradas.Close != nullptr) {
    // The destructor comes through here, so an exception from the library must not go further.
    // Close has to run before FreeLibrary, because its code lives in the library.
    try {
      entradas.Close();
    } catch (...) {
    }
  }
  plat::FreeLibrary(libreria);
  libreria = nullptr;
  // Clears the pointers into the freed library. The declared type lists stay, so the searches can
  // still name this plug-in, but En_Servicio gives null for it.
  entradas = Entradas();
}

Vector<TTipotFitxPlugIn>* TFormatMapaPlugIn::Lista_Tipo(int32_t tipo) {
  switch (tipo) {
    case QUORV_PLUGIN_KIND_CALIBRATION: return &calibracion;
    case QUORV_PLUGIN_KIND_RASTER: return &raster;
    case QUORV_PLUGIN_KIND_RELIEF: return &relieve;
    case QUORV_PLUGIN_KIND_ELEVATION: return &elevacion;
    case QUORV_PLUGIN_KIND_VECTOR_MAP: return &vectoriales;
    case QUORV_PLUGIN_KIND_MAP_FILE: return &mapas;
    case QUORV_PLUGIN_KIND_TRACK: return &tracks;
    case QUORV_PLUGIN_KIND_WAYPOINTS: return &balizas;
    case QUORV_PLUGIN_KIND_GPS_PROTOCOL: return &gps;
    default: return nullptr;
  }
}

void TFormatMapaPlugIn::Declara_Tipos(char const* declaracion) {
  Vector<DString> palabras(0, 30);
  CDString(declaracion).Separa_En_Palabras("|", palabras, -1, true, -1);
  // The text is a run of triples: code, description, extension. An incomplete triple at the end is
  // dropped: with seven words the loop takes 0 to 2 and 3 to 5 and stops at 6.
  for (int32_t i = 0; i + 2 < palabras.Count(); i += 3) {
    // The code packs two values: 1002 is kind 2 with the flag set, 2 is kind 2 without it, and
    // 2002 is also without it, since just a quotient of 1 sets the flag. Unknown kinds are skipped
    // and the rest of the text is still read.
    int32_t const codigo = palabras[i].atoi();
    Vector<TTipotFitxPlugIn>* lista = Lista_Tipo(codigo % 1000);
    if (lista == nullptr) continue;
    TTipotFitxPlugIn& tipo = lista->Insert_New();
    tipo.tipo = codigo % 1000;
    tipo.flag = codigo / 1000 == 1 ? 1 : 0;
    tipo.descripcion = palabras[i + 1];
    tipo.extension = palabras[i + 2];
  }
}

bool TFormatMapaPlugIn::Declara(Vector<TTipotFitxPlugIn> const& lista, TStringNomFitx const& fitx) {
  for (int32_t i = 0; i < lista.Count(); ++i) {
    // An entry with an empty extension matches nothing, whatever file is asked about.
    if (!lista[i].extension.IsEmpty() && fitx.es_extension(lista[i].extension.c_str())) return true;
  }
  return false;
}

bool TFormatMapaPlugIn::Declares_Raster_Type(TStringNomFitx const& fitx, bool flag) const {
  if (!flag) return Declara(raster, fitx);
  for (int32_t i = 0; i < raster.Count(); ++i) {
    // The first entry with the extension decides. If "abc" is declared without the flag and again
    // with it, the answer is false.
    if (!raster[i].extension.IsEmpty() && fitx.es_extension(raster[i].extension.c_str())) return raster[i].flag != 0;
  }
  return false;
}

void TFormatMapaPlugIn::List_GPS_Protocols(Vector<DString>& lista) const {
  for (int32_t i = 0; i < gps.Count(); ++i) {
    DString& texto = lista.Insert_New();
    texto = gps[i].descripcion;
    texto += "|";
    // For GPS entries the extension field holds the protocol's identifier, the same text that
    // Find_GPS_Protocol compares. The result has the form "description|identifier".
    texto += gps[i].extension;
  }
}

// ---- TListaMapasPlugIn ----

TListaMapasPlugIn::TListaMapasPlugIn() : TElementoGPS(TipoObj_Generico, nullptr) {}

TListaMapasPlugIn::~TListaMapasPlugIn() { Unload_All(); }

TListaMapasPlugIn& TListaMapasPlugIn::Global() {
  static TListaMapasPlugIn lista;
  return lista;
}

void TListaMapasPlugIn::Set_Lee_Carpeta_Mapas(TLeeCarpetaMapas funcion) { g_lee_carpeta_mapas.store(funcion); }

void TListaMapasPlugIn::Load_All(DString& error) {
  // Starting from an empty list, the scan finds no loaded name to skip and loads the libraries
  // afresh.
  Reset();
  Scan_Exe_Folder(error, nullptr);
}

void TListaMapasPlugIn::Reset() { plugins.Clear(true); }

void TListaMapasPlugIn::Unload_All() {
  for (int32_t i = 0; i < plugins.Count(); ++i) plugins[i].Unload();
  plugins.Clear(true);
}

int32_t TListaMapasPlugIn::Scan_Exe_Folder(DString& error, TMonitorProc* estado) {
  TStringNomFitx patron("QuorvPlugIn_*.so");
  patron.Set_Path_Exe();
  return Scan_Folder(patron, error, estado);
}

int32_t TListaMapasPlugIn::Scan_Folder(TStringNomFitx const& patron, DString& error, TMonitorProc* estado) {
  // Name order, so that the plug-in serving an extension declared twice does not depend on the disk.
  std::vector<std::string> nombres;
  TIteradorFitx it(patron);
  while (it.Siguiente()) {
    if (!it.es_carpeta) nombres.emplace_back(it.actual.c_str());
  }
  std::sort(nombres.begin(), nombres.end(), [](std::string const& a, std::string const& b) {
    int const c = strcasecmp(a.c_str(), b.c_str());
    // Names that differ just in case compare equal above, so the byte order settles them; without
    // it their order could vary from run to run.
    return c < 0 || (c == 0 && a < b);
  });
  for (std::string const& nombre : nombres) {
    TStringNomFitx path(nombre.c_str());
    // Makes a repeated scan harmless for libraries already loaded. One that failed is not in the
    // list, so the next scan tries it again.
    if (Find_By_File_Name(path.nom_fitx_ext()) >= 0) continue;
    if (estado != nullptr) estado->Set_Texto_Proceso(path.nom_fitx_ext());
    DString razon;
    // One failure does not stop the scan; its reason becomes a line added to whatever error
    // already holds.
    if (Load_PlugIn(path, razon) < 0) {
      error += "Error reading plugin: ";
      error += path.nom_fitx_ext();
      error += " ";
      error += razon;
      error += "\r\n";
    }
  }
  // Counts the files found, including those skipped or refused, so it does not tell how many
  // plug-ins are loaded.
  return static_cast<int32_t>(nombres.size());
}

int32_t TListaMapasPlugIn::Load_PlugIn(TStringNomFitx const& path, DString& error) {
  auto* plugin = new TFormatMapaPlugIn();
  bool cargado = false;
  try {
    cargado = plugin->Load(path.c_str(), error);
  } catch (...) {
    // A library that throws while it starts is refused like any other that fails to.
    error = "Exception loading the plug-in";
  }
  if (!cargado) {
    // Deleting the object also unloads the library and removes its temporary folder, so a refused
    // plug-in leaves nothing in the list.
    delete plugin;
    return -1;
  }
  return plugins.Insert(plugin);
}

int32_t TListaMapasPlugIn::Find_By_File_Name(char const* nom_fitx) const {
  for (int32_t i = 0; i < plugins.Count(); ++i) {
    if (plugins[i].nom_libreria.Strcmpi(nom_fitx) == 0) return i;
  }
  return -1;
}

TFormatMapaPlugIn* TListaMapasPlugIn::En_Servicio(int32_t indice) const {
  if (indice < 0 || indice >= plugins.Count()) return nullptr;
  TFormatMapaPlugIn& p = const_cast<TFormatMapaPlugIn&>(plugins[indice]);
  // The const_cast lets a search on a const list hand out a plug-in that can be used. A null
  // result covers a bad index, a plug-in out of service and an unloaded library alike.
  return p.fuera_de_servicio || p.libreria == nullptr ? nullptr : &p;
}

int32_t TListaMapasPlugIn::Find_Tipo(int32_t tipo, TStringNomFitx const& fitx) const {
  for (int32_t i = 0; i < plugins.Count(); ++i) {
    TFormatMapaPlugIn const& p = plugins[i];
    if (p.fuera_de_servicio) continue;
    bool declara = false;
    switch (tipo) {
      case QUORV_PLUGIN_KIND_CALIBRATION: declara = p.Declares_Calibration_Type(fitx); break;
      case QUORV_PLUGIN_KIND_RASTER: declara = p.Declares_Raster_Type(fitx, false); break;
      case QUORV_PLUGIN_KIND_RELIEF: declara = p.Declares_Relief_Type(fitx); break;
      case QUORV_PLUGIN_KIND_ELEVATION: declara = p.Declares_Elevation_Type(fitx); break;
      case QUORV_PLUGIN_KIND_VECTOR_MAP: declara = p.Declares_Vector_Map_Type(fitx); break;
      case QUORV_PLUGIN_KIND_MAP_FILE: declara = p.Declares_Map_File_Type(fitx); break;
      case QUORV_PLUGIN_KIND_TRACK: declara = p.Declares_Track_Type(fitx); break;
      case QUORV_PLUGIN_KIND_WAYPOINTS: declara = p.Declares_Waypoint_Type(fitx); break;
      // GPS protocols end here too: they are found by identifier through Find_GPS_Protocol, not by
      // file extension.
      default: return -1;
    }
    if (declara) return i;
  }
  return -1;
}

int32_t TListaMapasPlugIn::Find_Calibration_Type(TStringNomFitx const& fitx) const {
  return Find_Tipo(QUORV_PLUGIN_KIND_CALIBRATION, fitx);
}
int32_t TListaMapasPlugIn::Find_Raster_Type(TStringNomFitx const& fitx, bool flag) const {
  if (!flag) return Find_Tipo(QUORV_PLUGIN_KIND_RASTER, fitx);
  for (int32_t i = 0; i < plugins.Count(); ++i) {
    // An unflagged declaration does not end the search. If plug-in 0 declares "abc" without the
    // flag and plug-in 1 with it, the result is 1 here but 0 when flag is false.
    if (!plugins[i].fuera_de_servicio && plugins[i].Declares_Raster_Type(fitx, true)) return i;
  }
  return -1;
}
int32_t TListaMapasPlugIn::Find_Relief_Type(TStringNomFitx const& fitx) const {
  return Find_Tipo(QUORV_PLUGIN_KIND_RELIEF, fitx);
}
int32_t TListaMapasPlugIn::Find_Elevation_Type(TStringNomFitx const& fitx) const {
  return Find_Tipo(QUORV_PLUGIN_KIND_ELEVATION, fitx);
}
int32_t TListaMapasPlugIn::Find_Track_Type(TStringNomFitx const& fitx) const {
  return Find_Tipo(QUORV_PLUGIN_KIND_TRACK, fitx);
}
int32_t TListaMapasPlugIn::Find_Waypoint_Type(TStringNomFitx const& fitx) const {
  return Find_Tipo(QUORV_PLUGIN_KIND_WAYPOINTS, fitx);
}
int32_t TListaMapasPlugIn::Find_Vector_Map_Type(TStringNomFitx const& fitx) const {
  return Find_Tipo(QUORV_PLUGIN_KIND_VECTOR_MAP, fitx);
}
int32_t TListaMapasPlugIn::Find_Map_File_Type(TStringNomFitx const& fitx) const {
  return Find_Tipo(QUORV_PLUGIN_KIND_MAP_FILE, fitx);
}

bool TListaMapasPlugIn::Can_Read_Image(TStringNomFitx const& fitx, bool flag) const {
  // The flag narrows the raster types alone; an elevation type counts with or without it.
  return Find_Raster_Type(fitx, flag) >= 0 || Find_Elevation_Type(fitx) >= 0;
}

// The name is made up, as the search looks just at the extension and opens no file.
bool TListaMapasPlugIn::Has_PNG_Reader() const { return Can_Read_Image(TStringNomFitx("a.png"), false); }

void TListaMapasPlugIn::List_GPS_Protocols(Vector<DString>& lista) const {
  for (int32_t i = 0; i < plugins.Count(); ++i) {
    if (!plugins[i].fuera_de_servicio) plugins[i].List_GPS_Protocols(lista);
  }
}

TFormatMapaPlugIn* TListaMapasPlugIn::Find_GPS_Protocol(char const* identificador) const {
  if (identificador == nullptr) return nullptr;
  for (int32_t i = 0; i < plugins.Count(); ++i) {
    TFormatMapaPlugIn const& p = plugins[i];
    if (p.fuera_de_servicio) continue;
    for (int32_t t = 0; t < p.gps.Count(); ++t) {
      if (p.gps[t].extension == identificador) return const_cast<TFormatMapaPlugIn*>(&p);
    }
  }
  return nullptr;
}

// modo 0: flagged entries, and the others too when not restricted; modo 1: the others only when their
// description does not begin with "$"; modo 2: every entry whose description does not begin with "$".
void TListaMapasPlugIn::Add_Tipos(Vector<TTipotFitxPlugIn> const& tipos, int32_t modo, bool restringido,
                                  char const* carpeta, TVecDatosSubtipo& lista, DString& filtro) const {
  for (int32_t i = 0; i < tipos.Count(); ++i) {
    TTipotFitxPlugIn const& t = tipos[i];
    bool const oculto = t.descripcion[0] == '$';
    bool acepta = false;
    switch (modo) {
      case 0: acepta = t.flag != 0 || !restringido; break;
      case 1: acepta = t.flag != 0 || (!restringido && !oculto); break;
      default: acepta = !oculto; break;
    }
    if (!acepta) continue;
    // An accepted type adds one "description (*.ext)|*.ext" pair to the filter and one entry to
    // the list, in step, so "Scans" with "abc" gives "Scans (*.abc)|*.abc". A caller that starts
    // with both empty can match the nth pair to the nth entry.
    if (!filtro.IsEmpty()) filtro += "|";
    filtro += t.descripcion;
    filtro += " (*.";
    filtro += t.extension;
    filtro += ")|*.";
    filtro += t.extension;
    auto* subtipo = new TDatosSubtipo(kValorSubtipoPlugIn);
    subtipo->Insert_New() = t.extension;
    if (carpeta != nullptr) subtipo->carpeta = carpeta;
    lista.Insert(subtipo);
  }
}

void TListaMapasPlugIn::Add_Raster_File_Types(TVecDatosSubtipo& lista, DString& filtro, bool restringido) const {
  for (int32_t i = 0; i < plugins.Count(); ++i) {
    // Mode 1 hides a "$" type unless it is flagged; when restricted, flagged types alone remain.
    if (!plugins[i].fuera_de_servicio) Add_Tipos(plugins[i].raster, 1, restringido, nullptr, lista, filtro);
  }
}

void TListaMapasPlugIn::Add_Map_File_Types(TVecDatosSubtipo& lista, DString& filtro) const {
  TLeeCarpetaMapas lee = g_lee_carpeta_mapas.load();
  DString carpeta;
  // The folder is asked for once and given to all entries added below. With no function set it is
  // an empty string, not null, so Add_Tipos still assigns it.
  if (lee != nullptr) carpeta = lee();
  for (int32_t i = 0; i < plugins.Count(); ++i) {
    TFormatMapaPlugIn const& p = plugins[i];
    if (p.fuera_de_servicio) continue;
    Add_Tipos(p.calibracion, 2, false, carpeta.c_str(), lista, filtro);
    Add_Tipos(p.mapas, 2, false, carpeta.c_str(), lista, filtro);
  }
}

void TListaMapasPlugIn::Add_Track_File_Types(TVecDatosSubtipo& lista, DString& filtro, bool restringido) const {
  for (int32_t i = 0; i < plugins.Count(); ++i) {
    // Mode 0 does not look at the "$" mark, so such types are offered here whenever the list is
    // not restricted.
    if (!plugins[i].fuera_de_servicio) Add_Tipos(plugins[i].tracks, 0, restringido, nullptr, lista, filtro);
  }
}

void TListaMapasPlugIn::Add_Waypoint_File_Types(TVecDatosSubtipo& lista, DString& filtro, bool restringido) const {
  for (int32_t i = 0; i < plugins.Count(); ++i) {
    if (!plugins[i].fuera_de_servicio) Add_Tipos(plugins[i].balizas, 0, restringido, nullptr, lista, filtro);
  }
}
