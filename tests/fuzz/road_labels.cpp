// The road-name labels and tunnel mouths on what a map cell hands them: any run of road pieces (any
// points in the 32-bit range, any name bytes in any of the map code pages, any width and direction),
// tunnel ends and pending paths, drawn into a small buffer. Whatever is written must stay inside the
// buffer (a guard word follows it and must survive), and a record must end each input empty.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/graphics/idc_quorv_gps.h"
#include "engine/graphics/images/dib_ig_y_mask.h"
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"
#include "engine/vectormaps/etiquetas_vect.h"
#include "tests/fuzz/support/lector_fuzz.h"

namespace {

// Mostly near the view.
class Lector : public quorv_fuzz::LectorBytes {
 public:
  using LectorBytes::LectorBytes;
  int32_t Coordenada() {
    return LectorBytes::Coordenada([](uint8_t b) { return 2 * static_cast<int32_t>(b) - 60; });
  }
};

constexpr int kAncho = 160, kAlto = 96;
constexpr uint16_t kGuarda = 0xA55A;
constexpr int kCodepages[] = {1252, 65001, 1250, 1251, 1253, 1256, 932};

// A plan-view map context on the buffer.
class Vista : public IDC_QuorvGPS {
 public:
  explicit Vista(TRasterizerZKV16s* r) {
    view_width = kAncho;
    view_height = kAlto;
    rasterizer = r;
  }
  ~Vista() override { rasterizer = nullptr; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  Lector in(datos, n);
  std::vector<uint16_t> px(static_cast<size_t>(kAncho) * kAlto + 1, 0xFFFF);
  px.back() = kGuarda;
  TRasterizerZKV16s r;
  r.SetBuffer(kAncho, kAlto, 565, px.data());
  Vista dc(&r);
  TDibIGyMask simbolo;
  simbolo.Dib.Crea(7, -5, 16);
  simbolo.Dib.SetAllPixels(TColorIG(0x404040));
  simbolo.Dib.CreaAlphaBuffer();
  TStackBocaTunel pila;
  pila.bitmap = &simbolo;
  pila.estado_bitmap = 1;
  TRegistroNombreVia registro;
  registro.Vacia();
  registro.codepage = kCodepages[in.Byte() % std::size(kCodepages)];
  int pasos = 0;
  while (in.Queda() && ++pasos < 64) {
    uint8_t const op = in.Byte();
    if (op % 4 == 3) {
      Write_Pending_Road_Name(registro, dc);
      continue;
    }
    int const puntos = in.Byte() % 48;
    std::vector<TPointIG> p;
    for (int i = 0; i < puntos; ++i) {
      int32_t const x = in.Coordenada();
      p.emplace_back(x, in.Coordenada());
    }
    if (op % 4 == 2) {
      Record_Tunnel_Mouths(pila, dc, p.data(), static_cast<int32_t>(p.size()));
      continue;
    }
    // The name: a few bytes, or none; a repeated one continues the pending path.
    std::string nombre;
    int const largo = in.Byte() % 20;
    for (int i = 0; i < largo; ++i) {
      char const c = static_cast<char>(in.Byte());
      if (c != 0) nombre += c;
    }
    int32_t const ancho = in.Byte() % 40;
    int32_t const sentido = static_cast<int32_t>(in.Byte() % 3) - 1;
    Offer_Road_Name(registro, dc, p.data(), static_cast<int32_t>(p.size()), op & 4 ? nullptr : nombre.c_str(), ancho,
                    sentido);
    if (registro.num_puntos < 0 || registro.num_puntos > registro.capacidad) {
      std::fprintf(stderr, "road_labels: the path holds %d points\n", registro.num_puntos);
      std::abort();
    }
  }
  Write_Pending_Road_Name(registro, dc);
  Draw_Tunnel_Mouths(pila, dc);
  if (registro.num_puntos != 0 || pila.num_bocas != 0 || pila.bocas.Count() != 0) {
    std::fprintf(stderr, "road_labels: a path or a mouth was left over\n");
    std::abort();
  }
  if (px.back() != kGuarda) {
    std::fprintf(stderr, "road_labels: drawn beyond the buffer\n");
    std::abort();
  }
  return 0;
}
