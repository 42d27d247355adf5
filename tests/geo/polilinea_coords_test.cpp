/*
 * Checks the geometry of TPolilineaCoords without drawing anything: editing and joining, rings,
 * containment, distances, the cache of projected points, the binary form and filling from
 * waypoints. The helpers build lines from longitude and latitude pairs in degrees and read back
 * the stored integers, so that order and content can be compared exactly. Most expected values
 * come from simple shapes or from the distance between two points. Several tests reuse one line
 * through successive steps, so later expectations depend on earlier changes.
 */
#include "engine/geo/polilinea_coords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/error_texto.h"
#include "engine/base/fichero_zkv.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/geo/proyeccion.h"
#include "engine/maps/rect_coord_proy.h"
#include "tests/geo/entorno_geo.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/suelo_prueba.h"
#include "tests/support/test_env.h"

namespace {

constexpr double kPi = 3.141592653589793;

TPuntoCoord P(double lon, double lat, float alt = 0.0f) {
  TPuntoCoord p;
  p.Set_Grados(TPuntoGrados(lon, lat, alt));
  return p;
}

// Points go straight into the array here, so the extent has to be recomputed at the end;
// Incre_Extremos and Join would otherwise work from an extent that does not match the points.
void Pon(TPolilineaCoords& l, std::initializer_list<std::pair<double, double>> puntos) {
  l.Vacia();
  for (auto const& q : puntos) l.puntos.New_Item() = P(q.first, q.second);
  l.Update_Extent();
}

// Takes the stored integers, not degrees, so two lines compare equal only if every point is
// identical, with no tolerance.
std::vector<std::pair<int32_t, int32_t>> Palabras(TPolilineaCoords const& l) {
  std::vector<std::pair<int32_t, int32_t>> v;
  for (int32_t i = 0; i < l.puntos.Count(); ++i) v.emplace_back(l.puntos[i].lon, l.puntos[i].lat);
  return v;
}

class PolilineaTest : public geo_test::ConDatums {};

TEST_F(PolilineaTest, ExtentJoinAppendReverse) {
  TPolilineaCoords l;
  EXPECT_EQ(l.Tipo_Obj(), TipoObj_Polilinea);
  EXPECT_TRUE(l.extension.Is_Empty());
  TRectCoord r;
  EXPECT_FALSE(l.Incre_Extremos(r));

  Pon(l, {{1, 1}, {1.1, 1.05}, {1.2, 1.1}});
  ASSERT_TRUE(l.Incre_Extremos(r));
  EXPECT_TRUE(r.Contains(P(1.1, 1.05)));

  // The repeated first point of the other is dropped; an empty polyline takes every point.
  TPolilineaCoords otra;
  Pon(otra, {{1.2, 1.1}, {1.3, 1.2}, {1.4, 1.25}});
  TPolilineaCoords a;
  a.Copy_From(l);
  a.Append_Points(otra);
  // Three points plus three, less the shared 1.2, 1.1, leaves five.
  EXPECT_EQ(a.puntos.Count(), 5);
  EXPECT_GT(a.longitud, 0.0f);
  TPolilineaCoords vacia;
  vacia.Append_Points(otra);
  EXPECT_EQ(vacia.puntos.Count(), 3);

  // Joining needs overlapping extents.
  TPolilineaCoords lejos;
  Pon(lejos, {{10, 10}, {10.1, 10.1}});
  auto const antes = Palabras(l);
  EXPECT_FALSE(l.Join(&lejos, 1));
  // A refused join must leave the line as it was, not half merged.
  EXPECT_EQ(Palabras(l), antes);
  TPolilineaCoords cerca;
  Pon(cerca, {{1.15, 1.08}, {1.3, 1.2}});
  ASSERT_TRUE(l.Join(&cerca, 1));
  // Three points and two give four, so one is dropped where the lines overlap. The reversal below
  // shows that 1.3, 1.2 ends up last.
  EXPECT_EQ(l.puntos.Count(), 4);
  EXPECT_TRUE(l.puntos.Packed());
  EXPECT_FALSE(l.Join(nullptr, 0));

  // Reverse twice restores order and direction, and the distances follow the new order.
  l.direccion = 1;
  auto const orden = Palabras(l);
  // The distances are built before reversing on purpose: if Reverse left them stale, distance 0
  // could not be relied on to give the former last point.
  l.Build_Cumulative_Distances(0);
  l.Reverse();
  EXPECT_EQ(l.direccion, -1);
  TPuntoCoord q;
  float rumbo = 0;
  ASSERT_TRUE(l.Point_At_Distance(0, q, rumbo, nullptr, nullptr));
  EXPECT_TRUE(q.Same_Position(P(1.3, 1.2)));
  l.Reverse();
  EXPECT_EQ(Palabras(l), orden);
  EXPECT_EQ(l.direccion, 1);
}

TEST_F(PolilineaTest, ValidationAndRings) {
  TPolilineaCoords l;
  Pon(l, {{1, 1}, {2, 2}});
  DString error;
  // Two points are refused without a message, while a default-constructed point among three gives
  // the coordinates error. Callers therefore cannot take an empty text as success.
  EXPECT_FALSE(l.Valida(error));
  EXPECT_TRUE(error.IsEmpty());
  l.puntos.New_Item() = TPuntoCoord();
  EXPECT_FALSE(l.Valida(error));
  EXPECT_STREQ(error.c_str(), "Error in Coordinates");
  Pon(l, {{1, 1}, {2, 2}, {3, 1}});
  error.Empty();
  EXPECT_TRUE(l.Valida(error));

  // A B C D A E F G E: an outer ring of 5 points and a hole of 4.
  TPolilineaCoords area;
  area.tipo = TPolilineaCoords::kArea;
  Pon(area, {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 1}});
  area.Build_Rings();
  ASSERT_NE(area.anillos, nullptr);
  EXPECT_EQ(area.anillos->n, 2);
  // The first ring is points 0 to 4, closed when 0, 0 comes back; the second is points 5 to 8,
  // closed by the return of 1, 1.
  EXPECT_EQ(area.anillos->Cuenta(0), 5);
  EXPECT_EQ(area.anillos->Cuenta(1), 4);
  // Valid ring indices run from 0 to n - 1, so index 2 of two rings throws.
  EXPECT_THROW(area.anillos->Cuenta(2), TErrorTexto);
  TPolilineaCoords copia;
  copia.Copy_From(area);
  ASSERT_NE(copia.anillos, nullptr);
  EXPECT_EQ(copia.anillos->Cuenta(1), 4);
  EXPECT_EQ(copia.tipo, TPolilineaCoords::kArea);
  Pon(area, {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}});
  area.Build_Rings();
  // A single ring needs no table: the pointer is null again although the same object held two
  // rings before. Code that reads anillos has to check it first.
  EXPECT_EQ(area.anillos, nullptr);

  // The owner's rings: the last ring takes what they leave over.
  TPolilineaCoords dada;
  Pon(dada, {{0, 0}, {4, 0}, {4, 4}, {0, 0}, {1, 1}, {2, 1}, {1, 1}});
  dada.anillos = new TAnillosPolilinea;
  int32_t const uno[1] = {4};
  dada.anillos->Pon(1, uno, 1);
  dada.Build_Rings();
  EXPECT_EQ(dada.anillos->n, 2);
  // Seven points with a first ring of 4 leave 3 for the ring that was not given.
  EXPECT_EQ(dada.anillos->Cuenta(1), 3);
}

