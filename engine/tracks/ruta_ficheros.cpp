// Route files: the own RTE text format, the GPX route document and the task declaration of flight
// files.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/code_pages.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/fichero_zkv_base.h"
#include "engine/base/item_xml.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/temps.h"
#include "engine/base/xml_document.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas_ficheros.h"
#include "engine/elements/contenedor.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/facade/config.h"
#include "engine/geo/ajustes_coordenadas.h"
#include "engine/geo/datum.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/tracks/gpx_kml.h"
#include "engine/tracks/ruta.h"

namespace {

constexpr char const* kFormatoDesconocido = "Unknown file format: ";
constexpr char const* kRutaOzi = "Pocket version does not read ozi routes";

// Gives the name exactly as the caller passed it; GravateComo calls this with its argument, not
// with the copy that may have had a folder added.
DString Desconocido(TStringNomFitx const& nombre) {
  DString error(kFormatoDesconocido);
  error += nombre.c_str();
  return error;
}

// An index past the end or an empty slot gives an empty string, which Valor_Numerico then refuses,
// so callers need no check of their own.
DString Palabra(Vector<DString> const& v, int32_t i) { return i < v.Count() && v.Exists(i) ? v[i] : DString(); }

// Reads the number at the start of the text and ignores what follows it: "12.5 m" gives 12.5. Text
// without a number, an infinity, a NaN or an overflow such as "1e999" returns false and leaves
// valor untouched.
bool Valor_Numerico(DString const& texto, double& valor) {
  char* fin = nullptr;
  double const v = std::strtod(texto.c_str(), &fin);
  if (fin == texto.c_str() || !std::isfinite(v)) return false;
  valor = v;
  return true;
}

// The lines of a C record carry a name to the end of the line: a line break in it would start a
// record of its own.
DString Nombre_IGC(DString const& nombre) {
  DString texto(nombre);
  texto.Sustituye('\r', ' ');
  texto.Sustituye('\n', ' ');
  return texto;
}

// "07" gives 7. Anything but two digits gives -1, which the callers' range checks reject. The
// second character is not looked at when the first fails, so a terminator there is never passed
// over.
int Dos_Digitos(char const* p) {
  if (p[0] < '0' || p[0] > '9' || p[1] < '0' || p[1] > '9') return -1;
  return (p[0] - '0') * 10 + (p[1] - '0');
}

}  // namespace

// ---- Dispatch ----

bool TRuta::GravateComo(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor, char const* /*opciones*/) {
  TStringNomFitx destino(nombre);
  if (destino.Obten_Carpeta().IsEmpty()) destino.Set_Path(TConfig::Global().Get_Data_Folder().c_str());
  bool const gpx = destino.es_extension("GPX");
  // The extension alone chooses the format, and an unknown one is refused before nom is touched.
  if (!gpx && !destino.es_extension("RTE")) {
    error = Desconocido(nombre);
    return false;
  }
  // nom has to change before the write, because Write_RTE and Write_GPX_Route take the route name
  // they put in the file from it, not from their arguments.
  TStringNomFitx const anterior = nom;
  nom = destino;
  if (gpx ? Save_GPX(destino, error) : Save_RTE(destino, error, monitor)) return true;
  // Nothing was written under the new name: the route stays named after its file.
  nom = anterior;
  return false;
}

bool TRuta::Lee(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor) {
  return LeeEx(nombre, error, monitor, false, nullptr);
}

// Reading through here accepts RTE alone, although GravateComo can also write GPX.
bool TRuta::LeeEx(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor, bool solo_extension,
                  char const* /*opciones*/) {
  if (!nombre.es_extension("RTE")) {
    error = Desconocido(nombre);
    return false;
  }
  return Load_RTE(nombre, error, monitor, solo_extension);
}

// ---- RTE ----

