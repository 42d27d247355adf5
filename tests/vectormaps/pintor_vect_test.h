#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/geo/proyeccion.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/maps/layers/capa_polilineas.h"
#include "engine/maps/layers/capas_polilineas.h"
#include "engine/vectormaps/dib_vect.h"
#include "engine/vectormaps/pintor_vect.h"
#include "tests/support/lienzo.h"
#include "tests/graphics/recording_driver.h"

namespace vect_test {

// The real map context painting into a 16-bit buffer, through a north-up plan view.
class VistaMapa : public IDC_QuorvGPS {
 public:
  VistaMapa(int ancho, int alto) : lienzo(ancho, alto), ancho_(ancho), alto_(alto) {
    view_width = static_cast<float>(ancho);
    view_height = static_cast<float>(alto);
    rasterizer = &lienzo.r;
    lienzo.Fill(0xFFFF);
  }
  ~VistaMapa() override {
    delete driver;
    driver = nullptr;
    opengl_active = false;
    rasterizer = nullptr;
  }
  void Proyeccion(TProyeccion const& p) { SetProjection(p); }
  // Screen = centre of the view + (projected - centre) x scale, y down.
  void Plano(double cx, double cy, double s) {
    view_factor = s;
    TMatrices3 m;
    m.ground.SetRow(0, vector3D(s, 0.0, ancho_ / 2.0 - s * cx));
    m.ground.SetRow(1, vector3D(0.0, -s, alto_ / 2.0 + s * cy));
    m.ground.SetRow(2, vector3D(0.0, 0.0, 1.0));
    EXPECT_TRUE(m.ground.Invert(m.inverse));
    mode = 0;
    SetMatrices3(m);
    EXPECT_TRUE(ComputeVisibleArea());
  }
  // A UTM 31 N view whose pixels are metres around (100, 100), and the paint record's clip and
  // visible grid for it: in a 200 x 200 view, grid (gx, gy) lands on pixel (gx, 200 - gy).
  void Metros_UTM31(TParamsPintadoVect& p) {
    TProyeccion utm;
    utm.Create(0);
    utm.Set_Zone(static_cast<uint16_t>(('N' << 8) | 31));
    Proyeccion(utm);
    Plano(100, 100, 1.0);
    p.clip = GetClientRectV();
    p.visible = TRectIGd(0, 4095, 0, 4095);
  }
  // Records the driver's calls; a 3D pass of the heights mode under way.
  void Con_Driver() {
    driver = new RecordingDriver(&log);
    opengl_active = true;
    mode = 2;
    pass_3d_active = true;
  }
  RecordingDriver& Driver() { return *static_cast<RecordingDriver*>(driver); }
  bool En_Log(std::string const& inicio) const {
    for (std::string const& l : log)
      if (l.rfind(inicio, 0) == 0) return true;
    return false;
  }

  Lienzo lienzo;
  std::vector<std::string> log;

 private:
  int ancho_;
  int alto_;
};

inline uint16_t C565(uint32_t bgr) { return TColorIG(bgr).Col16bits_565(); }

// The 16-bit value a 24-bit colour word (red in the low byte) is drawn with.
inline uint16_t Pixel(uint32_t c) { return TColorIG(c).Col16bits_565(); }

// One feature of a hand-made cell.
struct Forma {
  int tipo = kGeomPolyline;
  TCapaPolilineas* capa = nullptr;
  std::vector<std::pair<int, int>> puntos;
  bool tunel = false;
  char const* nombre = nullptr;
};

// A cell whose grid units are its frame units (frame 2 .. 4093 on both axes), holding the shapes.
inline void Haz_Celda(TDibVect& c, std::vector<Forma> const& formas) {
  c.Vacia();
  c.oeste = c.sur = 2;
  c.este = c.norte = 4093;
  int n = 0;
  std::string nombres;
  for (Forma const& f : formas) n += static_cast<int>(f.puntos.size());
  c.num_puntos = n;
  c.puntos = new uint8_t[3 * static_cast<size_t>(n) + 3]();
  c.num_features = static_cast<int32_t>(formas.size());
  c.features = new TFeatureVect[formas.size()];
  int k = 0;
  for (size_t i = 0; i < formas.size(); ++i) {
    Forma const& f = formas[i];
    TFeatureVect& v = c.features[i];
    v.Set_Kind(static_cast<uint32_t>(f.tipo));
    v.Set_Point_Count(static_cast<uint32_t>(f.puntos.size()));
    v.Set_Levels(0, 0, f.tunel);
    v.capa = f.capa;
    v.primer_punto = k;
    int x0 = 5000, y0 = 5000, x1 = -1, y1 = -1;
    for (auto [x, y] : f.puntos) {
      uint8_t* p = c.puntos + 3 * k++;
      p[0] = static_cast<uint8_t>(x & 0xFF);
      p[1] = static_cast<uint8_t>(((x >> 8) & 0xF) | ((y & 0xF) << 4));
      p[2] = static_cast<uint8_t>((y >> 4) & 0xFF);
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    v.min_x = static_cast<int16_t>(x0), v.min_y = static_cast<int16_t>(y0);
    v.max_x = static_cast<int16_t>(x1), v.max_y = static_cast<int16_t>(y1);
    if (f.nombre != nullptr) {
      v.offset_nombre = static_cast<int32_t>(nombres.size());
      nombres += f.nombre;
      nombres += '\0';
    }
  }
  if (!nombres.empty()) {
    c.longitud_nombres = static_cast<int32_t>(nombres.size());
    c.nombres = new char[nombres.size() + 1];
    std::copy(nombres.begin(), nombres.end(), c.nombres);
    c.nombres[nombres.size()] = 0;
  }
}

// A visible layer of a set with its day style.
inline TCapaPolilineas* Capa(TCapasPolilineas& set, int id, uint32_t pluma, uint32_t brocha, int16_t estilo_linea,
                             float ancho_m, int ancho_px, int opciones = 0, int16_t alfa = -1) {
  set.Add_Layer(("capa" + std::to_string(id)).c_str(), true, -1.0f, &pluma, &brocha, 1.0f, id);
  TCapaPolilineas* c = set.Find_Layer_By_Id(id);
  c->estilo_dia.estilo_linea = estilo_linea;
  c->estilo_dia.ancho = ancho_m;
  c->estilo_dia.ancho_pluma = ancho_px;
  c->estilo_dia.estilo_brocha = 0;
  c->estilo_dia.alfa = alfa;
  c->opciones_relleno = opciones;
  return c;
}

}  // namespace vect_test