TEST_F(PolilineaTest, Containment) {
  TPolilineaCoords c;
  c.tipo = TPolilineaCoords::kArea;
  // The square is not closed by a repeated first point, so the edge from the last point back to
  // the first is implied.
  Pon(c, {{0, 0}, {2, 0}, {2, 2}, {0, 2}});
  EXPECT_TRUE(c.Contains_Point(P(1, 1)));
  EXPECT_FALSE(c.Contains_Point(P(1, 0)));  // on the southern edge's latitude
  EXPECT_FALSE(c.Contains_Point(P(3, 1)));
  // A concave area: the notch is outside.
  Pon(c, {{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}, {0, 0}});
  // With the extent cleared, the answers still have to be right: an empty extent must not turn 3,
  // 1.5 away.
  c.extension.Clear();
  // The notch comes down to 2, 1, so latitude 3 above it is outside. At longitude 3 its edge is at
  // latitude 2.5, which leaves 1.5 inside.
  EXPECT_FALSE(c.Contains_Point(P(2, 3)));
  EXPECT_TRUE(c.Contains_Point(P(3, 1.5)));
}

TEST_F(PolilineaTest, Measures) {
  // Along the equator, about 1113 m between vertices.
  TPolilineaCoords l;
  Pon(l, {{0, 0}, {0.01, 0}, {0.02, 0}});
  l.Compute_Length();
  double const tramo = P(0, 0).Distance(P(0.01, 0), 1);
  EXPECT_NEAR(l.longitud, 2 * tramo, 0.01);
  l.Build_Cumulative_Distances(0);
  EXPECT_NEAR(l.Distance_Between(0, 2), 2 * tramo, 0.01);
  // An index past the last vertex answers 0 and does not read beyond the distances.
  EXPECT_EQ(l.Distance_Between(0, 7), 0.0);

  TPuntoCoord q;
  float rumbo = 0;
  ASSERT_TRUE(l.Point_At_Distance(0, q, rumbo, nullptr, nullptr));
  EXPECT_TRUE(q.Same_Position(l.puntos[0]));
  // Bearings are in radians with east at a quarter turn, since this line runs due east.
  EXPECT_NEAR(rumbo, kPi / 2, 1e-3);
  ASSERT_TRUE(l.Point_At_Distance(tramo / 2, q, rumbo, nullptr, nullptr));
  double lon = 0, lat = 0;
  q.Get_Position(lon, lat);
  EXPECT_NEAR(lon, 0.005, 1e-6);
  // The line is two segments long, so a distance of three is off its end and is refused, not
  // clamped to the last point.
  EXPECT_FALSE(l.Point_At_Distance(3 * tramo, q, rumbo, nullptr, nullptr));

  ASSERT_TRUE(l.Point_At_Fraction(0.5, false, q));
  q.Get_Position(lon, lat);
  EXPECT_NEAR(lon, 0.01, 1e-6);
  // Fractions are of the whole length: a quarter of 0.02 degrees is 0.005, halfway along the first
  // segment.
  ASSERT_TRUE(l.Point_At_Fraction(0.25, false, q));
  q.Get_Position(lon, lat);
  EXPECT_NEAR(lon, 0.005, 1e-6);
  ASSERT_TRUE(l.Point_At_Fraction(0.0, false, q));
  EXPECT_TRUE(q.Same_Position(l.puntos[0]));

  // The stretch keeps the inner vertex and interpolates its ends; a vertex on an end is kept alone.
  TPolilineaCoords r;
  l.Extract_Range(r, tramo / 2, 1.5 * tramo);
  // From half a segment to one and a half gives 0.005, the vertex at 0.01 and 0.015.
  ASSERT_EQ(r.puntos.Count(), 3);
  r.puntos[0].Get_Position(lon, lat);
  EXPECT_NEAR(lon, 0.005, 1e-5);
  r.puntos[2].Get_Position(lon, lat);
  EXPECT_NEAR(lon, 0.015, 1e-5);
  TPolilineaCoords s;
  l.Extract_Range(s, 0, tramo);
  ASSERT_EQ(s.puntos.Count(), 3);
  // Coincident points make segments of length 0: nothing is divided by them.
  TPolilineaCoords d;
  Pon(d, {{0, 0}, {0, 0}, {0.01, 0}});
  TPolilineaCoords e;
  d.Extract_Range(e, 0.005, 500);
  for (int32_t i = 0; i < e.puntos.Count(); ++i) EXPECT_TRUE(e.puntos[i].Rellenado());

  EXPECT_NEAR(l.End_Bearing(true, -1), kPi / 2, 1e-3);
  EXPECT_NEAR(l.End_Bearing(false, -1), kPi / 2, 1e-3);
  TPolilineaCoords corta;
  Pon(corta, {{0, 0}, {0.000001, 0}});
  // 0.000001 degrees is about 0.11 m here, too short to give a direction, so the bearing is 0
  // although the second point lies to the east.
  EXPECT_EQ(corta.End_Bearing(true, -1), 0.0f);

  quorv_test::SueloPrueba suelo;
  int32_t alto = -1;
  l.Max_Ground_Altitude(suelo, alto);
  EXPECT_EQ(alto, 2);
  TPolilineaCoords oeste;
  Pon(oeste, {{-1, 0}, {-2, 0}});
  oeste.Max_Ground_Altitude(suelo, alto);
  // alto still holds 2 from the call before, so the 0 proves that the method writes its result
  // even when nothing rises above zero.
  EXPECT_EQ(alto, 0);

  EXPECT_EQ(l.Altitude(), 0.0);
  // The style has to exist before it is written through the pointer; until then the altitude reads
  // as 0.
  l.Ensure_Style();
  l.estilo->altitud = 250;
  EXPECT_EQ(l.Altitude(), 250.0);
  EXPECT_GT(l.Memory_Size(), static_cast<int32_t>(sizeof(TPolilineaCoords)));
}

