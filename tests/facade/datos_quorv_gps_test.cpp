/*
 * Exercises the document object through its public calls: making, adding, finding and removing
 * elements, loading files, answering numbered fields, showing message boxes and replaying tracks.
 * The tests build small tracks, routes and waypoint files in memory with a few helpers, hand them
 * to a fresh document and check counts, parents and the pointers returned. Several services under
 * test are process-wide: the bound settings, the message box callback, the port table, the
 * night-vision flag, the clock and the memory status. A test that changes one of them puts it back
 * before it ends, or a helper's destructor does, because later tests in the same process read the
 * same state.
 */
#include "engine/facade/datos_quorv_gps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/error_texto.h"
#include "engine/base/var_config.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/elements/campos.h"
#include "engine/facade/ajustes_documento.h"
#include "engine/facade/balizas_pois.h"
#include "engine/facade/display_power.h"
#include "engine/facade/flash_card.h"
#include "engine/facade/pocket_shell.h"
#include "engine/facade/vector_comandas.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/gps/nmea.h"
#include "engine/gps/nmea_sentence.h"
#include "engine/gps/rscombase.h"
#include "engine/geo/rect_coord.h"
#include "engine/maps/elevation/relieve.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/navigation/detailing_passes.h"
#include "engine/navigation/manoeuvre_tables.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"
#include "engine/tracks/vol_gps.h"
#include "platform/memory_status.h"
#include "platform/message_box.h"
#include "tests/geo/entorno_geo.h"
#include "tests/gps/protocolo_doble.h"
#include "tests/maps/elevation/dem_fixture.h"
#include "tests/support/datums_programa.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

using geo_test::Punto;

// Unix seconds. The replay tests compare Unix_Seconds() with this value plus whole seconds, so
// point k of a default track is at kT0 + k.
constexpr double kT0 = 1714558830.0;

// n points going north about 100 m apart, one a second, altitudes rising and falling.
TVolGPS* Track(int n, double t0 = kT0) {
  // The track has no parent yet and belongs to the caller. Add_Child or Add_Element passes it to a
  // document; a test that keeps it holds it in a unique_ptr.
  auto* t = new TVolGPS();
  for (int k = 0; k < n; ++k) {
    TPuntVol& p = t->puntos.New_Item();
    // A step of 0.0009 degrees of latitude is about 100 m, since a degree is about 111 km. The
    // extent test relies on it: 20 points make 19 steps, about 1900 m.
    p.posicion = Punto(1.5, 42.5 + k * 0.0009);
    // The sine peaks near k = 16 and bottoms near k = 47. A track of 30 or 50 points therefore
    // both climbs and descends, while one of 5 points only climbs, from 1000 m to about 1117 m.
    p.posicion.altitud = static_cast<float>(1000 + 300 * std::sin(k / 10.0));
    p.tiempo = t0 + k;
  }
  // The points were written straight into the vector, so the flag is raised by hand before the
  // totals such as the length are computed from them.
  t->recalcular = true;
  t->Recalculate(true);
  return t;
}

// Makes a waypoint file of n waypoints spaced 0.01 degrees eastwards, owned by the caller until a
// document accepts it. The name is only a label here: nothing is written to disk.
TBalizas* Fichero(char const* nombre, int n) {
  auto* b = new TBalizas(nullptr, 0);
  b->nom = nombre;
  for (int k = 0; k < n; ++k) {
    auto* w = new TBaliza(b);
    w->posicion = Punto(1.5 + k * 0.01, 42.5);
    b->Insert_Waypoint(w, -1, false);
  }
  // Leaves the file marked as saved after the insertions. The tests on replacing files and on
  // listing modified elements need a file that counts as unmodified until they call TeModifique.
  b->TeGuarde();
  return b;
}

// The settings the document reads, bound for one test and unbound after it.
class Ajustes {
 public:
  // The binding is a process-wide pointer to this object's record, so the object must outlive the
  // documents that read the settings. Declare it before them, so that it is destroyed after them.
  Ajustes() { Bind_Document_Settings(&record_); }
  ~Ajustes() { Bind_Document_Settings(nullptr); }
  TboolConfig multiples{true};
  TfloatConfig velocidad{1.0f};
  TboolConfig centrar_tracks{true};
  TboolConfig centrar_waypoints{true};
  TboolConfig centrar_mapas{true};
  TboolConfig centrar_relieves{false};

 private:
  // Holds the addresses of the members above, so a change to one of them, such as
  // ajustes.multiples = false, is seen through the record at once. The two null slots are the
  // recording track's widths in metres and pixels, which the recording test fills with a record of
  // its own.
  TAjustesDocumento record_{&multiples, &velocidad, nullptr, nullptr,
                            &centrar_tracks, &centrar_waypoints, &centrar_mapas, &centrar_relieves};
};

// Runs f and returns the text of the TErrorTexto it throws, or an empty string if it throws
// nothing. Any other exception passes through and fails the test. Callers check the start of the
// text with rfind(prefix, 0) == 0, which an empty string does not meet.
std::string Texto_Error(std::function<void()> const& f) {
  try {
    f();
  } catch (TErrorTexto const& e) {
    return e.Texto();
  }
  return "";
}

// ---- The factory ----

TEST(DatosQuorvGPS, FactoryMakesTheClassOfEachTypeWithTheParent) {
  // Declared outside the loop so that it outlives the elements made with it as parent; each of
  // those is deleted at the end of its own turn.
  TElementoGPS padre(TipoObj_Generico, nullptr);
  struct Caso {
    int32_t tipo;
    bool crea;
  };
  // The refused types cover the gap inside the range, 4 and 5, and the values just outside it, -1
  // and 8.
  for (Caso c : {Caso{0, true}, Caso{1, true}, Caso{2, true}, Caso{3, true}, Caso{6, true}, Caso{7, true},
                 Caso{4, false}, Caso{5, false}, Caso{8, false}, Caso{-1, false}}) {
    std::unique_ptr<TElementoGPS> e(TDatos_QuorvGPS::CreaElementoGPS(c.tipo, &padre));
    ASSERT_EQ(e != nullptr, c.crea) << c.tipo;
    // A refused type has given a null pointer, so the checks below, which dereference it, must be
    // skipped.
    if (!c.crea) continue;
    EXPECT_EQ(e->padre, &padre) << c.tipo;
    EXPECT_EQ(e->Tipo_Obj(), c.tipo);
    bool clase = false;
    // The type number alone proves little, because a plain TElementoGPS can be built with any of
    // them. The dynamic_cast checks that the object really is of the class that code casting by
    // type expects.
    switch (c.tipo) {
      case 0: clase = dynamic_cast<TVolGPS*>(e.get()) != nullptr; break;
      case 1: clase = dynamic_cast<TRuta*>(e.get()) != nullptr; break;
      case 2: clase = dynamic_cast<TBaliza*>(e.get()) != nullptr; break;
      case 3: clase = dynamic_cast<TBalizas*>(e.get()) != nullptr; break;
      case 6: clase = dynamic_cast<TRelieve*>(e.get()) != nullptr; break;
      case 7: clase = dynamic_cast<TPolilineaCoords*>(e.get()) != nullptr; break;
      default: break;
    }
    EXPECT_TRUE(clase) << c.tipo;
  }
}

// ---- Collections ----

struct SlotsColeccion {
  char const* nombre;
  int32_t icono;
  int32_t tipo_hijo;
  // In menu order: the test compares the entries index by index, not as a set.
  std::vector<int32_t> comandas;
};

TEST(VecColecciones, SlotsOfEachCollection) {
  TDatos_QuorvGPS doc;
  std::vector<std::pair<TVecElementos*, SlotsColeccion>> casos = {
      {&doc.balizas, {"Balizas", 28, 3, {413}}},
      {&doc.pois, {"POIs", 28, 3, {413}}},
      {&doc.rutas, {"Rutas", 34, 1, {803, 151}}},
      {&doc.tracks, {"Tracks", 27, 0, {151}}},
  };
  for (auto& [c, s] : casos) {
    EXPECT_STREQ(c->nom.c_str(), s.nombre);
    int32_t icono = -1;
    TStringNomFitx fichero;
    EXPECT_EQ(c->GetIcon(icono, fichero), nullptr);
    EXPECT_EQ(icono, s.icono) << s.nombre;
    EXPECT_EQ(c->Tipo_Obj_Hijo(), s.tipo_hijo) << s.nombre;
    EXPECT_EQ(c->PuedeCopiarCortarPegarBorrar(), 4);
    TVectorComandas menu;
    EXPECT_TRUE(c->SetMenuPopup(menu, 0, -1));
    ASSERT_EQ(menu.Count(), static_cast<int32_t>(s.comandas.size())) << s.nombre;
    for (int32_t i = 0; i < menu.Count(); ++i) EXPECT_EQ(menu[i].comanda, s.comandas[i]);
    // With 8 as the second argument the call still succeeds but adds none of the collection's own
    // commands. The same call with 0 adds those in the table.
    TVectorComandas sin_propias;
    EXPECT_TRUE(c->SetMenuPopup(sin_propias, 8, -1));
    EXPECT_EQ(sin_propias.Count(), 0) << s.nombre;
  }
  // The file lists offer the commands of their collections.
  TVectorComandas wpts;
  TVectorComandas rtes;
  TVectorComandas trks;
  doc.balizas.manager.SetMenuPopup(wpts, 0, -1);
  doc.rutas.manager.SetMenuPopup(rtes, 0, -1);
  doc.tracks.manager.SetMenuPopup(trks, 0, -1);
  ASSERT_EQ(wpts.Count(), 1);
  EXPECT_EQ(wpts[0].comanda, 413);
  // The route file list offers 803 but not 151, though the collection itself offers both. For
  // tracks, whose collection has just 151, the list stays empty.
  ASSERT_EQ(rtes.Count(), 1);
  EXPECT_EQ(rtes[0].comanda, 803);
  EXPECT_EQ(trks.Count(), 0);
  // Waypoints and layers each have a manager of their own, so a search in the layers must not find
  // the one that belongs to the waypoint list.
  EXPECT_FALSE(doc.pois.Busca_Elemento_GPS(doc.balizas.manager));
  EXPECT_TRUE(doc.balizas.Busca_Elemento_GPS(doc.balizas.manager));
}

