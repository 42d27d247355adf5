/*
 * Holds the base of the vector maps, whose methods mostly answer that nothing is there, and the
 * map read in cells from one file, with its levels. Open_Map_File walks the header in stored
 * order, with many fields present only from some version on, and fills names, styles, road
 * network, search index and levels. Later, Read_Cell fetches single cells through a level's offset
 * table, and Cell_Of_Point turns a coordinate into a column and row of it. The file position is
 * shared state: each header reader continues where the last one stopped, so code that jumps must
 * leave it at the next field.
 */
#include "engine/vectormaps/mapa_vectorial.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>
#include <algorithm>
#include <cctype>
#include <string>

#include "engine/base/fitx_utils.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/base/registra.h"
#include "engine/elements/campos.h"
#include "engine/elements/tipo_objeto_gps.h"
#include "engine/maps/layers/capa_polilineas.h"
#include "engine/geo/datum.h"
#include "engine/maps/layers/capas_polilineas_main.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/graphics/linea_ig.h"
#include "engine/navigation/red_mapa.h"
#include "engine/vectormaps/cache_celdas_mpvf.h"
#include "engine/vectormaps/dib_vect.h"
#include "engine/vectormaps/etiquetas_vect.h"
#include "engine/vectormaps/pintor_vect.h"
#include "engine/vectormaps/red_mapa_mpvf.h"
#include "engine/vectormaps/indice_geocodes.h"

// ---- TMapaVectorialBase ----

TMapaVectorialBase::TMapaVectorialBase(TElementoGPS* padre)
    : TElementoGPS(TipoObj_MapaVectorial, padre),
      datum(-1),
      tipo_mapa(0),
      indice_busqueda(nullptr),
      doble_cabecera(0.0),
      tiene_3d(0),
      id_red(0),
      valor_red(0),
      nombres(10, 10),
      nombres_idiomas(4, 4),
      nombres_localizados(10, 10),
      idioma_seleccionado(0),
      atributo(0),
      necesita_marco(0) {}

TMapaVectorialBase::~TMapaVectorialBase() { delete indice_busqueda; }

// Most methods from here on give the answer of a map that holds nothing: false, null, 0, a
// negative scale or an empty text. A derived map overrides what it can serve.
void TMapaVectorialBase::Hint_Elemento(DString& texto, TTemps64_UTC, TPuntoCoord*, TTemps64_UTC) { texto.Empty(); }
bool TMapaVectorialBase::Incre_Extremos(TRectCoord&) { return false; }
void TMapaVectorialBase::Cambia_Datums_Todo(int32_t, int32_t) {}
char const* TMapaVectorialBase::GetPathIcons() { return path_iconos.IsEmpty() ? nullptr : path_iconos.c_str(); }
void TMapaVectorialBase::ObtenHijos(VectorP<TElementoGPS>&) {}
int32_t TMapaVectorialBase::TieneHijos() const { return 0; }
bool TMapaVectorialBase::Busca_Elemento_GPS(TElementoGPS const&) const { return false; }

bool TMapaVectorialBase::Open_Map_File(TStringNomFitx const&, DString&, TMonitorProc*, TPolilineaCoords*, bool) {
  return false;
}

void TMapaVectorialBase::Paint_Levels(IDCcoord&, uint32_t) {}
void TMapaVectorialBase::Pinta_Elemento(IDCcoord&, int32_t, int32_t, int32_t) {}
TCapasPolilineas* TMapaVectorialBase::Get_Layer_Styles(int32_t) { return nullptr; }

bool TMapaVectorialBase::Load_Layer_Styles(TStringNomFitx const&, DString&) { return false; }

float TMapaVectorialBase::Get_Min_Scale() { return -1.0f; }
float TMapaVectorialBase::Get_Detail_Factor() { return 0.0f; }
TProyeccion* TMapaVectorialBase::Get_Projection() { return nullptr; }
int64_t TMapaVectorialBase::Memory_Size(bool) { return 0; }
bool TMapaVectorialBase::Has_Road_Network() { return false; }

bool TMapaVectorialBase::Reverse_Geocode(TPuntoCoord const&, DString& texto) {
  texto.Empty();
  return false;
}

bool TMapaVectorialBase::Has_Own_Scale(float&) { return false; }
bool TMapaVectorialBase::Styles_After_Open() { return false; }
bool TMapaVectorialBase::Scale_For_File() { return false; }
bool TMapaVectorialBase::Contains_Coord(TPuntoCoord const&) { return false; }
bool TMapaVectorialBase::Prepare_Data(TProyeccion const&, int32_t, DString&) { return true; }
bool TMapaVectorialBase::Change_Datum(int32_t) { return false; }
void TMapaVectorialBase::Close_Search_Index() {
  if (indice_busqueda != nullptr) indice_busqueda->Close();
}
bool TMapaVectorialBase::Find_Feature_At(TPuntoCoord const&, TVectorHitQuery&, int32_t, float) { return false; }

