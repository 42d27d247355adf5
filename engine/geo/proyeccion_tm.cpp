/*
 * Converts between degrees and planar coordinates for a family of transverse Mercator projections,
 * leaving the series itself to functions such as Grados_a_TM and UTM_a_Grados. The plain class
 * holds five parameters that text, definitions or files can replace; the national grids and the
 * file grid reuse its Forward and Inverse with other defaults. The grids add a second step,
 * To_Zone_Point and From_Zone_Point, which trades full coordinates for square letters plus a
 * remainder and back. The UTM classes keep zona, banda and norte instead, and these must agree:
 * code that changes norte has to bring banda along.
 */
#include "engine/geo/proyeccion_tm.h"

#include <cmath>
#include <cstdio>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/geo/datum.h"
#include "engine/geo/definicion_proy.h"
#include "engine/geo/punto_coord.h"
#include "engine/geo/rect_coord.h"

namespace {

// A transverse Mercator is usable up to a quarter turn from its central meridian, with a little room
// for maps that reach just past it.
constexpr double kMediaVuelta = 90.5;

// The keys a transverse Mercator definition must carry, no more: VERSION to FE.
constexpr int kMascaraTM = 255;

constexpr int kZonaMin = 1;
constexpr int kZonaMax = 60;

// The national grids' 100 km squares, rows from south to north, columns from west to east ('I' is not
// used).
constexpr char kCuadricula[5][6] = {"VWXYZ", "QRSTU", "LMNOP", "FGHJK", "ABCDE"};
constexpr double kCuadro500 = 500000.0;
constexpr double kCuadro100 = 100000.0;

// The northing comes before the easting, the same order as Write_Params and Read_Params. All five
// arguments are doubles, so the compiler will not notice a swap.
TParametrosTM Param(double meridiano, double latitud, double norte, double este, double escala) {
  TParametrosTM p;
  p.meridiano_central = meridiano;
  p.latitud_origen = latitud;
  p.falso_norte = norte;
  p.falso_este = este;
  p.escala = escala;
  return p;
}

TParametrosTM const kDefectoTM = Param(3.0, 0.0, 0.0, 500000.0, 0.9996);
TParametrosTM const kDefectoBNG = Param(-2.0, 49.0, -100000.0, 400000.0, 0.9996013);
TParametrosTM const kDefectoIrish = Param(-8.0, 53.5, 250000.0, 200000.0, 1.000035);
TParametrosTM const kDefectoFichero = Param(5.38763, 0.0, -5316592.0, 155000.0, 0.9999079);

// A scale of 0 divides the inverse by zero; a parameter that is no number poisons every point.
bool Parametros_Validos(TParametrosTM const& p) {
  // The comparison also refuses negative scales. Callers run this on a local copy before they
  // touch the projection's own parameters.
  return std::isfinite(p.meridiano_central) && std::isfinite(p.latitud_origen) && std::isfinite(p.falso_norte) &&
         std::isfinite(p.falso_este) && std::isfinite(p.escala) && p.escala > 0.0;
}

// The longitudes of both corners into [centro - 90.5, centro + 90.5].
void Limita_Longitudes(TRectCoord& area, double centro) {
  area.Clamp_Longitudes(centro - kMediaVuelta, centro + kMediaVuelta);
}

// Searches only the first columnas columns, because the Irish grid uses four of the five: with 4,
// the letters Z, U, P, K and E are not found. The match is case-sensitive, and fila and columna
// keep their old values when it fails.
bool Busca_Letra(char letra, int columnas, int& fila, int& columna) {
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < columnas; ++c)
      if (kCuadricula[r][c] == letra) {
        fila = r;
        columna = c;
        return true;
      }
  return false;
}

// The grids' zone point starts as the projected point, northern, without a square.
void Empieza_Cuadricula(vector3D const& proyectado, TPuntoProyZona& salida) {
  // Callers append their letters with +=, so the text has to be emptied here or a reused salida
  // would keep its old square in front.
  salida.x = proyectado.x;
  salida.y = proyectado.y;
  salida.z = proyectado.z;
  salida.norte = true;
  salida.zona.Empty();
}

