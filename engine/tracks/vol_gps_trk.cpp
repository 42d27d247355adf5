// Track files: the choice of format by extension on reading and saving, the own TRK text format, and
// the split of a track at its time gaps.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/code_pages.h"
#include "engine/base/dustring.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/fichero_zkv_base.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/var_config.h"
#include "engine/elements/balizas_ficheros.h"
#include "engine/elements/campo_registrado.h"
#include "engine/elements/contenedor.h"
#include "engine/geo/ajustes_coordenadas.h"
#include "engine/geo/datum.h"
#include "engine/geo/rect_coord.h"
#include "engine/tracks/vol_gps.h"

namespace {

// Routes a track to the reader or writer for its extension, and implements the line-based TRK
// format, where the first letter of a line selects its record. Reading is a single pass with
// running state: the datum and coordinate system seen so far apply to the points that follow, and
// segment or attachment records belong to the latest point. Writing therefore puts the header
// records before the points, in an order the reader can consume. LeeEx recalculates the track once
// a reader succeeds, while GravateComo restores the old name when a save fails. Splitting works on
// copies and leaves the source track as it is.
constexpr char const* kFormatoDesconocidoLectura = "Unknown file format opening track: ";
constexpr char const* kFormatoDesconocidoGuardado = "Unknown file format saving tracks: ";
constexpr char const* kPuntosAberrantes = "There are some aberrant points in this track";
constexpr int kLineaCancelado = 81;
// The shortest point line that reads ("T" and five one-character words with their blanks): what the
// bytes left can hold bounds the store an E record asks for.
constexpr int64_t kLargoMinimoPunto = 12;
// Pauses longer than this (seconds) where a segment starts cut the track.
constexpr double kHuecoCorte = 600.0;
constexpr char const* kPrefijoCampos = "LXQV FIELD";

DString Texto_Cancelado() { return DString(TIdiomaDefGPS::Formato('E', kLineaCancelado, "", "Reading cancelled")); }

// Sign, integer part, "." and exactly `decimales` digits, cut rather than rounded. A float value is
// cut from its own digits (the float 4.2 is 4.1999998 as a double and would write 4.1), and three
// more digits than written are formed first, so that a double's last bit does not cut a whole digit.
void Pon_Truncado(DString& texto, double valor, int decimales, bool es_float = true) {
  // NaN and infinity would print as words that do not read back as numbers, so they are written as
  // zero.
  if (!std::isfinite(valor)) valor = 0.0;
  char buffer[400];
  if (es_float) {
    // Seven significant digits recover the short decimal form: the float 4.2 prints as "4.2", is
    // read back as the double nearest to 4.2, prints as "4.2000" for one decimal, and loses its
    // last three digits to leave "4.2".
    std::snprintf(buffer, sizeof buffer, "%.7g", valor);
    valor = std::strtod(buffer, nullptr);
  }
  int const n = std::snprintf(buffer, sizeof buffer, "%.*f", decimales + 3, valor);
  // A negative n means that formatting failed and a large one that the text did not fit; in both
  // cases the buffer cannot be cut at n - 3.
  if (n <= 3 || n >= static_cast<int>(sizeof buffer)) {
    texto += "0";
    return;
  }
  buffer[n - 3] = '\0';
  char const* inicio = buffer;
  // No "-0.0".
  if (buffer[0] == '-' && std::strspn(buffer + 1, "0.") == std::strlen(buffer + 1)) ++inicio;
  // With one decimal, -0.04 is cut to "-0.0" and goes out as "0.0", whereas -0.14 keeps its sign
  // as "-0.1".
  texto += inicio;
}

// A record letter, two blanks and the escaped text, when the text is not empty.
void Registro_Texto(DString& salida, char const* letra, DString const& texto) {
  if (texto.IsEmpty()) return;
  salida += letra;
  TRK_Escape(salida, texto.c_str(), false);
  salida += "\r\n";
}

DString Resto(DString const& linea, int desde) {
  // A line shorter than the offset gives empty text instead of a pointer past its end.
  DString resto(linea.strlen() > desde ? linea.c_str() + desde : "");
  resto.Elimina_Caracteres_Todos("\r\n");
  return resto;
}

DString Resto_Recortado(DString const& linea, int desde) {
  DString resto = Resto(linea, desde);
  // Trimming comes before unescaping, so blanks that the unescaping itself produces are kept.
  resto.Saca_EspaciosTabs_AntesDespues();
  return TRK_Unescape(resto.c_str());
}

// A record with fewer words than expected yields empty text here, which lets Entero and Decimal be
// called without a bounds check of their own.
DString Palabra(Vector<DString> const& v, int32_t i) { return i < v.Count() && v.Exists(i) ? v[i] : DString(); }

int32_t Entero(Vector<DString> const& v, int32_t i) { return Palabra(v, i).atoi(); }

float Decimal(Vector<DString> const& v, int32_t i) {
  double const x = Palabra(v, i).atof(false);
  // Converting a double beyond the float range is undefined in C++, so values from 3e38 up, such
  // as 1e39, become 0 along with NaN and infinity.
  return std::isfinite(x) && std::fabs(x) < 3e38 ? static_cast<float>(x) : 0.0f;
}

// The value read here goes both into the U record and into every point line of the same save, so
// the two agree.
int32_t Sistema_Guardar() { return static_cast<int>(*Coord_Settings().sistema_guardar); }

}  // namespace

