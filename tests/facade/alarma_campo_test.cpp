/*
 * These tests follow a field alarm from its threshold rule, through its stored text and its
 * editable properties, to the fleet that checks it against live values. Thresholds are kept in the
 * base unit, so edits and checked values given in the user's unit are converted on the way in. The
 * unit settings and the sound hook are global and outlive a test: each test that sets them also
 * clears them at its end. Sounds are caught by the hook as file names, and their number tells how
 * often an alarm sounded.
 */
#include "engine/facade/alarma_campo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/configuracion.h"
#include "engine/base/unidades.h"
#include "engine/base/var_config.h"
#include "engine/elements/campo_registrado.h"
#include "engine/facade/control_flota.h"
#include "engine/facade/thread_pitidos.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "tests/support/test_env.h"

namespace {

constexpr TEnumCampo kVelocidad = 21;  // a speed: magnitude 3

// The comparison is strict, so 120 does not fire an upper limit of 120, and a threshold that is
// switched off is ignored whatever its value. With upper 5 and lower 10, the value 7 fires on both
// sides, 0 on the lower and 20 on the upper.
TEST(AlarmaCampo, FiresAboveOrBelowTheEnabledThresholds) {
  struct Caso {
    bool sup_on;
    double sup;
    bool inf_on;
    double inf;
    double valor;
    bool dispara;
  };
  for (Caso c : {Caso{true, 120, false, 0, 121, true}, Caso{true, 120, false, 0, 119, false},
                 Caso{true, 120, false, 0, -5, false}, Caso{true, 120, false, 0, 120, false},
                 Caso{false, 120, true, 10, 9.5, true}, Caso{false, 120, true, 10, 200, false},
                 // Lower above upper: every value fires.
                 Caso{true, 5, true, 10, 0, true}, Caso{true, 5, true, 10, 7, true}, Caso{true, 5, true, 10, 20, true},
                 Caso{false, 5, false, 10, 7, false}}) {
    TAlarmaCampo a("Alarms");
    a.superior_activo = c.sup_on;
    a.superior = c.sup;
    a.inferior_activo = c.inf_on;
    a.inferior = c.inf;
    EXPECT_EQ(a.Fires(c.valor), c.dispara) << c.sup << " " << c.inf << " " << c.valor;
  }
  TAlarmaCampo a("Alarms");
  a.superior_activo = true;
  a.superior = 120;
  // Only enabled thresholds narrow the range. With the upper limit alone, 0 to 200 becomes 0 to
  // 120; with the lower one added, -3 to 100 becomes 10 to 100, since 100 already lies under 120.
  double bajo = 0, alto = 200;
  a.Clamp(bajo, alto);
  EXPECT_EQ(bajo, 0);
  EXPECT_EQ(alto, 120);
  a.inferior_activo = true;
  a.inferior = 10;
  bajo = -3;
  alto = 100;
  a.Clamp(bajo, alto);
  EXPECT_EQ(bajo, 10);
  EXPECT_EQ(alto, 100);
}

TEST(AlarmaCampo, StoredFormReadsBackAndAnIniReaderSeesIt) {
  // The store's file lies in the program folder.
  std::string const dir = quorv_test::TempDir();
  std::string const ini = dir + "/alarmas.ini";
  // A file left by an earlier run would otherwise supply stored values.
  std::remove(ini.c_str());
  {
    TConfiguracion almacen("alarmas.ini", TConfiguracion::kModoIni);
    almacen.Init();
    TAlarmaCampo a("Alarms");
    a.campo = kVelocidad;
    a.superior_activo = true;
    a.superior = 33.333333333;
    a.inferior = -1.5;
    a.sonido_activo = true;
    // The comma is deliberate: the sound is the last word of the record, so reading must take the
    // rest of the line and not stop at the comma.
    a.sonido = "/sonidos/aviso, fuerte.wav";
    a.Save(&almacen);
    TAlarmaCampo b("Alarms");
    b.Load(kVelocidad, &almacen);
    EXPECT_EQ(b.campo, kVelocidad);
    EXPECT_TRUE(b.superior_activo);
    // Thresholds are written with eight decimals, so the ninth 3 is lost; the tolerance allows for
    // that.
    EXPECT_NEAR(b.superior, 33.33333333, 1e-8);
    EXPECT_FALSE(b.inferior_activo);
    EXPECT_DOUBLE_EQ(b.inferior, -1.5);
    EXPECT_TRUE(b.sonido_activo);
    EXPECT_STREQ(b.sonido.c_str(), "/sonidos/aviso, fuerte.wav");

    // A threshold of any size is written whole.
    TAlarmaCampo grande("Alarms");
    grande.campo = 22;
    grande.superior = 1e300;
    grande.inferior = -2.5e200;
    grande.Save(&almacen);
    TAlarmaCampo leida("Alarms");
    leida.Load(22, &almacen);
    EXPECT_DOUBLE_EQ(leida.superior, 1e300);
    EXPECT_DOUBLE_EQ(leida.inferior, -2.5e200);

    // Five words: the thresholds, and the sound off.
    almacen.WritePrivateProfileString2("Alarms", "300", "1,1,120,0,0");
    TAlarmaCampo c("Alarms");
    // Switched on beforehand, so that the check below proves that loading a record without sound
    // words turns it off.
    c.sonido_activo = true;
    c.Load(300, &almacen);
    EXPECT_TRUE(c.superior_activo);
    EXPECT_DOUBLE_EQ(c.superior, 120);
    EXPECT_FALSE(c.inferior_activo);
    EXPECT_FALSE(c.sonido_activo);
    // Nothing stored, or too few words: the record stays as it was.
    almacen.WritePrivateProfileString2("Alarms", "301", "1,1,50");
    // Field 301 has three words and field 302 has no entry. In both cases the alarm takes the
    // field number but keeps its own threshold of 7.
    for (TEnumCampo campo : {301, 302}) {
      TAlarmaCampo d("Alarms");
      d.superior = 7;
      d.Load(campo, &almacen);
      EXPECT_EQ(d.campo, campo);
      EXPECT_DOUBLE_EQ(d.superior, 7);
      EXPECT_FALSE(d.superior_activo);
    }
  }
  // The store was destroyed at the end of the block above, so the outside reader sees what it left
  // on disk.
  ASSERT_TRUE(quorv_test::HavePeer("python3"));
  std::string const salida = dir + "/valor.txt";
  ASSERT_EQ(quorv_test::RunCommand("python3 -c \"import configparser; c = configparser.RawConfigParser(); "
                                   "c.read('" + ini + "'); print(c['Alarms']['21'])\" > '" + salida + "'"),
            0);
  // The second and third words are the upper flag and limit, the fourth and fifth the lower ones,
  // then the sound flag and its path. A lower limit that is off is still stored with its value.
  // The final newline comes from Python's print.
  EXPECT_EQ(quorv_test::ReadFileBytes(salida), "1,1,33.33333333,0,-1.50000000,1,/sonidos/aviso, fuerte.wav\n");
}

TEST(AlarmsManager, FieldsShownEditedInTheUsersUnit) {
  // The engine is given the address of these locals, so the binding must be undone at the end of
  // the test, before they go out of scope.
  TintConfig unidad{-1};
  TAjustesUnidades unidades;
  unidades.velocidad = &unidad;
  Bind_Units_Settings(&unidades);
  // The 21 here is a unit number; it only happens to equal the field number in kVelocidad.
  Unidades_Engine().Cambia_Default_Unit(3, 21);  // km/h

  TAlarmsManager m;
  TCampos vacio;
  m.Obten_Campos_Props(vacio);
  EXPECT_EQ(vacio.Count(), 0);
  TAlarmaCampo a("Alarms");
  a.campo = kVelocidad;
  // The manager works on this very object: flags changed on it below alter the fields shown, and
  // edits made through the manager are read back from it.
  m.Set_Alarm(&a);
  // Type code 255, the byte every interface reads as the generic -1.
  EXPECT_EQ(m.tipo_obj, 255);
  EXPECT_EQ(m.padre, nullptr);

  struct Caso {
    bool sup, inf, sonido;
    std::vector<TEnumCampo> campos;
  };
  // Fields 3101, 3102 and 3104 appear in all four cases. 3103 needs the upper threshold on and
  // 3105 the lower; 3106 needs either of them, and 3107 also needs the sound on. That is why the
  // first case, with sound but no threshold, shows neither 3106 nor 3107.
  for (Caso const& c : {Caso{false, false, true, {3101, 3102, 3104}},
                        Caso{true, false, false, {3101, 3102, 3103, 3104, 3106}},
                        Caso{false, true, true, {3101, 3102, 3104, 3105, 3106, 3107}},
                        Caso{true, true, true, {3101, 3102, 3103, 3104, 3105, 3106, 3107}}}) {
    a.superior_activo = c.sup;
    a.inferior_activo = c.inf;
    a.sonido_activo = c.sonido;
    TCampos campos;
    m.Obten_Campos_Props(campos);
    // The count is asserted first because the loop below indexes the list by position.
    ASSERT_EQ(campos.Count(), static_cast<int32_t>(c.campos.size()));
    for (size_t i = 0; i < c.campos.size(); ++i) EXPECT_EQ(campos[static_cast<int32_t>(i)].campo, c.campos[i]);
  }

  DString error;
  // These three are on/off fields: a 2 goes in and a 1 comes back. The loop ends with all of them
  // on.
  for (TEnumCampo campo : {3102, 3104, 3106}) {
    TValCampo cero(0, "", nullptr);
    TValCampo dos(2, "", nullptr);
    EXPECT_TRUE(m.Modifica_Campo_Global2(campo, cero, error));
    TValCampo v;
    ASSERT_TRUE(m.Retorna_Val_Campo_Global(campo, v, false, false));
    EXPECT_EQ(v.AsInteger(), 0) << campo;
    EXPECT_TRUE(m.Modifica_Campo_Global2(campo, dos, error));
    ASSERT_TRUE(m.Retorna_Val_Campo_Global(campo, v, false, false));
    EXPECT_EQ(v.AsInteger(), 1) << campo;
  }
  // 36 km/h is 10 m/s.
  TValCampo treinta_y_seis(36, "", nullptr);
  EXPECT_TRUE(m.Modifica_Campo_Global2(3103, treinta_y_seis, error));
  EXPECT_NEAR(a.superior, 10.0, 1e-9);
  TValCampo dieciocho(18, "", nullptr);
  // Dividing by 3.6 again, 18 km/h is stored as 5 m/s.
  EXPECT_TRUE(m.Modifica_Campo_Global2(3105, dieciocho, error));
  EXPECT_NEAR(a.inferior, 5.0, 1e-9);
  // The threshold fields take the magnitude of the field being watched, here speed; 3106 gets the
  // general answer for its own number.
  EXPECT_EQ(m.Magnitud_Campo(3103), 3);
  EXPECT_EQ(m.Magnitud_Campo(3105), 3);
  EXPECT_EQ(m.Magnitud_Campo(3106), Magnitud_Campo(3106));
  TValCampo fichero(0, "/s/alarma.wav", nullptr);
  EXPECT_TRUE(m.Modifica_Campo_Global2(3107, fichero, error));
  TValCampo v;
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(3107, v, false, false));
  // The folder is left out of the shown text, so this value cannot serve as the path of the sound.
  EXPECT_STREQ(v.texto.c_str(), "alarma.wav");
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(3101, v, false, false));
  DString nombre;
  Nombre_Campo(kVelocidad, nombre);
  EXPECT_STREQ(v.texto.c_str(), nombre.c_str());
  // The watched field's name, 3101, can be read but not edited.
  for (TEnumCampo campo : {3102, 3103, 3104, 3105, 3106, 3107}) EXPECT_TRUE(m.Campo_Global_Editable(campo));
  EXPECT_FALSE(m.Campo_Global_Editable(3101));
  EXPECT_FALSE(m.Retorna_Val_Campo_Global(3108, v, false, false));
  Bind_Units_Settings(nullptr);
}