char Banda_Hemisferio(bool norte) { return norte ? 'T' : 'G'; }
// Bands A to M lie south of the equator and N onwards north, so the 'G' above reads back as south
// and 'T' as north. A band of 0 counts as north.
bool Banda_Sur(char banda) { return banda >= 'A' && banda < 'N'; }

}  // namespace

char Letra_Cuadricula(int fila, int columna) {
  if (fila < 0 || fila > 4 || columna < 0 || columna > 4) return '-';
  return kCuadricula[fila][columna];
}

// ---- Transverse Mercator ----

TProyeccionTransversalMercator::TProyeccionTransversalMercator()
    : TProyeccionTransversalMercator(3, kDefectoTM, "Transversal Mercator") {}

TProyeccionTransversalMercator::TProyeccionTransversalMercator(int id_clase, TParametrosTM const& defecto,
                                                               char const* nombre_clase)
    : TProyeccionVirtual(id_clase), parametros(defecto), nombre(nombre_clase) {}

bool TProyeccionTransversalMercator::Forward(TPuntoGrados const& grados, vector3D& salida, int datum) {
  // The results go through locals, so a failed conversion leaves salida untouched. The altitude
  // passes through unchanged.
  double x = 0.0, y = 0.0;
  if (!Grados_a_TM(grados, x, y, datum, parametros)) return false;
  salida.x = x;
  salida.y = y;
  salida.z = grados.altitud;
  return true;
}

bool TProyeccionTransversalMercator::Inverse(vector3D const& proyectado, TPuntoGrados& grados, int datum) {
  grados.altitud = static_cast<float>(proyectado.z);
  return TM_a_Grados(proyectado.x, proyectado.y, grados, datum, parametros);
}

// Read_Params expects these values in this same order, as words 1 to 5 of its line.
void TProyeccionTransversalMercator::Write_Params(DString& texto) {
  Anyade_Param(texto, parametros.meridiano_central);
  Anyade_Param(texto, parametros.latitud_origen);
  Anyade_Param(texto, parametros.falso_norte);
  Anyade_Param(texto, parametros.falso_este);
  Anyade_Param(texto, parametros.escala);
}

bool TProyeccionTransversalMercator::Read_Params(Vector<DString>& palabras) {
  // Word 0 is not read here, so five parameters need six words.
  if (palabras.Count() < 6) return false;
  TParametrosTM p;
  p.meridiano_central = palabras[1].atof();
  p.latitud_origen = palabras[2].atof();
  p.falso_norte = palabras[3].atof();
  p.falso_este = palabras[4].atof();
  p.escala = palabras[5].atof();
  // The check runs on the local copy, so a refused line leaves the current parameters in force.
  if (!Parametros_Validos(p)) return false;
  parametros = p;
  return Init_Constants();
}

bool TProyeccionTransversalMercator::Read_Foreign_Params(Vector<DString>& palabras) {
  if (palabras.Count() < 6) return false;
  TParametrosTM p;
  // Latitude precedes longitude and easting precedes northing here, the reverse of Read_Params, so
  // the two index lists cannot be shared.
  p.latitud_origen = palabras[1].atof();
  p.meridiano_central = palabras[2].atof();
  p.escala = palabras[3].atof();
  p.falso_este = palabras[4].atof();
  p.falso_norte = palabras[5].atof();
  if (!Parametros_Validos(p)) return false;
  parametros = p;
  return true;
}

bool TProyeccionTransversalMercator::Set_Definition(TDefinicionProy const& definicion, int id_nuevo) {
  // An equality test rather than a bit test: a definition with an extra key is refused just like
  // one with a key missing.
  if (definicion.mascara != kMascaraTM) return false;
  TParametrosTM p;
  p.meridiano_central = definicion.lon_origen;
  p.latitud_origen = definicion.lat_origen;
  p.falso_norte = definicion.falso_norte;
  p.falso_este = definicion.falso_este;
  p.escala = definicion.escala;
  if (!Parametros_Validos(p)) return false;
  // Nothing is assigned before the parameters have passed, so a refused definition changes neither
  // the id nor the name.
  id = id_nuevo;
  nombre = definicion.nombre;
  parametros = p;
  // Is_Predefined returns this flag in the plain class, so from here on the projection reports
  // itself as predefined.
  definida_fichero = true;
  return Init_Constants();
}

