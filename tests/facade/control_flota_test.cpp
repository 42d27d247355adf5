/*
 * Runs TControlFlota through its calls and compares the mobiles, field values, place lists, tracks
 * and painted pixels that come out. Most cases start from a fleet with no mobiles, add some by
 * hand and then set public members such as activo, track or fuente_replay to reach the state they
 * need. Clock, global configuration, application-data folder and common log are shared by the
 * whole process, so a case that changes one puts a value back before it ends. Cases with a reader
 * send fixes from a second thread while the first one answers the calls meant for the UI thread,
 * because making a recording track waits for such an answer.
 */
#include "engine/facade/control_flota.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/configuracion.h"
#include "engine/base/registra.h"
#include "engine/facade/config.h"
#include "engine/base/temps.h"
#include "engine/facade/datos_gps_actual.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/elements/baliza.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/geo/ajustes_coordenadas.h"
#include "engine/geo/lista_proyecciones.h"
#include "engine/geo/proyeccion_virtual.h"
#include "engine/base/var_config.h"
#include "engine/geo/punto_coord.h"
#include "engine/gps/conexion_gps.h"
#include "engine/gps/envio_puntos_qtp.h"
#include "engine/base/color_ig.h"
#include "engine/geo/rect_coord.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/navigation/datos_movil_play_track.h"
#include "engine/gps/rscombase.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/vol_gps.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/vectormaps/geo_code.h"
#include "engine/vectormaps/lista_geo_codes.h"
#include "platform/file_system.h"
#include "tests/elements/mapa_prueba.h"
#include "tests/gps/evento_gps_doble.h"
#include "tests/support/lienzo.h"
#include "tests/support/datums_programa.h"
#include "tests/support/test_env.h"

namespace {

// The clock is installed as a plain function without arguments, so the time it returns has to live
// outside it. A case moves time by writing here, with no need to install the clock again.
double g_reloj = 0.0;
double Reloj_Prueba() { return g_reloj; }

// 2024-06-15 12:00:00 UTC and 2005-06-15 12:00:00 UTC.
constexpr double k2024 = 1718452800.0;
// With the clock here the fields 86, 349 and 366 give dashes; with it at k2024 they give a real
// time or date.
constexpr double k2005 = 1118836800.0;

// Holds the process clock at one instant for a scope. The time is written before the function is
// installed, so the first reading already gives t. The end of the scope removes the function
// whatever was there before, so two of these must not be nested: the inner one would take the
// outer one's clock away.
struct RelojFijo {
  explicit RelojFijo(double t) {
    g_reloj = t;
    Set_Reloj(Reloj_Prueba);
  }
  ~RelojFijo() { Set_Reloj(nullptr); }
};

// A fleet without the own receiver's mobile, for the tests that lay out their own mobiles.
class FlotaVacia : public TControlFlota {
 public:
  // The base constructor has finished by now, so Close acts on a complete fleet. After it the
  // first mobile a case adds gets index 0, which the index checks rely on.
  FlotaVacia() { Close(false); }
};

// Builds a mobile at a given place and hands it to the fleet. Callers keep the returned pointer
// for reading and setting members and do not delete it.
TDatosMovilMovingMap* Nuevo_Movil(TControlFlota& flota, char const* nombre, char const* texto2, double lon, double lat,
                                  float alt) {
  auto* m = new TDatosMovilMovingMap(&flota, nullptr);
  m->nombre = nombre;
  m->nombre2 = texto2;
  TPuntoCoord p;
  p.Set_Grados(TPuntoGrados(lon, lat, alt));
  // The position goes into the newest history point, the one the fleet reports as the mobile's
  // place. This needs a new mobile to start with at least one point: with an empty history the
  // index would be -1.
  m->historia->puntos[m->historia->puntos.Count() - 1].posicion = p;
  return flota.Anyade_Movil(m);
}

// Leaves time and coordinates as the constructor sets them, which is enough where just the status
// and the position flag matter.
TDatosGPSActual Fix_Con(int32_t estado, bool posicion) {
  TDatosGPSActual f;
  f.Status = estado;
  f.Position_Valid = posicion;
  return f;
}

// The status number is a choice by priority. A replay wins over everything, then an inactive fleet
// gives 0, and after that the status and position flag of the fleet's fix decide.
TEST(ControlFlota, StatusByReplayActivityAndTheFleetFix) {
  struct Caso {
    int32_t replay;
    bool activo;
    int32_t estado;
    bool posicion;
    int32_t esperado;
  };
  // In the first two rows a replay source of 1 or 0 gives 6, even with no active mobile, so 0
  // counts as a source and -1 stands for none. Row three gives 0 despite a good fix because the
  // mobile is inactive. The remaining rows are active: status 0 gives 3, status 2 gives 2, and
  // status 1 gives 4 without a position or 5 with one.
  for (Caso c : {Caso{1, true, 1, true, 6}, Caso{0, false, 0, false, 6}, Caso{-1, false, 1, true, 0},
                 Caso{-1, true, 0, true, 3}, Caso{-1, true, 2, false, 2}, Caso{-1, true, 1, false, 4},
                 Caso{-1, true, 1, true, 5}}) {
    FlotaVacia flota;
    TDatosMovilMovingMap* m = Nuevo_Movil(flota, "", "", 2.0, 41.0, 0.0f);
    m->activo = c.activo;
    flota.fuente_replay = c.replay;
    flota.Set_GPS_Fix(Fix_Con(c.estado, c.posicion));
    EXPECT_EQ(flota.Fleet_Status(), c.esperado) << c.replay << " " << c.activo << " " << c.estado;
    TValCampo v;
    // Field 330 has to give the same number as the direct call, so both ways of asking are
    // compared for each row.
    ASSERT_TRUE(flota.Retorna_Val_Campo_Global(330, v, true, true));
    EXPECT_EQ(v.AsInteger(), c.esperado);
  }
}

// Each command is a number, with arguments after commas, and the answer replaces the text passed
// in.
TEST(ControlFlota, TextCommands) {
  FlotaVacia flota;
  Nuevo_Movil(flota, "propio", "", 2.0, 41.0, 0.0f);
  Nuevo_Movil(flota, "camion", "ruta 7", 2.125, 41.875, 123.5f);
  Nuevo_Movil(flota, "furgo", "", -3.5, 40.25, 0.0f);
  // Status 1 with a position, together with the active mobile set next, is the combination that
  // makes command 8 answer 5.
  flota.Set_GPS_Fix(Fix_Con(1, true));
  flota.Mobile(0)->activo = true;
  // The stored position is the one written, to 8 decimals of degrees.
  TPuntoGrados g(0.0, 0.0);
  // Degrees are converted when stored and converted back when read, so the expected text is made
  // from the value read back. Printing 2.125 directly could differ in the eighth decimal.
  ASSERT_TRUE(flota.Mobile(1)->historia->puntos[flota.Mobile(1)->historia->puntos.Count() - 1].posicion.Get_Grados(g));
  // Guards the expectation itself: the value read back must still be the place given to the
  // mobile, or the comparison below would prove nothing.
  ASSERT_NEAR(g.lon, 2.125, 1e-6);
  char posicion[96];
  std::snprintf(posicion, sizeof posicion, "%.8f,%.8f,123.5,camion,ruta 7", g.lon, g.lat);
  struct Caso {
    std::string comando;
    std::string previo;
    std::string esperado;
  };
  // Command 2 answers the number of mobiles and drops the earlier text "xx". Command 3 wants an
  // index that exists: 5, -1, the letter x and a missing argument all end in the same error. An
  // unknown command is echoed with its arguments, as in "9,1,2".
  for (Caso const& c : {Caso{"2", "xx", "3"}, Caso{"3,1", "", posicion},
                 Caso{"3,5", "", "Error:No existe el movil"}, Caso{"3,-1", "", "Error:No existe el movil"},
                 Caso{"3,x", "", "Error:No existe el movil"}, Caso{"3", "", "Error:No existe el movil"},
                 Caso{"8", "", "5"}, Caso{"9", "", "Error: command unknown:9"},
                 Caso{"9,1,2", "", "Error: command unknown:9,1,2"}}) {
    DString r(c.previo.c_str());
    flota.Fleet_Text_Command(c.comando.c_str(), r);
    EXPECT_EQ(std::string(r.c_str()), c.esperado) << c.comando;
  }
}

// Some fields are answered by the fleet from its own fix, clock and stopwatch, and the rest are
// passed to the current mobile. The case goes through both groups in turn.
TEST(ControlFlota, FleetFields) {
  std::string const ini = quorv_test::TempDir() + "/flota_campos.ini";
  // A file left by an earlier run would bring its own alarms, so it goes before the store is
  // opened.
  std::remove(ini.c_str());
  TConfiguracion almacen("flota_campos.ini", TConfiguracion::kModoIni);
  almacen.Init();
  // The first entry lists field 64 as having an alarm and the second holds that alarm's values,
  // among them the limit of 1000. Both are written before Load_Alarms reads the store.
  almacen.WritePrivateProfileString2("TiempoReal", "Activated_Alarms", "64,");
  almacen.WritePrivateProfileString2("Alarms", "64", "1,1,1000.00000000,0,0.00000000,0,");

  FlotaVacia flota;
  flota.Load_Alarms(&almacen);
  TValCampo v;
  {
    RelojFijo reloj(k2024);
    // No fix has arrived yet, so the field has no moment to count from and gives dashes.
    ASSERT_TRUE(flota.Retorna_Val_Campo_Global(601, v, true, true));
    EXPECT_STREQ(v.texto.c_str(), "--:--:--");
    TDatosGPSActual fix = Fix_Con(1, true);
    fix.Satellites = 7;
    fix.Text_18 = "uno";
    fix.Text_20 = "dos";
    // New_Fix gives the fix to a mobile, here one made for the name "uno", while Set_GPS_Fix makes
    // it the fleet's own fix. Both are called because the fields below include some read from the
    // fleet's fix.
    flota.New_Fix(5, fix);
    flota.Set_GPS_Fix(fix);
    // 3725 seconds are 3600 + 120 + 5, hence "01:02:05".
    g_reloj = k2024 + 3725.0;
    ASSERT_TRUE(flota.Retorna_Val_Campo_Global(601, v, true, true));
    EXPECT_STREQ(v.texto.c_str(), "01:02:05");
    ASSERT_TRUE(flota.Retorna_Val_Campo_Global(90, v, true, true));
    EXPECT_EQ(v.AsInteger(), 7);
    ASSERT_TRUE(flota.Retorna_Val_Campo_Global(49, v, true, true));
    // Field 49 joins the two texts of the fix with nothing between them.
    EXPECT_STREQ(v.texto.c_str(), "unodos");
    // The fix still carries 7 satellites, but with status 0 the field reports 0 rather than the
    // stale number.
    fix.Status = 0;
    flota.Set_GPS_Fix(fix);
    ASSERT_TRUE(flota.Retorna_Val_Campo_Global(90, v, true, true));
    EXPECT_EQ(v.AsInteger(), 0);

    // The local clock's texts, as the date-time's own forms write them.
    TTemps local;
    // The expected texts come from the date-time's own functions instead of literals, so the time
    // zone of the machine running this does not change the result.
    local.Set_Ahora();
    DString hora;
    DString fecha;
    DString hora_s;
    local.Time_Text(hora, true, true, false, false);
    local.Date_ISO(fecha);
    local.Time_Text(hora_s, true, true, true, false);
    for (auto const& [campo, texto] : std::vector<std::pair<TEnumCampo, std::string>>{
             {86, hora.c_str()}, {349, fecha.c_str()}, {366, hora_s.c_str()}}) {
      ASSERT_TRUE(flota.Retorna_Val_Campo_Global(campo, v, true, true));
      EXPECT_EQ(std::string(v.texto.c_str()), texto) << campo;
    }
  }
  {
    // Same three fields with the clock in 2005: each gives its own pattern of dashes, and the call
    // still returns true.
    RelojFijo reloj(k2005);
    for (auto const& [campo, texto] : std::vector<std::pair<TEnumCampo, std::string>>{
             {86, "--:--"}, {349, "---- -- --"}, {366, "--:-- ---- -- --"}}) {
      ASSERT_TRUE(flota.Retorna_Val_Campo_Global(campo, v, true, true));
      EXPECT_EQ(std::string(v.texto.c_str()), texto) << campo;
    }
  }
  // The fixed clock has gone out of scope, so the stopwatch runs on the real one and is read
  // straight after the reset.
  flota.Reset_Stopwatch();
  ASSERT_TRUE(flota.Retorna_Val_Campo_Global(346, v, true, true));
  EXPECT_STREQ(v.texto.c_str(), "00:00:00");

  // Any other field is the current mobile's, its alarm flag set when the alarm fires.
  FlotaVacia sin_moviles;
  // With no mobile in the fleet there is nobody to pass field 64 to, and the call returns false.
  EXPECT_FALSE(sin_moviles.Retorna_Val_Campo_Global(64, v, true, true));
  // The fix named "uno" made a mobile of its own.
  ASSERT_EQ(flota.Mobile_Count(), 1);
  EXPECT_STREQ(flota.Mobile(0)->nombre.c_str(), "uno");
  TDatosMovilMovingMap* m = Nuevo_Movil(flota, "coche", "", 2.0, 41.0, 0.0f);
  // The fleet now holds "uno" and "coche", so the mobile that answers has to be chosen before its
  // name and counters are read.
  flota.Select_Mobile(m);
  ASSERT_TRUE(flota.Retorna_Val_Campo_Global(602, v, true, true));
  EXPECT_STREQ(v.texto.c_str(), "coche");
  // The counter behind field 64 is first above the limit of 1000 and then below it. The second
  // pass shows that the flag follows the present value and does not stay set after the alarm.
  for (float valor : {5000.0f, 10.0f}) {
    m->contadores[1].valor = valor;
    TValCampo c;
    ASSERT_TRUE(flota.Retorna_Val_Campo_Global(64, c, true, true));
    EXPECT_NEAR(c.AsDouble(), valor, 1e-3);
    EXPECT_EQ(c.flag, valor > 1000.0f ? 1 : 0) << valor;
  }
}

// Separates three conditions that are easy to mix up: a mobile is active, an active mobile has
// data, and the fleet is active with a replay source set.
TEST(ControlFlota, ActivityAndSelection) {
  FlotaVacia flota;
  EXPECT_FALSE(flota.Is_Active());
  EXPECT_FALSE(flota.Any_Active_With_Data());
  // The static navigation calls answer false on a fleet with no mobiles instead of failing.
  EXPECT_FALSE(flota.Get_Static_Navigation());
  EXPECT_FALSE(flota.Set_Static_Navigation());
  EXPECT_FALSE(flota.Has_Source_2());
  TDatosMovilMovingMap* a = Nuevo_Movil(flota, "a", "", 2.0, 41.0, 0.0f);
  TDatosMovilMovingMap* b = Nuevo_Movil(flota, "b", "", 2.0, 41.0, 0.0f);
  EXPECT_EQ(flota.First_Mobile(), a);
  EXPECT_FALSE(flota.Is_Active());
  // Neither mobile is active, so the search finds nothing and leaves no current mobile; it does
  // not fall back to the first.
  flota.Select_First_Active();
  EXPECT_EQ(flota.Get_Current_Mobile(), nullptr);
  b->activo = true;
  EXPECT_TRUE(flota.Is_Active());
  // Being active is not enough here: tiene_datos must be set as well, which the next step does.
  EXPECT_FALSE(flota.Any_Active_With_Data());
  b->tiene_datos = true;
  EXPECT_TRUE(flota.Any_Active_With_Data());
  flota.Select_First_Active();
  EXPECT_EQ(flota.Get_Current_Mobile(), b);
  // A current mobile alone does not satisfy this call. It turns true once fuente_replay holds a
  // source, and its counterpart turns false at the same moment.
  EXPECT_FALSE(flota.Is_Active_With_Selection());
  flota.fuente_replay = 1;
  EXPECT_TRUE(flota.Is_Active_With_Selection());
  EXPECT_FALSE(flota.Is_Active_Without_Selection());
  // A negative kind starts nothing, and no mobile stays current.
  flota.Start_Source(-1, nullptr);
  EXPECT_EQ(flota.Get_Current_Mobile(), nullptr);
  EXPECT_FALSE(flota.Has_Source(0));
}

}  // namespace