TEST(VecColecciones, ChildrenShownAndDragsAccepted) {
  TDatos_QuorvGPS doc;
  // The waypoint list shows its file list even with no file; the layers only with two files or a
  // named one.
  EXPECT_EQ(doc.balizas.TieneHijos(), 1);
  EXPECT_EQ(doc.pois.TieneHijos(), 0);
  doc.pois.Insert_Child(new TBalizasPOIs(nullptr), -1);
  EXPECT_EQ(doc.pois.TieneHijos(), 0);
  doc.pois.Get_Child(0)->nom = "/x/a.wpt";
  EXPECT_EQ(doc.pois.TieneHijos(), 1);
  // Takes the name away again, so that the next answer can come only from there being two files.
  doc.pois.Get_Child(0)->nom = "";
  doc.pois.Insert_Child(new TBalizasPOIs(nullptr), -1);
  EXPECT_EQ(doc.pois.TieneHijos(), 1);
  EXPECT_EQ(doc.rutas.TieneHijos(), 1);
  EXPECT_EQ(doc.tracks.TieneHijos(), 0);
  doc.tracks.Add_Child(Track(3), -1);
  doc.tracks.Add_Child(Track(3), -1);
  // For tracks the answer is 2, where the other collections with something to show answer 1.
  EXPECT_EQ(doc.tracks.TieneHijos(), 2);
  EXPECT_EQ(doc.tracks.Get_Child(1)->padre, &doc.tracks);

  // Only files that hold waypoints or have a name are listed.
  doc.balizas.muestra_manager = 0;
  doc.balizas.Insert_Child(new TBalizas(nullptr, 0), -1);
  doc.balizas.Insert_Child(Fichero("/x/b.wpt", 0), -1);
  // The list borrows its elements: the file it receives still belongs to doc.balizas, and is taken
  // out and deleted further down.
  VectorP<TElementoGPS> hijos(0, 10, false);
  doc.balizas.ObtenHijos(hijos);
  // Two files went in, both without waypoints. The unnamed one is left out and the named one is
  // listed, so the only entry is child 1.
  ASSERT_EQ(hijos.Count(), 1);
  EXPECT_EQ(&hijos[0], doc.balizas.Get_Child(1));

  TBaliza baliza;
  std::unique_ptr<TVolGPS> track(Track(2));
  TRuta ruta(nullptr);
  TElementoGPS capa(TipoObj_Capa, nullptr);
  struct Caso {
    TElementoGPS* coleccion;
    TElementoGPS* arrastrado;
    bool flag;
    bool acepta;
  };
  // The flag widens what is accepted: a track goes into the routes, and a layer into the tracks,
  // only when it is true. A waypoint goes into the still empty routes without it, and is refused
  // by the tracks even with it.
  for (Caso c : {Caso{&doc.rutas, &baliza, false, true}, Caso{&doc.rutas, track.get(), false, false},
                 Caso{&doc.rutas, track.get(), true, true}, Caso{&doc.tracks, &ruta, false, true},
                 Caso{&doc.tracks, &capa, false, false}, Caso{&doc.tracks, &capa, true, true},
                 Caso{&doc.tracks, &baliza, true, false}}) {
    EXPECT_EQ(c.coleccion->Aceptas_Drag(*c.arrastrado, c.flag), c.acepta)
        << c.coleccion->nom.c_str() << " " << c.arrastrado->Tipo_Obj() << " " << c.flag;
  }
  // Two routes loaded: a waypoint no longer goes in.
  doc.rutas.Insert_Child(new TRuta(&doc.rutas), -1);
  doc.rutas.Insert_Child(new TRuta(&doc.rutas), -1);
  EXPECT_FALSE(doc.rutas.Aceptas_Drag(baliza, false));

  // Taking a child out hands it back undeleted.
  TElementoGPS* b = doc.balizas.Get_Child(1);
  EXPECT_TRUE(doc.balizas.Saca_Hijo(*b));
  // The second call finds no such child and must say so, leaving the count at one.
  EXPECT_FALSE(doc.balizas.Saca_Hijo(*b));
  EXPECT_EQ(doc.balizas.Count(), 1);
  // After Saca_Hijo the collection no longer owns the element, so the test has to free it.
  delete b;
}

TEST(VecColecciones, NamesIndicesAndContainerErrors) {
  TDatos_QuorvGPS doc;
  TVolGPS* t = Track(2);
  t->nom = "/data/TRACK.TRK";
  // An unnamed track takes index 0, so the search has to pass over it and return 1 for the named
  // one.
  doc.tracks.Add_Child(Track(2), -1);
  doc.tracks.Add_Child(t, -1);
  EXPECT_EQ(doc.tracks.Find_By_Name("/data/track.trk"), 1);
  EXPECT_EQ(doc.tracks.Find_By_Name("/data/track.plt"), -1);
  EXPECT_EQ(doc.tracks.Find_By_Name(nullptr), -1);
  // An index outside the list gives error 7, whether it is past the end or negative. An index
  // inside the list whose slot is empty gives error 8, as checked below.
  EXPECT_EQ(Texto_Error([&] { doc.tracks.Get_Child(5); }).rfind("VDGerr:7", 0), 0u);
  EXPECT_EQ(Texto_Error([&] { doc.tracks.Get_Child(-1); }).rfind("VDGerr:7", 0), 0u);
  EXPECT_EQ(Texto_Error([&] { doc.tracks.Insert_Child(nullptr, -1); }).rfind("VDGerr:16", 0), 0u);
  // A slot left empty by an insertion beyond the end.
  doc.rutas.Insert_Child(new TRuta(&doc.rutas), 2);
  EXPECT_EQ(Texto_Error([&] { doc.rutas.Get_Child(0); }).rfind("VDGerr:8", 0), 0u);
  // Inserting at position 2 of an empty list fills slot 2 and leaves 0 and 1 empty. The count is
  // 3, so callers that walk by index can meet an empty slot.
  EXPECT_EQ(doc.rutas.Count(), 3);
}

TEST(VecColecciones, TrackFieldsAreTheSumsOfTheTracks) {
  TDatos_QuorvGPS doc;
  // Different lengths and start times, so that a sum which used one track twice or left one out
  // would not match.
  std::vector<TVolGPS*> t = {Track(30), Track(50, kT0 + 100), Track(5, kT0 + 500)};
  double largo = 0;
  double subida = 0;
  double bajada = 0;
  int puntos = 0;
  for (TVolGPS* v : t) {
    largo += v->Length_3D();
    subida += v->Altitude_Gain(0, v->Num_Points() - 1, true);
    bajada += v->Altitude_Gain(0, v->Num_Points() - 1, false);
    puntos += v->Num_Points();
    doc.tracks.Add_Child(v, -1);
  }
  // The expected sums come from the tracks themselves, so these checks make sure that they are not
  // zero. Otherwise a field that answered 0 would pass.
  ASSERT_GT(largo, 1000.0);
  ASSERT_GT(subida, 0.0);
  ASSERT_GT(bajada, 0.0);
  struct Caso {
    TEnumCampo campo;
    double valor;
  };
  // With these three tracks, 1901 gives their number, 3, and 1902 their points, 30 + 50 + 5 = 85.
  // Field 2706 is 0 for the tracks, while the waypoint collection answers it with its memory size.
  for (Caso c : {Caso{153, largo}, Caso{124, subida}, Caso{186, bajada}, Caso{1901, 3}, Caso{1902, static_cast<double>(puntos)},
                 Caso{2706, 0}}) {
    TValCampo v;
    ASSERT_TRUE(doc.tracks.Retorna_Val_Campo_Global(c.campo, v, false, false)) << c.campo;
    // The tolerance is one part in a thousand of the expected value, but at least 0.001, so that
    // an expected 0 still leaves room for rounding.
    EXPECT_NEAR(v.numero, c.valor, 1e-3 * std::max(1.0, c.valor)) << c.campo;
  }
  TValCampo v;
  // Field 1801 is answered by the waypoint collection; the track collection must decline it and
  // not return a value of its own.
  EXPECT_FALSE(doc.tracks.Retorna_Val_Campo_Global(1801, v, false, false));
}