// A global lets the hook lambdas do without captures. Two tests fill it, so each clears it before
// it sets its hook.
std::vector<std::string> g_sonidos;

TEST(AlarmaCampo, TheFleetKeepsTheActivatedAlarms) {
  std::string const ini = quorv_test::TempDir() + "/flota_alarmas.ini";
  std::remove(ini.c_str());
  TConfiguracion almacen("flota_alarmas.ini", TConfiguracion::kModoIni);
  almacen.Init();
  // The word "x" and the empty words are skipped, which leaves fields 21 and 300.
  almacen.WritePrivateProfileString2("TiempoReal", "Activated_Alarms", "21,x,,300,");
  almacen.WritePrivateProfileString2("Alarms", "21", "1,1,10.00000000,0,0.00000000,1,/s/rapido.wav");
  almacen.WritePrivateProfileString2("Alarms", "300", "1,0,0,1,5,0,");
  TControlFlota flota;
  flota.Load_Alarms(&almacen);
  ASSERT_EQ(flota.alarmas.Count(), 2);
  ASSERT_NE(flota.Find_Alarm(21), nullptr);
  EXPECT_DOUBLE_EQ(flota.Find_Alarm(21)->superior, 10.0);
  EXPECT_TRUE(flota.Find_Alarm(300)->inferior_activo);
  EXPECT_EQ(flota.Find_Alarm(999), nullptr);
  // Unlike Find_Alarm, which answers null, Get_Alarm adds an alarm for an unknown field. The
  // second call returns the same object, so the count rises by one only.
  TAlarmaCampo* nueva = flota.Get_Alarm(999);
  EXPECT_EQ(flota.Get_Alarm(999), nueva);
  EXPECT_EQ(flota.alarmas.Count(), 3);

  // Firing: the value's flag, and the sound only when sounding is allowed; a value in the user's unit
  // (km/h) is converted first.
  TintConfig unidad{-1};
  TAjustesUnidades unidades;
  unidades.velocidad = &unidad;
  Bind_Units_Settings(&unidades);
  Unidades_Engine().Cambia_Default_Unit(3, 21);
  TThreadPitidos::Set_Hold_For_Tests(true);
  g_sonidos.clear();
  TThreadPitidos::Set_Request_Hook_For_Tests(
      [](TWavConTipo const& w, bool) { g_sonidos.emplace_back(w.File.c_str()); });
  struct Caso {
    double valor;
    bool metrico;
    bool suena;
    bool dispara;
    size_t sonidos;
  };
  // The limit is 10 m/s. 30 km/h is about 8.3 m/s and stays silent, while 40 km/h is about 11.1
  // and fires. The first case fires without a sound because sounding is not allowed. The last
  // number is the running total of sounds, not the sounds of that case.
  for (Caso c : {Caso{11, true, false, true, 0}, Caso{9, true, true, false, 0}, Caso{11, true, true, true, 1},
                 Caso{30, false, true, false, 1}, Caso{40, false, true, true, 2}}) {
    TValCampo v(c.valor, "", nullptr);
    EXPECT_EQ(flota.Check_Alarm(21, v, c.metrico, c.suena), c.dispara) << c.valor;
    EXPECT_EQ(v.flag, c.dispara ? 1 : 0) << c.valor;
    EXPECT_EQ(g_sonidos.size(), c.sonidos) << c.valor;
  }
  ASSERT_FALSE(g_sonidos.empty());
  EXPECT_EQ(g_sonidos[0], "/s/rapido.wav");
  TValCampo v(1e9, "", nullptr);
  // No alarm exists for this field, so even a huge value does not fire.
  EXPECT_FALSE(flota.Check_Alarm(12345, v, true, true));
  TThreadPitidos::Set_Request_Hook_For_Tests(nullptr);
  TThreadPitidos::Set_Hold_For_Tests(false);
  Bind_Units_Settings(nullptr);

  // Saving drops the alarm with no threshold on and lists the others.
  flota.Save_Alarms(&almacen);
  // The dropped one is field 999, which was created without any threshold. The saved list comes
  // back clean, without the "x" and the empty words.
  EXPECT_EQ(flota.alarmas.Count(), 2);
  DString lista;
  ASSERT_TRUE(almacen.GetPrivateProfileString2(lista, "TiempoReal", "Activated_Alarms"));
  EXPECT_STREQ(lista.c_str(), "21,300,");
}

}  // namespace

