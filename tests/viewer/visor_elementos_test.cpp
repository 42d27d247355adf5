// The element commands of the viewer over small fixture elements: a timed track of 20 points, a
// three-waypoint route and a waypoint file; the questions they ask answered as the application would,
// and the ids they do not list handed on to the command executor.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/string_nom_fitx.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/tracks/punt_vol.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/vol_gps.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "tests/maps/mapa_fixture.h"

namespace {

using V = TVisor_QuorvGPS_Comun;

// A viewer that records what reaches its command executor and its questions.
class VisorElementos : public TVisor_QuorvGPSPocket {
 public:
  struct Orden {
    int32_t id;
    TElementoGPS* elemento;
    std::string parametro;
    int32_t milisegundos;
  };
  bool Execute_Command(int32_t id, TElementoGPS* e, char const* p, int32_t ms) override {
    ordenes.push_back({id, e, p != nullptr ? p : "", ms});
    return false;
  }
  std::vector<Orden> ordenes;
};

struct Aplicacion {
  std::vector<std::string> cajas;
  int32_t respuesta = 6;
  std::vector<std::string> preguntas;
  std::vector<std::string> defectos;
  std::string nombre_guardar;  // empty: the save request is cancelled
};

int32_t Caja(void* u, char const* texto, char const*, uint32_t, int32_t) {
  auto* a = static_cast<Aplicacion*>(u);
  a->cajas.push_back(texto);
  return a->respuesta;
}

int32_t Texto(void* u, char const*, char const* pregunta, char const* defecto, int32_t) {
  auto* a = static_cast<Aplicacion*>(u);
  a->preguntas.push_back(pregunta);
  a->defectos.push_back(defecto);
  return 0;
}

Aplicacion* g_app = nullptr;
int32_t Fichero(void*, TOpenFileNameQuorv& peticion) {
  if (g_app == nullptr || g_app->nombre_guardar.empty()) return 0;
  peticion.aceptado = true;
  peticion.nombre = g_app->nombre_guardar.c_str();
  return 1;
}

class Elementos : public mapa_test::MapaTest {
 protected:
  void SetUp() override {
    mapa_test::MapaTest::SetUp();
    documento = new TDatos_QuorvGPS_Pocket(&visor.elemento);
    visor.Bind_Document(documento);
    documento->visor = &visor;
    documento->Set_MessageBox_Callback(&Caja, &app);
    visor.callback_input_text = &Texto;
    visor.callback_input_text_user = &app;
    g_app = &app;
    TOpenFileNameQuorv::Set_Callback(&Fichero, nullptr);
  }
  void TearDown() override {
    TOpenFileNameQuorv::Set_Callback(nullptr, nullptr);
    g_app = nullptr;
    delete documento;
    documento = nullptr;
    mapa_test::MapaTest::TearDown();
  }
  // 20 points a second and about 10 m apart, northwards.
  TVolGPS* Track(char const* nombre) {
    auto* t = new TVolGPS(&documento->tracks);
    for (int i = 0; i < 20; ++i) {
      auto* p = new TPuntVol();
      p->posicion.Set_Grados(TPuntoGrados(1.5 + (i % 3) * 0.00003, 42.5 + i * 0.0001));
      p->posicion.altitud = 1000.0f + i;
      p->tiempo = 1.6e9 + i;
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
  std::vector<std::string> Nombres(TBalizasBase const& lista) {
    std::vector<std::string> v;
    for (int32_t i = 0; i < lista.Numero(); ++i) v.push_back(lista.Waypoint(i).nom.c_str());
    return v;
  }

  VisorElementos visor;
  TDatos_QuorvGPS_Pocket* documento = nullptr;
  Aplicacion app;
};

// Ids the table does not list, and calls without an element, reach the executor unchanged.
TEST_F(Elementos, OtherIdsAndCallsWithoutAnElementReachTheExecutor) {
  TVolGPS* t = Track("t.trk");
  TRuta* r = Ruta("r.rte");
  EXPECT_FALSE(visor.Execute_Element_Command(99999, t, r, "texto", 250));
  EXPECT_FALSE(visor.Execute_Element_Command(750, nullptr, r, "x", 5));
  ASSERT_EQ(visor.ordenes.size(), 2u);
  EXPECT_EQ(visor.ordenes[0].id, 99999);
  EXPECT_EQ(visor.ordenes[0].elemento, r);
  EXPECT_EQ(visor.ordenes[0].parametro, "texto");
  EXPECT_EQ(visor.ordenes[0].milisegundos, 250);
  EXPECT_EQ(visor.ordenes[1].id, 750);
  // The waypoint-file rows run the executor's own with this element.
  EXPECT_TRUE(visor.Execute_Element_Command(406, t, r, nullptr, 0));
  ASSERT_EQ(visor.ordenes.size(), 3u);
  EXPECT_EQ(visor.ordenes[2].elemento, t);
  // Listed ids answer true even when their lookup finds nothing.
  EXPECT_TRUE(visor.Execute_Element_Command(854, t, nullptr, nullptr, 0));
  EXPECT_EQ(visor.ordenes.size(), 3u);
}

// The route from a track: the typed number is the route's target, at least 3.
TEST_F(Elementos, TheRouteFromATrackTakesTheTypedNumber) {
  struct Caso {
    char const* respuesta;
    double objetivo;  // 0: no route
  };
  for (Caso const& caso : {Caso{"10", 10.0}, Caso{"2", 3.0}, Caso{"diez", 0.0}}) {
    SCOPED_TRACE(caso.respuesta);
    TVolGPS* t = Track("t.trk");
    app.defectos.clear();
    EXPECT_TRUE(visor.Execute_Element_Command(754, t, nullptr, nullptr, 0));
    EXPECT_EQ(visor.tipo_pendiente, V::kPendienteRutaDeTrack);
    ASSERT_EQ(app.defectos.size(), 1u);
    EXPECT_EQ(app.defectos[0], "10");
    int32_t const antes = documento->rutas.Count();
    visor.Answer_Route_From_Track(caso.respuesta);
    EXPECT_EQ(visor.tipo_pendiente, 0);
    if (caso.objetivo == 0.0) {
      EXPECT_EQ(documento->rutas.Count(), antes);
    } else {
      ASSERT_EQ(documento->rutas.Count(), antes + 1);
      TRuta* hecha = documento->rutas.Route(documento->rutas.hijos.Base() + antes);
      ASSERT_NE(hecha, nullptr);
      // The same route as the document makes with that target.
      TRuta* igual = documento->Route_From_Track(*t, 5, caso.objetivo);
      ASSERT_NE(igual, nullptr);
      EXPECT_EQ(hecha->Numero(), igual->Numero());
    }
    documento->rutas.Vacia();
    documento->tracks.Vacia();
  }
}

// The reduction keeps the track when the number is not smaller than its points, or below 2, or no
// number; otherwise the track has that many points.
TEST_F(Elementos, TheReductionTakesOnlyASmallerNumber) {
  struct Caso {
    char const* respuesta;
    int32_t puntos;
  };
  for (Caso const& caso : {Caso{"20", 20}, Caso{"25", 20}, Caso{"1", 20}, Caso{"x", 20}, Caso{"8", 8}}) {
    SCOPED_TRACE(caso.respuesta);
    TVolGPS* t = Track("t.trk");
    app.defectos.clear();
    EXPECT_TRUE(visor.Execute_Element_Command(2207, t, nullptr, nullptr, 0));
    ASSERT_EQ(app.defectos.size(), 1u);
    EXPECT_EQ(app.defectos[0], "20");
    // As the application answers the question.
    visor.EndInputText(1, caso.respuesta);
    EXPECT_EQ(t->Num_Points(), caso.puntos);
    EXPECT_EQ(visor.tipo_pendiente, 0);
    documento->tracks.Vacia();
  }
  // An answer while another kind is pending is ignored.
  TVolGPS* t = Track("t.trk");
  visor.tipo_pendiente = V::kPendienteRutaDeTrack;
  visor.sujeto_pendiente = t;
  visor.Answer_Reduce_Track("5");
  EXPECT_EQ(t->Num_Points(), 20);
  EXPECT_EQ(visor.tipo_pendiente, V::kPendienteRutaDeTrack);
}

TEST_F(Elementos, RouteOrderAndTheTrackMadeFromARoute) {
  TRuta* r = Ruta("camino.rte");
  std::vector<std::string> const orden = Nombres(*r);
  EXPECT_TRUE(visor.Execute_Element_Command(854, r, nullptr, nullptr, 0));
  EXPECT_EQ(Nombres(*r), (std::vector<std::string>{orden[2], orden[1], orden[0]}));
  EXPECT_TRUE(visor.Execute_Element_Command(854, r, nullptr, nullptr, 0));
  EXPECT_EQ(Nombres(*r), orden);

  // Moving a waypoint up or down among its route's: the first cannot go up.
  TBaliza* primero = &r->Waypoint(0);
  EXPECT_TRUE(visor.Execute_Element_Command(2601, primero, nullptr, nullptr, 0));
  EXPECT_EQ(Nombres(*r), orden);
  EXPECT_TRUE(visor.Execute_Element_Command(2602, primero, nullptr, nullptr, 0));
  EXPECT_EQ(Nombres(*r), (std::vector<std::string>{orden[1], orden[0], orden[2]}));

  EXPECT_TRUE(visor.Execute_Element_Command(861, r, nullptr, nullptr, 0));
  ASSERT_EQ(documento->tracks.Count(), 1);
  TVolGPS* t = documento->tracks.Track(documento->tracks.hijos.Base());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(std::string(t->nom.c_str()), "Track from camino.trk");
  EXPECT_TRUE(t->Modificado());
  EXPECT_NE(t->flags & TElementoGPS::kFlagVacio, 0u);
  EXPECT_GT(t->Num_Points(), 0);
  // Made again while that track is loaded: the loaded one stays, alone.
  EXPECT_TRUE(visor.Execute_Element_Command(861, r, nullptr, nullptr, 0));
  EXPECT_EQ(documento->tracks.Count(), 1);
}

// The segment of the selected point goes only after a yes.
TEST_F(Elementos, DeletingASegmentAsksFirst) {
  for (int32_t respuesta : {7, 6}) {
    SCOPED_TRACE(respuesta);
    TVolGPS* t = Track("t.trk");
    ASSERT_TRUE(t->New_Segment_At(10));
    int32_t const con_dos = t->Num_Points();
    visor.seleccionado = t;
    visor.indice_punto_seleccionado = 15;
    app.cajas.clear();
    app.respuesta = respuesta;
    EXPECT_TRUE(visor.Execute_Element_Command(769, t, nullptr, nullptr, 0));
    ASSERT_EQ(app.cajas.size(), 1u);
    if (respuesta == 6) {
      EXPECT_LT(t->Num_Points(), con_dos);
    } else {
      EXPECT_EQ(t->Num_Points(), con_dos);
    }
    documento->tracks.Vacia();
  }
}

// The marked part around the selected point becomes a track file of its own; a part of fewer than 2
// points makes nothing.
TEST_F(Elementos, TheMarkedPartIsSavedAsASubtrack) {
  struct Caso {
    char const* nombre;
    int32_t primera;
    int32_t segunda;
    bool escrito;
  };
  for (Caso const& caso : {Caso{"one apart", 5, 6, false}, Caso{"range", 4, 12, true}}) {
    SCOPED_TRACE(caso.nombre);
    TVolGPS* t = Track("largo.trk");
    t->Point(caso.primera)->tramo = new TDatosTramoTrack();
    t->Point(caso.segunda)->tramo = new TDatosTramoTrack();
    visor.indice_punto_seleccionado = caso.primera;
    std::string const destino = dir + "/largo_subtrack.TRK";
    app.nombre_guardar = quorv_test::Nombre(destino).c_str();
    EXPECT_TRUE(visor.Execute_Element_Command(788, t, nullptr, nullptr, 0));
    TVolGPS leido(nullptr);
    DString error;
    bool const hay = leido.LeeEx(quorv_test::Nombre(destino), error, nullptr, false, nullptr);
    EXPECT_EQ(hay, caso.escrito) << error.c_str();
    if (caso.escrito) {
      EXPECT_EQ(leido.Num_Points(), caso.segunda - caso.primera + 1);
    }
    EXPECT_EQ(documento->tracks.Count(), 1);
    documento->tracks.Vacia();
  }
}

// Cleaning: impossible altitudes become none; the track is marked modified.
TEST_F(Elementos, CleaningDropsImpossibleAltitudes) {
  TVolGPS* t = Track("t.trk");
  t->Point(3)->posicion.altitud = 12000.0f;
  t->Point(4)->posicion.altitud = 9999.0f;
  EXPECT_TRUE(visor.Execute_Element_Command(2209, t, nullptr, nullptr, 0));
  EXPECT_FLOAT_EQ(t->Point(3)->posicion.altitud, TPuntoCoord::kSinAltitud);
  EXPECT_FLOAT_EQ(t->Point(4)->posicion.altitud, 9999.0f);
  EXPECT_TRUE(t->Modificado());
}

// Times from a speed: a track with its own times asks first; a speed of 0 or less, or no number,
// changes nothing.
TEST_F(Elementos, TimesFromASpeed) {
  TVolGPS* t = Track("t.trk");
  double const inicio = t->Point(0)->tiempo;
  app.respuesta = 7;
  EXPECT_TRUE(visor.Execute_Element_Command(2208, t, nullptr, nullptr, 0));
  EXPECT_EQ(app.cajas.size(), 1u);
  EXPECT_NE(visor.tipo_pendiente, V::kPendienteVelocidadTrack);
  app.respuesta = 6;
  EXPECT_TRUE(visor.Execute_Element_Command(2208, t, nullptr, nullptr, 0));
  ASSERT_EQ(visor.tipo_pendiente, V::kPendienteVelocidadTrack);
  for (char const* malo : {"0", "-3", "rápido"}) {
    visor.tipo_pendiente = V::kPendienteVelocidadTrack;
    visor.Answer_Track_Speed(malo);
    EXPECT_DOUBLE_EQ(t->Point(0)->tiempo, inicio) << malo;
  }
  // A cancelled question changes nothing either.
  visor.tipo_pendiente = V::kPendienteVelocidadTrack;
  visor.sujeto_pendiente = t;
  visor.EndInputText(2, "36");
  EXPECT_DOUBLE_EQ(t->Point(0)->tiempo, inicio);
  EXPECT_EQ(visor.tipo_pendiente, 0);
  visor.tipo_pendiente = V::kPendienteVelocidadTrack;
  visor.sujeto_pendiente = t;
  visor.EndInputText(1, "36");
  EXPECT_NE(t->Point(0)->tiempo, inicio);
  EXPECT_GT(t->Point(19)->tiempo, t->Point(0)->tiempo);
}

}  // namespace