TEST(VecColecciones, WaypointFieldsFollowTheSetting) {
  Ajustes ajustes;
  TDatos_QuorvGPS doc;
  doc.balizas.Insert_Child(Fichero("/x/a.wpt", 3), -1);
  TValCampo v;
  ASSERT_TRUE(doc.balizas.Retorna_Val_Campo_Global(1801, v, false, false));
  // Field 1801 mirrors the bound setting, which Ajustes starts as true.
  EXPECT_EQ(v.AsInteger(), 1);
  EXPECT_TRUE(doc.balizas.Campo_Global_Editable(1801));
  TValCampo cero(0, "", nullptr);
  DString error;
  EXPECT_TRUE(doc.balizas.Modifica_Campo_Global2(1801, cero, error));
  // Editing the field writes through to the bound setting itself, so other documents in the
  // process would see the change as well.
  EXPECT_FALSE(static_cast<bool>(ajustes.multiples));
  ASSERT_TRUE(doc.balizas.Retorna_Val_Campo_Global(2706, v, false, false));
  // One file is loaded, so the collection's figure must equal that file's own.
  EXPECT_EQ(v.AsInteger(), static_cast<TBalizas*>(doc.balizas.Get_Child(0))->Memory_Size());
  EXPECT_GT(v.AsInteger(), 0);
}

TEST(VecColecciones, FirstReplayTrackStartsEarliest) {
  TDatos_QuorvGPS doc;
  auto replay = [](int n, double t0) {
    TVolGPS* t = Track(n, t0);
    t->reproduccion = true;
    return t;
  };
  EXPECT_EQ(doc.tracks.First_Replay_Track(), nullptr);
  doc.tracks.Add_Child(Track(5, kT0 - 1000), -1);  // not for replay
  // The later track is added before the earlier one, so taking the first replay track in list
  // order would give the wrong answer.
  TVolGPS* segundo = replay(5, kT0 + 50);
  TVolGPS* primero = replay(5, kT0);
  doc.tracks.Add_Child(segundo, -1);
  // It starts before the others marked for replay, and would win if tracks without points were not
  // passed over.
  doc.tracks.Add_Child(replay(0, kT0 - 500), -1);  // no points
  doc.tracks.Add_Child(primero, -1);
  EXPECT_EQ(doc.tracks.First_Replay_Track(), primero);
}

// A route with its waypoints' manoeuvre codes; with on-road data when calculated.
TRuta* Ruta_Con_Codigos(TElementoGPS* padre, std::vector<int32_t> const& codigos, bool calculada) {
  // The route belongs to the caller. Each waypoint lies 0.001 degrees east of the one before, and
  // codigos gives one manoeuvre code for each.
  auto* r = new TRuta(padre);
  auto* datos = calculada ? new TRutaOnRoad() : nullptr;
  for (size_t i = 0; i < codigos.size(); ++i) {
    auto* b = new TBaliza(r);
    b->posicion = Punto(1.5 + static_cast<double>(i) * 0.001, 42.5);
    Set_Manoeuvre_Code(*b, codigos[i]);
    r->Insert_Waypoint(b, -1, false);
    // Point numbers here start at 1 while the waypoint loop starts at 0, hence i + 1.
    if (datos != nullptr) datos->Add_Point(static_cast<int32_t>(i + 1), 7, 0.0f, 10.0f, 1, -1);
  }
  // It is this on-road data that makes the route count as calculated. Without it the icon refresh
  // leaves the route's arrows as they are, as it does with a_mano below.
  if (datos != nullptr) r->Set_On_Road(datos);
  return r;
}

// Night vision switched after the arrows were given: each arrow of a calculated route is renamed from
// the other icon set and drops its cached picture; a waypoint without arrow, an arrow already right and
// a route drawn by hand keep theirs. A roundabout's exit follows the ring before it.
TEST(VecColecciones, ManoeuvreIconsFollowNightVision) {
  // The night-vision flag is global to the process, so it is kept here and restored right after
  // the refresh.
  int const antes = static_cast<int>(TConfig::Global().Vision_Nocturna);
  TDatos_QuorvGPS doc;
  // Turn right, no arrow, roundabout exit 2, its exit, arrival.
  TRuta* calculada = Ruta_Con_Codigos(&doc.rutas, {201, 12345, 506, kCodigoRepiteSimbolo, 1700}, true);
  TRuta* a_mano = Ruta_Con_Codigos(&doc.rutas, {201}, false);
  doc.rutas.Insert_Child(calculada, -1);
  doc.rutas.Insert_Child(a_mano, -1);
  // A non-null marker that stands for a cached picture. It points to no picture and must never be
  // dereferenced: the test only looks at whether the refresh sets the pointer to null.
  TDibIGyMask* const guardado = reinterpret_cast<TDibIGyMask*>(&doc);
  auto dia = [](int32_t codigo, DString llevado) {
    EXPECT_TRUE(Icon_For_Manoeuvre(codigo, llevado, false)) << codigo;
    return llevado;
  };
  for (TRuta* r : {calculada, a_mano}) {
    for (int32_t k = 0; k < r->Numero(); ++k) {
      TBaliza& b = r->Waypoint(k);
      int32_t const codigo = Manoeuvre_Code(b);
      // This code has no arrow of its own. It repeats the symbol of the waypoint before it, which
      // is copied by hand after the loop.
      if (codigo == kCodigoRepiteSimbolo) continue;
      b.simbolo = codigo == 12345 ? DString("own.bmp") : dia(codigo, "");
      b.bitmap_simbolo = guardado;
      // Set together with the picture, so that the checks can tell that a renamed waypoint also
      // loses its not-found mark and its new symbol will be looked for.
      b.pantalla |= TBaliza::kSimboloNoEncontrado;
    }
  }
  TBaliza& salida = calculada->Waypoint(3);
  salida.simbolo = calculada->Waypoint(2).simbolo;
  salida.bitmap_simbolo = guardado;
  salida.pantalla |= TBaliza::kSimboloNoEncontrado;
  // The arrival already shows the night arrow.
  DString llegada;
  ASSERT_TRUE(Icon_For_Manoeuvre(1700, llegada, true));
  // Already the name that the refresh would choose, so nothing changes and the waypoint has to
  // keep its picture. This shows that the picture is dropped only when the name differs.
  calculada->Waypoint(4).simbolo = llegada;

  TConfig::Global().Vision_Nocturna = 1;
  doc.rutas.Refresh_Manoeuvre_Icons();
  // Restored before the checks, because an ASSERT that fails leaves the test at once and would
  // leave night vision on for the tests that follow.
  TConfig::Global().Vision_Nocturna = antes;

  struct Caso {
    TRuta* ruta;
    int32_t indice;
    bool renombrada;
  };
  Caso const casos[] = {{calculada, 0, true}, {calculada, 1, false}, {calculada, 2, true},
                        {calculada, 3, true}, {calculada, 4, false}, {a_mano, 0, false}};
  for (Caso const& c : casos) {
    TBaliza const& b = c.ruta->Waypoint(c.indice);
    // Equality of the two conditions checks both directions: a renamed waypoint has lost its
    // picture, and one that kept its name still has it.
    EXPECT_EQ(b.bitmap_simbolo == nullptr, c.renombrada) << c.indice;
    EXPECT_EQ((b.pantalla & TBaliza::kSimboloNoEncontrado) == 0, c.renombrada) << c.indice;
  }
  DString noche;
  ASSERT_TRUE(Icon_For_Manoeuvre(201, noche, true));
  EXPECT_STREQ(calculada->Waypoint(0).simbolo.c_str(), noche.c_str());
  EXPECT_STREQ(calculada->Waypoint(1).simbolo.c_str(), "own.bmp");
  DString anillo;
  ASSERT_TRUE(Icon_For_Manoeuvre(506, anillo, true));
  EXPECT_STREQ(calculada->Waypoint(2).simbolo.c_str(), anillo.c_str());
  // The exit carries the ring's new night symbol, so the refresh has to rename the ring first and
  // then the waypoint that repeats it.
  EXPECT_STREQ(calculada->Waypoint(3).simbolo.c_str(), anillo.c_str());
  EXPECT_STREQ(a_mano->Waypoint(0).simbolo.c_str(), dia(201, "").c_str());
  // The pictures belong to the symbol cache: none is freed here.
  for (TRuta* r : {calculada, a_mano}) {
    // The marker is cleared before the document and its routes are destroyed, so that no
    // destructor meets a pointer that is not a picture.
    for (int32_t k = 0; k < r->Numero(); ++k) r->Waypoint(k).bitmap_simbolo = nullptr;
  }
}

