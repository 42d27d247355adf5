/*
 * Turns the text values of model lines into coordinates, colours, numbers and fields. Bracketed
 * values are cut at their commas into exactly three pieces and raise a text error when malformed,
 * while the plain number readers return 0 instead. Campos3Di does the general splitting at a
 * separator, and CamposExactos3Di adds the check on the count.
 */
#include "engine/gl3d/notacion3di.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/base/error_texto.h"

namespace {

bool Blanco(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The three pieces between the brackets, or false when there are not exactly three.
bool Tres(char const* desde, size_t largo, DString piezas[3]) {
  int n = 0;
  size_t inicio = 0;
  // The loop runs one step past the last character so that the end of the text closes the final
  // piece as a comma would.
  for (size_t i = 0; i <= largo; ++i) {
    if (i < largo && desde[i] != ',') continue;
    // Tested before storing, so a fourth piece is refused rather than written past the array.
    if (n == 3) return false;
    piezas[n++].strncpy(desde + inicio, static_cast<int>(i - inicio));
    inicio = i + 1;
  }
  return n == 3;
}

}  // namespace

void LeeCoord3Di(vector3D& out, CDString const& texto) {
  char const* t = texto.c_str();
  char const* fin = t != nullptr && t[0] == '[' ? std::strchr(t, ']') : nullptr;
  DString piezas[3];
  if (fin == nullptr || !Tres(t + 1, static_cast<size_t>(fin - t - 1), piezas)) Lanza_Error_Texto("Error reading coord");
  vector3D const v(piezas[0].atof_formula(), piezas[1].atof_formula(), piezas[2].atof_formula());
  // A digit string too long for a double is no coordinate: it would reach the geometry as infinity.
  if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) Lanza_Error_Texto("Error reading coord");
  // Assigned last: a raised error leaves `out` as it was.
  out = v;
}

void LeeColor3Di(TColorIG& out, CDString const& texto) {
  char const* t = texto.c_str();
  char const* fin = t != nullptr && t[0] == '(' ? std::strrchr(t, ')') : nullptr;
  DString piezas[3];
  if (fin == nullptr || !Tres(t + 1, static_cast<size_t>(fin - t - 1), piezas)) Lanza_Error_Texto("Error reading color");
  // The mask wraps instead of clamping: 256 becomes 0 and -1 becomes 255.
  uint32_t const r = static_cast<uint32_t>(LeeEntero3Di(piezas[0])) & 0xFF;
  uint32_t const g = static_cast<uint32_t>(LeeEntero3Di(piezas[1])) & 0xFF;
  uint32_t const b = static_cast<uint32_t>(LeeEntero3Di(piezas[2])) & 0xFF;
  out.color = r | g << 8 | b << 16;
}

double LeeNumero3Di(CDString const& texto) { return texto.atof(false); }

double LeeDecimal3Di(CDString const& texto) {
  char const* p = texto.c_str();
  if (p == nullptr) return 0.0;
  while (Blanco(*p)) ++p;
  bool negativo = false;
  // The sign is taken here because from_chars accepts no plus; a second sign then fails the digit
  // test and gives 0.
  if (*p == '-' || *p == '+') negativo = *p++ == '-';
  // Only digits or a point start a number: the conversion would also take "inf" and "nan".
  if (!(*p == '.' || (*p >= '0' && *p <= '9'))) return 0.0;
  double v = 0.0;
  char const* fin = p + std::strlen(p);
  auto const r = std::from_chars(p, fin, v, std::chars_format::general);
  if (r.ec != std::errc() || !std::isfinite(v)) return 0.0;
  return negativo ? -v : v;
}

int LeeEntero3Di(CDString const& texto) {
  char const* p = texto.c_str();
  if (p == nullptr) return 0;
  while (Blanco(*p)) ++p;
  bool negativo = false;
  if (*p == '-' || *p == '+') negativo = *p++ == '-';
  long long v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + (*p - '0');
    // Clamping at every digit keeps v far from overflow however long the text. The limit is
    // INT_MAX + 1 so that -2147483648 can still be reached.
    if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
  }
  if (negativo) v = -v;
  if (v > INT_MAX) v = INT_MAX;
  return static_cast<int>(v);
}

int Campos3Di(CDString const& texto, char separador, int maximo, Vector<DString>& campos) {
  campos.Clear(true);
  char const* t = texto.c_str();
  if (t == nullptr || maximo < 1) return 0;
  size_t const largo = std::strlen(t);
  size_t inicio = 0;
  while (true) {
    DString campo;
    if (campos.Count() == maximo - 1) {
      // The last field takes the rest; nothing after a final separator.
      if (inicio < largo || campos.Count() == 0) {
        campo.strncpy(t + inicio, static_cast<int>(largo - inicio));
        campos.Add(&campo);
      }
      break;
    }
    char const* sep = static_cast<char const*>(std::memchr(t + inicio, separador, largo - inicio));
    if (sep == nullptr) {
      // An empty text still yields one empty field, while "a:b:" yields two, as the empty
      // remainder is dropped.
      if (inicio < largo || campos.Count() == 0) {
        campo.strncpy(t + inicio, static_cast<int>(largo - inicio));
        campos.Add(&campo);
      }
      break;
    }
    size_t const fin = static_cast<size_t>(sep - t);
    campo.strncpy(t + inicio, static_cast<int>(fin - inicio));
    campos.Add(&campo);
    inicio = fin + 1;
  }
  return campos.Count();
}

void CamposExactos3Di(CDString const& texto, int n, char const* mensaje, Vector<DString>& campos) {
  // With n as the maximum the count cannot exceed n: surplus separators stay inside the last
  // field, and the message is raised for too few fields.
  if (Campos3Di(texto, ':', n, campos) != n) Lanza_Error_Texto(mensaje);
}
