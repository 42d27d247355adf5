// The own line-oriented waypoint text format ("WPT", "MRK") and the OziExplorer waypoint files.

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/base/code_pages.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/temps.h"
#include "engine/base/var_config.h"
#include "engine/base/vectores.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/elements/balizas_ficheros.h"
#include "engine/elements/contenedor.h"
#include "engine/geo/ajustes_coordenadas.h"
#include "engine/geo/datum.h"
#include "engine/tracks/simbolos_garmin.h"

namespace {

// The text written for a waypoint without time: a date no recorder produces, read back as no time.
constexpr char kSinTiempo[] = "27-MAR-62 00:00:00";

// A value wider than the mask is cut to it, so it cannot spill into the neighbouring fields of the
// word: 9 written with mask 7 stores 1.
void Pon_Bits(uint32_t& palabra, int bit, uint32_t mascara, uint32_t valor) {
  palabra = (palabra & ~(mascara << bit)) | ((valor & mascara) << bit);
}

// The vector can have gaps, so an index below the count is not enough to read a word. Negative
// indices are not tested here; callers pass zero or more.
bool Palabra(Vector<DString> const& palabras, int32_t i) { return i < palabras.Count() && palabras.Exists(i); }

// Gives a missing word as one shared empty string, so that callers need no check of their own.
// Otherwise the reference points into the vector and lasts no longer than it does.
DString const& Toma(Vector<DString> const& palabras, int32_t i) {
  static DString const vacia;
  return Palabra(palabras, i) ? palabras[i] : vacia;
}

// A name word of the file: "VOID" is no name, "_" stands for a blank, the rest is encoded.
DString Lee_Nombre(DString const& palabra) {
  if (palabra.Strcmp("VOID") == 0) return DString();
  DString nombre(palabra);
  // Blanks come back before the decoding, so an underscore that was written encoded is not taken
  // for a blank: "A%5FB_C" becomes "A%5FB C" and then "A_B C".
  nombre.Sustituye('_', ' ');
  nombre.DescodificaComasRet();
  // Takes off the blanks with which Write_Text pads names shorter than six characters.
  nombre.Saca_Espacios_AntesDespues();
  return nombre;
}

// Reads three words from primera on, in the coordinate system given. The waypoint changes only
// after both the parsing and the range check have passed, so a failure leaves its old position in
// place.
bool Lee_Posicion(TBaliza& b, Vector<DString> const& palabras, int32_t primera, int32_t sistema) {
  if (!Palabra(palabras, primera + 2)) return false;
  TPuntoCoord p;
  if (!p.Parse_Words(palabras, primera, sistema) || !p.Rellenado()) return false;
  double lon = 0;
  double lat = 0;
  p.Get_Position(lon, lat);
  if (!Posicion_En_Rango(lon, lat)) return false;
  // Assigning p replaces the altitude as well, and the position words carry none, so the altitude
  // held before is put back.
  float const altitud = b.posicion.altitud;
  b.posicion = p;
  b.posicion.altitud = altitud;
  return true;
}

// A negative datum means that none was set, and the position is then taken to be in the current
// datum already. The -1 handed on stands for that current datum.
void A_Datum_Actual(TBaliza& b, int32_t datum) {
  if (datum >= 0 && datum != Datums_Engine().Current_Index()) b.posicion.Change_Datum(datum, -1);
}

double Numero(DString const& texto) { return texto.atof(false); }

// An "a" line into an attachment list made on demand; a list made for a line that fails goes again.
void Lee_Adjunto(TContenedor*& contenedor, TElementoGPS* propietario, DString const& linea) {
  // Remembers who made the list: one that was there before may hold earlier attachments and must
  // outlive a bad line. The pointer comes by reference, so the caller's own member is filled or
  // reset.
  bool const nuevo = contenedor == nullptr;
  if (nuevo) contenedor = new TContenedor(propietario);
  if (!contenedor->Read_Attachment_Line(linea) && nuevo) {
    delete contenedor;
    contenedor = nullptr;
  }
}

}  // namespace

// Degrees, with the limits included: -180 and 180 both pass, as do the poles.
bool Posicion_En_Rango(double longitud, double latitud) {
  return std::isfinite(longitud) && std::isfinite(latitud) && std::fabs(latitud) <= 90.0 &&
         std::fabs(longitud) <= 180.0;
}

// ---- TBaliza ----

