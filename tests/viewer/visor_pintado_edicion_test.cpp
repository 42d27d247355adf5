// What a frame draws over the data while the user edits: the edited element with its edit position,
// the element being dragged where the stylus holds it; and a map that refuses to be picked.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/elements/baliza.h"
#include "engine/elements/elemento_gps.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/geo/proyeccion.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/imagen_ig.h"
#include "engine/graphics/zoom_scrolls.h"
#include "engine/maps/cjto_charts.h"
#include "engine/maps/mapa.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/vol_gps.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "tests/facade/arranque_motor.h"
#include "tests/geo/vista_plano.h"

namespace {

std::atomic<uint32_t> g_reloj{100000};
uint32_t Reloj() { return g_reloj.load(); }

// A track of the document that notes how it is drawn as an element.
class ElementoAnotado : public TVolGPS {
 public:
  explicit ElementoAnotado(TElementoGPS* padre = nullptr) : TVolGPS(padre) {}
  void Pinta_Elemento(IDCcoord& /*dc*/, int32_t modo, TTemps64_UTC tiempo, TParamsSubTDib* /*params*/) override {
    pintados.push_back({modo, tiempo.segundos});
  }
  void Pinta_Drag(IDCcoord& /*dc*/, TPointIG const& punto, int32_t a, int32_t b) override {
    arrastres.push_back({punto.x, punto.y, a, b});
  }
  struct Pintado {
    int32_t modo;
    double posicion;
  };
  struct Arrastre {
    int32_t x, y, punto, modo;
  };
  std::vector<Pintado> pintados;
  std::vector<Arrastre> arrastres;
};

// The application's 16-bit buffer and its context.
struct Buffer {
  Buffer(int w, int h) : ancho(w), alto(h) {
    EXPECT_TRUE(imagen.CreaCompatible(w, h, 16));
    dc.view_width = static_cast<float>(w);
    dc.view_height = static_cast<float>(h);
    dc.BeginPaint(imagen);
  }
  ~Buffer() { dc.Cerrar(); }
  std::vector<uint16_t> Pixeles() const {
    auto const* p = static_cast<uint16_t const*>(imagen.GetBits());
    int const paso = ancho + (ancho & 1);
    return std::vector<uint16_t>(p, p + paso * alto);
  }
  int ancho;
  int alto;
  TImagenIG imagen;
  IDC dc;
};

class VisorEdicion : public quorv_test::MotorConVentana {
 protected:
  void SetUp() override {
    quorv_test::MotorConVentana::SetUp();
    DString error;
    ASSERT_TRUE(quorv_test::Start_Engine(motor_, ventana_, error)) << error.c_str();
    Set_Reloj_Vista(&Reloj);
    visor_ = std::make_unique<TVisor_QuorvGPSPocket>();
    documento_ = new TDatos_QuorvGPS_Pocket(&visor_->elemento);
    visor_->Bind_Document(documento_);
    documento_->visor = visor_.get();
    visor_->Set_Window(ventana_);
    TProyeccion utm;
    utm.Create(0);
    utm.Set_Zone(static_cast<uint16_t>(('N' << 8) | 31));
    visor_->idc.SetProjection(utm);
    visor_->idc.view_width = 64;
    visor_->idc.view_height = 48;
    visor_->idc.CenterOn(geo_test::PuntoUTM(400000.0, 4700000.0), 0.5f);
  }
  void TearDown() override {
    visor_->Shutdown();
    delete documento_;
    visor_.reset();
    Set_Reloj_Vista(nullptr);
    motor_.Close(true);
    quorv_test::MotorConVentana::TearDown();
  }

