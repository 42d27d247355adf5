/*
 * Checks the moving object that replays a recorded track: what it shows at a given clock and rate,
 * when it falls back to its own last fix, which names and icons it picks, and what it must not do
 * because it is simulated. Most tests share an eleven-point track and a document whose clock and
 * rate they set by hand, then ask for one frame at a time and compare the position with the
 * track's points. The last test fills a track on a second thread under the write lock while frames
 * are requested from it.
 */
#include "engine/navigation/datos_movil_play_track.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/elements/thread_block_elem.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/gps/envio_puntos_qtp.h"
#include "engine/tracks/vol_gps.h"
#include "tests/navigation/movil_prueba.h"

namespace {

using movil_prueba::Base;
using movil_prueba::Fix;
using movil_prueba::Linea;
using movil_prueba::Lugar;

constexpr double kLat = 41.5;
constexpr double kLon = 2.0;
constexpr double kPi = 3.14159265358979323846;

// The document's replay clock and rate as the test sets them.
class DocumentoReplay : public TDatos_QuorvGPS {
 public:
  float Replay_Rate() override { return tasa; }
  TTempsUTC Replay_Clock() override { return reloj; }
  // Takes Unix seconds, the same scale as Base(). A clock that was never set is a separate case,
  // covered by the fallback test.
  void Pon_Reloj(double segundos) { reloj.Set_Unix_Seconds(segundos); }

  float tasa = 1.0f;
  TTempsUTC reloj;
};

// One frame's answer. The starting heading and speed are values no replayed point here has, so an
// output left unwritten shows up in the checks.
struct Vista {
  bool valida = false;
  TPuntoCoord posicion;
  float rumbo = -10.0f;
  float velocidad = -1.0f;
};

// Asks for one frame, transcurrido milliseconds after the clock's moment. The rotation, camera and
// scale arguments are needed for the call but are not returned.
Vista Pide(TDatosMovilMovingMap& m, int32_t transcurrido) {
  Vista v;
  bool rota = true;
  int32_t camara = 1;
  float escala = -1.0f;
  v.valida = m.GetCoordsView(transcurrido, v.posicion, v.rumbo, rota, v.velocidad, camara, 1, escala);
  return v;
}

class Replay : public movil_prueba::Entorno {
 protected:
  // The override replaces the base class's set-up, so it has to call it before using anything from
  // it.
  void SetUp() override {
    movil_prueba::Entorno::SetUp();
    // Eleven points 10 m apart eastwards, one second apart.
    lugares = Linea(kLat, kLon, 90.0, 10.0, 11);
    ASSERT_EQ(lugares.size(), 11u);
    for (int i = 0; i < 11; ++i) {
      TPuntVol p;
      TDatosGPSActual::Fill_Track_Point(Fix(lugares[static_cast<size_t>(i)], Base() + i), p);
      track.Add_Copy(p, -1, false);
    }
  }
  // The track's own point i.
  TPuntoCoord Punto(int i) { return track.puntos[i].posicion; }
  // Allows one coordinate unit each way for rounding.
  static void Igual(TPuntoCoord const& a, TPuntoCoord const& b) {
    EXPECT_NEAR(a.lon, b.lon, 1);
    EXPECT_NEAR(a.lat, b.lat, 1);
  }

