#include "engine/gps/nmea_propietarias.h"

#include <cmath>
#include <new>

#include "engine/base/temps.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/gps/error_pr.h"
#include "engine/gps/nmea.h"
#include "engine/tracks/punt_vol.h"
#include "engine/tracks/simbolos_garmin.h"

namespace {

constexpr double kPie = 0.3048;
constexpr int32_t kDatumMagellan = 0;
constexpr int32_t kDatumMLR = -1;

[[noreturn]] void Falla(TNmeaSentence const& s, char const* mensaje, bool reintentable = true) {
  DString detalle("$");
  detalle += s.Raw;
  detalle.Saca_Returns_AntesDespues();
  TErrorPr::Throw_New(reintentable, mensaje, detalle.c_str());
}

void Anyade_Posicion(TNmeaSentence& s, TPuntoCoord const& p, int32_t datum, int32_t decimales) {
  DString lat, ns, lon, ew;
  Format_Position(p, lat, ns, lon, ew, datum, decimales);
  s.Add_Field(lat);
  s.Add_Field(ns);
  s.Add_Field(lon);
  s.Add_Field(ew);
}

DString Metros_Enteros(float altitud) {
  DString t;
  // No altitude (-9999) and nonsense below -200 m are written as 0.
  long metros = altitud < -200.0f ? 0 : std::lround(altitud);
  t.Dsprintf("%ld", metros);
  return t;
}

// Characters [desde, desde + n) of a field that the caller has checked to be long enough.
DString Trozo(CDString campo, int desde, int n) {
  DString t;
  t.memcpy(campo.c_str() + desde, n);
  return t;
}

int Entero(CDString campo, int desde, int n) { return Trozo(campo, desde, n).atoi(); }

// A copy of the received waypoint of that name, added to the route; a name not received fails, and
// trying again would not make it arrive.
void Anyade_A_Ruta(TNmeaSentence const& s, TBalizasBase const& recibidas, TBalizasBase& ruta, char const* nombre,
                   char const* mensaje) {
  int32_t i = recibidas.Find_Waypoint_Name(nombre);
  if (i < 0) Falla(s, mensaje, false);
  TBaliza* copia = new (std::nothrow) TBaliza(recibidas.Waypoint(i));
  Verifica_Ptr(copia, sizeof(TBaliza), 1);
  if (ruta.Insert_Waypoint(copia, -1, false) < 0) delete copia;
}

}  // namespace

void Write_PMGNWPL(TNmeaSentence& s, TBaliza const& baliza) {
  s.Make_Sentence("");
  s.Out_Fields[0] = "PMGNWPL";
  s.Type = "GNWPL";
  Anyade_Posicion(s, baliza.posicion, kDatumMagellan, 3);
  s.Add_Field(Metros_Enteros(baliza.posicion.altitud));
  s.Add_Field("M");
  s.Add_Field(Nmea_Field_Text(baliza.nom));
  s.Add_Field(Nmea_Field_Text(baliza.descripcion));
  s.Add_Field(Magellan_Symbol_Code(baliza.simbolo));
}

void Read_PMGNWPL(TNmeaSentence const& s, TBaliza& baliza) {
  if (s.Field_Count() - 1 < 8) Falla(s, "NMEA-Mag: Error en el mensaje WPL");
  TPuntoCoord p = baliza.posicion;
  if (!Set_Position(p, s.Field(1), s.Field(2), s.Field(3), s.Field(4), kDatumMagellan)) {
    Falla(s, "NMEA-Mag: Position syntax Error");
  }
  double altitud = s.Field(5).atof(false);
  if (s.Field(6)[0] == 'F' || s.Field(6)[0] == 'f') altitud *= kPie;
  p.altitud = static_cast<float>(altitud);
  baliza.posicion = p;
  baliza.nom = s.Field(7).c_str();
  baliza.descripcion = s.Field(8);
  if (s.Field_Count() > 9) {
    DString simbolo = Magellan_Symbol_Name(s.Field(9));
    if (!simbolo.IsEmpty()) baliza.simbolo = simbolo;
  }
}

void Write_PMGNTRK(TNmeaSentence& s, TPuntVol const& punto) {
  s.Make_Sentence("");
  s.Out_Fields[0] = "PMGNTRK";
  s.Type = "GNTRK";
  Anyade_Posicion(s, punto.posicion, kDatumMagellan, 3);
  s.Add_Field(Metros_Enteros(punto.posicion.altitud));
  s.Add_Field("M");
  TTempsUTC t(TTemps64_UTC(punto.tiempo));
  DString hora;
  hora.Dsprintf("%02d%02d%02d.00", static_cast<int>(t.hour), static_cast<int>(t.minute),
                static_cast<int>(t.seconds));
  s.Add_Field(hora);
  s.Add_Field("A");
  // Field 9 is the track name, which readers take from there; the date follows it.
  s.Add_Field("");
  DString fecha;
  fecha.Dsprintf("%02d%02d%02d", static_cast<int>(t.day), static_cast<int>(t.month),
                 static_cast<int>(((t.year % 100) + 100) % 100));
  s.Add_Field(fecha);
}