  TQuorvGPSEngineInterface motor_;
  std::unique_ptr<TVisor_QuorvGPSPocket> visor_;
  TDatos_QuorvGPS_Pocket* documento_ = nullptr;
};

// In editing, the edited element is drawn with the selected point as its edit position, in mode 2
// when it is also the viewer's selected element.
TEST_F(VisorEdicion, TheEditedElementIsDrawnWithItsEditPosition) {
  TVisor_QuorvGPSPocket& v = *visor_;
  auto* editado = new ElementoAnotado(&documento_->tracks);
  ASSERT_TRUE(documento_->Add_Element(editado));
  ASSERT_TRUE(v.Owns_Element(editado));
  Buffer app(64, 48);
  struct Caso {
    int64_t punto;
    bool seleccionado_visor;
    int32_t modo;
  };
  for (Caso const& k : {Caso{3, false, 1}, Caso{TVisor_QuorvGPS_Comun::kPuntoAnyadir, true, 2}}) {
    v.estado = TVisor_QuorvGPS_Comun::kEstadoEditando;
    documento_->seleccionado = editado;
    v.seleccionado = k.seleccionado_visor ? editado : nullptr;
    v.punto_seleccionado = k.punto;
    editado->pintados.clear();
    v.RepintateI(&app.dc, nullptr, false);
    bool visto = false;
    for (ElementoAnotado::Pintado const& p : editado->pintados) {
      if (p.posicion == static_cast<double>(k.punto) && p.modo == k.modo) visto = true;
    }
    EXPECT_TRUE(visto) << k.punto;
  }
  v.estado = TVisor_QuorvGPS_Comun::kEstadoNinguno;
  documento_->seleccionado = nullptr;
  v.seleccionado = nullptr;
}

// An edited route of the document is drawn by the route's own painter with the selected waypoint
// marked: the frame differs by the waypoint chosen.
TEST_F(VisorEdicion, AnEditedRouteMarksItsSelectedWaypoint) {
  TVisor_QuorvGPSPocket& v = *visor_;
  auto* ruta = new TRuta(&documento_->rutas);
  for (int i = -1; i <= 1; ++i) {
    auto* b = new TBaliza(ruta);
    b->posicion = geo_test::PuntoUTM(400000.0 + 10.0 * i, 4700000.0 + 5.0 * i);
    ruta->Insert_Waypoint(b, -1, false);
  }
  ruta->flags |= TElementoGPS::kFlagVisible;
  documento_->rutas.Insert_Child(ruta, -1);
  ASSERT_EQ(documento_->Find_Route(ruta), ruta);
  v.estado = TVisor_QuorvGPS_Comun::kEstadoEditando;
  documento_->seleccionado = ruta;
  Buffer app(64, 48);
  v.punto_seleccionado = TVisor_QuorvGPS_Comun::kPuntoNinguno;
  v.RepintateI(&app.dc, nullptr, false);
  std::vector<uint16_t> const sin_marca = app.Pixeles();
  v.RepintateI(&app.dc, nullptr, false);
  ASSERT_EQ(app.Pixeles(), sin_marca);
  v.punto_seleccionado = 1;
  v.RepintateI(&app.dc, nullptr, false);
  EXPECT_NE(app.Pixeles(), sin_marca);
  v.estado = TVisor_QuorvGPS_Comun::kEstadoNinguno;
  documento_->seleccionado = nullptr;
}

// The dragged element or point is drawn at the stylus with its point and the edit sub-mode; an
// element the viewer does not hold is not drawn.
TEST_F(VisorEdicion, TheDraggedElementIsDrawnAtTheStylus) {
  TVisor_QuorvGPSPocket& v = *visor_;
  auto* propio = new ElementoAnotado(&documento_->tracks);
  ASSERT_TRUE(documento_->Add_Element(propio));
  ElementoAnotado ajeno;
  Buffer app(64, 48);
  struct Caso {
    ElementoAnotado* elemento;
    bool dibujado;
  };
  for (Caso const& k : {Caso{propio, true}, Caso{&ajeno, false}}) {
    k.elemento->arrastres.clear();
    v.arrastrado = k.elemento;
    v.punto_arrastrado = 2;
    v.submodo_edicion = 1;
    v.punto_lapiz = TPointIG(20, 30);
    v.RepintateI(&app.dc, nullptr, false);
    ASSERT_EQ(k.elemento->arrastres.size(), k.dibujado ? 1u : 0u);
    if (k.dibujado) {
      ElementoAnotado::Arrastre const& a = k.elemento->arrastres[0];
      EXPECT_EQ(a.x, 20);
      EXPECT_EQ(a.y, 30);
      EXPECT_EQ(a.punto, 2);
      EXPECT_EQ(a.modo, 1);
    }
  }
  v.arrastrado = nullptr;
  v.submodo_edicion = 0;
}

// A map that covers the touched ground.
class MapaBajo : public TMapa {
 public:
  explicit MapaBajo(TElementoGPS* padre) : TMapa(padre) {}
  bool Contains_Coord(TPuntoCoord const& /*punto*/, int32_t /*flags*/) override { return true; }
};

// A viewer whose ground under every pixel is the view's centre.
class VisorSuelo : public TVisor_QuorvGPSPocket {
 public:
  bool Screen_To_Ground(TPointIG const& /*pixel*/, TPuntoCoord& posicion) override {
    posicion.Set_Position_Float(1.5f, 42.5f);
    return true;
  }
};

// A map under the touch is picked unless it carries the no-pick flag.
TEST(PickingMapas, AMapWithTheNoPickFlagIsNotPicked) {
  VisorSuelo v;
  auto* documento = new TDatos_QuorvGPS_Pocket(&v.elemento);
  v.Bind_Document(documento);
  v.idc.view_width = 100;
  v.idc.view_height = 100;
  auto* mapa = new MapaBajo(&documento->maps);
  mapa->nom = "/m/bajo.imp";
  documento->maps.Loaded_Maps.Insert(mapa);
  documento->maps.Drawn_Maps.Insert(mapa);
  for (uint8_t sin_pick : {uint8_t{0}, uint8_t{1}}) {
    mapa->No_Pick = sin_pick;
    int64_t id = 0;
    TElementoGPS* tocado = v.Pick_At_Point(TPointIG(50, 50), id, true);
    EXPECT_EQ(tocado, sin_pick != 0 ? nullptr : static_cast<TElementoGPS*>(mapa)) << int{sin_pick};
  }
  v.Shutdown();
  delete documento;
}

}  // namespace
