/*
 * Answers single-pixel reads for large rasters out of a cached strip of full-width rows, and gives
 * neutral answers to the queries a subclass does not override. A read goes from GetPixel or
 * GetPixel_Index to Tira, which calls the subclass's Generate_Sub_Bitmap when the wanted row is
 * not in the strip. The strip image and its rectangle change together there, so callers take the
 * rectangle's corner only after Tira returns.
 */
#include "engine/maps/raster/visor_grandes_bitmaps.h"

#include <algorithm>

#include "engine/graphics/images/dib_ig_format.h"

namespace {

// Pixels a strip holds: about this many, at least one row.
constexpr int kPixelsTira = 128000;

}  // namespace

TVisorGrandesBitmaps::TVisorGrandesBitmaps()
    : width(0),
      height(0),
      sirve_subimagenes(0),
      datos_elevacion(0),
      imagen_tira(nullptr),
      filter(nullptr),
      valor_subclase(0) {}

TVisorGrandesBitmaps::~TVisorGrandesBitmaps() { delete imagen_tira; }

bool TVisorGrandesBitmaps::Generate_Sub_Bitmap(TRectIG& /*origen*/, TRectIG const& /*destino*/,
                                               TParamsSubTDib& /*params*/) {
  return false;
}

bool TVisorGrandesBitmaps::Fits_In_Memory() {
  // Widened to 64 bits before the sign is dropped, because negating INT32_MIN does not fit in 32
  // bits.
  int64_t alto = height < 0 ? -static_cast<int64_t>(height) : height;
  return width < 1100 && alto < 1100;
}

bool TVisorGrandesBitmaps::Read_Extra_Data(DString& /*texto*/, DString& /*error*/) { return false; }

TColorIG TVisorGrandesBitmaps::GetPixel(int x, int y) {
  TParamsSubTDib params;
  return GetPixel_Ex(x, y, params);
}

TDibIGformat* TVisorGrandesBitmaps::Tira(int x, int y, TParamsSubTDib& params) {
  int64_t alto = height < 0 ? -static_cast<int64_t>(height) : height;
  if (width < 1 || x < 0 || x >= width || y < 0 || y >= alto) return nullptr;
  // Only the row is compared: a strip spans the raster's whole width, and x has been checked
  // above.
  if (imagen_tira != nullptr && y >= rect_tira.top && y < rect_tira.bottom) return imagen_tira;
  delete imagen_tira;
  imagen_tira = new TDibIGformat();
  // A width of 1000 gives 128 rows; a width of 200000 gives a quotient of 0, raised to one row.
  // With 128 rows, y = 300 and a height of -400, the strip stops at the raster's end and holds
  // rows 300 to 399.
  int filas = std::max(1, kPixelsTira / width);
  // Rows y to min (y + rows, |height|) - 1, at 1:1.
  int fin = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(y) + filas, alto));
  rect_tira = TRectIG(0, y, width, fin);
  params.dib = imagen_tira;
  params.dc = nullptr;
  params.progreso_callback = nullptr;
  // Generate_Sub_Bitmap takes its source by non-const reference, so it gets a copy; rect_tira must
  // keep describing the strip.
  TRectIG origen = rect_tira;
  Generate_Sub_Bitmap(origen, TRectIG(0, 0, width, fin - y), params);
  return imagen_tira;
}

TColorIG TVisorGrandesBitmaps::GetPixel_Ex(int x, int y, TParamsSubTDib& params) {
  TDibIGformat* tira = Tira(x, y, params);
  return tira != nullptr ? tira->GetPixel(x - rect_tira.left, y - rect_tira.top) : TColorIG(0);
}

unsigned TVisorGrandesBitmaps::GetPixel_Index(int x, int y) {
  TParamsSubTDib params;
  TDibIGformat* tira = Tira(x, y, params);
  return tira != nullptr ? tira->GetPixelIndex(x - rect_tira.left, y - rect_tira.top) : 0;
}

bool TVisorGrandesBitmaps::Get_Value_Range(TRectIG const& /*rect*/, int32_t& /*minimo*/, int32_t& /*maximo*/) {
  return false;
}

bool TVisorGrandesBitmaps::Consulta_15(int32_t& primero, int32_t /*a*/, int32_t /*b*/, int32_t& ultimo) {
  primero = 0;
  ultimo = 0;
  return false;
}

bool TVisorGrandesBitmaps::Is_Preferred_Layer(int /*capa*/) { return false; }

bool TVisorGrandesBitmaps::Get_Location_Text(double /*x*/, double /*y*/, double /*a*/, double /*b*/, DString& /*texto*/,
                                             int /*flag*/) {
  return false;
}

int TVisorGrandesBitmaps::Consulta_18(int /*a*/, int /*b*/) { return 0; }

bool TVisorGrandesBitmaps::Export_Items(Vector<DString>& /*lista*/) { return false; }

int32_t* TVisorGrandesBitmaps::Get_Value_Table(int& num) {
  num = 0;
  return nullptr;
}

bool TVisorGrandesBitmaps::Consulta_25(int /*a*/, int /*b*/) { return false; }

int TVisorGrandesBitmaps::Get_Level_At(TPointIG const& /*punto*/) { return 0; }

int64_t TVisorGrandesBitmaps::Memory_Used() {
  int64_t total = static_cast<int64_t>(sizeof(TVisorGrandesBitmaps));
  if (imagen_tira != nullptr) total += imagen_tira->MemoriaUsada();
  return total;
}

bool TVisorGrandesBitmaps::Get_Tile_Description(TPointIG const& /*punto*/, DString& /*texto*/) { return false; }

TSizeIG TVisorGrandesBitmaps::Get_Size() { return TSizeIG(0, 0); }

// Integer halving gives the floor of the logarithm: a source 1000 wide for a target 250 wide gives
// 4, then 2, then 1, so level 2; a quotient of 7 also gives level 2.
int TVisorGrandesBitmaps::Subsampling_Level(TRectIG const& origen, TRectIG const& destino) {
  int ancho_destino = destino.right - destino.left;
  if (ancho_destino < 2) return 0;
  int q = (origen.right - origen.left) / ancho_destino;
  int n = 0;
  while (q > 1) {
    q /= 2;
    ++n;
  }
  return n;
}
