#include "engine/facade/datos_subtipo.h"

#include <initializer_list>
#include <mutex>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/facade/config.h"
#include "engine/maps/lista_mapas_plugin.h"

namespace {

// Where a file type's request starts: its own folder, the data folders, the maps folders or the
// program's scripts.
enum class TCarpetaTipo : uint8_t { kNinguna, kDatos, kMapas, kScripts };

// One file type: its description (a language line followed by a text, or the text alone when the
// section is 0), its extensions separated by ";" and its folder.
struct TFilaTipo {
  int32_t id;
  char seccion;
  int16_t linea;
  // The language line starts with a capital.
  bool mayuscula;
  char const* texto;
  char const* extensiones;
  TCarpetaTipo carpeta;
};

// clang-format off
constexpr TFilaTipo kTiposFichero[] = {
    {0, 'I', 0, true, " (*.TRK)", "TRK", TCarpetaTipo::kNinguna},
    {1, 'I', 0, true, " (*.IGC)", "IGC", TCarpetaTipo::kNinguna},
    {2, 'I', 0, true, " (*.IGZ)", "IGZ", TCarpetaTipo::kNinguna},
    {3, 'I', 85, false, "", "PLT", TCarpetaTipo::kNinguna},
    {4, 0, 0, false, "CSV File (*.CSV)", "CSV", TCarpetaTipo::kNinguna},
    {5, 'I', 92, false, "", "CMP", TCarpetaTipo::kNinguna},
    {6, 'E', 83, false, "", "TXT", TCarpetaTipo::kNinguna},
    {7, 0, 0, false, "APRS logs (*.APRS)", "APRS", TCarpetaTipo::kNinguna},
    {8, 0, 0, false, "NMEA logs (*.NMEA)", "NMEA", TCarpetaTipo::kNinguna},
    {9, 0, 0, false, "Text Format Tracks (*.txt)", "TXT", TCarpetaTipo::kNinguna},
    {10, 'E', 178, false, "", "GPX", TCarpetaTipo::kNinguna},
    {11, 0, 0, false, "Magellan Tracklogs (*.log)", "LOG", TCarpetaTipo::kNinguna},
    {12, 0, 0, false, "Google Earth Track Files (*.kmz)", "KMZ;KML", TCarpetaTipo::kNinguna},
    {13, 'I', 0, true, " (*.BTRK)", "BTRK", TCarpetaTipo::kNinguna},
    {14, 'I', 0, true, " (*.TCX)", "TCX;CRS", TCarpetaTipo::kNinguna},
    {15, 'K', 3, false, " (*.BMP)", "BMP", TCarpetaTipo::kNinguna},
    {16, 'K', 3, false, " (*.JPG)", "JPG", TCarpetaTipo::kNinguna},
    {17, 'K', 3, false, " (*.PNG)", "PNG", TCarpetaTipo::kNinguna},
    {18, 'K', 3, false, " (*.ECW)", "ECW", TCarpetaTipo::kNinguna},
    {19, 'K', 3, false, " (*.TIF)", "TIF", TCarpetaTipo::kNinguna},
    {20, 0, 0, false, "QuorvGPS RASTER image(*.RMAP)", "RMAP", TCarpetaTipo::kNinguna},
    {21, 'K', 3, false, " (*.SID)", "SID", TCarpetaTipo::kNinguna},
    {22, 'K', 3, false, " (*.RAS)", "RAS;RS", TCarpetaTipo::kNinguna},
    {25, 'K', 3, false, " (*.GIF)", "GIF", TCarpetaTipo::kNinguna},
    {27, 'K', 3, false, "jpeg2000 (*.JP2)", "JP2", TCarpetaTipo::kNinguna},
    {190, 'I', 28, false, "", "ICO", TCarpetaTipo::kNinguna},
    {191, 'K', 29, false, "", "MPV", TCarpetaTipo::kNinguna},
    {192, 0, 0, false, "QuorvGPS Fast Vector Maps (*.MPVF,*.VMAP)", "MPVF;VMAP", TCarpetaTipo::kNinguna},
    {193, 'K', 2, false, " (*.IMP)", "IMP", TCarpetaTipo::kNinguna},
    {194, 0, 0, false, "Ozi-Exporer Maps (*.map)", "MAP", TCarpetaTipo::kNinguna},
    {196, 0, 0, false, "Mapdekode (MapSource) Vector Maps (*.DBX)", "DBX", TCarpetaTipo::kNinguna},
    {197, 'K', 28, false, "", "ECW", TCarpetaTipo::kNinguna},
    {200, 'K', 2, false, " (*.TFW)", "TFW", TCarpetaTipo::kNinguna},
    {201, 'K', 2, false, " (*.JGW)", "JGW", TCarpetaTipo::kNinguna},
    {202, 0, 0, false, "QuorvGPS RASTER maps (*.RMAP)", "RMAP;RTMAP", TCarpetaTipo::kNinguna},
    {203, 0, 0, false, "OpenAir maps (*.txt)", "TXT", TCarpetaTipo::kNinguna},
    {205, 'K', 2, false, " MrSID (*.SID)", "SID", TCarpetaTipo::kNinguna},
    {208, 'K', 2, false, " jpeg2000 (*.JP2)", "JP2", TCarpetaTipo::kNinguna},
    {209, 0, 0, false, "Garmin IMG Maps (*.IMG)", "IMG", TCarpetaTipo::kNinguna},
    {210, 0, 0, false, "QuorvGPS HyperMaps (*.HMAP)", "HMAP", TCarpetaTipo::kNinguna},
    {211, 0, 0, false, "GML Vector Maps (*.DBX)", "GML", TCarpetaTipo::kNinguna},
    {212, 0, 0, false, "MP Vector Maps (*.MP)", "MP", TCarpetaTipo::kNinguna},
    {303, 'K', 85, false, " (*.DGN)", "DGN", TCarpetaTipo::kNinguna},
    {304, 'K', 71, false, "(*.E00)", "E00", TCarpetaTipo::kNinguna},
    {305, 'K', 71, false, "(*.SHP)", "SHP", TCarpetaTipo::kNinguna},
    {306, 'K', 70, false, " (*.DWG)", "DWG", TCarpetaTipo::kNinguna},
    {307, 'K', 70, false, " (*.DXF)", "DXF", TCarpetaTipo::kNinguna},
    {500, 'N', 85, false, " (*.hdr)", "HDR", TCarpetaTipo::kNinguna},
    {501, 'E', 46, false, "(*.3DR)", "3DR", TCarpetaTipo::kNinguna},
    {502, 0, 0, false, "QuorvGPS DEM (*.qdem)", "QDEM", TCarpetaTipo::kMapas},
    {503, 0, 0, false, "RIMINI DEM Format (*.dat)", "DAT", TCarpetaTipo::kNinguna},
    {504, 'N', 134, false, "", "TXT", TCarpetaTipo::kNinguna},
    {600, 'I', 0, false, " (*.trk,*.igc,*.plt,*.gpx)", "TRK;IGC;PLT;BTRK;GPX", TCarpetaTipo::kDatos},
    {602, 'K', 2, false, " (*.imp,*.map,*.mpvf,*.vmap)", "IMP;MAP;ECW;RMAP;RTMAP;MPVF;VMAP", TCarpetaTipo::kMapas},
    {604, 'N', 85, false, " (*.hdr,*.qdem)", "HDR;QDEM", TCarpetaTipo::kMapas},
    {700, 'L', 0, false, "", "WPT", TCarpetaTipo::kDatos},
    {704, 0, 0, false, "Text Format Waypoints (*.txt)", "TXT", TCarpetaTipo::kNinguna},
    {705, 'E', 178, false, "", "GPX", TCarpetaTipo::kDatos},
    {709, 0, 0, false, "Geocaching Waypoints (*.LOC)", "LOC", TCarpetaTipo::kNinguna},
    {710, 0, 0, false, "Waypoints BWPT (*.BWPT)", "BWPT", TCarpetaTipo::kDatos},
    {800, 'J', 0, false, "", "RTE", TCarpetaTipo::kDatos},
    {801, 'I', 165, false, "", "OLC", TCarpetaTipo::kNinguna},
    {802, 'E', 83, false, "", "TXT", TCarpetaTipo::kNinguna},
    {803, 'E', 178, false, "", "GPX", TCarpetaTipo::kNinguna},
    {804, 0, 0, false, "Magellan Routes  RTE (*.RTE)", "RTE", TCarpetaTipo::kDatos},
    {900, 0, 0, false, "3D Icon (*.3Di)", "3DI", TCarpetaTipo::kNinguna},
    {901, 0, 0, false, "3D Studio Icon (*.3DS)", "3DS", TCarpetaTipo::kNinguna},
    {902, 0, 0, false, "", "", TCarpetaTipo::kNinguna},
    {1000, 0, 0, false, "All files (*.*)", "*", TCarpetaTipo::kNinguna},
    {1100, 0, 0, false, "QuorvGPS Script file (*.qgs)", "QGS", TCarpetaTipo::kScripts},
    {1200, 'E', 0, false, "", "qjt", TCarpetaTipo::kMapas},
    {1201, 'E', 178, false, "", "GPX", TCarpetaTipo::kMapas},
    {1202, 0, 0, false, "Google Earth Files (*.kmz)", "KMZ;KML", TCarpetaTipo::kMapas},
    {1300, 'W', 27, false, " (*.JPG)", "JPG", TCarpetaTipo::kNinguna},
    {1500, 0, 0, false, "QuorvGPS Hipsometric colors (*.hipcolrs)", "hipcolrs", TCarpetaTipo::kNinguna},
};
// clang-format on

constexpr char const* kFiltroEjecutables = "Executable files (*.EXE)|*.EXE";
constexpr char const* kFiltroTodos = "All files (*.*)|*.*";

TFilaTipo const* Busca_Tipo(int32_t id) {
  for (TFilaTipo const& f : kTiposFichero) {
    if (f.id == id) return &f;
  }
  return nullptr;
}

DString Descripcion(TFilaTipo const& f) {
  DString texto;
  if (f.seccion != 0) {
    // The rows' lines are requests of their own (section and number in the table).
    texto = TIdiomaDefGPS::Texto(f.seccion, f.linea);
    if (f.mayuscula) texto.Primera_Letra_Mayusculas();
  }
  texto << f.texto;
  return texto;
}

// The data folders' and the maps folders' stored texts: the folder lists, ";" between folders, that
// the file page offers as its roots.
DString Carpetas_Datos() { return TConfig::Global().Get_Data_Folder(true); }
DString Carpetas_Mapas() { return TConfig::Global().Get_Maps_Folder(true); }
DString Primera_Carpeta_Mapas() { return TConfig::Global().Get_Maps_Folder(); }
DString Carpeta_Scripts() {
  DString carpeta(TStringNomFitx::Ret_Path_Exe());
  carpeta << "\\scripts";
  return carpeta;
}

DString Carpeta_De(TCarpetaTipo c) {
  switch (c) {
    case TCarpetaTipo::kDatos: return Carpetas_Datos();
    case TCarpetaTipo::kMapas: return Carpetas_Mapas();
    case TCarpetaTipo::kScripts: return Carpeta_Scripts();
    case TCarpetaTipo::kNinguna: break;
  }
  return DString();
}

// The all-types entry's display text longer than this is replaced by the language's short text.
constexpr int32_t kMaximoTextoTodos = 40;
constexpr int32_t kLineaTodosLosTipos = 299;

struct TUltimasCarpetas {
  std::mutex cerrojo;
  DString carpetas[kTiposPeticionFichero];
};

TUltimasCarpetas& Ultimas_Carpetas() {
  static TUltimasCarpetas tabla;
  return tabla;
}

}  // namespace