namespace {

// Stopping by kind compares id_fuente with the kind given, so the two mobiles get different kinds
// first.
TEST(ControlFlota, StoppingMobilesDeactivatesThoseOfTheKindAndEndsTheReplay) {
  FlotaVacia flota;
  TDatosMovilMovingMap* a = Nuevo_Movil(flota, "a", "", 2.0, 41.0, 0.0f);
  TDatosMovilMovingMap* b = Nuevo_Movil(flota, "b", "", 2.0, 41.0, 0.0f);
  a->id_fuente = 0;
  b->id_fuente = 1;
  a->activo = true;
  b->activo = true;
  flota.fuente_replay = 1;
  flota.Last_Started_Kind = 1;
  // Kind 1 matches b, which goes inactive, and leaves a running and current. Both fuente_replay
  // and Last_Started_Kind held 1, the kind being stopped, and both return to -1.
  flota.Stop_Mobiles(1, false);
  EXPECT_TRUE(a->Is_Active());
  EXPECT_FALSE(b->Is_Active());
  EXPECT_EQ(flota.Get_Current_Mobile(), a);
  EXPECT_EQ(flota.fuente_replay, -1);
  EXPECT_EQ(flota.Last_Started_Kind, -1);
  // Kind -1 matches every mobile, so the last active one stops too and nobody stays current.
  flota.Stop_Mobiles(-1, true);
  EXPECT_FALSE(a->Is_Active());
  EXPECT_EQ(flota.Get_Current_Mobile(), nullptr);
  EXPECT_FALSE(flota.Is_Active());
}

}  // namespace

