/*
 * Holds one place (address, kilometre point or bare position) and turns it into display text, a
 * "|"-separated line or symbol, and back from such a line or a parameter list. Writer and reader
 * share one field order and one escape rule, so they change together. The street is kept both
 * whole and in parts, and one rebuilding rule serves the display, the writer and the reader. The
 * symbol is looked up on first request and remembered with a flag, which clearing or reading a
 * line resets.
 */
#include "engine/vectormaps/geo_code.h"

#include <cmath>
#include <cstring>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/palabras_str.h"
#include "engine/elements/cache_bmp.h"
#include "engine/geo/rect_coord.h"

namespace {

constexpr char kSeparadorCampos = '|';
constexpr char kConjuntoSimbolos[] = "geocodes.zip";
constexpr int32_t kLineaCasa = 109;
// A kilometre or a distance below these counts as none (they are stored as -1 or 0).
constexpr double kKilometroMinimo = 0.00001;
constexpr double kMetrosMinimos = 0.0001;

// An empty part adds nothing, not even its two blanks, so unknown fields leave no gap in the text.
void Anyade_Parte(DString& texto, DString const& parte) {
  if (parte.IsEmpty()) return;
  texto += parte;
  texto += "  ";
}

// "%", the field separator and the line ends as "%HH", so that a text stays one field of one line.
void Anyade_Escapado(DString& linea, DString const& texto) {
  char const* s = texto.c_str();
  for (; *s != 0; ++s) {
    char const c = *s;
    if (c == '%' || c == kSeparadorCampos || c == '\r' || c == '\n') {
      static constexpr char kHex[] = "0123456789ABCDEF";
      auto const b = static_cast<unsigned char>(c);
      linea += '%';
      // High half first: "|" is 0x7C, so 7 and then 12 index the table and the text gets "%7C".
      linea += kHex[b >> 4];
      linea += kHex[b & 15];
    } else {
      linea += c;
    }
  }
}

// The terminating NUL gives -1 like any other non-digit, and Desescapa relies on that to stop at
// the end of a text.
int Valor_Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Any "%" not followed by two hexadecimal digits is a "%" of a file written before escapes.
DString Desescapa(char const* s) {
  DString texto;
  for (; *s != 0; ++s) {
    if (*s == '%') {
      int const alto = Valor_Hex(s[1]);
      // The second digit is read only when the first is valid; after a "%" that ends the text,
      // s[2] would lie beyond the terminator.
      int const bajo = alto < 0 ? -1 : Valor_Hex(s[2]);
      // "%00" is never written (a NUL ends a text) and stays as it is.
      if (bajo >= 0 && (alto | bajo) != 0) {
        texto += static_cast<char>(alto * 16 + bajo);
        // With the loop's own increment this passes all three characters of the escape.
        s += 2;
        continue;
      }
    }
    texto += *s;
  }
  return texto;
}

}  // namespace

// The raw position must be marked as not filled, so construction goes through the same clearing as
// later reuse.
TGeoCode::TGeoCode() : TElementoGPS(TipoObj_Generico, nullptr) { Vacia(); }

// Clears first because the assignment leaves the linked element alone; the copy therefore starts
// with none.
TGeoCode::TGeoCode(TGeoCode const& otro) : TElementoGPS(TipoObj_Generico, nullptr) {
  Vacia();
  *this = otro;
}

TGeoCode::~TGeoCode() = default;