// Looks for the program language's short name among the languages of the map. When it is missing,
// index 0 is selected and the result is false, so idioma_seleccionado holds a defined value even
// with an empty list.
bool TMapaVectorialBase::Select_Language() {
  char const* corto = TIdiomaDefGPS::Global().idiomas.corto.c_str();
  for (int32_t i = 0; i < nombres_idiomas.Count(); ++i)
    if (std::strcmp(nombres_idiomas[i].c_str(), corto) == 0) {
      idioma_seleccionado = i;
      return true;
    }
  idioma_seleccionado = 0;
  return false;
}

bool TMapaVectorialBase::Has_Vector_Data() { return false; }
bool TMapaVectorialBase::Has_Address_Index() { return indice_busqueda != nullptr; }
// A section position of 0 or less counts as no section.
bool TMapaVectorialBase::Has_POI_Index() { return indice_busqueda != nullptr && indice_busqueda->pos_pois > 0; }
bool TMapaVectorialBase::Has_Postcodes() {
  return indice_busqueda != nullptr && indice_busqueda->version >= 4 && indice_busqueda->Postcode_Count() > 0;
}
char16_t const* TMapaVectorialBase::Get_Search_Keyboard() {
  char16_t const* teclado = indice_busqueda != nullptr ? indice_busqueda->Get_Search_Keyboard() : nullptr;
  return teclado != nullptr ? teclado : TIdiomaDefGPS::Global().GetKeyboard();
}
bool TMapaVectorialBase::Search_POI(char const*, TPuntoCoord const&, VectorP<TElementoGPS>&) { return false; }
bool TMapaVectorialBase::Search_POI(TPuntoCoord const&, int32_t, char const*, VectorP<TElementoGPS>&,
                                    VectorP<TElementoGPS>*, TMonitorProc*) {
  return false;
}
bool TMapaVectorialBase::Reverse_Geocode(TPuntoCoord const&, float, TGeoCode&, int32_t, float, float) { return false; }
void TMapaVectorialBase::Hint_Elemento(DString& texto, int32_t, int32_t) { texto.Empty(); }
TRedesMapa* TMapaVectorialBase::Get_Road_Network(TPuntoCoord const&, float) { return nullptr; }
bool TMapaVectorialBase::Find_Road_Link(TPuntoCoord const&, int32_t&) { return false; }

// ---- TMapaVectorialFast ----

namespace {

constexpr char kCorrupto[] = "Wrong File Header, the file is corrupted. ";
std::atomic<int32_t> g_fallos_celda{0};

// The header's reads, each checked against what is left of the file before it is used.
struct TLectorCabecera {
  TFicheroZKV& f;
  int64_t tam;
  // Once false, ok stays false, and later reads return zeros or empty texts without touching the
  // file. The header code can therefore read several fields in a row and test ok once.
  bool ok = true;
  bool Hay(int64_t n) {
    if (!ok) return false;
    int64_t p = f.PosActual64();
    // Compared by subtraction, because p + n could overflow for a huge stored length.
    if (n < 0 || p < 0 || p > tam || n > tam - p) ok = false;
    return ok;
  }
  template <class T>
  T Lee() {
    T v{};
    if (Hay(sizeof(T))) {
      if (!f.LeeBytes(&v, sizeof(T))) ok = false;
    }
    return v;
  }
  DString Texto() {
    DString t;
    // Two bytes of length and the closing byte are the least a text can take, so even an empty one
    // occupies 3 bytes.
    if (!Hay(3)) return t;
    uint16_t n = 0;
    f.LeeBytes(&n, 2);
    if (!Hay(static_cast<int64_t>(n) + 1)) return t;
    std::string b(static_cast<size_t>(n) + 1, '\0');
    if (!f.LeeBytes(b.data(), n + 1)) ok = false;
    t = b.c_str();
    return t;
  }
  bool Salta(int64_t n) {
    if (!Hay(n)) return false;
    f.Posicionate64(f.PosActual64() + n);
    return true;
  }
};

// Texts of the map carry its code page; from version 19 a stored 0 means 1252, before it the texts
// are in the default code page.
void Marca_Codepage(DString& t, int32_t version, int32_t codepage) {
  if (version >= 19 && !t.IsEmpty()) t.SetCodepage(codepage != 0 ? codepage : 1252);
}

}  // namespace