namespace {

TGeoCode Lugar(char const* nombre, double lon, double lat) {
  TGeoCode g;
  g.nombre = nombre;
  g.posicion.Set_Grados(TPuntoGrados(lon, lat));
  return g;
}

// Gives the names in list order. Places in the list can be empty, so each is asked for with Exists
// before it is read.
std::vector<std::string> Nombres(TListaGeoCodes const& lista) {
  std::vector<std::string> n;
  for (int32_t i = 0; i < lista.geocodes.Count(); ++i) {
    if (lista.geocodes.Exists(i)) n.emplace_back(lista.geocodes[i].nombre.c_str());
  }
  return n;
}

// Sends the application-data folder to a new temporary one, so the place lists are read from and
// written to a folder no other case uses. It has to be declared before any fleet, since a fleet
// looks for its lists there; being declared first, it is also destroyed last.
struct CarpetaDatos {
  CarpetaDatos() : ruta(quorv_test::NewTempSubdir("flota_listas")) {
    TStringNomFitx::Set_Path_de_AppData(plat::InternalName(ruta.c_str()).c_str());
  }
  ~CarpetaDatos() { TStringNomFitx::Set_Path_de_AppData(""); }
  std::string ruta;
};

// The expected names are kept in a second list changed by hand in step with the fleet: newest
// first, near places merged, fifteen at most.
TEST(ControlFlota, HistoryMergesNearbyPlacesKeepsFifteenAndIsSavedEachTime) {
  CarpetaDatos carpeta;
  std::vector<std::string> esperado;
  {
    FlotaVacia flota;
    // An empty history gives null through both calls, so callers must check before reading.
    EXPECT_EQ(flota.Peek_Last_Historic(), nullptr);
    EXPECT_EQ(flota.Get_Last_Historic(), nullptr);
    // Fifteen places a kilometre apart (0.01 degrees of latitude).
    for (int i = 0; i < 15; ++i) {
      std::string const n = std::string("lugar") + std::to_string(i);
      flota.Add_To_History(Lugar(n.c_str(), 2.0, 41.0 + 0.01 * i));
      // New places enter at the front, so after the loop "lugar14" is at index 0 and "lugar0" at
      // index 14.
      esperado.insert(esperado.begin(), n);
    }
    EXPECT_EQ(Nombres(*flota.GetListaBalizasHistorics()), esperado);
    // 30 m north of "lugar3": that entry moves first with the new position and name.
    TGeoCode cerca = Lugar("nuevo3", 2.0, 41.03 + 30.0 / 111195.0);
    // The city is set on the new place alone, so finding "Vic" later shows that the merged entry
    // took over the new data and not just the position.
    cerca.ciudad = "Vic";
    flota.Add_To_History(cerca);
    // "lugar3" sits at 14 - 3 = 11. It leaves that place and the new name enters at the front, so
    // the list still has fifteen entries.
    esperado.erase(esperado.begin() + 11);
    esperado.insert(esperado.begin(), "nuevo3");
    EXPECT_EQ(Nombres(*flota.GetListaBalizasHistorics()), esperado);
    TGeoCode* primero = flota.Peek_Last_Historic();
    ASSERT_NE(primero, nullptr);
    EXPECT_STREQ(primero->ciudad.c_str(), "Vic");
    EXPECT_NEAR(primero->posicion.Distance(cerca.posicion, 1), 0.0, 0.5);
    // Peek gives the stored place itself while Get gives a waypoint, so the position is checked
    // again on the other type.
    TBaliza* b = flota.Get_Last_Historic();
    ASSERT_NE(b, nullptr);
    EXPECT_NEAR(b->posicion.Distance(cerca.posicion, 1), 0.0, 0.5);
    // A sixteenth distinct place drops the oldest.
    flota.Add_To_History(Lugar("lejos", 3.0, 42.0));
    esperado.insert(esperado.begin(), "lejos");
    // The list was full with fifteen, so the sixteenth pushes out the one at the back, "lugar0".
    esperado.pop_back();
    EXPECT_EQ(Nombres(*flota.GetListaBalizasHistorics()), esperado);
    EXPECT_EQ(flota.GetListaBalizasHistorics()->geocodes.Count(), TControlFlota::kMaxHistoria);
  }
  // Another fleet reads the same list back from the file.
  TControlFlota otra;
  // This fleet never added a place. What it lists can come from the saved file alone, and the
  // order must have survived as well.
  EXPECT_EQ(Nombres(*otra.GetListaBalizasHistorics()), esperado);
}

// Kind 0 is the favourites and kind 1 the itinerary, each with a file of its own. Here the
// favourites file exists beforehand and the itinerary file does not.
TEST(ControlFlota, FavouritesAreSortedWhenLoadedAndEachKindSavesItsOwnList) {
  CarpetaDatos carpeta;
  {
    TListaGeoCodes inicial;
    // The names go in out of order on purpose, so the sorted result below must come from the
    // fleet's loading.
    for (char const* n : {"zeta", "alfa", "mu"}) inicial.geocodes.Insert(new TGeoCode(Lugar(n, 2.0, 41.0)));
    DString error;
    TStringNomFitx f(TControlFlota::kFicheroFavoritos);
    // Resolves the name against the application-data folder, which is why the temporary folder has
    // to be in place already.
    f.Set_Path_AppData();
    ASSERT_TRUE(inicial.GravateComo(f, error, nullptr, "")) << error.c_str();
  }
  FlotaVacia flota;
  DString error;
  // Neither list has been asked for yet, and saving returns false for both kinds.
  EXPECT_FALSE(flota.SaveMyDestinations(0, error));
  EXPECT_FALSE(flota.SaveMyDestinations(1, error));
  EXPECT_EQ(Nombres(*flota.GetMyDestinations(0)), (std::vector<std::string>{"alfa", "mu", "zeta"}));
  EXPECT_EQ(flota.GetHomeGeocode(), nullptr);
  flota.Set_Home(Lugar("casa", 1.0, 40.0));
  ASSERT_NE(flota.GetHomeGeocode(), nullptr);
  EXPECT_TRUE(flota.SaveMyDestinations(0, error)) << error.c_str();

  TListaGeoCodes* itinerario = flota.GetMyDestinations(1);
  EXPECT_EQ(itinerario->geocodes.Count(), 0);
  itinerario->geocodes.Insert(new TGeoCode(Lugar("parada", 2.5, 41.5)));
  std::string const fichero = carpeta.ruta + "/Itinerary.gwpt";
  // Inserting into the list writes nothing by itself: the file appears with the save that follows.
  EXPECT_FALSE(plat::FileExists(plat::InternalName(fichero.c_str()).c_str()));
  EXPECT_TRUE(flota.SaveMyDestinations(1, error)) << error.c_str();
  EXPECT_TRUE(plat::FileExists(plat::InternalName(fichero.c_str()).c_str()));

  TControlFlota otra;
  EXPECT_EQ(Nombres(*otra.GetMyDestinations(1)), (std::vector<std::string>{"parada"}));
  // Three favourites plus the home place make four, so home is kept in the favourites list and
  // saved along with it.
  EXPECT_EQ(otra.GetMyDestinations(0)->geocodes.Count(), 4);
  EXPECT_NE(otra.GetHomeGeocode(), nullptr);
}

}  // namespace