DString Get_Last_Open_Folder(int32_t tipo) {
  if (tipo < 0 || tipo >= kTiposPeticionFichero) return DString();
  TUltimasCarpetas& t = Ultimas_Carpetas();
  std::lock_guard<std::mutex> l(t.cerrojo);
  return t.carpetas[tipo];
}

void Set_Last_Open_Folder(int32_t tipo, char const* carpeta) {
  if (tipo < 0 || tipo >= kTiposPeticionFichero) return;
  TUltimasCarpetas& t = Ultimas_Carpetas();
  std::lock_guard<std::mutex> l(t.cerrojo);
  t.carpetas[tipo] = carpeta != nullptr ? carpeta : "";
}

int32_t TVecDatosSubtipo::Find_Subtipo(int32_t id) const {
  for (int32_t i = 0; i < Count(); ++i) {
    if ((*this)[i].subtipo == id) return i;
  }
  return -1;
}

int32_t TVecDatosSubtipo::Find_By_Extension(TStringNomFitx const& nombre) const {
  if (*nombre.extension() == 0) return -1;
  for (int32_t i = 0; i < Count(); ++i) {
    TDatosSubtipo const& s = (*this)[i];
    for (int32_t e = 0; e < s.Count(); ++e) {
      if (!s[e].IsEmpty() && nombre.es_extension(s[e].c_str())) return i;
    }
  }
  return -1;
}

