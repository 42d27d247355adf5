// The projection text of map headers: the first line of the input as a definition line, the next two
// as OziExplorer's "Map Projection" and "Projection Setup" lines, the fourth as a projection name. A
// definition line that reads is written again and must read back as the same projection.

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/base/dstring.h"
#include "engine/geo/proyeccion.h"
#include "engine/geo/punto_coord.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace {

// The n-th line of the bytes (up to a line feed), as text.
DString Linea(uint8_t const* datos, size_t n, int indice) {
  size_t i = 0;
  for (int k = 0; k < indice && i < n; ++i)
    if (datos[i] == '\n') ++k;
  size_t fin = i;
  while (fin < n && datos[fin] != '\n' && datos[fin] != 0) ++fin;
  DString linea;
  linea.memcpy(reinterpret_cast<char const*>(datos + i), static_cast<int>(fin - i));
  linea.memcat(static_cast<int>(fin - i), "", 1);
  return linea;
}

// The longest run of digits in the text.
int Digitos_Seguidos(char const* texto) {
  int mayor = 0;
  int actual = 0;
  for (char const* c = texto; *c != 0; ++c) {
    actual = (*c >= '0' && *c <= '9') ? actual + 1 : 0;
    if (actual > mayor) mayor = actual;
  }
  return mayor;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  DString error;
  TProyeccion p;
  if (p.Read_IMP_Projection(Linea(datos, n, 0).c_str(), error)) {
    DString escrita;
    p.Write_Definition(escrita);
    TProyeccion otra;
    // Ids of the catalogue are not built without it; only the ones the factory builds must come back.
    // Values far beyond the Earth (shifts, or any parameter written with more digits than a double
    // holds) lose their last digits in the text reader, and are left out.
    TAjusteProy const& a = p.Implementation()->ajuste;
    bool const terrestre = std::fabs(a.desplazamiento.x) < 1e9 && std::fabs(a.desplazamiento.y) < 1e9 &&
                           Digitos_Seguidos(escrita.c_str()) <= 15;
    if (terrestre && p.Id() < 31 && otra.Read_IMP_Projection(escrita.c_str(), error) && !(otra == p)) {
      std::fprintf(stderr, "proy_lines: \"%s\" reads back as another projection\n", escrita.c_str());
      std::abort();
    }
  }
  p.Read_MAP_Projection(Linea(datos, n, 1).c_str(), Linea(datos, n, 2).c_str(), error);
  DString nombre = Linea(datos, n, 3);
  p.Read_ECW_Projection(nombre, error);
  TPuntoCoord punto;
  p.Unproject_XY(500000, 4000000, punto, 0);
  return 0;
}
