// Track playback over a started engine: the commands along the state chart with a track whose times
// gpsbabel wrote, the moving-map state the panels read, tracks without times, the playback source of
// the virtual port, and a replay stepped through the moving map's fix input.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_gps_actual.h"
#include "engine/gps/rscombase.h"
#include "engine/tracks/vol_gps.h"
#include "tests/support/test_env.h"
#include "tests/viewer/destinos_prueba.h"

namespace {

using destinos_prueba::Destinos;

// Four points 111 m apart northwards, ten seconds apart, from 2026-05-01 10:00:00 UTC.
constexpr char kCsv[] =
    "lat,lon,date,time\n"
    "42.5000,1.5000,2026/05/01,10:00:00\n"
    "42.5010,1.5000,2026/05/01,10:00:10\n"
    "42.5020,1.5000,2026/05/01,10:00:20\n"
    "42.5030,1.5000,2026/05/01,10:00:30\n";

// Destinos brings up the engine and supplies doc_, visor_, movil_ and app_; this layer adds a
// timed track and short readers of the playback state. The state number is asked from the viewer
// while the three flags and the clock are read straight from the document, so a test can tell a
// wrong flag from a wrong reading of it.
class Reproduccion : public Destinos {
 protected:
  // The track gpsbabel makes from the points, read through the engine's GPX reader and loaded.
  TVolGPS* Carga_Track() {
    // The checks here are EXPECT because gtest's ASSERT macros return without a value and this
    // method returns a pointer. A missing gpsbabel therefore fails the test rather than skipping
    // it, and the remaining lines still run.
    EXPECT_TRUE(quorv_test::HavePeer("gpsbabel")) << "gpsbabel is needed (scripts/install-deps)";
    std::string const carpeta = quorv_test::NewTempSubdir("reproduccion");
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before gpsbabel opens it.
    std::ofstream(carpeta + "/in.csv") << kCsv;
    std::string const gpx = carpeta + "/track.gpx";
    // unicsv reads the rows as waypoints. The transform filter makes a track of them, and its del
    // option drops the waypoints, so the GPX holds just the track.
    std::string const orden =
        "gpsbabel -i unicsv -f '" + carpeta + "/in.csv' -x transform,trk=wpt,del -o gpx -F '" + gpx + "'";
    EXPECT_EQ(quorv_test::RunCommand(orden), 0);
    auto* track = new TVolGPS(&doc_->tracks);
    DString error;
    std::string interno = gpx;
    // Only the engine's file name takes backslashes; gpsbabel has already been given the path with
    // slashes.
    for (char& c : interno) {
      if (c == '/') c = '\\';
    }
    EXPECT_TRUE(track->Lee_XML(TStringNomFitx(interno.c_str()), error, nullptr)) << error.c_str();
    EXPECT_EQ(track->Num_Points(), 4);
    doc_->tracks.Add_Child(track, -1);
    return track;
  }
  static double Segundos(TTempsUTC const& t) { return t.Unix_Seconds(); }
  // The same instant as the first row of kCsv, so expected clocks are written as offsets from it:
  // point index 2 is at Inicio() + 20.
  static double Inicio() { return TTempsUTC(2026, 5, 1, 10, 0, 0).Unix_Seconds(); }
  int32_t Estado() { return visor_->Get_MovingMap_State(); }
  void Flags(int p, int a, int r) {
    EXPECT_EQ(doc_->replay_pausa, p);
    EXPECT_EQ(doc_->replay_adelante, a);
    EXPECT_EQ(doc_->replay_avance_rapido, r);
  }
};

TEST_F(Reproduccion, CommandsFollowTheStateChart) {
  // No track is loaded yet, so the start has to fail and leave the state at stopped, with no track
  // chosen.
  EXPECT_FALSE(visor_->Start_Playback());
  EXPECT_EQ(Estado(), 3);
  EXPECT_EQ(doc_->track_replay, nullptr);
  TVolGPS* track = Carga_Track();
  ASSERT_NE(track, nullptr);
  struct Paso {
    char const* nombre;
    std::function<void()> orden;
    int32_t estado;
    int pausa, adelante, rapido;
    // Zero means that the row checks neither the clock nor the track, as before the first start.
    double reloj;
  };
  // The rows form one sequence on the same viewer: each begins where the previous one ended, so
  // they can't be reordered or run singly. Pausing takes effect only from state 1 here; while
  // stopped, already paused or fast it changes nothing.
  std::vector<Paso> const pasos = {
      {"707 while stopped", [&] { visor_->Pause_Playback(); }, 3, 0, 0, 0, 0.0},
      {"706", [&] { EXPECT_TRUE(visor_->Start_Playback()); }, 1, 0, 0, 0, Inicio()},
      {"707 while playing", [&] { visor_->Pause_Playback(); }, 2, 1, 0, 0, Inicio()},
      {"707 while paused", [&] { visor_->Pause_Playback(); }, 2, 1, 0, 0, Inicio()},
      {"the clock moves on while paused, the redraw stops",
       [&] {
         // The clock is pushed 12 s by hand so that the next row can tell resuming from
         // restarting: a restart would show Inicio() again. The redraw is switched off too, and
         // since state 5 can't be read without it, it has to be on again by the time the fast row
         // is checked.
         doc_->reloj_replay += 12.0;
         visor_->redibujo_continuo = false;
       },
       2, 1, 0, 0, Inicio() + 12.0},
      {"714 resumes from the paused time", [&] { visor_->Play_Normal_Speed(); }, 4, 0, 1, 0, Inicio() + 12.0},
      {"715", [&] { visor_->Play_Fast(); }, 5, 0, 0, 1, Inicio() + 12.0},
      {"707 while fast", [&] { visor_->Pause_Playback(); }, 5, 0, 0, 1, Inicio() + 12.0},
      {"714 while playing", [&] { visor_->Play_Normal_Speed(); }, 4, 0, 1, 0, Inicio() + 12.0},
  };
  for (Paso const& p : pasos) {
    SCOPED_TRACE(p.nombre);
    p.orden();
    EXPECT_EQ(Estado(), p.estado);
    Flags(p.pausa, p.adelante, p.rapido);
    if (p.reloj > 0.0) {
      EXPECT_EQ(doc_->track_replay, track);
      EXPECT_DOUBLE_EQ(Segundos(doc_->reloj_replay), p.reloj);
    }
  }
  EXPECT_EQ(visor_->conductor_vista, doc_->flota.Get_Current_Mobile());
  EXPECT_GE(visor_->continuos, 2);
  doc_->flota.Follow_Route(nullptr, false);
  // A target is set just before the stop because Stop_Playback has to clear it along with the
  // flags, the track and the replay source.
  movil_->Set_Target(doc_->flota.Get_Last_Historic());
  visor_->Stop_Playback();
  EXPECT_EQ(Estado(), 3);
  Flags(0, 0, 0);
  EXPECT_EQ(doc_->track_replay, nullptr);
  EXPECT_EQ(doc_->flota.fuente_replay, -1);
  EXPECT_EQ(movil_->objetivo, nullptr);
}

// Slot 29 by the live source, continuous redraw, a 3D transition and the flags.
TEST_F(Reproduccion, MovingMapStateTable) {
  TVolGPS* track = Carga_Track();
  ASSERT_NE(track, nullptr);
  struct Caso {
    char const* nombre;
    bool fuente;
    bool continuo;
    float transicion;
    int pausa, adelante, rapido;
    int32_t estado;
  };
  // The rows fix the precedence. Without a live source the state is 3 whatever the flags say; then
  // a transition gives 0, even over fast. Pause reads 2 with or without redraw, while fast without
  // redraw falls back to 3.
  for (Caso const& k : {Caso{"no live source, paused", false, true, 0.0f, 1, 0, 0, 3},
                        Caso{"no live source, fast", false, true, 0.0f, 0, 0, 1, 3},
                        Caso{"a 3D transition", true, true, 1.0f, 0, 0, 1, 0},
                        Caso{"a transition too slow to count", true, true, 0.00005f, 0, 0, 0, 1},
                        Caso{"fast", true, true, 0.0f, 0, 0, 1, 5},
                        Caso{"forward", true, true, 0.0f, 0, 1, 0, 4},
                        Caso{"playing", true, true, 0.0f, 0, 0, 0, 1},
                        Caso{"paused", true, true, 0.0f, 1, 0, 0, 2},
                        Caso{"paused, no continuous redraw", true, false, 0.0f, 1, 0, 0, 2},
                        Caso{"fast, no continuous redraw", true, false, 0.0f, 0, 0, 1, 3}}) {
    SCOPED_TRACE(k.nombre);
    if (k.fuente) {
      // Starting puts the viewer into a playing state of its own, so the row's redraw, transition
      // and flags are written after it.
      ASSERT_TRUE(visor_->Start_Playback());
    } else {
      doc_->flota.Reset_Selection();
    }
    visor_->redibujo_continuo = k.continuo;
    visor_->transicionador.velocidad = k.transicion;
    doc_->replay_pausa = static_cast<uint8_t>(k.pausa);
    doc_->replay_adelante = static_cast<uint8_t>(k.adelante);
    doc_->replay_avance_rapido = static_cast<uint8_t>(k.rapido);
    EXPECT_EQ(Estado(), k.estado);
  }
  visor_->transicionador.velocidad = 0.0f;
}

TEST_F(Reproduccion, TracksWithoutTimesAndPlayingFromAPoint) {
  auto* sin_tiempos = new TVolGPS(&doc_->tracks);
  for (int i = 0; i < 3; ++i) {
    TPuntVol p;
    p.posicion = geo_test::Punto(1.5, 42.5 + 0.001 * i);
    sin_tiempos->Add_Copy(p, -1, false);
  }
  // As a read ends: the statistics tell that the points carry no times.
  sin_tiempos->Recalculate_Stats();
  ASSERT_TRUE(sin_tiempos->Has_No_Times());
  doc_->tracks.Add_Child(sin_tiempos, -1);
  std::vector<int32_t> cierres;
  // The lambda captures nothing, so the vector reaches it through the user pointer set below.
  visor_->callback_close_page = [](void* u, int32_t pagina) {
    static_cast<std::vector<int32_t>*>(u)->push_back(pagina);
  };
  visor_->callback_close_page_user = &cierres;
  visor_->Play_Track(sin_tiempos);
  visor_->Play_Track_From_Point(sin_tiempos, 1);
  // One box for each refused command. The text is compared with the language table's entry, so the
  // check holds in whichever language is loaded.
  ASSERT_EQ(app_.cajas.size(), 2u);
  for (auto const& c : app_.cajas) {
    EXPECT_EQ(c.texto, TIdiomaDefGPS::Texto('R', 233).c_str());
    EXPECT_EQ(c.flags, 16u);
  }
  EXPECT_EQ(doc_->track_replay, nullptr);
  EXPECT_TRUE(cierres.empty());
  EXPECT_EQ(Estado(), 3);

  TVolGPS* track = Carga_Track();
  ASSERT_NE(track, nullptr);
  // The index counts from zero: 2 is the third point, at 10:00:20.
  visor_->Play_Track_From_Point(track, 2);
  EXPECT_EQ(doc_->track_replay, track);
  EXPECT_DOUBLE_EQ(Segundos(doc_->reloj_replay), Inicio() + 20.0);
  EXPECT_EQ(Estado(), 1);
  EXPECT_TRUE(cierres.empty());
  // Playing the whole track while it already plays rewinds the clock to the first point. It also
  // asks for page -1 to be closed, which starting from a point does not.
  visor_->Play_Track(track);
  EXPECT_DOUBLE_EQ(Segundos(doc_->reloj_replay), Inicio());
  EXPECT_EQ(cierres, std::vector<int32_t>{-1});
  EXPECT_EQ(app_.cajas.size(), 2u);
}

// With the virtual port as the first port and the fleet not live, the document starts that source.
TEST_F(Reproduccion, TheVirtualPortIsStartedAsTheSource) {
  TVolGPS* track = Carga_Track();
  ASSERT_NE(track, nullptr);
  TConfig& c = TConfig::Global();
  // The configuration is global and outlives this test, so the port is kept here and put back at
  // the end.
  TConfigPuerto const antes = c.Puertos.Get_Port(0);
  TConfigPuerto e = antes;
  e.Port_Id = kPuertoVirtual;
  c.Puertos.Set_Port(0, e);
  // Checked before the start, so that the source found afterwards can only come from
  // Start_Playback.
  EXPECT_FALSE(doc_->flota.Has_Source(0));
  ASSERT_TRUE(visor_->Start_Playback());
  EXPECT_TRUE(doc_->flota.Has_Source(0));
  // The source is stopped while the virtual port is still configured, before the old setting
  // returns.
  doc_->flota.Stop_Source(-1);
  c.Puertos.Set_Port(0, antes);
}

// A replay stepped at the play rate hands its fixes to the moving map: the followed mobile moves
// along the track by its times.
TEST_F(Reproduccion, AReplayMovesTheFollowedMobileAlongTheTrack) {
  TVolGPS* track = Carga_Track();
  ASSERT_NE(track, nullptr);
  ASSERT_TRUE(visor_->Start_Playback());
  auto* replay = dynamic_cast<TDatosMovilMovingMap*>(visor_->conductor_vista);
  ASSERT_NE(replay, nullptr);
  EXPECT_EQ(replay->tipo_fuente, 3);
  // The rate is read rather than assumed: every expectation below scales with it, and it need only
  // be positive.
  double const tasa = doc_->Replay_Rate();
  ASSERT_GT(tasa, 0.0);
  for (int paso = 1; paso <= 4; ++paso) {
    SCOPED_TRACE(paso);
    // Both flags are cleared on each turn, so a true listo comes from this step and not from an
    // earlier one.
    bool cambiado = false;
    bool listo = false;
    TDatosGPSActual fix;
    ASSERT_TRUE(doc_->Replay_Step(replay, 5000, cambiado, fix, listo));
    ASSERT_TRUE(listo);
    visor_->Nuevo_Punto_Moving_Map(replay, true, fix, true);
    // Each step passes 5000 ms, scaled by the rate. At a rate of 1 the steps reach 5, 10, 15 and
    // 20 s, so the latitudes are 42.5005, 42.5010, 42.5015 and 42.5020. At a higher rate the clock
    // may pass the last point's 30 s; the expected latitude then stays at 42.503 while the clock
    // is still expected to run on.
    double const t = 5.0 * paso * tasa;
    EXPECT_NEAR(Segundos(doc_->reloj_replay), Inicio() + t, 1e-3);
    TPuntoCoord p;
    replay->Current_Position(p, 0, false, false);
    double lon = 0.0;
    double lat = 0.0;
    p.Get_Position(lon, lat);
    // 0.001 degrees every 10 s.
    EXPECT_NEAR(lat, 42.5 + 0.0001 * std::min(t, 30.0), 2e-6);
    // The track runs due north, so the longitude must not drift; 2e-6 degrees is roughly 0.2 m on
    // the ground.
    EXPECT_NEAR(lon, 1.5, 2e-6);
  }
}

}  // namespace