// ---- Adding and loading ----

TEST(DatosQuorvGPS, AddWaypointFileByTheSetting) {
  Ajustes ajustes;
  struct Caso {
    bool multiples;
    bool primera_modificada;
    std::vector<std::string> quedan;
  };
  // With several files allowed, all three stay. With a single one, each new file replaces the
  // unmodified one before it, so only c is left. If a has unsaved changes it is kept: b joins it,
  // then c replaces b, which leaves a and c.
  for (Caso const& c : {Caso{true, false, {"/x/a.wpt", "/x/b.wpt", "/x/c.wpt"}},
                        Caso{false, false, {"/x/c.wpt"}}, Caso{false, true, {"/x/a.wpt", "/x/c.wpt"}}}) {
    ajustes.multiples = c.multiples;
    TDatos_QuorvGPS doc;
    TBalizas* a = Fichero("/x/a.wpt", 2);
    ASSERT_TRUE(doc.Add_Waypoint_File(a));
    if (c.primera_modificada) a->TeModifique();
    ASSERT_TRUE(doc.Add_Waypoint_File(Fichero("/x/b.wpt", 2)));
    ASSERT_TRUE(doc.Add_Waypoint_File(Fichero("/x/c.wpt", 2)));
    ASSERT_EQ(doc.balizas.Count(), static_cast<int32_t>(c.quedan.size())) << c.multiples;
    for (size_t i = 0; i < c.quedan.size(); ++i) {
      EXPECT_STREQ(doc.balizas.Get_Child(static_cast<int32_t>(i))->nom.c_str(), c.quedan[i].c_str());
      EXPECT_EQ(doc.balizas.Get_Child(static_cast<int32_t>(i))->padre, &doc.balizas);
    }
    // The same file in another case is refused and changes nothing.
    std::unique_ptr<TBalizas> otra(Fichero("/X/C.WPT", 1));
    EXPECT_FALSE(doc.Add_Waypoint_File(otra.get()));
    EXPECT_EQ(doc.balizas.Count(), static_cast<int32_t>(c.quedan.size()));
  }
  // An empty first file goes before the new one joins.
  ajustes.multiples = true;
  TDatos_QuorvGPS doc;
  // Creates the user's empty, unnamed file. Even with several files allowed it has to give way, so
  // the count stays at 1 after the next addition.
  doc.Get_User_Waypoints();
  ASSERT_EQ(doc.balizas.Count(), 1);
  TBalizas* d = Fichero("/x/d.wpt", 1);
  ASSERT_TRUE(doc.Add_Waypoint_File(d));
  ASSERT_EQ(doc.balizas.Count(), 1);
  EXPECT_EQ(doc.balizas.Get_Child(0), d);
}

TEST(DatosQuorvGPS, UserWaypointsMadeOnceThenTheFirstVisible) {
  TDatos_QuorvGPS doc;
  TBalizas& u = doc.Get_User_Waypoints();
  EXPECT_EQ(doc.balizas.Count(), 1);
  EXPECT_EQ(u.Numero(), 0);
  EXPECT_EQ(u.padre, &doc.balizas);
  // The second call must return the file made by the first and not add another.
  EXPECT_EQ(&doc.Get_User_Waypoints(), &u);
  EXPECT_EQ(doc.balizas.Count(), 1);

  TDatos_QuorvGPS otro;
  TBalizas* oculta = Fichero("/x/a.wpt", 1);
  oculta->flags &= ~TElementoGPS::kFlagVisible;
  TBalizas* visible = Fichero("/x/b.wpt", 1);
  visible->flags |= TElementoGPS::kFlagVisible;
  otro.balizas.Insert_Child(oculta, -1);
  otro.balizas.Insert_Child(visible, -1);
  // The visible file is preferred although it comes second. Once neither is visible, the first in
  // the list is returned, and no new file is made.
  EXPECT_EQ(&otro.Get_User_Waypoints(), visible);
  visible->flags &= ~TElementoGPS::kFlagVisible;
  EXPECT_EQ(&otro.Get_User_Waypoints(), oculta);
}

TEST(DatosQuorvGPS, AddElementByTypeAndRefusesAMismatchedClass) {
  TDatos_QuorvGPS doc;
  EXPECT_TRUE(doc.Add_Element(Track(2)));
  EXPECT_TRUE(doc.Add_Element(new TRuta(nullptr)));
  // The user's empty file gives way to the first file read; an unnamed file gets a name.
  doc.Get_User_Waypoints();
  // Fichero gives it an empty name, and the document has to supply one on adding it.
  TBalizas* sin_nombre = Fichero("", 2);
  EXPECT_TRUE(doc.Add_Element(sin_nombre));
  ASSERT_EQ(doc.balizas.Count(), 1);
  EXPECT_EQ(doc.balizas.Get_Child(0), sin_nombre);
  EXPECT_FALSE(sin_nombre->nom.IsEmpty());
  EXPECT_EQ(doc.tracks.Get_Child(0)->padre, &doc.tracks);
  EXPECT_EQ(doc.rutas.Get_Child(0)->padre, &doc.rutas);

  // A plain element claiming to be a track, and a waypoint: refused, nothing added.
  TElementoGPS falso(TipoObj_Track, nullptr);
  TBaliza baliza;
  EXPECT_FALSE(doc.Add_Element(&falso));
  EXPECT_FALSE(doc.Add_Element(&baliza));
  EXPECT_FALSE(doc.Add_Element(nullptr));
  EXPECT_EQ(doc.tracks.Count(), 1);
  EXPECT_EQ(doc.rutas.Count(), 1);
  EXPECT_EQ(doc.balizas.Count(), 1);
}

// Keeps the text of every box shown, so that a test can count the errors reported. Its address
// goes along with the callback and comes back as u, so it must outlive the time the callback is
// installed.
struct CajasRegistradas {
  std::vector<std::string> textos;
  static int32_t Caja(void* u, char const* texto, char const* /*titulo*/, uint32_t /*flags*/, int32_t /*extra*/) {
    static_cast<CajasRegistradas*>(u)->textos.emplace_back(texto);
    return 1;
  }
};

TEST(DatosQuorvGPS, FindOrLoadRouteReadsOnceAndAddsNothingOnFailure) {
  quorv_test::Carga_Datums_Del_Programa();
  std::string const dir = quorv_test::NewTempSubdir("doc_rutas");
  std::string const fichero = quorv_test::Nombre(dir + "/ruta.rte").c_str();
  {
    // This route serves just to write the file and is gone before the document exists, so what the
    // document returns must have been read from disk.
    TRuta r(nullptr);
    for (int k = 0; k < 3; ++k) {
      auto* b = new TBaliza(&r);
      b->nom.Dsprintf("P%d", k);
      b->posicion = Punto(1.5 + k * 0.01, 42.5);
      r.Insert_Waypoint(b, -1, false);
    }
    DString error;
    ASSERT_TRUE(r.GravateComo(TStringNomFitx(fichero.c_str()), error, nullptr, nullptr)) << error.c_str();
  }
  // A folder in the place of the file: it cannot be read.
  std::filesystem::create_directory(dir + "/roto.rte");

  CajasRegistradas cajas;
  TDatos_QuorvGPS doc;
  doc.Set_MessageBox_Callback(&CajasRegistradas::Caja, &cajas);
  TRuta* r = doc.Find_Or_Load_Route(fichero.c_str());
  ASSERT_NE(r, nullptr) << (cajas.textos.empty() ? "" : cajas.textos[0]);
  EXPECT_EQ(r->padre, &doc.rutas);
  EXPECT_EQ(r->Num_Points(), 3);
  // Asking again for the same file returns the route already loaded: same pointer, one route in
  // the list.
  EXPECT_EQ(doc.Find_Or_Load_Route(fichero.c_str()), r);
  EXPECT_EQ(doc.rutas.Count(), 1);
  EXPECT_TRUE(cajas.textos.empty());

  // Two ways to fail: the name exists but is a folder, and the name does not exist. Both must
  // return null, show one box and leave the route list as it was.
  EXPECT_EQ(doc.Find_Or_Load_Route(quorv_test::Nombre(dir + "/roto.rte").c_str()), nullptr);
  EXPECT_EQ(doc.Find_Or_Load_Route(quorv_test::Nombre(dir + "/falta.rte").c_str()), nullptr);
  EXPECT_EQ(cajas.textos.size(), 2u);
  EXPECT_EQ(doc.rutas.Count(), 1);
  doc.Set_MessageBox_Callback(nullptr, nullptr);
}

