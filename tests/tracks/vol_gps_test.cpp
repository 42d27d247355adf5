/*
 * Tests a TVolGPS in memory: its defaults, names, signature, segments, nearness searches, copies
 * and locking. The fixture owns the configuration values and binds them to the engine, so a test
 * changes a setting by assigning to a member before it makes or names a track. Points mostly go
 * straight into the vector through Agrega, then one method is called and its result compared with
 * a table or a hand-made value. Several tests also change state of the whole process, such as the
 * default colours, the data folder, the language lines and the log counter.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/color_ig.h"
#include "engine/base/fichero_zkv_base.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/base/item_xml.h"
#include "engine/base/time_zones_zkv.h"
#include "engine/base/var_config.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/elements/contenedor.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/facade/config.h"
#include "engine/maps/mapa.h"
#include "engine/tracks/vol_gps.h"
#include "tests/geo/entorno_geo.h"
#include "tests/support/idioma_global.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"
#include "tests/tracks/linea_prueba.h"

namespace {

using geo_test::Punto;
using tracks_test::Directa;

// 2024-05-01 10:20:30 UTC.
constexpr double k20240501 = 1714558830.0;
// 2024-12-31 23:59:58 UTC.
constexpr double k20241231 = 1735689598.0;

// googletest builds a new fixture for every test, so a setting changed in one test is back at its
// initial value in the next.
class VolGPS : public geo_test::ConDatums {
 protected:
  // The settings hold addresses of the fixture's members, not values. That is why an assignment
  // made in the middle of a test, such as simple_ = true, shows up in the next track constructed.
  void SetUp() override {
    ConDatums::SetUp();
    TAjustesTracks a;
    a.masa_objeto = &masa_;
    a.defecto_nombre_despegue = &despegue_;
    a.defecto_nombre_piloto = &piloto_;
    a.defecto_glider_type = &planeador_;
    a.default_glider_id = &id_planeador_;
    a.default_competition_class = &clase_;
    a.default_competition_id = &competicion_;
    a.default_naming_track = &nombres_;
    a.default_track_format = &formato_;
    a.default_igc_name = &nombre_igc_;
    a.simple_file_mode = &simple_;
    Bind_Track_Settings(&a);
  }
  // Unbinds before the members are destroyed; otherwise the engine would keep pointers into a
  // fixture that no longer exists.
  void TearDown() override {
    Bind_Track_Settings(nullptr);
    ConDatums::TearDown();
  }
  // Writes to the vector directly and does not ask for statistics, so a test that needs them calls
  // Recalculate itself. A time left out is 0.
  static void Agrega(TVolGPS& t, TPuntoCoord const& p, double tiempo = 0.0) {
    TPuntVol& q = t.puntos.New_Item();
    q.posicion = p;
    q.tiempo = tiempo;
  }

  TfloatConfig masa_{95.0f};
  // The texts all differ, so a header field filled from the wrong setting is caught.
  TstringConfig despegue_{false, nullptr, nullptr, nullptr, "Organya"};
  TstringConfig piloto_{false, nullptr, nullptr, nullptr, "Ada"};
  TstringConfig planeador_{false, nullptr, nullptr, nullptr, "Alpina"};
  TstringConfig id_planeador_{false, nullptr, nullptr, nullptr, "EC-123"};
  TstringConfig clase_{false, nullptr, nullptr, nullptr, "Sport"};
  TstringConfig competicion_{false, nullptr, nullptr, nullptr, "Q7"};
  // As NameNewLog shows, 1 names a log from the text pattern, 2 with the short flight-log name and
  // 3 with the long one. For formato_, 1 gives .TRK, 2 gives .IGC and 0 no extension.
  TintConfig nombres_{3};
  TintConfig formato_{1};
  TstringConfig nombre_igc_{false, nullptr, nullptr, nullptr, "xYYY"};
  TboolConfig simple_{false};
};

// Gives the locking tests a suite name of their own, so a test filter can pick them out.
class VolGPSThreads : public VolGPS {};

TEST_F(VolGPS, ConstructionDefaults) {
  // The default colours belong to the process. Loading a list with a single colour makes the
  // colour of the next track known in advance.
  ASSERT_TRUE(TColoresIG::Lee_Predeterminados("0000FF"));
  TVolGPS t;
  EXPECT_EQ(t.Tipo_Obj(), TipoObj_Track);
  EXPECT_EQ(t.color.color, 0x0000FFu);
  EXPECT_EQ(t.ancho, 2);
  EXPECT_EQ(t.ancho_metros, -1.0f);
  EXPECT_EQ(t.tipo_linea, 0);
  EXPECT_TRUE(t.visible_listas);
  EXPECT_EQ(t.masa, 95.0);
  EXPECT_TRUE(t.recalcular);
  EXPECT_TRUE(t.segunda_pasada);
  EXPECT_EQ(t.flags & TElementoGPS::kFlagVacio, 0u);
  EXPECT_EQ(t.flags & TElementoGPS::kFlagGuardarSinPreguntar, 0u);
  EXPECT_EQ(t.lista_puntos, &t);
  EXPECT_EQ(t.campos_extension.Count(), 0);
  EXPECT_FALSE(t.Is_Route()) << "a track this subsystem makes stands for no route";
  EXPECT_FALSE(t.descargando);
  EXPECT_FALSE(t.truncado);
  EXPECT_FALSE(t.firma_protegida);
  // Read when a track is constructed: s, made after the change, carries the flag that t did not
  // have.
  simple_ = true;
  TVolGPS s;
  EXPECT_NE(s.flags & TElementoGPS::kFlagGuardarSinPreguntar, 0u);
  TVolGPS r(nullptr, true);
  EXPECT_TRUE(r.Is_Route());

  // White is skipped by the cycle.
  ASSERT_TRUE(TColoresIG::Lee_Predeterminados("FFFFFF,00FF00"));
  t.Take_Next_Default_Colour();
  EXPECT_EQ(t.color.color, 0x00FF00u);
}

TEST_F(VolGPS, HeaderTextsDeviceAndTimeZone) {
  TVolGPS t;
  t.Apply_Default_Header();
  EXPECT_EQ(t.despegue, "Organya");
  EXPECT_EQ(t.piloto, "Ada");
  EXPECT_EQ(t.tipo_planeador, "Alpina");
  EXPECT_EQ(t.id_planeador, "EC-123");
  EXPECT_EQ(t.clase_competicion, "Sport");
  EXPECT_EQ(t.id_competicion, "Q7");

  t.Set_Device_Info("eTrex", "3.1", "serial 9", "", "GRM");
  // Name and version are joined by two spaces.
  EXPECT_EQ(t.dispositivo, "eTrex  3.1");
  EXPECT_EQ(t.dispositivo_extra, "serial 9");
  EXPECT_EQ(t.codigo_dispositivo, "GRM");
  EXPECT_EQ(t.piloto, "Ada") << "an empty pilot keeps the pilot";
  t.Set_Device_Info("eTrex", "3.1", "", "Bob", "GRM");
  EXPECT_EQ(t.piloto, "Bob");
  DString d;
  EXPECT_TRUE(t.Get_Description(d));
  EXPECT_EQ(d, "Bob");
  EXPECT_EQ(t.Description(), "Bob");

  // The two signs are opposite: the track's zone is the negative of what Time_Zone_Offset returns.
  EXPECT_DOUBLE_EQ(t.Time_Zone().segundos, -Time_Zone_Offset()) << "the engine's zone until the track has one";
  t.TeGuarde();
  // A new track starts with this flag set, so it is cleared first; otherwise the next check would
  // pass even if Set_Time_Zone left it alone.
  t.recalcular = false;
  t.Set_Time_Zone(TDifTemps(7200));
  EXPECT_TRUE(t.recalcular) << "every change asks for the statistics again";
  EXPECT_DOUBLE_EQ(t.Time_Zone().segundos, 7200);
  EXPECT_TRUE(t.zona_propia);
  EXPECT_TRUE(t.Modificado());
}

TEST_F(VolGPS, MetaFromExchangeItems) {
  TVolGPS t;
  TItemXML nombre("name");
  nombre.valor = "../a:b";
  EXPECT_TRUE(t.Set_Meta_From_Key(nombre, false));
  EXPECT_STREQ(t.nom.c_str(), ".._a_b") << "a file's text is one safe name";
  TItemXML otro("name");
  otro.valor = "second";
  EXPECT_TRUE(t.Set_Meta_From_Key(otro, false));
  EXPECT_STREQ(t.nom.c_str(), ".._a_b") << "only while the name is empty";
  TItemXML desc("desc");
  desc.valor = "a day out";
  EXPECT_TRUE(t.Set_Meta_From_Key(desc, false));
  EXPECT_EQ(t.comentarios, "a day out");
  TItemXML cmt("cmt");
  cmt.valor = "x";
  EXPECT_FALSE(t.Set_Meta_From_Key(cmt, false));
  TVolGPS u;
  // The same item that t accepted is refused when the second argument is true, and the name stays
  // empty.
  EXPECT_FALSE(u.Set_Meta_From_Key(nombre, true));
  EXPECT_TRUE(u.nom.IsEmpty());

  // Separators, wildcards and control characters turn into one underscore apiece, so the six after
  // the x give six. A text of nothing but one or two dots becomes a single underscore, as it would
  // otherwise mean a folder, while dots inside a longer name stay.
  struct {
    char const* texto;
    char const* seguro;
  } const filas[] = {{"a\\b/c", "a_b_c"}, {"x*?\"<>|", "x______"}, {"..", "_"}, {".", "_"},
                     {"tab\there", "tab_here"}, {"a.b", "a.b"}, {"", ""}};
  for (auto const& f : filas) EXPECT_EQ(Safe_Name_Component(f.texto), f.seguro) << f.texto;
}

TEST_F(VolGPS, EditingNamesAreFreeNamesInTheDataFolder) {
  // The %1 in the folder name has to come through literally. If the folder were expanded as part
  // of a format, the comparison with prefijo below would fail.
  std::string const carpeta = quorv_test::NewTempSubdir("datos%1");
  TConfig::Global().Data = quorv_test::Nombre(carpeta).c_str();
  ASSERT_TRUE(quorv_test::WriteFileBytes(carpeta + "/NewTrackEditing1.trk", "x"));
  TVolGPS t;
  ASSERT_TRUE(t.New_Editing_Name());
  // The numbering counter is the process's (other elements made before may have moved it): the name
  // is the pattern's in the data folder, and never the existing file's.
  std::string const nombre = t.nom.c_str();
  std::string const prefijo = quorv_test::Nombre(carpeta + "/NewTrackEditing").c_str();
  ASSERT_EQ(nombre.compare(0, prefijo.size(), prefijo), 0) << nombre;
  // Guards the subtraction that follows: the sizes are unsigned and would wrap on a shorter name.
  // The 4 is the length of ".trk", so a name ending in NewTrackEditing27.trk leaves "27".
  ASSERT_GT(nombre.size(), prefijo.size() + 4);
  std::string const numero = nombre.substr(prefijo.size(), nombre.size() - prefijo.size() - 4);
  EXPECT_EQ(nombre.substr(nombre.size() - 4), ".trk");
  EXPECT_EQ(numero.find_first_not_of("0123456789"), std::string::npos) << nombre;
  EXPECT_NE(numero, "1") << "the existing file's name";
  EXPECT_FALSE(std::filesystem::exists(carpeta + "/NewTrackEditing" + numero + ".trk"));
  EXPECT_NE(t.flags & TElementoGPS::kFlagVacio, 0u);
  EXPECT_EQ(std::string(TConfig::Global().Get_Data_Folder().c_str()), std::string(quorv_test::Nombre(carpeta).c_str()));
  TConfig::Global().Data = "";
  EXPECT_EQ(TConfig::Global().Get_Data_Folder(), TStringNomFitx::Ret_Path_Exe()) << "the program folder's data";
}

TEST_F(VolGPS, SaveAsNamesAndFileKinds) {
  // Track formats such as .PLT and .cmp are saved under .TRK, while the other names stay as they
  // are. The last two columns are independent: .dwg and .csv are natural names and still need the
  // projection question.
  struct {
    char const* nombre;
    char const* guardar;
    bool natural;
    bool proyeccion;
  } const filas[] = {
      {"x.PLT", "x.TRK", true, false}, {"x.cmp", "x.TRK", true, false}, {"x.gpx", "x.gpx", true, false},
      {"x.dxf", "x.dxf", false, true}, {"x.SHP", "x.SHP", false, true}, {"x.dgn", "x.dgn", false, true},
      {"x.dwg", "x.dwg", true, true},  {"x.csv", "x.csv", true, true},
  };
  for (auto const& f : filas) {
    TVolGPS t;
    t.nom = f.nombre;
    EXPECT_STREQ(t.Get_Nom_Guardar_Como().c_str(), f.guardar) << f.nombre;
    EXPECT_EQ(t.NombreElemNatural(), f.natural) << f.nombre;
    EXPECT_EQ(t.RequierePreguntarProy(t.nom), f.proyeccion) << f.nombre;
  }
}

TEST_F(VolGPS, ElementSlots) {
  TVolGPS t;
  t.nom = "a\\b\\vuelo.trk";
  DString n;
  t.Nom__Elemento(n);
  EXPECT_EQ(n, "vuelo.trk");
  int32_t icono = 0;
  TStringNomFitx f;
  // The answer is a null pointer and the icon comes back as a number through the first argument: 3
  // for a plain track, 25 for the active log.
  EXPECT_EQ(t.GetIcon(icono, f), nullptr);
  EXPECT_EQ(icono, 3);
  t.es_log_activo = true;
  t.Nom__Elemento(n);
  EXPECT_EQ(n, "vuelo.trk *");
  t.GetIcon(icono, f);
  EXPECT_EQ(icono, 25);

  // Visible unless the parent refuses; the root element refuses.
  t.flags &= ~TElementoGPS::kFlagVisible;
  t.Visible_Modificado();
  EXPECT_NE(t.flags & TElementoGPS::kFlagVisible, 0u);
  // Declared before hijo, so it is destroyed after the track that points to it.
  TElementoGPS padre(TipoObj_VecVuelos, nullptr);
  TVolGPS hijo(&padre);
  hijo.flags &= ~TElementoGPS::kFlagVisible;
  hijo.Visible_Modificado();
  EXPECT_EQ(hijo.flags & TElementoGPS::kFlagVisible, 0u);

  // Points by index.
  Agrega(t, Punto(1.5, 42.5, 10), k20240501);
  Agrega(t, Punto(1.6, 42.5, 20), k20240501 + 60);
  EXPECT_EQ(t.Num_Points(), 2);
  EXPECT_TRUE(t.Point_Exists(1));
  EXPECT_FALSE(t.Point_Exists(2));
  EXPECT_FALSE(t.Point_Exists(-1));
  ASSERT_NE(t.CoordPtr(1), nullptr);
  EXPECT_EQ(t.CoordPtr(1)->altitud, 20.0f);
  // An index outside the points gives null, at either end, not an error.
  EXPECT_EQ(t.CoordPtr(2), nullptr);
  EXPECT_EQ(t.CoordPtr(-1), nullptr);
  EXPECT_EQ(t.Start_Time().Unix_Seconds(), k20240501);
  EXPECT_EQ(t.End_Time().Unix_Seconds(), k20240501 + 60);
  EXPECT_TRUE(TVolGPS().Start_Time().Is_Null());

  // Memory: 1096 plus each point's.
  EXPECT_EQ(t.Memory_Size(), 1096 + 2 * 64);
  t.puntos[1].tramo = new TDatosTramoTrack;
  EXPECT_EQ(t.Memory_Size(), 1096 + 64 + 64 + 32);

  // The search finds the track and its waypoints, under the read lock.
  auto* b = new TBaliza(&t);
  t.Insert_Waypoint(b, -1, false);
  EXPECT_TRUE(t.Busca_Elemento_GPS(t));
  EXPECT_TRUE(t.Busca_Elemento_GPS(*b));
  EXPECT_FALSE(t.Busca_Elemento_GPS(padre));
  VectorP<TElementoGPS> hijos(0, 4, false);
  t.ObtenHijos(hijos);
  ASSERT_EQ(hijos.Count(), 1);
  EXPECT_EQ(&hijos[0], b);

  // The points extend a rectangle once the statistics know the track spans more than a metre; the
  // range asked of the line does not narrow it.
  TRectCoord r;
  // Refused here although the points are already in place: the extent is unknown until Recalculate
  // has run.
  EXPECT_FALSE(t.Extend_Range(r, 0, 1));
  t.Recalculate(true);
  EXPECT_TRUE(t.Extend_Range(r, 1, 1));
  EXPECT_TRUE(r.Contains(Punto(1.55, 42.5)));
  TRectCoord r2;
  EXPECT_TRUE(t.Incre_Extremos(r2));
  EXPECT_TRUE(r2.Contains(Punto(1.55, 42.5)));
  TRectCoord vacio;
  EXPECT_FALSE(TVolGPS().Incre_Extremos(vacio));
}

TEST_F(VolGPS, ClonateAndVacia) {
  TVolGPS t;
  t.nom = "a.trk";
  t.piloto = "Ada";
  Agrega(t, Punto(1.5, 42.5), k20240501);
  Agrega(t, Punto(1.6, 42.5), k20240501 + 1);
  // The attachment is there for the copy check below. The clone must hold a list of its own,
  // because a shared pointer would tie its attachments to the life of the original.
  ASSERT_TRUE(t.puntos[0].Attach_File(TStringNomFitx("f.jpg"), &t, false));
  t.TeModifique();
  TVolGPS copia;
  ASSERT_TRUE(t.Clonate(TipoObj_Track, &copia));
  EXPECT_EQ(copia.puntos.Count(), 2);
  EXPECT_EQ(copia.piloto, "Ada");
  EXPECT_TRUE(copia.Modificado());
  EXPECT_NE(copia.puntos[0].adjuntos, t.puntos[0].adjuntos);
  EXPECT_FALSE(t.Clonate(TipoObj_Ruta, &copia)) << "no deep or other copy";
  EXPECT_FALSE(t.Clonate(TipoObj_Track, nullptr));

  t.nombre_corto = "s";
  t.comentarios = "c";
  t.Vacia();
  EXPECT_EQ(t.puntos.Count(), 0);
  EXPECT_TRUE(t.nombre_corto.IsEmpty());
  EXPECT_TRUE(t.comentarios.IsEmpty());
  EXPECT_NE(t.flags & TElementoGPS::kFlagVacio, 0u);
  int32_t w = 0, r = 0;
  // Vacia takes the write lock, so a count of 0 afterwards shows that it gave the lock back.
  TThreadBlockElem::Cuentas(t, w, r);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(copia.puntos.Count(), 2);
}

TEST_F(VolGPSThreads, VaciaWaitsForTheWriteLock) {
  TVolGPS t;
  Agrega(t, Punto(1.5, 42.5));
  std::atomic<bool> vaciada{false};
  // Declared outside the block so that it can be joined after the read lock is released. A join
  // inside the block would wait for ever, since Vacia cannot finish while the lock is held.
  std::thread otro;
  {
    TThreadBlockElem lectura(&t, BlockElem_Lectura);
    otro = std::thread([&] {
      t.Vacia();
      vaciada = true;
    });
    // Gives the other thread time to reach the lock. If it starts late the checks below still
    // pass, so a slow machine cannot make this test fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(vaciada.load());
    EXPECT_EQ(t.puntos.Count(), 1) << "a reader still holds the track";
  }
  otro.join();
  EXPECT_TRUE(vaciada.load());
  EXPECT_EQ(t.puntos.Count(), 0);
}

TEST_F(VolGPSThreads, TheWaypointSearchWaitsForTheWriteLock) {
  TVolGPS t;
  auto* b = new TBaliza(&t);
  t.Insert_Waypoint(b, -1, false);
  std::atomic<bool> hallada{false};
  std::thread otro;
  {
    // Roles reversed: the writer is this thread, and the search has to wait for its read lock.
    TThreadBlockElem escritura(&t, BlockElem_Escritura);
    otro = std::thread([&] { hallada = t.Busca_Elemento_GPS(*b); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(hallada.load()) << "a writer holds the track";
  }
  otro.join();
  // Needed besides the check under the lock, because hallada is also false when the search ends
  // without finding the waypoint.
  EXPECT_TRUE(hallada.load());
}

TEST_F(VolGPS, DatumChangeMovesEveryPointAndTheWaypoints) {
  TVolGPS t;
  Agrega(t, Punto(1.5, 42.5));
  Agrega(t, Punto(1.6, 42.6));
  // Copied and converted before the track changes, so the expected position does not come from the
  // method under test.
  TPuntoCoord esperado0 = t.puntos[0].posicion;
  esperado0.Change_Datum(0, 1);
  ASSERT_FALSE(esperado0.Same_Position(t.puntos[0].posicion)) << "datum 1 is another datum";
  t.Cambia_Datums_Todo(0, 1);
  EXPECT_TRUE(t.puntos[0].posicion.Same_Position(esperado0));
  EXPECT_FALSE(t.puntos[1].posicion.Same_Position(Punto(1.6, 42.6)));
  // The waypoints of a track are its markers, made again from the moved points.
  ASSERT_EQ(t.Numero(), 2);
  EXPECT_TRUE(t.Waypoint(0).posicion.Same_Position(esperado0));
  EXPECT_TRUE(t.Waypoint(1).posicion.Same_Position(t.puntos[1].posicion));
}

TEST_F(VolGPS, TrackRecordOfTheBinaryStream) {
  // A colour word and a width byte.
  unsigned char const datos[5] = {0x33, 0x22, 0x11, 0x00, 5};
  TFicheroZKVdatos f(FZKV_READ | FZKV_BINARY, datos, 5);
  TFicheroStreamElementoGPS s(&f);
  s.tipo = TFicheroStreamElementoGPS::kBinario;
  TVolGPS t;
  ASSERT_TRUE(t.LeeStream(s));
  EXPECT_EQ(t.color.color, 0x00112233u);
  EXPECT_EQ(t.ancho, 5);
  // Cut short before the colour, inside it and just before the width. Four bytes hold a whole
  // colour and still fail, and the width keeps its default of 2.
  for (int n : {0, 3, 4}) {
    TFicheroZKVdatos corto(FZKV_READ | FZKV_BINARY, datos, n);
    TFicheroStreamElementoGPS sc(&corto);
    sc.tipo = TFicheroStreamElementoGPS::kBinario;
    TVolGPS u;
    EXPECT_FALSE(u.LeeStream(sc)) << n;
    EXPECT_EQ(u.ancho, 2);
  }
  TFicheroZKVdatos g(FZKV_READ | FZKV_BINARY, datos, 5);
  // Holds the same complete bytes, but tipo is not set to kBinario, so the refusal comes from the
  // kind of stream and not from its content.
  TFicheroStreamElementoGPS texto(&g);
  EXPECT_FALSE(TVolGPS().LeeStream(texto));
}

// ---- Names of new logs ----

TEST_F(VolGPS, IgcNames) {
  // The short name is the last digit of the year, then month, day and flight in one character
  // each, with letters from 10 on: 2024-12-31 gives 4, C (12), V (31), and flight 10 gives A. The
  // name between them takes four characters, so ABC becomes xABC and ABCDEF becomes ABCD. The long
  // name keeps the whole text and writes the flight with two digits.
  struct {
    double inicio;
    char const* nombre;
    int32_t vuelo;
    char const* corto;
    char const* largo;
  } const filas[] = {
      {k20240501, "xYYY", 1, "451xYYY1", "2024-05-01-QGP-xYYY-01"},
      {k20241231, "xYYY", 10, "4CVxYYYA", "2024-12-31-QGP-xYYY-10"},
      {k20240501, "ABC", 1, "451xABC1", "2024-05-01-QGP-ABC-01"},
      {k20240501, "ABCDEF", 3, "451ABCD3", "2024-05-01-QGP-ABCDEF-03"},
  };
  for (auto const& f : filas) {
    nombre_igc_ = f.nombre;
    TVolGPS t;
    Agrega(t, Punto(1.5, 42.5), f.inicio);
    EXPECT_EQ(t.IGC_Short_Name(f.vuelo), f.corto);
    EXPECT_EQ(t.IGC_Long_Name(f.vuelo), f.largo);
  }
}

TEST_F(VolGPS, NameNewLog) {
  // The pattern shows the time in local time but the date in UTC. Both texts come from the engine,
  // so the test holds in whatever zone the machine is set to.
  TTempsUTC const inicio{TTemps64_UTC(k20240501)};
  TTempsLocal const local(inicio);
  DString hora, fecha;
  local.Time_Text(hora, true, true, true, false);
  inicio.Date_Text(fecha);
  // Colons become underscores, as the finished name goes through the same replacement of unsafe
  // characters.
  std::string const hora_segura = [&] {
    std::string h = hora.c_str();
    for (char& c : h) c = c == ':' ? '_' : c;
    return h;
  }();
  struct Fila {
    char const* caso;
    int32_t nombres;
    int32_t formato;
    char const* log;
    char const* sufijo;
    bool firma;
    std::string esperado;  // "#" stands for the counter
  };
  // A signature line forces .IGC even with format 1. A log name other than "ACTIVE LOG" replaces
  // the pattern, with its colon and slash made safe. A suffix goes before the extension after a
  // dash.
  std::vector<Fila> const filas = {
      {"format 1", 1, 1, "ACTIVE LOG", nullptr, false, "Log # " + hora_segura + " " + fecha.c_str() + ".TRK"},
      {"format 2", 1, 2, "ACTIVE LOG", nullptr, false, "Log # " + hora_segura + " " + fecha.c_str() + ".IGC"},
      {"format 0 has no extension", 1, 0, "", nullptr, false, "Log # " + hora_segura + " " + fecha.c_str()},
      {"a signature line", 1, 1, "ACTIVE LOG", nullptr, true, "Log # " + hora_segura + " " + fecha.c_str() + ".IGC"},
      {"another log name", 1, 1, "Flight: 3/4", nullptr, false, "Flight_ 3_4.TRK"},
      {"a suffix", 1, 1, "ACTIVE LOG", "b", false, "Log # " + hora_segura + " " + fecha.c_str() + "-b.TRK"},
      {"short flight-log name", 2, 1, "ACTIVE LOG", nullptr, false, "451xYYY7.TRK"},
      {"long flight-log name", 3, 2, "ACTIVE LOG", nullptr, false, "2024-05-01-QGP-xYYY-07.IGC"},
  };
  for (Fila const& f : filas) {
    SCOPED_TRACE(f.caso);
    nombres_ = f.nombres;
    formato_ = f.formato;
    TVolGPS t;
    Agrega(t, Punto(1.5, 42.5), k20240501);
    t.nombre_log = f.log;
    if (f.firma) t.linea_firma = "G1234";
    // Read before the call because naming moves the counter by one in every row, even where the
    // number does not appear in the name.
    int32_t const antes = Engine_Log_Counter();
    t.Name_New_Log(7, f.sufijo);
    EXPECT_EQ(Engine_Log_Counter(), antes + 1);
    std::string esperado = f.esperado;
    // Rows without the mark have a fixed name and are compared as they stand.
    size_t const marca = esperado.find('#');
    if (marca != std::string::npos) esperado.replace(marca, 1, std::to_string(antes + 1));
    EXPECT_EQ(std::string(t.nom.c_str()), esperado);
    EXPECT_NE(t.flags & TElementoGPS::kFlagVacio, 0u);
    EXPECT_EQ(t.puntos.Count(), 1) << "the points stay";
  }
}

TEST_F(VolGPS, NewLogNamesFromTheLanguageLine) {
  quorv_test::IdiomaGlobal restaura;
  ASSERT_TRUE(quorv_test::WriteFileBytes(quorv_test::TempDir() + "/idioma.def",
                                         quorv_test::ReadFileBytes(std::string(QUORV_DATA_SOURCE_DIR) + "/idioma.def")));
  DString error;
  ASSERT_TRUE(TIdiomaDefGPS::Global().Init2(0, error)) << error.c_str();
  EXPECT_STREQ(TIdiomaDefGPS::Texto('I', 34).c_str(), "Log %d %s %s");
  nombres_ = 1;
  TIdiomaSeccion& vuelos = TIdiomaDefGPS::Global().Vuelos;
  // A line is accepted when its placeholders are %d, %s, %s in that order. Swapped or extra ones
  // fall back to the built-in "Log" text, since the arguments are fixed and a mismatched format
  // would read them with the wrong type.
  struct {
    char const* linea;
    char const* empieza;
  } const filas[] = {{"Trip %d at %s on %s", "Trip "}, {"Trip %s %d %s", "Log "}, {"Trip %d %s %s %s", "Log "}};
  for (auto const& f : filas) {
    vuelos.Modifica_Linea(34, f.linea);
    TVolGPS t;
    Agrega(t, Punto(1.5, 42.5), k20240501);
    t.Name_New_Log(1, nullptr);
    // Searching backwards from position 0 can match just at the start, so this asks whether the
    // name begins with the text.
    EXPECT_EQ(std::string(t.nom.c_str()).rfind(f.empieza, 0), 0u) << f.linea << ": " << t.nom.c_str();
  }
}

// ---- Signature ----

TEST_F(VolGPS, SignatureStates) {
  // The kinds tested are 0 for no signature, 1 for the track's own tag and 2 for a line from
  // elsewhere.
  TVolGPS t;
  EXPECT_FALSE(t.Has_Signature());
  EXPECT_EQ(t.Tipo_Firma(), 0);
  t.cabecera_igc[0] = "AXXX";
  t.Mark_Own_Signature();
  EXPECT_EQ(t.etiqueta_firma, "G___");
  EXPECT_TRUE(t.linea_firma.IsEmpty());
  EXPECT_TRUE(t.cabecera_igc[0].IsEmpty());
  EXPECT_TRUE(t.Has_Signature());
  EXPECT_EQ(t.Tipo_Firma(), 1);
  // An edit renews the own signature.
  t.etiqueta_firma = "";
  // The tag was emptied by hand, so finding it again proves that this call wrote it.
  t.Signature_After_Edit();
  EXPECT_EQ(t.etiqueta_firma, "G___");
  // Kind 1 spares the track's own signature and kind 2 removes it. The answer is true in both
  // cases, so it does not tell whether anything was removed.
  EXPECT_TRUE(t.Cancela_Firma(1));
  EXPECT_EQ(t.Tipo_Firma(), 1);
  EXPECT_TRUE(t.Cancela_Firma(2));
  EXPECT_EQ(t.Tipo_Firma(), 0);
  EXPECT_FALSE(t.Has_Signature());

  // A foreign signature goes with an edit and is never replaced by the own one.
  TVolGPS f;
  f.linea_firma = "GABCDEF";
  f.cabecera_igc[1] = "HFPLTPILOT:X";
  EXPECT_EQ(f.Tipo_Firma(), 2);
  EXPECT_FALSE(f.Has_Signature()) << "a line without the signed flag";
  f.firmado = true;
  EXPECT_TRUE(f.Has_Signature());
  f.Mark_Own_Signature();
  EXPECT_EQ(f.linea_firma, "GABCDEF");
  EXPECT_TRUE(f.etiqueta_firma.IsEmpty());
  // With a foreign signature the edit clears the line, the stored headers and the signed state
  // together. Leaving one behind would keep a signature for points that have changed.
  f.Signature_After_Edit();
  EXPECT_EQ(f.Tipo_Firma(), 0);
  EXPECT_TRUE(f.linea_firma.IsEmpty());
  EXPECT_TRUE(f.cabecera_igc[1].IsEmpty());
  EXPECT_FALSE(f.Has_Signature());
  f.linea_firma = "GABC";
  EXPECT_TRUE(f.Cancela_Firma(1));
  EXPECT_EQ(f.Tipo_Firma(), 0) << "kind 1 drops a foreign signature";

  // Protected: the own signature is not set.
  TVolGPS p;
  p.firma_protegida = true;
  p.Mark_Own_Signature();
  EXPECT_TRUE(p.etiqueta_firma.IsEmpty());
  EXPECT_FALSE(p.Has_Signature());

  // The placeholder: an unsigned track takes the own tag (an unsigned foreign line and its file go);
  // a signed one keeps what it has.
  TVolGPS sin;
  sin.linea_firma = "GOLD";
  sin.texto_fichero_ajeno = "AXXX\r\n";
  sin.Set_Placeholder_Signature();
  EXPECT_EQ(sin.etiqueta_firma, "G___");
  EXPECT_TRUE(sin.linea_firma.IsEmpty());
  EXPECT_TRUE(sin.texto_fichero_ajeno.empty());
  EXPECT_TRUE(sin.Has_Signature());
  f.linea_firma = "GABCDEF";
  // Set again because the earlier edit cleared the signed state; with the line alone the track
  // would count as unsigned and lose it.
  f.firmado = true;
  f.Set_Placeholder_Signature();
  EXPECT_EQ(f.linea_firma, "GABCDEF");
  EXPECT_TRUE(f.etiqueta_firma.IsEmpty());
}

// ---- Segments and nearness ----

TEST_F(VolGPS, SegmentsAndTheirRecords) {
  // Points 0..6; point 3 opens a new segment without segment data (bit 6 clear), point 5 a joined
  // segment record.
  TVolGPS t;
  for (int i = 0; i < 7; ++i) Agrega(t, Punto(1.5 + 0.001 * i, 42.5));
  // The complement is computed as an int, so the result is cast back to the byte the flags are
  // kept in.
  t.puntos[3].flags = static_cast<uint8_t>(t.puntos[3].flags & ~TPuntVol::kUnido);
  t.puntos[5].tramo = new TDatosTramoTrack;
  t.puntos[0].tramo = new TDatosTramoTrack;
  // A break ends the segment one point earlier: point 3 is not joined, so 0 to 2 end at 2. Point 5
  // is joined, so the line runs on to it and it both ends the segment from 3 and starts the next.
  // Indexes outside the track give -1.
  struct {
    int32_t i;
    int32_t fin;
  } const fines[] = {{0, 2}, {1, 2}, {2, 2}, {3, 5}, {4, 5}, {5, 6}, {6, 6}, {7, -1}, {-1, -1}};
  for (auto const& f : fines) EXPECT_EQ(t.Segment_End(f.i), f.fin) << f.i;
  // Looks backwards from the index for a point with a segment record: from 4 it passes 3, which
  // has none, and stops at 0. An index past the end starts from the last point, so 99 gives 5.
  struct {
    int32_t i;
    int32_t inicio;
  } const inicios[] = {{0, 0}, {4, 0}, {5, 5}, {6, 5}, {99, 5}, {-1, -1}};
  for (auto const& f : inicios) EXPECT_EQ(t.Last_Point_With_Extras(f.i), f.inicio) << f.i;
  EXPECT_EQ(TVolGPS().Last_Point_With_Extras(0), -1);
  EXPECT_EQ(TVolGPS().Segment_End(0), -1);

  // The next-to-last point answers the last index.
  TVolGPS dos;
  for (int i = 0; i < 3; ++i) Agrega(dos, Punto(1.5 + 0.001 * i, 42.5));
  EXPECT_EQ(dos.Segment_End(1), 2);
}

TEST_F(VolGPS, DropAttachmentsIfMany) {
  // Pairs of rows on either side of the limit: 1001 of 2000 points lose their attachments and 1000
  // of 2000 keep them, while in a track of five all 5 lose them and 3 keep them.
  struct {
    int32_t puntos;
    int32_t con;
    bool quitados;
  } const filas[] = {{2000, 1001, true}, {2000, 1000, false}, {5, 5, true}, {5, 3, false}};
  for (auto const& f : filas) {
    TVolGPS t;
    for (int i = 0; i < f.puntos; ++i) {
      Agrega(t, Punto(1.5, 42.5));
      if (i < f.con) {
        ASSERT_TRUE(t.puntos[i].Attach_File(TStringNomFitx("a.jpg"), &t, false));
      }
    }
    t.Drop_Attachments_If_Many();
    // The result is all or nothing: either no attachment is left or the number is the same as
    // before.
    int32_t quedan = 0;
    for (int i = 0; i < f.puntos; ++i) quedan += t.puntos[i].adjuntos != nullptr ? 1 : 0;
    EXPECT_EQ(quedan, f.quitados ? 0 : f.con) << f.con << " of " << f.puntos;
  }
}

TEST_F(VolGPS, NearestPointsAndWaypoints) {
  TVolGPS t;
  TPuntoCoord const o = Punto(1.5, 42.5);
  for (int i = 0; i < 5; ++i) Agrega(t, Directa(o, 90, 100.0 * i));
  // Points lie every 100 m eastwards and this place is 30 m north of point 2. Points 1 and 3 are
  // about 104 m away and point 0 about 202 m, so with a limit of 200 the first hit is 1 and the
  // nearest is 2. A limit of 20 finds nothing.
  TPuntoCoord const cerca2 = Directa(t.puntos[2].posicion, 0, 30);
  EXPECT_EQ(t.Index_Of_Nearest_Within(0, cerca2, 200, false), 2);
  EXPECT_EQ(t.Index_Of_Nearest_Within(0, cerca2, 200, true), 1) << "the first closer than the limit";
  EXPECT_EQ(t.Index_Of_Nearest_Within(3, cerca2, 200, false), 3);
  EXPECT_EQ(t.Index_Of_Nearest_Within(0, cerca2, 20, false), -1);
  EXPECT_EQ(TVolGPS().Index_Of_Nearest_Within(0, cerca2, 200, false), -1);

  TBaliza lejos;
  lejos.posicion = Directa(t.puntos[4].posicion, 0, 500);
  EXPECT_EQ(t.Nearest_For_Waypoint(lejos), -1) << "400 m without a radius";
  lejos.posicion = Directa(t.puntos[4].posicion, 0, 350);
  EXPECT_EQ(t.Nearest_For_Waypoint(lejos), 4);
  // A radius of its own replaces the 400 m: the waypoint still lies 350 m away, now beyond 300.
  lejos.radio.Set(300);
  EXPECT_EQ(t.Nearest_For_Waypoint(lejos), -1) << "its own radius";

  TBalizas lista;
  // Both distances are under the 400 m used without a radius, so the list passes at first.
  for (double m : {50.0, 350.0}) {
    auto* b = new TBaliza(&lista);
    b->posicion = Directa(t.puntos[1].posicion, 0, m);
    lista.Insert_Waypoint(b, -1, false);
  }
  EXPECT_TRUE(t.Waypoints_Near_Track(lista));
  // The second waypoint is 350 m away, so a radius of 100 puts it out of reach. One waypoint too
  // far is enough to fail the whole list.
  lista.Waypoint(1).radio.Set(100);
  EXPECT_FALSE(t.Waypoints_Near_Track(lista));
}

// ---- Hypermap layers ----

TElementoGPS* Otro_Creador(TMapa&) { return nullptr; }

TEST_F(VolGPS, HypermapTrackLayersAreTracks) {
  // Each call returns the creator that was in place before it, which is how the checks below see
  // what the previous call installed.
  TCreadorCapaHipermapa const propio = Set_Hyper_Layer_Creator(TipoObj_Track, Otro_Creador);
  ASSERT_NE(propio, nullptr);
  EXPECT_EQ(Set_Hyper_Layer_Creator(TipoObj_Track, nullptr), Otro_Creador);
  // Null put the system's own back.
  EXPECT_EQ(Set_Hyper_Layer_Creator(TipoObj_Track, nullptr), propio);
  TMapa hipermapa(nullptr);
  // Declared after the map, so the layer is destroyed before the parent it points to.
  std::unique_ptr<TElementoGPS> capa(propio(hipermapa));
  ASSERT_NE(dynamic_cast<TVolGPS*>(capa.get()), nullptr);
  EXPECT_EQ(capa->GetPadre(), &hipermapa);
}

TEST_F(VolGPS, AutomaticLogNamesTakeTheFirstFreeNumberOfTheDay) {
  std::string const carpeta = quorv_test::TempDir() + "/logs_automaticos";
  std::filesystem::create_directories(carpeta);
  auto crea = [&](std::string const& n) { std::ofstream(carpeta + "/" + n) << "x"; };
  // Compares just the end of the name, because the folder in front differs from one run to
  // another.
  auto termina = [](TStringNomFitx const& n, std::string const& fin) {
    std::string const t = n.c_str();
    return t.size() >= fin.size() && t.compare(t.size() - fin.size(), fin.size(), fin) == 0;
  };
  // The time of day plays no part in the expected names; the date and the running number do.
  TTemps const fecha(2024, 5, 1, 14, 7, 9);
  TStringNomFitx nombre;
  EXPECT_TRUE(Auto_Track_File_Name(nombre, quorv_test::Nombre(carpeta), fecha));
  EXPECT_TRUE(termina(nombre, "2024-05-01-01.TRK")) << nombre.c_str();
  crea("2024-05-01-01.TRK");
  EXPECT_TRUE(Auto_Track_File_Name(nombre, quorv_test::Nombre(carpeta), fecha));
  EXPECT_TRUE(termina(nombre, "2024-05-01-02.TRK")) << nombre.c_str();
  // The function proposes a name and does not create the file, so asking again before the file
  // exists gives the same number.
  EXPECT_FALSE(std::filesystem::exists(carpeta + "/2024-05-01-02.TRK"));

  formato_ = 2;
  EXPECT_TRUE(Auto_Track_File_Name(nombre, quorv_test::Nombre(carpeta), fecha));
  EXPECT_TRUE(termina(nombre, "2024-05-01-01.IGC")) << "another format, its own numbers: " << nombre.c_str();

  formato_ = 1;
  // Fills the numbers up to 98, writing 01 a second time. With 98 taken, no further number is
  // tried.
  for (int n = 1; n <= 98; ++n) {
    char base[32];
    std::snprintf(base, sizeof base, "2024-05-01-%02d.TRK", n);
    crea(base);
  }
  EXPECT_FALSE(Auto_Track_File_Name(nombre, quorv_test::Nombre(carpeta), fecha)) << "the day is full";
  // On failure the name still holds the last number tried, which is an existing file. A caller has
  // to look at the answer before writing to it.
  EXPECT_TRUE(termina(nombre, "2024-05-01-98.TRK")) << nombre.c_str();
}

}  // namespace