bool TRuta::Load_RTE(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor, bool solo_extension) {
  nom = nombre;
  TFicheroZKV fichero;
  if (!fichero.Abre(nombre, FZKV_READ | FZKV_TEXT)) {
    error = Texto_Fichero_Balizas(kLineaNoAbreLecturaBalizas, nombre.c_str());
    return false;
  }
  return Read_RTE(fichero, error, monitor, solo_extension);
}

// One pass over the lines, each told by its first character. The code page, datum and coordinate
// system are running state: a line changes them for the lines after it only, so they must come
// before the waypoints they describe. Lines "w", "a" and "p" belong to the last waypoint accepted.
bool TRuta::Read_RTE(TFicheroZKV& fichero, DString& error, TMonitorProc* monitor, bool solo_extension) {
  fichero.Lee_BOM();
  DString linea;
  // The first line is read ahead of the loop to recognise an Ozi file; otherwise the loop handles
  // that same line as number 1.
  bool hay = fichero.get_linea_CR(linea);
  fichero.TransformStrCodepage(linea);
  if (hay && linea.strncmp("OziExplorer", 11) == 0) {
    fichero.Cierra();
    error = kRutaOzi;
    return false;
  }
  // -1 means that no "G" line has been seen; "p" points are then taken without a datum change.
  int32_t datum = -1;
  // A file without a "U" line was written in the system 0.
  int32_t sistema = 0;
  int32_t numero_linea = 0;
  int32_t linea_fallida = 0;
  // Progress is counted in bytes of the file, clamped because the monitor takes 32 bits.
  if (monitor != nullptr) monitor->Start(static_cast<int32_t>(std::min<int64_t>(fichero.FileSize64(), INT32_MAX)));
  int64_t posicion = 0;
  TBaliza* ultima = nullptr;
  // Segments created by this load, gathered so that their extent and length are worked out once,
  // after their last point.
  VectorP<TPolilineaCoords> tramos(4, 4, false);
  bool ok = true;
  // The conversion follows each read, so a "B" line takes effect from the next line on.
  for (; hay; hay = fichero.get_linea_CR(linea), fichero.TransformStrCodepage(linea)) {
    ++numero_linea;
    char const tipo = linea.strlen() > 0 ? linea[0] : 0;
    // Two characters are skipped and the rest is trimmed, so "U  2" leaves "2" whether one or more
    // blanks follow the letter.
    DString texto(linea.strlen() > 2 ? linea.c_str() + 2 : "");
    texto.Elimina_Caracteres_Todos("\r\n");
    texto.Saca_EspaciosTabs_AntesDespues();
    if (tipo == 'B') {
      int const cp = TCodePages::CodePage_From_Name(texto.c_str());
      // A code page name that is not recognised leaves the current one in force.
      if (cp > 0) fichero.SetCodepageFichero(cp);
    } else if (tipo == 'G') {
      datum = Datums_Engine().Find_Datum(texto.c_str());
      // Without a known datum the positions that follow could not be placed, so the load ends here
      // rather than going on as it does after a bad "W" line.
      if (datum < 0) {
        error = Texto_Datum_Desconocido(texto.c_str());
        ok = false;
        break;
      }
    } else if (tipo == 'U') {
      sistema = texto.atoi();
    } else if (tipo == 'R') {
      // The words are colour, name, width and spare value: "R  255,Alps,3,0" sets colour 255,
      // width 3 and spare 0, and word 1 is passed over. A missing word leaves its field as it was.
      Vector<DString> v(0, 4);
      texto.Separa_En_Palabras(",", v, -1, true);
      if (v.Count() > 0 && v.Exists(0)) color_linea = static_cast<uint32_t>(v[0].atoi());
      if (v.Count() > 2 && v.Exists(2)) ancho_linea = v[2].atoi();
      if (v.Count() > 3 && v.Exists(3)) valor_spare = v[3].atoi();
    } else if (tipo == 'z') {
      // Used only when just the extent is wanted. A line with four finite values in range, two
      // longitude and latitude pairs, ends the reading at once; without such a line the loop goes
      // on and reads the waypoints.
      if (solo_extension) {
        Vector<DString> v(0, 4);
        texto.Separa_En_Palabras(",", v, -1, true);
        double c[4] = {0, 0, 0, 0};
        bool leidos = v.Count() == 4;
        for (int32_t i = 0; leidos && i < 4; ++i) leidos = Valor_Numerico(Palabra(v, i), c[i]);
        if (leidos && Posicion_En_Rango(c[0], c[1]) && Posicion_En_Rango(c[2], c[3])) {
          // The extent stands for the waypoints that were not read.
          extension.Set_From_WGS84(c[0], c[1], c[2], c[3]);
          extension_guardada = true;
          break;
        }
      }
    } else if (tipo == 'W' || tipo == 'm') {
      // The waypoint belongs to this function until Insert_Waypoint accepts it; a negative result
      // means it was not taken and must be deleted here.
      auto* b = new TBaliza(this);
      DString error_linea;
      bool const leida = tipo == 'W' ? b->Read_W_Line(linea, datum, error_linea, sistema)
                                     : b->Read_M_Line(linea, datum, error_linea, sistema);
      if (!leida || Insert_Waypoint(b, -1, false) < 0) {
        delete b;
        // An unreadable "m" line is only dropped; a "W" line fails the load, which goes on.
        if (tipo == 'W' && linea_fallida == 0) {
          // Only the first failing line is remembered, with its message; the file name and line
          // number are added to it after the loop.
          linea_fallida = numero_linea;
          error = error_linea.IsEmpty() ? DString("Error in WPT file") : error_linea;
        }
      } else {
        ultima = b;
      }
    } else if (tipo == 'w') {
      if (ultima != nullptr) ultima->Read_W_Display(linea);
    } else if (tipo == 'a') {
      if (ultima != nullptr) {
        // The container is created for the first attachment. If that line cannot be read it is
        // removed again, so the waypoint is not left with an empty one; a container that already
        // existed stays whatever the line gives.
        bool const nuevo = ultima->contenedor == nullptr;
        if (nuevo) ultima->contenedor = new TContenedor(ultima);
        if (!ultima->contenedor->Read_Attachment_Line(linea) && nuevo) {
          delete ultima->contenedor;
          ultima->contenedor = nullptr;
        }
      }
    } else if (tipo == 'p') {
      Vector<DString> v(0, 4);
      texto.Separa_En_Palabras(" \t", v, 4, false);
      TPuntoCoord p;
      if (ultima != nullptr && p.Parse_Words(v, 0, sistema) && p.Rellenado()) {
        double altitud = 0;
        // The altitude is the fourth word, after the position. When it is missing or unreadable
        // the point is kept, marked as having none.
        p.altitud = v.Count() > 3 && Valor_Numerico(Palabra(v, 3), altitud) ? static_cast<float>(altitud) : TPuntoCoord::kSinAltitud;
        // Converts from the datum of the "G" line to the one the route holds its positions in,
        // written -1.
        if (datum >= 0) p.Change_Datum(datum, -1);
        if (ultima->polilinea == nullptr) {
          // The first "p" line after a waypoint creates its segment. polilinea is tested again
          // after Set_Segment, and only a segment that was really attached is listed or given
          // points.
          int32_t const i = Find_Waypoint(ultima);
          Set_Segment(new TPolilineaCoords(this), i, false);
          if (ultima->polilinea != nullptr) tramos.Insert(ultima->polilinea);
        }
        if (ultima->polilinea != nullptr) ultima->polilinea->puntos.New_Item() = p;
      }
    }
    if (monitor != nullptr) {
      int64_t const ahora = fichero.PosActual64();
      monitor->Incre(static_cast<int32_t>(std::min<int64_t>(ahora - posicion, INT32_MAX)));
      posicion = ahora;
      if (monitor->HayStop()) {
        // A stop asked for through the monitor returns false without setting a message; the
        // waypoints read so far remain in the route.
        ok = false;
        break;
      }
    }
  }
  fichero.Cierra();
  // Done before the failure test below, so segments attached before a stop or an unknown datum
  // also have a valid extent and length.
  for (int32_t i = 0; i < tramos.Count(); ++i) {
    if (!tramos.Exists(i)) continue;
    tramos[i].Update_Extent();
    tramos[i].Compute_Length();
  }
  if (!ok) return false;
  TeGuarde();
  if (linea_fallida > 0) {
    char numero[32];
    std::snprintf(numero, sizeof(numero), "%d", linea_fallida);
    error += ": ";
    error += fichero.NomOriginal().c_str();
    error += ", line ";
    error += numero;
    return false;
  }
  return true;
}