bool TBaliza::Read_W_Line(DString const& linea, int32_t datum, DString& error, int32_t sistema) {
  // Word 0 is the tag, 1 the name, 2 to 4 the position, 5 the date, 6 the time, 7 the altitude,
  // and the description runs from 8 on.
  Vector<DString> palabras(0, 20);
  linea.Separa_En_Palabras(" \t", palabras, 20, false);
  int32_t n = palabras.Count();
  if (n < 7) {
    error = "Error in WPT file";
    return false;
  }
  int32_t s = 0;
  // A line of exactly seven words is read one place further right: name in word 2, position in
  // words 3 to 5. The tests below then find neither time nor altitude, since word 7 does not
  // exist.
  if (n == 7) {
    s = 1;
    n = 8;
  }
  nom = Lee_Nombre(Toma(palabras, 1 + s));
  if (!Lee_Posicion(*this, palabras, 2 + s, sistema)) return false;
  // Comes after Lee_Posicion, which keeps the old altitude; a line without this word therefore
  // leaves the altitude the waypoint had.
  if (n > 7 + s && Palabra(palabras, 7 + s)) posicion.altitud = static_cast<float>(Numero(palabras[7 + s]));
  tiempo = 0;
  if (n > 6 + s && Palabra(palabras, 6 + s)) {
    TTemps t;
    // The time is taken only when date and clock both parse; otherwise it stays at the 0 set
    // above, which means no time.
    if (t.Read_Date_Mon(palabras[5 + s].c_str()) && t.Read_Time(palabras[6 + s].c_str())) {
      DString fecha = palabras[5 + s];
      fecha += ' ';
      fecha += palabras[6 + s];
      // The date written for "no time" is recognised with a two-digit or a four-digit year and in
      // either letter case.
      if (fecha.Strcmpi(kSinTiempo) != 0 && fecha.Strcmpi("27-MAR-1962 00:00:00") != 0) tiempo = t.Unix_Seconds();
    }
  }
  descripcion = "";
  for (int32_t i = 8 + s; i < palabras.Count(); ++i) {
    if (!palabras.Exists(i)) continue;
    if (!descripcion.IsEmpty()) descripcion += ' ';
    descripcion += palabras[i];
  }
  descripcion.DescodificaComasRet();
  // The conversion comes last because the words are in the datum of the file, while the rest of
  // the engine expects the current one.
  A_Datum_Actual(*this, datum);
  return true;
}

bool TBaliza::Read_M_Line(DString const& linea, int32_t datum, DString& error, int32_t sistema) {
  Vector<DString> palabras(0, 20);
  // Splits at commas: 1 is the name, 2 the description, 3 to 5 the position, 6 the altitude, and
  // from 7 on the look. The fields up to 6 are required; a later one that is missing leaves the
  // waypoint's value alone.
  linea.Separa_En_Palabras(",", palabras, 100, true);
  if (palabras.Count() < 7) {
    error = "Error in WPT file";
    return false;
  }
  nom = Lee_Nombre(Toma(palabras, 1));
  descripcion = Toma(palabras, 2);
  descripcion.DescodificaComasRet();
  if (!Lee_Posicion(*this, palabras, 3, sistema)) return false;
  posicion.altitud = static_cast<float>(Numero(Toma(palabras, 6)));
  A_Datum_Actual(*this, datum);
  if (Palabra(palabras, 7)) {
    simbolo = palabras[7];
    simbolo.Saca_EspaciosTabs_AntesDespues();
    // The bitmap and the "not found" flag belong to the previous symbol name. Both are reset with
    // it, or the new symbol would go on with the old result.
    bitmap_simbolo = nullptr;
    pantalla &= ~kSimboloNoEncontrado;
  }
  if (Palabra(palabras, 8)) Pon_Bits(pantalla, kBitPosicionTexto, 7, static_cast<uint32_t>(palabras[8].atoi()));
  if (Palabra(palabras, 9)) escala_minima.Set(static_cast<float>(Numero(palabras[9])));
  if (Palabra(palabras, 10)) color_fondo = Color_A_565(static_cast<uint32_t>(palabras[10].atoi()));
  if (Palabra(palabras, 11)) color_texto = Color_A_565(static_cast<uint32_t>(palabras[11].atoi()));
  if (Palabra(palabras, 12)) Pon_Bits(pantalla, 19, 1, static_cast<uint32_t>(palabras[12].atoi()));
  if (Palabra(palabras, 13)) Pon_Bits(pantalla, 0, 0xFF, static_cast<uint32_t>(palabras[13].atoi()));
  return true;
}