TEST_F(PolilineaTest, ProjectionCache) {
  TProyeccion utm;
  utm.Create(0);
  // The zone packs the band letter in the high byte and the number in the low one: 'T' is 0x54 and
  // 31 is 0x1F, giving 0x541F.
  utm.Set_Zone(('T' << 8) | 31);
  uint16_t const id = utm.Stock_Id();
  TPolilineaCoords l;
  Pon(l, {{2.0, 41.0}, {2.01, 41.0}, {2.02, 41.01}});
  ASSERT_TRUE(l.Project_Points(id, false));
  double x = 0, y = 0;
  ASSERT_TRUE(utm.Project_XY(l.puntos[1], x, y, -1));
  EXPECT_NEAR(l.proyectados[1].x, x, 0.5);
  // The same id again does not project again.
  l.proyectados[0].x = 1.0f;
  ASSERT_TRUE(l.Project_Points(id, false));
  EXPECT_EQ(l.proyectados[0].x, 1.0f);
  // Any change of the points does.
  l.Reverse();
  ASSERT_TRUE(l.Project_Points(id, false));
  EXPECT_NE(l.proyectados[0].x, 1.0f);

  // An implausible point stays as stored, repeats its neighbour in the cache and adds no length.
  TPolilineaCoords m;
  Pon(m, {{2.0, 41.0}, {0, 0}, {2.01, 41.0}});
  int32_t const lon0 = m.puntos[1].lon;
  m.Build_Cumulative_Distances(id);
  ASSERT_EQ(m.proyeccion_fallida, 0);
  EXPECT_EQ(m.puntos[1].lon, lon0);
  EXPECT_EQ(m.proyectados[1].x, m.proyectados[0].x);
  double const directa = P(2.0, 41.0).Distance(P(2.01, 41.0), 2);
  // The length is that of the direct step from the first point to the last, so the detour through
  // 0, 0 counts for nothing.
  EXPECT_NEAR(m.longitud, directa, 0.01);

  // A projection that fails is not tried again for the same id.
  TProyeccion fuera;
  fuera.Create(0);
  // UTM has only 60 zones, so zone 99 cannot be projected.
  fuera.Set_Zone(('T' << 8) | 99);
  uint16_t const malo = fuera.Stock_Id();
  EXPECT_FALSE(l.Project_Points(malo, false));
  EXPECT_EQ(l.proyeccion_fallida, 1);
  // A failure also empties the cache, so points from the earlier projection cannot be mistaken for
  // results of this one.
  EXPECT_EQ(l.proyectados.Count(), 0);
  EXPECT_FALSE(l.Project_Points(malo, false));
  EXPECT_TRUE(l.Project_Points(0, true));
  // Id 0 stores plain degrees. The first point is now the one at latitude 41.01 because the line
  // was reversed above.
  EXPECT_NEAR(l.proyectados[0].y, 41.01, 1e-5);

  TRectCoordProy rp;
  // The rectangle brings its own projection, and it must be set before the call, since the
  // projected bounds are measured in it.
  rp.proyeccion.Assign(&utm);
  ASSERT_TRUE(l.Incre_Extremos2(rp));
  EXPECT_LT(rp.proyectado.left, rp.proyectado.right);
  EXPECT_LT(rp.proyectado.bottom, rp.proyectado.top);
}