  std::vector<Lugar> lugares;
  TVolGPS track;
  DocumentoReplay doc;
};

TEST_F(Replay, PositionAtTheReplayMoment) {
  TDatosMovilMovingMapPlayTrack m(&doc, &track, 1.0f);
  EXPECT_EQ(m.tipo_fuente, 3);
  EXPECT_EQ(m.Get_Played_Track(), &track);
  EXPECT_FLOAT_EQ(m.factor_velocidad, 1.0f);

  // Paused: the clock's moment, whatever the frame's time.
  doc.tasa = 0.0f;
  doc.Pon_Reloj(Base() + 3.0);
  Vista v = Pide(m, 1000);
  ASSERT_TRUE(v.valida);
  Igual(v.posicion, Punto(3));

  // Rate 1 and one second: the next point; half a second: half way.
  doc.tasa = 1.0f;
  v = Pide(m, 1000);
  ASSERT_TRUE(v.valida);
  Igual(v.posicion, Punto(4));
  v = Pide(m, 500);
  ASSERT_TRUE(v.valida);
  // One operand is widened first, so the sum is made in double and cannot overflow an integer
  // coordinate.
  EXPECT_NEAR(v.posicion.lon, (Punto(3).lon + static_cast<double>(Punto(4).lon)) / 2.0, 1.0);
  // Heading (east, on the map's grid about 0.7 degrees off true east here) and speed (10 m/s) are the
  // track's.
  EXPECT_NEAR(v.rumbo, kPi / 2.0, 0.02);
  EXPECT_NEAR(v.velocidad, 10.0, 0.05);

  // Rewinding: 20 seconds of track per second, backwards, frame after frame.
  doc.tasa = -20.0f;
  doc.Pon_Reloj(Base() + 8.0);
  // 8 s on the clock less 20 * 0.2 s gives second 4, hence point 4.
  v = Pide(m, 200);
  ASSERT_TRUE(v.valida);
  Igual(v.posicion, Punto(4));
  int32_t anterior = INT32_MAX;
  // Each frame goes back 20 * 0.05 = 1 s, so the four clocks show seconds 7, 6, 5 and 4, each
  // further west than the one before. The INT32_MAX start lets the first one pass.
  for (double reloj : {8.0, 7.0, 6.0, 5.0}) {
    doc.Pon_Reloj(Base() + reloj);
    Vista const w = Pide(m, 50);
    ASSERT_TRUE(w.valida);
    EXPECT_LT(w.posicion.lon, anterior) << reloj;
    anterior = w.posicion.lon;
  }
}

TEST_F(Replay, TheMovingObjectAnswersWhereTheTrackDoesNot) {
  // The moving object itself shows its own last fix, far from the track.
  std::vector<Lugar> const lejos = Linea(kLat + 1.0, kLon, 0.0, 10.0, 1);
  ASSERT_EQ(lejos.size(), 1u);
  // Gives the object a position of its own, a degree north of the track, so a fallback cannot be
  // mistaken for a replayed point.
  auto propia = [&](TDatosMovilMovingMap& m) {
    m.Activate(0, nullptr);
    m.Anyade(false, Fix(lejos[0], Base() + 100.0));
  };
  TVolGPS sin_tiempos;
  for (int i = 0; i < 3; ++i) {
    TPuntVol p;
    TDatosGPSActual::Fill_Track_Point(Fix(lugares[static_cast<size_t>(i)], Base() + i), p);
    // Cleared after the fill, because the fix it was filled from carries a time.
    p.tiempo = 0.0;
    sin_tiempos.Add_Copy(p, -1, false);
  }
  TVolGPS vacio;
  struct Caso {
    char const* nombre;
    TTrackRutaBase* linea;
    double reloj;  // seconds after the track's start; negative: unset
    int32_t transcurrido;
  };
  // Each case spoils one condition and keeps the others usable. Second 3 lies inside the
  // ten-second track, so there only the named cause can stop the replay; second 30 is well past
  // its end.
  std::vector<Caso> const casos = {
      {"past the track's end", &track, 30.0, 1000},
      {"no elapsed time", &track, 3.0, 0},
      {"no track", nullptr, 3.0, 1000},
      {"a track without times", &sin_tiempos, 3.0, 1000},
      {"an empty track", &vacio, 3.0, 1000},
      {"no replay clock yet", &track, -1.0, 1000},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    TDatosMovilMovingMapPlayTrack m(&doc, c.linea, 1.0f);
    // The document is shared by all the cases, so the clock goes back to unset each time and the
    // negative case leaves it that way.
    doc.reloj = TTempsUTC();
    if (c.reloj >= 0.0) doc.Pon_Reloj(Base() + c.reloj);
    // Not active yet: the moving object has nothing to show.
    EXPECT_FALSE(Pide(m, c.transcurrido).valida);
    propia(m);
    Vista const v = Pide(m, c.transcurrido);
    ASSERT_TRUE(v.valida);
    TPuntoCoord esperado;
    esperado.Set_Grados(TPuntoGrados(lejos[0].lon, lejos[0].lat));
    Igual(v.posicion, esperado);
  }
}

TEST_F(Replay, NamesAndIcons) {
  TConfig& c = TConfig::Global();
  // The settings are global to the process, so they are kept here and put back at the end. The
  // checks in between are EXPECT, which does not return early, so the restoring lines are reached.
  DString const icono_anim(c.Nom_Bitmap_MovingMapAnim.c_str());
  DString const nick(c.GPRS_Sending_Nick.c_str());
  c.GPRS_Sending_Nick = "";
  TDatosMovilMovingMapPlayTrack m(&doc, &track, 1.0f);
  DString texto;
  m.Nom__Elemento(texto);
  EXPECT_STREQ(texto.c_str(), "Animation");
  EXPECT_STREQ(m.Display_Name().c_str(), "Sim");
  c.Nom_Bitmap_MovingMapAnim = "anim.bmp";
  EXPECT_STREQ(m.Icon_Bitmap_Name().c_str(), "anim.bmp");
  // The 3D icon should be the one a plain moving object with the same source type gives.
  TDatosMovilMovingMap base;
  base.tipo_fuente = 3;
  EXPECT_STREQ(m.Icon_3D_File().c_str(), base.Icon_3D_File().c_str());

  track.nom = "vuelta.trk";
  m.Nom__Elemento(texto);
  EXPECT_STREQ(texto.c_str(), "vuelta.trk");
  EXPECT_STREQ(m.Display_Name().c_str(), "vuelta.trk");
  // The name is settled in order: piloto when filled, then nom, then the fixed text. Here nom is
  // still set and loses.
  track.piloto = "Sunday ride";
  m.Nom__Elemento(texto);
  EXPECT_STREQ(texto.c_str(), "Sunday ride");
  EXPECT_STREQ(m.Display_Name().c_str(), "Sunday ride");
  // The track's own icon goes before the configured animation bitmap, which is still set.
  track.nombre_icono = "glider.bmp";
  EXPECT_STREQ(m.Icon_Bitmap_Name().c_str(), "glider.bmp");

  // Without a track.
  TDatosMovilMovingMapPlayTrack solo(&doc, nullptr, 1.0f);
  solo.Nom__Elemento(texto);
  EXPECT_STREQ(texto.c_str(), "Animation");
  EXPECT_STREQ(solo.Icon_Bitmap_Name().c_str(), "anim.bmp");
  EXPECT_EQ(solo.Get_Played_Track(), nullptr);
  c.Nom_Bitmap_MovingMapAnim = icono_anim.c_str();
  c.GPRS_Sending_Nick = nick.c_str();
}

// Counts the sends and always says it is time to send, so no waiting interval can explain a count
// of zero.
class EmisorDoble : public TThreadEnvioPuntosQTP {
 public:
  void Envia(void const* /*records*/, int32_t /*n*/) override { ++envios; }
  bool Is_Time_To_Send() override { return true; }
  int envios = 0;
};

TEST_F(Replay, ASimulatedObjectRecordsNothingSendsNothingAndSetsNoClock) {
  auto* emisor = new EmisorDoble();
  TThreadEnvioPuntosQTP::Set_Instance(emisor);
  // Sending, clock adjustment and a recording track are all switched on or supplied, so their
  // absence below comes from the object being simulated and not from a setting.
  TConfig::Global().GPRS_Sending_Enabled.store(true);
  ajustes.AdjustClockWithGPS_p = true;
  Publica();
  TVolGPS grabacion;
  TDatosMovilMovingMapPlayTrack m(&doc, &track, 1.0f);
  m.Activate(0, &grabacion);
  std::string const antes = Log();
  // The device clock is 21 s off the fixes.
  movil_prueba::Ahora().store(Base() + 21.0);
  for (int i = 0; i < 3; ++i) m.Anyade(false, Fix(lugares[static_cast<size_t>(i)], Base() + i, 10.0f));
  // Only the text logged since antes is searched, so earlier entries cannot affect the result.
  std::string const nuevo = Log().substr(antes.size());
  struct Fila {
    char const* regla;
    bool cumple;
  };
  std::vector<Fila> const filas = {
      {"no recording track", m.track == nullptr && grabacion.puntos.Count() == 0},
      {"no live-tracking record", emisor->envios == 0},
      {"no clock adjustment", nuevo.find("Adjusting PC Time") == std::string::npos},
  };
  for (Fila const& f : filas) EXPECT_TRUE(f.cumple) << f.regla << "\n" << nuevo;
  TConfig::Global().GPRS_Sending_Enabled.store(false);
  // The sender's count was read into filas above; the pointer is not used after this call.
  TThreadEnvioPuntosQTP::Delete_Instance();
  movil_prueba::Ahora().store(Base());
}

// The track is recorded on another thread while the viewer replays it frame after frame.
class ReplayThreads : public movil_prueba::Entorno {};

TEST_F(ReplayThreads, ATrackRecordedWhileItIsReplayed) {
  constexpr int kPuntos = 300;
  std::vector<Lugar> const l = Linea(kLat, kLon, 90.0, 10.0, kPuntos);
  ASSERT_EQ(static_cast<int>(l.size()), kPuntos);
  TVolGPS grabada;
  DocumentoReplay doc;
  TDatosMovilMovingMapPlayTrack m(&doc, &grabada, 1.0f);
  std::atomic<int> hechos{0};
  std::thread grabador([&] {
    for (int i = 0; i < kPuntos; ++i) {
      TPuntVol p;
      TDatosGPSActual::Fill_Track_Point(Fix(l[static_cast<size_t>(i)], Base() + i), p);
      {
        // The point is filled before the lock is taken, and the count is raised after it is
        // released. The replaying side therefore never sees a count larger than the points already
        // in the track.
        TThreadBlockElem bloqueo(&grabada, BlockElem_Escritura);
        grabada.Add_Copy(p, -1, true);
      }
      hechos.store(i + 1);
    }
  });
  TPuntoCoord inicio;
  inicio.Set_Grados(TPuntoGrados(l.front().lon, l.front().lat));
  TPuntoCoord fin;
  fin.Set_Grados(TPuntoGrados(l.back().lon, l.back().lat));
  int vuelta = 0;
  while (hechos.load() < kPuntos) {
    // Just behind the newest point recorded so far.
    doc.Pon_Reloj(Base() + std::max(0, hechos.load() - 2) + 0.25 * (vuelta++ % 4));
    Vista const v = Pide(m, 40);
    // The first frames may come before the track has enough points, and this object has no fix of
    // its own to show instead, so an invalid answer is accepted here.
    if (v.valida) {
      EXPECT_GE(v.posicion.lon, inicio.lon - 1);
      EXPECT_LE(v.posicion.lon, fin.lon + 1);
    }
    DString nombre;
    m.Nom__Elemento(nombre);
  }
  grabador.join();
  // Second 298 plus one second is 299, the time of the last point: the end of the track itself can
  // still be shown.
  doc.Pon_Reloj(Base() + kPuntos - 2);
  EXPECT_TRUE(Pide(m, 1000).valida);
}

}  // namespace
