// OziExplorer track point files (PLT), read only.

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/base/dustring.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/base/monitor_proc.h"
#include "engine/elements/balizas_ficheros.h"
#include "engine/geo/datum.h"
#include "engine/geo/punto_coord.h"
#include "engine/tracks/punt_vol.h"
#include "engine/tracks/vol_gps.h"

namespace {

// Loads a text track into TVolGPS by walking a fixed sequence of header lines and then one line
// per point. Siguiente_Linea feeds every step, so header positions are counted in non-blank lines.
// TVolGPS::Lee_PLT takes version and datum from the header and passes them to TPuntVol::Lee_PLT,
// which needs both to interpret a line. Points end up in the engine's current datum, with altitude
// in metres and time in seconds from 1 January 1970. One unreadable coordinate fails the whole
// load.
constexpr char const* kErrorCoordenadas = "Error reading coordinates";
constexpr int kLineaCancelado = 81;
constexpr int32_t kVersion10 = 10;
constexpr int32_t kVersion20 = 20;
constexpr double kMetrosPorPie = 0.3048;
// OziExplorer writes -777 ft for a point without altitude.
constexpr double kPiesSinAltitud = -777.0;
constexpr double kAltitudMinima = -300.0;
// Day 0 of OziExplorer's dates is 30 December 1899; 1 January 1970 is day 25569.
constexpr double kDia1970 = 25569.0;
constexpr double kSegundosDia = 86400.0;

// A decimal number and nothing else (blanks at the ends are trimmed before): sign, digits with at most
// one point, an optional exponent. Reading any text as a number would place a point at 0°.
bool Numero(DString const& texto, double& valor) {
  char const* s = texto.c_str();
  if (s == nullptr) return false;
  char const* p = s;
  if (*p == '+' || *p == '-') ++p;
  int digitos = 0;
  while (*p >= '0' && *p <= '9') ++p, ++digitos;
  if (*p == '.') {
    ++p;
    while (*p >= '0' && *p <= '9') ++p, ++digitos;
  }
  // One digit on either side of the point is enough: "12." and ".5" pass, while "-" and "." fail
  // here.
  if (digitos == 0) return false;
  if (*p == 'e' || *p == 'E') {
    ++p;
    if (*p == '+' || *p == '-') ++p;
    if (*p < '0' || *p > '9') return false;
    while (*p >= '0' && *p <= '9') ++p;
  }
  if (*p != '\0') return false;
  valor = texto.atof(false);
  // Well-formed text can still be too large for a double, as 1e999 is, so the result is tested as
  // well. By then valor has been overwritten, even when the answer is false.
  return std::isfinite(valor);
}

// The fields at the commas, empty ones kept in their places, each trimmed.
void Campos(DString const& linea, Vector<DString>& campos) {
  linea.Separa_En_Palabras(",", campos, -1, true);
  for (int32_t i = 0; i < campos.Count(); ++i) {
    if (campos.Exists(i)) campos[i].Saca_EspaciosTabs_AntesDespues();
  }
}

// A missing index and an empty field both give false and leave texto untouched, so callers can
// chain this with Numero in one condition.
bool Campo(Vector<DString> const& campos, int32_t i, DString& texto) {
  if (i >= campos.Count() || !campos.Exists(i) || campos[i].strlen() == 0) return false;
  texto = campos[i];
  return true;
}

// The next line that holds more than blanks; false at the end of the file.
bool Siguiente_Linea(TFicheroZKV& fichero, DString& linea) {
  while (fichero.get_linea_CR(linea)) {
    fichero.TransformStrCodepage(linea);
    DString recortada(linea);
    recortada.Saca_EspaciosTabs_AntesDespues();
    if (recortada.strlen() > 0) return true;
  }
  // The header steps do not test the result; emptying the line keeps them from parsing the
  // previous line a second time.
  linea = "";
  return false;
}

}  // namespace

