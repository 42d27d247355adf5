// The reader of OziExplorer ".map" calibration files.

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/base/dstring_numeros.h"
#include "engine/base/fichero_zkv.h"
#include "engine/elements/balizas_ficheros.h"
#include "engine/geo/datum.h"
#include "engine/maps/mapa.h"

namespace {

// Below this the "MSF" factor is taken as no factor at all.
constexpr double kMinimoFactor = 0.01;
// A geographic fit worse than this share of the map size is tried again in UTM.
constexpr double kMaximoResiduoGeografico = 5.0;
// Bounds of a map text. OziExplorer writes lines of a few dozen characters (the image path, at most a
// few hundred) and a few hundred lines at the most (30 calibration points, a border of some hundred
// points); a file beyond either is another program's file that shares the extension, and is refused
// before it is read whole.
constexpr int32_t kMaxLongitudLinea = 4096;
constexpr int32_t kMaxLineas = 20000;

// Bounds of the numbers of a map text: pixels as the image size allows them, degrees and minutes of
// the points, projected coordinates in any unit of the projections.
constexpr double kMaxPixel = 2e9;
constexpr double kMaxGrados = 360.0;
constexpr double kMaxMinutos = 60.0;
constexpr double kMaxProyectada = 1e9;

// A number of the map text, exponent form included: 0 for an empty field (OziExplorer leaves unused
// fields empty); NaN for a text that is no number or a value beyond `limite`, so that the point or
// line that holds it is left out.
double Numero(DString const& texto, double limite) {
  if (texto.IsEmpty()) return 0.0;
  double v = 0.0;
  if (!Datof_Completo(texto.c_str(), false, v) || !(std::fabs(v) <= limite)) return std::nan("");
  return v;
}

enum class TLineaMapa { Leida, Fin, Larga };

// The raw next line, as `get_linea_CR` reads it, but never more than `kMaxLongitudLinea` bytes.
TLineaMapa Lee_Linea(TFicheroZKV& fichero, DString& linea) {
  char bytes[kMaxLongitudLinea + 1];
  int32_t n = 0;
  bool algo = false;
  for (;;) {
    char const c = fichero.fgetc();
    if (fichero.Fin_Lectura()) break;
    algo = true;
    if (c == '\n') break;
    if (c == '\r') {
      // Only the LF of a CR LF pair belongs to this line end.
      char const siguiente = fichero.fgetc();
      if (!fichero.Fin_Lectura() && siguiente != '\n') fichero.Unget(siguiente);
      break;
    }
    if (n == kMaxLongitudLinea) return TLineaMapa::Larga;
    bytes[n++] = c;
  }
  if (!algo) return TLineaMapa::Fin;
  bytes[n] = 0;
  // A NUL byte ends the text as the whole-line reader's string would.
  linea = bytes;
  return TLineaMapa::Leida;
}

void Palabras(DString const& linea, Vector<DString>& palabras) {
  palabras.Clear(true);
  linea.Separa_En_Palabras(",", palabras, -1, true);
  for (int32_t i = 0; i < palabras.Count(); ++i) {
    if (palabras.Exists(i)) palabras[i].Saca_EspaciosTabs_AntesDespues();
  }
}

DString const& Palabra(Vector<DString> const& palabras, int32_t i) {
  static DString const vacia;
  return i >= 0 && i < palabras.Count() && palabras.Exists(i) ? palabras[i] : vacia;
}

bool Empieza(DString const& linea, char const* prefijo) {
  return linea.strncmp(prefijo, static_cast<int>(std::strlen(prefijo))) == 0;
}

// The projections that number their zones with a text of their own (grid squares, lettered zones).
bool Tiene_Zona_Propia(int id) {
  switch (id) {
    case 3:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 14:
      return true;
    default:
      return false;
  }
}

// The image line: an absolute name on another drive, or one that names nothing, is looked for by its
// bare name beside the map file; a relative one is taken from the map file's folder.
DString Resuelve_Imagen(DString const& linea, TStringNomFitx const& mapa) {
  TStringNomFitx imagen(linea.c_str());
  TStringNomFitx const carpeta = mapa.npath();
  if (imagen.Path_Absoluto()) {
    char const* const a = imagen.c_str();
    char const* const b = mapa.c_str();
    bool const otra_unidad = a[0] != 0 && b[0] != 0 && a[0] != b[0];
    if (otra_unidad || !imagen.Verifica_Existencia_Archivo()) {
      TStringNomFitx al_lado;
      al_lado.Set_Path_y_Fitx(carpeta.c_str(), imagen.nom_fitx_ext());
      if (al_lado.Verifica_Existencia_Archivo()) imagen = al_lado;
    }
  } else {
    TStringNomFitx al_lado;
    al_lado.Set_Path_y_Fitx(carpeta.c_str(), imagen.c_str());
    imagen = al_lado;
  }
  return DString(imagen.c_str());
}

}  // namespace

