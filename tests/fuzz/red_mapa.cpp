// Road-network streams and their blocks: any bytes are refused or read, and every block is then
// decoded on demand or refused, never reading past its data or the file.
// Seeds: tests/fixtures/navigation

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/base/error_texto.h"
#include "engine/base/fichero_zkv.h"
#include "engine/navigation/red_mapa.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace {

void Recorre(TRedMapa& red) {
  for (int32_t b = 0; b < red.num_bloques && b < 64; ++b) {
    try {
      for (int32_t i : {red.Block_First(b), red.bloques[static_cast<size_t>(b)].ultimo}) {
        std::shared_ptr<TDataRed const> d;
        uint8_t const* aristas = nullptr;
        uint8_t const* r = red.Get_Node(i, d, &aristas, b);
        if (r == nullptr) continue;
        for (int32_t k = 0; k < TRedMapa::Link_Count(r); ++k) {
          // Every link's edge lies in the block's table: the decoder checked it.
          if (TRedMapa::Link_Edge_Index(r, k) >= d->num_aristas) {
            std::fprintf(stderr, "red_mapa: link edge %d of %d\n", TRedMapa::Link_Edge_Index(r, k), d->num_aristas);
            std::abort();
          }
          TRedMapa::Link_Speed_Code(r, k, aristas);
          red.Road_Between(i, TRedMapa::Link_Target(r, k, i));
          DString nombre;
          red.Link_Name(i, k, nombre);
        }
        TPuntoCoord p;
        red.Node_Coordinate(i, p);
        double radio2 = 1e-6;
        int32_t nodo = -1;
        TLinkHit hit;
        red.Find_Nearest_Link(p, radio2, false, nodo, hit);
      }
    } catch (TXErrorRouting const&) {
    } catch (TErrorTexto const&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  TStringNomFitx const nombre = quorv_fuzz::Fichero("red.bin", datos, n);
  for (bool abierto : {true, false}) {
    TFicheroZKV f;
    if (!f.Abre(nombre, FZKV_READ | FZKV_BINARY)) return 0;
    TRedesMapa redes;
    DString error;
    if (!redes.Read_Networks(f, abierto, 0, nullptr, error)) continue;
    for (TRedMapa* red : {redes.primera, redes.segunda}) {
      Recorre(*red);
      red->Enable_Names(true);
      Recorre(*red);
      int32_t a, b;
      red->Link_End_Nodes(7004, a, b);
    }
  }
  return 0;
}