// Reads the look of a waypoint in the field order that Write_Text produces. Fields 7 and 9 are not
// read, and a missing field changes nothing. A line starting with "t" is accepted without effect.
bool TBaliza::Read_W_Display(DString const& linea) {
  if (linea.strlen() < 1 || linea[0] == 't') return true;
  Vector<DString> campos(0, 20);
  // Drops the tag and the blank after it, so that field 0 is the symbol name.
  DString resto(linea.strlen() > 2 ? linea.c_str() + 2 : "");
  resto.Separa_En_Palabras(",", campos, 20, true);
  int32_t const n = campos.Count();
  auto hay = [&](int32_t i) { return n > i && campos.Exists(i); };
  if (hay(0)) {
    simbolo = campos[0];
    bitmap_simbolo = nullptr;
    pantalla &= ~kSimboloNoEncontrado;
  }
  if (hay(1)) Pon_Bits(pantalla, kBitPosicionTexto, 7, static_cast<uint32_t>(campos[1].atoi()));
  if (hay(2)) escala_minima.Set(static_cast<float>(campos[2].atoi()));
  if (hay(3)) color_fondo = Color_A_565(static_cast<uint32_t>(campos[3].atoi()));
  if (hay(4)) color_texto = Color_A_565(static_cast<uint32_t>(campos[4].atoi()));
  // The writer puts the transparent background flag in this field, as 0 or 1.
  if (hay(5)) Pon_Bits(pantalla, 19, 1, static_cast<uint32_t>(campos[5].atoi()));
  if (hay(6)) Pon_Bits(pantalla, 0, 0xFF, static_cast<uint32_t>(campos[6].atoi()));
  if (hay(8)) radio.Set(static_cast<float>(Numero(campos[8])));
  if (hay(10)) {
    int const grados = campos[10].atoi();
    // Directions are kept in steps of two degrees, so 91 is stored as 45 and written back as 90.
    // The writer's -1 for "no direction" is skipped, and anything from 508 up is stored as 254.
    if (grados >= 0) Pon_Bits(pantalla, kBitDireccion, 0xFF, static_cast<uint32_t>(std::min(grados / 2, 254)));
  }
  if (hay(11)) {
    int const v = campos[11].atoi();
    // Speeds are kept in tens in four bits: 47 is stored as 4 and written back as 40, while 150
    // and more end at 15.
    if (v > 0) Pon_Bits(pantalla, kBitVelocidad, 0xF, static_cast<uint32_t>(std::min(v / 10, 15)));
  }
  simbolo.Saca_EspaciosTabs_AntesDespues();
  // No presentation bit would mean that nothing of the waypoint is drawn, so the default byte is
  // used instead. This assignment replaces the whole word, and a direction field left at zero
  // would read as 0 degrees; it therefore has to be set to "none" again.
  if ((pantalla & 0xFF) == 0) {
    TBaliza const nueva;
    pantalla = nueva.pantalla & 0xFF;
    Pon_Bits(pantalla, kBitDireccion, 0xFF, kSinDireccion);
  }
  return true;
}