void TVecDatosSubtipo::Insert_All_Types(char const* nombre, DString& filtro, char const* carpeta) {
  if (Count() < 2) return;
  DString muestra;
  DString patrones;
  bool primero = true;
  for (int32_t i = 0; i < Count(); ++i) {
    TDatosSubtipo const& s = (*this)[i];
    for (int32_t e = 0; e < s.Count(); ++e) {
      if (!primero) {
        muestra << ",";
        patrones << ";";
      }
      primero = false;
      DString minusculas(s[e]);
      minusculas.A_Minusculas();
      muestra << "*." << minusculas.c_str();
      patrones << "*." << s[e].c_str();
    }
  }
  DString texto(nombre != nullptr ? nombre : "");
  texto << " (" << muestra.c_str() << ")";
  if (texto.strlen() > kMaximoTextoTodos) texto = TIdiomaDefGPS::Texto('E', kLineaTodosLosTipos);
  DString nuevo(texto);
  nuevo << "|" << patrones.c_str() << "|" << filtro.c_str();
  filtro = nuevo;
  auto* todos = new TDatosSubtipo(-1);
  todos->carpeta = carpeta != nullptr ? carpeta : "";
  DString const vacio;
  todos->Add(&vacio);
  Insert(todos, 0);
}

void TVecDatosSubtipo::Add_Subtipo(int32_t id, DString& filtro) {
  TFilaTipo const* fila = Busca_Tipo(id);
  if (fila == nullptr) return;
  auto* tipo = new TDatosSubtipo(id);
  DString extensiones(fila->extensiones);
  if (!extensiones.IsEmpty()) extensiones.Separa_En_Palabras(";", *tipo, -1, false);
  tipo->carpeta = Carpeta_De(fila->carpeta);
  Insert(tipo);
  if (!filtro.IsEmpty()) filtro << "|";
  filtro << Descripcion(*fila).c_str() << "|";
  for (int32_t e = 0; e < tipo->Count(); ++e) {
    if (e > 0) filtro << ";";
    filtro << "*." << (*tipo)[e].c_str();
  }
}