// A document that ends takes its application's message box with it; one another document installed
// since stays.
TEST(DatosQuorvGPS, AnEndedDocumentLeavesNoMessageBoxBehind) {
  TCallbackMessageBox& global = TCallbackMessageBox::Global();
  CajasRegistradas primera;
  CajasRegistradas segunda;
  {
    TDatos_QuorvGPS doc;
    doc.Set_MessageBox_Callback(&CajasRegistradas::Caja, &primera);
    EXPECT_EQ(global.usuario, &primera);
  }
  EXPECT_EQ(global.funcion, nullptr);
  EXPECT_EQ(global.usuario, nullptr);
  // With nobody installed the call returns 1 without asking, and the first application's recorder
  // must stay empty.
  EXPECT_EQ(Show_Message_Box(global, "nobody asked", "", 0), 1);
  EXPECT_TRUE(primera.textos.empty());
  {
    // Locals are destroyed in reverse order, so nueva ends first and clears its own callback.
    // vieja must not bring its callback back when it ends afterwards.
    TDatos_QuorvGPS vieja;
    vieja.Set_MessageBox_Callback(&CajasRegistradas::Caja, &primera);
    TDatos_QuorvGPS nueva;
    nueva.Set_MessageBox_Callback(&CajasRegistradas::Caja, &segunda);
  }
  EXPECT_EQ(global.funcion, nullptr);
  {
    // On the heap so that it outlives vieja, the opposite order: the end of the older document
    // must leave the callback that nueva installed.
    auto nueva = std::make_unique<TDatos_QuorvGPS>();
    {
      TDatos_QuorvGPS vieja;
      vieja.Set_MessageBox_Callback(&CajasRegistradas::Caja, &primera);
      nueva->Set_MessageBox_Callback(&CajasRegistradas::Caja, &segunda);
    }
    EXPECT_EQ(global.usuario, &segunda);
    nueva.reset();
  }
  EXPECT_EQ(global.funcion, nullptr);
}

TEST(DatosQuorvGPS, RecordingTrackReadOrMadeWithTheLineWidths) {
  quorv_test::Carga_Datums_Del_Programa();
  Ajustes ajustes;
  TfloatConfig metros{4.5f};
  TintConfig pixels{5};
  TAjustesDocumento record{&ajustes.multiples, &ajustes.velocidad, &metros, &pixels,
                           nullptr,           nullptr,           nullptr, nullptr};
  // Replaces the record that ajustes bound, because that one has no widths. The destructor of
  // ajustes later clears whatever is bound.
  Bind_Document_Settings(&record);
  std::string const dir = quorv_test::NewTempSubdir("doc_grabacion");
  std::string const existe = quorv_test::Nombre(dir + "/viejo.trk").c_str();
  {
    std::unique_ptr<TVolGPS> t(Track(12));
    DString error;
    ASSERT_TRUE(t->GravateComo(TStringNomFitx(existe.c_str()), error, nullptr, nullptr)) << error.c_str();
  }
  TDatos_QuorvGPS doc;
  TVolGPS* leido = doc.Get_Recording_Track(existe.c_str());
  ASSERT_NE(leido, nullptr);
  EXPECT_EQ(leido->Num_Points(), 12);
  EXPECT_FLOAT_EQ(leido->ancho_metros, 4.5f);
  EXPECT_EQ(leido->ancho, 5);
  // The second request finds the loaded track by its name, which matters for a recording: two
  // objects for one file would each hold only part of the points.
  EXPECT_EQ(doc.Get_Recording_Track(existe.c_str()), leido);

  std::string const nuevo = quorv_test::Nombre(dir + "/nuevo.trk").c_str();
  TVolGPS* vacio = doc.Get_Recording_Track(nuevo.c_str());
  ASSERT_NE(vacio, nullptr);
  // The file does not exist, and that is no error here: the result is an empty track that already
  // has the name and the parent, ready to receive points.
  EXPECT_EQ(vacio->Num_Points(), 0);
  EXPECT_STREQ(vacio->nom.c_str(), nuevo.c_str());
  EXPECT_EQ(vacio->padre, &doc.tracks);
  EXPECT_EQ(doc.tracks.Count(), 2);
}

TEST(DatosQuorvGPS, LoadDemOnceInTheSlowProcessOrAtOnce) {
  dem_test::Carga_Catalogos();
  std::string const dir = quorv_test::NewTempSubdir("doc_dem");
  std::string const qdem = dir + "/N42E001.qdem";
  std::string const tile = std::string(QUORV_FIXTURES_DIR) + "/srtm/N42E001.hgt.zip";
  // The elevation file is made here from an SRTM tile with the project's own tool. A result other
  // than 0 stops the test and prints what the tool wrote to its error file.
  ASSERT_EQ(dem_test::Make_Rmap(tile + " " + qdem + " --cell 128x128 --encoding 9"), 0)
      << quorv_test::ReadFileBytes(dem_test::Ruta("make_rmap.err"));
  ASSERT_TRUE(quorv_test::WriteFileBytes(dir + "/roto.qdem", "not an elevation model"));
  std::string const nombre = quorv_test::Nombre(qdem).c_str();
  // The same checks run with and without the option, so both ways of loading must give the same
  // elements and the same errors.
  for (char const* opciones : {"", "/nothread"}) {
    CajasRegistradas cajas;
    TDatos_QuorvGPS doc;
    doc.Set_MessageBox_Callback(&CajasRegistradas::Caja, &cajas);
    TRelieve* r = doc.Load_DEM(nombre.c_str(), 0, false, opciones, false);
    ASSERT_NE(r, nullptr) << opciones << (cajas.textos.empty() ? "" : cajas.textos[0]);
    EXPECT_NE(r->Grid, nullptr);
    EXPECT_EQ(doc.relieves.Count(), 1);
    EXPECT_TRUE(doc.Has_Maps_Or_DEMs());
    EXPECT_TRUE(doc.Is_Loaded(r));
    EXPECT_EQ(doc.Find_DEM(r), r);
    // Starts at a value that is no valid index, so the check for 0 below proves that the call
    // wrote it.
    int32_t indice = -2;
    EXPECT_EQ(doc.Find_DEM_Index_At(Punto(1.5, 42.5), indice, true), 0);
    EXPECT_EQ(indice, 0);
    // Loading the same file again returns the relief already open, and the count below stays at 1.
    EXPECT_EQ(doc.Load_DEM(nombre.c_str(), 0, false, opciones, false), r);
    // A broken file: one box, nothing added; the same through the element loader.
    EXPECT_EQ(doc.Load_DEM(quorv_test::Nombre(dir + "/roto.qdem").c_str(), 0, false, opciones, false), nullptr);
    EXPECT_EQ(doc.Load_DEM(quorv_test::Nombre(dir + "/roto.qdem").c_str(), 0, true, opciones, true), nullptr);
    EXPECT_EQ(cajas.textos.size(), 2u);
    EXPECT_EQ(doc.relieves.Count(), 1);
    doc.Set_MessageBox_Callback(nullptr, nullptr);
  }
}

// ---- Lookups ----

TEST(DatosQuorvGPS, LookupsAndIsLoaded) {
  TDatos_QuorvGPS doc;
  EXPECT_TRUE(doc.Nothing_Loaded());
  TVolGPS* propio = Track(3);
  propio->nom = "/d/Movil.trk";
  doc.tracks.Add_Child(propio, -1);
  auto* movil = new TDatosMovilMovingMap(&doc.flota);
  // The moving object only refers to the track, which still belongs to doc.tracks. The lookups
  // below must work from either of the two to the other.
  movil->track = propio;
  doc.flota.Anyade_Movil(movil);
  auto* ruta = new TRuta(&doc.rutas);
  auto* b = new TBaliza(ruta);
  ruta->Insert_Waypoint(b, -1, false);
  ruta->nom = "/d/r.rte";
  doc.rutas.Insert_Child(ruta, -1);
  TBalizas* fichero = Fichero("/d/w.wpt", 2);
  doc.balizas.Insert_Child(fichero, -1);
  TBaliza suelta;
  movil->casa = new TBaliza(movil);

  EXPECT_EQ(doc.Find_Track(propio), propio);
  // Given a moving object, the search returns the track it records into; given a route, it returns
  // null and does not cast it.
  EXPECT_EQ(doc.Find_Track(movil), propio);
  EXPECT_EQ(doc.Find_Track(ruta), nullptr);
  EXPECT_EQ(doc.Find_Mobile(propio), movil);
  EXPECT_EQ(doc.Find_Mobile(movil), movil);
  EXPECT_EQ(doc.Find_Mobile(ruta), nullptr);
  EXPECT_EQ(doc.Find_Route(ruta), ruta);
  EXPECT_EQ(doc.Find_Track_Or_Route(ruta), ruta);
  EXPECT_EQ(doc.Find_Waypoint_File(fichero), fichero);
  EXPECT_EQ(doc.Find_Held_Waypoint(b), b);
  // This waypoint is in no file, route or moving object. The lookup has to find a waypoint in its
  // holder and cannot go by its class.
  EXPECT_EQ(doc.Find_Held_Waypoint(&suelta), nullptr);
  EXPECT_EQ(doc.Find_Map(ruta), nullptr);
  EXPECT_EQ(doc.Find_DEM(ruta), nullptr);
  // File names are compared without regard to case, and the search covers routes, tracks and
  // waypoint files alike.
  EXPECT_EQ(doc.Find_Element_By_File("/D/R.RTE"), ruta);
  EXPECT_EQ(doc.Find_Element_By_File("/d/movil.trk"), propio);
  EXPECT_EQ(doc.Find_Element_By_File("/d/w.wpt"), fichero);
  EXPECT_EQ(doc.Find_Element_By_File("/d/otro.wpt"), nullptr);
  EXPECT_EQ(doc.Find_Element_By_File(""), nullptr);

  for (TElementoGPS const* e : std::vector<TElementoGPS const*>{propio, movil, ruta, b, fichero, &doc.maps,
                                                                &doc.balizas, &doc.relieves, &doc.rutas,
                                                                &doc.tracks, &doc.balizas.manager, movil->casa}) {
    EXPECT_TRUE(doc.Is_Loaded(e)) << e->Tipo_Obj();
  }
  EXPECT_FALSE(doc.Is_Loaded(nullptr));
  EXPECT_FALSE(doc.Is_Loaded(&suelta));
  // The fleet itself does not count as loaded, unlike the other collections, although its moving
  // object and that object's home waypoint do.
  EXPECT_FALSE(doc.Is_Loaded(&doc.flota));
  EXPECT_FALSE(doc.Nothing_Loaded());
}

