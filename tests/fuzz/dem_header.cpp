// Elevation grids: the header text and projection text of an elevation file, and the grid's catalogue
// record. The first byte chooses: even, the bytes are an extra text ("header|projection") read as an
// open reads it; odd, a catalogue record. A record that reads is written back and must read the same.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/base/dstring.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/geo/lista_proyecciones.h"
#include "engine/maps/elevation/dem.h"
#include "tests/fuzz/support/datums_fuzz.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace {

// The projection catalogue with its built-in projections, whose short names the definition lines of
// records carry.
void Carga_Proyecciones() {
  static bool hecho = false;
  if (hecho) return;
  hecho = true;
  std::filesystem::create_directories(quorv_fuzz::Carpeta() + "/projections");
  DString error;
  if (!Proyecciones_Engine().Load(error)) {
    std::fprintf(stderr, "dem_header: %s\n", error.c_str());
    std::abort();
  }
}

void Texto_Extra(uint8_t const* datos, int n) {
  int barra = 0;
  while (barra < n && datos[barra] != '|') ++barra;
  Tdem dem;
  DString error;
  TFicheroZKVdatos cabecera(FZKV_READ | FZKV_TEXT, datos, barra);
  if (!dem.Read_Header_Text(cabecera, error)) {
    if (error.IsEmpty()) {
      std::fprintf(stderr, "dem_header: a refused header left no text\n");
      std::abort();
    }
    return;
  }
  if (dem.Columns < 1 || dem.Rows < 1) {
    std::fprintf(stderr, "dem_header: a header without rows or columns was accepted\n");
    std::abort();
  }
  if (barra >= n) return;
  TFicheroZKVdatos proyeccion(FZKV_READ | FZKV_TEXT, datos + barra + 1, n - barra - 1);
  if (!dem.Read_Projection(proyeccion, error) || !dem.Compute_Extent(error)) return;
  dem.Apply_Datum();
  dem.Update_Bounds();
  // Without a reader every query answers the default.
  if (dem.Get_Altitude(dem.Bounds.left, dem.Bounds.top, 0, -77.0f, -1, nullptr, nullptr) != -77.0f) {
    std::fprintf(stderr, "dem_header: a grid without samples answered a height\n");
    std::abort();
  }
}

void Registro(uint8_t const* datos, int n) {
  Tdem dem;
  TFicheroZKVdatos f(FZKV_READ | FZKV_BINARY, datos, n);
  if (!dem.Read_Record(f)) return;
  TFicheroZKVdatos escrito(FZKV_WRITE | FZKV_BINARY, 1000);
  dem.Write_Record(escrito);
  int longitud = 0;
  char* bytes = escrito.Vacia_Retornando_Ptr(longitud);
  Tdem otra;
  TFicheroZKVdatos relee(FZKV_READ | FZKV_BINARY, bytes, longitud);
  char const* fallo = nullptr;
  if (!otra.Read_Record(relee)) fallo = "is refused";
  else if (otra.Rows != dem.Rows || otra.Columns != dem.Columns) fallo = "has other sizes";
  else if (otra.Datum != dem.Datum) fallo = "has another datum";
  else if (otra.Reserved_A != dem.Reserved_A || otra.Reserved_B != dem.Reserved_B) fallo = "has other reserved values";
  else if (std::memcmp(&otra.Cell_Dx, &dem.Cell_Dx, sizeof(float)) != 0) fallo = "has another cell size";
  else if (!(otra.Projection == dem.Projection)) fallo = "has another projection";
  if (fallo != nullptr) {
    DString definicion;
    dem.Projection.Write_Definition(definicion);
    std::fprintf(stderr, "dem_header: a record written back %s (projection \"%s\")\n", fallo, definicion.c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  if (n < 1 || n > (1u << 20)) return 0;
  quorv_fuzz::Carga_Wgs84();
  Carga_Proyecciones();
  if ((datos[0] & 1) == 0) Texto_Extra(datos + 1, static_cast<int>(n - 1));
  else Registro(datos + 1, static_cast<int>(n - 1));
  return 0;
}