namespace {

TEST(AlarmaCampo, EveryCheckTestsTheCurrentMobilesValues) {
  std::string const ini = quorv_test::TempDir() + "/flota_comprobar.ini";
  std::remove(ini.c_str());
  TConfiguracion almacen("flota_comprobar.ini", TConfiguracion::kModoIni);
  almacen.Init();
  // Field 64 (a trip counter) over its upper limit; field 65 within its limits; field 21 (speed) not
  // answered by an object that is not active.
  almacen.WritePrivateProfileString2("TiempoReal", "Activated_Alarms", "64,65,21,");
  almacen.WritePrivateProfileString2("Alarms", "64", "1,1,1000.00000000,0,0.00000000,1,/s/lejos.wav");
  almacen.WritePrivateProfileString2("Alarms", "65", "1,1,1000.00000000,0,0.00000000,1,/s/cerca.wav");
  // A speed of 0 would lie under this lower limit of 100 and request lento.wav, so the absence of
  // that sound shows that an unanswered field is skipped and not read as zero.
  almacen.WritePrivateProfileString2("Alarms", "21", "1,0,0.00000000,1,100.00000000,1,/s/lento.wav");
  TControlFlota flota;
  flota.Load_Alarms(&almacen);
  ASSERT_EQ(flota.alarmas.Count(), 3);

  TThreadPitidos::Set_Hold_For_Tests(true);
  g_sonidos.clear();
  TThreadPitidos::Set_Request_Hook_For_Tests(
      [](TWavConTipo const& w, bool) { g_sonidos.emplace_back(w.File.c_str()); });
  // Without a current mobile nothing is asked.
  flota.Comprobar_Alarmas();
  EXPECT_TRUE(g_sonidos.empty());

  TDatosMovilMovingMap* movil = flota.Ensure_Own_Mobile();
  ASSERT_NE(movil, nullptr);
  // The fleet's own mobile becomes the current one, which is where Comprobar_Alarmas takes its
  // values.
  ASSERT_EQ(flota.Get_Current_Mobile(), movil);
  movil->contadores[1].valor = 5000.0f;
  movil->contadores[0].valor = 10.0f;
  // Once per check, and only the firing alarm's sound.
  flota.Comprobar_Alarmas();
  flota.Comprobar_Alarmas();
  // Two checks give two requests: an alarm that stays over its limit sounds again at each check.
  // The index and field order cross here: contadores[1] feeds field 64 and contadores[0] field 65,
  // which stays quiet at 10.
  ASSERT_EQ(g_sonidos.size(), 2u);
  EXPECT_EQ(g_sonidos[0], "/s/lejos.wav");
  EXPECT_EQ(g_sonidos[1], "/s/lejos.wav");
  // Back under the limit: silent.
  movil->contadores[1].valor = 999.0f;
  flota.Comprobar_Alarmas();
  EXPECT_EQ(g_sonidos.size(), 2u);
  // The hook and the hold are global, so leaving them set would affect later tests in the same
  // process.
  TThreadPitidos::Set_Request_Hook_For_Tests(nullptr);
  TThreadPitidos::Set_Hold_For_Tests(false);
}

}  // namespace