TEST(DatosQuorvGPS, NothingLoadedUntilEachKindArrives) {
  // One way for each turn to put something in the document. A waypoint file counts if it has
  // waypoints without a name, or a name without waypoints.
  std::vector<std::function<void(TDatos_QuorvGPS&)>> altas = {
      [](TDatos_QuorvGPS& d) { d.tracks.Add_Child(Track(1), -1); },
      [](TDatos_QuorvGPS& d) { d.rutas.Insert_Child(new TRuta(&d.rutas), -1); },
      [](TDatos_QuorvGPS& d) { d.balizas.Insert_Child(Fichero("", 1), -1); },
      [](TDatos_QuorvGPS& d) { d.balizas.Insert_Child(Fichero("/x/vacio.wpt", 0), -1); },
      [](TDatos_QuorvGPS& d) { d.relieves.Add(new TRelieve(&d.relieves)); },
  };
  for (size_t i = 0; i < altas.size(); ++i) {
    TDatos_QuorvGPS doc;
    EXPECT_TRUE(doc.Nothing_Loaded());
    // The user's empty, unnamed file does not count as loaded data. It also takes the first place
    // in the waypoint list, so the check must look beyond that first file.
    doc.Get_User_Waypoints();
    EXPECT_TRUE(doc.Nothing_Loaded());
    altas[i](doc);
    EXPECT_FALSE(doc.Nothing_Loaded()) << i;
  }
}

TEST(DatosQuorvGPS, ModifiedElementsInOrder) {
  TDatos_QuorvGPS doc;
  TVolGPS* t = Track(2);
  doc.tracks.Add_Child(t, -1);
  doc.tracks.Add_Child(Track(2), -1);
  // Track() does not mark its result as saved, unlike Fichero(), so this one is marked by hand to
  // stay out of the list.
  static_cast<TVolGPS*>(doc.tracks.Get_Child(1))->TeGuarde();
  auto* r = new TRuta(&doc.rutas);
  doc.rutas.Insert_Child(r, -1);
  TBalizas* w = Fichero("/x/a.wpt", 1);
  doc.balizas.Insert_Child(w, -1);
  doc.balizas.Insert_Child(Fichero("/x/b.wpt", 1), -1);
  TVolGPS* grabado = Track(2);
  grabado->grabando = true;
  doc.tracks.Add_Child(grabado, -1);
  t->TeModifique();
  r->TeModifique();
  w->TeModifique();
  grabado->TeModifique();
  VectorP<TElementoGPS> lista(0, 10, false);
  doc.Get_Modified_Elements(lista);
  // The fleet's recording track is not among them.
  ASSERT_EQ(lista.Count(), 3);
  // The order is waypoint files, tracks, routes, whatever the order in which they were added or
  // modified: here the track came first and the waypoint file last.
  EXPECT_EQ(&lista[0], w);
  EXPECT_EQ(&lista[1], t);
  EXPECT_EQ(&lista[2], r);
  doc.tracks.Remove_Recording_Tracks();
  // Of the three tracks, the one being recorded is removed and the other two keep their order.
  ASSERT_EQ(doc.tracks.Count(), 2);
  EXPECT_EQ(doc.tracks.Get_Child(0), t);
}

// ---- Whole-document passes ----

TEST(DatosQuorvGPS, ExtentOfTheShownData) {
  quorv_test::Carga_Datums_Del_Programa();
  Ajustes ajustes;
  {
    TDatos_QuorvGPS doc;
    TBalizas* f = Fichero("/x/a.wpt", 1);
    f->flags |= TElementoGPS::kFlagVisible;
    doc.balizas.Insert_Child(f, -1);
    TRectCoord rect;
    EXPECT_TRUE(doc.Incre_Extremos(rect, true));
    // A single waypoint: 5000 m on every side, the east-west side shortened by the geographic
    // rectangle's degrees.
    EXPECT_NEAR(rect.Height_Metres(), 10000.0, 200.0);
    // At latitude 42.5 the cosine is about 0.737, so 10000 m of height go with about 7370 m of
    // width.
    EXPECT_NEAR(rect.Width_Metres(), rect.Height_Metres() * std::cos(42.5 * M_PI / 180.0), 200.0);
  }
  {
    // Every group setting off: the second pass takes the track anyway.
    ajustes.centrar_tracks = false;
    ajustes.centrar_waypoints = false;
    ajustes.centrar_mapas = false;
    TDatos_QuorvGPS doc;
    TVolGPS* t = Track(20);
    t->flags |= TElementoGPS::kFlagVisible;
    doc.tracks.Add_Child(t, -1);
    TRectCoord rect;
    EXPECT_TRUE(doc.Incre_Extremos(rect, true));
    // The track runs due north with 19 steps of about 100 m between its 20 points.
    EXPECT_NEAR(rect.Height_Metres(), 19 * 100.0, 60.0);
  }
  TDatos_QuorvGPS vacio;
  TRectCoord rect;
  EXPECT_FALSE(vacio.Incre_Extremos(rect, false));
}

TEST(DatosQuorvGPS, RemoveVanishedFilesLetsEveryHolderGo) {
  std::string const dir = quorv_test::NewTempSubdir("doc_vanish");
  TDatos_QuorvGPS doc;
  std::vector<TVolGPS*> t;
  for (int k = 0; k < 4; ++k) {
    std::string const nombre = dir + "/t" + std::to_string(k) + ".trk";
    // The content does not matter: the tracks are built in memory, and the file has only to exist
    // or be missing.
    ASSERT_TRUE(quorv_test::WriteFileBytes(nombre, "x"));
    t.push_back(Track(2));
    t.back()->nom = quorv_test::Nombre(nombre);
    doc.tracks.Add_Child(t.back(), -1);
  }
  auto* movil = new TDatosMovilMovingMap(&doc.flota);
  // Every vanished element has someone pointing at it: this moving object at t1, the selection at
  // t3, and the moving object's target at a waypoint inside the file. Each pointer must be cleared
  // before its element is deleted.
  movil->track = t[1];
  doc.flota.Anyade_Movil(movil);
  doc.seleccionado = t[3];
  // A waypoint file that vanishes takes the target inside it away from the moving object.
  std::string const wpt = dir + "/w.wpt";
  ASSERT_TRUE(quorv_test::WriteFileBytes(wpt, "x"));
  TBalizas* fichero = Fichero("", 2);
  fichero->nom = quorv_test::Nombre(wpt);
  doc.balizas.Insert_Child(fichero, -1);
  movil->objetivo = &fichero->Waypoint(1);
  std::filesystem::remove(wpt);
  std::filesystem::remove(dir + "/t1.trk");
  std::filesystem::remove(dir + "/t3.trk");
  doc.Remove_Vanished_Files();
  ASSERT_EQ(doc.tracks.Count(), 2);
  // The kept tracks are t0 and t2. With t1 and t3 removed from the middle and the end, this shows
  // that the walk skips nothing after a removal.
  EXPECT_EQ(doc.tracks.Get_Child(0), t[0]);
  EXPECT_EQ(doc.tracks.Get_Child(1), t[2]);
  EXPECT_EQ(movil->track, nullptr);
  EXPECT_EQ(movil->objetivo, nullptr);
  EXPECT_EQ(doc.balizas.Count(), 0);
  EXPECT_EQ(doc.seleccionado, nullptr);
}

// ---- Global fields ----