void Read_PMGNTRK(TNmeaSentence const& s, TPuntVol& punto) {
  if (s.Field_Count() - 1 < 7) Falla(s, "NMEA-Mag: Error en el mensaje NMEA PMGNTRK");
  TPuntoCoord p = punto.posicion;
  if (!Set_Position(p, s.Field(1), s.Field(2), s.Field(3), s.Field(4), kDatumMagellan)) {
    Falla(s, "NMEA-Mag: Position syntax Error");
  }
  p.altitud = TPuntoCoord::kSinAltitud;
  if (s.Field(5).atoi() != 0) {
    double altitud = s.Field(5).atof(false);
    if (s.Field(6)[0] == 'F' || s.Field(6)[0] == 'f') altitud *= kPie;
    p.altitud = static_cast<float>(altitud);
  }
  TTempsUTC t(1962, 3, 23, 23, 11, 23);
  CDString hora = s.Field(7);
  if (hora.strlen() >= 9) {
    t.hour = Entero(hora, 0, 2);
    t.minute = Entero(hora, 2, 2);
    // A garbled time is a garbled sentence: the seconds go into a float and on into the point's
    // Unix time, where an out-of-range value has no meaning.
    double segundos = CDString(hora.c_str() + 4).atof(false);
    if (!(segundos >= 0.0 && segundos < 61.0)) Falla(s, "NMEA-Mag: Error en el mensaje NMEA PMGNTRK");
    t.seconds = static_cast<float>(segundos);
  }
  CDString fecha = s.Field(10);
  if (fecha.strlen() >= 6) {
    t.day = Entero(fecha, 0, 2);
    t.month = Entero(fecha, 2, 2);
    // The date is ddmmyy: only two digits of year, whatever follows them.
    t.year = 2000 + Entero(fecha, 4, 2);
  }
  punto.posicion = p;
  punto.tiempo = t.Unix_Seconds();
}

void Write_PMGNRTE(TNmeaSentence& s, int32_t mensajes, int32_t numero, int32_t numero_ruta, char const* nombre_ruta,
                   TBalizasBase const& ruta, int32_t desde, int32_t hasta) {
  s.Make_Sentence("");
  s.Out_Fields[0] = "PMGNRTE";
  s.Type = "GNRTE";
  DString t;
  t.Dsprintf("%d", static_cast<int>(mensajes));
  s.Add_Field(t);
  t.Dsprintf("%d", static_cast<int>(numero));
  s.Add_Field(t);
  s.Add_Field("c");
  t.Dsprintf("%d", static_cast<int>(numero_ruta < 1 ? 1 : numero_ruta));
  s.Add_Field(t);
  TStringNomFitx nombre(nombre_ruta);
  s.Add_Field(Nmea_Field_Text(nombre.nom_fitx_sinext()));
  for (int32_t i = desde; i <= hasta && i < ruta.Numero(); ++i) {
    if (i < 0 || !ruta.Existe(i)) continue;
    DString n = Nmea_Field_Text(ruta.Waypoint(i).nom);
    n.A_Mayusculas();
    s.Add_Field(n);
  }
}

void Read_PMGNRTE(TNmeaSentence const& s, TBalizasBase const& recibidas, TBalizasBase& ruta, bool con_nombre,
                  int32_t& mensajes, int32_t& numero) {
  if (s.Field_Count() - 1 < 6) Falla(s, "NMEA-Mag: Error en el mensaje NMEA GGA");
  mensajes = s.Field(1).atoi();
  numero = s.Field(2).atoi();
  int32_t primera = 5;
  if (s.Field(3) == "c") {
    if (con_nombre) {
      ruta.nom = s.Field(5).c_str();
      primera = 6;
    } else {
      ruta.nom = s.Field(4).c_str();
    }
  }
  for (int32_t i = primera; i < s.Field_Count(); ++i) {
    DString nombre(s.Field(i));
    nombre.Trim();
    if (nombre.IsEmpty() || nombre == "a") continue;
    Anyade_A_Ruta(s, recibidas, ruta, nombre, "NMEA-Mag: Baliza de ruta no encontrada");
  }
}

void Write_MLR_WPL(TNmeaSentence& s, TBaliza const& baliza) {
  s.Make_Sentence("WPL");
  Anyade_Posicion(s, baliza.posicion, kDatumMLR, -1);
  DString nombre = Nmea_Field_Text(baliza.nom);
  DString campo;
  campo.Dsprintf("%-6.6s", nombre.c_str());
  int32_t codigo = MLR_Symbol_Code(baliza.simbolo);
  campo += static_cast<char>(codigo > 32 && codigo < 127 ? codigo : 53);
  campo += Nmea_Field_Text(baliza.descripcion);
  s.Add_Field(campo);
}