namespace {

// Turns a host path into the backslash form used for engine file names: "/tmp/x/ab.trk" becomes
// "\tmp\x\ab.trk".
std::string Nombre_Interno(std::string const& ruta) {
  std::string s = ruta;
  for (char& c : s) {
    if (c == '/') c = '\\';
  }
  return s;
}

void Graba(TVolGPS& track, int desde, int hasta) {
  for (int i = desde; i < hasta; ++i) {
    TPuntVol p;
    p.posicion.Set_Grados(TPuntoGrados(2.0 + 0.0001 * i, 41.0));
    p.tiempo = k2024 + i;
    track.Add_Copy(p, -1, true);
  }
}

// Counts what was really written by reading the file into a fresh track. A failed read reports its
// own error and returns -1, which no expected count equals.
int32_t Puntos_Fichero(TVolGPS const& track) {
  TVolGPS leido(nullptr);
  DString error;
  if (!leido.Lee_TRK(track.nom, error, nullptr, false)) {
    ADD_FAILURE() << error.c_str();
    return -1;
  }
  return leido.puntos.Count();
}

// Emptying the fleet has to save the recordings in progress first. It is run once normally and
// once with a failing write, to show that one bad file does not stop the others.
TEST(ControlFlota, EmptyingAppendsEveryRecordingAndMakesTheOwnMobileAgain) {
  quorv_test::Carga_Datums_Del_Programa();
  std::string const carpeta = quorv_test::NewTempSubdir("flota_vacia");
  std::string const log = carpeta + "/common.log";
  auto* registro = new TRegistra(log.c_str(), true, true, true, true);
  TRegistra* anterior = TRegistra::Comun();
  TRegistra::Set_Comun(registro);
  registro->Start();
  // The most points a track may keep in memory once the rest is on disk. Every length below is
  // stated relative to it, so the case holds for any value of the setting.
  int32_t const conservar = static_cast<int32_t>(TConfig::Global().ViewTrackRecordingPoints) + 4;
  // The normal pass must come first. Both passes share one log, and the line written by the
  // failing pass would still be there when the normal one looks for its absence.
  for (bool falla : {false, true}) {
    std::string const n = falla ? "f" : "b";
    TVolGPS a(nullptr);
    TVolGPS b(nullptr);
    a.nom = Nombre_Interno(carpeta + "/a" + n + ".trk").c_str();
    b.nom = Nombre_Interno(carpeta + "/b" + n + ".trk").c_str();
    // The first mobile's track has its file already, so the emptying appends to it.
    Graba(a, 0, 100);
    DString error;
    // Puts the first 100 points in the file, so the emptying later finds a file to add to. The
    // points recorded next bring the expected total to 100 + conservar + 200.
    ASSERT_TRUE(a.GravateAppendReduciendo(a.nom, conservar, error, true)) << error.c_str();
    Graba(a, 100, 100 + conservar + 200);
    Graba(b, 0, conservar + 300);
    // Declared after the tracks its mobiles point to, so the fleet is gone before they are.
    FlotaVacia flota;
    Nuevo_Movil(flota, "a", "", 2.0, 41.0, 0.0f)->track = &a;
    Nuevo_Movil(flota, "b", "", 2.0, 41.0, 0.0f)->track = &b;
    // Makes one append fail. The mobile "a" comes first in the fleet, so its track takes the
    // failure and "b" is written normally.
    if (falla) TVolGPS::Fail_Append_Write_For_Tests(1);
    flota.Vacia();
    TVolGPS::Fail_Append_Write_For_Tests(0);
    // The emptying went on past a failure: the second track is written whole.
    EXPECT_EQ(Puntos_Fichero(b), conservar + 300) << falla;
    EXPECT_LE(b.puntos.Count(), conservar) << falla;
    // After the failure the file still has its earlier 100 points, neither truncated nor half
    // extended.
    EXPECT_EQ(Puntos_Fichero(a), falla ? 100 : 100 + conservar + 200) << falla;
    if (!falla) {
      EXPECT_LE(a.puntos.Count(), conservar);
    }
    // The two named mobiles are gone and the fleet has made its own mobile again, which is also
    // the current one.
    EXPECT_EQ(flota.Mobile_Count(), 1);
    EXPECT_NE(flota.Own_Mobile(), nullptr);
    EXPECT_EQ(flota.Get_Current_Mobile(), flota.Own_Mobile());
    std::string const texto = quorv_test::ReadFileBytes(log);
    EXPECT_EQ(texto.find("----> TControlFlota::Vacia track_recording->Gravate ") != std::string::npos, falla);
  }
  // The previous log goes back before this one is deleted, so the common pointer never refers to a
  // deleted object.
  TRegistra::Set_Comun(anterior);
  delete registro;
}

}  // namespace

namespace {

// Sets the time of the newest history point, which the automatic choice of the current mobile
// compares with the clock.
void Fija_Tiempo(TDatosMovilMovingMap& m, double t) { m.historia->puntos[m.historia->puntos.Count() - 1].tiempo = t; }

// Needs a whole document and not just a fleet, because whether a track is still loaded is decided
// by the document's list of tracks.
TEST(ControlFlota, TheCurrentMobileIsChosenAndLetsGoOfAnUnloadedTrack) {
  RelojFijo reloj(k2024);
  TDatos_QuorvGPS doc;
  TControlFlota& flota = doc.flota;
  flota.Vacia();
  ASSERT_EQ(flota.Mobile_Count(), 1);
  TDatosMovilMovingMap* propio = flota.Own_Mobile();
  // Passing null asks the fleet to choose by itself; it does not mean that nobody is current.
  flota.Set_Current_Mobile(nullptr);
  // The only mobile is current.
  EXPECT_EQ(flota.Get_Current_Mobile_Index(), 0);
  TDatosMovilMovingMap* viejo = Nuevo_Movil(flota, "viejo", "", 2.0, 41.0, 0.0f);
  TDatosMovilMovingMap* futuro = Nuevo_Movil(flota, "futuro", "", 2.0, 41.0, 0.0f);
  TDatosMovilMovingMap* joven = Nuevo_Movil(flota, "joven", "", 2.0, 41.0, 0.0f);
  // Four candidates: no time at all, 600 seconds old, 60 seconds ahead of the clock, and 5 seconds
  // old. The last wins at index 3, so neither a missing time nor one in the future counts as
  // recent.
  Fija_Tiempo(*propio, 0.0);
  Fija_Tiempo(*viejo, k2024 - 600.0);
  Fija_Tiempo(*futuro, k2024 + 60.0);
  Fija_Tiempo(*joven, k2024 - 5.0);
  flota.Set_Current_Mobile(nullptr);
  EXPECT_EQ(flota.Get_Current_Mobile(), joven);
  EXPECT_EQ(flota.Get_Current_Mobile_Index(), 3);
  flota.Select_Mobile(viejo);
  EXPECT_EQ(flota.Get_Current_Mobile(), viejo);
  TDatosMovilMovingMap ajeno;
  // A mobile that does not belong to the fleet is ignored and the earlier selection stays.
  flota.Select_Mobile(&ajeno);
  EXPECT_EQ(flota.Get_Current_Mobile(), viejo);

  // A track the document holds stays; one it no longer holds is let go.
  auto* cargado = new TVolGPS(nullptr);
  // From here the document holds this track. The other one, suelto, is never added, and that is
  // the difference the next checks look at.
  doc.tracks.Add_Child(cargado, -1);
  TVolGPS suelto(nullptr);
  viejo->track = cargado;
  EXPECT_EQ(flota.Get_Current_Mobile()->track, cargado);
  EXPECT_EQ(flota.Find_Mobile_By_Track(cargado), 1);
  viejo->track = &suelto;
  // Asking for the current mobile is what clears the pointer: a track missing from the document is
  // dropped before the mobile is returned.
  EXPECT_EQ(flota.Get_Current_Mobile()->track, nullptr);
  EXPECT_EQ(flota.Find_Mobile_By_Track(&suelto), -1);

  // Ending a replay: replay mobiles go inactive, the first active mobile is current.
  joven->tipo_fuente = 3;
  joven->activo = true;
  futuro->activo = true;
  flota.fuente_replay = 3;
  flota.Select_Mobile(joven);
  flota.Reset_Selection();
  EXPECT_EQ(flota.fuente_replay, -1);
  EXPECT_FALSE(joven->Is_Active());
  EXPECT_EQ(flota.Get_Current_Mobile(), futuro);
}

}  // namespace

namespace {

// Asking for a position chooses a current mobile first if there is none, so the answer depends on
// which mobiles are active at that moment.
TEST(ControlFlota, PositionsOfTheCurrentMobileRepairTheChoiceFirst) {
  FlotaVacia flota;
  TPuntoCoord p;
  // The point starts filled, so finding it empty shows that a fleet without mobiles clears it and
  // does not leave the old value.
  p.Set_Grados(TPuntoGrados(5.0, 5.0));
  flota.Get_Current_Position(p);
  EXPECT_FALSE(p.Rellenado());
  TDatosMovilMovingMap* a = Nuevo_Movil(flota, "a", "", 2.0, 41.0, 0.0f);
  TDatosMovilMovingMap* b = Nuevo_Movil(flota, "b", "", 3.0, 42.0, 0.0f);
  struct Caso {
    bool b_activo;
    double lon;
  };
  // With neither mobile active the first one is taken, at longitude 2. Once b is active it is
  // preferred although it comes second, at longitude 3.
  for (Caso c : {Caso{false, 2.0}, Caso{true, 3.0}}) {
    b->activo = c.b_activo;
    flota.Set_Current_Mobile(nullptr);
    flota.Get_Current_Position(p);
    TPuntoGrados g(0.0, 0.0);
    ASSERT_TRUE(p.Get_Grados(g));
    EXPECT_NEAR(g.lon, c.lon, 1e-6) << c.b_activo;
    EXPECT_EQ(flota.Get_Current_Mobile(), c.b_activo ? b : a);
  }
}

}  // namespace

namespace {

TEST(ControlFlota, ExtentGrowsAroundOneMobileAndClosingLeavesNoMobile) {
  quorv_test::Carga_Datums_Del_Programa();
  FlotaVacia flota;
  TDatosMovilMovingMap* m = Nuevo_Movil(flota, "a", "", 2.0, 41.0, 0.0f);
  m->activo = true;
  m->tiene_datos = true;
  TRectCoord rect;
  // The rectangle comes in empty and the fleet has one mobile, so the result is the margin around
  // a single point.
  EXPECT_TRUE(flota.Incre_Extremos(rect));
  ASSERT_TRUE(rect.Is_Valid());
  // One point grown by 500 m on every side (the rectangle's degrees of a 6 300 km sphere: the
  // east-west side shrinks with the latitude's cosine).
  EXPECT_FALSE(rect.Is_Small());
  // 500 m on either side make 1000 m of height. The same degrees of longitude are shorter at 41
  // degrees north, so the width is about 1000 x 0.755 = 755 m.
  EXPECT_NEAR(rect.Height_Metres(), 1000.0, 30.0);
  EXPECT_NEAR(rect.Width_Metres(), 1000.0 * std::cos(41.0 * 3.14159265358979 / 180.0), 30.0);
  flota.Close(true);
  EXPECT_EQ(flota.Mobile_Count(), 0);
  EXPECT_EQ(flota.Get_Current_Mobile(), nullptr);
  EXPECT_FALSE(flota.Is_Active());
}

}  // namespace