// ---- Dispatch ----

bool TVolGPS::LeeEx(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor, bool solo_cabecera,
                    char const* /*opciones*/) {
  // The name is taken before the format is known and stays even when the reading fails or the
  // extension is refused.
  nom = nombre;
  recalcular = true;
  bool ok = false;
  if (nombre.es_extension("TRK")) {
    ok = Lee_TRK(nombre, error, monitor, solo_cabecera);
  } else if (nombre.es_extension("GPX") || nombre.es_extension("KML") || nombre.es_extension("TCX") ||
             nombre.es_extension("CRS")) {
    ok = Lee_XML(nombre, error, monitor);
  } else if (nombre.es_extension("IGC") || nombre.es_extension("IGZ")) {
    ok = Lee_IGC(nombre, error, monitor, solo_cabecera);
  } else if (nombre.es_extension("PLT")) {
    ok = Lee_PLT(nombre, error, monitor);
  } else if (nombre.es_extension("BTRK")) {
    ok = Lee_BTRK(nombre, error);
  } else {
    // KMZ is never read, and a name of no known format is refused.
    error = kFormatoDesconocidoLectura;
    error += nombre.c_str();
    return false;
  }
  // Derived data is rebuilt after a successful read only; on failure recalcular stays set from
  // above.
  if (ok) Recalculate(true);
  return ok;
}

bool TVolGPS::GravateComo(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor,
                          char const* /*opciones*/) {
  if (nombre.es_extension("TRK")) {
    TStringNomFitx const anterior = nom;
    // Guarda_TRK writes to the track's own name and takes no path, so the new name must be in
    // place before the call.
    nom = nombre;
    if (Guarda_TRK(error, monitor)) return true;
    // Nothing was written under the new name: the track stays named after its file.
    nom = anterior;
    return false;
  }
  if (nombre.es_extension("GPX")) {
    TStringNomFitx const anterior = nom;
    nom = nombre;
    if (Guarda_XML(nombre, error)) {
      TeGuarde();
      return true;
    }
    nom = anterior;
    return false;
  }
  if (nombre.es_extension("IGC") || nombre.es_extension("IGZ")) {
    TStringNomFitx const anterior = nom;
    nom = nombre;
    if (Guarda_IGC_Temporal(error, true, monitor)) return true;
    nom = anterior;
    return false;
  }
  // The binary file holds less than the track (no names, segments or header records): an export, the
  // track keeps its name and stays unsaved.
  if (nombre.es_extension("BTRK")) return Guarda_BTRK(nombre, error);
  // An export: the track keeps its name. KML is written; KMZ, TCX and CRS are refused.
  if (nombre.es_extension("KML") || nombre.es_extension("KMZ") || nombre.es_extension("TCX") ||
      nombre.es_extension("CRS")) {
    return Guarda_XML(nombre, error);
  }
  // PLT is read only. The track keeps its name.
  error = kFormatoDesconocidoGuardado;
  error += nombre.c_str();
  return false;
}

// ---- Reading TRK ----

