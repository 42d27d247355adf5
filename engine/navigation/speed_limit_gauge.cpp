/*
 * Draws a speed against up to two limits on a vertical scale and queues warning beeps while one of
 * them is exceeded. Paint first fits factor and desplazamiento to the current values and rectangle
 * through Set_Scale, then places its lines and boxes with Y_Of. Beep reads the same values but not
 * the scale, so it needs no painting before it. tipo_aviso and tick_aviso carry the last warning
 * from one call to the next and decide when another may sound.
 */
#include "engine/navigation/speed_limit_gauge.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "engine/base/color_ig.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/vectores.h"
#include "engine/facade/thread_pitidos.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/zoom_scrolls.h"
#include "platform/tick_count.h"
#include "platform/wintypes.h"

namespace {

// In speed units; the box sizes below are pixels.
constexpr int32_t kMargenEscala = 10;
// Half the height of the current speed's box, and how far it reaches into the bar.
constexpr int32_t kMedioAltoVelocidad = 10;
constexpr int32_t kEntraEnBarra = 5;
// Half the height of the item's box, and how far it reaches beyond the rectangle.
constexpr int32_t kMedioAltoItem = 18;
constexpr int32_t kSaleDelRectangulo = 20;
constexpr int32_t kMargenTexto = 2;
constexpr int32_t kFuenteStock = 3;

// DT_NOPREFIX keeps an "&" in the text as it is, and without DT_SINGLELINE the line break in the
// item's text starts a second line.
void Texto_En(IDC& dc, TRectIG const& caja, DString const& texto) {
  TRectIG dentro(caja.left + kMargenTexto, caja.top + kMargenTexto, caja.right - kMargenTexto,
                 caja.bottom - kMargenTexto);
  dc.DrawTextW(texto.c_str(), texto.strlen(), dentro, DT_LEFT | DT_NOPREFIX, 0);
}

}  // namespace

// Forgets the last warning too, so the next one sounds without waiting for an interval.
void TSpeedLimitGauge::Reset() { *this = TSpeedLimitGauge(); }

void TSpeedLimitGauge::Set_Scale(TRectIG const& rect) {
  int64_t lo = velocidad;
  if (limite_calle > 0) lo = std::min<int64_t>(lo, limite_calle);
  if (limite_item > 1) lo = std::min<int64_t>(lo, limite_item);
  lo = std::max<int64_t>(lo - kMargenEscala, 0);
  // 64-bit, so adding the margin cannot overflow for a value near the int32_t limit.
  int64_t const hi = std::max<int64_t>({velocidad, limite_calle, limite_item}) + kMargenEscala;
  // hi - lo is at least 10: the speed lies in both.
  factor = -static_cast<double>(rect.Height()) / static_cast<double>(hi - lo);
  // The factor is negative because y grows downwards. With speed 50, road limit 30, no item and a
  // rectangle from 0 to 100: lo 20, hi 60, factor -2.5, offset 150, so speed 50 lands on y 25.
  desplazamiento = static_cast<double>(rect.bottom) - static_cast<double>(lo) * factor;
}

int32_t TSpeedLimitGauge::Y_Of(int32_t valor) const { return RedondeaIG(valor * factor + desplazamiento); }

