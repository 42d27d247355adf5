// The proximity alarm of the moving map: a document double answers the alarm waypoint, the viewer
// shows, plays, saves and forgets it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/elements/contenedor.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/thread_pitidos.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "tests/geo/entorno_geo.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

// Answers the waypoint the test puts, counting the questions.
class Documento : public TDatos_QuorvGPS_Pocket {
 public:
  using TDatos_QuorvGPS_Pocket::TDatos_QuorvGPS_Pocket;
  // The position and the other arguments are ignored, so the test alone decides what is near. The
  // distance goes with the answer: 10 with a waypoint, -1 with none.
  TBaliza* Find_Proximity_Waypoint(TPuntoCoord const&, float, int32_t, double& distancia) override {
    ++preguntas;
    distancia = respuesta != nullptr ? 10.0 : -1.0;
    return respuesta;
  }
  // Borrowed from the fixture, never deleted here; null stands for no waypoint in range.
  TBaliza* respuesta = nullptr;
  int preguntas = 0;
};

// One recorded call to Open_Attachment. The container is borrowed and serves only to be compared
// by address.
struct Adjunto {
  TContenedor* contenedor;
  int32_t indice;
};

// Opening and closing are recorded instead of carried out, so a test can count them and see which
// attachment index the viewer chose.
class Visor : public TVisor_QuorvGPSPocket {
 public:
  bool Open_Attachment(TContenedor* c, int32_t, int32_t indice) override {
    adjuntos.push_back({c, indice});
    return true;
  }
  void Close_Photo() override { ++cierres; }
  std::vector<Adjunto> adjuntos;
  int cierres = 0;
};

class Alarma : public geo_test::ConDatums {
 protected:
  // The hold comes before any alarm can fire, because Cola() reads the sounds back from the queue
  // after the check; clearing it drops what an earlier test left.
  void SetUp() override {
    geo_test::ConDatums::SetUp();
    TThreadPitidos::Set_Hold_For_Tests(true);
    TThreadPitidos::Global().Clear_Queue();
    // The fixture owns the document. The viewer and the document point at each other, so both
    // links are set here.
    documento_ = new Documento(&visor_.elemento);
    visor_.Bind_Document(documento_);
    documento_->visor = &visor_;
    // A camera of 50 km/h.
    radar_.nom = "Radar A-1";
    // The limit is kept in tens of km/h in the bits from kBitVelocidad up: 5 reads back as
    // Velocidad() == 5 and is shown as "50km/h".
    radar_.pantalla |= 5u << TBaliza::kBitVelocidad;
    // Only this waypoint gets a container; sin_adjuntos_ stays without one, which is what sends it
    // down the sound file path.
    radar_.CreateContenedor();
    sin_adjuntos_.nom = "Fuente";
    sin_adjuntos_.posicion.Set_Grados(TPuntoGrados(1.53, 42.52));
    TConfig& c = TConfig::Global();
    c.SpeedAlertRadar = 5.0f;
  }
  void TearDown() override {
    TConfig& c = TConfig::Global();
    // The configuration is global to the process, so each value a test changes is put back before
    // the next one runs.
    c.SpeedAlertRadar = -1.0f;
    c.SaveNearWaypoints = false;
    c.Waypoint_Alarm = false;
    c.Nombre_Fitx_Alarma = "";
    TThreadPitidos::Global().Clear_Queue();
    TThreadPitidos::Set_Hold_For_Tests(false);
    // The viewer still points at the document, so it shuts down before the document is deleted.
    visor_.Shutdown();
    delete documento_;
    geo_test::ConDatums::TearDown();
  }
  // Names of the queued sounds, with extension but without directory, so they compare directly
  // with the names in the cases.
  std::vector<std::string> Cola() {
    VectorP<TWavConTipo> cola(10, 10, true);
    TThreadPitidos::Global().Copy_Queue(cola);
    std::vector<std::string> nombres;
    for (int32_t i = 0; i < cola.Count(); ++i) nombres.push_back(cola[i].File.nom_fitx_ext());
    return nombres;
  }

