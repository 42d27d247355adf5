// The ".qlayb" layer block: any bytes are refused or read; what is read writes and reads back to the
// same bytes.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/fichero_zkv.h"
#include "engine/maps/layers/capas_polilineas_main.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace {

std::string Bytes(TStringNomFitx const& nombre) {
  TFicheroZKV f;
  if (!f.Abre(nombre, FZKV_READ | FZKV_BINARY)) return "";
  std::string b(static_cast<size_t>(f.FileSize64()), '\0');
  if (!b.empty() && !f.LeeBytes(&b[0], static_cast<int>(b.size()))) return "";
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  TStringNomFitx const nombre = quorv_fuzz::Fichero("capas.qlayb", datos, n);
  TCapasPolilineasMain set;
  DString error;
  if (!set.Lee(nombre, error, nullptr)) return 0;
  TFicheroZKV f;
  if (!f.Abre(nombre, FZKV_READ | FZKV_BINARY)) return 0;
  TCapasPolilineasMain saltado;
  if (!saltado.Skip_Block(f, error)) {
    std::fprintf(stderr, "capas_qlayb: a readable block could not be skipped: %s\n", error.c_str());
    std::abort();
  }
  // Our own writing reads back and writes the same bytes again.
  TStringNomFitx otro = nombre;
  otro.Set_nom_fitx_ext("copia.qlayb");
  if (!set.GravateComo(otro, error)) return 0;
  TCapasPolilineasMain copia;
  if (!copia.Lee(otro, error, nullptr)) {
    std::fprintf(stderr, "capas_qlayb: own file refused: %s\n", error.c_str());
    std::abort();
  }
  std::string const primero = Bytes(otro);
  TStringNomFitx tercero = nombre;
  tercero.Set_nom_fitx_ext("tercero.qlayb");
  if (!copia.GravateComo(tercero, error) || Bytes(tercero) != primero) {
    std::fprintf(stderr, "capas_qlayb: the second writing differs\n");
    std::abort();
  }
  return 0;
}