// Turns a file version into the coding level that Read_Cell hands to the cell decoder; several
// versions share one. Version 24 gives 13, version 21 gives 11, and anything below 13 gives 0.
int32_t Coding_Level(int32_t version) {
  if (version >= 26) return 15;
  if (version == 25) return 14;
  if (version >= 23) return 13;
  if (version == 22) return 12;
  if (version >= 20) return 11;
  if (version >= 15) return 10;
  if (version >= 13) return 9;
  return 0;
}

TLevelVectorialFast::TLevelVectorialFast(TMapaVectorialFast* m, int32_t i) : mapa(m), indice(i) {}

// No cached cell outlives its level.
TLevelVectorialFast::~TLevelVectorialFast() { MPVF_Cell_Cache().Remove_Level_Cells(this); }

// Reads the grid size of one level and notes where its cell table begins; a call after a success
// returns at once. It moves the file position and does not put it back.
bool TLevelVectorialFast::Read_Level_Header(DString& error) {
  if (cabecera_leida) return true;
  oeste = mapa->marco_oeste;
  este = mapa->marco_este;
  sur = mapa->marco_sur;
  norte = mapa->marco_norte;
  TFicheroZKV& f = mapa->fichero;
  TLectorCabecera l{f, f.FileSize64()};
  if (pos_cabecera <= 0 || pos_cabecera > l.tam) {
    error = kCorrupto;
    return false;
  }
  f.Posicionate64(pos_cabecera);
  columnas = l.Lee<int32_t>();
  filas = l.Lee<int32_t>();
  escala_limite = static_cast<float>(l.Lee<double>());
  ancho_coordenadas = mapa->version >= 20 ? l.Lee<int8_t>() : 12;
  if (!l.ok || columnas < 1 || filas < 1) {
    error = kCorrupto;
    return false;
  }
  inicio_tabla = f.PosActual64();
  int64_t entradas = static_cast<int64_t>(columnas) * filas;
  // Compared by division: columns times rows fits in 64 bits, but that product times 8 might not.
  // A table longer than the rest of the file is refused, so offsets of entries inside the grid
  // stay within the file.
  if (entradas > (l.tam - inicio_tabla) / 8) {
    error = kCorrupto;
    return false;
  }
  cabecera_leida = 1;
  // The line through (frame edge, grid edge) on each axis; north maps to row 0.
  vector2D recta;
  LineSlopeIntercept(recta, oeste, este, 0, columnas);
  pendiente_x = recta.x;
  origen_x = recta.y;
  LineSlopeIntercept(recta, norte, sur, 0, filas);
  pendiente_y = recta.x;
  origen_y = recta.y;
  return true;
}

bool TLevelVectorialFast::Cell_Of_Point_XY(double x, double y, int32_t& columna, int32_t& fila) const {
  // Compared in doubles first, so a far-away point never overflows the truncation.
  double c = (x - oeste) * columnas / (este - oeste);
  double r = (norte - y) * filas / (norte - sur);
  // The negated form also rejects NaN. The east and south edges lie outside: over 0 to 1000 with
  // 10 columns, x = 250 gives 2.5 and so column 2, while x = 1000 gives 10 and is refused.
  if (!(c >= 0 && c < columnas && r >= 0 && r < filas)) return false;
  columna = static_cast<int32_t>(c);
  fila = static_cast<int32_t>(r);
  return columna <= columnas - 1 && fila <= filas - 1;
}

// Projects the point into the map's plane first, with the map's datum. False covers both a failed
// projection and a point off the grid.
bool TLevelVectorialFast::Cell_Of_Point(TPuntoCoord const& punto, int32_t& columna, int32_t& fila) const {
  double x = 0, y = 0;
  if (!mapa->proyeccion.Project_XY(punto, x, y, mapa->datum)) return false;
  return Cell_Of_Point_XY(x, y, columna, fila);
}

TMapaVectorialFast::TMapaVectorialFast(TElementoGPS* padre)
    : TMapaVectorialBase(padre),
      capas(new TCapasPolilineasMain(this)),
      redes(new TRedesMapa(new TRedMapaMPVF(this, true), new TRedMapaMPVF(this, false))) {}

TMapaVectorialFast::~TMapaVectorialFast() {
  niveles.Clear(true);
  delete bocas_tunel;
  // Styles may be shared between maps. The global list is asked to release them first, and they
  // are deleted here only if it did not.
  if (capas && !Release_Shared_Layer(TListaCapasCompartidas::Global(), capas)) delete capas;
  capas = nullptr;
  delete redes;
  redes = nullptr;
  delete raster_companero;
  raster_companero = nullptr;
}