// Copies field by field, so a new member has to be added here as well as in Vacia(), or copies
// lose it silently.
TGeoCode& TGeoCode::operator=(TGeoCode const& otro) {
  if (this == &otro) return *this;
  TElementoGPS::operator=(otro);
  posicion = otro.posicion;
  tipo = otro.tipo;
  pais = otro.pais;
  ciudad = otro.ciudad;
  ruta_area = otro.ruta_area;
  barrio = otro.barrio;
  calle = otro.calle;
  codigo_postal = otro.codigo_postal;
  prefijo = otro.prefijo;
  calle_corta = otro.calle_corta;
  sufijo = otro.sufijo;
  nombre_lugar = otro.nombre_lugar;
  numero_carretera = otro.numero_carretera;
  mapa_origen = otro.mapa_origen;
  nombre = otro.nombre;
  nombre_capa = otro.nombre_capa;
  calle_cruce = otro.calle_cruce;
  id_enlace = otro.id_enlace;
  indice_area = otro.indice_area;
  kilometro = otro.kilometro;
  numero_portal = otro.numero_portal;
  rango_primero = otro.rango_primero;
  rango_ultimo = otro.rango_ultimo;
  metros_km = otro.metros_km;
  distancia = otro.distancia;
  velocidad_limite = otro.velocidad_limite;
  valor_carretera = otro.valor_carretera;
  // Pointer and flag travel together: a remembered "no symbol" is copied too, and the copy does
  // not look it up again.
  simbolo_ = otro.simbolo_;
  simbolo_elegido_ = otro.simbolo_elegido_;
  id_capa = otro.id_capa;
  numero_lugares = otro.numero_lugares;
  std::memcpy(flags_geo, otro.flags_geo, sizeof(flags_geo));
  return *this;
}

// Position alone decides; two places with different names or types at the same point compare
// equal.
bool TGeoCode::operator==(TGeoCode const& otro) const { return posicion.Same_Position(otro.posicion); }

void TGeoCode::Vacia() {
  // The postcode and the road number survive a clearing: the searches refill a cleared query and
  // keep what the user gave for them.
  posicion.Set_Raw(0, TPuntoCoord::kLatNoRellenado);
  tipo = kTipoOrdinario;
  for (DString* t : {&pais, &ciudad, &ruta_area, &barrio, &calle, &prefijo, &calle_corta, &sufijo, &nombre_lugar,
                     &mapa_origen, &nombre, &nombre_capa, &calle_cruce}) {
    t->Vacia();
  }
  id_enlace = indice_area = kilometro = numero_portal = -1;
  rango_primero = rango_ultimo = 0;
  metros_km = -1.0f;
  distancia = velocidad_limite = -1.0;
  valor_carretera = -1.0f;
  id_capa = numero_lugares = -1;
  simbolo_ = nullptr;
  simbolo_elegido_ = false;
  std::memset(flags_geo, 0, sizeof(flags_geo));
  // Only the link is dropped; the element itself is not deleted.
  elemento_enlazado = nullptr;
  TElementoGPS::Vacia();
}

// ---- Texts ----

void TGeoCode::Calle_Desde_Partes(DString& texto) const {
  texto.Vacia();
  // Prefix and suffix alone make no street.
  if (calle_corta.IsEmpty()) return;
  if (!prefijo.IsEmpty()) {
    texto += prefijo;
    // The street search writes "CARRER D'ENGOLASTERS": no blank after an elided article.
    if (prefijo[prefijo.strlen() - 1] != '\'') texto += ' ';
  }
  texto += calle_corta;
  if (!sufijo.IsEmpty()) {
    texto += ' ';
    texto += sufijo;
  }
}

void TGeoCode::GetCompleteStreet(DString& texto) const {
  if (!calle.IsEmpty()) {
    texto = calle;
    return;
  }
  Calle_Desde_Partes(texto);
}

bool TGeoCode::A_StrPk(DString& texto) const {
  texto.Vacia();
  // A whole number above this limit is 1 or more, so kilometre 0 counts as none and falls through
  // to the metres. Kilometre 12 with 45.7 metres gives "12+045".
  if (kilometro > kKilometroMinimo) {
    // Metres of -1 are "none", which reads as the kilometre itself.
    int const metros = metros_km > 0.0f ? static_cast<int>(metros_km) : 0;
    texto.Dsprintf("%d+%03d", kilometro, metros);
    return true;
  }
  if (metros_km > kMetrosMinimos) {
    // Metres to kilometres: 1500 is written as 1.5.
    texto << static_cast<double>(metros_km) * 0.001;
    return true;
  }
  return false;
}