  Visor visor_;
  Documento* documento_ = nullptr;
  TDatosMovilMovingMap movil_;
  // Left at its default: the document double never looks at it.
  TPuntoCoord aqui_;
  TBaliza radar_;
  TBaliza sin_adjuntos_;
};

TEST_F(Alarma, TheSameAnswerFiresOnceAndTheSpeedDecidesTheSound) {
  struct Caso {
    float velocidad;
    int32_t indice;
  };
  // 12 m/s is 43.2 km/h, within 50 with a margin of 5; 14 m/s is 50.4 km/h.
  Caso const casos[] = {{12.0f, TVisor_QuorvGPS_Comun::kAdjuntosSinSonido},
                        {14.0f, TVisor_QuorvGPS_Comun::kAdjuntosTodos}};
  for (Caso const& caso : casos) {
    visor_.adjuntos.clear();
    // An alarm fires only when the answer differs from the last waypoint; without this reset the
    // second case would open nothing.
    visor_.ultima_baliza_alarma = nullptr;
    movil_.velocidad = caso.velocidad;
    documento_->respuesta = &radar_;
    visor_.Check_Near_Alarm(aqui_, &movil_);
    // The repeated answer must add no second attachment.
    visor_.Check_Near_Alarm(aqui_, &movil_);
    ASSERT_EQ(visor_.adjuntos.size(), 1u) << caso.velocidad;
    EXPECT_EQ(visor_.adjuntos[0].contenedor, radar_.contenedor);
    EXPECT_EQ(visor_.adjuntos[0].indice, caso.indice) << caso.velocidad;
    EXPECT_STREQ(visor_.texto_alarma.c_str(), "50km/h \r\nRadar A-1");
    EXPECT_EQ(visor_.ultima_baliza_alarma, &radar_);
  }
  // A negative margin always sounds.
  TConfig::Global().SpeedAlertRadar = -1.0f;
  visor_.adjuntos.clear();
  visor_.ultima_baliza_alarma = nullptr;
  // 3.6 km/h, far below the limit, so only the negative margin can explain the sound.
  movil_.velocidad = 1.0f;
  visor_.Check_Near_Alarm(aqui_, &movil_);
  ASSERT_EQ(visor_.adjuntos.size(), 1u);
  EXPECT_EQ(visor_.adjuntos[0].indice, TVisor_QuorvGPS_Comun::kAdjuntosTodos);
  // Leaving the zone closes the photo and forgets the waypoint.
  documento_->respuesta = nullptr;
  visor_.Check_Near_Alarm(aqui_, &movil_);
  EXPECT_EQ(visor_.cierres, 1);
  EXPECT_EQ(visor_.ultima_baliza_alarma, nullptr);
  visor_.Check_Near_Alarm(aqui_, &movil_);
  // The waypoint was already forgotten, so a second empty answer closes nothing more.
  EXPECT_EQ(visor_.cierres, 1);
  // A waypoint without limit: its name alone.
  documento_->respuesta = &sin_adjuntos_;
  visor_.Check_Near_Alarm(aqui_, &movil_);
  EXPECT_STREQ(visor_.texto_alarma.c_str(), "Fuente");
}