namespace {

// A fix the fleet judges valid (or not), with a name when given.
TDatosGPSActual Fix_Vehiculo(char const* nombre, bool valido, double lon = 1.5, double lat = 42.5) {
  TDatosGPSActual f;
  f.Status = 1;
  f.Position_Valid = valido;
  // The present time gives the fix a current year, so its validity is left to the position flag
  // passed in.
  f.Time.Set_Ahora();
  f.Position.Set_Grados(TPuntoGrados(lon, lat, 1000.0f));
  // This text is the vehicle's name, by which the fleet finds or makes the mobile. An empty one
  // means an unnamed source.
  f.Text_18 = nombre;
  return f;
}

// The fixes go in on a reader thread while this thread serves the UI calls (when `servir`), until the
// reader is done.
void Desde_Lector(TControlFlota& flota, quorv_test::EventoGPSDoble& ventana, bool servir,
                  std::function<void()> const& lector) {
  // Set by the reader as its last act and polled by the loop below, so it has to be atomic.
  std::atomic<bool> hecho{false};
  std::thread hilo([&] {
    lector();
    hecho.store(true);
  });
  // A plain join here would leave the reader waiting for an answer nobody gives, so this thread
  // keeps taking messages until the reader has finished.
  while (!hecho.load()) {
    for (quorv_test::MensajeGPS const& m : ventana.Take_All()) {
      // With servir off the message is still taken from the window and handed over, but with the
      // flag that says not to serve it. That plays a UI thread that does not answer.
      if (m.message == kMensajeLlamadaUI) Serve_UI_Call(m.l_param, servir);
    }
    std::this_thread::yield();
  }
  hilo.join();
  // A message can arrive between the last look in the loop and the end of the reader. Its sender
  // has finished, so it is handed over with the flag off.
  for (quorv_test::MensajeGPS const& m : ventana.Take_All()) {
    if (m.message == kMensajeLlamadaUI) Serve_UI_Call(m.l_param, false);
  }
  (void)flota;
}

// The activation publishes the moving objects' settings again: the setting itself changes.
struct AjustesMovil {
  // Changing the setting alone is not enough: the moving objects read a published copy, so it is
  // refreshed after each change. The end of the scope sets recording on, whatever it was before.
  explicit AjustesMovil(bool grabar) {
    TConfig::Global().GravarTrack_MovingMap = grabar;
    TDatosMovilMovingMap::Refresh_Settings(TConfig::Global());
  }
  ~AjustesMovil() {
    TConfig::Global().GravarTrack_MovingMap = true;
    TDatosMovilMovingMap::Refresh_Settings(TConfig::Global());
  }
};

// An index without a mobile counts as having no track, so a wrong count cannot lead to a null
// being read.
bool Con_Track(TControlFlota& flota, int32_t i) {
  TDatosMovilMovingMap* m = flota.Mobile(i);
  return m != nullptr && m->track != nullptr;
}

// Goes through the three ways a fix can meet the fleet: an unnamed source, a UI thread that does
// not answer, and vehicles with names.
TEST(ControlFlota, FixesFromAReaderFindOrMakeTheirMobiles) {
  quorv_test::Carga_Datums_Del_Programa();
  // Shortens the wait for the UI thread, since one block below lets it run out on purpose. The
  // value 0 at the end undoes the setting.
  Set_UI_Call_Bound_For_Tests(200);
  struct Caso {
    char const* que;
    bool grabar;
    bool valido;
    bool con_track;
  };
  // An unnamed source: one mobile, recording only when tracks are recorded and the fix is valid.
  for (Caso const& c : {Caso{"records", true, true, true}, Caso{"no recording", false, true, false},
                        Caso{"invalid fix", true, false, false}}) {
    AjustesMovil ajustes(c.grabar);
    TDatos_QuorvGPS doc;
    doc.flota.Close(false);
    quorv_test::EventoGPSDoble ventana;
    doc.flota.Set_Event_Target(&ventana);
    bool creado = false;
    // Starts at -2 because the fleet uses -1 for a refusal, so a call that never ran can be told
    // from one that was refused.
    int32_t i = -2;
    int32_t j = -2;
    Desde_Lector(doc.flota, ventana, true, [&] {
      i = doc.flota.Find_Or_Add_Mobile(7, "", creado, c.valido, TTempsUTC());
      bool otra = false;
      // The second call with the same source must find the mobile the first one made, so both
      // indexes are 0 and the count stays at 1.
      j = doc.flota.Find_Or_Add_Mobile(7, "", otra, c.valido, TTempsUTC());
    });
    EXPECT_EQ(i, 0) << c.que;
    EXPECT_EQ(j, 0) << c.que;
    EXPECT_TRUE(creado) << c.que;
    ASSERT_EQ(doc.flota.Mobile_Count(), 1) << c.que;
    EXPECT_EQ(doc.flota.Mobile(0)->id_fuente, 7) << c.que;
    EXPECT_TRUE(doc.flota.Mobile(0)->Is_Active()) << c.que;
    EXPECT_EQ(Con_Track(doc.flota, 0), c.con_track) << c.que;
    if (c.con_track) {
      // The track must also be in the document's list: the fleet drops a mobile's track that the
      // document does not hold.
      EXPECT_NE(doc.Find_Track(doc.flota.Mobile(0)->track), nullptr) << c.que;
    }
    // The only mobile is current.
    EXPECT_EQ(doc.flota.Get_Current_Mobile_Index(), 0) << c.que;
  }

  // Without the UI thread's loop the wait ends and the mobile has no track; the next valid fix, with
  // the loop running, gives it one.
  {
    TDatos_QuorvGPS doc;
    doc.flota.Close(false);
    quorv_test::EventoGPSDoble ventana;
    doc.flota.Set_Event_Target(&ventana);
    // Nobody answers the UI call, so the mobile is left without a track, yet the fix is stored in
    // it. The call repeated with answers fills in the missing track on the same mobile and makes
    // no second one.
    Desde_Lector(doc.flota, ventana, false, [&] { doc.flota.New_Fix(3, Fix_Vehiculo("", true)); });
    ASSERT_EQ(doc.flota.Mobile_Count(), 1);
    EXPECT_FALSE(Con_Track(doc.flota, 0));
    EXPECT_TRUE(doc.flota.Mobile(0)->Has_Data()) << "the fix itself is not lost";
    Desde_Lector(doc.flota, ventana, true, [&] { doc.flota.New_Fix(3, Fix_Vehiculo("", true)); });
    ASSERT_EQ(doc.flota.Mobile_Count(), 1);
    EXPECT_TRUE(Con_Track(doc.flota, 0));
  }

  // Named vehicles: a new name gets its own mobile; one whose mobile records is found; one whose
  // mobile has no recording track starts again in a new mobile of the name.
  {
    TDatos_QuorvGPS doc;
    doc.flota.Close(false);
    quorv_test::EventoGPSDoble ventana;
    doc.flota.Set_Event_Target(&ventana);
    bool creado_a = false;
    bool creado_b = false;
    bool creado_c = false;
    int32_t a = -2;
    int32_t b = -2;
    int32_t c = -2;
    // The three calls run in order on one thread: "camion" is made at 0, "furgo" at 1, and
    // "camion" is found again at 0 because its mobile has a recording track.
    Desde_Lector(doc.flota, ventana, true, [&] {
      a = doc.flota.Find_Or_Add_Mobile(1, "camion", creado_a, true, TTempsUTC());
      b = doc.flota.Find_Or_Add_Mobile(1, "furgo", creado_b, true, TTempsUTC());
      c = doc.flota.Find_Or_Add_Mobile(1, "camion", creado_c, true, TTempsUTC());
    });
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 0);
    EXPECT_TRUE(creado_a);
    EXPECT_TRUE(creado_b);
    EXPECT_FALSE(creado_c);
    ASSERT_TRUE(Con_Track(doc.flota, 0));
    TDatosMovilMovingMap* viejo = doc.flota.Mobile(0);
    {
      // The mobile is held for writing while its track changes, since other threads may read it.
      TThreadBlockElem bloqueo(viejo, BlockElem_Escritura);
      viejo->track = nullptr;
    }
    // Starts as true so that the call has to clear it. A vehicle that restarts under a known name
    // is not reported as new.
    bool creado_d = true;
    int32_t d = -2;
    Desde_Lector(doc.flota, ventana, true,
                 [&] { d = doc.flota.Find_Or_Add_Mobile(1, "camion", creado_d, true, TTempsUTC()); });
    EXPECT_FALSE(creado_d);
    // Still two mobiles: the old "camion" left the fleet, "furgo" moved up to index 0 and the new
    // "camion" was added at the end, at index 1.
    ASSERT_EQ(doc.flota.Mobile_Count(), 2);
    EXPECT_EQ(d, 1);
    EXPECT_NE(doc.flota.Mobile(1), viejo);
    EXPECT_STREQ(doc.flota.Mobile(1)->nombre.c_str(), "camion");
    EXPECT_TRUE(Con_Track(doc.flota, 1));
    // The replaced mobile is not waiting to be freed any more, so there is nothing left to
    // release.
    EXPECT_EQ(doc.flota.Release_Retired(), 0);
  }
  Set_UI_Call_Bound_For_Tests(0);
}