void TProyeccionTransversalMercator::Valid_Area(TRectCoord& area) {
  Limita_Longitudes(area, parametros.meridiano_central);
}

// The adjustment is not part of this copy; Clone_With_Adjustment adds it for callers that need it.
void TProyeccionTransversalMercator::Copia_A(TProyeccionTransversalMercator& clon) const {
  Copia_Base_A(clon);
  clon.parametros = parametros;
  clon.nombre = nombre;
}

// Each derived grid overrides this. The object made here is of the plain class, so a grid cloned
// through it would lose its letter squares.
TProyeccionVirtual* TProyeccionTransversalMercator::Clone() {
  TProyeccionTransversalMercator* clon = new TProyeccionTransversalMercator;
  Copia_A(*clon);
  return clon;
}

// ---- British National Grid ----

TProyeccion_TM_BNG::TProyeccion_TM_BNG()
    : TProyeccionTransversalMercator(6, kDefectoBNG, "BGN (British National Grid)") {
  datum_preferido = Datums_Engine().Find_Datum("Ord Srvy Grt Britn");
}

// Finds the 500 km square first, then the 100 km square inside it. For x 651409 and y 313177, a is
// 1 and b is 0, so the first letter is at row 1, column 3: 'T'. The rest, 151409 and 313177, gives
// c 1 and d 3, row 3, column 1: 'G'. The result is "TG" with 51409 and 13177.
bool TProyeccion_TM_BNG::To_Zone_Point(vector3D const& proyectado, TPuntoProyZona& salida) {
  Empieza_Cuadricula(proyectado, salida);
  double x = proyectado.x, y = proyectado.y;
  // Also refuses NaN; the first letter's row and column must stay inside the table.
  if (!(x >= 0.0 && y >= 0.0 && x < 3 * kCuadro500 && y < 4 * kCuadro500)) {
    // Outside the lettered area the full coordinates stay in salida. '-' is not in the table, so
    // From_Zone_Point adds nothing and returns them as they were.
    salida.zona = "--";
    return true;
  }
  int const a = static_cast<int>(x * 2e-6);
  int const b = static_cast<int>(y * 2e-6);
  // The grid's origin lies in the square at row 1, column 2 of the table, hence the offsets. The
  // limits above keep a at 2 or less and b at 3 or less, so neither index passes 4.
  char const primera = Letra_Cuadricula(b + 1, a + 2);
  // The 500 km part must go before the second letter is worked out; otherwise c and d could pass 4
  // and give '-'.
  x -= a * kCuadro500;
  y -= b * kCuadro500;
  int const c = static_cast<int>(x * 1e-5);
  int const d = static_cast<int>(y * 1e-5);
  char const segunda = Letra_Cuadricula(d, c);
  x -= c * kCuadro100;
  y -= d * kCuadro100;
  salida.zona += primera;
  salida.zona += segunda;
  salida.x = x;
  salida.y = y;
  return true;
}

// Undoes To_Zone_Point by adding back the corner of each lettered square. For "TG" with 51409 and
// 13177, 'T' adds 500000 to x and 0 to y, 'G' adds 100000 and 300000, giving 651409 and 313177.
// Without letters the point is taken as full coordinates.
bool TProyeccion_TM_BNG::From_Zone_Point(TPuntoProyZona const& punto, vector3D& salida) {
  salida.x = punto.x;
  salida.y = punto.y;
  salida.z = punto.z;
  int r = 0, c = 0;
  if (punto.zona.strlen() >= 1 && Busca_Letra(punto.zona[0], 5, r, c)) {
    // These are the same offsets as in To_Zone_Point, so squares west or south of the origin
    // subtract: 'V', at row 0, column 0, moves x by -1000000 and y by -500000.
    salida.x += (c - 2) * kCuadro500;
    salida.y += (r - 1) * kCuadro500;
  }
  if (punto.zona.strlen() >= 2 && Busca_Letra(punto.zona[1], 5, r, c)) {
    salida.x += c * kCuadro100;
    salida.y += r * kCuadro100;
  }
  return true;
}