TEST_F(Alarma, WithoutAttachmentsOnlyAWavFileSounds) {
  std::string const dir = quorv_test::NewTempSubdir("alarma");
  // Four bytes are enough, since only the names and the existence of the files matter here.
  for (char const* f : {"pito.wav", "PITO2.WAV", "pito.ogg"}) {
    ASSERT_TRUE(quorv_test::WriteFileBytes(dir + "/" + f, "RIFF"));
  }
  struct Caso {
    bool alarma;
    char const* fichero;
    bool suena;
  };
  Caso const casos[] = {{true, "pito.wav", true},    {true, "PITO2.WAV", true}, {true, "pito.ogg", false},
                        {true, "falta.wav", false},  {false, "pito.wav", false}, {true, "", false}};
  TConfig& c = TConfig::Global();
  for (Caso const& caso : casos) {
    TThreadPitidos::Global().Clear_Queue();
    visor_.ultima_baliza_alarma = nullptr;
    c.Waypoint_Alarm = caso.alarma;
    // An empty name stays empty instead of turning into the path of the directory.
    std::string const nombre = caso.fichero[0] != 0 ? quorv_test::Nombre(dir + "/" + caso.fichero).c_str() : "";
    c.Nombre_Fitx_Alarma = nombre.c_str();
    documento_->respuesta = &sin_adjuntos_;
    visor_.Check_Near_Alarm(aqui_, &movil_);
    std::vector<std::string> const cola = Cola();
    if (caso.suena) {
      ASSERT_EQ(cola.size(), 1u) << caso.fichero;
      EXPECT_EQ(cola[0], caso.fichero);
    } else {
      EXPECT_TRUE(cola.empty()) << caso.fichero;
    }
    // Never cleared in the loop, so it covers the cases run so far as well.
    EXPECT_TRUE(visor_.adjuntos.empty());
  }
}

TEST_F(Alarma, TheCurrentAlarmWaypointIsKeptInItsFile) {
  TConfig::Global().SaveNearWaypoints = true;
  TStringNomFitx const fichero = TVisor_QuorvGPS_Comun::Current_Alarm_File();
  EXPECT_STREQ(fichero.nom_fitx_ext(), "TARVIK_WPT_ACTUAL.wpt");
  TPuntoGrados g(1.52, 42.51);
  radar_.posicion.Set_Grados(g);
  documento_->respuesta = &radar_;
  visor_.Check_Near_Alarm(aqui_, &movil_);
  ASSERT_TRUE(fichero.Verifica_Existencia_Archivo());
  {
    TBalizas leidas;
    DString error;
    ASSERT_TRUE(leidas.Lee(fichero, error, nullptr)) << error.c_str();
    ASSERT_EQ(leidas.Numero(), 1);
    EXPECT_STREQ(leidas.Waypoint(0).nom.c_str(), "Radar A-1");
    // The speed limit survives the trip through the file, still in tens.
    EXPECT_EQ(leidas.Waypoint(0).Velocidad(), 5u);
    EXPECT_LT(leidas.Waypoint(0).posicion.Distance(radar_.posicion, 1), 1.0);
  }
  // Attachments are still shown while the file is kept.
  EXPECT_EQ(visor_.adjuntos.size(), 1u);
  // A waypoint without attachments is only remembered: no text, no sound.
  TConfig::Global().Waypoint_Alarm = true;
  documento_->respuesta = &sin_adjuntos_;
  // A marker text: it stays only if the check leaves the alarm text alone.
  visor_.texto_alarma = "antes";
  visor_.Check_Near_Alarm(aqui_, &movil_);
  EXPECT_EQ(visor_.ultima_baliza_alarma, &sin_adjuntos_);
  EXPECT_STREQ(visor_.texto_alarma.c_str(), "antes");
  {
    TBalizas leidas;
    DString error;
    ASSERT_TRUE(leidas.Lee(fichero, error, nullptr)) << error.c_str();
    // Still one waypoint: the new one replaces the radar in the file instead of being added to it.
    ASSERT_EQ(leidas.Numero(), 1);
    EXPECT_STREQ(leidas.Waypoint(0).nom.c_str(), "Fuente");
  }
  // No alarm left: the file goes.
  documento_->respuesta = nullptr;
  visor_.Check_Near_Alarm(aqui_, &movil_);
  EXPECT_FALSE(fichero.Verifica_Existencia_Archivo());
}

}  // namespace