// Reads one comma-separated OziExplorer waypoint. The first four fields are required and the
// others are optional. Nothing in the waypoint changes until the position has passed its check,
// and the datum conversion comes at the end.
bool TBaliza::Read_Ozi_Line(DString const& linea, int32_t datum, DString& error) {
  Vector<DString> campos(0, 30);
  linea.Separa_En_Palabras(",", campos, -1, true);
  int32_t const n = campos.Count();
  for (int32_t i = 0; i < n; ++i) {
    if (campos.Exists(i)) campos[i].Saca_EspaciosTabs_AntesDespues();
  }
  if (n < 4) {
    error = "Error in OziExplorer waypoint format";
    return false;
  }
  auto campo = [&](int32_t i) -> DString const& { return Toma(campos, i); };
  // The file gives latitude before longitude, the reverse of the order the engine's calls take.
  double const lat = Numero(campo(2));
  double const lon = Numero(campo(3));
  if (!Posicion_En_Rango(lon, lat)) {
    error = "Error in OziExplorer waypoint format";
    return false;
  }
  nom = campo(1);
  posicion.Set_Position(TPuntoGrados(lon, lat));
  // The altitude starts as unknown, and only a usable field 14 replaces it.
  posicion.altitud = TPuntoCoord::kSinAltitud;
  if (!campo(5).IsEmpty()) {
    simbolo = Ozi_Symbol_Name(campo(5).atoi());
    bitmap_simbolo = nullptr;
    pantalla &= ~kSimboloNoEncontrado;
  }
  if (!campo(7).IsEmpty()) {
    uint32_t presentacion;
    // Only the formats 4, 5 and 6 show the symbol; any other number shows the name alone.
    switch (campo(7).atoi()) {
      case 4:
        presentacion = kVerNombre | kVerSimbolo;
        break;
      case 5:
        presentacion = kVerSimbolo;
        break;
      case 6:
        presentacion = kVerDescripcion | kVerSimbolo;
        break;
      default:
        presentacion = kVerNombre;
    }
    Pon_Bits(pantalla, 0, 0xFF, presentacion);
  }
  // The two colours are read only when the line is long enough to hold both.
  if (n >= 10) {
    if (!campo(8).IsEmpty()) color_texto = Color_A_565(static_cast<uint32_t>(campo(8).atoi()));
    if (!campo(9).IsEmpty()) color_fondo = Color_A_565(static_cast<uint32_t>(campo(9).atoi()));
  }
  descripcion = campo(10);
  if (!campo(11).IsEmpty()) {
    static constexpr int kPosiciones[4] = {2, 1, 3, 4};
    int const p = campo(11).atoi();
    // Translates the file's number through the table: 0 becomes 2, 1 stays 1, 2 becomes 3 and 3
    // becomes 4. A number outside 0 to 3 leaves the text position unchanged.
    if (p >= 0 && p < 4) Pon_Bits(pantalla, kBitPosicionTexto, 7, static_cast<uint32_t>(kPosiciones[p]));
  }
  if (!campo(13).IsEmpty()) radio.Set(static_cast<float>(Numero(campo(13))));
  if (!campo(14).IsEmpty()) {
    double const pies = Numero(campo(14));
    // -777 is how OziExplorer writes an unknown altitude.
    if (pies != -777.0) posicion.altitud = static_cast<float>(pies * 0.3048);
  }
  pantalla &= ~kFondoTransparente;
  // Only lines of more than 20 fields can carry attachments. A list made just for this line is
  // deleted when the fields yield none, so an existing pointer keeps meaning that there is a list.
  if (n > 20) {
    bool const nuevo = contenedor == nullptr;
    if (nuevo) CreateContenedor();
    if (contenedor != nullptr && !contenedor->From_Ozi_Fields(campos) && nuevo) {
      delete contenedor;
      contenedor = nullptr;
    }
  }
  A_Datum_Actual(*this, datum);
  return true;
}

// Applies the lines of a record in order, each according to its first letter. The result is that
// of the last "W" line, so a text without one gives false; the "w" and "a" lines have no say in
// it.
bool TBaliza::Read_Text_Record(DString const& texto, int32_t datum, DString& error, int32_t sistema) {
  Vector<DString> lineas(0, 8);
  texto.Separa_En_Palabras("\r\n", lineas, -1, false);
  bool resultado = false;
  for (int32_t i = 0; i < lineas.Count(); ++i) {
    if (!lineas.Exists(i) || lineas[i].strlen() == 0) continue;
    DString const& linea = lineas[i];
    if (linea[0] == 'W') {
      resultado = Read_W_Line(linea, datum, error, sistema);
    } else if (linea[0] == 'w') {
      Read_W_Display(linea);
    } else if (linea[0] == 'a') {
      Lee_Adjunto(contenedor, this, linea);
    }
  }
  return resultado;
}

bool TBaliza::Read_Text_Stream(TFicheroZKV& fichero) {
  bool alguna = false;
  DString linea;
  // The record ends at its first empty line; records of element texts are in degrees of WGS 84.
  while (fichero.get_linea_CR(linea)) {
    fichero.TransformStrCodepage(linea);
    if (linea.strlen() == 0) break;
    DString error;
    // Each line goes through as a record of its own. A "w" or "a" line gives false here, so one
    // good "W" line is enough for the whole reading to succeed.
    if (Read_Text_Record(linea, 0, error, 1)) alguna = true;
  }
  return alguna;
}