int32_t TMapaVectorialFast::Cell_Failures() { return g_fallos_celda.load(); }

// Appends to nombres and nombres_localizados in step, so one index serves both: the first holds
// the entry's leading text, the second the one in the selected language. An entry whose first text
// is empty goes into neither. It reads from the current position and expects idioma_seleccionado
// to be set.
bool TMapaVectorialFast::Read_Name_Tables(DString& error) {
  TLectorCabecera l{fichero, fichero.FileSize64()};
  int16_t n = l.Lee<int16_t>();
  if (!l.ok || n < 0) {
    error = kCorrupto;
    return false;
  }
  for (int i = 0; i < n && l.ok; ++i) {
    if (version < 26) {
      DString t = l.Texto();
      Marca_Codepage(t, version, codepage);
      if (!t.IsEmpty()) {
        nombres.Add(&t);
        nombres_localizados.Add(&t);
      }
      continue;
    }
    uint8_t m = l.Lee<uint8_t>();
    DString elegido;
    bool primero_vacio = true;
    for (int v = 0; v < m && l.ok; ++v) {
      DString t = l.Texto();
      Marca_Codepage(t, version, codepage);
      uint8_t idioma = l.Lee<uint8_t>();
      if (v == 0) {
        primero_vacio = t.IsEmpty();
        if (!primero_vacio) {
          nombres.Add(&t);
          elegido = t;
        }
      }
      // With "Londres" (language 0), "London" (language 2) and language 2 selected, nombres gets
      // "Londres" and the localized list "London". Without a match the first text stays.
      if (!t.IsEmpty() && idioma == idioma_seleccionado) elegido = t;
    }
    if (!primero_vacio) nombres_localizados.Add(&elegido);
  }
  if (!l.ok) error = kCorrupto;
  return l.ok;
}

// Copies the icon file stored in the map to the symbols folder, unless it is there already. Every
// outcome returns true, since the map opens without icons too, and each leaves the position at the
// end of the block, where the next header field begins.
bool TMapaVectorialFast::Read_Icon_Block(int64_t tam, DString& error) {
  int64_t inicio = fichero.PosActual64();
  std::string nombre = fichero_iconos.c_str();
  if (nombre.find('.') == std::string::npos) nombre += ".zip";
  // The name comes from the map file and is joined to a folder, so it must be a plain file name: a
  // separator, a colon or ".." would lead elsewhere. "icons" has become "icons.zip" by now, while
  // "a/b.zip" is refused.
  bool simple = nombre.find_first_of("\\/:") == std::string::npos && nombre.find("..") == std::string::npos;
  std::string ext = simple ? std::filesystem::path(nombre).extension().string() : std::string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  fichero.Posicionate64(inicio + tam);
  if (!simple || (ext != ".zip" && ext != ".qbmp")) {
    DString linea;
    linea.Dsprintf("Vector map icon file name refused: %s\n", fichero_iconos.c_str());
    RegistraComun(linea.c_str(), true);
    return true;
  }
  TStringNomFitx carpeta;
  carpeta.Set_Path_y_Fitx(TStringNomFitx::Ret_Path_Exe().c_str(), "symbols");
  TStringNomFitx objetivo;
  objetivo.Set_Path_y_Fitx(carpeta.c_str(), nombre.c_str());
  path_iconos = objetivo.c_str();
  // An existing file of at least the stored size is kept, so a longer one is not overwritten.
  if (objetivo.Verifica_Existencia_Archivo() && TFitxUtils::Get_File_Size(objetivo) >= tam) return true;
  // Copied in pieces under a temporary name and renamed, so no reader sees a partial icon file.
  TStringNomFitx temporal(objetivo);
  temporal += ".part";
  bool ok;
  {
    TFicheroZKV out;
    ok = out.Abre(temporal, FZKV_WRITE | FZKV_BINARY);
    std::vector<char> trozo(65536);
    for (int64_t hecho = 0; hecho < tam && ok;) {
      int n = static_cast<int>(std::min<int64_t>(tam - hecho, static_cast<int64_t>(trozo.size())));
      ok = fichero.LeeBytesPos(inicio + hecho, trozo.data(), n) && out.GuardaBytes(trozo.data(), n);
      hecho += n;
    }
    // Closed before the rename below, and also after a failed copy. A close that fails counts as a
    // failed write.
    if (out.Abierto()) ok = out.Cierra() && ok;
  }
  if (ok) ok = TFitxUtils::Move_File(temporal, objetivo);
  if (!ok) {
    TFitxUtils::Delete_File(temporal);
    RegistraComun("Vector map icons not written: the symbols folder cannot be written\n", true);
  }
  // Set again after the copy's reads, so that the header goes on behind the block in every case.
  fichero.Posicionate64(inicio + tam);
  (void)error;
  return true;
}

