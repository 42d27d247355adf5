// The device document's view operations, answered through the viewer that shows it.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/elements/campos.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/maps/mapa.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "tests/maps/mapa_fixture.h"

namespace {

using mapa_test::Texto;

uint32_t Gris(int, int) { return 0x808080; }

class DocumentoConVisor : public mapa_test::MapaTest {
 protected:
  void SetUp() override {
    mapa_test::MapaTest::SetUp();
    documento = new TDatos_QuorvGPS_Pocket(&visor.elemento);
    visor.Bind_Document(documento);
    documento->visor = &visor;
  }
  void TearDown() override {
    delete documento;
    mapa_test::MapaTest::TearDown();
  }
  // A loaded UTM map of `paso` metres per pixel; the view takes its projection.
  TMapa* Carga_Mapa(double paso) {
    auto* m = new TMapa(&documento->maps);
    if (!Lee_Mapa(*m, "vista", 20, 20, 400000.0, 4700000.0, paso, Gris)) {
      delete m;
      return nullptr;
    }
    DString error;
    bool falta = true;
    if (!documento->maps.Add_Map(m, 1, error, &falta, nullptr, nullptr)) {
      ADD_FAILURE() << Texto(error);
      delete m;
      return nullptr;
    }
    visor.idc.SetProjection(m->Projection);
    return m;
  }
  std::string Campo(TEnumCampo campo) {
    TValCampo valor;
    EXPECT_TRUE(documento->Retorna_Val_Campo_Global(campo, valor));
    return valor.texto.c_str();
  }

  TVisor_QuorvGPSPocket visor;
  TDatos_QuorvGPS_Pocket* documento = nullptr;
};

// Scale ratio and metres per pixel: nothing while the view has nothing to show, else from the zoom
// and the primary map's own scale.
TEST_F(DocumentoConVisor, ViewScalesFromTheZoomAndThePrimaryMap) {
  // No projection, no map, no live fleet.
  EXPECT_TRUE(visor.Is_View_Empty());
  EXPECT_EQ(documento->Get_View_Scale(), 0.0);
  EXPECT_EQ(documento->GetEscalaMPix(), 0.0);
  EXPECT_EQ(Campo(1502), "0%");

  // 2 m per pixel: the map shows 0.5 pixels per metre at its own scale.
  TMapa* mapa = Carga_Mapa(2.0);
  ASSERT_NE(mapa, nullptr);
  ASSERT_FALSE(visor.Is_View_Empty());
  ASSERT_NEAR(documento->maps.Primary_Map_Scale(), 0.5, 1e-9);
  struct Caso {
    float zoom_scale;
    float zoom_factor;
    double escala;
    double m_pixel;
  };
  Caso const casos[] = {
      {0.5f, 1.0f, 1.0, 2.0},
      {1.0f, 4.0f, 2.0, 0.5},
      {0.25f, 0.5f, 0.5, 4.0},
      // The product at or below 1e-5 is answered as it stands.
      {0.5f, 1e-5f, 1.0, 5e-6},
  };
  for (Caso const& c : casos) {
    visor.idc.zoom_scale = c.zoom_scale;
    visor.idc.zoom_factor = c.zoom_factor;
    EXPECT_NEAR(documento->Get_View_Scale(), c.escala, 1e-6) << c.zoom_scale;
    EXPECT_NEAR(documento->GetEscalaMPix(), c.m_pixel, c.m_pixel * 1e-5) << c.zoom_factor;
  }
  visor.idc.zoom_scale = 1.0f;
  EXPECT_EQ(Campo(1502), "200%");

  // Without a projection the view is empty again, whatever is loaded.
  documento->maps.Vacia();
  EXPECT_TRUE(visor.Is_View_Empty());
}

// A live fleet gives the view something to show without a map.
TEST_F(DocumentoConVisor, ALiveFleetFillsTheViewWithoutAMap) {
  TMapa* mapa = Carga_Mapa(1.0);
  ASSERT_NE(mapa, nullptr);
  documento->maps.Vacia();
  EXPECT_TRUE(visor.Is_View_Empty());
  TDatosMovilMovingMap* propio = documento->flota.Ensure_Own_Mobile();
  ASSERT_NE(propio, nullptr);
  propio->activo = true;
  EXPECT_FALSE(visor.Is_View_Empty());
  propio->activo = false;
  EXPECT_TRUE(visor.Is_View_Empty());
}

// Both invalidations ask the viewer's context for one asynchronous repaint, which reaches the
// application's repaint callback.
TEST_F(DocumentoConVisor, InvalidationsRepaintThroughTheViewer) {
  struct Cuenta {
    int asincronas = 0;
    int inmediatas = 0;
  } cuenta;
  visor.idc.SetRepaintCallback(
      [](void* u, bool ahora) {
        auto* c = static_cast<Cuenta*>(u);
        ++(ahora ? c->inmediatas : c->asincronas);
      },
      &cuenta);
  documento->Invalidate();
  documento->Invalidate2();
  EXPECT_EQ(cuenta.asincronas, 2);
  EXPECT_EQ(cuenta.inmediatas, 0);
  // A document without a viewer repaints nothing.
  documento->visor = nullptr;
  documento->Invalidate();
  EXPECT_EQ(cuenta.asincronas, 2);
  EXPECT_EQ(documento->Get_View_Scale(), 1.0);
}

}  // namespace