bool TVolGPS::Lee_TRK(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor, bool solo_cabecera) {
  // An empty name counts as success: nothing is opened and the track keeps its contents.
  if (nombre.IsEmpty()) return true;
  TFicheroZKV fichero;
  if (!fichero.Abre(nombre, FZKV_READ | FZKV_TEXT)) {
    error = Texto_Fichero_Balizas(kLineaNoAbreLecturaBalizas, nombre.c_str());
    return false;
  }
  // The result is held so that the file is closed on failure and cancellation too.
  bool const ok = Lee_TRK_Fichero(fichero, error, monitor, solo_cabecera);
  fichero.Cierra();
  return ok;
}

bool TVolGPS::Lee_TRK_Fichero(TFicheroZKV& fichero, DString& error, TMonitorProc* monitor, bool solo_cabecera) {
  recalcular = true;
  zona_propia = false;
  comentarios = "";
  // Until a G record appears, points are taken to be in the current datum already and are not
  // converted.
  int32_t const datum_actual = Datums_Engine().Current_Index();
  int32_t datum = datum_actual;
  int32_t sistema = 0;
  bool hay_comentario = false;
  bool aberrantes = false;
  TCampos nombrados;
  int64_t const tam = fichero.FileSize64();
  if (monitor != nullptr) {
    // The progress scale is in bytes and 32 bits wide, so sizes past 2 GB are clamped, here and in
    // the position reported after each line.
    monitor->Start(static_cast<int32_t>(std::min<int64_t>(tam, INT32_MAX)));
    monitor->SetNpasos(0);
  }
  DString linea;
  for (;;) {
    fichero.get_linea(linea);
    // An empty line ends the loop only at the end of the file. Elsewhere it falls through to the
    // default case and is skipped.
    if (linea.strlen() == 0 && fichero.eof()) break;
    char const letra = linea.strlen() > 0 ? linea[0] : '\0';
    // Looked up again for every line, because a T record adds a point and changes which one is
    // last. It is null until the first point exists.
    TPuntVol* ultimo = puntos.Count() > 0 && puntos.Exists(puntos.Count() - 1) ? &puntos[puntos.Count() - 1] : nullptr;
    // Guards the name-like records below: a line of three characters or fewer leaves their fields
    // unchanged, while records without this test, such as P or Z, assign even an empty text.
    bool const largo = linea.strlen() > 3;
    switch (letra) {
      case 'G': {
        DString const nombre = Resto_Recortado(linea, 2);
        datum = Datums_Engine().Find_Datum(nombre.c_str());
        // An unknown datum would make every following position wrong, so the reading stops with an
        // error.
        if (datum < 0) {
          error = Texto_Datum_Desconocido(nombre.c_str());
          return false;
        }
        break;
      }
      case 'U':
        sistema = Resto_Recortado(linea, 2).atoi();
        break;
      case 'P':
        dispositivo = Resto_Recortado(linea, 2);
        break;
      case 'Q':
        // The text begins after the letter and both blanks the writer puts, so that it keeps its own
        // leading blanks and gains none.
        dispositivo_extra = TRK_Unescape(Resto(linea, 3).c_str());
        break;
      case 'N':
        if (largo) piloto = Resto_Recortado(linea, 2);
        break;
      case 'I':
        if (largo) nombre_icono = Resto_Recortado(linea, 2);
        break;
      case 'b':
        if (largo) icono_3d = TStringNomFitx(Resto_Recortado(linea, 2));
        break;
      case 'D':
        if (largo) despegue = Resto_Recortado(linea, 2);
        break;
      case 'd':
        if (largo) aterrizaje = Resto_Recortado(linea, 2);
        break;
      case 'C': {
        Vector<DString> v(0, 8);
        Resto(linea, 2).Separa_En_Palabras(" ,", v, 20, false);
        int32_t const n = v.Count();
        if (n >= 3) {
          // Values wrap to one byte: 300 becomes 44 and -1 becomes 255, so each colour component
          // lies in 0 to 255.
          auto byte = [&](int32_t i) { return static_cast<int>(static_cast<uint8_t>(Entero(v, i))); };
          color = TColorIG(byte(0), byte(1), byte(2));
        }
        // Width, width in metres and line type are each optional; a shorter record sets what it
        // has and leaves the rest.
        if (n >= 4) ancho = Entero(v, 3);
        if (n >= 5) ancho_metros = Decimal(v, 4);
        if (n >= 6) tipo_linea = Entero(v, 5);
        break;
      }
      case 'L': {
        zona_propia = true;
        DString const texto = Resto_Recortado(linea, 3);
        int dos_puntos = 0;
        for (int32_t i = 0; i < texto.strlen(); ++i) dos_puntos += texto[i] == ':' ? 1 : 0;
        TDifTemps zona(0.0);
        // Two colons are required, so "1:00:00" is tried and "1:00" is not. Text that does not
        // read gives a zero offset, yet the track still counts as having its own zone.
        if (dos_puntos < 2 || !zona.Read(texto.c_str())) zona = TDifTemps(0.0);
        zona_horaria = zona;
        break;
      }
      case 'V': {
        Vector<DString> v(0, 20);
        Resto(linea, 2).Separa_En_Palabras(" ", v, 20, false);
        // Fields are taken in complete groups ending at 2, 5, 7 and 9 words. With six words the
        // first five are used and the sixth is ignored.
        int32_t const n = v.Count();
        if (n >= 2) {
          max_descenso = Decimal(v, 0);
          max_ascenso = Decimal(v, 1);
        }
        if (n >= 5) {
          numero_vuelo = Entero(v, 2);
          alt_maxima_resumen = Entero(v, 3);
          reserva_resumen = Entero(v, 4);
        }
        if (n >= 7) {
          alt_minima_resumen = Entero(v, 5);
          distancia_resumen = Decimal(v, 6);
        }
        if (n >= 9) {
          energia_resumen = Decimal(v, 7);
          mantiene_distancias = Entero(v, 8) != 0;
        }
        break;
      }
      case 'M':
        // The break depends on a flag and not on the text being empty: a comment that begins with
        // a blank line gives an empty first record, and its line break would otherwise be lost.
        if (hay_comentario) comentarios += "\r\n";
        hay_comentario = true;
        comentarios += TRK_Unescape(Resto(linea, 3).c_str());
        break;
      case 'Z':
        copiloto = Resto_Recortado(linea, 2);
        break;
      case 'R':
        polar = Resto_Recortado(linea, 2);
        break;
      case 's':
        nombre_corto = Resto_Recortado(linea, 2);
        break;
      case 'E': {
        Vector<DString> v(0, 13);
        Resto(linea, 2).Separa_En_Palabras("|", v, 13, true);
        int32_t const n = v.Count();
        if (n >= 2) {
          sin_tiempos = Entero(v, 0) != 0;
          visible_listas = Entero(v, 1) != 0;
        }
        if (n >= 5) resumen = Entero(v, 4) != 0;
        // A later E record must not resize a store that already holds points.
        if (n >= 6 && puntos.Count() == 0) {
          // The count sizes the store only as far as the rest of the file can hold point lines.
          int64_t const quedan = std::max<int64_t>(0, tam - fichero.PosActual64());
          // With 1200 bytes left the limit is 1200 / 12 + 1 = 101, so a record claiming a million
          // points sizes the store for 101. A zero or negative count leaves the store alone.
          int64_t const cuenta = std::min<int64_t>(Entero(v, 5), quedan / kLargoMinimoPunto + 1);
          if (cuenta > 0) puntos.SetSize(static_cast<int32_t>(cuenta), true);
        }
        break;
      }
      case 'i': {
        DString const texto = Resto_Recortado(linea, 2);
        // Declarations accumulate in nombrados. Any other "i" record is parsed with the
        // declarations seen so far and replaces the previous one, so declarations have to come
        // first.
        if (texto.strncmp(kPrefijoCampos, static_cast<int>(std::strlen(kPrefijoCampos))) == 0) {
          TCampoPuntVol::Add_To_Fields(texto, nombrados);
        } else {
          texto_extension = texto;
          campos_extension.Clear(true);
          Lee_Registro_I(texto.c_str(), nombrados, campos_extension);
        }
        break;
      }
      case 'j':
        id_competicion = Resto_Recortado(linea, 2);
        break;
      case 'k':
        clase_competicion = Resto_Recortado(linea, 2);
        break;
      case 'g':
        id_planeador = Resto_Recortado(linea, 2);
        break;
      case 'e':
        tipo_planeador = Resto_Recortado(linea, 2);
        break;
      case 'f':
        id_usuario = Resto_Recortado(linea, 2);
        break;
      case 'z': {
        // The stored extent matters in a header-only read; a full read has the points themselves.
        if (!solo_cabecera) break;
        Vector<DString> v(0, 4);
        Resto(linea, 2).Separa_En_Palabras(",", v, 20, true);
        if (v.Count() != 4) break;
        double const lon1 = Palabra(v, 0).atof(false);
        double const lat1 = Palabra(v, 1).atof(false);
        double const lon2 = Palabra(v, 2).atof(false);
        double const lat2 = Palabra(v, 3).atof(false);
        // A corner off the globe leaves the line unusable: the reading goes on.
        if (!Posicion_En_Rango(lon1, lat1) || !Posicion_En_Rango(lon2, lat2)) break;
        extension_track.Set_From_WGS84(lon1, lat1, lon2, lat2);
        // Ends a header-only read before the points. Without a usable z record the loop continues
        // and reads the points as well.
        return true;
      }
      case 'T': {
        // The point is added before its line is parsed, and stays if parsing fails, marked as
        // having no valid position. The segment and attachment records that follow then still
        // attach to their own point and not to the one before.
        TPuntVol& p = puntos.New_Item();
        if (!p.Lee_TRK(linea, sistema)) {
          p.flags &= static_cast<uint8_t>(~TPuntVol::kPosicionValida);
          aberrantes = true;
        } else if (datum != datum_actual) {
          p.Change_Datum(datum, datum_actual);
        }
        break;
      }
      case 't':
        // Data that comes before the first T record has no point to belong to and is dropped.
        if (ultimo != nullptr) ultimo->Lee_Datos_Tramo(linea);
        break;
      case 'a':
        if (ultimo != nullptr) {
          ultimo->Create_Attachments(this);
          ultimo->adjuntos->Read_Line(TRK_Unescape(linea.c_str()));
        }
        break;
      case 'A':
        // An "A" record belongs to the segment data of the last point, so it is ignored while that
        // point has none.
        if (ultimo != nullptr && ultimo->tramo != nullptr) {
          if (ultimo->tramo->adjuntos == nullptr) ultimo->tramo->adjuntos = new TContenedor(this);
          ultimo->tramo->adjuntos->Read_Line(TRK_Unescape(linea.c_str()));
        }
        break;
      case 'F':
        // An F record closes the track with success; whatever comes after it is not read.
        return true;
      default:
        // "B" (the code page came with the byte order mark) and letters of other versions.
        break;
    }
    // This is a warning: the function can still return true with this text set, so callers must go
    // by the result and not by whether error is empty. A cancellation below overwrites it.
    if (aberrantes) error = kPuntosAberrantes;
    if (monitor != nullptr) {
      monitor->SetNpasos(static_cast<int32_t>(std::min<int64_t>(fichero.PosActual64(), INT32_MAX)));
      if (monitor->HayStop()) {
        error = Texto_Cancelado();
        return false;
      }
    }
    // Tested after the record is handled, so a last line without a line end is still used.
    if (fichero.eof()) break;
  }
  return true;
}