// Tells Write_Text whether a "w" line is needed. A field added to that line needs its test here
// too, or a change in that field alone would not be saved.
bool TBaliza::Differs_From_Defaults() const {
  TBaliza const nueva;
  return !simbolo.IsEmpty() || escala_minima.Get() > 0 || Posicion_Texto() != 0 || color_fondo != nueva.color_fondo ||
         color_texto != nueva.color_texto || Direccion() != kSinDireccion || Velocidad() != 0 ||
         (pantalla & kFondoTransparente) != (nueva.pantalla & kFondoTransparente) ||
         (pantalla & 0xFF) != kPresentacionDefecto || radio.Get() > 0.0001f;
}

bool TBaliza::Write_Text(TFicheroZKV& fichero, int32_t sistema, int32_t datum, bool extras) const {
  // The order of these steps matters: padding, then encoding, then blanks to underscores. "A_B" is
  // padded to "A_B   ", turns into "A%5FB   " and ends as "A%5FB___". An empty name becomes six
  // underscores, which still count as one word and read back as empty.
  DString nombre(nom);
  while (nombre.strlen() < 6) nombre += ' ';
  nombre.CodificaComasRet();
  // "_" stands for a blank and a name word "VOID" for no name, so both are written encoded.
  nombre.Sustituye("_", "%5F");
  if (nombre.strncmp("VOID", 4) == 0) nombre.Sustituye("VOID", "%56OID");
  nombre.Sustituye(' ', '_');
  // Works on a copy, as the waypoint is const. A negative datum writes the position as it is held.
  TPuntoCoord p = posicion;
  if (datum >= 0) p.Change_Datum(-1, datum);
  DString pos;
  p.To_String(pos, " ", sistema);
  DString hora;
  if (Tiene_Tiempo()) {
    TTemps t;
    t.Set_Unix_Seconds(tiempo);
    t.Date_Time_Text(hora);
  } else {
    hora = kSinTiempo;
  }
  DString desc(descripcion);
  desc.CodificaComasRet();
  char altitud[64];
  // Altitudes of -1000 or less count as unknown. The -9999 written for them fails this same test
  // after reading, so unknown stays unknown.
  if (posicion.altitud > -1000.0f) {
    std::snprintf(altitud, sizeof(altitud), "%lf", static_cast<double>(posicion.altitud));
  } else {
    std::snprintf(altitud, sizeof(altitud), "-9999");
  }
  DString linea("W  ");
  linea += nombre;
  linea += ' ';
  linea += pos;
  linea += ' ';
  linea += hora;
  linea += ' ';
  linea += altitud;
  linea += ' ';
  linea += desc;
  linea += "\r\n";
  if (extras && Differs_From_Defaults()) {
    char campos[256];
    // Undoes the packing of Read_W_Display: steps of two degrees back to degrees, tens back to
    // full speeds. The empty field and the constant 0 in the format hold the places of fields 7
    // and 9.
    int32_t const direccion = Direccion() == kSinDireccion ? -1 : static_cast<int32_t>(Direccion() * 2);
    std::snprintf(campos, sizeof(campos), ",%u,%g,%u,%u,%d,%u,,%g,0,%d,%u\r\n", Posicion_Texto(),
                  static_cast<double>(escala_minima.Get()), Color_De_565(color_fondo), Color_De_565(color_texto),
                  (pantalla & kFondoTransparente) != 0 ? 1 : 0, pantalla & 0xFF, static_cast<double>(radio.Get()),
                  direccion, Velocidad() * 10);
    linea += "w ";
    linea += simbolo;
    linea += campos;
  }
  bool ok = fichero.GuardaBytes(linea.c_str(), linea.strlen());
  // Has to follow the waypoint's own line, because the reader gives attachments to the last
  // waypoint it has read.
  if (extras && contenedor != nullptr) contenedor->Write_File_Lines(fichero);
  return ok;
}

// ---- TBalizas ----

