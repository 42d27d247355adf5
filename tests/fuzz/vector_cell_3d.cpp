// Vector-map cells in the 3D heights mode: whatever a decoded cell's 3D records, pair, height and
// shading tables hold, painting its blocks, faces, roofs and ribbons reads nothing outside them.

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/fichero_zkv_datos.h"
#include "engine/geo/proyeccion.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/maps/layers/capas_polilineas.h"
#include "engine/vectormaps/dib_vect.h"
#include "engine/vectormaps/pintor_vect.h"
#include "tests/graphics/recording_driver.h"

// Seeds: tests/fixtures/vectormaps

namespace {

// A tilted view in the heights mode over the middle of a cell, its 3D pass begun.
struct Vista {
  Vista() {
    TProyeccion utm;
    utm.Create(0);
    utm.Set_Zone(static_cast<uint16_t>(('N' << 8) | 31));
    dc.SetProjection(utm);
    dc.view_width = 160;
    dc.view_height = 120;
    dc.anchor = TPointIG(80, 60);
    dc.target = vector3D(2048, 2048, 0);
    dc.mode = 2;
    dc.tilt = 0.6f;
    dc.zoom_scale = 0.05f;
    dc.UpdateCameraDistance();
    dc.UpdateCamera3D();
    dc.UpdateMatrices();
    dc.ComputeVisibleArea();
    auto* d = new RecordingDriver(&log);
    d->SetViewport(160, 120);
    d->enlaza = false;
    dc.driver = d;
    dc.Begin3D(0.0f);
  }
  ~Vista() {
    dc.End3D();
    delete dc.driver;
    dc.driver = nullptr;
  }
  std::vector<std::string> log;
  IDC_QuorvGPS dc;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  if (n > (1u << 18)) return 0;
  // One style for every feature: raised by its extrusion, a road ribbon of 3 m.
  TCapasPolilineas capas(nullptr, 0);
  uint32_t const color = 0x808080;
  capas.Add_Layer("todo", true, -1.0f, &color, &color, 1.0f, 1);
  TCapaPolilineas* capa = capas.Find_Layer_By_Id(1);
  if (capa == nullptr) std::abort();
  capa->segundo_valor_float = 2.0f;
  capa->opciones_relleno = 1;
  capa->estilo_dia.ancho = 3.0f;
  capa->estilo_dia.ancho_pluma = 5;
  for (int nivel = 13; nivel <= 15; ++nivel) {
    for (int codificacion = 0; codificacion <= 2; ++codificacion) {
      TFicheroZKVdatos f(FZKV_READ | FZKV_BINARY, datos, static_cast<int>(n));
      TDibVect celda;
      if (!Read_Cell_Data(celda, f, codificacion, nullptr, nivel, 12) || celda.num_features == 0) continue;
      for (int32_t i = 0; i < celda.num_features; ++i) celda.features[i].capa = capa;
      Vista vista;
      TParamsPintadoVect p;
      p.clip = vista.dc.GetClientRectV();
      p.visible = TRectIGd(0, 4095, 0, 4095);
      for (int pasada = 0; pasada < 2; ++pasada) {
        p.pasada = pasada;
        Draw_Vector_Cell(celda, vista.dc, p);
      }
    }
  }
  return 0;
}