void TSpeedLimitGauge::Paint(IDC& dc, TRectIG const& rect) {
  if (velocidad < kVelocidadMinima || rect.Width() <= 0 || rect.Height() <= 0) return;
  Set_Scale(rect);
  dc.SetPen(TColoresIG::F_Black(), 1, 0);
  int32_t const margen = rect.Width() / 5;
  TRectIG const barra(rect.left + margen, rect.top, rect.right - margen, rect.bottom);
  if (limite_calle < 1) {
    dc.SetBrush(TColoresIG::F_LtGray(), 0);
    dc.RectangleA(barra, kAlfa);
  } else {
    // The limit lies within the scale already; the clamp keeps rounding from pushing the edge
    // shared by both colours out of the bar.
    int32_t const y = std::clamp(Y_Of(limite_calle), rect.top, rect.bottom);
    dc.SetBrush(TColoresIG::F_LtBlue(), 0);
    dc.RectangleA(TRectIG(barra.left, y, barra.right, barra.bottom), kAlfa);
    dc.SetBrush(TColoresIG::F_LtRed(), 0);
    dc.RectangleA(TRectIG(barra.left, barra.top, barra.right, y), kAlfa);
  }
  dc.SetFontStock(kFuenteStock);
  dc.SetBkMode(1);
  dc.SetTextColor(TColoresIG::F_Black());
  int32_t const y_velocidad = Y_Of(velocidad);
  dc.Line(barra.left, y_velocidad, barra.right, y_velocidad);
  TRectIG const caja_velocidad(rect.left, y_velocidad - kMedioAltoVelocidad, barra.left + kEntraEnBarra,
                               y_velocidad + kMedioAltoVelocidad);
  dc.SetBrush(TColoresIG::F_LtGreen(), 0);
  dc.RectangleA(caja_velocidad, kAlfa);
  DString texto;
  texto.Dsprintf("%d", velocidad);
  Texto_En(dc, caja_velocidad, texto);
  if (limite_item > 0) {
    int32_t const y_item = Y_Of(limite_item);
    dc.Line(barra.left, y_item, barra.right, y_item);
    TRectIG const caja_item((rect.left + rect.right) / 2, y_item - kMedioAltoItem, rect.right + kSaleDelRectangulo,
                            y_item + kMedioAltoItem);
    dc.SetBrush(TColoresIG::F_White(), 0);
    dc.RectangleA(caja_item, kAlfa);
    texto.Dsprintf("%d", limite_item);
    texto += "\r\n";
    texto += etiqueta;
    Texto_En(dc, caja_item, texto);
  }
}

void TSpeedLimitGauge::Beep() { Beep(TThreadPitidos::Existing()); }

void TSpeedLimitGauge::Beep(TThreadPitidos* cola) {
  if (cola == nullptr) return;
  int32_t tipo = kSinAviso;
  int32_t limite = 0;
  bool const excede_calle = limite_calle >= 1 && limite_calle < velocidad;
  bool const item_cerca = distancia_item >= kItemDetras && distancia_item < kItemDelante;
  // An item without a limit (0) warns of nothing; the road may still.
  if (item_cerca && limite_item >= 1 && limite_item < velocidad) {
    tipo = kAvisoItem;
    limite = limite_item;
    // The excess counts from the higher limit: at speed 100 with item limit 60 and road limit 80
    // it is 20, not 40.
    if (limite_calle >= 1 && limite_calle > limite) limite = limite_calle;
  } else if (excede_calle) {
    tipo = kAvisoCalle;
    limite = limite_calle;
  }
  if (tipo == kSinAviso) return;
  int64_t const exceso = static_cast<int64_t>(velocidad) - limite;
  // Rounds to the nearest ten: an excess of 4 gives no beep, 5 to 14 one, 15 to 24 two, and 45 or
  // more the full five.
  int64_t const pitidos = std::min<int64_t>((exceso + 5) / 10, kMaxPitidos);
  if (pitidos < 1) return;
  uint32_t const ahora = Tick_Vista();
  if (tipo == tipo_aviso) {
    // Behind the item the distance is negative; its size sets the pace there too.
    uint64_t const intervalo = tipo == kAvisoCalle
                                   ? kIntervaloCalleMs
                                   : uint64_t{kMsPorMetroItem} * static_cast<uint64_t>(std::llabs(distancia_item));
    // An item 400 m ahead, or 400 m behind, allows a repeat once more than 2000 ms have passed.
    if (plat::TickElapsed(tick_aviso, ahora) <= intervalo) return;
  }
  Vector<TStringNomFitx> lista(kMaxPitidos, kMaxPitidos);
  DString ruta = TStringNomFitx::Ret_Path_Exe();
  if (!ruta.IsEmpty()) ruta += "\\";
  ruta += "blip1.wav";
  TStringNomFitx const fichero(ruta.c_str());
  for (int64_t i = 0; i < pitidos; ++i) lista.Add(&fichero);
  cola->Play_Wav_List(lista, false, kWavAlarma);
  // Stored only once beeps are queued, so calls that stay silent do not restart the interval. The
  // kind also survives a return below the limit: exceeding it again within the interval stays
  // silent.
  tipo_aviso = tipo;
  tick_aviso = ahora;
}