// ---- Saving TRK ----

bool TVolGPS::Guarda_TRK(DString& error, TMonitorProc* monitor) {
  // The extension is replaced in nom itself, so the track's name changes here even if the opening
  // fails; GravateComo undoes that for its callers.
  DString base = nom.nom_fitx_sinext();
  base += ".TRK";
  nom.Set_nom_fitx_ext(base.c_str());
  TFicheroZKV fichero;
  if (!fichero.Abre(nom, FZKV_WRITE | FZKV_TEXT | FZKV_SAFE_SAVE)) {
    error = Texto_Fichero_Balizas(kLineaNoAbreEscrituraBalizas, nom.c_str());
    return false;
  }
  return Guarda_TRK_Fichero(fichero, error, monitor);
}

bool TVolGPS::Guarda_TRK_Fichero(TFicheroZKV& fichero, DString& error, TMonitorProc* monitor) {
  fichero.SetSeparadorToken('\0');
  // The opening wrote the byte order mark of a UTF-8 text; a file opened otherwise gets it here.
  fichero.Guarda_BOM(DUString::default_codepage);
  int32_t const sistema = Sistema_Guardar();
  DString c;
  DString const nombre_cp = TCodePages::CodePage_Name(DUString::default_codepage);
  if (!nombre_cp.IsEmpty()) {
    c = "B  ";
    c += nombre_cp;
    c += "\r\n";
  }
  // Flushed now because Write_Datum_Line writes straight to the file; text still waiting in c
  // would land after the datum line.
  bool ok = fichero.GuardaBytes(c.c_str(), c.strlen());
  Datums_Engine().Write_Datum_Line(fichero);
  // The system has to precede the points, since the reader hands the latest value to each T line
  // it parses.
  c = "U  ";
  c << static_cast<int>(sistema);
  c += "\r\n";
  Registro_Texto(c, "P  ", dispositivo);
  Registro_Texto(c, "Q  ", dispositivo_extra);
  Registro_Texto(c, "N  ", piloto);
  Registro_Texto(c, "I  ", nombre_icono);
  Registro_Texto(c, "b  ", DString(icono_3d.c_str()));
  Registro_Texto(c, "D  ", despegue);
  Registro_Texto(c, "d  ", aterrizaje);
  c += "C  ";
  c << color.Red();
  c += ' ';
  c << color.Green();
  c += ' ';
  c << color.Blue();
  c += ' ';
  c << static_cast<int>(ancho);
  c += ' ';
  // Cut to one decimal, so a width of 2.57 m is stored as 2.5.
  Pon_Truncado(c, ancho_metros, 1);
  c += ' ';
  c << static_cast<int>(tipo_linea);
  c += "\r\n";
  // The presence of the record is itself the flag: the reader clears zona_propia at the start and
  // sets it on meeting an L.
  if (zona_propia) {
    DString zona;
    zona_horaria.Format(zona, true, true, true, false);
    c += "L  ";
    c += zona;
    c += "\r\n";
  }
  // Nine values in the order the V case of the reader expects; adding or moving one means changing
  // both sides.
  c += "V  ";
  Pon_Truncado(c, max_descenso, 1);
  c += ' ';
  Pon_Truncado(c, max_ascenso, 1);
  c += ' ';
  c << static_cast<int>(numero_vuelo);
  c += ' ';
  c << static_cast<int>(alt_maxima_resumen);
  c += ' ';
  c << static_cast<int>(reserva_resumen);
  c += ' ';
  c << static_cast<int>(alt_minima_resumen);
  c += ' ';
  Pon_Truncado(c, distancia_resumen, 1);
  c += ' ';
  Pon_Truncado(c, energia_resumen, 1);
  c += mantiene_distancias ? " 1\r\n" : " 0\r\n";
  if (!comentarios.IsEmpty()) {
    // One record per line of the comments.
    DString linea;
    // The loop runs one step past the text, where a zero character flushes the last line. "a\r\nb"
    // becomes two records, and blank lines become empty records so that they survive a round trip.
    for (int32_t i = 0; i <= comentarios.strlen(); ++i) {
      char const ch = i < comentarios.strlen() ? comentarios[i] : '\0';
      if (ch == '\r' || ch == '\0') {
        c += "M  ";
        TRK_Escape(c, linea.c_str(), false);
        c += "\r\n";
        linea = "";
      } else if (ch != '\n') {
        linea += ch;
      }
    }
  }
  Registro_Texto(c, "Z  ", copiloto);
  Registro_Texto(c, "R  ", polar);
  Registro_Texto(c, "s  ", nombre_corto);
  DString fecha;
  fecha_log.Date_Time_Mon_Text(fecha);
  DString diferencia;
  diferencia_tiempo.Format(diferencia, true, true, true, false);
  c += "E ";
  c += sin_tiempos ? "1|" : "0|";
  c += visible_listas ? "1|" : "0|";
  c += fecha;
  c += '|';
  c += diferencia;
  c += resumen ? "|1|" : "|0|";
  // The reader uses this count as a hint for sizing its store, not as the number of points to
  // expect.
  c << static_cast<int>(puntos.Count());
  c += "\r\n";
  // The named fields' declaration lines go as "i" records before the I record, which stays the last
  // "i" record for readers that keep only that one.
  DString const registro_i = Guarda_Registro_I(campos_extension);
  DString linea_i;
  for (int32_t i = 0; i <= registro_i.strlen(); ++i) {
    char const ch = i < registro_i.strlen() ? registro_i[i] : '\0';
    if (ch == '\r' || ch == '\n' || ch == '\0') {
      bool const declaracion = linea_i.strncmp(kPrefijoCampos, static_cast<int>(std::strlen(kPrefijoCampos))) == 0;
      if (!linea_i.IsEmpty() && (declaracion || texto_extension.IsEmpty())) Registro_Texto(c, "i ", linea_i);
      linea_i = "";
    } else {
      linea_i += ch;
    }
  }
  Registro_Texto(c, "i ", texto_extension);
  Registro_Texto(c, "j ", id_competicion);
  Registro_Texto(c, "k ", clase_competicion);
  Registro_Texto(c, "g ", id_planeador);
  Registro_Texto(c, "e ", tipo_planeador);
  Registro_Texto(c, "f ", id_usuario);
  TRectCoord extension;
  // A track without a valid extent gets no z record. When present, it comes before the points so
  // that a header-only read can stop there.
  if (Incre_Extremos(extension) && extension.Is_Valid()) {
    double lon1 = 0, lat1 = 0, lon2 = 0, lat2 = 0;
    extension.Get_WGS84(lon1, lat1, lon2, lat2);
    c += "z  ";
    // These are doubles and must skip the seven-digit float path, which would turn 123.456789 into
    // 123.4568.
    Pon_Truncado(c, lon1, 6, false);
    c += ',';
    Pon_Truncado(c, lat1, 6, false);
    c += ',';
    Pon_Truncado(c, lon2, 6, false);
    c += ',';
    Pon_Truncado(c, lat2, 6, false);
    c += "\r\n";
  }
  // The earlier result is kept in the condition, so a failed first write is not hidden by this one
  // succeeding.
  ok = fichero.GuardaBytes(c.c_str(), c.strlen()) && ok;
  if (monitor != nullptr) monitor->Start(puntos.Count());
  DString punto;
  // Stops at the first failed write; empty slots in the store produce no line.
  for (int32_t i = 0; ok && i < puntos.Count(); ++i) {
    if (!puntos.Exists(i)) continue;
    puntos[i].Guarda_TRK(punto, sistema);
    punto += "\r\n";
    ok = fichero.GuardaBytes(punto.c_str(), punto.strlen());
    if (monitor != nullptr) monitor->Incre(1);
  }
  if (!ok) {
    // The old file stays and the ".$$$" goes, now rather than when the object is dropped.
    fichero.Abandona();
    error = Texto_Fichero_Balizas(kLineaNoAbreEscrituraBalizas, fichero.NomOriginal().c_str());
    return false;
  }
  if (!fichero.Cierra(&error) || !fichero.Cierra(&error)) {
    fichero.Abandona();
    return false;
  }
  // Reached only after the writes and closing have succeeded, so a failed save never gets this
  // call.
  TeGuarde();
  return true;
}