void TVecDatosSubtipo::Add_Track_Subtipos(DString& filtro, bool guardar, bool combinado) {
  Add_Subtipo(0, filtro);
  Add_Subtipo(1, filtro);
  if (!guardar) Add_Subtipo(13, filtro);
  Add_Subtipo(10, filtro);
  if (guardar) return;
  for (int32_t id : {12, 3, 5, 6, 7, 11, 8}) Add_Subtipo(id, filtro);
  TListaMapasPlugIn::Global().Add_Track_File_Types(*this, filtro, guardar);
  if (combinado) Insert_All_Types(TIdiomaDefGPS::Texto('I', 0).c_str(), filtro, nullptr);
}

namespace {

DString Filtro_Fijo(int32_t tipo) {
  DString filtro;
  switch (tipo) {
    case 3: filtro << TIdiomaDefGPS::Texto('K', 3).c_str() << "(*.BMP)|*.bmp"; break;
    case 8: filtro << TIdiomaDefGPS::Texto('G', 33).c_str() << "|*.txt"; break;
    case 11: filtro << TIdiomaDefGPS::Texto('E', 15).c_str() << "|*.html"; break;
    case 25: filtro << TIdiomaDefGPS::Texto('K', 2).c_str() << "(*.IMP)|*.imp"; break;
    case 40: filtro << TIdiomaDefGPS::Texto('E', 125).c_str() << "|*.WAV|" << kFiltroEjecutables; break;
    case 41: filtro << kFiltroEjecutables; break;
    case 48: filtro << TIdiomaDefGPS::Texto('E', 125).c_str() << "|*.WAV"; break;
    default: break;
  }
  return filtro;
}

}  // namespace

