/*
 * Plays a sound and starts and stops the vario through a viewer, then reads the results back from
 * the global sound thread object.
 */
#include <gtest/gtest.h>

#include "engine/facade/config.h"
#include "engine/facade/thread_pitidos.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"

namespace {

// The viewer's sound operations reach the engine's sound thread with their arguments.
TEST(ViewerSounds, PlaySoundAndTheVarioGoToTheSoundThread) {
  TThreadPitidos& s = TThreadPitidos::Global();
  TThreadPitidos::Set_Hold_For_Tests(true);
  TConfig::Global().Set_Link_Settings(TConfigComm());
  TVisor_QuorvGPSPocket visor;
  // A repeating sound goes first, so the single entry and false repeat flag below show the
  // viewer's call displaced it.
  s.Play_Wav("previo.wav", true, 0);
  visor.PlaySoundW(TStringNomFitx("C:\\s\\giro.wav"), kWavVoz);
  VectorP<TWavConTipo> cola(10, 10, true);
  s.Copy_Queue(cola);
  ASSERT_EQ(cola.Count(), 1);
  EXPECT_STREQ(cola[0].File.nom_fitx_ext(), "giro.wav");
  EXPECT_EQ(cola[0].Kind, kWavVoz);
  EXPECT_FALSE(s.Repeat());
  visor.PlayVarioStart(1.5, 2, 3);
  EXPECT_EQ(s.Vario_Rate(), 1.5);
  // Repeat was last seen false, so without this repeating alarm the final check would prove
  // nothing about PlayVarioStop.
  s.Play_Wav("alarma.wav", true, kWavAlarma);
  visor.PlayVarioStop();
  EXPECT_EQ(s.Vario_Rate(), 0.0);
  EXPECT_FALSE(s.Repeat());
  s.Clear_Queue();
  TThreadPitidos::Set_Hold_For_Tests(false);
}

}  // namespace