// Opens to one of two depths. With solo_catalogo the header is read up to the cell coding at most,
// and icons, styles and the road block are passed over; a full open goes on to the index, the date
// and the levels. A false return can leave the map partly filled.
bool TMapaVectorialFast::Open_Map_File(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor,
                                       TPolilineaCoords* borde, bool solo_catalogo) {
  if (!fichero.Abre(nombre, FZKV_READ | FZKV_BINARY | FZKV_HANDLE | FZKV_HANDLE_CACHE)) {
    if (error.IsEmpty()) error.Dsprintf(TIdiomaDefGPS::Formato('E', 50, "s", "Cannot open file %s"), nombre.c_str());
    return false;
  }
  nombre_fichero = DString(nombre.nom_fitx_ext());
  TLectorCabecera l{fichero, fichero.FileSize64()};
  auto corrupto = [&]() {
    error = kCorrupto;
    return false;
  };
  version = l.Lee<int32_t>();
  if (!l.ok) return corrupto();
  if (version < 4) {
    error.Dsprintf("Old version mpvf file (%d)", version);
    return false;
  }
  // A number beyond 1000 is taken for damage, while 27 to 1000 is a version above those this
  // reader knows and gets its own message.
  if (version > 1000) return corrupto();
  if (version > 26) {
    error = TIdiomaDefGPS::Texto('E', 49);
    DString v;
    v.Dsprintf(" (%d,26)", version);
    error += v;
    return false;
  }
  DString nombre_datum = l.Texto();
  if (!l.ok) return corrupto();
  datum = Datums_Engine().Find_Datum(nombre_datum.c_str());
  if (datum < 0) {
    error = TIdiomaDefGPS::Texto('E', 56);
    error += nombre_datum;
    return false;
  }
  if (version >= 24) {
    DString lista = l.Texto();
    // The map's name is the second field: "a|b|c" gives "b", and a text without a bar leaves
    // nombre_mapa as it is.
    char const* barra = std::strchr(lista.c_str(), '|');
    if (barra) {
      std::string segunda(barra + 1);
      size_t fin = segunda.find('|');
      if (fin != std::string::npos) segunda.resize(fin);
      nombre_mapa = segunda.c_str();
    }
  }
  double c[6];
  for (double& v : c) v = l.Lee<double>();
  DString linea_proy = l.Texto();
  marco_oeste = l.Lee<double>();
  marco_norte = l.Lee<double>();
  marco_este = l.Lee<double>();
  marco_sur = l.Lee<double>();
  if (!l.ok) return corrupto();
  // The frame must have real width and height, because Cell_Of_Point_XY divides by both.
  if (!std::isfinite(marco_oeste) || !std::isfinite(marco_este) || !std::isfinite(marco_norte) ||
      !std::isfinite(marco_sur) || !(marco_este > marco_oeste) || !(marco_norte > marco_sur))
    return corrupto();
  if (!proyeccion.Read_IMP_Projection(linea_proy.c_str(), error)) return false;
  TPuntoCoord a, b;
  a.Set_Grados(TPuntoGrados(c[0], c[1], static_cast<float>(c[2])));
  b.Set_Grados(TPuntoGrados(c[3], c[4], static_cast<float>(c[5])));
  a.Change_Datum(datum, -1);
  b.Change_Datum(datum, -1);
  extension = TRectCoord(a, b);
  factor_detalle = version >= 11 ? l.Lee<double>() : 0.0;
  tipo_mapa = version >= 14 ? l.Lee<uint32_t>() : 1;
  codepage = version >= 19 ? l.Lee<int32_t>() : 0;
  redes->Set_Codepage(codepage);
  // The name was read before the code page was known, so it can be marked only now.
  Marca_Codepage(nombre_mapa, version, codepage);
  if (version >= 26) {
    int32_t n = l.Lee<int32_t>();
    // There cannot be more languages than bytes in the file, and the loop also stops at the first
    // failed read.
    if (!l.ok || n < 0 || n > l.tam) return corrupto();
    for (int32_t i = 0; i < n && l.ok; ++i) { DString t = l.Texto(); nombres_idiomas.Add(&t); };
    if (!l.ok) return corrupto();
    // Must come before Read_Name_Tables, which picks the localized names by this choice.
    Select_Language();
  }
  if (version >= 23) {
    id_red = l.Lee<int32_t>();
    valor_red = l.Lee<int32_t>();
    uint8_t con_nombres = l.Lee<uint8_t>();
    if (!l.ok) return corrupto();
    if (id_red >= 64) id_red = 1;
    if (con_nombres) {
      pos_tablas_nombres = fichero.PosActual64();
      if (!Read_Name_Tables(error)) return false;
    }
  }
  if (version >= 26) {
    int32_t bordes = l.Lee<int32_t>();
    if (!l.ok) return corrupto();
    if (bordes > 1 || bordes < 0) {
      error = "Map border inconsistent";
      return false;
    }
    if (bordes == 1 && !Read_Border(borde)) return corrupto();
  }
  if (solo_catalogo) {
    if (version < 9) return true;
  }
  if (version >= 6) {
    if (!solo_catalogo) Monitor_Step(monitor, kPasoEstilos);
    if (version >= 19) fichero_iconos = l.Texto();
    if (fichero_iconos.IsEmpty()) fichero_iconos = "poi_icons.qbmp";
    if (version >= 20) {
      int32_t s_iconos = l.Lee<int32_t>();
      if (!l.ok || !l.Hay(s_iconos)) return corrupto();
      if (solo_catalogo || s_iconos == 0) {
        l.Salta(s_iconos);
      } else if (!Read_Icon_Block(s_iconos, error)) {
        return false;
      }
    }
    DString error_capas;
    if (solo_catalogo) {
      if (!capas->Skip_Block(fichero, error_capas)) {
        error = error_capas;
        return false;
      }
    } else {
      // The layer block is read in the map's code page, so the file's own is swapped for that time
      // and put back before the result is tested, which covers the failing return too.
      int cp = fichero.GetCodepageFichero();
      fichero.SetCodepageFichero(codepage);
      capas->nom = nombre;
      bool leido;
      // From version 24 on, with id_red of 1 or more, the styles go through the global shared
      // list. It gets the address of capas and so can put another object there.
      if (version >= 24 && id_red >= 1)
        leido = Read_Shared_Layer_Block(TListaCapasCompartidas::Global(), fichero, nombre, &capas, error_capas, nullptr);
      else
        leido = capas->Read_Block(fichero, error_capas, nullptr);
      fichero.SetCodepageFichero(cp);
      if (!leido) {
        error = error_capas;
        return false;
      }
    }
    uint8_t con_red = l.Lee<uint8_t>();
    if (!l.ok) return corrupto();
    if (con_red) {
      // The length counts from its own first byte, hence at least 8. The position is then set from
      // it, wherever the road reader stopped or if it was not called.
      int64_t p = fichero.PosActual64();
      int64_t largo = l.Lee<int64_t>();
      if (!l.ok || largo < 8 || largo > l.tam - p) return corrupto();
      if (!solo_catalogo && !Read_Road_Block(p, largo, monitor, error)) return false;
      fichero.Posicionate64(p + largo);
    }
  }
  codificacion_celdas = version >= 7 ? l.Lee<int32_t>() : 0;
  if (version >= 9) {
    l.Lee<int32_t>();
    l.Texto();
  }
  if (!l.ok) return corrupto();
  if (solo_catalogo) return true;
  // Opening again drops the old index first, so a file without one leaves the pointer null and
  // Has_Address_Index answers false.
  delete indice_busqueda;
  indice_busqueda = nullptr;
  if (version >= 10) {
    uint8_t con_indice = l.Lee<uint8_t>();
    if (!l.ok) return corrupto();
    if (con_indice) {
      int64_t p = fichero.PosActual64();
      int32_t largo = l.Lee<int32_t>();
      // The position of the point-of-interest section is stored only from version 24 on and with a
      // flag above 1; otherwise -1 stands for none.
      int32_t pos_pois = version >= 24 && con_indice > 1 ? l.Lee<int32_t>() : -1;
      if (!l.ok || largo < 0 || largo > l.tam - p) return corrupto();
      Monitor_Step(monitor, kPasoIndice);
      indice_busqueda = new TIndiceGeoCodesMPVF(redes->primera, codepage, DString(nombre.nom_fitx_ext()), this);
      DString error_indice;
      if (!indice_busqueda->Read_Header(fichero, error_indice, p + largo)) {
        error = "Error Reading the geocodes index";
        error += error_indice;
        return false;
      }
      indice_busqueda->pos_pois = pos_pois;
      indice_busqueda->localizador = &TMapaVectorialFast::Locate_Place;
      indice_busqueda->datos_localizador = this;
      fichero.Posicionate64(p + largo);
    }
  }
  if (version >= 15) {
    // The three reads run left to right, as each declarator is complete before the next. As
    // arguments of one call their order would not be fixed.
    int32_t anyo = l.Lee<int32_t>(), mes = l.Lee<int32_t>(), dia = l.Lee<int32_t>();
    doble_cabecera = l.Lee<double>();
    texto_cabecera = l.Texto();
    if (!l.ok) return corrupto();
    fecha_mapa.year = anyo;
    fecha_mapa.month = mes;
    fecha_mapa.day = dia;
  }
  Monitor_Step(monitor, kPasoNiveles);
  int32_t n_niveles = l.Lee<int32_t>();
  if (!l.ok || n_niveles < 0 || n_niveles > 100 || !l.Hay(static_cast<int64_t>(n_niveles) * 8)) return corrupto();
  niveles.Clear(true);
  for (int32_t i = 0; i < n_niveles; ++i) {
    int64_t pos = l.Lee<int64_t>();
    // A position of 0 or less is a level the file does not have. The others keep their table place
    // in indice, which can differ from their place in niveles: positions 900, 0, 4000 give two
    // levels with indices 0 and 2.
    if (pos > 0) {
      auto* nivel = new TLevelVectorialFast(this, i);
      nivel->pos_cabecera = pos;
      niveles.Insert(nivel);
    }
  }
  // Done in a second pass, because Read_Level_Header jumps to each level's header and would lose
  // the place in the list of positions.
  for (int32_t i = 0; i < niveles.Count(); ++i)
    if (!niveles[i].Read_Level_Header(error)) return false;
  fichero.SetCache(false);
  Read_Companion_Raster(nombre, error);
  return true;
}