bool TBalizas::Write_WPT(TFicheroZKV& fichero, DString& error, TMonitorProc* monitor) {
  // The engine's texts are UTF-8: the file says so by its mark and by its "B" line.
  fichero.Guarda_BOM(TCodePages::kUtf8);
  DString cabecera;
  DString const nombre_cp = TCodePages::CodePage_Name(TCodePages::kUtf8);
  if (!nombre_cp.IsEmpty()) {
    cabecera = "B  ";
    cabecera += nombre_cp;
    cabecera += "\r\n";
    fichero.GuardaBytes(cabecera.c_str(), cabecera.strlen());
  }
  // Datum and system lines must stand before the waypoints: the reader converts each waypoint as
  // it comes, with the values known by then.
  Datums_Engine().Write_Datum_Line(fichero);
  // Without a "U" line a reader takes the positions as UTM, the system 0.
  int32_t const sistema = static_cast<int>(*Coord_Settings().sistema_guardar);
  char linea[160];
  if (sistema != 0) {
    std::snprintf(linea, sizeof(linea), "U  %d\r\n", sistema);
    fichero.GuardaBytes(linea, static_cast<int>(std::strlen(linea)));
  }
  // The extent is in WGS 84 whatever the datum line says. It lets Read_WPT answer a request for
  // the extent alone without reading the waypoints.
  double lon1 = 0, lat1 = 0, lon2 = 0, lat2 = 0;
  Extent_WGS84(*this, lon1, lat1, lon2, lat2);
  std::snprintf(linea, sizeof(linea), "z  %.6f,%.6f,%.6f,%.6f\r\n", lon1, lat1, lon2, lat2);
  fichero.GuardaBytes(linea, static_cast<int>(std::strlen(linea)));
  bool const extras = aspecto_defecto == 0;
  // Written before the first waypoint, so that the reader, having no waypoint yet, gives these
  // attachments to the list itself.
  if (extras && contenedor != nullptr) contenedor->Write_File_Lines(fichero);
  if (monitor != nullptr) monitor->Start(balizas.Count());
  for (int32_t i = 0; i < balizas.Count(); ++i) {
    if (balizas.Exists(i) && !balizas[i].Write_Text(fichero, sistema, -1, extras)) {
      error = Texto_Fichero_Balizas(kLineaNoAbreEscrituraBalizas, nom.c_str());
      return false;
    }
    if (monitor != nullptr) {
      monitor->Incre(1);
      // A stop by the user also gives false, but without an error text.
      if (monitor->HayStop()) return false;
    }
  }
  return fichero.GuardaBytes("\r\n\r\n", 4);
}