bool TGeoCode::A_StrTot(DString& texto, bool rangos) const {
  texto.Vacia();
  Anyade_Parte(texto, pais);
  Anyade_Parte(texto, ciudad);
  DString completa;
  GetCompleteStreet(completa);
  Anyade_Parte(texto, completa);
  if (numero_portal >= 1) {
    texto << numero_portal;
    texto += "  ";
  } else if (rangos && rango_primero >= 1) {
    texto << "[" << rango_primero << "-" << rango_ultimo << "]  ";
  }
  // A kilometre point is shown only beside a street. This test lets 0 through, and A_StrPk then
  // refuses it if the metres are none as well.
  if (!completa.IsEmpty() && (kilometro >= 0 || metros_km > -0.5f)) {
    DString pk;
    if (A_StrPk(pk)) Anyade_Parte(texto, pk);
  }
  if (!nombre_lugar.IsEmpty()) {
    if (!texto.IsEmpty()) texto += ' ';
    texto += nombre_lugar;
  }
  // The fallbacks run in order, each only while the text is still empty: the name, then the
  // coordinates.
  if (texto.IsEmpty()) texto = nombre;
  if (texto.IsEmpty() && posicion.Rellenado()) posicion.Coord_a_String(texto, false);
  return !texto.IsEmpty();
}

// ---- The ".gwpt" line ----

void TGeoCode::Guarda_Str_wptg(DString& linea) const {
  linea.Vacia();
  // An unset position writes nothing but its separator, so the later fields keep their numbers.
  if (posicion.Rellenado()) posicion.To_String(linea, " ", TPuntoCoordE::kTipoGeografico);
  linea += kSeparadorCampos;
  linea << tipo;
  linea += kSeparadorCampos;
  DString reconstruida;
  Calle_Desde_Partes(reconstruida);
  // An empty street field tells the reader to rebuild it; a street that its parts do not give (an
  // older rule for the blank, or an edited text) is written as it is.
  bool const calle_vacia = !calle_corta.IsEmpty() && calle.Strcmp(reconstruida.c_str()) == 0;
  DString const vacia;
  // These are fields 2 to 10 in the order Lee_Str_wptg reads them; moving one here without moving
  // it there mixes up the texts.
  for (DString const* t : {&pais, &ciudad, calle_vacia ? &vacia : &calle, &prefijo, &calle_corta, &sufijo,
                           &codigo_postal, &nombre_lugar, &numero_carretera}) {
    Anyade_Escapado(linea, *t);
    linea += kSeparadorCampos;
  }
  linea << numero_portal;
  linea += kSeparadorCampos;
  Anyade_Escapado(linea, nombre);
  linea += kSeparadorCampos;
}

// Fields that the line does not carry, such as the district or the kilometre, keep their earlier
// values, so a reused object should be cleared first.
bool TGeoCode::Lee_Str_wptg(char const* linea) {
  if (linea == nullptr) return false;
  DString copia(linea);
  // The split comes before the escapes are decoded, so a "%7C" inside a name cannot be taken for a
  // separator.
  TPalabrasStr campos(copia, "|\r\n", 0, true);
  // The "|" that closes the last field opens no field of its own.
  if (campos.Numero() < kCamposLinea) return false;
  TPuntoCoord p;
  // An unreadable position does not reject the line: the place is kept with its texts and an unset
  // position.
  if (!CDString(campos[0]).is_null() && !p.String_a_Coord(campos[0].c_str(), " ", TPuntoCoordE::kTipoGeografico)) {
    p = TPuntoCoord();
  }
  posicion.Set_Raw(p.lon, p.lat);
  if (!posicion.Rellenado()) posicion.Set_Raw(0, TPuntoCoord::kLatNoRellenado);
  tipo = campos[1].atoi();
  pais = Desescapa(campos[2]);
  ciudad = Desescapa(campos[3]);
  calle = Desescapa(campos[4]);
  prefijo = Desescapa(campos[5]);
  calle_corta = Desescapa(campos[6]);
  sufijo = Desescapa(campos[7]);
  codigo_postal = Desescapa(campos[8]);
  nombre_lugar = Desescapa(campos[9]);
  numero_carretera = Desescapa(campos[10]);
  numero_portal = campos[11].atoi();
  nombre = Desescapa(campos[12]);
  // The output is the street field itself. That works because it is empty here and is not one of
  // the parts it is rebuilt from.
  if (calle.IsEmpty() && !calle_corta.IsEmpty()) GetCompleteStreet(calle);
  // The type may have changed, so the symbol has to be looked up again.
  simbolo_ = nullptr;
  simbolo_elegido_ = false;
  return true;
}

