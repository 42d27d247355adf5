// The waypoint file readers on any bytes: the first byte picks the extension (own text or OziExplorer,
// GPX, LOC, binary), an own text read only up to its extent, or a waypoint's text record. Whatever
// loads must save as GPX and load again with the same waypoints count.

#include <cstdio>
#include <cstdlib>

#include "engine/base/dstring.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "tests/fuzz/support/datums_fuzz.h"
#include "tests/fuzz/support/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  quorv_fuzz::Carga_Wgs84();
  if (n < 1) return 0;
  int const modo = datos[0] % 6;
  if (modo == 5) {
    TFicheroZKVdatos registro(FZKV_READ | FZKV_TEXT, datos + 1, static_cast<int>(n - 1));
    TFicheroStreamElementoGPS stream(&registro);
    stream.tipo = TFicheroStreamElementoGPS::kTexto;
    TBaliza baliza;
    baliza.LeeStream(stream);
    return 0;
  }
  static char const* const kNombres[] = {"in.wpt", "in.gpx", "in.loc", "in.bwpt", "in.mrk"};
  char const* nombre = kNombres[modo];
  TStringNomFitx const fichero = quorv_fuzz::Fichero(nombre, datos + 1, n - 1);
  TBalizas lista(nullptr, TBalizas::kSinNombreDefecto);
  DString error;
  bool const ok = modo == 4 ? lista.LeeEx(fichero, error, nullptr, true, nullptr) : lista.Lee(fichero, error, nullptr);
  if (ok && lista.Numero() > 0) {
    lista.flags &= ~(TElementoGPS::kFlagBloqueado | TElementoGPS::kFlagSoloLectura);
    lista.origen_ozi = false;
    TStringNomFitx const salida = quorv_fuzz::Nombre(quorv_fuzz::Carpeta() + "/out.gpx");
    if (!lista.GravateComo(salida, error, nullptr, nullptr)) {
      std::fprintf(stderr, "waypoint_files: a loaded list does not save as GPX: %s\n", error.c_str());
      std::abort();
    }
    TBalizas otra(nullptr, TBalizas::kSinNombreDefecto);
    if (!otra.Lee(salida, error, nullptr) || otra.Numero() != lista.Numero()) {
      std::fprintf(stderr, "waypoint_files: %d waypoints saved as GPX read back as %d: %s\n", lista.Numero(),
                   otra.Numero(), error.c_str());
      std::abort();
    }
  }
  quorv_fuzz::Vacia_Carpeta();
  return 0;
}
