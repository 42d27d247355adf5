/*
 * Checks the container of route alternatives from its empty state through filling, view query,
 * emptying and ground lookup. Each test builds its own container and fills it through a shared
 * helper that lays a line along latitude 42.5, so longitude alone tells the points apart. The
 * ground test relies on that, because its elevation server derives height from longitude and
 * counts the questions it gets.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/tracks/alternativas_ruta.h"
#include "tests/geo/entorno_geo.h"
#include "tests/support/suelo_prueba.h"

namespace {

using geo_test::Punto;

// One continuation along the given longitudes at latitude 42.5.
TAlternativaRuta* Alternativa(std::vector<double> const& longitudes) {
  auto* a = new TAlternativaRuta;
  for (double lon : longitudes) {
    a->geometria.puntos.New_Item() = Punto(lon, 42.5);
  }
  // The end point repeats the last longitude, so the list must hold at least one value: back() on
  // an empty vector is undefined.
  a->punto_final = Punto(longitudes.back(), 42.5);
  a->descripcion = "1: (0.250 Km) CG2  (50Km/h)";
  return a;
}

class AlternativasRuta : public geo_test::ConDatums {};

TEST_F(AlternativasRuta, ANewAlternativeAndANewContainer) {
  TAlternativaRuta a;
  EXPECT_STREQ(a.etiqueta.c_str(), "_!!!");
  EXPECT_TRUE(a.descripcion.IsEmpty());
  EXPECT_TRUE(a.nota.IsEmpty());
  EXPECT_EQ(a.geometria.puntos.Count(), 0);
  EXPECT_EQ(a.geometria.GetPadre(), nullptr);
  EXPECT_FALSE(a.punto_final.Rellenado());
  EXPECT_EQ(a.marca_continuacion, 0);
  EXPECT_EQ(a.giro, 0);

  TAlternativasRuta r;
  EXPECT_EQ(r.Tipo_Obj(), TipoObj_Generico);
  EXPECT_EQ(r.GetPadre(), nullptr);
  EXPECT_EQ(r.alternativas.Count(), 0);
  EXPECT_FALSE(r.punto_referencia.Rellenado());
  EXPECT_EQ(r.indice_1, -1);
  EXPECT_EQ(r.indice_2, -1);
  EXPECT_EQ(r.indice_3, -1);
  EXPECT_EQ(r.num_enlaces, 0);
  // Not a file element: saving keeps the root's answer.
  DString error;
  EXPECT_FALSE(r.GravateComo(TStringNomFitx("x.rte"), error, nullptr, nullptr));
}

TEST_F(AlternativasRuta, ViewPositionNeedsTheNodeAndAnAlternative) {
  TAlternativasRuta r;
  TPuntoCoord pos;
  float rumbo = 0, velocidad = 0, escala = 7.0f;
  bool rota = false;
  int32_t camara = 0;
  EXPECT_FALSE(r.GetCoordsView(0, pos, rumbo, rota, velocidad, camara, 0, escala));
  r.alternativas.Insert(Alternativa({1.0, 1.1}));
  EXPECT_FALSE(r.GetCoordsView(0, pos, rumbo, rota, velocidad, camara, 0, escala)) << "no node";
  // Emptied before the node is set, so that the next refusal can only come from the lack of
  // alternatives.
  r.alternativas.Clear(true);
  r.punto_referencia = Punto(1.0, 42.5);
  EXPECT_FALSE(r.GetCoordsView(0, pos, rumbo, rota, velocidad, camara, 0, escala)) << "no alternative";
  r.alternativas.Insert(Alternativa({1.0, 1.1}));
  ASSERT_TRUE(r.GetCoordsView(0, pos, rumbo, rota, velocidad, camara, 0, escala));
  EXPECT_TRUE(pos.Same_Position(r.punto_referencia));
  // The outputs started at 0 and false, so these values show that the call wrote them; the scale
  // keeps the 7 it came in with.
  EXPECT_EQ(rumbo, -10.0f);
  EXPECT_TRUE(rota);
  EXPECT_EQ(velocidad, -1.0f);
  EXPECT_EQ(camara, 2);
  EXPECT_EQ(escala, 7.0f);
}

TEST_F(AlternativasRuta, EmptyingLeavesNothing) {
  TAlternativasRuta r;
  r.punto_referencia = Punto(1.0, 42.5);
  r.alternativas.Insert(Alternativa({1.0, 1.1}));
  r.alternativas.Insert(Alternativa({1.0, 0.9}));
  r.num_enlaces = 2;
  r.indice_1 = 0;
  r.indice_2 = 1;
  // Lies beyond the two alternatives on purpose: emptying has to reset the index whatever it
  // holds.
  r.indice_3 = 5;
  r.Vacia();
  EXPECT_EQ(r.alternativas.Count(), 0);
  EXPECT_EQ(r.num_enlaces, 0);
  EXPECT_EQ(r.indice_1, -1);
  EXPECT_EQ(r.indice_2, -1);
  EXPECT_EQ(r.indice_3, -1);
  EXPECT_NE(r.flags & TElementoGPS::kFlagVacio, 0u);
}

TEST_F(AlternativasRuta, GroundUnderEachGeometryAndTheNode) {
  quorv_test::SueloPrueba suelo;
  TAlternativasRuta r;
  r.punto_referencia = Punto(1.5, 42.5);
  r.ApoyaSuelo(suelo);
  EXPECT_EQ(suelo.preguntas, 0) << "nothing is asked without alternatives";

  r.alternativas.Insert(Alternativa({1.5, 3.0, 2.0}));
  r.alternativas.Insert(Alternativa({1.5, 0.5, -1.0}));
  r.ApoyaSuelo(suelo);
  // Three points in each of the two geometries plus the node: 3 + 3 + 1.
  EXPECT_EQ(suelo.preguntas, 7);
  EXPECT_EQ(r.alternativas[0].altitud_maxima, 300);
  // Longitudes 1.5, 0.5 and -1.0 give 150, 50 and the no-height value -9999, so the maximum is
  // 150.
  EXPECT_EQ(r.alternativas[1].altitud_maxima, 150);
  EXPECT_FLOAT_EQ(r.punto_referencia.altitud, 150.0f);

  // A node whose height is still loading keeps its altitude.
  suelo.pendiente_desde = 1.0;
  // Differs from both the 150 found before and the -9999 the server leaves while loading, so
  // either being written would show.
  r.punto_referencia.altitud = 7.0f;
  r.ApoyaSuelo(suelo);
  EXPECT_FLOAT_EQ(r.punto_referencia.altitud, 7.0f);
}

}  // namespace
