/*
 * Turns the text of an API line into checked values: command and parameters, words, numbers and
 * degrees. The parsers report bad input by returning false and write their numeric results only on
 * success.
 */
#include "engine/viewer/api_quorv.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <sstream>

#include "engine/geo/punto_coord.h"

bool API_Split_Line(char const* datos, size_t longitud, DString& letra, DString& parametros, DString& error) {
  // The line always ends in a NUL inside its buffer, whatever the sender put in it.
  char linea[kApiLineaMaxima + 1];
  size_t const n = longitud < kApiLineaMaxima ? longitud : kApiLineaMaxima;
  if (n != 0) std::memcpy(linea, datos, n);
  linea[n] = 0;
  if (char* salto = std::strchr(linea, '\n')) *salto = 0;
  // Only the first bar splits, so "A|1|2" gives "A" and "1|2".
  char* barra = std::strchr(linea, '|');
  if (barra == nullptr) {
    error = "Error in TX format";
    return false;
  }
  *barra = 0;
  letra = linea;
  parametros = barra + 1;
  return true;
}

std::vector<std::string> API_Words(char const* texto, char separador) {
  std::vector<std::string> palabras;
  if (texto == nullptr || texto[0] == 0) return palabras;
  char const* p = texto;
  for (;;) {
    // Empty words are kept: "a,,b," split at commas gives "a", "", "b" and "".
    char const* fin = std::strchr(p, separador);
    if (fin == nullptr) {
      palabras.emplace_back(p);
      return palabras;
    }
    palabras.emplace_back(p, static_cast<size_t>(fin - p));
    p = fin + 1;
  }
}

bool API_Number(std::string const& palabra, double& valor) {
  std::istringstream lector(palabra);
  // The classic locale keeps the dot as decimal point whatever the process locale, so "1,5" stops
  // at the comma and is refused.
  lector.imbue(std::locale::classic());
  double v = 0.0;
  lector >> std::skipws >> v;
  if (lector.fail()) return false;
  lector >> std::ws;
  if (!lector.eof() || !std::isfinite(v)) return false;
  valor = v;
  return true;
}

bool API_Integer(char const* palabra, int32_t& valor) {
  if (palabra == nullptr) return false;
  while (*palabra == ' ' || *palabra == '\t') ++palabra;
  if (*palabra == 0) return false;
  // strtoll sets errno on overflow but never clears it, so an older error would reject a good
  // number.
  errno = 0;
  char* fin = nullptr;
  long long const v = std::strtoll(palabra, &fin, 10);
  // long long holds 3000000000, so the 32-bit range needs its own test.
  if (fin == palabra || errno != 0 || v < INT32_MIN || v > INT32_MAX) return false;
  while (*fin == ' ' || *fin == '\t') ++fin;
  if (*fin != 0) return false;
  valor = static_cast<int32_t>(v);
  return true;
}

bool API_Degrees(double longitud, double latitud, TPuntoGrados& grados) {
  // NaN would pass the range comparisons below.
  if (!std::isfinite(longitud) || !std::isfinite(latitud)) return false;
  if (std::fabs(latitud) > 90.0 || std::fabs(longitud) >= 360.0) return false;
  // One turn is enough below 360: 270 becomes -90, while 180 and -180 both stay.
  if (longitud > 180.0) longitud -= 360.0;
  if (longitud < -180.0) longitud += 360.0;
  grados.lon = longitud;
  grados.lat = latitud;
  return true;
}