bool TRuta::Save_RTE(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor) {
  TFicheroZKV fichero;
  if (!fichero.Abre(nombre, FZKV_WRITE | FZKV_TEXT | FZKV_SAFE_SAVE)) {
    error = Texto_Fichero_Balizas(kLineaNoAbreEscrituraBalizas, nombre.c_str());
    return false;
  }
  if (!Write_RTE(fichero, error, monitor)) {
    // The ".$$$" goes and the old file stays.
    fichero.Abandona();
    return false;
  }
  if (!fichero.Cierra(&error) || !fichero.Cierra(&error)) return false;
  TeGuarde();
  return true;
}

// The order of the lines matters to Read_RTE: code page, datum and system precede the positions
// that depend on them, and "z" precedes the waypoints so that an extent-only load can stop there.
bool TRuta::Write_RTE(TFicheroZKV& fichero, DString& error, TMonitorProc* monitor) {
  TThreadBlockElem lectura(this, BlockElem_Lectura);
  // Keeps a message that is already set and supplies the general one only when there is none.
  auto falla = [&]() {
    if (error.IsEmpty()) error = Texto_Fichero_Balizas(kLineaNoAbreEscrituraBalizas, fichero.NomOriginal().c_str());
    return false;
  };
  fichero.Guarda_BOM(TCodePages::kUtf8);
  DString cabecera;
  DString const nombre_cp = TCodePages::CodePage_Name(TCodePages::kUtf8);
  if (!nombre_cp.IsEmpty()) {
    cabecera = "B  ";
    cabecera += nombre_cp;
    cabecera += "\r\n";
  }
  if (!cabecera.IsEmpty() && !fichero.GuardaBytes(cabecera.c_str(), cabecera.strlen())) return falla();
  Datums_Engine().Write_Datum_Line(fichero);
  int32_t const sistema = static_cast<int>(*Coord_Settings().sistema_guardar);
  char texto[200];
  // System 0 needs no line, since the reader starts from it.
  if (sistema != 0) {
    std::snprintf(texto, sizeof(texto), "U  %d\r\n", sistema);
    if (!fichero.GuardaBytes(texto, static_cast<int>(std::strlen(texto)))) return falla();
  }
  // The name is never read back: a comma in it would shift the width and the spare value.
  DString nombre = nom.nom_fitx_sinext();
  nombre.Sustituye(',', ' ');
  nombre.Elimina_Caracteres_Todos("\r\n");
  DString linea("R  ");
  std::snprintf(texto, sizeof(texto), "%u,", color_linea);
  linea += texto;
  linea += nombre;
  std::snprintf(texto, sizeof(texto), ",%d,%d\r\n", ancho_linea, valor_spare);
  linea += texto;
  if (!fichero.GuardaBytes(linea.c_str(), linea.strlen())) return falla();
  double lon1 = 0, lat1 = 0, lon2 = 0, lat2 = 0;
  // A route with no extent gets no "z" line.
  if (Extent_WGS84(*this, lon1, lat1, lon2, lat2)) {
    std::snprintf(texto, sizeof(texto), "z  %.6f,%.6f,%.6f,%.6f\r\n", lon1, lat1, lon2, lat2);
    if (!fichero.GuardaBytes(texto, static_cast<int>(std::strlen(texto)))) return falla();
  }
  if (monitor != nullptr) monitor->Start(balizas.Count());
  for (int32_t i = 0; i < balizas.Count(); ++i) {
    if (!balizas.Exists(i)) continue;
    TBaliza const& b = balizas[i];
    // Each waypoint is followed at once by the points of its segment, because the reader gives "p"
    // lines to the last waypoint it accepted.
    if (!b.Write_Text(fichero, sistema, -1, true)) return falla();
    if (b.polilinea != nullptr) {
      for (int32_t k = 0; k < b.polilinea->puntos.Count(); ++k) {
        if (!b.polilinea->puntos.Exists(k)) continue;
        TPuntoCoord const& p = b.polilinea->puntos[k];
        DString punto("p  ");
        DString pos;
        p.To_String(pos, " ", sistema);
        punto += pos;
        std::snprintf(texto, sizeof(texto), " %g\r\n", static_cast<double>(p.altitud));
        punto += texto;
        if (!fichero.GuardaBytes(punto.c_str(), punto.strlen())) return falla();
      }
    }
    if (monitor != nullptr) {
      monitor->Incre(1);
      // Returns false with no message of its own, and Save_RTE then abandons the file.
      if (monitor->HayStop()) return false;
    }
  }
  if (!fichero.GuardaBytes("\r\n\r\n", 4)) return falla();
  return true;
}