TProyeccionVirtual* TProyeccion_TM_BNG::Clone() {
  TProyeccion_TM_BNG* clon = new TProyeccion_TM_BNG;
  Copia_A(*clon);
  return clon;
}

// ---- Irish Grid ----

TProyeccion_TM_Irish::TProyeccion_TM_Irish() : TProyeccionTransversalMercator(7, kDefectoIrish, "Irish Grid") {
  datum_preferido = Datums_Engine().Find_Datum("Ireland 1965");
}

// One letter is enough here, as the whole grid fits in a single 500 km square. For x 315904 and y
// 234671, c is 3 and d is 2, which gives 'O' with 15904 and 34671.
bool TProyeccion_TM_Irish::To_Zone_Point(vector3D const& proyectado, TPuntoProyZona& salida) {
  Empieza_Cuadricula(proyectado, salida);
  double const x = proyectado.x, y = proyectado.y;
  // Four columns by five rows of squares. Written as a negated condition so that NaN also ends up
  // in this branch.
  if (!(x >= 0.0 && y >= 0.0 && x < 4 * kCuadro100 && y < 5 * kCuadro100)) {
    salida.zona = "--";
    return true;
  }
  int const c = static_cast<int>(x * 1e-5);
  int const d = static_cast<int>(y * 1e-5);
  salida.zona += Letra_Cuadricula(d, c);
  salida.x = x - c * kCuadro100;
  salida.y = y - d * kCuadro100;
  return true;
}

bool TProyeccion_TM_Irish::From_Zone_Point(TPuntoProyZona const& punto, vector3D& salida) {
  salida.x = punto.x;
  salida.y = punto.y;
  salida.z = punto.z;
  int r = 0, c = 0;
  // The 4 matches the column limit in To_Zone_Point, so a letter from the unused fifth column
  // shifts nothing.
  if (punto.zona.strlen() >= 1 && Busca_Letra(punto.zona[0], 4, r, c)) {
    salida.x += c * kCuadro100;
    salida.y += r * kCuadro100;
  }
  return true;
}

TProyeccionVirtual* TProyeccion_TM_Irish::Clone() {
  TProyeccion_TM_Irish* clon = new TProyeccion_TM_Irish;
  Copia_A(*clon);
  return clon;
}

// ---- Transverse Mercator from a file ----

TProyeccion_TM_File::TProyeccion_TM_File(int id_catalogo)
    : TProyeccionTransversalMercator(id_catalogo, kDefectoFichero, "") {}

TProyeccionVirtual* TProyeccion_TM_File::Clone() {
  // The class has no default constructor, so the catalogue id is passed on; Copia_A then replaces
  // the file defaults with the parameters that were read.
  TProyeccion_TM_File* clon = new TProyeccion_TM_File(id);
  Copia_A(*clon);
  return clon;
}

bool TProyeccion_TM_File::Read_File(char const* nombre_fichero_dat) {
  DString texto;
  if (!Texto_Definicion(nombre_fichero_dat, texto)) return false;
  if (!Read_Text(texto.c_str(), texto.strlen())) return false;
  // Stored only after the text has been accepted, so a refused file does not leave its name on the
  // projection.
  nombre_fichero = TStringNomFitx(nombre_fichero_dat).nom_fitx_ext();
  return true;
}