TEST_F(PolilineaTest, StreamForm) {
  std::string const ruta = quorv_test::TempDir() + "/poli.bin";
  TPolilineaCoords l;
  l.tipo = 6;
  Pon(l, {{2.0, 41.0}, {2.01, 41.0}, {2.02, 41.01}});
  {
    TFicheroZKV f;
    ASSERT_TRUE(f.Abre(quorv_test::Nombre(ruta), FZKV_WRITE | FZKV_BINARY));
    ASSERT_TRUE(l.Write_Binary(f, true));
    ASSERT_TRUE(f.Cierra());
  }
  TPolilineaCoords leida;
  {
    TFicheroZKV f;
    ASSERT_TRUE(f.Abre(quorv_test::Nombre(ruta), FZKV_READ | FZKV_BINARY));
    ASSERT_TRUE(leida.Read_Binary(f, true));
  }
  EXPECT_EQ(leida.tipo, 6);
  EXPECT_EQ(Palabras(leida), Palabras(l));

  // A count beyond the bytes left is refused before anything is sized.
  std::string datos = quorv_test::ReadFileBytes(ruta);
  // Bytes 4 to 7 hold the point count, low byte first, so this writes 0x7FFFFFFF, or 2147483647.
  // It is positive, so a check for negative counts would let it through; only comparing it with
  // the remaining bytes refuses it.
  datos[4] = '\xFF';
  datos[5] = '\xFF';
  datos[6] = '\xFF';
  datos[7] = '\x7F';
  ASSERT_TRUE(quorv_test::WriteFileBytes(ruta, datos));
  TFicheroZKV f;
  ASSERT_TRUE(f.Abre(quorv_test::Nombre(ruta), FZKV_READ | FZKV_BINARY));
  TPolilineaCoords mala;
  EXPECT_FALSE(mala.Read_Binary(f, true));
  EXPECT_EQ(mala.puntos.Count(), 0);
}

}  // namespace