// Looks up the cell's offset in the level's table and decodes the data there. A cell outside the
// grid, an offset of 0 and data that cannot be decoded all return false and add to the failure
// count.
bool TMapaVectorialFast::Read_Cell(TDibVect& celda, TLevelVectorialFast& nivel, int32_t fila, int32_t columna) {
  int32_t codigo = Coding_Level(version);
  bool ok = false;
  if (nivel.cabecera_leida && fila >= 0 && fila < nivel.filas && columna >= 0 && columna < nivel.columnas) {
    // The table runs row by row with 8 bytes per entry: with 10 columns, row 2 and column 3 is
    // entry 23, which lies 184 bytes in.
    int64_t entrada = nivel.inicio_tabla + (static_cast<int64_t>(columna) + static_cast<int64_t>(nivel.columnas) * fila) * 8;
    int64_t pos = 0;
    int64_t tam = fichero.FileSize64();
    if (fichero.LeeBytesPos(entrada, &pos, 8) && pos > 0 && pos < tam) {
      fichero.Posicionate64(pos);
      ok = Read_Cell_Data(celda, fichero, codificacion_celdas, capas, codigo, nivel.ancho_coordenadas);
    }
  }
  if (!ok) {
    int32_t n = ++g_fallos_celda;
    // Only the first 99 failures are logged, so a damaged map does not fill the log.
    if (n < 100) {
      DString linea;
      linea.Dsprintf("Error reading vmap cell version %d codifiks %d\n", codigo, codificacion_celdas);
      RegistraComun(linea.c_str(), true);
    }
  }
  return ok;
}

