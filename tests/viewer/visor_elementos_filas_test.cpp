// The element commands on points, playing, following, sending and the segment page, for the common
// executor and for the device's own element executor: one table per group, each row the command, the
// element it is given, and what it changed.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/elements/contenedor.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/manager_tramos.h"
#include "engine/gps/thread_comm.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/tracks/punt_vol.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/vol_gps.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "engine/facade/daily_event_log.h"
#include "tests/facade/diario_prueba.h"
#include "tests/maps/mapa_fixture.h"

namespace {

using V = TVisor_QuorvGPS_Comun;

// A device that records what it was sent, and whether the live link was up meanwhile.
class GPSFilas : public TCommGPS {
 public:
  struct Envio {
    std::string tipo;
    int32_t cuantos;
    bool vivo;
  };
  void Upload_Waypoints(TBalizas& lista, int32_t) override { Anota("wpt", lista.Numero()); }
  bool Upload_Tracks(TListaVolGPS& lista) override {
    Anota("trk", lista.Count());
    return true;
  }
  bool Upload_Routes(TBalizasBase& ruta) override {
    Anota("rte", ruta.Numero());
    return true;
  }
  TProtocolo* Default_Protocol() override { return nullptr; }
  void Anota(char const* tipo, int32_t n) {
    envios.push_back({tipo, n, flota != nullptr && flota->Is_Active()});
    if (lanza) throw 7;
  }
  std::vector<Envio> envios;
  TControlFlota* flota = nullptr;
  bool lanza = false;
};

class DocumentoFilas : public TDatos_QuorvGPS_Pocket {
 public:
  using TDatos_QuorvGPS_Pocket::TDatos_QuorvGPS_Pocket;
  TCommGPS& Comm_GPS() override { return gps; }
  GPSFilas gps;
};

// A viewer that records what reaches the command executor, the pages it opens, the attachments it
// shows and the moving-map switches.
class VisorFilas : public TVisor_QuorvGPSPocket {
 public:
  struct Orden {
    int32_t id;
    TElementoGPS* elemento;
  };
  bool Execute_Command(int32_t id, TElementoGPS* e, char const*, int32_t) override {
    ordenes.push_back({id, e});
    return false;
  }
  bool Show_Properties(TElementoGPS* e, int32_t pagina) override {
    paginas.push_back({pagina, e});
    return true;
  }
  bool Open_Attachment(TContenedor* c, int32_t, int32_t indice) override {
    adjuntos.push_back({c, indice});
    return true;
  }
  void Set_MovingMap(int32_t modo) override { moving_map.push_back(modo); }
  void Restart_MovingMap() override { ++reinicios; }
  std::vector<Orden> ordenes;
  std::vector<Orden> paginas;  // (page, element)
  std::vector<std::pair<TContenedor*, int32_t>> adjuntos;
  std::vector<int32_t> moving_map;
  int reinicios = 0;
};

struct Caja {
  std::string texto;
  uint32_t flags;
};
std::vector<Caja>* g_cajas = nullptr;
int32_t Muestra(void*, char const* texto, char const*, uint32_t flags, int32_t) {
  if (g_cajas != nullptr) g_cajas->push_back({texto, flags});
  return 6;
}

struct Geocode {
  std::string titulo;
  int32_t modo;
};
std::vector<Geocode>* g_geocodes = nullptr;
int32_t Pide_Geocode(void*, char const* titulo, int32_t modo, char const*) {
  if (g_geocodes != nullptr) g_geocodes->push_back({titulo != nullptr ? titulo : "", modo});
  return 1;
}

class FilasElementos : public mapa_test::MapaTest {
 protected:
  void SetUp() override {
    mapa_test::MapaTest::SetUp();
    modo_carretera = TConfig::Global().OffRoadOnRoadMode;
    TConfig::Global().OffRoadOnRoadMode = 0;
    documento = new DocumentoFilas(&visor.elemento);
    documento->gps.flota = &documento->flota;
    visor.Bind_Document(documento);
    documento->visor = &visor;
    g_cajas = &cajas;
    g_geocodes = &geocodes;
    documento->Set_MessageBox_Callback(&Muestra, nullptr);
    visor.callback_ask_geocode = &Pide_Geocode;
    track = Track("t.trk");
    ruta = Ruta("r.rte");
    fichero = Fichero("f.wpt");
  }
  void TearDown() override {
    g_cajas = nullptr;
    g_geocodes = nullptr;
    delete documento;
    documento = nullptr;
    TConfig::Global().OffRoadOnRoadMode = modo_carretera;
    mapa_test::MapaTest::TearDown();
  }
  // 20 points about 11 m apart northwards; the times go 1 s a step, but for a pause of 60 s after
  // point 9.
  TVolGPS* Track(char const* nombre) {
    auto* t = new TVolGPS(&documento->tracks);
    for (int i = 0; i < 20; ++i) {
      auto* p = new TPuntVol();
      p->posicion.Set_Grados(TPuntoGrados(1.5, 42.5 + i * 0.0001));
      p->posicion.altitud = 1000.0f + i;
      p->tiempo = 1.6e9 + i + (i > 9 ? 60.0 : 0.0);
      t->Add_Point(p, -1, true);
    }
    t->nom = quorv_test::Nombre(dir + "/" + nombre);
    t->flags &= ~TElementoGPS::kFlagVacio;
    EXPECT_TRUE(documento->Add_Element(t));
    t->Recalculate(true);
    t->TeGuarde();
    return t;
  }
  TRuta* Ruta(char const* nombre) {
    auto* r = new TRuta(&documento->rutas);
    r->nom = quorv_test::Nombre(dir + "/" + nombre);
    EXPECT_TRUE(documento->Add_Element(r));
    for (int i = 0; i < 3; ++i) {
      auto* b = new TBaliza(r);
      b->posicion.Set_Grados(TPuntoGrados(1.5 + i * 0.01, 42.5));
      b->nom = (std::string("p") + std::to_string(i)).c_str();
      EXPECT_GE(r->Insert_Waypoint(b, -1, false), 0);
    }
    return r;
  }
  TBalizas* Fichero(char const* nombre) {
    auto* f = new TBalizas(&documento->balizas);
    f->nom = quorv_test::Nombre(dir + "/" + nombre);
    for (int i = 0; i < 2; ++i) {
      auto* b = new TBaliza(f);
      b->posicion.Set_Grados(TPuntoGrados(1.6, 42.6 + i * 0.01));
      b->nom = (std::string("w") + std::to_string(i)).c_str();
      EXPECT_GE(f->Insert_Waypoint(b, -1, false), 0);
    }
    EXPECT_TRUE(documento->Add_Element(f));
    return f;
  }
  // The viewer's pick: the element and its point.
  void Elige(TElementoGPS* e, int32_t punto) {
    visor.seleccionado = e;
    visor.indice_punto_seleccionado = punto;
  }
  TDatosMovilMovingMap* Movil() { return documento->flota.Get_Current_Mobile(); }