// Fills the fleet with named vehicles to its limit and checks what is refused, what is still let
// in and how often the log mentions it.
TEST(ControlFlota, NoMoreThanTheMostVehiclesAreFollowed) {
  std::string const log = quorv_test::NewTempSubdir("flota_tope") + "/common.log";
  auto* registro = new TRegistra(log.c_str(), true, true, true, true);
  TRegistra* anterior = TRegistra::Comun();
  TRegistra::Set_Comun(registro);
  registro->Start();
  {
    FlotaVacia flota;
    bool creado = false;
    for (int32_t i = 0; i < TControlFlota::kMaxVehiculos; ++i) {
      char nombre[16];
      std::snprintf(nombre, sizeof nombre, "v%d", static_cast<int>(i));
      // Each new name gets the next index, so the loop also shows that no two names share a
      // mobile.
      ASSERT_EQ(flota.Find_Or_Add_Mobile(1, nombre, creado, true, TTempsUTC()), i);
    }
    // The own receiver is no vehicle.
    EXPECT_GE(flota.Find_Or_Add_Mobile(0, "", creado, true, TTempsUTC()), 0);
    // Refusal is -1 from this call and false from New_Fix. The count stays at the limit plus one,
    // the extra mobile being the own receiver let in just before.
    EXPECT_EQ(flota.Find_Or_Add_Mobile(1, "otro", creado, true, TTempsUTC()), -1);
    EXPECT_EQ(flota.Find_Or_Add_Mobile(1, "y otro", creado, true, TTempsUTC()), -1);
    EXPECT_FALSE(flota.New_Fix(1, Fix_Vehiculo("tercero", true)));
    EXPECT_EQ(flota.Mobile_Count(), TControlFlota::kMaxVehiculos + 1);
  }
  std::string const texto = quorv_test::ReadFileBytes(log);
  size_t const primera = texto.find("more than 256 vehicles");
  EXPECT_NE(primera, std::string::npos);
  // Three vehicles were refused, but searching past the first match finds no other line, so a
  // steady stream of refused fixes does not fill the log.
  EXPECT_EQ(texto.find("more than 256 vehicles", primera + 1), std::string::npos) << "one line";
  TRegistra::Set_Comun(anterior);
  delete registro;
}

// Add_Mobile does the whole start in one call: it creates the mobile, reads its saved state,
// activates it, gives it a track and makes it current.
TEST(ControlFlota, AddingAMobileActivatesItWithItsTrackAndSavedState) {
  quorv_test::Carga_Datums_Del_Programa();
  TDatos_QuorvGPS doc;
  doc.flota.Close(false);
  // The state is stored under a key made from the vehicle's name and must be there before the
  // mobile is added, as it is read at that point.
  TConfig::Global().WritePrivateProfileString2("Vehicles", TDatosMovilMovingMap::State_Key("grua").c_str(),
                                               "X905=azul");
  int32_t const i = doc.flota.Add_Mobile(4, "grua");
  ASSERT_EQ(i, 0);
  TDatosMovilMovingMap* m = doc.flota.Mobile(0);
  EXPECT_TRUE(m->Is_Active());
  EXPECT_EQ(m->id_fuente, 4);
  EXPECT_STREQ(m->texto_905.c_str(), "azul");
  ASSERT_NE(m->track, nullptr);
  TStringNomFitx nombre;
  m->Track_File_Name(nombre);
  // The track carries the name the mobile itself works out, so the file can be found again from
  // the mobile.
  EXPECT_STREQ(m->track->nom.c_str(), nombre.c_str());
  EXPECT_EQ(doc.flota.Get_Current_Mobile(), m);
  // Asking for the track's name leaves the mobile without one.
  TConfig::Global().AskMovingMapTrackName = true;
  TTempsUTC t;
  t.Set_Ahora();
  // Activated a second time with the question switched on, the mobile gives up the track it had
  // and is left with none, but stays active. The time passed in becomes the start of the
  // recording.
  doc.flota.Activate_Mobile(4, m, t);
  TConfig::Global().AskMovingMapTrackName = false;
  EXPECT_EQ(m->track, nullptr);
  EXPECT_TRUE(m->Is_Active());
  EXPECT_DOUBLE_EQ((m->inicio_grabacion - t).segundos, 0.0);
  // The global configuration outlives this case, so the saved state is blanked for any later
  // mobile of the same name.
  TConfig::Global().WritePrivateProfileString2("Vehicles", TDatosMovilMovingMap::State_Key("grua").c_str(), "");
}

}  // namespace

