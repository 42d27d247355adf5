// A whole frame of the Andorra sample map with a track and waypoints, compared pixel for pixel with
// the frame recorded by this build (QUORV_REGENERA_DORADAS=1 records it again, in a commit of its own,
// when the drawing changes on purpose): a change in the order of the layers or in the handing of the
// application's buffer shows as a different picture.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/geo/proyeccion.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/imagen_ig.h"
#include "engine/graphics/zoom_scrolls.h"
#include "engine/maps/mapa.h"
#include "engine/tracks/vol_gps.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "tests/facade/arranque_motor.h"
#include "tests/support/mapa_ficheros.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"
#include "tests/viewer/carreteras_andorra.h"
#include "tests/geo/vista_plano.h"

namespace {

constexpr int kAncho = 160;
constexpr int kAlto = 120;
std::string const kDorada = std::string(QUORV_FIXTURES_DIR) + "/viewer/visor_andorra.ppm";

uint32_t Tick_Fijo() { return 5000; }

class VisorAndorra : public quorv_test::MotorConVentana {
 protected:
  void SetUp() override {
    quorv_test::MotorConVentana::SetUp();
    DString error;
    ASSERT_TRUE(quorv_test::Start_Engine(motor_, ventana_, error)) << error.c_str();
    Set_Reloj_Vista(&Tick_Fijo);
    visor_ = std::make_unique<TVisor_QuorvGPSPocket>();
    documento_ = new TDatos_QuorvGPS_Pocket(&visor_->elemento);
    visor_->Bind_Document(documento_);
    documento_->visor = visor_.get();
  }
  void TearDown() override {
    visor_->Shutdown();
    delete documento_;
    visor_.reset();
    Set_Reloj_Vista(nullptr);
    motor_.Close(true);
    quorv_test::MotorConVentana::TearDown();
  }
  // The sample map's vector data over a grey image of the country (UTM 31, 100 m a pixel).
  void Carga_Mapa() {
    TMapa* mapa = nullptr;
    ASSERT_NO_FATAL_FAILURE(
        carreteras_andorra::Carga_Mapa(documento_->maps, quorv_test::NewTempSubdir("visor_andorra"), mapa));
    visor_->idc.SetProjection(mapa->Projection);
  }

  TQuorvGPSEngineInterface motor_;
  std::unique_ptr<TVisor_QuorvGPSPocket> visor_;
  TDatos_QuorvGPS_Pocket* documento_ = nullptr;
};

TEST_F(VisorAndorra, FrameOfTheSampleMapWithATrackAndWaypointsIsTheRecordedOne) {
  TVisor_QuorvGPSPocket& v = *visor_;
  Carga_Mapa();
  // Andorra la Vella, 5 m a pixel.
  v.idc.view_width = kAncho;
  v.idc.view_height = kAlto;
  v.idc.CenterOn(geo_test::PuntoUTM(377500.0, 4706500.0), 0.2f);
  auto* track = new TVolGPS(&documento_->tracks);
  ASSERT_TRUE(documento_->Add_Element(track));
  track->flags |= TElementoGPS::kFlagVisible;
  for (int i = 0; i < 60; ++i) track->puntos.New_Item().posicion = geo_test::PuntoUTM(377200.0 + 10.0 * i, 4706350.0 + 4.0 * i);
  track->Rebuild_Extent();
  auto* fichero = new TBalizas(&documento_->balizas);
  ASSERT_TRUE(documento_->Add_Element(fichero));
  fichero->flags |= TElementoGPS::kFlagVisible;
  for (int i = 0; i < 4; ++i) {
    TBaliza* b = fichero->New_Waypoint();
    b->posicion = geo_test::PuntoUTM(377250.0 + 150.0 * i, 4706600.0 - 50.0 * i);
    b->flags |= TElementoGPS::kFlagVisible;
  }

  TImagenIG imagen;
  // Rows from the top, as the picture is written.
  ASSERT_TRUE(imagen.CreaCompatibleSiCambia(kAncho, -kAlto, 16, 0));
  IDC app;
  app.view_width = kAncho;
  app.view_height = kAlto;
  app.BeginPaint(imagen);
  v.RepintateI(&app, nullptr, false);
  // A frame that does not hand the buffer back would leave the second paint elsewhere.
  v.RepintateI(&app, nullptr, false);

  std::string ppm = "P6\n" + std::to_string(kAncho) + " " + std::to_string(kAlto) + "\n255\n";
  auto const* px = static_cast<uint16_t const*>(imagen.GetBits());
  int const paso = kAncho + (kAncho & 1);
  for (int y = 0; y < kAlto; ++y) {
    for (int x = 0; x < kAncho; ++x) {
      TColorIG c;
      c.Lee16bits_565(px[y * paso + x]);
      ppm += static_cast<char>(c.Red());
      ppm += static_cast<char>(c.Green());
      ppm += static_cast<char>(c.Blue());
    }
  }
  app.Cerrar();
  if (std::getenv("QUORV_REGENERA_DORADAS") != nullptr) {
    ASSERT_TRUE(quorv_test::WriteFileBytes(kDorada, ppm));
  }
  std::string const dorada = quorv_test::ReadFileBytes(kDorada);
  ASSERT_EQ(dorada.size(), ppm.size()) << kDorada;
  size_t distintos = 0;
  for (size_t i = 0; i < ppm.size(); ++i) distintos += ppm[i] != dorada[i];
  EXPECT_EQ(distintos, 0u);
}

}  // namespace