  VisorFilas visor;
  DocumentoFilas* documento = nullptr;
  TVolGPS* track = nullptr;
  TRuta* ruta = nullptr;
  TBalizas* fichero = nullptr;
  std::vector<Caja> cajas;
  std::vector<Geocode> geocodes;
  // The parameter text the rows are given.
  std::string parametro;
  int32_t modo_carretera = 0;
};

// A row of a table: the command, what the test sets up (the element it is given), and what must have
// changed once it ran.
struct Fila {
  int32_t id;
  std::function<TElementoGPS*()> prepara;
  std::function<void()> comprueba;
};

// Every listed row answers true and hands nothing on to the command executor: an id whose handler
// were missing would arrive there.
void Corre(std::vector<Fila> const& filas, std::function<bool(int32_t, TElementoGPS*)> const& ejecuta,
           VisorFilas& visor) {
  for (Fila const& f : filas) {
    SCOPED_TRACE(f.id);
    visor.ordenes.clear();
    TElementoGPS* e = f.prepara();
    EXPECT_TRUE(ejecuta(f.id, e));
    EXPECT_TRUE(visor.ordenes.empty());
    f.comprueba();
  }
}


// The common executor's rows on points and segments.
TEST_F(FilasElementos, PointRowsActOnTheSelectedPointOfTheSelectedLine) {
  auto comun = [this](int32_t id, TElementoGPS* e) {
    return visor.TVisor_QuorvGPS_Comun::Execute_Element_Command(id, e, nullptr, parametro.c_str(), 0);
  };
  auto* adjuntos = new TContenedor(track);
  adjuntos->Add_File((dir + "/a.jpg").c_str(), 0, "a");
  adjuntos->Add_File((dir + "/b.jpg").c_str(), 0, "b");
  track->Point(5)->adjuntos = adjuntos;
  auto* del_tramo = new TContenedor(track);
  del_tramo->Add_File((dir + "/c.txt").c_str(), 0, "c");
  track->Point(6)->tramo = new TDatosTramoTrack();
  track->Point(6)->tramo->adjuntos = del_tramo;
  TBaliza& w1 = fichero->Waypoint(1);
  w1.contenedor = new TContenedor(&w1);
  w1.contenedor->Add_File((dir + "/w.jpg").c_str(), 0, "w");

  std::vector<double> const antes = [this] {
    std::vector<double> v;
    for (int32_t i = 0; i < track->Num_Points(); ++i) v.push_back(track->Point(i)->tiempo);
    return v;
  }();
  auto adjunto = [this](TContenedor* c, int32_t indice) {
    ASSERT_EQ(visor.adjuntos.size(), 1u);
    EXPECT_EQ(visor.adjuntos[0].first, c);
    EXPECT_EQ(visor.adjuntos[0].second, indice);
    visor.adjuntos.clear();
  };
  std::vector<Fila> const filas = {
      // The point's files, all of them; one of them by its name; the segment's for a point without any.
      {150, [this] { Elige(track, 5); parametro.clear(); return track; },
       [&] { adjunto(adjuntos, V::kAdjuntosTodos); }},
      {150, [this] { Elige(track, 5); parametro = "b.jpg"; return track; },
       [&] { adjunto(adjuntos, adjuntos->ficheros.Base() + 1); }},
      {150, [this] { Elige(track, 6); parametro.clear(); return track; },
       [&] { adjunto(del_tramo, V::kAdjuntosTodos); }},
      {150, [this, &w1] { Elige(nullptr, -1); return &w1; }, [&] { adjunto(w1.contenedor, V::kAdjuntosTodos); }},
      // A point without files shows nothing.
      {150, [this] { Elige(track, 2); return track; }, [this] { EXPECT_TRUE(visor.adjuntos.empty()); }},
      // The segment page of the selected point, mode 0, the pending request cleared.
      {767, [this] { Elige(track, 7); visor.tipo_pendiente = 13; return track; },
       [this] {
         ASSERT_EQ(visor.paginas.size(), 1u);
         EXPECT_EQ(visor.paginas[0].id, 0);
         auto* pagina = dynamic_cast<TManagerTramos*>(visor.paginas[0].elemento);
         ASSERT_NE(pagina, nullptr);
         EXPECT_EQ(pagina->Track(), track);
         EXPECT_EQ(pagina->Punto(), 7);
         EXPECT_EQ(visor.tipo_pendiente, 0);
         visor.paginas.clear();
       }},
      {767, [this] { visor.tipo_pendiente = 13; return ruta; },
       [this] {
         EXPECT_TRUE(visor.paginas.empty());
         EXPECT_EQ(visor.tipo_pendiente, 13);
       }},
      // The relief operation: no relief, so no point gets an altitude and the box says so as a failure.
      {2202, [this] { cajas.clear(); return track; },
       [this] {
         ASSERT_EQ(cajas.size(), 1u);
         EXPECT_EQ(cajas[0].flags, 16u);
         EXPECT_FALSE(cajas[0].texto.empty());
         EXPECT_FLOAT_EQ(track->Point(3)->posicion.altitud, TPuntoCoord::kSinAltitud);
       }},
      // Times spread again at the track's mean speed: the pause goes, the ends stay.
      {2215, [this] { return track; },
       [&] {
         int32_t const n = track->Num_Points();
         EXPECT_DOUBLE_EQ(track->Point(0)->tiempo, antes[0]);
         EXPECT_NEAR(track->Point(n - 1)->tiempo, antes[n - 1], 1e-3);
         double const paso = (antes[n - 1] - antes[0]) / (n - 1);
         EXPECT_NEAR(track->Point(10)->tiempo - track->Point(9)->tiempo, paso, 0.05);
         EXPECT_NEAR(track->Point(1)->tiempo - track->Point(0)->tiempo, paso, 0.05);
         EXPECT_TRUE(track->Modificado());
       }},
      // The point of the edited line goes.
      {1609, [this] { documento->seleccionado = track; visor.punto_seleccionado = 4; return track; },
       [this] { EXPECT_EQ(track->Num_Points(), 19); }},
  };
  Corre(filas, comun, visor);
}

// Playing and following: the played track, the play time, and the current mobile's route and start.
TEST_F(FilasElementos, PlayingAndFollowingRows) {
  ASSERT_NE(Movil(), nullptr);
  auto comun = [this](int32_t id, TElementoGPS* e) {
    return visor.TVisor_QuorvGPS_Comun::Execute_Element_Command(id, e, nullptr, nullptr, 0);
  };
  auto sigue = [this](TElementoGPS const* linea, float posicion, bool carretera) {
    TDatosMovilMovingMap* movil = Movil();
    ASSERT_NE(movil, nullptr);
    EXPECT_EQ(static_cast<TElementoGPS const*>(movil->ruta), linea);
    EXPECT_FLOAT_EQ(movil->posicion_ruta, posicion);
    EXPECT_EQ(movil->ruta_por_carretera, carretera);
    documento->flota.Follow_Route(nullptr, false, 0);
  };
  std::vector<Fila> const filas = {
      // Off road the line is followed from the selected point, without the road-route flag.
      {850, [this] { Elige(ruta, 1); return ruta; }, [&] { sigue(ruta, 0.0f, false); }},
      {850, [this] { Elige(nullptr, -1); return ruta; }, [&] { sigue(ruta, -1.0f, false); }},
      // The line from its first leg, recalculation allowed.
      {853, [this] { return ruta; }, [&] { sigue(ruta, 0.0f, true); }},
      // A route's waypoint: its route is followed from it.
      {453, [this] { return &ruta->Waypoint(2); }, [&] { sigue(ruta, 1.0f, false); }},
      // A point of a line becomes the destination (its name is the history's business).
      {868, [this] { Elige(track, 15); return track; },
       [this] {
         TGeoCode* g = documento->flota.Peek_Last_Historic();
         ASSERT_NE(g, nullptr);
         EXPECT_TRUE(g->posicion.Same_Position(track->Point(15)->posicion));
       }},
      {868, [this] { Elige(ruta, 1); return ruta; },
       [this] {
         TGeoCode* g = documento->flota.Peek_Last_Historic();
         ASSERT_NE(g, nullptr);
         EXPECT_TRUE(g->posicion.Same_Position(ruta->Waypoint(1).posicion));
       }},
      // Playing makes a replay mobile current: these rows come last.
      {758, [this] { documento->track_replay = nullptr; return track; },
       [this] {
         EXPECT_EQ(documento->track_replay, track);
         EXPECT_EQ(documento->reloj_replay.Unix_Seconds(), track->Point(0)->tiempo);
       }},
      {761, [this] { documento->track_replay = nullptr; Elige(track, 12); return track; },
       [this] {
         EXPECT_EQ(documento->track_replay, track);
         EXPECT_EQ(documento->reloj_replay.Unix_Seconds(), track->Point(12)->tiempo);
       }},
  };
  Corre(filas, comun, visor);
}

// Going to a mobile: the current mobile heads for the other's own place, made once and put where the
// other is shown; once the other mobile goes, nothing heads for its place any more.
TEST_F(FilasElementos, GoingToAMobileHeadsForItsOwnPlaceUntilItGoes) {
  TDatosMovilMovingMap* actual = Movil();
  ASSERT_NE(actual, nullptr);
  auto* otro = new TDatosMovilMovingMap(&documento->flota, documento);
  otro->nombre = "Van";
  documento->flota.Anyade_Movil(otro);
  ASSERT_EQ(Movil(), actual);
  TBaliza* primero = nullptr;
  std::vector<Fila> const filas = {
      {286, [otro] {
         otro->posicion_vista.Set_Grados(TPuntoGrados(1.55, 42.55));
         otro->hay_posicion_vista = true;
         return otro;
       },
       [&] {
         ASSERT_NE(otro->objetivo_propio, nullptr);
         primero = otro->objetivo_propio;
         EXPECT_EQ(actual->objetivo, primero);
         EXPECT_TRUE(primero->posicion.Same_Position(otro->posicion_vista));
         EXPECT_STREQ(primero->nom.c_str(), "Van");
       }},
      // The same place, moved to where the mobile is shown now.
      {286, [otro] {
         otro->posicion_vista.Set_Grados(TPuntoGrados(1.56, 42.56));
         return otro;
       },
       [&] {
         EXPECT_EQ(otro->objetivo_propio, primero);
         EXPECT_EQ(actual->objetivo, primero);
         EXPECT_TRUE(primero->posicion.Same_Position(otro->posicion_vista));
       }},
  };
  auto comun = [this](int32_t id, TElementoGPS* e) {
    return visor.TVisor_QuorvGPS_Comun::Execute_Element_Command(id, e, nullptr, nullptr, 0);
  };
  Corre(filas, comun, visor);
  documento->flota.Elimina_Movil(otro);
  EXPECT_EQ(actual->objetivo, nullptr);
  EXPECT_EQ(actual->objetivo_fijado, nullptr);
}

// Sending: what reaches the device for each kind, with the live link down meanwhile and back after,
// also when the transfer throws.
TEST_F(FilasElementos, SendingGoesToTheDeviceWithTheLiveLinkDown) {
  auto comun = [this](int32_t id, TElementoGPS* e) {
    return visor.TVisor_QuorvGPS_Comun::Execute_Element_Command(id, e, nullptr, nullptr, 0);
  };
  auto enviado = [this](char const* tipo, int32_t n) {
    ASSERT_EQ(documento->gps.envios.size(), 1u);
    EXPECT_EQ(documento->gps.envios[0].tipo, tipo);
    EXPECT_EQ(documento->gps.envios[0].cuantos, n);
    EXPECT_FALSE(documento->gps.envios[0].vivo);
    documento->gps.envios.clear();
  };
  std::vector<Fila> const filas = {
      {454, [this] { return ruta; }, [&] { enviado("rte", 3); }},
      {454, [this] { return fichero; }, [&] { enviado("wpt", 2); }},
      {454, [this] { return &fichero->Waypoint(1); }, [&] { enviado("wpt", 1); }},
      {756, [this] { return track; }, [&] { enviado("trk", 1); }},
      {855, [this] { return ruta; }, [&] { enviado("rte", 3); }},
  };
  Corre(filas, comun, visor);
  EXPECT_EQ(visor.reinicios, 0);

  // Live: the link is down during the transfer and comes back after it, a throwing one included.
  TDatosMovilMovingMap* movil = Movil();
  ASSERT_NE(movil, nullptr);
  movil->Activate(0, nullptr);
  ASSERT_TRUE(documento->flota.Is_Active());
  EXPECT_TRUE(comun(756, track));
  enviado("trk", 1);
  EXPECT_EQ(visor.reinicios, 1);
  movil->Activate(0, nullptr);
  documento->gps.lanza = true;
  EXPECT_ANY_THROW(comun(855, ruta));
  EXPECT_EQ(visor.reinicios, 2);
}

}  // namespace