namespace {

TEST_F(PolilineaTest, FromWaypointsTakesTheirPositionsInOrder) {
  TBalizas lista;
  // The longitudes are out of order on purpose, so a result sorted by position would be noticed.
  for (double lon : {1.5, 1.2, 1.9}) {
    auto* b = new TBaliza;
    b->posicion = P(lon, 42.0);
    ASSERT_GE(lista.Insert_Waypoint(b, -1, false), 0);
  }
  TPolilineaCoords l;
  // Four old points against three new ones: one left over would change the count.
  Pon(l, {{5, 5}, {6, 6}, {7, 7}, {8, 8}});
  l.Set_From_Waypoints(lista);
  TPolilineaCoords esperada;
  Pon(esperada, {{1.5, 42.0}, {1.2, 42.0}, {1.9, 42.0}});
  EXPECT_EQ(Palabras(l), Palabras(esperada));
  // The extent follows the new points, not the old ones.
  TRectCoord r;
  ASSERT_TRUE(l.Incre_Extremos(r));
  EXPECT_TRUE(r.Contains(P(1.5, 42.0)));
  EXPECT_FALSE(r.Contains(P(6, 6)));

  TBalizas vacia;
  l.Set_From_Waypoints(vacia);
  // An empty list empties the line; it does not leave the previous points in place.
  EXPECT_EQ(l.puntos.Count(), 0);
}

}  // namespace