// ---- GPX ----

bool TRuta::Write_GPX_Route(TItemXML& rte, DString& error) const {
  rte.Add_Child("name", nom.nom_fitx_sinext().c_str(), false);
  return Write_GPX_Waypoints(rte, "rtept", error);
}

bool TRuta::Save_GPX(TStringNomFitx const& nombre, DString& error) {
  TThreadBlockElem lectura(this, BlockElem_Lectura);
  TItemXML raiz("gpx");
  raiz.atributo = false;
  GPX_Root_Attributes(raiz);
  double lon1 = 0, lat1 = 0, lon2 = 0, lat2 = 0;
  Extent_WGS84(*this, lon1, lat1, lon2, lat2);
  GPX_Metadata(raiz, Reloj_UTC_Ahora(), lon1, lat1, lon2, lat2);
  TItemXML* rte = raiz.New_Child("rte");
  rte->atributo = false;
  // The whole tree is built in memory first, so a waypoint that fails here leaves no file half
  // written.
  if (!Write_GPX_Route(*rte, error)) return false;
  TXMLDocument documento;
  if (!documento.Write_File(nombre, raiz, error)) return false;
  TeGuarde();
  return true;
}

// ---- IGC task declaration ----

void TRuta::Read_IGC_Declaration(char const* registro, bool primera) {
  if (registro == nullptr) return;
  DString linea(registro);
  linea.Elimina_Caracteres_Todos("\r\n");
  char const* c = linea.c_str();
  int const largo = linea.strlen();
  // The first record holds the creation date and time in characters 1 to 12, the task code in 19
  // to 22 and the name from 25. The flight date and the count of points, which lie between them,
  // are not read.
  if (primera) {
    // Whatever the record holds of its fields is taken.
    if (largo >= 13) {
      int const dia = Dos_Digitos(c + 1), mes = Dos_Digitos(c + 3), anyo = Dos_Digitos(c + 5);
      int const h = Dos_Digitos(c + 7), m = Dos_Digitos(c + 9), s = Dos_Digitos(c + 11);
      // A pair that was not two digits is -1 and fails its test; hora_creacion then keeps its
      // earlier value. The time "093000" passes as 9, 30 and 0.
      if (dia >= 1 && dia <= 31 && mes >= 1 && mes <= 12 && anyo >= 0 && h >= 0 && h < 24 && m >= 0 && m < 60 &&
          s >= 0 && s < 60) {
        hora_creacion = TTempsUTC(anyo, mes, dia, h, m, s);
      }
    }
    if (largo > 19) {
      // A short record gives a shorter code: with 21 characters only positions 19 and 20 are
      // taken.
      int const fin = largo < 23 ? largo : 23;
      codigo_tarea = "";
      for (int i = 19; i < fin; ++i) codigo_tarea += c[i];
    }
    if (largo > 25) nom = DString(c + 25);
    TeGuarde();
    return;
  }
  TPuntoGrados g;
  // A record whose latitude and longitude are both zero is an unfilled place and adds no waypoint.
  // One zero alone is accepted, so points on the equator or the Greenwich meridian are kept.
  if (largo > 1 && g.Parse_IGC(c + 1) && (std::fabs(g.lat) > 1e-9 || std::fabs(g.lon) > 1e-9)) {
    auto* b = new TBaliza(this);
    b->posicion.Set_Grados(g);
    b->posicion.altitud = TPuntoCoord::kSinAltitud;
    // The record is in datum 0; Write_IGC_Declaration makes the opposite change.
    b->posicion.Change_Datum(0, -1);
    // The position fills characters 1 to 17, as in "4530000N00600000E", so the name starts at 18.
    b->nom = largo > 18 ? DString(c + 18) : DString();
    if (Insert_Waypoint(b, -1, false) < 0) delete b;
  }
  TeGuarde();
}