void TGeoCode::Lee_StrParams(DString& parametros) {
  Vacia();
  TKeyValueList lista;
  lista.Read(parametros, ";\r\n");
  pais = lista.Get("country");
  ciudad = lista.Get("city");
  codigo_postal = lista.Get("postcode");
  calle = lista.Get("street");
  prefijo = lista.Get("prefix");
  calle_corta = lista.Get("street_short");
  sufijo = lista.Get("suffix");
  DString const pk = lista.Get("pk");
  // Without "pk" the kilometre stays at the -1 set by Vacia().
  if (!pk.IsEmpty()) {
    double const km = pk.atof();
    // A kilometre beyond what the field holds is no kilometre point.
    kilometro = std::fabs(km) < 2.0e9 ? static_cast<int32_t>(km) : -1;
  }
  numero_portal = lista.Get("streetnum").atoi();
}

// Adds knowledge and never erases it: empty texts and identifiers of 0 or -1 in the newcomer leave
// the present value. Position, type, metres and symbol are not touched.
void TGeoCode::Merge_From(TGeoCode const& nuevo) {
  for (auto campo : {&TGeoCode::pais, &TGeoCode::ciudad, &TGeoCode::ruta_area, &TGeoCode::barrio, &TGeoCode::calle,
                     &TGeoCode::codigo_postal, &TGeoCode::prefijo, &TGeoCode::calle_corta, &TGeoCode::sufijo,
                     &TGeoCode::nombre_lugar, &TGeoCode::numero_carretera, &TGeoCode::mapa_origen,
                     &TGeoCode::nombre, &TGeoCode::nombre_capa}) {
    if (!(nuevo.*campo).IsEmpty()) this->*campo = nuevo.*campo;
  }
  for (auto campo : {&TGeoCode::id_enlace, &TGeoCode::indice_area, &TGeoCode::kilometro, &TGeoCode::numero_portal}) {
    if (nuevo.*campo > 0) this->*campo = nuevo.*campo;
  }
}

// ---- Symbol ----

TDibIGyMask* TGeoCode::Simbolo() {
  // Once chosen, the symbol no longer follows changes of the type until the flag is reset.
  if (simbolo_elegido_) return simbolo_;
  char const* imagen = tipo == kTipoReciente ? "Historic.png" : tipo == kTipoCasa ? "Home.png" : "favorites.png";
  simbolo_ = TCacheBMP::Global().Load_Symbol_File(kConjuntoSimbolos, imagen);
  // Set even when the load gave null, so a failed lookup is not repeated at each paint.
  simbolo_elegido_ = true;
  return simbolo_;
}

TDibIG* TGeoCode::CalculaSimbolo() {
  TDibIGyMask* s = Simbolo();
  return s != nullptr ? &s->Dib : nullptr;
}

// ---- Element operations ----

DString TGeoCode::Texto_Casa() { return DString(TIdiomaDefGPS::Formato('R', kLineaCasa, "", "Home")); }

// A home entry ignores its stored name, so its text follows the language in use.
void TGeoCode::Nom__Elemento(DString& texto) {
  if (tipo == kTipoCasa) {
    texto = Texto_Casa();
    return;
  }
  texto = nombre;
}

bool TGeoCode::Incre_Extremos(TRectCoord& rect) {
  rect.Extend(posicion);
  return true;
}

// The icon name is written only when there is a symbol; otherwise the caller's value stays as it
// was.
TDibIGyMask* TGeoCode::GetIcon(int32_t& indice_icono, TStringNomFitx& fitx_icono) {
  indice_icono = -1;
  TDibIGyMask* s = Simbolo();
  if (s != nullptr) fitx_icono = s->nombre;
  return s;
}