// Integer fields return directly; the others pass through Prepara_String_Campo with the caller's
// wishes about units. A field not listed returns false with a text in valor, and an exception is
// caught here and ends the same way.
bool TMapaVectorialFast::Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario,
                                                  bool con_unidad) {
  try {
    valor = TValCampo();
    switch (campo) {
      case 819:
        valor.SetDouble(tiene_3d ? 1 : 0);
        break;
      case 821:
      case 822:
        valor.SetDouble(0);
        break;
      case 835:
        valor.SetDouble(Has_Road_Network() ? 1 : 0);
        break;
      case 851:
        valor.SetInteger(primer_nivel);
        return true;
      case 854:
        valor.SetInteger(version);
        return true;
      default:
        valor.texto = "Internal Error";
        return false;
    }
    Prepara_String_Campo(campo, valor, en_unidad_usuario, con_unidad);
    return true;
  } catch (...) {
    valor.texto = "Undef. error in TMapaVectorialFast::Retorna_Val_Campo_Global";
    return false;
  }
}

bool TMapaVectorialFast::Busca_Elemento_GPS(TElementoGPS const& elemento) const {
  return capas != nullptr && capas->Busca_Elemento_GPS(elemento);
}

bool TMapaVectorialFast::Load_Layer_Styles(TStringNomFitx const& nombre, DString& error) {
  TFicheroZKV f;
  if (!f.Abre(nombre, FZKV_READ | FZKV_TEXT, &error)) return false;
  TStringNomFitx carpeta;
  carpeta.Set_Path_y_Fitx(TStringNomFitx::Ret_Path_Exe().c_str(), "symbols");
  capas->Read_Text(f, carpeta.c_str());
  Slot_116();
  // 16383 is 2^14 - 1, the largest id that 14 bits hold. The test looks at the layers in capas, so
  // it can run only after Read_Text has filled them.
  if (!capas->All_Ids_In_Range(0, 16383)) {
    error = "Wrong QLAY file: some layer ids are bigger than 14 bits";
    return false;
  }
  return true;
}