namespace {

// Two mobiles are kept throughout, so each order shows both who received it and who did not.
TEST(ControlFlota, NavigationOrdersGoToTheCurrentMobileElseTheFirst) {
  CarpetaDatos carpeta;
  FlotaVacia flota;
  TGeoCode geocode;
  EXPECT_FALSE(flota.Get_Destination_Geocode(geocode));
  TDatosMovilMovingMap* primero = Nuevo_Movil(flota, "uno", "", 2.0, 41.0, 0.0f);
  TDatosMovilMovingMap* segundo = Nuevo_Movil(flota, "dos", "", 2.0, 41.0, 0.0f);
  flota.Set_Current_Mobile(nullptr);
  EXPECT_FALSE(flota.Get_Destination_Geocode(geocode)) << "neither a route nor a target";

  TBaliza bar(nullptr);
  bar.nom = "Bar";
  bar.posicion.Set_Grados(TPuntoGrados(2.5, 41.5));
  // No mobile has been selected, so the order goes to the first one. The waypoint also enters the
  // history of places, under its own name.
  flota.Go_To_Waypoint(&bar);
  EXPECT_EQ(primero->objetivo, &bar);
  EXPECT_EQ(segundo->objetivo, nullptr);
  ASSERT_NE(flota.Peek_Last_Historic(), nullptr);
  EXPECT_STREQ(flota.Peek_Last_Historic()->nombre.c_str(), "Bar");
  flota.Select_Mobile(segundo);
  EXPECT_FALSE(flota.Get_Destination_Geocode(geocode)) << "the current mobile has no target";
  flota.Select_Mobile(primero);
  ASSERT_TRUE(flota.Get_Destination_Geocode(geocode));
  EXPECT_STREQ(geocode.nombre.c_str(), "Bar");
  EXPECT_LT(geocode.posicion.Distance(bar.posicion, 1), 0.01);
  flota.Set_Current_Mobile(nullptr);
  flota.Go_To_Waypoint(nullptr);
  // A null waypoint removes the target and, unlike a real one, adds nothing to the history.
  EXPECT_EQ(primero->objetivo, nullptr);
  EXPECT_EQ(flota.GetListaBalizasHistorics()->geocodes.Count(), 1) << "no waypoint, no history";

  // The followed route's last waypoint is the destination.
  TRuta ruta(nullptr);
  // Two waypoints with different names, so the destination can be seen to come from the last and
  // not from the first.
  ruta.Add_Waypoint_At(bar.posicion, "Salida");
  TPuntoCoord llegada;
  llegada.Set_Grados(TPuntoGrados(2.75, 41.75));
  ruta.Add_Waypoint_At(llegada, "Llegada");
  flota.Select_Mobile(segundo);
  for (bool preguntar : {false, true}) {
    TConfig::Global().AskReRoutingAtStart = preguntar;
    // Cleared before each pass, so the value checked afterwards comes from Follow_Route: it turns
    // the flag on exactly when the question at the start is enabled. Following null turns it off
    // again.
    TConfig::Global().IsRoutingNow = false;
    flota.Follow_Route(&ruta, true);
    EXPECT_EQ(segundo->ruta, &ruta);
    EXPECT_TRUE(segundo->seguir_desde_inicio);
    EXPECT_EQ(static_cast<bool>(TConfig::Global().IsRoutingNow), preguntar);
    ASSERT_TRUE(flota.Get_Destination_Geocode(geocode));
    EXPECT_STREQ(geocode.nombre.c_str(), "Llegada");
    flota.Follow_Route(nullptr, false);
    EXPECT_EQ(segundo->ruta, nullptr);
    EXPECT_FALSE(segundo->seguir_desde_inicio);
    EXPECT_FALSE(static_cast<bool>(TConfig::Global().IsRoutingNow));
  }
  TConfig::Global().AskReRoutingAtStart = false;

  flota.Set_Goto_Target(&ruta);
  EXPECT_EQ(segundo->ruta_multiple, &ruta);
  // The call accepts any element. One that is not a route clears the earlier route instead of
  // leaving it in place.
  flota.Set_Goto_Target(&bar);
  EXPECT_EQ(segundo->ruta_multiple, nullptr) << "a waypoint is no route";

  // One mobile follows a route and the other has a target, so stopping has to reach both mobiles
  // and both kinds of navigation, not just the current mobile.
  flota.Follow_Route(&ruta, false);
  primero->Set_Target(&bar);
  TConfig::Global().IsRoutingNow = true;
  flota.Stop_Navigation_All();
  EXPECT_FALSE(static_cast<bool>(TConfig::Global().IsRoutingNow));
  EXPECT_EQ(segundo->ruta, nullptr);
  EXPECT_EQ(primero->objetivo, nullptr);
}

// Meets all the conditions for being picked or painted: visible, active and with data. Half a
// metre is taken from y because rows grow downwards while northing grows upwards.
void Visible_Activo(TDatosMovilMovingMap& m, double x, double y) {
  m.flags |= TElementoGPS::kFlagVisible;
  m.activo = true;
  m.tiene_datos = true;
  // The middle of the pixel.
  m.historia->puntos[m.historia->puntos.Count() - 1].posicion = elements_test::Utm(x + 0.5, y - 0.5);
}

TEST(ControlFlota, PickingAMobileNeedsTwoLiveOnesShownAndTakesTheLastNearby) {
  quorv_test::Carga_Datums_Del_Programa();
  using namespace elements_test::plano;
  Lienzo lienzo(kLado, kLado);
  elements_test::Mapa dc(kLado, kLado);
  dc.rasterizer = &lienzo.r;
  // One metre per pixel with the given point in the middle, so offsets in metres can be read
  // directly as offsets in pixels.
  dc.Plano(kX0, kY0, 1.0f);
  FlotaVacia flota;
  TDatosMovilMovingMap* propio = Nuevo_Movil(flota, "", "", 0.0, 0.0, 0.0f);
  Visible_Activo(*propio, kX0, kY0);
  TDatosMovilMovingMap* replay = Nuevo_Movil(flota, "replay", "", 0.0, 0.0, 0.0f);
  replay->tipo_fuente = 3;
  Visible_Activo(*replay, kX0 + 2.0, kY0);
  TPointIG const centro(kLado / 2, kLado / 2);
  // Two mobiles lie near the centre, but the replay one does not count as live. With just one left
  // there is nothing to choose between, and the answer is -1.
  EXPECT_EQ(flota.Pick_Mobile_At(centro, dc, 5), -1) << "the own mobile and a replay";
  TDatosMovilMovingMap* vehiculo = Nuevo_Movil(flota, "camion", "", 0.0, 0.0, 0.0f);
  // 40 m east and 30 m south of the centre is pixel (140, 130).
  Visible_Activo(*vehiculo, kX0 + 40.0, kY0 - 30.0);
  struct Caso {
    TPointIG pixel;
    int32_t radio;
    int32_t esperado;
  };
  // The replay mobile is at (102, 100). Radius 5 at the centre reaches it and the own one, and the
  // later index, 1, wins; radius 1 reaches the own one alone. Pixel (137, 127) is 3 columns and 3
  // rows from the vehicle: radius 6 finds it and 5 does not, so the offsets are added, 3 + 3 = 6.
  // A straight line would be about 4.2 and within 5.
  for (Caso const& c : {Caso{centro, 5, 1}, Caso{TPointIG(100, 100), 1, 0}, Caso{TPointIG(140, 130), 0, 2},
                        Caso{TPointIG(137, 127), 6, 2}, Caso{TPointIG(137, 127), 5, -1},
                        Caso{TPointIG(10, 10), 20, -1}}) {
    EXPECT_EQ(flota.Pick_Mobile_At(c.pixel, dc, c.radio), c.esperado) << c.pixel.x << "," << c.pixel.y << " " << c.radio;
  }
  // Hiding the vehicle brings the live mobiles back down to one, so even a click right on it picks
  // nothing.
  vehiculo->flags &= ~TElementoGPS::kFlagVisible;
  EXPECT_EQ(flota.Pick_Mobile_At(TPointIG(140, 130), dc, 5), -1) << "a hidden vehicle does not count";

  // Every shown mobile paints itself; a hidden one does not.
  lienzo.Fill(kGris);
  dc.reduced_drawing = 1;
  flota.Paint_Mobiles(dc);
  EXPECT_NE(lienzo.At(100, 100), kGris);
  EXPECT_NE(lienzo.At(102, 100), kGris);
  // The hidden vehicle's pixel keeps the background, while those of the own and replay mobiles
  // changed.
  EXPECT_EQ(lienzo.At(140, 130), kGris);
  EXPECT_TRUE(lienzo.GuardaIntacta());
}

// The two coordinate texts must be the two halves of the text the position itself writes, for a
// degree, a UTM and a projected system.
TEST(ControlFlota, CoordinateTextsOfTheShownPositionInTheDisplaySystem) {
  quorv_test::Carga_Datums_Del_Programa();
  DString error;
  ASSERT_TRUE(Proyecciones_Engine().Load(error)) << error.c_str();
  FlotaVacia flota;
  DString sistema, e1, e2, v1, v2;
  Nuevo_Movil(flota, "primero", "", 1.5, 42.5, 0.0f);
  TDatosMovilMovingMap* actual = Nuevo_Movil(flota, "actual", "", 2.25, 41.75, 0.0f);
  flota.Select_Mobile(actual);
  // The display system is shared by the process, so its value is kept and put back at the end.
  int const antes = *Coord_Settings().sistema;
  TPuntoCoord p;
  // The position is taken from the selected mobile, not from the first, so reading the wrong one
  // would give different coordinates.
  actual->Current_Position(p, 3, true, false);
  struct Caso {
    int sistema;
    char const* e1;
    char const* e2;
  };
  // A projection of the list that is neither UTM nor degrees.
  int proyectado = -1;
  // Takes the first projection with an id above 1, since 0 and 1 are the other two cases. The id
  // comes from the loaded list, so no particular projection is assumed.
  for (int i = 0; i < Proyecciones_Engine().Count() && proyectado < 0; ++i) {
    if (Proyecciones_Engine().Id_At(i) > 1) proyectado = Proyecciones_Engine().Id_At(i);
  }
  ASSERT_GT(proyectado, 1);
  for (Caso const& c : {Caso{1, "LAT", "LON"}, Caso{0, "X", "Y"}, Caso{proyectado, "X", "Y"}}) {
    *Coord_Settings().sistema = c.sistema;
    flota.GetStringCoords(sistema, e1, e2, v1, v2);
    EXPECT_STREQ(e1.c_str(), c.e1) << c.sistema;
    EXPECT_STREQ(e2.c_str(), c.e2) << c.sistema;
    TProyeccionVirtual* proy = Proyecciones_Engine().Find_By_Id(c.sistema);
    ASSERT_NE(proy, nullptr);
    EXPECT_STREQ(sistema.c_str(), proy->Display_Name().c_str());
    DString texto;
    p.Coord_a_String(texto, true, *Coord_Settings().datum_display);
    std::string t = texto.c_str();
    ASSERT_FALSE(v1.IsEmpty()) << c.sistema;
    ASSERT_FALSE(v2.IsEmpty()) << c.sistema;
    EXPECT_EQ(std::string(v2.c_str()).find('\t'), std::string::npos);
    if (c.sistema == 0) {
      // The zone goes with the easting: "31T 430000" and the northing.
      EXPECT_NE(std::string(v1.c_str()).find(' '), std::string::npos);
      // The UTM text has three parts: zone, easting and northing. Turning the first tab into a
      // space joins the zone to the easting, which leaves two parts as in the other systems.
      t[t.find('\t')] = ' ';
    }
    EXPECT_EQ(std::string(v1.c_str()) + "\t" + v2.c_str(), t) << c.sistema;
  }
  *Coord_Settings().sistema = antes;
}

}  // namespace

namespace {

// Only a valid fix (a position, a connection, a year from 2008 on) makes the own mobile's recording
// track.
TEST(ControlFlota, OnlyAValidFixMakesTheOwnMobilesRecordingTrack) {
  quorv_test::Carga_Datums_Del_Programa();
  struct Caso {
    char const* que;
    int32_t estado;
    bool posicion;
    int year;
    bool con_track;
  };
  for (Caso const& c : {Caso{"valid", 1, true, 0, true}, Caso{"no connection", 0, true, 0, false},
                        Caso{"no position", 1, false, 0, false}, Caso{"of 2005", 1, true, 2005, false},
                        Caso{"of 2008", 1, true, 2008, true}}) {
    TDatos_QuorvGPS doc;
    // Leaves the fleet with just its own mobile, ready for fixes from source 0.
    doc.flota.Vacia();
    TDatosGPSActual f = Fix_Vehiculo("", c.posicion);
    f.Status = c.estado;
    // Replaces the year alone; 0 in the table means that the present time stays.
    if (c.year != 0) f.Time.year = c.year;
    // Both sides are booleans, so this demands that the judgement of the fix equals the expected
    // presence of a track.
    EXPECT_FALSE(TControlFlota::Fix_Valid(f) != c.con_track) << c.que;
    // Source 0 is the own receiver, so the fix goes to the existing mobile even when it is not
    // valid, and the count stays at 1.
    doc.flota.New_Fix(0, f);
    ASSERT_EQ(doc.flota.Mobile_Count(), 1) << c.que;
    EXPECT_EQ(doc.flota.Own_Mobile()->track != nullptr, c.con_track) << c.que;
  }
}

}  // namespace