TEST(DatosQuorvGPS, GlobalFields) {
  TDatos_QuorvGPS doc;
  struct Caso {
    uint64_t kb_libres;
    char const* texto;
  };
  // 70000 Kb is 68.4 Mb and shows as 68, cut to whole megabytes. 60000 Kb stays in kilobytes, and
  // 65536 Kb, exactly 64 Mb, is already shown in megabytes.
  for (Caso c : {Caso{70000, "68 Mb"}, Caso{60000, "60000 Kb"}, Caso{65536, "64 Mb"}}) {
    plat::MemoryStatus fijo;
    fijo.avail_virtual = c.kb_libres << 10;
    // Given the same value as the virtual memory, so the smaller of the two or either one leads to
    // the same text.
    fijo.avail_phys = c.kb_libres << 10;
    fijo.process_used = 1000 << 10;
    plat::Set_Memory_Status_For_Testing(&fijo);
    TValCampo v;
    ASSERT_TRUE(doc.Retorna_Val_Campo_Global(80, v));
    EXPECT_STREQ(v.texto.c_str(), c.texto);
    ASSERT_TRUE(doc.Retorna_Val_Campo_Global(2207, v));
    EXPECT_STREQ(v.texto.c_str(), "1000 Kb");
  }
  plat::Set_Memory_Status_For_Testing(nullptr);
  TValCampo v;
  ASSERT_TRUE(doc.Retorna_Val_Campo_Global(1502, v));
  EXPECT_STREQ(v.texto.c_str(), "100%");
  ASSERT_TRUE(doc.Retorna_Val_Campo_Global(1503, v));
  EXPECT_DOUBLE_EQ(v.numero, 1.0);
  ASSERT_TRUE(doc.Retorna_Val_Campo_Global(2209, v));
  EXPECT_NE(std::string(v.texto.c_str()).find(" Kb"), std::string::npos);
  // The default protocol's names.
  quorv_test::Doble();
  ASSERT_TRUE(doc.Retorna_Val_Campo_Global(603, v));
  EXPECT_STREQ(v.texto.c_str(), "DBL");
  ASSERT_TRUE(doc.Retorna_Val_Campo_Global(604, v));
  EXPECT_STREQ(v.texto.c_str(), "Doble");
  // Any other field is the fleet's, which answers none of these.
  EXPECT_FALSE(doc.Retorna_Val_Campo_Global(12345, v));
}

// A global because the clock is a lambda without captures, which can still read this variable. The
// test moves time by changing it and never waits.
uint32_t g_reloj = 0;

TEST(DatosQuorvGPS, BatteryFieldOverTheSysfsTreeWithItsCache) {
  std::string const raiz = quorv_test::NewTempSubdir("doc_power");
  auto escribe = [&](std::string const& relativo, std::string const& texto) {
    std::filesystem::path p = raiz + "/class/power_supply/" + relativo;
    // The folder of each supply is created on its first entry; writing an entry again replaces its
    // text.
    std::filesystem::create_directories(p.parent_path());
    ASSERT_TRUE(quorv_test::WriteFileBytes(p.string(), texto));
  };
  Set_Flash_Card_Sources_For_Testing(nullptr, raiz.c_str());
  g_reloj = 1000;
  TDisplayPower::Set_Clock_For_Testing([] { return g_reloj; });
  Set_Pocket_Shell_Entries_For_Testing(nullptr);
  escribe("AC/type", "Mains\n");
  escribe("AC/online", "1\n");
  escribe("BAT0/type", "Battery\n");
  escribe("BAT0/capacity", "87\n");
  escribe("BAT0/status", "Charging\n");
  TDatos_QuorvGPS doc;
  TValCampo v;
  ASSERT_TRUE(doc.Retorna_Val_Campo_Global(98, v));
  EXPECT_STREQ(v.texto.c_str(), "AC 87%");
  EXPECT_DOUBLE_EQ(v.numero, 87);
  // Within the cache time the old answer stands; after it the tree is read again.
  escribe("AC/online", "0\n");
  escribe("BAT0/capacity", "86\n");
  // The answer was taken at 1000 and the clock now reads 2999, so the old text stands. Two more
  // ticks make it 3001, past the 2000 for which an answer is kept.
  g_reloj += 1999;
  ASSERT_TRUE(doc.Retorna_Val_Campo_Global(98, v));
  EXPECT_STREQ(v.texto.c_str(), "AC 87%");
  g_reloj += 2;
  ASSERT_TRUE(doc.Retorna_Val_Campo_Global(98, v));
  EXPECT_STREQ(v.texto.c_str(), "86%");
  // Without a battery.
  std::filesystem::remove_all(raiz + "/class/power_supply/BAT0");
  // The clock has not moved since the last reading, so it is this call that makes the next
  // question read the tree again and not repeat 86%.
  Set_Pocket_Shell_Entries_For_Testing(nullptr);
  ASSERT_TRUE(doc.Retorna_Val_Campo_Global(98, v));
  EXPECT_STREQ(v.texto.c_str(), "--");
  EXPECT_DOUBLE_EQ(v.numero, 0);
  Set_Flash_Card_Sources_For_Testing(nullptr, nullptr);
  TDisplayPower::Set_Clock_For_Testing(nullptr);
  Set_Pocket_Shell_Entries_For_Testing(nullptr);
}

// ---- Message boxes ----

struct Llamada {
  int veces = 0;
  std::string texto;
  std::string titulo;
  uint32_t flags = 0;
  int32_t extra = 0;
  // The application's side. It answers 6 and the platform's side below answers 7, so the value
  // returned tells which of the two was asked.
  static int32_t Caja(void* u, char const* texto, char const* titulo, uint32_t flags, int32_t extra) {
    auto* l = static_cast<Llamada*>(u);
    ++l->veces;
    l->texto = texto;
    l->titulo = titulo;
    l->flags = flags;
    l->extra = extra;
    return 6;
  }
  static int Plataforma(void* u, std::string const& texto, std::string const& titulo, uint32_t flags) {
    auto* l = static_cast<Llamada*>(u);
    ++l->veces;
    l->texto = texto;
    l->titulo = titulo;
    l->flags = flags;
    return 7;
  }
};

TEST(DatosQuorvGPS, MessageBoxGoesToTheApplicationOrThePlatform) {
  TDatos_QuorvGPS doc;
  Llamada app;
  Llamada plataforma;
  plat::Set_Message_Box_Hook(&Llamada::Plataforma, &plataforma);
  // Bit 30 of the flags means no box: the call returns 1 at once and asks neither the application
  // nor the platform.
  EXPECT_EQ(doc.MessageBox("t", "c", 1u << 30, 0), 1);
  EXPECT_EQ(plataforma.veces, 0);
  EXPECT_EQ(doc.MessageBox("sin app", "c", 0x23, 0), 7);
  EXPECT_EQ(plataforma.veces, 1);
  EXPECT_EQ(plataforma.texto, "sin app");
  EXPECT_EQ(plataforma.flags, 0x23u);
  doc.Set_MessageBox_Callback(&Llamada::Caja, &app);
  EXPECT_EQ(doc.MessageBox("pregunta", "titulo", 4, 9), 6);
  EXPECT_EQ(doc.MessageBox("nada", "titulo", 4 | (1u << 30), 9), 1);
  EXPECT_EQ(app.veces, 1);
  EXPECT_EQ(app.texto, "pregunta");
  EXPECT_EQ(app.titulo, "titulo");
  EXPECT_EQ(app.flags, 4u);
  // The fifth value reaches the application unchanged; the platform hook has no parameter for it.
  EXPECT_EQ(app.extra, 9);
  EXPECT_EQ(plataforma.veces, 1);
  doc.Set_MessageBox_Callback(nullptr, nullptr);
  plat::Set_Message_Box_Hook(nullptr, nullptr);
}

// ---- Replay ----

TEST(DatosQuorvGPS, ReplayRate) {
  Ajustes ajustes;
  ajustes.velocidad = 2.0f;
  struct Caso {
    uint8_t pausa, rebobina, rapido;
    float divisor;
    float tasa;
  };
  // With the speed at 2, a divisor of 4 gives 0.5. Fast forward multiplies by 20, giving 40, and
  // rewinding gives -40. Pause wins over both and gives 0.
  for (Caso c : {Caso{1, 0, 0, 1.0f, 0.0f}, Caso{0, 0, 0, 1.0f, 2.0f}, Caso{0, 0, 0, 4.0f, 0.5f},
                 Caso{0, 0, 1, 1.0f, 40.0f}, Caso{0, 1, 0, 1.0f, -40.0f}, Caso{1, 1, 1, 1.0f, 0.0f}}) {
    TDatos_QuorvGPS doc;
    EXPECT_FLOAT_EQ(doc.divisor_tiempo_replay, 1.0f);
    EXPECT_EQ(doc.radio_pick, 10);
    doc.replay_pausa = c.pausa;
    doc.replay_rebobina = c.rebobina;
    doc.replay_avance_rapido = c.rapido;
    doc.divisor_tiempo_replay = c.divisor;
    EXPECT_FLOAT_EQ(doc.Replay_Rate(), c.tasa);
  }
}