void Read_MLR_WPL(TNmeaSentence const& s, TBaliza& baliza) {
  // Field 5 holds the record, so six fields in all.
  if (s.Field_Count() < 6) Falla(s, "NMEA-MLR: Error en el mensaje WPL");
  TPuntoCoord p = baliza.posicion;
  if (!Set_Position(p, s.Field(1), s.Field(2), s.Field(3), s.Field(4), kDatumMLR)) {
    Falla(s, "NMEA-MLR: Position syntax Error");
  }
  CDString campo = s.Field(5);
  if (campo.strlen() < 10) Falla(s, "NMEA-MLR: Error en el mensaje WPL: ultima palabra corta");
  p.altitud = baliza.posicion.altitud;
  baliza.posicion = p;
  DString nombre = Trozo(campo, 0, 6);
  nombre.Trim();
  baliza.nom = nombre.c_str();
  baliza.simbolo = MLR_Symbol_Name(static_cast<unsigned char>(campo[6]));
  DString comentario(campo.c_str() + 7);
  while (comentario.Ultimo_Caracter() == '-') comentario.Elimina_Ultimo();
  baliza.descripcion = comentario;
}

int32_t Read_WPWPL(TNmeaSentence const& s, TPuntVol& punto) {
  if (s.Field_Count() < 6) Falla(s, "NMEA-MLR: Error en el mensaje NMEA WPWPL");
  TPuntoCoord p = punto.posicion;
  if (!Set_Position(p, s.Field(1), s.Field(2), s.Field(3), s.Field(4), kDatumMLR)) {
    Falla(s, "NMEA-MLR:Position syntax Error");
  }
  CDString campo = s.Field(5);
  // The record runs to character 28 (the year): a shorter one would be read past its end.
  if (campo.strlen() < 29) Falla(s, "NMEA-MLR:Error en el mensaje WPL: ultima palabra corta");
  int32_t numero = Entero(campo, 2, 4);
  if (campo[7] == 'A') {
    punto.flags = static_cast<uint8_t>(punto.flags | TPuntVol::kUnido);
  } else {
    punto.flags = static_cast<uint8_t>(punto.flags & ~TPuntVol::kUnido);
  }
  p.altitud = static_cast<float>(Trozo(campo, 9, 6).atof(false));
  TTempsUTC t;
  t.hour = Entero(campo, 16, 2);
  t.minute = Entero(campo, 18, 2);
  t.seconds = static_cast<float>(Entero(campo, 20, 2));
  t.day = Entero(campo, 23, 2);
  t.month = Entero(campo, 25, 2);
  t.year = 2000 + Entero(campo, 27, 2);
  punto.posicion = p;
  punto.tiempo = t.Unix_Seconds();
  return numero;
}

void Write_MLR_GPRTE(TNmeaSentence& s, int32_t mensajes, int32_t numero, int32_t numero_ruta,
                     TBalizasBase const& ruta) {
  s.Make_Sentence("RTE");
  DString t;
  t.Dsprintf("%d", static_cast<int>(mensajes));
  s.Add_Field(t);
  t.Dsprintf("%d", static_cast<int>(numero + 1));
  s.Add_Field(t);
  s.Add_Field("C");
  t.Dsprintf(numero_ruta >= 0 && numero_ruta < 10 ? "0%d" : "%d", static_cast<int>(numero_ruta));
  s.Add_Field(t);
  for (int32_t i = 5 * numero; i < 5 * numero + 5 && i < ruta.Numero(); ++i) {
    if (i < 0 || !ruta.Existe(i)) continue;
    s.Add_Field(Nmea_Field_Text(ruta.Waypoint(i).nom));
  }
}

void Read_MLR_GPRTE(TNmeaSentence const& s, TBalizasBase const& recibidas, TBalizasBase& ruta, int32_t& mensajes,
                    int32_t& numero) {
  if (s.Field_Count() - 1 < 9) Falla(s, "NMEA-MLR: Error en el mensaje GPRTE");
  mensajes = s.Field(1).atoi();
  numero = s.Field(2).atoi();
  DString nombre_ruta("RTE");
  nombre_ruta += s.Field(4).c_str();
  ruta.nom = nombre_ruta.c_str();
  for (int32_t i = 5; i <= 9; ++i) {
    DString nombre(s.Field(i));
    nombre.Trim();
    if (nombre.IsEmpty()) continue;
    Anyade_A_Ruta(s, recibidas, ruta, nombre, "NMEA-MLR: Baliza de ruta no encontrada");
  }
}
