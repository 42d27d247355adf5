// Track point records and flight-log extension declarations on any bytes: the binary point record
// (with its attachment record) and the track record of the binary track stream, and the first seven
// characters as an extension declaration whose columns are then cut from the rest as a record line.
// A point read with an attachment list owns it whole; a value is only ever given for a declared field.
// Each line is also read as a point line and a segment data line of the own track text, in both
// coordinate kinds: a point that reads is set, and its line as written reads back.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/dstring.h"
#include "engine/base/fichero_zkv_base.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/elements/contenedor.h"
#include "engine/elements/elemento_gps.h"
#include "engine/tracks/punt_vol.h"
#include "engine/tracks/vol_gps.h"
#include "tests/fuzz/support/datums_fuzz.h"

namespace {

void Falla(char const* que) {
  std::fprintf(stderr, "punt_vol: %s\n", que);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  if (n > 1 << 20) return 0;
  // UTM point lines need the datum.
  quorv_fuzz::Carga_Wgs84();
  int const largo = static_cast<int>(n);
  for (int version : {4, 5}) {
    TFicheroZKVdatos f(FZKV_READ | FZKV_BINARY, datos, largo);
    TFicheroStreamElementoGPS s(&f);
    s.tipo = TFicheroStreamElementoGPS::kBinario;
    s.version = version;
    for (int i = 0; i < 16; ++i) {
      TPuntVol p;
      bool const ok = p.LeeStream(s);
      if (!ok && p.adjuntos != nullptr) Falla("a refused record left an attachment list");
      TPuntVol copia;
      copia = p;
      if ((p.adjuntos == nullptr) != (copia.adjuntos == nullptr)) Falla("a copy lost or gained attachments");
      if (!ok) break;
    }
  }
  {
    TFicheroZKVdatos f(FZKV_READ | FZKV_BINARY, datos, largo);
    TFicheroStreamElementoGPS s(&f);
    s.tipo = TFicheroStreamElementoGPS::kBinario;
    TVolGPS t;
    t.LeeStream(s);
  }
  std::string const texto(reinterpret_cast<char const*>(datos), n);
  std::string const declaracion = texto.substr(0, texto.size() < 7 ? texto.size() : 7);
  std::string const linea = texto.size() > 7 ? texto.substr(7) : std::string();
  size_t inicio = 0;
  while (inicio <= texto.size()) {
    size_t fin = texto.find('\n', inicio);
    if (fin == std::string::npos) fin = texto.size();
    DString const linea_trk(texto.substr(inicio, fin - inicio).c_str());
    inicio = fin + 1;
    for (int sistema : {0, 1}) {
      TPuntVol p;
      if (p.Lee_TRK(linea_trk, sistema)) {
        if (!p.posicion.Rellenado()) Falla("a point line read to an unset point");
        DString escrita;
        p.Guarda_TRK(escrita, sistema);
        TPuntVol q;
        if (!q.Lee_TRK(escrita, sistema)) Falla("a point line as written does not read back");
      } else if (p.posicion.Rellenado()) {
        Falla("a refused point line left a position");
      }
      p.Lee_Datos_Tramo(linea_trk);
      DString escrita;
      p.Guarda_TRK(escrita, sistema);
    }
  }
  TCampoPuntVol c;
  c.Parse(declaracion.c_str());
  double valor = 0.0;
  if (c.Value_In_Line(linea.c_str(), valor) && c.campo < 0) Falla("a value for a field that is not declared");
  return 0;
}