namespace {

// The device's viewer with a ground position for any screen point.
class VisorDispositivoFilas : public VisorFilas {
 public:
  bool Screen_To_Ground(TPointIG const&, TPuntoCoord& g) override {
    if (!hay_suelo) return false;
    g = suelo;
    return true;
  }
  bool hay_suelo = true;
  TPuntoCoord suelo;
};

class FilasDispositivo : public FilasElementos {};

TEST_F(FilasDispositivo, TheDeviceRowsRunBeforeTheCommonOnes) {
  auto dispositivo = [this](int32_t id, TElementoGPS* e) {
    return visor.Execute_Element_Command(id, e, nullptr, nullptr, 0);
  };
  TBaliza suelta(nullptr);
  std::vector<Fila> const filas = {
      // Handled without doing anything: the common rows of the same ids would open a page.
      {354, [this] { return track; }, [this] { EXPECT_TRUE(visor.paginas.empty()); }},
      {757, [this] { return track; }, [this] { EXPECT_TRUE(visor.paginas.empty()); }},
      {851, [this] { return ruta; }, [this] { EXPECT_TRUE(visor.paginas.empty()); }},
      {870, [this] { return ruta; }, [this] { EXPECT_TRUE(visor.paginas.empty()); }},
      // The element's page with the mode flag off.
      {653, [this] { return fichero; },
       [this] {
         ASSERT_EQ(visor.paginas.size(), 1u);
         EXPECT_EQ(visor.paginas[0].id, 0);
         EXPECT_EQ(visor.paginas[0].elemento, fichero);
         visor.paginas.clear();
       }},
      // The segment page of the selected point; not for a route.
      {760, [this] { Elige(track, 3); visor.tipo_pendiente = 13; return track; },
       [this] {
         ASSERT_EQ(visor.paginas.size(), 1u);
         EXPECT_EQ(visor.paginas[0].id, 0);
         auto* pagina = dynamic_cast<TManagerTramos*>(visor.paginas[0].elemento);
         ASSERT_NE(pagina, nullptr);
         EXPECT_EQ(pagina->Track(), track);
         EXPECT_EQ(pagina->Punto(), 3);
         EXPECT_EQ(visor.tipo_pendiente, 0);
         visor.paginas.clear();
       }},
      {760, [this] { visor.tipo_pendiente = 13; return ruta; },
       [this] {
         EXPECT_TRUE(visor.paginas.empty());
         EXPECT_EQ(visor.tipo_pendiente, 13);
       }},
      // Editing from the last point.
      {762, [this] { visor.estado = 0; return track; },
       [this] {
         EXPECT_EQ(visor.estado, V::kEstadoEditando);
         EXPECT_EQ(documento->seleccionado, track);
         EXPECT_EQ(visor.indice_punto_seleccionado, 19);
       }},
      // Followed from point 0, not as the common row (from the first leg, on roads).
      {853, [this] { return ruta; },
       [this] {
         TDatosMovilMovingMap* movil = Movil();
         ASSERT_NE(movil, nullptr);
         EXPECT_EQ(movil->ruta, ruta);
         EXPECT_FLOAT_EQ(movil->posicion_ruta, -1.0f);
         EXPECT_FALSE(movil->ruta_por_carretera);
         documento->flota.Follow_Route(nullptr, false, 0);
       }},
      // Only a map with tile sources has a tile list to show.
      {390, [this] { visor.callback_listas = nullptr; return track; }, [this] { EXPECT_TRUE(visor.paginas.empty()); }},
      // Only a relief in use goes: a track stays loaded.
      {650, [this] { return track; }, [this] { EXPECT_EQ(documento->Find_Track(track), track); }},
      // The geocode whose answer adds a waypoint: to the waypoint's file, to the route, else to the
      // user file; a waypoint no list holds asks nothing.
      {408, [this] { geocodes.clear(); return &fichero->Waypoint(0); },
       [this] {
         ASSERT_EQ(geocodes.size(), 1u);
         EXPECT_EQ(geocodes[0].modo, 4);
         EXPECT_EQ(geocodes[0].titulo, TIdiomaDefGPS::Texto('J', 42).c_str());
         EXPECT_EQ(visor.tipo_pendiente, TVisor_QuorvGPSPocket::kPeticionGeocodeBaliza);
         EXPECT_EQ(visor.sujeto_pendiente, static_cast<void*>(static_cast<TElementoGPS*>(fichero)));
       }},
      {856, [this] { geocodes.clear(); return ruta; },
       [this] {
         ASSERT_EQ(geocodes.size(), 1u);
         EXPECT_EQ(visor.sujeto_pendiente, static_cast<void*>(static_cast<TElementoGPS*>(ruta)));
       }},
      {408, [this] { geocodes.clear(); return track; },
       [this] {
         ASSERT_EQ(geocodes.size(), 1u);
         EXPECT_EQ(visor.sujeto_pendiente,
                   static_cast<void*>(static_cast<TElementoGPS*>(&documento->Get_User_Waypoints())));
       }},
      {408, [this, &suelta] { geocodes.clear(); visor.tipo_pendiente = 0; return &suelta; },
       [this] {
         EXPECT_TRUE(geocodes.empty());
         EXPECT_EQ(visor.tipo_pendiente, 0);
       }},
      // The waypoint goes into the selected route after the selected point.
      {456, [this] { documento->seleccionado = ruta; Elige(nullptr, 0); return &fichero->Waypoint(1); },
       [this] {
         ASSERT_EQ(ruta->Numero(), 4);
         EXPECT_STREQ(ruta->Waypoint(1).nom.c_str(), "w1");
         EXPECT_EQ(fichero->Numero(), 2);
         EXPECT_EQ(visor.indice_punto_seleccionado, 1);
       }},
      {456, [this] { documento->seleccionado = ruta; Elige(nullptr, 0); return track; },
       [this] { EXPECT_EQ(ruta->Numero(), 4); }},
  };
  Corre(filas, dispositivo, visor);
  EXPECT_TRUE(visor.actividad_usuario);
}

TEST_F(FilasDispositivo, ANewTrackAtTheStylusPointIsEditedFromItsOnlyPoint) {
  VisorDispositivoFilas dispositivo;
  dispositivo.Bind_Document(documento);
  documento->visor = &dispositivo;
  dispositivo.suelo.Set_Grados(TPuntoGrados(1.7, 42.7));
  dispositivo.suelo.altitud = 321.0f;
  int32_t const antes = documento->tracks.Count();
  EXPECT_TRUE(dispositivo.Execute_Element_Command(2214, track, nullptr, nullptr, 0));
  EXPECT_TRUE(dispositivo.ordenes.empty());
  ASSERT_EQ(documento->tracks.Count(), antes + 1);
  auto* nuevo = documento->Find_Track(documento->seleccionado);
  ASSERT_NE(nuevo, nullptr);
  EXPECT_NE(nuevo, track);
  ASSERT_EQ(nuevo->Num_Points(), 1);
  EXPECT_TRUE(nuevo->Point(0)->posicion.Same_Position(dispositivo.suelo));
  std::string const nombre = nuevo->nom.nom_fitx_ext();
  EXPECT_EQ(nombre.rfind("NewTrackEditing", 0), 0u) << nombre;
  EXPECT_EQ(nombre.substr(nombre.size() - 4), ".trk");
  EXPECT_NE(nuevo->flags & TElementoGPS::kFlagVacio, 0u);
  EXPECT_EQ(dispositivo.estado, V::kEstadoEditando);
  EXPECT_EQ(dispositivo.indice_punto_seleccionado, 0);

  // Without a ground position nothing is made.
  dispositivo.hay_suelo = false;
  EXPECT_TRUE(dispositivo.Execute_Element_Command(2214, track, nullptr, nullptr, 0));
  EXPECT_EQ(documento->tracks.Count(), antes + 1);
  documento->visor = &visor;
  visor.Bind_Document(documento);
}

// A switch's new state goes to the daily log after the element command ran; a plain command's does not.
class FilasDiario : public diario_prueba::Entorno {};

TEST_F(FilasDiario, ASwitchRecordsItsNewStateInTheDailyLog) {
  diario_prueba::Entorno::Pon_Hora(diario_prueba::Utc(2024, 3, 1, 10, 0, 0));
  VisorFilas visor;
  auto* documento = new DocumentoFilas(&visor.elemento);
  visor.Bind_Document(documento);
  documento->visor = &visor;
  auto* track = new TVolGPS(&documento->tracks);
  ASSERT_TRUE(documento->Add_Element(track));
  TDailyEventLog::Global()->Enable(true);
  visor.marca_143 = true;
  EXPECT_FALSE(visor.Execute_Element_Command(143, track, nullptr, nullptr, 0));
  visor.marca_143 = false;
  EXPECT_FALSE(visor.Execute_Element_Command(143, track, nullptr, nullptr, 0));
  // 762 is a plain command.
  EXPECT_TRUE(visor.Execute_Element_Command(762, track, nullptr, nullptr, 0));
  TDailyEventLog::Global()->Enable(false);
  delete documento;
  std::vector<std::string> registros;
  for (std::string const& l : diario_prueba::Lineas(Fichero(2024, 3, 1))) {
    if (l.find(" F ") != std::string::npos) registros.push_back(l.substr(l.find(" F ") + 1));
  }
  EXPECT_EQ(registros, (std::vector<std::string>{"F 0143v1", "F 0143v0"}));
}

}  // namespace
