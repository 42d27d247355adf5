/*
 * Turns the key=value text of a projection definition into a TDefinicionProy. Read loads the text
 * and hands it to Read_Text, which splits it into parallel lists of keys and values, interprets
 * each pair into a temporary definition and replaces the object only when all were accepted.
 * Naming a preferred datum looks it up in the shared datum catalogue, so that must be loaded
 * beforehand.
 */
#include "engine/geo/definicion_proy.h"

#include <cmath>

#include "engine/base/dstring_numeros.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/geo/coord_texto.h"
#include "engine/geo/datum.h"

// Both lists are emptied first and then grow together, so one index addresses a key and its value.
// On a false result they keep the pairs found before the bad line.
bool Lineas_Definicion(char const* texto, int longitud, Vector<DString>& claves, Vector<DString>& valores) {
  claves.Clear(true);
  valores.Clear(true);
  int i = 0;
  while (i < longitud) {
    int fin = i;
    while (fin < longitud && texto[fin] != '\r' && texto[fin] != '\n') ++fin;
    DString linea;
    linea.memcpy(texto + i, fin - i);
    linea.memcat(fin - i, "", 1);
    // Steps over one end character only; the LF of a CR LF pair then yields an empty line, which
    // is dropped below.
    i = fin + 1;
    linea.Trim();
    if (linea.IsEmpty()) continue;
    // Only the first '=' splits, so a value may contain others: " name = A=B" gives "NAME" and
    // "A=B".
    int const igual = linea.strchr('=');
    if (igual < 0) return false;
    DString& clave = claves.Insert_New();
    clave = linea.SubString(0, igual);
    clave.Trim();
    clave.A_Mayusculas();
    DString& valor = valores.Insert_New();
    valor = linea.SubString(igual + 1, linea.strlen());
    valor.Trim();
  }
  return true;
}

// Checks the characters itself before converting, so exponents, words such as "nan" and trailing
// units are refused. "1,5" and "1.5" pass, while "1.234,5" fails on its second mark.
bool Numero_Definicion(char const* texto, double& valor) {
  int ini = 0;
  while (texto[ini] == ' ' || texto[ini] == '\t') ++ini;
  int fin = ini;
  while (texto[fin] != 0) ++fin;
  while (fin > ini && (texto[fin - 1] == ' ' || texto[fin - 1] == '\t')) --fin;
  int i = ini;
  if (i < fin && (texto[i] == '-' || texto[i] == '+')) ++i;
  int digitos = 0;
  bool marca = false;
  for (; i < fin; ++i) {
    char const c = texto[i];
    if (c >= '0' && c <= '9') {
      ++digitos;
    } else if ((c == '.' || c == ',') && !marca) {
      marca = true;
    } else {
      return false;
    }
  }
  // A lone sign or decimal mark gets this far without a digit.
  if (digitos == 0) return false;
  if (texto[ini] == '+') ++ini;
  valor = Datof(texto + ini, true);
  // A digit string too long for a double is refused here, after valor has already been written.
  return std::isfinite(valor);
}

bool Texto_Definicion(char const* nombre_fichero, DString& texto) {
  TStringNomFitx const nombre(nombre_fichero);
  TFicheroZKV fichero;
  if (!fichero.Abre(nombre, FZKV_READ | FZKV_TEXT)) return false;
  bool const leido = fichero.Lee_Todo_Str(texto);
  fichero.Cierra();
  return leido;
}

bool TDefinicionProy::Read(char const* nombre_fichero) {
  DString texto;
  if (!Texto_Definicion(nombre_fichero, texto)) return false;
  return Read_Text(texto.c_str(), texto.strlen());
}

bool TDefinicionProy::Read_Text(char const* texto, int longitud) {
  Vector<DString> claves(10, 10), valores(10, 10);
  if (!Lineas_Definicion(texto, longitud, claves, valores)) return false;
  // Into a copy first, so a refused file leaves this definition as it was.
  TDefinicionProy d;
  for (int32_t i = 0; i < claves.Count(); ++i) {
    DString const& clave = claves[i];
    DString const& valor = valores[i];
    double numero = 0.0;
    struct Numerica {
      char const* clave;
      int bit;
      double TDefinicionProy::*campo;
    };
    // Ties each numeric key to its mask bit and its member, so a new numeric key needs just a row
    // here, plus a place in the angle test below if it is an angle.
    static Numerica const kNumericas[] = {
        {"LON_ORIGIN", kLonOrigin, &TDefinicionProy::lon_origen}, {"LAT_ORIGIN", kLatOrigin, &TDefinicionProy::lat_origen},
        {"LAT1", kLat1, &TDefinicionProy::lat1},                  {"LAT2", kLat2, &TDefinicionProy::lat2},
        {"SCALE_FACTOR", kScaleFactor, &TDefinicionProy::escala}, {"FN", kFN, &TDefinicionProy::falso_norte},
        {"FE", kFE, &TDefinicionProy::falso_este},
    };
    bool hecha = false;
    for (Numerica const& n : kNumericas) {
      if (clave != n.clave) continue;
      // Angles take the coordinate text's grammar (with a quadrant letter) first.
      bool const angulo = n.bit == kLonOrigin || n.bit == kLatOrigin || n.bit == kLat1 || n.bit == kLat2;
      bool es_latitud = false;
      DString error_angulo;
      bool const leido = angulo && Parse_Angle_Text(valor.c_str(), es_latitud, numero, error_angulo);
      // An angle without a hemisphere letter, such as "-3.5", fails the angle parser and is read
      // here as plain decimal degrees; "40 30 N" has already become 40.5.
      if (!leido && !Numero_Definicion(valor.c_str(), numero)) return false;
      d.*n.campo = numero;
      d.mascara |= n.bit;
      hecha = true;
    }
    if (hecha) continue;
    if (clave == "VERSION") {
      // The comparison is numeric, so "1" and "1.0" are both accepted.
      if (!Numero_Definicion(valor.c_str(), numero) || numero != 1.0) return false;
      d.mascara |= kVersion;
    } else if (clave == "PROJECTION") {
      d.proyeccion = valor;
      d.mascara |= kProjection;
    } else if (clave == "NAME") {
      d.nombre = valor;
      d.mascara |= kName;
    } else if (clave == "PREFERED_DATUM") {
      // An unknown name gives -1 and does not refuse the file. No mask bit records this key.
      d.datum_preferido = Datums_Engine().Find_Datum(valor.c_str());
    } else if (clave == "OTHER_NAMES") {
      // Each entry ends with ';', so two lines with A and B give "A;B;".
      d.otros_nombres += valor;
      d.otros_nombres += ';';
    } else if (clave == "VERIF_POINT") {
    } else if (clave == "UNIT") {
      DString u(valor);
      u.A_Mayusculas();
      // Any unit other than FEET, in whatever case, counts as metres.
      d.unidad = u == "FEET" ? 14 : 10;
    } else {
      // An unknown key refuses the whole definition, so a misspelt one cannot pass unnoticed as a
      // default value.
      return false;
    }
  }
  *this = d;
  return true;
}
