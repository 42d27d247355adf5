// The file object's readers on any bytes: lines, tokens and typed text values, counted strings and
// binary values, from a file on each back end and from memory. Every read must move on or reach the
// end, so a reading loop over a file ends.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/dstring.h"
#include "engine/base/error_texto.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/base/temps.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace {

// Reads until the end, with a bound: each step reads at least one byte, so more steps than bytes
// means a reader stood still.
template <class Paso>
void Hasta_El_Final(TFicheroZKV& f, size_t n, char const* que, Paso paso) {
  size_t pasos = 0;
  try {
    while (!f.eof()) {
      if (++pasos > n + 16) {
        std::fprintf(stderr, "fichero_zkv: %s does not reach the end of %d bytes\n", que, static_cast<int>(n));
        std::abort();
      }
      if (!paso()) break;
    }
  } catch (TErrorTexto const&) {
    // A clear error of the reader is an answer.
  }
}

void Texto(TFicheroZKV& f, size_t n, int variante) {
  DString linea;
  switch (variante) {
    case 0:
      f.Lee_BOM();
      Hasta_El_Final(f, n, "get_linea", [&] { f.get_linea(linea, 64); return true; });
      break;
    case 1:
      Hasta_El_Final(f, n, "get_dato_texto", [&] {
        int64_t antes = f.PosActual64();
        f.get_dato_texto(linea);
        return f.PosActual64() != antes || !linea.IsEmpty();
      });
      break;
    case 2:
      Hasta_El_Final(f, n, "get_linea_CR", [&] { return f.get_linea_CR(linea); });
      break;
    case 3:
      Hasta_El_Final(f, n, "the typed text values", [&] {
        int i = 0;
        double d = 0;
        long long l = 0;
        bool b = false;
        unsigned int u = 0;
        short s = 0;
        float x = 0;
        f >> i >> d >> l >> b >> u >> s >> x;
        TTemps t;
        f >> t;
        return true;
      });
      break;
    case 4:
      Hasta_El_Final(f, n, "Lee_Str_Hasta", [&] {
        char encontrada = 0;
        f.Skip(" \t");
        bool uno = f.Lee_Str_Hasta(linea, ',');
        bool otro = f.Lee_Str_Hasta_alguno(linea, ";\n", encontrada);
        return uno || otro;
      });
      f.Posicionate64(0);
      f.Lee_Todo_Str(linea);
      break;
  }
}

void Binario(TFicheroZKV& f, size_t n, int ancho) {
  f.SetLongitudStr(ancho);
  Hasta_El_Final(f, n, "the binary values", [&] {
    DString s;
    f >> s;
    int i = 0;
    double d = 0;
    char c = 0;
    long long l = 0;
    f >> c >> i >> d >> l;
    TTemps t;
    f >> t;
    return true;
  });
  char bloque[64];
  f.Posicionate64(0);
  while (f.LeeBytes(bloque, sizeof(bloque))) {
  }
  f.LeeBytesPos(static_cast<int64_t>(n) / 2, bloque, 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  TStringNomFitx nombre = quorv_fuzz::Fichero("datos.txt", datos, n);
  int const texto[] = {FZKV_READ | FZKV_TEXT, FZKV_READ | FZKV_TEXT | FZKV_HANDLE_CACHE, FZKV_READ | FZKV_TEXT | FZKV_HANDLE};
  for (int variante = 0; variante < 5; ++variante) {
    TFicheroZKV f;
    if (f.Abre(nombre, texto[variante % 3])) Texto(f, n, variante);
    TFicheroZKVdatos m(FZKV_READ | FZKV_TEXT, datos, static_cast<int>(n));
    Texto(m, n, variante);
  }
  int const binario[] = {FZKV_READ | FZKV_BINARY, FZKV_READ | FZKV_BINARY | FZKV_HANDLE_CACHE,
                         FZKV_READ | FZKV_BINARY | FZKV_VERSION};
  for (int ancho : {1, 2, 4}) {
    TFicheroZKV f;
    try {
      if (f.Abre(nombre, binario[ancho / 2])) Binario(f, n, ancho);
    } catch (TErrorTexto const&) {
    }
    TFicheroZKVdatos m(FZKV_READ | FZKV_BINARY, datos, static_cast<int>(n));
    Binario(m, n, ancho);
  }
  // The counted strings of a C stream.
  if (FILE* f = std::fopen((quorv_fuzz::Carpeta() + "/datos.txt").c_str(), "rb")) {
    DString s;
    for (size_t k = 0; k <= n && s.Lee(f, k % 2 == 0 ? 32766 : 16) == 1; ++k) {
    }
    std::fclose(f);
  }
  return 0;
}
