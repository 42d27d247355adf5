// Writes the code-page tables "codepage<N>.dat" of the default data folder.
//
//   make_codepages [folder]      (default: data/symbols/codepages)
//
// Block 0 of each table is glibc iconv's mapping of the bytes 0x80-0xFF. A byte the code page leaves
// undefined keeps a value of its own, so that every byte survives a round trip: 0x80-0x9F the C1
// control of the same value (as the devices' conversion gives it), 0xA0-0xFF a private-use character
// U+F700 + byte, which no real text holds. The folding and case tables are the engine's built-in rules
// of the code page. Code page 1256 also carries the isolated, initial, medial and final presentation
// forms of its Arabic letters (Unicode's Arabic Presentation Forms-B); a right-joining letter has no
// initial or medial form of its own, so it shows its isolated and final forms there.
//
// The files are committed; run this again after changing the rules or the list of code pages.

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/code_pages.h"

namespace {

struct Formas {
  char16_t base;
  char16_t primera;  // the isolated form; then final, initial, medial as Unicode orders them
  int cuantas;       // 1 (isolated only), 2 (isolated and final) or 4
};

// U+0621-U+064A and their forms in U+FE80-U+FEF4.
constexpr Formas kFormasArabes[] = {
    {0x0621, 0xFE80, 1}, {0x0622, 0xFE81, 2}, {0x0623, 0xFE83, 2}, {0x0624, 0xFE85, 2}, {0x0625, 0xFE87, 2},
    {0x0626, 0xFE89, 4}, {0x0627, 0xFE8D, 2}, {0x0628, 0xFE8F, 4}, {0x0629, 0xFE93, 2}, {0x062A, 0xFE95, 4},
    {0x062B, 0xFE99, 4}, {0x062C, 0xFE9D, 4}, {0x062D, 0xFEA1, 4}, {0x062E, 0xFEA5, 4}, {0x062F, 0xFEA9, 2},
    {0x0630, 0xFEAB, 2}, {0x0631, 0xFEAD, 2}, {0x0632, 0xFEAF, 2}, {0x0633, 0xFEB1, 4}, {0x0634, 0xFEB5, 4},
    {0x0635, 0xFEB9, 4}, {0x0636, 0xFEBD, 4}, {0x0637, 0xFEC1, 4}, {0x0638, 0xFEC5, 4}, {0x0639, 0xFEC9, 4},
    {0x063A, 0xFECD, 4}, {0x0641, 0xFED1, 4}, {0x0642, 0xFED5, 4}, {0x0643, 0xFED9, 4}, {0x0644, 0xFEDD, 4},
    {0x0645, 0xFEE1, 4}, {0x0646, 0xFEE5, 4}, {0x0647, 0xFEE9, 4}, {0x0648, 0xFEED, 2}, {0x0649, 0xFEEF, 2},
    {0x064A, 0xFEF1, 4},
};

struct CodePage {
  int numero;
  int bloques;
};

constexpr CodePage kCodePages[] = {{1252, 1}, {1254, 1}, {1255, 1}, {1256, 5}};

// The character of one byte, or -1 when iconv leaves it undefined.
int Caracter(int codepage, unsigned char byte) {
  std::string nombre = std::string("CP").append(std::to_string(codepage));
  iconv_t cd = iconv_open("UTF-16LE", nombre.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::fprintf(stderr, "iconv has no %s\n", nombre.c_str());
    std::exit(1);
  }
  char entrada[1] = {static_cast<char>(byte)};
  unsigned char salida[8];
  char* src = entrada;
  char* dst = reinterpret_cast<char*>(salida);
  size_t quedan = 1;
  size_t libre = sizeof salida;
  size_t rc = iconv(cd, &src, &quedan, &dst, &libre);
  // glibc's CP1255 holds a Hebrew letter back until it knows whether a point follows to combine with;
  // the final call with no input gives it out.
  if (rc != static_cast<size_t>(-1)) rc = iconv(cd, nullptr, nullptr, &dst, &libre);
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1) || sizeof salida - libre != 2) return -1;
  return salida[0] | (salida[1] << 8);
}

// Forms of blocks 1 to 4 (isolated, initial, medial, final) of a character.
void Formas_De(char16_t c, char16_t formas[4]) {
  for (int k = 0; k < 4; ++k) formas[k] = c;
  for (Formas const& f : kFormasArabes) {
    if (f.base != c) continue;
    char16_t aislada = f.primera;
    char16_t final_ = f.cuantas >= 2 ? f.primera + 1 : aislada;
    char16_t inicial = f.cuantas == 4 ? f.primera + 2 : aislada;
    char16_t media = f.cuantas == 4 ? f.primera + 3 : final_;
    formas[0] = aislada;
    formas[1] = inicial;
    formas[2] = media;
    formas[3] = final_;
  }
}

void Pon32(std::vector<unsigned char>& v, int32_t x) {
  uint32_t u = static_cast<uint32_t>(x);
  for (int k = 0; k < 4; ++k) v.push_back(static_cast<unsigned char>(u >> (8 * k)));
}

void Pon16(std::vector<unsigned char>& v, uint16_t x) {
  v.push_back(static_cast<unsigned char>(x));
  v.push_back(static_cast<unsigned char>(x >> 8));
}

std::vector<unsigned char> Tabla(CodePage const& cp) {
  std::vector<unsigned char> v;
  char const* cabecera = "QuorvGPS-codepage table file";
  size_t n = std::strlen(cabecera);
  Pon16(v, static_cast<uint16_t>(n));
  for (size_t i = 0; i < n; ++i) v.push_back(static_cast<unsigned char>(cabecera[i]));
  v.push_back(0);
  Pon32(v, 2);
  Pon32(v, cp.numero);
  Pon32(v, 128);
  Pon32(v, 128);
  Pon32(v, cp.bloques);
  std::vector<uint16_t> entradas(static_cast<size_t>(cp.bloques) * 128 + 1, 0);
  for (int b = 0x80; b <= 0xFF; ++b) {
    int c = Caracter(cp.numero, static_cast<unsigned char>(b));
    if (c < 0) c = b < 0xA0 ? b : 0xF700 + b;
    entradas[b - 0x80] = static_cast<uint16_t>(c);
    if (cp.bloques == 5) {
      char16_t formas[4];
      Formas_De(static_cast<char16_t>(c), formas);
      for (int k = 0; k < 4; ++k) entradas[(k + 1) * 128 + (b - 0x80)] = formas[k];
    }
  }
  // The extra value after the last block belongs to no byte; 0 never takes part in a lookup.
  for (uint16_t e : entradas) Pon16(v, e);
  TCodePageQuorv r;
  TCodePages::Builtin_Tables(cp.numero, r);
  for (unsigned char const* t : {r.pliega, r.pliega_estricto, r.mayusculas, r.minusculas}) v.insert(v.end(), t, t + 256);
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  std::string carpeta = argc > 1 ? argv[1] : "data/symbols/codepages";
  for (CodePage const& cp : kCodePages) {
    std::string nombre = carpeta + "/codepage" + std::to_string(cp.numero) + ".dat";
    std::vector<unsigned char> datos = Tabla(cp);
    std::FILE* f = std::fopen(nombre.c_str(), "wb");
    if (f == nullptr || std::fwrite(datos.data(), 1, datos.size(), f) != datos.size() || std::fclose(f) != 0) {
      std::fprintf(stderr, "cannot write %s: %s\n", nombre.c_str(), std::strerror(errno));
      return 1;
    }
    std::printf("%s: %zu bytes\n", nombre.c_str(), datos.size());
  }
  return 0;
}
