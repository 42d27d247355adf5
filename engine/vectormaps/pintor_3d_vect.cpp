#include "engine/vectormaps/pintor_3d_vect.h"

#include <algorithm>
#include <vector>

#include "engine/graphics/idc_coord.h"
#include "engine/graphics/idc_driver.h"
#include "engine/maps/layers/capa_polilineas.h"
#include "engine/vectormaps/dib_vect.h"
#include "engine/vectormaps/pintor_vect.h"

namespace {

// The feature's packed points as 16-bit vertices at the height (the ground heights when `alto` is
// negative).
std::vector<int16_t> Vertices(TDibVect const& c, TFeatureVect const& f, int32_t alto) {
  int const n = f.Point_Count();
  std::vector<int16_t> v(static_cast<size_t>(n) * 3);
  for (int k = 0; k < n; ++k) {
    int32_t const i = f.primer_punto + k;
    int32_t x = 0, y = 0;
    c.Packed_Point(i, x, y);
    int32_t z = alto;
    if (z < 0) z = c.pintor_alturas != nullptr ? c.pintor_alturas[i] : 0;
    v[3 * k] = static_cast<int16_t>(x);
    v[3 * k + 1] = static_cast<int16_t>(y);
    v[3 * k + 2] = static_cast<int16_t>(std::clamp(z, -32768, 32767));
  }
  return v;
}

bool Valida(TDibVect const& c, int32_t feature) {
  if (feature < 0 || feature >= c.num_features || c.puntos == nullptr) return false;
  TFeatureVect const& f = c.features[feature];
  return f.Point_Count() > 0 && f.primer_punto >= 0 && f.primer_punto <= c.num_puntos - f.Point_Count();
}

}  // namespace

// No companion or ground raster is opened with a vector map yet: no cell has texture sources.
void Cell_Texture_Sources(TMapaVectorialFast&, TLevelVectorialFast&, int32_t, int32_t, TParamsPintadoVect& params) {
  params.texturas = TFuentesTexturaCelda();
}

void Prepare_Cell_3D(TDibVect& celda, IDCcoord&, TParamsPintadoVect&) {
  if (celda.registros3d == nullptr) celda.Shade_By_Style();
}

// The block's roof at its top height, in the record's colour or the layer's fill colour.
void Paint_Block_3D(TDibVect& c, int32_t feature, int32_t alto, IDCcoord& dc, TParamsPintadoVect const&) {
  if (dc.driver == nullptr || !Valida(c, feature)) return;
  TFeatureVect const& f = c.features[feature];
  TColorIG color = TColoresIG::F_LtGray();
  if (f.registro3d != nullptr && c.sombreado_por_estilo == 0)
    color = Color_565_A_888(f.registro3d->color);
  else if (f.capa != nullptr)
    color = TColorIG(f.capa->Current_Style().color_brocha & 0xFFFFFFu);
  std::vector<int16_t> v = Vertices(c, f, std::max(alto, 0));
  dc.driver->SetColor(color);
  dc.driver->FillPolygonShort(v.data(), f.Point_Count(), nullptr, 0);
}

// The line as a strip at its ground heights, in the colour and width the painter set.
void Paint_Road_Ribbon(TDibVect& c, int32_t feature, int32_t, IDCcoord& dc, TParamsPintadoVect const&) {
  if (dc.driver == nullptr || !Valida(c, feature)) return;
  TFeatureVect const& f = c.features[feature];
  if (f.Point_Count() < 2) return;
  std::vector<int16_t> v = Vertices(c, f, -1);
  dc.driver->DrawShortArray(v.data(), nullptr, f.Point_Count(), IDCDriver::kLineStrip);
}