bool TProyeccion_TM_File::Read_Text(char const* texto, int longitud) {
  Vector<DString> claves(10, 10), valores(10, 10);
  if (!Lineas_Definicion(texto, longitud, claves, valores) || claves.Count() == 0) return false;
  // Everything goes into copies first, so a refused file leaves the projection as it was.
  TParametrosTM p = parametros;
  DString nuevo_nombre = nombre;
  DString nuevos_otros = otros_nombres;
  int nuevo_datum = datum_preferido;
  for (int32_t i = 0; i < claves.Count(); ++i) {
    DString const& clave = claves[i];
    DString const& valor = valores[i];
    double numero = 0.0;
    if (clave == "VERSION") {
      // Only a VERSION line with another number is refused; a text without one is accepted.
      if (!Numero_Definicion(valor.c_str(), numero) || numero != 1.0) return false;
    } else if (clave == "PROJECTION") {
      // The spelling without the second 's' is accepted too, so definitions that carry it still
      // load.
      if (valor != "Transversal Mercator" && valor != "Transveral Mercator") return false;
    } else if (clave == "NAME") {
      nuevo_nombre = valor;
    } else if (clave == "LON_ORIGIN" || clave == "LAT_ORIGIN" || clave == "SCALE_FACTOR" || clave == "FN" ||
               clave == "FE") {
      // One parse serves the five numeric keys, and the tests below pick the field. A key absent
      // from the text keeps the value the projection already had, since p started as a copy of it.
      if (!Numero_Definicion(valor.c_str(), numero)) return false;
      if (clave == "LON_ORIGIN") p.meridiano_central = numero;
      if (clave == "LAT_ORIGIN") p.latitud_origen = numero;
      if (clave == "SCALE_FACTOR") p.escala = numero;
      if (clave == "FN") p.falso_norte = numero;
      if (clave == "FE") p.falso_este = numero;
    } else if (clave == "PREFERED_DATUM") {
      nuevo_datum = Datums_Engine().Find_Datum(valor.c_str());
    } else if (clave == "OTHER_NAMES") {
      // Unlike the other keys this one accumulates: each line is added to the names already held,
      // with ';' after each, so lines "A" and "B" add "A;B;".
      nuevos_otros += valor;
      nuevos_otros += ';';
    } else {
      return false;
    }
  }
  // Runs after the loop, on the final values, because a later line may replace an earlier one.
  if (!Parametros_Validos(p)) return false;
  parametros = p;
  nombre = nuevo_nombre;
  otros_nombres = nuevos_otros;
  datum_preferido = nuevo_datum;
  definida_fichero = true;
  return Init_Constants();
}

// ---- UTM ----

TProyeccionUTM::TProyeccionUTM(int zona_, bool norte_) : TProyeccionUTM(0, zona_, norte_) {}

TProyeccionUTM::TProyeccionUTM(int id_clase, int zona_, bool norte_)
    : TProyeccionVirtual(id_clase), zona(static_cast<int8_t>(zona_)), banda(norte_ ? 'T' : 'D'), norte(norte_) {}

// With zone 0 the zone chosen for the point stays in the local utm and is not stored in the
// projection, so consecutive points may fall in different zones.
bool TProyeccionUTM::Forward(TPuntoGrados const& grados, vector3D& salida, int datum) {
  // Zone 0 takes the longitude's zone; any other zone outside the globe has no central meridian.
  if (zona != 0 && !Zona_Valida()) return false;
  TPuntoUTM utm;
  DString error;
  if (!Grados_a_UTM(grados, utm, datum, datum, error, zona, zona != 0 ? banda : 0)) return false;
  // salida.z is not written here. The base Coord_To_Proj fills it in before calling Forward;
  // direct callers must set it themselves.
  salida.x = utm.x;
  salida.y = utm.y;
  return true;
}

bool TProyeccionUTM::Inverse(vector3D const& proyectado, TPuntoGrados& grados, int datum) {
  // Zone 0 is refused as well: the same easting and northing occur in every zone, so without one
  // there is no single position.
  if (!Zona_Valida()) return false;
  TPuntoUTM utm;
  utm.x = proyectado.x;
  utm.y = proyectado.y;
  utm.zona = zona;
  utm.banda = banda;
  utm.altitud = static_cast<float>(proyectado.z);
  DString error;
  return UTM_a_Grados(utm, grados, datum, datum, error);
}

DString TProyeccionUTM::Short_Name() { return DString("UTM"); }
DString TProyeccionUTM::Display_Name() { return TIdiomaDefGPS::Texto('K', 19); }

void TProyeccionUTM::Write_Params(DString& texto) {
  char buffer[32];
  // Zone 30 north gives "30,N,", which Read_Params takes back as words 1 and 2.
  std::snprintf(buffer, sizeof buffer, "%d,%c,", zona, norte ? 'N' : 'S');
  texto += buffer;
}

