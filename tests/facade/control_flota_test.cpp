#include "engine/facade/control_flota.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/configuracion.h"
#include "engine/base/registra.h"
#include "engine/facade/config.h"
#include "engine/base/temps.h"
#include "engine/facade/datos_gps_actual.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/geo/punto_coord.h"
#include "engine/geo/rect_coord.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/tracks/vol_gps.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/vectormaps/geo_code.h"
#include "engine/vectormaps/lista_geo_codes.h"
#include "platform/file_system.h"
#include "tests/support/datums_programa.h"
#include "tests/support/test_env.h"

namespace {

double g_reloj = 0.0;
double Reloj_Prueba() { return g_reloj; }

// 2024-06-15 12:00:00 UTC and 2005-06-15 12:00:00 UTC.
constexpr double k2024 = 1718452800.0;
constexpr double k2005 = 1118836800.0;

struct RelojFijo {
  explicit RelojFijo(double t) {
    g_reloj = t;
    Set_Reloj(Reloj_Prueba);
  }
  ~RelojFijo() { Set_Reloj(nullptr); }
};

TDatosMovilMovingMap* Nuevo_Movil(TControlFlota& flota, char const* nombre, char const* texto2, double lon, double lat,
                                  float alt) {
  auto* m = new TDatosMovilMovingMap(&flota, nullptr);
  m->nombre = nombre;
  m->nombre2 = texto2;
  TPuntoCoord p;
  p.Set_Grados(TPuntoGrados(lon, lat, alt));
  m->historia->puntos[m->historia->puntos.Count() - 1].posicion = p;
  return flota.Anyade_Movil(m);
}

TDatosGPSActual Fix_Con(int32_t estado, bool posicion) {
  TDatosGPSActual f;
  f.Status = estado;
  f.Position_Valid = posicion;
  return f;
}

TEST(ControlFlota, StatusByReplayActivityAndTheFleetFix) {
  struct Caso {
    int32_t replay;
    bool activo;
    int32_t estado;
    bool posicion;
    int32_t esperado;
  };
  for (Caso c : {Caso{1, true, 1, true, 6}, Caso{0, false, 0, false, 6}, Caso{-1, false, 1, true, 0},
                 Caso{-1, true, 0, true, 3}, Caso{-1, true, 2, false, 2}, Caso{-1, true, 1, false, 4},
                 Caso{-1, true, 1, true, 5}}) {
    TControlFlota flota;
    TDatosMovilMovingMap* m = Nuevo_Movil(flota, "", "", 2.0, 41.0, 0.0f);
    m->activo = c.activo;
    flota.fuente_replay = c.replay;
    flota.Set_GPS_Fix(Fix_Con(c.estado, c.posicion));
    EXPECT_EQ(flota.Fleet_Status(), c.esperado) << c.replay << " " << c.activo << " " << c.estado;
    TValCampo v;
    ASSERT_TRUE(flota.Retorna_Val_Campo_Global(330, v, true, true));
    EXPECT_EQ(v.AsInteger(), c.esperado);
  }
}

TEST(ControlFlota, TextCommands) {
  TControlFlota flota;
  Nuevo_Movil(flota, "propio", "", 2.0, 41.0, 0.0f);
  Nuevo_Movil(flota, "camion", "ruta 7", 2.125, 41.875, 123.5f);
  Nuevo_Movil(flota, "furgo", "", -3.5, 40.25, 0.0f);
  flota.Set_GPS_Fix(Fix_Con(1, true));
  flota.moviles[0].activo = true;
  // The stored position is the one written, to 8 decimals of degrees.
  TPuntoGrados g(0.0, 0.0);
  ASSERT_TRUE(flota.moviles[1].historia->puntos[flota.moviles[1].historia->puntos.Count() - 1].posicion.Get_Grados(g));
  ASSERT_NEAR(g.lon, 2.125, 1e-6);
  char posicion[96];
  std::snprintf(posicion, sizeof posicion, "%.8f,%.8f,123.5,camion,ruta 7", g.lon, g.lat);
  struct Caso {
    std::string comando;
    std::string previo;
    std::string esperado;
  };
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

TEST(ControlFlota, FleetFields) {
  std::string const ini = quorv_test::TempDir() + "/flota_campos.ini";
  std::remove(ini.c_str());
  TConfiguracion almacen("flota_campos.ini", TConfiguracion::kModoIni);
  almacen.Init();
  almacen.WritePrivateProfileString2("TiempoReal", "Activated_Alarms", "64,");
  almacen.WritePrivateProfileString2("Alarms", "64", "1,1,1000.00000000,0,0.00000000,0,");

  TControlFlota flota;
  flota.Load_Alarms(&almacen);
  TValCampo v;
  {
    RelojFijo reloj(k2024);
    ASSERT_TRUE(flota.Retorna_Val_Campo_Global(601, v, true, true));
    EXPECT_STREQ(v.texto.c_str(), "--:--:--");
    TDatosGPSActual fix = Fix_Con(1, true);
    fix.Satellites = 7;
    fix.Text_18 = "uno";
    fix.Text_20 = "dos";
    flota.New_Fix(5, fix);
    flota.Set_GPS_Fix(fix);
    g_reloj = k2024 + 3725.0;
    ASSERT_TRUE(flota.Retorna_Val_Campo_Global(601, v, true, true));
    EXPECT_STREQ(v.texto.c_str(), "01:02:05");
    ASSERT_TRUE(flota.Retorna_Val_Campo_Global(90, v, true, true));
    EXPECT_EQ(v.AsInteger(), 7);
    ASSERT_TRUE(flota.Retorna_Val_Campo_Global(49, v, true, true));
    EXPECT_STREQ(v.texto.c_str(), "unodos");
    fix.Status = 0;
    flota.Set_GPS_Fix(fix);
    ASSERT_TRUE(flota.Retorna_Val_Campo_Global(90, v, true, true));
    EXPECT_EQ(v.AsInteger(), 0);

    // The local clock's texts, as the date-time's own forms write them.
    TTemps local;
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
    RelojFijo reloj(k2005);
    for (auto const& [campo, texto] : std::vector<std::pair<TEnumCampo, std::string>>{
             {86, "--:--"}, {349, "---- -- --"}, {366, "--:-- ---- -- --"}}) {
      ASSERT_TRUE(flota.Retorna_Val_Campo_Global(campo, v, true, true));
      EXPECT_EQ(std::string(v.texto.c_str()), texto) << campo;
    }
  }
  flota.Reset_Stopwatch();
  ASSERT_TRUE(flota.Retorna_Val_Campo_Global(346, v, true, true));
  EXPECT_STREQ(v.texto.c_str(), "00:00:00");

  // Any other field is the current mobile's, its alarm flag set when the alarm fires.
  EXPECT_FALSE(flota.Retorna_Val_Campo_Global(64, v, true, true));
  TDatosMovilMovingMap* m = Nuevo_Movil(flota, "coche", "", 2.0, 41.0, 0.0f);
  ASSERT_TRUE(flota.Retorna_Val_Campo_Global(602, v, true, true));
  EXPECT_STREQ(v.texto.c_str(), "coche");
  for (float valor : {5000.0f, 10.0f}) {
    m->contadores[1].valor = valor;
    TValCampo c;
    ASSERT_TRUE(flota.Retorna_Val_Campo_Global(64, c, true, true));
    EXPECT_NEAR(c.AsDouble(), valor, 1e-3);
    EXPECT_EQ(c.flag, valor > 1000.0f ? 1 : 0) << valor;
  }
}

TEST(ControlFlota, ActivityAndSelection) {
  TControlFlota flota;
  EXPECT_FALSE(flota.Is_Active());
  EXPECT_FALSE(flota.Any_Active_With_Data());
  EXPECT_FALSE(flota.Get_Static_Navigation());
  EXPECT_FALSE(flota.Set_Static_Navigation());
  EXPECT_FALSE(flota.Has_Source_2());
  TDatosMovilMovingMap* a = Nuevo_Movil(flota, "a", "", 2.0, 41.0, 0.0f);
  TDatosMovilMovingMap* b = Nuevo_Movil(flota, "b", "", 2.0, 41.0, 0.0f);
  EXPECT_EQ(flota.First_Mobile(), a);
  EXPECT_FALSE(flota.Is_Active());
  flota.Select_First_Active();
  EXPECT_EQ(flota.Get_Current_Mobile(), nullptr);
  b->activo = true;
  EXPECT_TRUE(flota.Is_Active());
  EXPECT_FALSE(flota.Any_Active_With_Data());
  b->tiene_datos = true;
  EXPECT_TRUE(flota.Any_Active_With_Data());
  flota.Select_First_Active();
  EXPECT_EQ(flota.Get_Current_Mobile(), b);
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

TEST(ControlFlota, StoppingMobilesDeactivatesThoseOfTheKindAndEndsTheReplay) {
  TControlFlota flota;
  TDatosMovilMovingMap* a = Nuevo_Movil(flota, "a", "", 2.0, 41.0, 0.0f);
  TDatosMovilMovingMap* b = Nuevo_Movil(flota, "b", "", 2.0, 41.0, 0.0f);
  a->id_fuente = 0;
  b->id_fuente = 1;
  a->activo = true;
  b->activo = true;
  flota.fuente_replay = 1;
  flota.Last_Started_Kind = 1;
  flota.Stop_Mobiles(1, false);
  EXPECT_TRUE(a->Is_Active());
  EXPECT_FALSE(b->Is_Active());
  EXPECT_EQ(flota.Get_Current_Mobile(), a);
  EXPECT_EQ(flota.fuente_replay, -1);
  EXPECT_EQ(flota.Last_Started_Kind, -1);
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

std::vector<std::string> Nombres(TListaGeoCodes const& lista) {
  std::vector<std::string> n;
  for (int32_t i = 0; i < lista.geocodes.Count(); ++i) {
    if (lista.geocodes.Exists(i)) n.emplace_back(lista.geocodes[i].nombre.c_str());
  }
  return n;
}

struct CarpetaDatos {
  CarpetaDatos() : ruta(quorv_test::NewTempSubdir("flota_listas")) {
    TStringNomFitx::Set_Path_de_AppData(plat::InternalName(ruta.c_str()).c_str());
  }
  ~CarpetaDatos() { TStringNomFitx::Set_Path_de_AppData(""); }
  std::string ruta;
};

TEST(ControlFlota, HistoryMergesNearbyPlacesKeepsFifteenAndIsSavedEachTime) {
  CarpetaDatos carpeta;
  std::vector<std::string> esperado;
  {
    TControlFlota flota;
    EXPECT_EQ(flota.Peek_Last_Historic(), nullptr);
    EXPECT_EQ(flota.Get_Last_Historic(), nullptr);
    // Fifteen places a kilometre apart (0.01 degrees of latitude).
    for (int i = 0; i < 15; ++i) {
      std::string const n = std::string("lugar") + std::to_string(i);
      flota.Add_To_History(Lugar(n.c_str(), 2.0, 41.0 + 0.01 * i));
      esperado.insert(esperado.begin(), n);
    }
    EXPECT_EQ(Nombres(*flota.GetListaBalizasHistorics()), esperado);
    // 30 m north of "lugar3": that entry moves first with the new position and name.
    TGeoCode cerca = Lugar("nuevo3", 2.0, 41.03 + 30.0 / 111195.0);
    cerca.ciudad = "Vic";
    flota.Add_To_History(cerca);
    esperado.erase(esperado.begin() + 11);
    esperado.insert(esperado.begin(), "nuevo3");
    EXPECT_EQ(Nombres(*flota.GetListaBalizasHistorics()), esperado);
    TGeoCode* primero = flota.Peek_Last_Historic();
    ASSERT_NE(primero, nullptr);
    EXPECT_STREQ(primero->ciudad.c_str(), "Vic");
    EXPECT_NEAR(primero->posicion.Distance(cerca.posicion, 1), 0.0, 0.5);
    TBaliza* b = flota.Get_Last_Historic();
    ASSERT_NE(b, nullptr);
    EXPECT_NEAR(b->posicion.Distance(cerca.posicion, 1), 0.0, 0.5);
    // A sixteenth distinct place drops the oldest.
    flota.Add_To_History(Lugar("lejos", 3.0, 42.0));
    esperado.insert(esperado.begin(), "lejos");
    esperado.pop_back();
    EXPECT_EQ(Nombres(*flota.GetListaBalizasHistorics()), esperado);
    EXPECT_EQ(flota.GetListaBalizasHistorics()->geocodes.Count(), TControlFlota::kMaxHistoria);
  }
  // Another fleet reads the same list back from the file.
  TControlFlota otra;
  EXPECT_EQ(Nombres(*otra.GetListaBalizasHistorics()), esperado);
}

TEST(ControlFlota, FavouritesAreSortedWhenLoadedAndEachKindSavesItsOwnList) {
  CarpetaDatos carpeta;
  {
    TListaGeoCodes inicial;
    for (char const* n : {"zeta", "alfa", "mu"}) inicial.geocodes.Insert(new TGeoCode(Lugar(n, 2.0, 41.0)));
    DString error;
    TStringNomFitx f(TControlFlota::kFicheroFavoritos);
    f.Set_Path_AppData();
    ASSERT_TRUE(inicial.GravateComo(f, error, nullptr, "")) << error.c_str();
  }
  TControlFlota flota;
  DString error;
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
  EXPECT_FALSE(plat::FileExists(plat::InternalName(fichero.c_str()).c_str()));
  EXPECT_TRUE(flota.SaveMyDestinations(1, error)) << error.c_str();
  EXPECT_TRUE(plat::FileExists(plat::InternalName(fichero.c_str()).c_str()));

  TControlFlota otra;
  EXPECT_EQ(Nombres(*otra.GetMyDestinations(1)), (std::vector<std::string>{"parada"}));
  EXPECT_EQ(otra.GetMyDestinations(0)->geocodes.Count(), 4);
  EXPECT_NE(otra.GetHomeGeocode(), nullptr);
}

}  // namespace

namespace {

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

int32_t Puntos_Fichero(TVolGPS const& track) {
  TVolGPS leido(nullptr);
  DString error;
  if (!leido.Lee_TRK(track.nom, error, nullptr, false)) {
    ADD_FAILURE() << error.c_str();
    return -1;
  }
  return leido.puntos.Count();
}

TEST(ControlFlota, EmptyingAppendsEveryRecordingAndMakesTheOwnMobileAgain) {
  quorv_test::Carga_Datums_Del_Programa();
  std::string const carpeta = quorv_test::NewTempSubdir("flota_vacia");
  std::string const log = carpeta + "/common.log";
  auto* registro = new TRegistra(log.c_str(), true, true, true, true);
  TRegistra* anterior = TRegistra::Comun();
  TRegistra::Set_Comun(registro);
  registro->Start();
  int32_t const conservar = static_cast<int32_t>(TConfig::Global().ViewTrackRecordingPoints) + 4;
  for (bool falla : {false, true}) {
    std::string const n = falla ? "f" : "b";
    TVolGPS a(nullptr);
    TVolGPS b(nullptr);
    a.nom = Nombre_Interno(carpeta + "/a" + n + ".trk").c_str();
    b.nom = Nombre_Interno(carpeta + "/b" + n + ".trk").c_str();
    // The first mobile's track has its file already, so the emptying appends to it.
    Graba(a, 0, 100);
    DString error;
    ASSERT_TRUE(a.GravateAppendReduciendo(a.nom, conservar, error, true)) << error.c_str();
    Graba(a, 100, 100 + conservar + 200);
    Graba(b, 0, conservar + 300);
    TControlFlota flota;
    Nuevo_Movil(flota, "a", "", 2.0, 41.0, 0.0f)->track = &a;
    Nuevo_Movil(flota, "b", "", 2.0, 41.0, 0.0f)->track = &b;
    if (falla) TVolGPS::Fail_Append_Write_For_Tests(1);
    flota.Vacia();
    TVolGPS::Fail_Append_Write_For_Tests(0);
    // The emptying went on past a failure: the second track is written whole.
    EXPECT_EQ(Puntos_Fichero(b), conservar + 300) << falla;
    EXPECT_LE(b.puntos.Count(), conservar) << falla;
    EXPECT_EQ(Puntos_Fichero(a), falla ? 100 : 100 + conservar + 200) << falla;
    if (!falla) {
      EXPECT_LE(a.puntos.Count(), conservar);
    }
    EXPECT_EQ(flota.moviles.Count(), 1);
    EXPECT_NE(flota.Own_Mobile(), nullptr);
    EXPECT_EQ(flota.Get_Current_Mobile(), flota.Own_Mobile());
    std::string const texto = quorv_test::ReadFileBytes(log);
    EXPECT_EQ(texto.find("----> TControlFlota::Vacia track_recording->Gravate ") != std::string::npos, falla);
  }
  TRegistra::Set_Comun(anterior);
  delete registro;
}

}  // namespace

namespace {

void Fija_Tiempo(TDatosMovilMovingMap& m, double t) { m.historia->puntos[m.historia->puntos.Count() - 1].tiempo = t; }

TEST(ControlFlota, TheCurrentMobileIsChosenAndLetsGoOfAnUnloadedTrack) {
  RelojFijo reloj(k2024);
  TDatos_QuorvGPS doc;
  TControlFlota& flota = doc.flota;
  flota.Vacia();
  ASSERT_EQ(flota.moviles.Count(), 1);
  TDatosMovilMovingMap* propio = flota.Own_Mobile();
  flota.Set_Current_Mobile(nullptr);
  // The only mobile is current.
  EXPECT_EQ(flota.Get_Current_Mobile_Index(), 0);
  TDatosMovilMovingMap* viejo = Nuevo_Movil(flota, "viejo", "", 2.0, 41.0, 0.0f);
  TDatosMovilMovingMap* futuro = Nuevo_Movil(flota, "futuro", "", 2.0, 41.0, 0.0f);
  TDatosMovilMovingMap* joven = Nuevo_Movil(flota, "joven", "", 2.0, 41.0, 0.0f);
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
  flota.Select_Mobile(&ajeno);
  EXPECT_EQ(flota.Get_Current_Mobile(), viejo);

  // A track the document holds stays; one it no longer holds is let go.
  auto* cargado = new TVolGPS(nullptr);
  doc.tracks.Add_Child(cargado, -1);
  TVolGPS suelto(nullptr);
  viejo->track = cargado;
  EXPECT_EQ(flota.Get_Current_Mobile()->track, cargado);
  EXPECT_EQ(flota.Find_Mobile_By_Track(cargado), 1);
  viejo->track = &suelto;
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

TEST(ControlFlota, PositionsOfTheCurrentMobileRepairTheChoiceFirst) {
  TControlFlota flota;
  TPuntoCoord p;
  p.Set_Grados(TPuntoGrados(5.0, 5.0));
  flota.Get_Current_Position(p);
  EXPECT_FALSE(p.Rellenado());
  TDatosMovilMovingMap* a = Nuevo_Movil(flota, "a", "", 2.0, 41.0, 0.0f);
  TDatosMovilMovingMap* b = Nuevo_Movil(flota, "b", "", 3.0, 42.0, 0.0f);
  struct Caso {
    bool b_activo;
    double lon;
  };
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
  TControlFlota flota;
  TDatosMovilMovingMap* m = Nuevo_Movil(flota, "a", "", 2.0, 41.0, 0.0f);
  m->activo = true;
  m->tiene_datos = true;
  TRectCoord rect;
  EXPECT_TRUE(flota.Incre_Extremos(rect));
  ASSERT_TRUE(rect.Is_Valid());
  // One point grown by 500 m on every side (the rectangle's degrees of a 6 300 km sphere: the
  // east-west side shrinks with the latitude's cosine).
  EXPECT_FALSE(rect.Is_Small());
  EXPECT_NEAR(rect.Height_Metres(), 1000.0, 30.0);
  EXPECT_NEAR(rect.Width_Metres(), 1000.0 * std::cos(41.0 * 3.14159265358979 / 180.0), 30.0);
  flota.Close(true);
  EXPECT_EQ(flota.moviles.Count(), 0);
  EXPECT_EQ(flota.Get_Current_Mobile(), nullptr);
  EXPECT_FALSE(flota.Is_Active());
}

}  // namespace