// ---- Splitting at time gaps ----

void TVolGPS::Split_At_Time_Gaps(VectorP<TElementoGPS>& lista) {
  // Each stretch between cuts is copied into a new track and inserted in lista. With no cut, lista
  // receives one copy of the whole track.
  int32_t const n = puntos.Count();
  int32_t inicio = 0;
  // The bound keeps cuts away from the last two points, so a final piece made by a cut has at
  // least three: with n = 10 the last possible cut is at 7, leaving 7 to 9.
  for (int32_t i = 1; i < n - 2; ++i) {
    if (!puntos.Exists(i) || !puntos.Exists(i - 1) || puntos[i].Joined()) continue;
    // A cut needs both a point that is not joined and a step of more than 600 s in either
    // direction. Times 1000 and 1700 cut, while 1000 and 1600 do not.
    if (std::fabs(puntos[i].tiempo - puntos[i - 1].tiempo) <= kHuecoCorte) continue;
    auto* pieza = new TVolGPS(nullptr);
    // Both bounds are inclusive: a cut at 5 copies points 0 to 4, and the next piece starts at 5.
    pieza->Copy_From(*this, inicio, i - 1);
    pieza->Take_Next_Default_Colour();
    lista.Insert(pieza);
    inicio = i;
  }
  // The remainder after the last cut is added here, outside the loop, and is not given a new
  // default colour as the earlier pieces are.
  auto* ultima = new TVolGPS(nullptr);
  ultima->Copy_From(*this, inicio, n - 1);
  lista.Insert(ultima);
}