// Reads line by line and chooses by the first letter; the lines set up the state for those after
// them. A file starting with "OziExplorer" goes to Read_Ozi instead. With solo_extension a usable
// "z" line ends the reading early, with an empty list.
bool TBalizas::Read_WPT(TFicheroZKV& fichero, DString& error, TMonitorProc* monitor, bool solo_extension) {
  fichero.Lee_BOM();
  DString linea;
  bool hay = fichero.get_linea_CR(linea);
  fichero.TransformStrCodepage(linea);
  if (hay && linea.strncmp("OziExplorer", 11) == 0) {
    bool const ok = Read_Ozi(linea, fichero, error);
    fichero.Cierra();
    TeGuarde();
    return ok;
  }
  origen_ozi = false;
  balizas.Clear(true);
  // Until a datum line comes, positions are taken to be in the current datum; until a "U" line
  // comes, in system 0.
  int32_t datum = -1;
  int32_t sistema = 0;
  if (monitor != nullptr) monitor->Start(static_cast<int32_t>(std::min<int64_t>(fichero.FileSize64(), INT32_MAX)));
  // Holds the look given by "w" lines that stand before the first waypoint. It is the starting
  // look of each later "W" waypoint, but not of an "m" one.
  TBaliza plantilla;
  bool plantilla_usada = false;
  bool fallo = false;
  TBaliza* ultima = nullptr;
  int64_t posicion = 0;
  for (; hay; hay = fichero.get_linea_CR(linea), fichero.TransformStrCodepage(linea)) {
    char const tipo = linea.strlen() > 0 ? linea[0] : 0;
    DString texto(linea.strlen() > 3 ? linea.c_str() + 3 : "");
    if (tipo == 'B') {
      texto.Saca_EspaciosTabs_AntesDespues();
      int const cp = TCodePages::CodePage_From_Name(texto.c_str());
      // Takes effect from the next line on, since the current one has already been converted.
      if (cp > 0) fichero.SetCodepageFichero(cp);
    } else if (tipo == 'G') {
      texto.Saca_EspaciosTabs_AntesDespues();
      datum = Datums_Engine().Find_Datum(texto.c_str());
    } else if (tipo == 'U') {
      sistema = texto.atoi();
    } else if (tipo == 'z') {
      if (solo_extension) {
        Vector<DString> v(0, 4);
        texto.Separa_En_Palabras(",", v, -1, true);
        double const lon1 = v.Count() == 4 ? ::Numero(Toma(v, 0)) : 0;
        double const lat1 = v.Count() == 4 ? ::Numero(Toma(v, 1)) : 0;
        double const lon2 = v.Count() == 4 ? ::Numero(Toma(v, 2)) : 0;
        double const lat2 = v.Count() == 4 ? ::Numero(Toma(v, 3)) : 0;
        // A corner off the globe makes the line as unusable as a missing value: the reading goes on.
        if (v.Count() == 4 && Posicion_En_Rango(lon1, lat1) && Posicion_En_Rango(lon2, lat2)) {
          // The extent stands for the waypoints that were not read.
          extension.Set_From_WGS84(lon1, lat1, lon2, lat2);
          extension_guardada = true;
          fichero.Cierra();
          return true;
        }
      }
    } else if (tipo == 'm' || tipo == 'W') {
      auto* b = new TBaliza(this);
      // The template goes in first; Read_W_Line leaves the look alone, and a later "w" line can
      // still override it.
      if (tipo == 'W' && plantilla_usada) b->Copy_Look(plantilla);
      bool const ok =
          tipo == 'W' ? b->Read_W_Line(linea, datum, error, sistema) : b->Read_M_Line(linea, datum, error, sistema);
      if (!ok) {
        delete b;
        // A bad line does not end the reading. The other waypoints are kept, and only the final
        // result turns false.
        fallo = true;
      } else if (Insert_Waypoint(b, -1, false) < 0) {
        delete b;
        fallo = true;
      } else {
        ultima = b;
      }
    } else if (tipo == 'w' || tipo == 't') {
      if (ultima == nullptr) {
        plantilla.Read_W_Display(linea);
        plantilla_usada = true;
      } else {
        ultima->Read_W_Display(linea);
      }
    } else if (tipo == 'a') {
      if (ultima == nullptr) {
        Lee_Adjunto(contenedor, this, linea);
      } else {
        Lee_Adjunto(ultima->contenedor, ultima, linea);
      }
    }
    if (monitor != nullptr) {
      int64_t const ahora = fichero.PosActual64();
      // Progress is counted in bytes of the file, each line adding the distance moved since the
      // line before.
      monitor->Incre(static_cast<int32_t>(std::min<int64_t>(ahora - posicion, INT32_MAX)));
      posicion = ahora;
      if (monitor->HayStop()) {
        fichero.Cierra();
        return false;
      }
    }
  }
  fichero.Cierra();
  Recompute_Extent();
  TeGuarde();
  return !fallo;
}

// Expects the signature line already read, then the datum, two lines that are skipped, and one
// waypoint per line. The list is emptied only after the header has been accepted, so an unknown
// version or datum leaves the old waypoints.
bool TBalizas::Read_Ozi(DString const& primera, TFicheroZKV& fichero, DString& error) {
  origen_ozi = true;
  DString cabecera(primera);
  cabecera.Saca_EspaciosTabs_AntesDespues();
  if (cabecera.Strcmp("OziExplorer Waypoint File Version 1.1") != 0 &&
      cabecera.Strcmp("OziExplorer Waypoint File Version 1.0") != 0 &&
      cabecera.Strcmp("OziExplorer CE Waypoint File Version 1.0") != 0) {
    error = "Unknown OziExplorer waypoint format";
    return false;
  }
  DString linea;
  fichero.get_linea_CR(linea);
  fichero.TransformStrCodepage(linea);
  linea.Saca_EspaciosTabs_AntesDespues();
  int32_t const datum = Datums_Engine().Find_Datum(linea.c_str());
  if (datum < 0) {
    error = Texto_Datum_Desconocido(linea.c_str());
    return false;
  }
  fichero.get_linea_CR(linea);
  fichero.get_linea_CR(linea);
  balizas.Clear(true);
  while (fichero.get_linea_CR(linea)) {
    fichero.TransformStrCodepage(linea);
    if (linea.IsEmpty() || linea.strlen() == 0) continue;
    auto* b = new TBaliza(this);
    // Unlike in Read_WPT, the first bad line ends the reading. The waypoints before it stay, which
    // is why the extent is computed on this way out too.
    if (!b->Read_Ozi_Line(linea, datum, error) || Insert_Waypoint(b, -1, false) < 0) {
      delete b;
      Recompute_Extent();
      return false;
    }
  }
  Recompute_Extent();
  return true;
}