bool TMapa::Read_Ozi_Map(TStringNomFitx const& nombre, DString& error) {
  TFicheroZKV fichero;
  nom = nombre;
  if (!fichero.Abre(nombre, FZKV_READ | FZKV_TEXT)) {
    Image_File.Empty();
    error = "Map file not found.";
    return false;
  }
  fichero.Lee_BOM();
  DString const no_es_mapa("This .MAP seems not to be an OziExplorer map file");
  Vector<DString> lineas(0, 64);
  DString linea;
  // The first line tells an OziExplorer map before anything else is read.
  if (Lee_Linea(fichero, linea) != TLineaMapa::Leida || linea.strstr("OziExplorer") < 0) {
    error = no_es_mapa;
    return false;
  }
  lineas.Insert(new DString(linea));
  for (;;) {
    TLineaMapa const leida = Lee_Linea(fichero, linea);
    if (leida == TLineaMapa::Fin) break;
    if (leida == TLineaMapa::Larga) {
      error = no_es_mapa;
      error << " (line " << lineas.Count() + 1 << " is longer than " << kMaxLongitudLinea << " characters)";
      return false;
    }
    if (lineas.Count() >= kMaxLineas) {
      error = no_es_mapa;
      error << " (more than " << kMaxLineas << " lines)";
      return false;
    }
    lineas.Insert(new DString(linea));
  }
  fichero.Cierra();
  int32_t const n = lineas.Count();
  auto texto = [&lineas, n](int32_t i) -> DString const& {
    static DString const vacia;
    return i < n && lineas.Exists(i) ? lineas[i] : vacia;
  };
  DString imagen(texto(2));
  fichero.TransformStrCodepage(imagen);
  imagen.Saca_EspaciosTabs_AntesDespues();
  Image_File = imagen.IsEmpty() ? imagen : Resuelve_Imagen(imagen, nom);

  Vector<DString> palabras(0, 20);
  Palabras(texto(4), palabras);
  DString const& nombre_datum = Palabra(palabras, 0);
  int32_t const datum = Datums_Engine().Find_Datum(nombre_datum.c_str());
  if (datum < 0) {
    error = Texto_Datum_Desconocido(nombre_datum.c_str());
    return false;
  }

  double factor = 1.0;
  if (Empieza(texto(5), "MSF,")) {
    DString valor(texto(5).c_str() + 4);
    valor.Saca_EspaciosTabs_AntesDespues();
    factor = Numero(valor, kMaxPixel);
    if (!(factor >= kMinimoFactor) || !std::isfinite(factor)) factor = 1.0;
  }
  double const escala = 1.0 / factor;

  int32_t linea_proyeccion = -1, linea_parametros = -1;
  for (int32_t i = 0; i < n; ++i) {
    if (Empieza(texto(i), "Map Projection,")) linea_proyeccion = i;
    if (Empieza(texto(i), "Projection Setup,")) linea_parametros = i;
  }
  DString error_proyeccion;
  if (!Projection.Read_MAP_Projection(linea_proyeccion >= 0 ? texto(linea_proyeccion).c_str() : nullptr,
                                      linea_parametros >= 0 ? texto(linea_parametros).c_str() : nullptr,
                                      error_proyeccion)) {
    error = error_proyeccion.IsEmpty() ? DString("Error reading MAP file.") : error_proyeccion;
    return false;
  }

  Calibration.Clear(true);
  int const id = Projection.Id();
  for (int32_t i = 0; i < n; ++i) {
    if (!Empieza(texto(i), "Point")) continue;
    Palabras(texto(i), palabras);
    int32_t const m = palabras.Count();
    if (m < 16 || Palabra(palabras, 2).IsEmpty() || Palabra(palabras, 3).IsEmpty()) continue;
    TPuntoUnion punto;
    punto.pixel_x = Numero(Palabra(palabras, 2), kMaxPixel) * escala;
    punto.pixel_y = Numero(Palabra(palabras, 3), kMaxPixel) * escala;
    if (!std::isfinite(punto.pixel_x) || !std::isfinite(punto.pixel_y)) continue;
    if (!Palabra(palabras, 6).IsEmpty()) {
      double lat = Numero(Palabra(palabras, 6), kMaxGrados) + Numero(Palabra(palabras, 7), kMaxMinutos) / 60.0;
      double lon = Numero(Palabra(palabras, 9), kMaxGrados) + Numero(Palabra(palabras, 10), kMaxMinutos) / 60.0;
      if (Empieza(Palabra(palabras, 8), "S")) lat = -lat;
      if (Empieza(Palabra(palabras, 11), "W")) lon = -lon;
      if (!std::isfinite(lat) || !std::isfinite(lon)) continue;
      punto.coord.Set_Grados(TPuntoGrados(lon, lat));
    } else if (Tiene_Zona_Propia(id)) {
      TPuntoProyZona zona;
      zona.x = Numero(Palabra(palabras, 14), kMaxProyectada);
      zona.y = Numero(Palabra(palabras, 15), kMaxProyectada);
      if (!std::isfinite(zona.x) || !std::isfinite(zona.y)) continue;
      zona.zona = Palabra(palabras, 13);
      zona.norte = !Empieza(Palabra(palabras, 16), "S");
      TPuntoCoord c;
      if (!Projection.Zone_Point_To_Coord(zona, c, datum)) continue;
      punto.coord.Set_Coord(c);
    } else {
      if (m > 17) continue;
      double const este = Numero(Palabra(palabras, 14), kMaxProyectada);
      double const norte = Numero(Palabra(palabras, 15), kMaxProyectada);
      long const zona = std::strtol(Palabra(palabras, 13).c_str(), nullptr, 10);
      if (!(std::fabs(este) >= 0.5) || !std::isfinite(norte) || zona < 1 || zona > 60) continue;
      DString const& hemisferio = Palabra(palabras, 16);
      TPuntoUTM utm;
      utm.x = este;
      utm.y = norte;
      utm.zona = static_cast<int8_t>(zona);
      utm.banda = Empieza(hemisferio, "N") || Empieza(hemisferio, "n") ? 'T' : 'G';
      utm.altitud = 0.0f;
      punto.coord.Set_UTM(utm);
    }
    Calibration.Insert(new TPuntoUnion(punto));
  }
  if (Calibration.Count() < 2) {
    error = "Error: Could not read 2 calibration points.";
    return false;
  }

  Bitmap_Width = -1;
  Bitmap_Height = -1;
  Main_Polygon_Bitmap.Clear(true);
  VectorQ<TPuntoCoord> borde;
  int32_t const configurado = Datum_Configurado();
  auto agranda = [this](double x, double y) {
    if (std::isfinite(x) && std::fabs(x) < 2e9 && static_cast<int32_t>(x) > Bitmap_Width) {
      Bitmap_Width = static_cast<int32_t>(x);
    }
    if (std::isfinite(y) && std::fabs(y) < 2e9 && static_cast<int32_t>(y) > Bitmap_Height) {
      Bitmap_Height = static_cast<int32_t>(y);
    }
  };
  for (int32_t i = 0; i < n; ++i) {
    Palabras(texto(i), palabras);
    DString const& clave = Palabra(palabras, 0);
    if (clave.Strcmp("IWH") == 0) {
      agranda(Numero(Palabra(palabras, 2), kMaxPixel) * escala, Numero(Palabra(palabras, 3), kMaxPixel) * escala);
    } else if (clave.Strcmp("MMPXY") == 0) {
      double const x = Numero(Palabra(palabras, 2), kMaxPixel) * escala;
      double const y = Numero(Palabra(palabras, 3), kMaxPixel) * escala;
      if (!std::isfinite(x) || !std::isfinite(y)) continue;
      agranda(x, y);
      Main_Polygon_Bitmap.Insert(new vector2D(x, y));
    } else if (clave.Strcmp("MMPLL") == 0) {
      double const lon = Numero(Palabra(palabras, 2), kMaxGrados);
      double const lat = Numero(Palabra(palabras, 3), kMaxGrados);
      if (!std::isfinite(lon) || !std::isfinite(lat)) continue;
      TPuntoCoordE e;
      e.Set_Grados(TPuntoGrados(lon, lat));
      if (datum != configurado) e.Change_Datum(datum, configurado);
      TPuntoCoord c = e.Get_Coord();
      c.altitud = -1.0f;
      borde.Insert(new TPuntoCoord(c), borde.Count());
    }
  }
  // The size line usually follows the border points, so the clip rule waits for the whole size.
  Polygon_Is_Clip = 0;
  for (int32_t i = 0; i < Main_Polygon_Bitmap.Count(); ++i) {
    vector2D const& p = Main_Polygon_Bitmap[i];
    if ((p.x > 1 && p.x < Bitmap_Width - 1) || (p.y > 1 && p.y < Bitmap_Height - 1)) Polygon_Is_Clip = 1;
  }
  if (borde.Count() >= 4) {
    Main_Polygon.Vacia();
    for (int32_t i = 0; i < borde.Count(); ++i) Main_Polygon.puntos.Insert(new TPuntoCoord(borde[i]), i);
    Main_Polygon.Update_Extent();
    Main_Polygon.tipo = TPolilineaCoords::kLineaCerrada;
  }
  if (Bitmap_Width < 0) {
    for (int32_t i = 0; i < Calibration.Count(); ++i) {
      if (Calibration.Exists(i)) agranda(Calibration[i].pixel_x, Calibration[i].pixel_y);
    }
  }

  Fit_Mode = id == 1 || id == 2 ? 1 : 0;
  Datum = datum;
  auto ajusta = [this](DString& texto_error) {
    if (!Check_Calibration(texto_error)) return 0;
    Fit_Calibration();
    Update_Whole_World();
    return Compute_Residual(texto_error) ? 1 : 2;
  };
  int resultado = ajusta(error);
  if (resultado == 1 && Projection.Id() == 1 && Calibration_Error * 100.0 > kMaximoResiduoGeografico) {
    Projection.Create(0);
    Fit_Mode = 0;
    resultado = ajusta(error);
  }
  if (resultado == 0 && error.IsEmpty()) error = "Map with wrong calibration points";
  return resultado == 1;
}