bool TRuta::Write_IGC_Declaration(TFicheroZKV& fichero, TTemps const& fecha_vuelo) const {
  // Counts only occupied slots, as the loop below writes only those.
  int32_t cuenta = 0;
  for (int32_t i = 0; i < balizas.Count(); ++i) cuenta += balizas.Exists(i) ? 1 : 0;
  DString codigo;
  // The code is cut to four characters or filled with zeros on the left: "7" becomes "0007" and
  // "12345" becomes "1234". A different width would shift the count and name for the reader.
  for (int i = 0; i < codigo_tarea.strlen() && i < 4; ++i) codigo += codigo_tarea[i];
  while (codigo.strlen() < 4) {
    DString relleno("0");
    relleno += codigo;
    codigo = relleno;
  }
  char texto[80];
  // Nine pairs of digits after the "C" place the task code at character 19, where
  // Read_IGC_Declaration looks for it.
  std::snprintf(texto, sizeof(texto), "C%02d%02d%02d%02d%02d%02d%02d%02d%02d", hora_creacion.day, hora_creacion.month,
                hora_creacion.year % 100, hora_creacion.hour, hora_creacion.minute,
                static_cast<int>(hora_creacion.seconds), fecha_vuelo.day, fecha_vuelo.month, fecha_vuelo.year % 100);
  DString linea(texto);
  linea += codigo;
  // The field has two digits.
  std::snprintf(texto, sizeof(texto), "%02d", cuenta > 99 ? 99 : cuenta);
  linea += texto;
  linea += Nombre_IGC(nom.nom_fitx_sinext());
  linea += "\r\n";
  if (!fichero.GuardaBytes(linea.c_str(), linea.strlen())) return false;
  for (int32_t i = 0; i < balizas.Count(); ++i) {
    if (!balizas.Exists(i)) continue;
    TBaliza const& b = balizas[i];
    // A copy, so that the change of datum does not reach the route.
    TPuntoCoord p = b.posicion;
    p.Change_Datum(-1, 0);
    double lon = 0, lat = 0;
    p.Get_Position(lon, lat);
    DString registro("C");
    TPuntoGrados(lon, lat).Format_IGC(registro);
    registro += Nombre_IGC(b.nom);
    registro += "\r\n";
    if (!fichero.GuardaBytes(registro.c_str(), registro.strlen())) return false;
  }
  return true;
}