void TMapaVectorialFast::List_POI_Layers(int32_t flags, VectorP<TElementoGPS>& capas_poi) {
  TCapasPolilineas* estilos = Get_Layer_Styles(flags);
  if (estilos == nullptr) return;
  // Created without ownership, since the layers belong to the styles and must outlive this vector.
  VectorP<TCapaPolilineas> halladas(16, 16, false);
  estilos->Collect_Layers(halladas, (flags & 16) != 0);
  for (int32_t i = 0; i < halladas.Count(); ++i) capas_poi.Insert(&halladas[i]);
  // Sorts everything in capas_poi, including what the caller had already put there.
  if (capas_poi.Count() > 1) TElementoGPS::Ordena_Por_Nombre(capas_poi, 0, capas_poi.Count() - 1);
}

float TMapaVectorialFast::Get_Detail_Factor() {
  float f = static_cast<float>(factor_detalle);
  // Files before version 11 store no factor, so they get 0.45 as well.
  return f < 0.45f ? 0.45f : f;
}

// Gives the smaller of the last level's limit and the styles' maximum, where a negative value does
// not count: 500 and 300 give 300, 500 and -1 give 500. With four or more levels a limit of 900 or
// above is disregarded, and without levels the answer is -1.
float TMapaVectorialFast::Get_Min_Scale() {
  if (niveles.Count() == 0) return -1.0f;
  float limite = niveles.Last().escala_limite;
  if (niveles.Count() >= 4 && limite >= 900) limite = -1.0f;
  float s = capas ? capas->Max_Scale() : -1.0f;
  if (limite < 0) return s;
  if (s >= 0 && limite >= s) return s;
  return limite;
}

int64_t TMapaVectorialFast::Memory_Size(bool flag) {
  int64_t indice = indice_busqueda != nullptr ? indice_busqueda->Memory_Size() : 0;
  return 584 + 160 * static_cast<int64_t>(niveles.Count()) + redes->Memory_Size(flag) + indice;
}

TCapasPolilineas* TMapaVectorialFast::Get_Layer_Styles(int32_t) { return capas; }

void TMapaVectorialFast::Paint_Levels(IDCcoord& dc, uint32_t mascara_partes) {
  Paint_Vector_Levels(*this, dc, mascara_partes);
}

void TMapaVectorialFast::Pinta_Elemento(IDCcoord& dc, int32_t flags, int32_t codigo_feature, int32_t codigo_celda) {
  Paint_Found_Feature(*this, dc, flags, codigo_feature, codigo_celda);
}

// Reads the name tables again only when the selection really changed and the file is open. The
// file's lock covers the whole jump, and the old position is restored for whoever reads next. Both
// lists are emptied first, because Read_Name_Tables appends.
bool TMapaVectorialFast::Select_Language() {
  int32_t antes = idioma_seleccionado;
  bool r = TMapaVectorialBase::Select_Language();
  if (idioma_seleccionado != antes && pos_tablas_nombres > 0 && fichero.Abierto()) {
    fichero.seccion.Enter();
    int64_t p = fichero.PosActual64();
    nombres.Clear(true);
    nombres_localizados.Clear(true);
    fichero.Posicionate64(pos_tablas_nombres);
    DString error;
    Read_Name_Tables(error);
    fichero.Posicionate64(p);
    fichero.seccion.Leave();
  }
  return r;
}




bool TMapaVectorialFast::Incre_Extremos(TRectCoord& rect) {
  if (!extension.Is_Valid()) return false;
  return rect.Extend_By_Rect(extension);
}

bool TMapaVectorialFast::Has_Own_Scale(float&) { return false; }