namespace {

// The box depends on two things: a sender exists and the fleet is active. What the sender is doing
// changes its text, not whether it is shown.
TEST(ControlFlota, TheSendersStatusIsShownWhileTheFleetIsActive) {
  using namespace elements_test::plano;
  // The canvas is compared pixel by pixel in 16-bit form, so the colour is converted the same way
  // first.
  uint16_t const cian = TColoresIG::F_LtCyan().Col16bits_565();
  struct Caso {
    char const* que;
    bool activo;
    bool emisor;
    bool con_texto;
    bool enviando;
    bool caja;
  };
  for (Caso const& c : {Caso{"failed sender's text", true, true, true, false, true},
                        Caso{"a new sender, sending", true, true, false, true, true},
                        Caso{"a new sender says it is off", true, true, false, false, true},
                        Caso{"no sender", true, false, true, true, false},
                        Caso{"fleet inactive", false, true, true, true, false}}) {
    SCOPED_TRACE(c.que);
    Lienzo lienzo(kLado, kLado);
    elements_test::Mapa dc(kLado, kLado);
    dc.rasterizer = &lienzo.r;
    dc.Plano(kX0, kY0, 1.0f);
    lienzo.Fill(kGris);
    FlotaVacia flota;
    Nuevo_Movil(flota, "", "", 2.0, 41.0, 0.0f)->activo = c.activo;
    if (c.emisor) {
      // The sender is built but not started, so no sending goes on here. It passes to the class
      // when set as the instance and goes away with Delete_Instance, which is also called when
      // there was none.
      auto* emisor = new TThreadEnvioPuntosQTP();
      if (c.con_texto) emisor->Fail("no network");
      TThreadEnvioPuntosQTP::Set_Instance(emisor);
    }
    TConfig::Global().GPRS_Sending_Enabled.store(c.enviando);
    flota.Paint_Sender_Status(dc);
    TThreadEnvioPuntosQTP::Delete_Instance();
    TConfig::Global().GPRS_Sending_Enabled.store(false);
    // The box lies across the lower third of the view.
    EXPECT_EQ(lienzo.At(0, kLado * 5 / 6), c.caja ? cian : kGris);
    EXPECT_EQ(lienzo.At(kLado / 2, kLado / 3), kGris);
  }
}

}  // namespace

namespace {

// Follows the indexes as replay mobiles enter and leave: they go in ahead of other mobiles, so the
// index of an existing one can change.
TEST(ControlFlota, ReplayMobilesTakeTheirPlaceAndTheSelection) {
  quorv_test::Carga_Datums_Del_Programa();
  TDatos_QuorvGPS doc;
  TControlFlota& flota = doc.flota;
  flota.Vacia();
  TDatosMovilMovingMap* propio = flota.Own_Mobile();
  // The own mobile is active so that there is one to return to when the replay ends.
  propio->activo = true;
  auto* uno = new TVolGPS(nullptr);
  auto* dos = new TVolGPS(nullptr);
  doc.tracks.Add_Child(uno, -1);
  doc.tracks.Add_Child(dos, -1);

  // With one mobile present the replay goes to index 1, and fuente_replay takes the same number.
  // The replay mobile becomes active and current, and the fleet's status changes to 6.
  TDatosMovilMovingMap* replay = flota.Replay_Track(uno);
  EXPECT_EQ(flota.fuente_replay, 1);
  ASSERT_EQ(flota.Mobile_Count(), 2);
  EXPECT_EQ(flota.Mobile(1), replay);
  auto* reproductor = dynamic_cast<TDatosMovilMovingMapPlayTrack*>(replay);
  ASSERT_NE(reproductor, nullptr);
  EXPECT_EQ(replay->tipo_fuente, 3);
  EXPECT_EQ(replay->id_fuente, 1);
  EXPECT_FLOAT_EQ(reproductor->factor_velocidad, 1.0f);
  EXPECT_EQ(replay->Get_Played_Track(), uno);
  EXPECT_TRUE(replay->Is_Active());
  EXPECT_EQ(flota.Get_Current_Mobile_Index(), 1);
  EXPECT_EQ(flota.Fleet_Status(), 6);
  // Again: the replay mobile there takes the other track.
  EXPECT_EQ(flota.Replay_Track(dos), replay);
  EXPECT_EQ(flota.Mobile_Count(), 2);
  EXPECT_EQ(replay->Get_Played_Track(), dos);

  // The replay mobile of a track is found again; another track gets its own, selected on request.
  EXPECT_EQ(flota.Add_Replay_Mobile(dos, false), replay);
  // The first replay mobile now plays dos, so nobody plays uno and a new mobile is made. It enters
  // at index 1 and pushes the earlier one to index 2.
  TDatosMovilMovingMap* otro = flota.Add_Replay_Mobile(uno, true);
  ASSERT_NE(otro, replay);
  EXPECT_EQ(flota.Mobile_Count(), 3);
  EXPECT_EQ(flota.Mobile(1), otro);
  EXPECT_EQ(flota.Get_Current_Mobile(), otro);
  EXPECT_EQ(flota.fuente_replay, 1);

  // Ending the replay: replay mobiles go inactive, the own mobile is current again.
  flota.Reset_Selection();
  EXPECT_EQ(flota.fuente_replay, -1);
  EXPECT_FALSE(otro->Is_Active());
  EXPECT_FALSE(replay->Is_Active());
  EXPECT_EQ(flota.Get_Current_Mobile(), propio);

  // A replayed track that goes takes its replay mobile with it.
  flota.Forget_Element(uno);
  EXPECT_EQ(flota.Mobile_Count(), 2);
  EXPECT_EQ(flota.Mobile_Index(otro), -1);
  EXPECT_EQ(flota.Mobile_Index(replay), 1);

  // With the virtual port as entry 0 the replay takes index 0; the own mobile there keeps its place
  // after it.
  TConfigPuerto e = TConfig::Global().Puertos.Get_Port(0);
  // The original port is kept and written back right after the replay starts, ahead of the checks,
  // because the port list belongs to the global configuration.
  int32_t const antes = e.Port_Id;
  e.Port_Id = kPuertoVirtual;
  TConfig::Global().Puertos.Set_Port(0, e);
  TDatosMovilMovingMap* virtual_ = flota.Replay_Track(uno);
  e.Port_Id = antes;
  TConfig::Global().Puertos.Set_Port(0, e);
  EXPECT_EQ(flota.fuente_replay, 0);
  // The replay mobile enters at index 0 and the own one shifts to 1, so the own mobile cannot be
  // assumed to be the first.
  EXPECT_EQ(flota.Mobile(0), virtual_);
  EXPECT_EQ(flota.Mobile(1), propio);
  EXPECT_EQ(virtual_->Get_Played_Track(), uno);
}

}  // namespace

namespace {

// The recording orders reach the current mobile's track; without a current mobile nothing happens.
TEST(ControlFlota, RecordingOrdersGoToTheCurrentMobilesTrack) {
  FlotaVacia flota;
  // Without a mobile the split is simply ignored, and the deletion reports false.
  flota.Split_Track();
  EXPECT_FALSE(flota.Delete_Last_Segment());
  TVolGPS track(nullptr);
  Graba(track, 0, 10);
  TDatosMovilMovingMap* m = Nuevo_Movil(flota, "", "", 2.0, 41.0, 0.0f);
  m->track = &track;
  flota.Split_Track();
  // The split came after ten points, so these four form a second segment, the one the deletion
  // removes.
  Graba(track, 10, 14);
  ASSERT_TRUE(flota.Delete_Last_Segment());
  // The last segment goes, the first ten points stay.
  EXPECT_LT(track.puntos.Count(), 14);
  EXPECT_GE(track.puntos.Count(), 9);
  // The track is a local declared after the fleet and so is destroyed before it. Clearing the
  // pointer keeps the mobile from referring to it.
  m->track = nullptr;
}

}  // namespace

namespace {

// With a single mobile the fleet's fix is copied into it; with several the fleet cannot tell whose
// it is.
TEST(ControlFlota, TheOnlyMobileShowsTheFleetFix) {
  FlotaVacia flota;
  TDatosMovilMovingMap* solo = Nuevo_Movil(flota, "", "", 2.0, 41.0, 0.0f);
  TDatosGPSActual f = Fix_Con(1, true);
  f.Satellites = 9;
  flota.Set_GPS_Fix(f);
  EXPECT_EQ(solo->ultimo_fix.Satellites, 9);
  Nuevo_Movil(flota, "otro", "", 2.0, 41.0, 0.0f);
  f.Satellites = 4;
  // The fleet's own fix changes to 4 satellites, while the first mobile still has the 9 copied
  // when it was alone.
  flota.Set_GPS_Fix(f);
  EXPECT_EQ(flota.Get_GPS_Fix().Satellites, 4);
  EXPECT_EQ(solo->ultimo_fix.Satellites, 9) << "two mobiles: each keeps its own";
}

}  // namespace