bool TProyeccionUTM::Read_Params(Vector<DString>& palabras) {
  if (palabras.Count() < 2) return false;
  int const z = palabras[1].atoi();
  // A zone below 1 does not erase one already set: with zona at 30, a "0" is accepted and both
  // zone and hemisphere stay. Only a projection still at zone 0 goes on to the range check.
  if (z < 1 && zona > 0) return true;
  // A zone beyond the globe is refused rather than stored.
  if (z < 0 || z > kZonaMax) return false;
  zona = static_cast<int8_t>(z);
  if (palabras.Count() >= 3) {
    char const h = palabras[2][0];
    // Anything other than 'S' or 's' means north. Without a third word the hemisphere stays as it
    // was.
    norte = !(h == 'S' || h == 's');
  }
  return Init_Constants();
}

bool TProyeccionUTM::Init_Constants() {
  // Rebuilds banda from norte. List_Params hands out a pointer to norte, so a change made through
  // it reaches banda only when this is called.
  banda = Banda_Hemisferio(norte);
  return true;
}

void TProyeccionUTM::Full_Name(DString& texto) {
  texto = Display_Name();
  texto += ' ';
  DString etiqueta(TIdiomaDefGPS::Texto('E', 12));
  // Removes every '&' from the interface label so that it reads as plain text within the name.
  etiqueta.Elimina_Caracter_Todos('&');
  texto += etiqueta;
  texto += ' ';
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%d", zona);
  texto += buffer;
  if (!norte) texto += " South";
}

void TProyeccionUTM::List_Params(TListaParamProy& lista, bool) {
  // The entries point at this object's own fields, so the list must not outlive the projection,
  // and writing through it changes the projection directly.
  TParamProy::Add_Small_Int(lista, &zona, TIdiomaDefGPS::Texto('E', 12).c_str(), kZonaMin, kZonaMax);
  TParamProy::Add_Bool(lista, &norte, TIdiomaDefGPS::Texto('E', 230).c_str());
}

bool TProyeccionUTM::Coord_To_Proj(TPuntoCoordE const& punto, vector3D& salida, int datum) {
  // Only a UTM point with datum -1 takes the direct route below; everything else goes through
  // degrees and Forward in the base class.
  if (punto.tipo != TPuntoCoordE::kTipoUTM || datum != -1) return TProyeccionVirtual::Coord_To_Proj(punto, salida, datum);
  if (zona == 0) return false;
  TPuntoUTM utm;
  utm.x = punto.x;
  utm.y = punto.y;
  utm.zona = punto.zona;
  utm.banda = punto.banda;
  utm.altitud = punto.altitud;
  // A point from another zone is moved into this one, for example from zone 31 to zone 30, so that
  // its coordinates refer to this central meridian.
  if (punto.zona != zona) {
    if (!Zona_Valida()) return false;
    DString error;
    if (!UTM_Rezone(utm, zona, banda, error)) return false;
  }
  salida.x = utm.x;
  salida.y = utm.y;
  salida.z = punto.altitud;
  return true;
}

// No inverse conversion is needed: the coordinates are already UTM, so they are stored with this
// zone and band, and the datum argument is ignored.
bool TProyeccionUTM::Proj_To_Coord(vector3D const& proyectado, TPuntoCoordE& punto, int) {
  if (!std::isfinite(proyectado.x) || !std::isfinite(proyectado.y)) return false;
  TPuntoUTM utm;
  utm.x = proyectado.x;
  utm.y = proyectado.y;
  utm.zona = zona;
  utm.banda = banda;
  utm.altitud = static_cast<float>(proyectado.z);
  punto.Set_UTM(utm);
  return true;
}

// The low byte is the zone and the high byte the band letter: 0x541E is zone 30 with band 'T'. The
// hemisphere follows from the band, which keeps the three fields in agreement.
void TProyeccionUTM::Set_Zone(uint16_t codigo) {
  zona = static_cast<int8_t>(codigo & 0xFF);
  banda = static_cast<char>(codigo >> 8);
  norte = !Banda_Sur(banda);
}