bool TPuntVol::Lee_PLT(DString const& linea, bool en_pies, int32_t datum, int32_t version) {
  Vector<DString> campos(0, 8);
  Campos(linea, campos);
  DString texto;
  double lat = 0.0;
  double lon = 0.0;
  if (!Campo(campos, 0, texto) || !Numero(texto, lat) || !Campo(campos, 1, texto) || !Numero(texto, lon)) {
    return false;
  }
  // The line holds latitude first, while the constructor takes longitude first.
  TPuntoGrados g(lon, lat, 0.0f);
  DString error;
  if (!Transforma_Grados_Datum(g, datum, Datums_Engine().Current_Index(), error)) return false;
  posicion.Set_Grados(g);
  if (!posicion.Rellenado()) flags &= static_cast<uint8_t>(~kPosicionValida);
  if (version == kVersion10) {
    posicion.altitud = TPuntoCoord::kSinAltitud;
    return true;
  }
  double valor = 0.0;
  posicion.altitud = TPuntoCoord::kSinAltitud;
  // The marker has to be tested before the conversion: -777 ft is about -236.8 m, which would pass
  // the -300 m minimum as a real altitude.
  if (Campo(campos, 3, texto) && Numero(texto, valor) && valor != kPiesSinAltitud) {
    double const metros = en_pies ? valor * kMetrosPorPie : valor;
    if (metros >= kAltitudMinima && metros < 1e7) posicion.altitud = static_cast<float>(metros);
  }
  flags |= kUnido;
  // A non-zero third field starts a new segment, so the point loses the joined flag set just
  // above; a missing or zero field keeps it joined.
  if (Campo(campos, 2, texto) && texto.atoi() != 0) flags &= static_cast<uint8_t>(~kUnido);
  if (Campo(campos, 4, texto) && Numero(texto, valor) && valor > 0.0 && valor < 1e7) {
    // Day 25569.5 gives 0.5 * 86400 = 43200, noon on 1 January 1970. A missing, zero or unreadable
    // date leaves tiempo as it was.
    tiempo = (valor - kDia1970) * kSegundosDia;
  }
  return true;
}

bool TVolGPS::Lee_PLT(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor) {
  nom = nombre;
  zona_propia = false;
  recalcular = true;
  TFicheroZKV fichero;
  if (!fichero.Abre(nombre, FZKV_READ | FZKV_TEXT)) {
    error = Texto_Fichero_Balizas(kLineaNoAbreLecturaBalizas, nombre.c_str());
    return false;
  }
  DString linea;
  Siguiente_Linea(fichero, linea);
  linea.Saca_EspaciosTabs_AntesDespues();
  int32_t version = 0;
  if (linea.Strcmp("OziExplorer Track Point File Version 2.0") == 0) version = kVersion20;
  if (linea.Strcmp("OziExplorer Track Point File Version 1.0") == 0) version = kVersion10;
  Siguiente_Linea(fichero, linea);
  linea.Saca_EspaciosTabs_AntesDespues();
  int32_t const datum = Datums_Engine().Find_Datum(linea.c_str());
  if (datum < 0) {
    error = Texto_Datum_Desconocido(linea.c_str());
    return false;
  }
  Siguiente_Linea(fichero, linea);
  Siguiente_Linea(fichero, linea);
  // Three reads in a row: the first two lines are passed over and the third holds the width,
  // colour and comment split below.
  Siguiente_Linea(fichero, linea);
  Vector<DString> campos(0, 8);
  Campos(linea, campos);
  DString texto;
  if (Campo(campos, 1, texto) && texto.atoi() > -1) ancho = texto.atoi();
  if (Campo(campos, 2, texto)) color = TColorIG(texto.atoi());
  if (Campo(campos, 3, texto)) comentarios = texto;
  Siguiente_Linea(fichero, linea);
  if (monitor != nullptr) {
    // The count in the file serves the progress display alone; the loop below reads points until
    // the lines run out.
    monitor->Start(linea.atoi());
    monitor->SetNpasos(0);
  }
  while (Siguiente_Linea(fichero, linea)) {
    // The point belongs to this loop until Add_Point takes it, so both early returns delete it
    // first. Points added before a failure stay in the track.
    auto* p = new TPuntVol();
    if (monitor != nullptr) {
      monitor->Incre(1);
      if (monitor->HayStop()) {
        delete p;
        error = DString(TIdiomaDefGPS::Formato('E', kLineaCancelado, "", "Reading cancelled"));
        return false;
      }
    }
    if (!p->Lee_PLT(linea, true, datum, version)) {
      delete p;
      error = kErrorCoordenadas;
      return false;
    }
    Add_Point(p, -1, false);
  }
  return true;
}