// A replay object: it plays the track it is given.
class MovilReplay : public TDatosMovilMovingMap {
 public:
  explicit MovilReplay(TElementoGPS* padre, TElementoGPS* track) : TDatosMovilMovingMap(padre), track_(track) {}
  // Returns the track given at construction, which may be null. The step test uses a null one to
  // see how a replay with nothing to play ends.
  TElementoGPS* Get_Played_Track() override { return track_; }

 private:
  TElementoGPS* track_;
};

TEST(DatosQuorvGPS, StartReplayPutsTheReplayedTrackOrEveryTrackOnReplayObjects) {
  quorv_test::Carga_Datums_Del_Programa();
  TConfigPuertos& puertos = TConfig::Global().Puertos;
  TConfigPuerto const antes = puertos.Get_Port(0);
  // A copy of the entry with only the port number changed, so the original can be written back
  // whole at the end.
  TConfigPuerto e = antes;
  e.Port_Id = 3;
  puertos.Set_Port(0, e);
  for (bool todos : {false, true}) {
    SCOPED_TRACE(todos ? "every track" : "the replayed track");
    TDatos_QuorvGPS doc;
    // With no track loaded there is nothing to replay, and no object is created.
    EXPECT_EQ(doc.Start_Replay(todos), nullptr);
    TVolGPS* uno = Track(5);
    TVolGPS* dos = Track(5, kT0 + 100);
    doc.tracks.Add_Child(uno, -1);
    doc.tracks.Add_Child(dos, -1);
    // The second track is chosen, so returning the first in the list would fail in both modes.
    doc.track_replay = dos;
    // The fleet's objects are counted before the start, since a new document may already have
    // some; only the difference is checked.
    int32_t const antes_moviles = doc.flota.Mobile_Count();
    TDatosMovilMovingMap* movil = doc.Start_Replay(todos);
    ASSERT_NE(movil, nullptr);
    EXPECT_EQ(movil->Get_Played_Track(), dos);
    EXPECT_EQ(doc.flota.Get_Current_Mobile(), movil);
    EXPECT_TRUE(movil->Is_Active());
    EXPECT_EQ(doc.flota.Mobile_Count(), antes_moviles + (todos ? 2 : 1));
    bool uno_replay = false;
    for (TMovilCompartido const& m : doc.flota.Mobiles()) uno_replay |= m->Get_Played_Track() == uno;
    EXPECT_EQ(uno_replay, todos);
    // Started again: the same objects.
    EXPECT_EQ(doc.Start_Replay(todos), movil);
    // Starting again must reuse the objects that already play these tracks. Otherwise each start
    // would add one or two more to the fleet.
    EXPECT_EQ(doc.flota.Mobile_Count(), antes_moviles + (todos ? 2 : 1));
    doc.flota.Reset_Selection();
  }
  puertos.Set_Port(0, antes);
}

TEST(DatosQuorvGPS, ReplayStepsThroughTheTrackAndRepeats) {
  quorv_test::Carga_Datums_Del_Programa();
  Ajustes ajustes;
  ajustes.velocidad = 2.0f;
  TConfigPuertos& puertos = TConfig::Global().Puertos;
  TConfigPuerto const antes = puertos.Get_Port(0);
  TConfigPuerto e = antes;
  e.Port_Id = 3;
  puertos.Set_Port(0, e);

  TDatos_QuorvGPS doc;
  // Only the replay objects.
  doc.flota.Close(false);
  TVolGPS* t = Track(10);
  doc.tracks.Add_Child(t, -1);
  auto* movil = new MovilReplay(&doc.flota, t);
  doc.flota.Anyade_Movil(movil);
  doc.track_replay = t;
  // The step advances this clock, so it has to start at the track's first point for the times
  // below to hold.
  doc.reloj_replay = t->Start_Time();
  bool cambiado = false;
  bool listo = false;
  TDatosGPSActual fix;
  // 1000 ms at rate 2: two seconds on, the track's third point.
  ASSERT_TRUE(doc.Replay_Step(movil, 1000, cambiado, fix, listo));
  EXPECT_TRUE(listo);
  EXPECT_TRUE(cambiado);
  EXPECT_NEAR(doc.reloj_replay.Unix_Seconds(), kT0 + 2, 1e-6);
  EXPECT_NEAR(fix.Time.Unix_Seconds(), kT0 + 2, 1e-6);
  EXPECT_TRUE(fix.Position_Valid);
  EXPECT_LT(fix.Position.Distance(t->puntos[2].posicion, 1), 1.0);
  // Paused: nothing moves.
  doc.replay_pausa = 1;
  // The call returns false and resets listo, which was true after the previous step, so a caller
  // cannot take the old fix for a new one.
  EXPECT_FALSE(doc.Replay_Step(movil, 1000, cambiado, fix, listo));
  EXPECT_FALSE(listo);
  EXPECT_NEAR(doc.reloj_replay.Unix_Seconds(), kT0 + 2, 1e-6);
  doc.replay_pausa = 0;
  // Past the end the clock goes back to the start.
  ASSERT_TRUE(doc.Replay_Step(movil, 5000, cambiado, fix, listo));
  EXPECT_NEAR(doc.reloj_replay.Unix_Seconds(), kT0, 1e-6);

  // Port entry 0 on the virtual port: the fix goes there as a GGA sentence, not to the caller.
  e.Port_Id = kPuertoVirtual;
  puertos.Set_Port(0, e);
  TRscombase puerto;
  // The test opens the virtual port itself to read what the replay writes there, so it must be
  // connected before the step.
  ASSERT_TRUE(puerto.Connect(kPuertoVirtual, 4800, true));
  listo = false;
  // 1500 ms at rate 2 are 3 seconds from the start, which is the point with index 3. listo stays
  // false because the fix went out through the port.
  ASSERT_TRUE(doc.Replay_Step(movil, 1500, cambiado, fix, listo));
  EXPECT_FALSE(listo);
  DString leido;
  ASSERT_GT(puerto.Read(500, leido, -1, true), 0);
  TNmeaSentence s;
  TErrorPr error;
  ASSERT_TRUE(s.Parse(leido.c_str(), error)) << leido.c_str();
  TDatosGPSActual vuelta;
  ASSERT_TRUE(Decode_GGA(s, vuelta, e)) << leido.c_str();
  // The limit is 2 m here against 1 m above, because the position has been through the text of the
  // sentence and back, with its limited decimals.
  EXPECT_LT(vuelta.Position.Distance(t->puntos[3].posicion, 1), 2.0) << leido.c_str();
  puertos.Set_Port(0, antes);

  // An object that replays nothing stops the replay and is no longer current.
  auto* nada = new MovilReplay(&doc.flota, nullptr);
  doc.flota.Anyade_Movil(nada);
  doc.flota.Set_Current_Mobile(nada);
  // Set to a value other than -1, so the check below shows that the step itself reset the replay
  // source.
  doc.flota.fuente_replay = 1;
  doc.replay_pausa = 0;
  EXPECT_FALSE(doc.Replay_Step(nada, 1000, cambiado, fix, listo));
  EXPECT_EQ(doc.flota.Get_Current_Mobile(), nullptr);
  EXPECT_EQ(doc.flota.fuente_replay, -1);
  EXPECT_EQ(doc.replay_pausa, 0);
}

// ---- Names and destruction ----

TEST(DatosQuorvGPS, CollectionNamesFromTheLanguageLines) {
  // Declared before the document and never its owner: the collections only point to it, so it has
  // to live until after the delete below.
  TElementoGPS padre(TipoObj_Visor, nullptr);
  auto* doc = new TDatos_QuorvGPS_Pocket(&padre);
  EXPECT_EQ(doc->tracks.padre, &padre);
  EXPECT_EQ(doc->maps.padre, &padre);
  EXPECT_EQ(doc->flota.padre, &padre);
  // The layers are the one collection checked here that does not take the document's parent.
  EXPECT_EQ(doc->pois.padre, nullptr);
  EXPECT_EQ(doc->maps.Relief_Set, &doc->relieves);
  doc->Set_Collection_Names();
  // The built-in texts lose their marks; maps and tracks start upper-case.
  EXPECT_EQ(std::string(doc->maps.nom.c_str()).find("&"), std::string::npos);
  EXPECT_EQ(std::string(doc->tracks.nom.c_str()).find("&"), std::string::npos);
  EXPECT_EQ(std::string(doc->rutas.nom.c_str()).find("&"), std::string::npos);
  // The collections and a moving object that records into a track go together, the fleet first.
  doc->tracks.Add_Child(Track(3), -1);
  auto* movil = new TDatosMovilMovingMap(&doc->flota);
  // The track still belongs to doc->tracks, so the moving object holds a borrowed pointer. If the
  // tracks were destroyed before the fleet, that pointer would dangle while the moving object
  // ends.
  movil->track = doc->tracks.Track(0);
  doc->flota.Anyade_Movil(movil);
  delete doc;
}

}  // namespace