void TProyeccionUTM::Get_Zone(uint16_t& codigo) {
  // An unset band is replaced by one for the hemisphere, so that Set_Zone recovers norte from the
  // code.
  char const b = banda != 0 ? banda : (norte ? 'T' : 'D');
  codigo = static_cast<uint16_t>((static_cast<uint8_t>(b) << 8) | static_cast<uint8_t>(zona));
}

void TProyeccionUTM::Set_Zone_From_Coord(TPuntoCoord const& punto) {
  TPuntoUTM utm;
  // A point that yields no UTM position leaves the current zone as it was.
  if (!punto.Get_UTM(utm, -1)) return;
  zona = utm.zona;
  banda = utm.banda;
  norte = !Banda_Sur(banda);
}

bool TProyeccionUTM::To_Zone_Point(vector3D const& proyectado, TPuntoProyZona& salida) {
  salida.x = proyectado.x;
  salida.y = proyectado.y;
  salida.z = proyectado.z;
  salida.zona.Empty();
  if (zona != 0 || banda != 0) {
    char buffer[8];
    // Two digits and the band, as in "05T" or "30T". From_Zone_Point reads the number back from
    // the front of this text.
    std::snprintf(buffer, sizeof buffer, "%02d%c", zona, banda != 0 ? banda : ' ');
    salida.zona = buffer;
  }
  salida.norte = norte;
  return true;
}

bool TProyeccionUTM::From_Zone_Point(TPuntoProyZona const& punto, vector3D& salida) {
  salida.z = punto.z;
  // Same zone and hemisphere: the coordinates already fit and are copied without a conversion.
  if (punto.norte == norte && punto.zona.atoi() == zona) {
    salida.x = punto.x;
    salida.y = punto.y;
    return true;
  }
  if (!Zona_Valida()) return false;
  TPuntoUTM utm;
  utm.x = punto.x;
  utm.y = punto.y;
  utm.Set_Zone(punto.zona.c_str());
  // Set after Set_Zone on purpose, so the point's hemisphere flag decides the band, whatever
  // letter the text carried.
  utm.banda = Banda_Hemisferio(punto.norte);
  // A zone text without a zone of the globe cannot be re-expressed.
  if (utm.zona < kZonaMin || utm.zona > kZonaMax) return false;
  DString error;
  if (!utm.To_Zone(zona, banda, error)) return false;
  salida.x = utm.x;
  salida.y = utm.y;
  return true;
}

void TProyeccionUTM::Valid_Area(TRectCoord& area) {
  if (!Zona_Valida()) return;
  // Central meridian of the zone: -177 for zone 1, -3 for zone 30 and 177 for zone 60.
  Limita_Longitudes(area, 6.0 * zona - 183.0);
}

TProyeccionVirtual* TProyeccionUTM::Clone() {
  TProyeccionUTM* clon = new TProyeccionUTM(zona, norte);
  Copia_Base_A(*clon);
  // The constructor derives a band from the hemisphere alone, so the actual letter has to be
  // copied afterwards.
  clon->banda = banda;
  return clon;
}

// ---- Automatic UTM ----

TProyeccionDefault::TProyeccionDefault() : TProyeccionUTM(19, 0, true) {}

DString TProyeccionDefault::Short_Name() { return DString("Automatic"); }
DString TProyeccionDefault::Display_Name() { return TIdiomaDefGPS::Texto('K', 74); }

void TProyeccionDefault::List_Params(TListaParamProy& lista, bool flag) {
  // Same_As asks with the flag false, so two automatic projections are still compared by zone and
  // hemisphere.
  if (!flag) TProyeccionUTM::List_Params(lista, flag);
}

TProyeccionVirtual* TProyeccionDefault::Clone() {
  TProyeccionDefault* clon = new TProyeccionDefault;
  Copia_Base_A(*clon);
  // The constructor starts at zone 0, so without these copies a clone would lose the zone that
  // Inverse depends on.
  clon->zona = zona;
  clon->banda = banda;
  clon->norte = norte;
  return clon;
}