bool Describe_File_Kind(int32_t tipo, DString& filtro_io, DString& extension_io, DString& carpeta_out,
                        DString& extra_out, bool guardar, TStringNomFitx const& nombre, TVecDatosSubtipo& subtipos_io,
                        int32_t& preseleccion_io) {
  // The texts are built apart and handed over at the end, so that a kind without file types leaves the
  // outputs as they were; the list is only added to by the kinds that have file types.
  DString filtro(filtro_io);
  DString extension(extension_io);
  DString extra(extra_out);
  int32_t preseleccion = preseleccion_io;
  DString propia;
  TVecDatosSubtipo& lista = subtipos_io;
  TListaMapasPlugIn const& plugins = TListaMapasPlugIn::Global();
  auto anyade = [&](std::initializer_list<int32_t> ids) {
    for (int32_t id : ids) lista.Add_Subtipo(id, filtro);
  };
  auto combinado = [&](char const* titulo, char const* carpeta) { lista.Insert_All_Types(titulo, filtro, carpeta); };
  switch (tipo) {
    case 0:
      lista.Add_Track_Subtipos(filtro, guardar, true);
      extension = *nombre.extension() != 0 ? nombre.extension() : "TRK";
      propia = Carpetas_Datos();
      extra = TConfig::Global().Last_Track.c_str();
      break;
    case 1:
    case 50:
      // 1001 was a file type once; asking for it adds nothing.
      anyade({tipo == 1 ? 9 : 704, 1000, 1001});
      break;
    case 2:
      anyade({193, 192});
      if (!guardar) anyade({202, 210, 192, 197});
      plugins.Add_Map_File_Types(lista, filtro);
      anyade({502});
      if (!guardar) combinado(TIdiomaDefGPS::Texto('K', 2).c_str(), nullptr);
      propia = Primera_Carpeta_Mapas();
      break;
    case 3:
    case 8:
    case 11:
    case 25:
    case 40:
    case 41:
    case 48:
      filtro = Filtro_Fijo(tipo);
      switch (tipo) {
        case 3: extension = "BMP"; break;
        case 8: extension = "TXT"; break;
        case 11: extension << "HTML"; break;
        case 25:
          extension = "IMP";
          propia = Primera_Carpeta_Mapas();
          break;
        case 40: extension << "WAV"; break;
        case 41: extension << "EXE"; break;
        default: propia = Carpetas_Datos(); break;
      }
      break;
    case 4:
      anyade({700, 705});
      plugins.Add_Waypoint_File_Types(lista, filtro, guardar);
      if (!guardar) combinado("Waypoints", nullptr);
      extension = "WPT";
      propia = Carpetas_Datos();
      break;
    case 5:
    case 56:
      anyade({800});
      if (!guardar) anyade({801, 802});
      anyade({803});
      if (tipo == 56) {
        lista.Add_Track_Subtipos(filtro, guardar, false);
        combinado("Routes & Tracks", nullptr);
      }
      extension = "RTE";
      propia = Carpetas_Datos();
      break;
    case 13:
      anyade({1200, 1201, 1202});
      if (!guardar) combinado(TIdiomaDefGPS::Texto('H', 27).c_str(), nullptr);
      extension = "QJT";
      propia = Carpetas_Mapas();
      break;
    case 14:
      anyade({502});
      if (!guardar) combinado(TIdiomaDefGPS::Texto('N', 85).c_str(), nullptr);
      extension << "QDEM";
      propia = Carpetas_Mapas();
      break;
    case 16:
    case 22:
      anyade({502});
      propia = Carpetas_Mapas();
      break;
    case 30:
      anyade({15, 16, 17});
      if (!guardar) {
        anyade({25});
        combinado(TIdiomaDefGPS::Texto('K', 3).c_str(), nullptr);
      }
      break;
    case 31:
      anyade({15, 16, 17, 18, 27, 202});
      plugins.Add_Raster_File_Types(lista, filtro, guardar);
      extension = "BMP";
      propia = Primera_Carpeta_Mapas();
      break;
    case 32:
      propia = Primera_Carpeta_Mapas();
      break;
    case 33:
      anyade({202});
      break;
    case 43: {
      anyade({602, 1200});
      plugins.Add_Map_File_Types(lista, filtro);
      anyade({600, 700, 709, 800, 502});
      propia = Carpetas_Datos();
      propia << ";" << Carpetas_Mapas().c_str();
      combinado("QuorvGPS Files", propia.c_str());
      preseleccion = TConfig::Global().Last_Open_Format;
      break;
    }
    case 45:
    case 46:
      if (!filtro.IsEmpty()) filtro << "|";
      filtro << kFiltroTodos;
      if (tipo == 45) propia = Carpetas_Datos();
      break;
    case 51:
      anyade({1100});
      propia = Carpeta_Scripts();
      break;
    case 52:
      anyade({16});
      extension = "PHOTO";
      propia = TConfig::Global().Dir_Fotos.c_str();
      break;
    default:
      return false;
  }
  DString const recordada = Get_Last_Open_Folder(tipo);
  carpeta_out = !recordada.IsEmpty() ? recordada : propia;
  filtro_io = filtro;
  extension_io = extension;
  extra_out = extra;
  preseleccion_io = preseleccion;
  return true;
}
