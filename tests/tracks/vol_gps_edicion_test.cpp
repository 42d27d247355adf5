/*
 * Edits the points of a track and checks what each edit leaves behind: point count, times,
 * segments, attachments, signature, modified mark and statistics. Positions come from an external
 * geodesic solver, so distances are checked against an independent source. The fixture's Llena
 * builds a recalculated track with the mark cleared, and the tests then apply an edit and read the
 * flags and points back. Later tests cover recording fixes in time order, colouring by a field,
 * drag and drop, and clicking points in.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/color_ig.h"
#include "engine/base/var_config.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/elements/contenedor.h"
#include "engine/maps/elevation/color_variable_params.h"
#include "engine/tracks/vol_gps.h"
#include "tests/geo/entorno_geo.h"
#include "tests/tracks/linea_prueba.h"

namespace {

using geo_test::Punto;

constexpr double kT0 = 1714558830.0;  // 2024-05-01 10:20:30 UTC

// Points east of the start, `paso` metres apart along one geodesic (GeographicLib's direct problem).
std::vector<TPuntoCoord> Recta(TPuntoCoord const& desde, int n, double paso) {
  TPuntoGrados g;
  desde.Get_Grados(g);
  std::ostringstream entrada;
  entrada.precision(12);
  // One line per point for the direct problem: latitude, longitude, azimuth 90 (east) and distance
  // from the start.
  for (int k = 0; k < n; ++k) entrada << g.lat << ' ' << g.lon << " 90 " << k * paso << '\n';
  std::vector<std::string> salida = geo_test::Ejecuta_Peer("GeodSolve", "geographiclib-tools", "-p 9", entrada.str());
  std::vector<TPuntoCoord> v;
  for (std::string const& l : salida) {
    std::vector<double> x = geo_test::Numeros(l);
    // The solver prints the latitude first, while Punto takes the longitude first, hence the swap.
    // Lines without two numbers are dropped, and the count check below reports them.
    if (x.size() >= 2) v.push_back(Punto(x[1], x[0]));
  }
  EXPECT_EQ(v.size(), static_cast<size_t>(n));
  return v;
}

// Fixture for the editing tests, with a fixed origin and helpers that fill a track to a known
// state, so that changes in marks and signature can be traced to the edit under test.
class Edicion : public geo_test::ConDatums {
 protected:
  void SetUp() override {
    ConDatums::SetUp();
    // Loads the same four default colours before each test, ahead of the edits that pick a colour
    // for a new segment.
    ASSERT_TRUE(TColoresIG::Lee_Predeterminados("0000FF,00FF00,FF0000,00FFFF"));
  }
  static TPuntVol& Agrega(TVolGPS& t, TPuntoCoord const& p, double tiempo, float alt = 100.0f) {
    TPuntVol& q = t.puntos.New_Item();
    q.posicion = p;
    // The altitude is a member of the coordinate, so the assignment of the position has just
    // overwritten it; it has to be set afterwards.
    q.posicion.altitud = alt;
    q.tiempo = tiempo;
    return q;
  }
  // A track of n points `paso` metres and one second apart, recalculated, not modified, with the
  // signature given (0 none, 1 own, 2 foreign).
  void Llena(TVolGPS& t, int n, double paso, int firma = 0) {
    std::vector<TPuntoCoord> pos = Recta(origen_, n, paso);
    for (int k = 0; k < n; ++k) Agrega(t, pos[k], kT0 + k, 100.0f + k);
    if (firma == 1) t.Mark_Own_Signature();
    // A signature line set without Mark_Own_Signature counts as foreign.
    if (firma == 2) t.linea_firma = "AXXX foreign";
    t.Recalculate(true);
    // Clears the modified mark last, so that a mark found later comes from the edit and not from
    // the filling.
    t.TeGuarde();
  }
  static bool Modificado(TVolGPS const& t) { return (t.flags & TElementoGPS::kFlagModificado) != 0; }

  TPuntoCoord origen_ = Punto(1.5, 42.5);
};

// Each edit of the points marks the track modified, renews an own signature and drops a foreign one,
// and leaves the statistics recomputed.
TEST_F(Edicion, EveryEditMarksRenewsOrDropsAndRecalculates) {
  // Builds a fix from a copy of the last point with a new time and altitude; the track's own point
  // is not touched.
  auto fix = [](TVolGPS& t, double tiempo) {
    TPuntVol p = t.puntos[9];
    p.tiempo = tiempo;
    p.posicion.altitud = 500.0f;
    return p;
  };
  // One row per edit, with the expected point count and flags. Splitting duplicates a point, so 10
  // becomes 11. Delete_Segment empties a track without segment records. Delete_First(3) leaves 7
  // and Delete_From(6) keeps points 0 to 5. Those last two do not raise the modified mark, yet
  // they treat the signature like the others.
  struct Caso {
    char const* nombre;
    std::function<void(TVolGPS&)> edicion;
    int32_t puntos;
    bool modifica;
    // The recording operations leave the full pass to the recording step.
    bool recalcula = true;
  } const casos[] = {
      {"New_Segment_At", [](TVolGPS& t) { EXPECT_TRUE(t.New_Segment_At(4)); }, 11, true},
      {"Delete_Segment", [](TVolGPS& t) { EXPECT_TRUE(t.Delete_Segment(4)); }, 0, true},
      {"Delete_First", [](TVolGPS& t) { t.Delete_First(3); }, 7, false},
      {"Delete_From", [](TVolGPS& t) { t.Delete_From(6); }, 6, false},
      {"Remove_Spikes", [](TVolGPS& t) { t.Remove_Spikes(); }, 10, true},
      {"Invert", [](TVolGPS& t) { t.Invert(); }, 10, true},
      {"Elimina_SubObjeto", [](TVolGPS& t) { EXPECT_TRUE(t.Elimina_SubObjeto(2)); }, 9, true},
      {"Desplaza_a",
       [](TVolGPS& t) {
         // Copied first, so the target does not refer to a point inside the list being edited.
         TPuntoCoord p = t.puntos[0].posicion;
         t.Desplaza_a(p, 5);
       },
       10, true},
      {"Insert_Copy_By_Time", [&](TVolGPS& t) { EXPECT_EQ(t.Insert_Copy_By_Time(fix(t, kT0 + 4.5), 0.0), 5); }, 11,
       true, false},
      {"Merge_Same_Time",
       [&](TVolGPS& t) {
         // Same time as the last point. The heading gives the merge something to take, since a
         // merge that takes nothing does not mark the track.
         TPuntVol f = fix(t, kT0 + 9);
         f.rumbo = 10;
         EXPECT_TRUE(t.Merge_Same_Time(f));
         EXPECT_EQ(t.puntos[9].rumbo, 10);
       },
       10, true, false},
  };
  for (Caso const& c : casos) {
    for (int firma : {1, 2}) {
      // A new track for each edit and signature, so no row sees the marks of another.
      TVolGPS t;
      Llena(t, 10, 10.0, firma);
      c.edicion(t);
      EXPECT_EQ(t.puntos.Count(), c.puntos) << c.nombre;
      EXPECT_EQ(Modificado(t), c.modifica) << c.nombre;
      // The two recording operations leave the flag raised; the other edits must have recalculated
      // by the time they return.
      EXPECT_EQ(t.recalcular, !c.recalcula) << c.nombre;
      if (firma == 1) {
        EXPECT_EQ(t.Tipo_Firma(), 1) << c.nombre << ": an own signature is renewed";
      } else {
        EXPECT_EQ(t.Tipo_Firma(), 0) << c.nombre << ": a foreign signature goes";
      }
    }
  }
}

// Covers splitting at a point and deleting the segment around one, with the indices that shift as
// a result.
TEST_F(Edicion, NewSegmentAndDeleteSegment) {
  TVolGPS t;
  Llena(t, 10, 10.0);
  t.color = TColorIG(0x0000FF);
  EXPECT_FALSE(t.New_Segment_At(20));
  // Without the joined bit point 6 already begins a segment, so there is nothing to split.
  t.puntos[6].flags &= ~TPuntVol::kUnido;
  EXPECT_FALSE(t.New_Segment_At(6)) << "a point that already starts a segment";
  EXPECT_EQ(t.puntos.Count(), 10);
  EXPECT_FALSE(Modificado(t));

  // The split inserts a copy of point 3 at index 4. Point 3 stays joined and ends the old segment;
  // the copy is not joined and begins the new one with its own record and colour.
  ASSERT_TRUE(t.New_Segment_At(3));
  ASSERT_EQ(t.puntos.Count(), 11);
  EXPECT_TRUE(t.puntos[3].Joined());
  EXPECT_FALSE(t.puntos[4].Joined());
  ASSERT_NE(t.puntos[4].tramo, nullptr);
  EXPECT_NE(static_cast<uint32_t>(t.puntos[4].tramo->color), 0x0000FFu) << "not the track's colour";
  EXPECT_TRUE(t.puntos[4].posicion.Same_Position(t.puntos[3].posicion));
  // A second split inside the new segment avoids both neighbours' colours.
  ASSERT_TRUE(t.New_Segment_At(5));
  // The point split was 5, so the new start is at 6.
  ASSERT_NE(t.puntos[6].tramo, nullptr);
  EXPECT_NE(t.puntos[6].tramo->color, t.puntos[4].tramo->color);

  // Delete_Segment: in the middle the run up to the next segment data goes; at the end everything
  // from the segment start, but a last point with its own segment data stays.
  TVolGPS m;
  Llena(m, 10, 10.0);
  // Records at 3 and 6 bound the segment. Deleting around point 4 removes 3, 4 and 5, and the old
  // point 6 lands at index 3 with its record and its time, kT0 + 6.
  m.puntos[3].tramo = new TDatosTramoTrack;
  m.puntos[6].tramo = new TDatosTramoTrack;
  m.puntos[6].tramo->nombre = "next";
  ASSERT_TRUE(m.Delete_Segment(4));
  ASSERT_EQ(m.puntos.Count(), 7);
  ASSERT_NE(m.puntos[3].tramo, nullptr);
  EXPECT_EQ(m.puntos[3].tramo->nombre, "next");
  EXPECT_NEAR(m.puntos[3].tiempo, kT0 + 6, 1e-9);

  TVolGPS e;
  Llena(e, 10, 10.0);
  // Here the segment runs from 5 to the end. Points 5 to 8 go, and point 9 stays because of its
  // own record, moving to index 5.
  e.puntos[5].tramo = new TDatosTramoTrack;
  e.puntos[9].tramo = new TDatosTramoTrack;
  e.puntos[9].tramo->nombre = "own";
  ASSERT_TRUE(e.Delete_Segment(7));
  ASSERT_EQ(e.puntos.Count(), 6);
  ASSERT_NE(e.puntos[5].tramo, nullptr);
  EXPECT_EQ(e.puntos[5].tramo->nombre, "own");
  EXPECT_FALSE(e.Delete_Segment(99));
}

TEST_F(Edicion, SpikesAndTheirRemoval) {
  // The first row moves points 5 to 9 earlier by 0.98 s, so one 10 m step takes 0.02 s, or 500
  // m/s. A single fast step is no spike, because a point inside the track is reported when both of
  // its steps are too fast.
  struct Caso {
    char const* nombre;
    std::function<void(TVolGPS&)> prepara;
    std::vector<int32_t> picos;
  } const casos[] = {
      {"a single fast step", [](TVolGPS& t) { for (int k = 5; k < 10; ++k) t.puntos[k].tiempo -= 0.98; }, {}},
      {"both steps above 400 m/s",
       [](TVolGPS& t) {
         // Point 5 is moved 1 km north and back within a second each way.
         TPuntoCoord lejos;
         // The angle is in radians from north. A detour of 1000 m out and back at one point a
         // second makes both steps about 1000 m/s.
         t.puntos[5].posicion.Move(lejos, 0.0, 1000.0);
         t.puntos[5].posicion = lejos;
       },
       {5}},
      {"a first point leaving at 250 km/h",
       [](TVolGPS& t) {
         TPuntoCoord antes;
         // An angle of pi is south. With the 10 m step east, point 0 is left at about 61 m in one
         // second, and it alone is reported.
         t.puntos[0].posicion.Move(antes, 3.14159265, 60.0);
         t.puntos[0].posicion = antes;
       },
       {0}},
      {"points before 1985 in a track of more than 1780 days",
       [](TVolGPS& t) {
         // 400000000 s falls in 1982, decades before the other points.
         t.puntos[0].tiempo = 400000000.0;
         t.puntos[1].tiempo = 400000001.0;
       },
       {0, 1}},
  };
  for (Caso const& c : casos) {
    TVolGPS t;
    Llena(t, 10, 10.0);
    c.prepara(t);
    t.TeModifique();
    // The points were changed directly, so the statistics are renewed before the spikes are looked
    // for.
    t.Recalculate(true);
    std::vector<int32_t> picos;
    t.Find_Spikes(picos);
    EXPECT_EQ(picos, c.picos) << c.nombre;
    // Set after the search, so it plays no part in the list of spikes. Removal clears such an
    // altitude but keeps the point.
    t.puntos[8].posicion.altitud = 12000.0f;
    t.Remove_Spikes();
    EXPECT_EQ(t.puntos.Count(), 10 - static_cast<int32_t>(c.picos.size())) << c.nombre;
    // The removed points all lie before index 8, so it shifts down by their number: with {0, 1}
    // removed it becomes 6.
    int32_t const ocho = 8 - static_cast<int32_t>(c.picos.size());
    EXPECT_EQ(t.puntos[ocho].posicion.altitud, TPuntoCoord::kSinAltitud) << c.nombre << ": above 10000 m is no altitude";
  }
}

// Trimming cuts the stretches at both ends where the track does not move.
TEST_F(Edicion, TrimStationaryEnds) {
  TVolGPS tres;
  Llena(tres, 3, 10.0);
  // Three points are left as they are.
  EXPECT_FALSE(tres.Trim_Stationary_Ends(false));
  EXPECT_EQ(tres.puntos.Count(), 3);

  // Five minutes still, 100 s at 10 m/s, five minutes still; one point a second.
  std::vector<TPuntoCoord> pos = Recta(origen_, 101, 10.0);
  // 300 still points, 100 moving and 300 still make 700. The last still point at the start has the
  // time kT0 + 299, and the last moving one kT0 + 399.
  TVolGPS t;
  int k = 0;
  for (int s = 0; s < 300; ++s) Agrega(t, pos[0], kT0 + k++);
  for (int s = 1; s <= 100; ++s) Agrega(t, pos[s], kT0 + k++);
  for (int s = 0; s < 300; ++s) Agrega(t, pos[100], kT0 + k++);
  t.Recalculate(true);
  EXPECT_TRUE(t.Can_Trim());
  EXPECT_EQ(t.puntos.Count(), 700) << "asking deletes nothing";
  // Returns false although it does cut, so the effect is read from the point count: about 101
  // points should remain, with a few either way allowed.
  EXPECT_FALSE(t.Trim_Stationary_Ends(false));
  // Cut where it starts moving and where it stops.
  ASSERT_GT(t.puntos.Count(), 95);
  EXPECT_LT(t.puntos.Count(), 106);
  EXPECT_NEAR(t.puntos[0].tiempo, kT0 + 299, 2.0);
  EXPECT_NEAR(t.puntos[t.puntos.Count() - 1].tiempo, kT0 + 400, 2.0);
  // A trimmed track offers nothing more to cut, so trimming does not eat into the moving part.
  EXPECT_FALSE(t.Can_Trim());
}

// Points whose valid bits are clear get their position and altitude from valid neighbours:
// interpolated between two of them, copied from the nearest beyond the ends.
TEST_F(Edicion, InterpolateInvalid) {
  std::vector<TPuntoCoord> pos = Recta(origen_, 5, 100.0);
  struct Caso {
    char const* nombre;
    std::vector<int> validos;
  } const casos[] = {{"one valid point in the middle", {2}}, {"two valid points and gaps", {1, 4}}};
  for (Caso const& c : casos) {
    TVolGPS t;
    for (int k = 0; k < 5; ++k) {
      TPuntVol& p = Agrega(t, pos[k], kT0 + k, 100.0f * k);
      p.flags &= static_cast<uint8_t>(~(TPuntVol::kPosicionValida | TPuntVol::kAltitudValida));
    }
    for (int v : c.validos) t.puntos[v].flags |= TPuntVol::kPosicionValida | TPuntVol::kAltitudValida;
    for (int k = 0; k < 5; ++k) {
      bool valido = false;
      for (int v : c.validos) valido = valido || v == k;
      // Sends the invalid points far away, so a position near the line afterwards can only come
      // from the interpolation.
      if (!valido) t.puntos[k].posicion = Punto(0.0, 0.0);
    }
    t.TeGuarde();
    t.Interpolate_Invalid();
    EXPECT_FALSE(Modificado(t)) << c.nombre;
    for (int k = 0; k < 5; ++k) {
      // Index of the valid point expected to be copied, or -1 for interpolation. With one valid
      // point it is 2 for every k. With valid points 1 and 4, points 0 and 1 give 1, point 4 gives
      // 4, and points 2 and 3 give -1.
      int32_t cerca = c.validos.size() == 1 ? 2 : (k <= 1 ? 1 : (k >= 4 ? 4 : -1));
      if (cerca >= 0) {
        EXPECT_TRUE(t.puntos[k].posicion.Same_Position(pos[cerca])) << c.nombre << " " << k;
      } else {
        EXPECT_LT(t.puntos[k].posicion.Distance(pos[k], 1), 0.5) << c.nombre << " " << k << ": between 1 and 4";
      }
    }
    if (c.validos.size() == 2) {
      // Between 100 m at point 1 and 400 m at point 4, the thirds are 200 and 300 m.
      EXPECT_FLOAT_EQ(t.puntos[2].posicion.altitud, 200.0f);
      EXPECT_FLOAT_EQ(t.puntos[3].posicion.altitud, 300.0f);
    }
  }
}

TEST_F(Edicion, RetimingAndShift) {
  TVolGPS t;
  Llena(t, 5, 100.0, 1);
  for (double v : {0.0, -1.0, std::nan("")}) {
    // Signed anew on each round, because the call drops the signature even when the speed is
    // unusable and the times are kept.
    t.Mark_Own_Signature();
    t.TeGuarde();
    t.Set_Times_From(TTemps64_UTC(kT0 + 1000), v);
    EXPECT_EQ(t.Tipo_Firma(), 0) << v;
    EXPECT_EQ(t.puntos[1].tiempo, kT0 + 1) << v << ": only the signature";
    EXPECT_FALSE(Modificado(t)) << v;
  }
  // At 10 m/s the 100 m steps take about 10 s each, counted from the new start time.
  t.Set_Times_From(TTemps64_UTC(kT0 + 1000), 10.0);
  EXPECT_TRUE(Modificado(t));
  // Method 1 measures the 100 m geodesics 0.27 % short here.
  for (int k = 0; k < 5; ++k) {
    // A distance 0.27 % short makes point 4 arrive about 0.11 s early; the tolerance there is 40 ×
    // 0.004 = 0.16 s.
    EXPECT_NEAR(t.puntos[k].tiempo, kT0 + 1000 + 10.0 * k, 10.0 * k * 0.004 + 1e-6) << k;
    if (k > 0) {
      EXPECT_NEAR(t.puntos[k].tiempo - t.puntos[k - 1].tiempo,
                  t.puntos[k].posicion.Distance(t.puntos[k - 1].posicion, 1) / 10.0, 1e-6);
    }
  }
  EXPECT_NEAR(t.Duration(), 40.0, 0.2);
  t.Shift_Times_13s();
  EXPECT_NEAR(t.puntos[0].tiempo, kT0 + 987, 1e-6);
}

// Inverts a track twice to get it back, then copies ranges of it and converts its datum there and
// back.
TEST_F(Edicion, InvertCopyAndDatums) {
  TVolGPS t;
  Llena(t, 8, 10.0);
  // Makes the time steps uneven: 21 s from point 3 to 4, then 6 s each. With equal steps, an
  // inversion that failed to mirror the intervals would go unnoticed.
  for (int k = 4; k < 8; ++k) t.puntos[k].tiempo += 5.0 * k;
  t.puntos[4].flags &= ~TPuntVol::kUnido;
  t.puntos[4].tramo = new TDatosTramoTrack;
  t.puntos[4].tramo->nombre = "second";
  t.Recalculate_Stats();
  std::vector<TPuntVol> antes;
  for (int k = 0; k < 8; ++k) antes.push_back(t.puntos[k]);
  float const largo = t.largo_2d;
  t.Invert();
  EXPECT_TRUE(t.puntos[0].posicion.Same_Position(antes[7].posicion));
  // The positions are reversed, but the track still begins at its original start time.
  EXPECT_EQ(t.puntos[0].tiempo, antes[0].tiempo);
  EXPECT_NEAR(t.largo_2d, largo, 0.01);
  t.Invert();
  for (int k = 0; k < 8; ++k) {
    EXPECT_TRUE(t.puntos[k].posicion.Same_Position(antes[k].posicion)) << k;
    EXPECT_NEAR(t.puntos[k].tiempo, antes[k].tiempo, 1e-6) << k;
    // No step leads into the first point, so its joined bit says nothing; it now carries a segment
    // record of the track's colour.
    if (k > 0) {
      EXPECT_EQ(t.puntos[k].Joined(), antes[k].Joined()) << k;
    }
    EXPECT_EQ(t.puntos[k].tramo != nullptr, k == 0 || k == 4) << k;
  }
  ASSERT_NE(t.puntos[4].tramo, nullptr);
  EXPECT_EQ(t.puntos[4].tramo->nombre, "second");
  EXPECT_EQ(static_cast<uint32_t>(t.puntos[0].tramo->color), t.color.color);

  TVolGPS c;
  t.piloto = "Ada";
  // Both ends of the range are included, so 2 to 5 gives four points. The copy brings the track's
  // texts along and is marked modified.
  EXPECT_TRUE(c.Copy_From(t, 2, 5));
  EXPECT_EQ(c.puntos.Count(), 4);
  EXPECT_TRUE(c.puntos[0].posicion.Same_Position(t.puntos[2].posicion));
  EXPECT_EQ(c.piloto, "Ada");
  EXPECT_TRUE(Modificado(c));
  // Limits beyond the track are cut to 0 and 7. The earlier four points are replaced, not added
  // to.
  EXPECT_TRUE(c.Copy_From(t, -5, 100));
  EXPECT_EQ(c.puntos.Count(), 8);
  EXPECT_TRUE(c.Copy_From(t, 3, -1));
  EXPECT_EQ(c.puntos.Count(), 0) << "a last index below 0 is 0, before the first";
  EXPECT_FALSE(t.Copy_From(t, 0, 7)) << "a track is no source for itself";
  EXPECT_EQ(t.puntos.Count(), 8);

  TPuntoCoord const p3 = t.puntos[3].posicion;
  // The conversion moves the positions by more than a metre, and the way back restores them. It
  // must not leave a recalculation pending.
  t.Cambia_Datums_Todo(0, 1);
  EXPECT_GT(t.puntos[3].posicion.Distance(p3, 1), 1.0);
  t.Cambia_Datums_Todo(1, 0);
  EXPECT_LT(t.puntos[3].posicion.Distance(p3, 1), 0.001);
  EXPECT_FALSE(t.recalcular);
}

}  // namespace

namespace {

// Records fixes one at a time as a receiver would deliver them: in order, repeated, late and after
// a gap.
TEST_F(Edicion, RecordingPoints) {
  std::vector<TPuntoCoord> pos = Recta(origen_, 6, 100.0);
  TVolGPS t;
  t.Mark_Own_Signature();
  auto fix = [&](int k, double tiempo) {
    TPuntVol p;
    p.posicion = pos[k];
    p.posicion.altitud = 100.0f + k;
    p.tiempo = tiempo;
    return p;
  };
  // Fix 2 is left out, so that it can arrive late further down. Each fix in order lands at the
  // end, the first one in an empty track.
  for (int k : {0, 1, 3, 4}) {
    int32_t const i = t.Insert_Copy_By_Time(fix(k, kT0 + 10 * k), 0.0);
    EXPECT_EQ(i, t.puntos.Count() - 1);
  }
  EXPECT_EQ(t.Tipo_Firma(), 1) << "an own signature is renewed";
  EXPECT_TRUE(Modificado(t));

  // The same fix again (within 0.001 s and 2 m) is refused and changes nothing.
  t.TeGuarde();
  EXPECT_EQ(t.Insert_Copy_By_Time(fix(4, kT0 + 40.0005), 0.0), -1);
  // A repeat is recognised against an earlier point too, not just against the last one; -1 reports
  // the refusal.
  EXPECT_EQ(t.Insert_Copy_By_Time(fix(1, kT0 + 10), 0.0), -1);
  EXPECT_EQ(t.puntos.Count(), 4);
  EXPECT_FALSE(Modificado(t));

  // An earlier fix goes in time order; the cumulative distances after it are repaired.
  EXPECT_EQ(t.Insert_Copy_By_Time(fix(2, kT0 + 20), 0.0), 2);
  ASSERT_EQ(t.puntos.Count(), 5);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(t.puntos[k].tiempo, kT0 + 10 * k) << k;
    if (k > 0) {
      EXPECT_NEAR(t.puntos[k].distancia - t.puntos[k - 1].distancia,
                  t.puntos[k].posicion.Distance(t.puntos[k - 1].posicion, 1), 1e-2)
          << k;
    }
  }
  // The track length is the cumulative distance of the last point, so a late fix has to update
  // both.
  EXPECT_EQ(t.largo_2d, t.puntos[4].distancia);
  EXPECT_TRUE(Modificado(t));

  // Gaps: with a gap of 15 s, a point 20 s after the last opens a segment; one inserted 5 s after
  // point 1 joins it and its follower.
  EXPECT_EQ(t.Insert_Copy_By_Time(fix(5, kT0 + 60), 15.0), 5);
  EXPECT_FALSE(t.puntos[5].Joined());
  // Cut on purpose, so that the joined bit found on this point later can only come from the
  // insertion.
  t.puntos[2].flags &= ~TPuntVol::kUnido;
  TPuntVol medio = fix(1, kT0 + 15);
  medio.posicion = pos[1];
  // Half pi is east: the fix lies 50 m from point 1, halfway to point 2. Its time is 5 s from both
  // neighbours, below the gap of 15 s. It takes index 2 and the former point 2 becomes 3.
  t.puntos[1].posicion.Move(medio.posicion, 1.5707963, 50.0);
  EXPECT_EQ(t.Insert_Copy_By_Time(medio, 15.0), 2);
  EXPECT_TRUE(t.puntos[2].Joined());
  EXPECT_TRUE(t.puntos[3].Joined());
  EXPECT_EQ(t.puntos[6].color_punto, 0u) << "no colouring field: no colour of its own";

  // The foreign signature goes with a recorded point.
  t.linea_firma = "AXXX";
  // Turns the own signature into a foreign one by hand before the next fix is recorded.
  t.firma_propia = false;
  t.Insert_Copy_By_Time(fix(5, kT0 + 70), 0.0);
  EXPECT_EQ(t.Tipo_Firma(), 0);
}

// Merge_Same_Time fills in what the last point lacks from a fix with the same time; the second
// half adds points directly and watches the altitude range.
TEST_F(Edicion, MergeSameTimeAndAddingPoints) {
  std::vector<TPuntoCoord> pos = Recta(origen_, 3, 100.0);
  TVolGPS t;
  TPuntVol f;
  f.tiempo = kT0;
  EXPECT_FALSE(t.Merge_Same_Time(f)) << "an empty track";
  // A reference to the point in the track, so the result of each merge can be read directly. No
  // point is added to t after this, so it stays usable.
  TPuntVol& u = Agrega(t, pos[0], kT0, 0.0f);
  // A count of 0 satellites and an altitude of 0 count as missing, so the merge may fill them.
  u.satelites = 0;
  f.tiempo = 0.5;
  EXPECT_FALSE(t.Merge_Same_Time(f)) << "a fix without time";

  // A difference of 0.4 ms still counts as the same time.
  f.tiempo = kT0 + 0.0004;
  f.rumbo = 45;
  f.satelites = 7;
  f.posicion.altitud = 350.0f;
  EXPECT_TRUE(t.Merge_Same_Time(f));
  EXPECT_EQ(u.rumbo, 45);
  EXPECT_EQ(u.satelites, 7);
  EXPECT_EQ(u.posicion.altitud, 350.0f);
  f.rumbo = 10;
  f.satelites = 3;
  f.posicion.altitud = 500.0f;
  t.TeGuarde();
  EXPECT_TRUE(t.Merge_Same_Time(f));
  EXPECT_FALSE(Modificado(t)) << "nothing was taken";
  EXPECT_EQ(u.rumbo, 45) << "what the point has stays";
  EXPECT_EQ(u.satelites, 7);
  EXPECT_EQ(u.posicion.altitud, 350.0f);
  // Missing again, so that the later fix has an altitude to lend even though it is not merged.
  u.posicion.altitud = 0.0f;
  f.tiempo = kT0 + 1;
  f.posicion.altitud = 20.0f;
  EXPECT_FALSE(t.Merge_Same_Time(f)) << "a later fix is added";
  EXPECT_EQ(u.posicion.altitud, 20.0f) << "but lends its altitude to a last point without one";

  TVolGPS a;
  a.Mark_Own_Signature();
  TPuntVol p;
  p.posicion = pos[1];
  p.posicion.altitud = 50.0f;
  // An index of -1 appends. The altitude range is updated at once, without a recalculation.
  EXPECT_EQ(a.Add_Copy(p, -1, true), 0);
  EXPECT_EQ(a.altitud_maxima, 50.0f);
  EXPECT_EQ(a.altitud_minima, 50.0f);
  p.posicion.altitud = 0.5f;
  EXPECT_EQ(a.Add_Copy(p, 0, true), 0);
  EXPECT_EQ(a.altitud_minima, 50.0f) << "an altitude of 1 m or less lowers nothing";
  p.posicion.altitud = 80.0f;
  // The point is handed over as a pointer and not deleted here, unlike Add_Copy, which is given a
  // point that is used again afterwards.
  a.Append_Point_Projected(new TPuntVol(p), true);
  EXPECT_EQ(a.puntos.Count(), 3);
  EXPECT_EQ(a.Tipo_Firma(), 0) << "appending drops the signature";
  EXPECT_FALSE(a.recalcular);
  EXPECT_EQ(a.altitud_maxima, 80.0f);
}

}  // namespace

namespace {

// Colours points by a field, which takes both a chosen field and a scale; with either one lacking
// the points keep 0.
TEST_F(Edicion, ColourByFieldNeedsAFieldAndAScale) {
  TintConfig colorear{-1};
  TAjustesTracks a;
  a.colorear = &colorear;
  Bind_Track_Settings(&a);
  TVolGPS t;
  Llena(t, 5, 10.0);
  t.color = TColorIG(0x123456);
  TColorVariableParams escala;
  t.Colour_By_Field(0);
  EXPECT_EQ(t.puntos[4].color_punto, 0u) << "no field";
  colorear = 6;
  t.Colour_By_Field(0);
  EXPECT_EQ(t.puntos[4].color_punto, 0u) << "no scale";
  t.escala_color = &escala;
  // The argument limits the work to the last two points. Each takes its colour from the altitude
  // one point earlier: point 4 from 103 m, point 3 from 102 m.
  t.Colour_By_Field(2);
  // The scale's colour of the previous point's altitude, on the last two.
  EXPECT_EQ(t.puntos[4].color_punto, escala.Get_Color(t.puntos[3].posicion.altitud).color);
  EXPECT_EQ(t.puntos[3].color_punto, escala.Get_Color(t.puntos[2].posicion.altitud).color);
  EXPECT_EQ(t.puntos[2].color_punto, 0u);
  // The scale is declared after the track and so destroyed before it; the pointer is cleared so
  // the track never holds a dead one. The settings are unbound next, as they point at a local too.
  t.escala_color = nullptr;
  Bind_Track_Settings(nullptr);
}

}  // namespace

namespace {

// A parent that lets its children go, as a document does.
class PadrePrueba : public TElementoGPS {
 public:
  PadrePrueba() : TElementoGPS(TipoObj_Generico, nullptr) {}
  bool Saca_Hijo(TElementoGPS&) override {
    // Counts the request and agrees without deleting anything, so a test can tell whether a child
    // was asked to leave.
    ++sacados;
    return true;
  }
  int sacados = 0;
};

// Covers what the track lets be dragged or dropped, then moving a point, moving its attachments
// and deleting a point.
TEST_F(Edicion, MovingDeletingAndDropping) {
  TVolGPS t;
  Llena(t, 5, 100.0, 1);
  EXPECT_EQ(t.Dragable(2, 0), 2);
  EXPECT_EQ(t.Dragable(3, 0), 0);
  TBaliza w;
  TBalizas f;
  TVolGPS otro;
  TContenedor c(nullptr);
  EXPECT_TRUE(t.Aceptas_Drag(w, true));
  EXPECT_TRUE(t.Aceptas_Drag(f, true));
  EXPECT_TRUE(t.Aceptas_Drag(otro, true));
  EXPECT_FALSE(t.Aceptas_Drag(w, false));
  EXPECT_FALSE(t.Aceptas_Drag(c, true));
  // A read-only track neither gives nor takes, even for the cases accepted just above.
  t.flags |= TElementoGPS::kFlagSoloLectura;
  EXPECT_EQ(t.Dragable(2, 0), 0);
  EXPECT_FALSE(t.Aceptas_Drag(w, true));
  t.flags &= ~TElementoGPS::kFlagSoloLectura;

  // Moving a point.
  TPuntoCoord nueva;
  t.puntos[2].posicion.Move(nueva, 0.0, 40.0);
  nueva.altitud = 321.0f;
  t.TeGuarde();
  t.Desplaza_a(nueva, 2);
  EXPECT_TRUE(t.puntos[2].posicion.Same_Position(nueva));
  EXPECT_EQ(t.puntos[2].posicion.altitud, 321.0f);
  EXPECT_TRUE(Modificado(t));
  EXPECT_EQ(t.Tipo_Firma(), 1);
  // The extent already covers the new position, although the test asked for no recalculation.
  EXPECT_TRUE(t.extension_track.Contains(nueva));

  // Attachments dragged within 10 m of another point move onto it; the point stays.
  t.puntos[1].Create_Attachments(&t);
  // Kept to show that the same container moves to the other point, not a copy of it.
  TContenedor* adjuntos = t.puntos[1].adjuntos;
  TPuntoCoord cerca;
  // 5 m from point 3, so within reach. Dragging a point with attachments moves them and leaves the
  // point where it was.
  t.puntos[3].posicion.Move(cerca, 0.0, 5.0);
  TPuntoCoord const antes = t.puntos[1].posicion;
  t.Desplaza_a(cerca, 1);
  EXPECT_TRUE(t.puntos[1].posicion.Same_Position(antes));
  EXPECT_EQ(t.puntos[1].adjuntos, nullptr);
  EXPECT_EQ(t.puntos[3].adjuntos, adjuntos);

  EXPECT_FALSE(t.Elimina_SubObjeto(9));
  EXPECT_TRUE(t.Elimina_SubObjeto(0));
  EXPECT_EQ(t.puntos.Count(), 4);
  // The former point 1 is now the first.
  EXPECT_TRUE(t.puntos[0].posicion.Same_Position(antes));
}

TEST_F(Edicion, WaypointsDroppedOnTheTrack) {
  TVolGPS t;
  Llena(t, 5, 100.0, 2);
  DString error;
  // Makes a waypoint on the heap, the given number of metres north of point 2. Once the track
  // accepts it the test no longer deletes it; a refused one stays with its owner.
  auto baliza = [&](TElementoGPS* padre, double metros, char const* nombre) {
    auto* b = new TBaliza(padre);
    t.puntos[2].posicion.Move(b->posicion, 0.0, metros);
    b->nom = nombre;
    return b;
  };
  // Radius 0: the reach is 400 m.
  TBaliza* lejos = baliza(nullptr, 500.0, "far");
  t.TeGuarde();
  EXPECT_FALSE(t.Inserta_Hijo(*lejos, PosInsertaHijo_Drop, error));
  EXPECT_FALSE(Modificado(t));
  EXPECT_EQ(t.Tipo_Firma(), 2);
  // Refused at 500 m, so it still belongs to the test.
  delete lejos;

  TBalizas lista;
  TBaliza* cerca = baliza(&lista, 300.0, "near");
  lista.Insert_Waypoint(cerca, -1, false);
  // Clears the list's mark, so the one seen below comes from the waypoint being taken out.
  lista.TeGuarde();
  EXPECT_TRUE(t.Inserta_Hijo(*cerca, PosInsertaHijo_Drop, error));
  EXPECT_EQ(lista.Numero(), 0) << "taken out of its list before it went";
  EXPECT_TRUE(lista.Modificado());
  ASSERT_NE(t.puntos[2].adjuntos, nullptr);
  EXPECT_TRUE(Modificado(t));
  EXPECT_EQ(t.Tipo_Firma(), 0) << "the foreign signature goes";

  // A file with two near waypoints and one far one keeps the far one and stays.
  PadrePrueba documento;
  auto* fichero = new TBalizas(&documento);
  // 50 m and 100 m are within the reach of 400 m, 2000 m is not, so only "b" should remain in the
  // file.
  fichero->Insert_Waypoint(baliza(fichero, 50.0, "a"), -1, false);
  fichero->Insert_Waypoint(baliza(fichero, 2000.0, "b"), -1, false);
  fichero->Insert_Waypoint(baliza(fichero, 100.0, "c"), -1, false);
  EXPECT_TRUE(t.Inserta_Hijo(*fichero, PosInsertaHijo_Drop, error));
  EXPECT_EQ(documento.sacados, 0);
  ASSERT_EQ(fichero->Numero(), 1);
  EXPECT_STREQ(fichero->Waypoint(0).nom.c_str(), "b");
  EXPECT_TRUE(fichero->Modificado());
  // Its last waypoint near the track: the file goes through its parent.
  fichero->Waypoint(0).posicion = t.puntos[4].posicion;
  EXPECT_TRUE(t.Inserta_Hijo(*fichero, PosInsertaHijo_Drop, error));
  EXPECT_EQ(documento.sacados, 1);
  // A file without a parent is left to its owner, emptied.
  TBalizas suelto;
  suelto.Insert_Waypoint(baliza(&suelto, 10.0, "d"), -1, false);
  EXPECT_TRUE(t.Inserta_Hijo(suelto, PosInsertaHijo_Drop, error));
  EXPECT_EQ(suelto.Numero(), 0);
  EXPECT_FALSE(t.Inserta_Hijo(t, PosInsertaHijo_Drop, error)) << "a track is not taken";
}

}  // namespace

namespace {

// Clicking inserts a point after the one whose index is passed in, and the same variable returns
// the index of the new point.
TEST_F(Edicion, ClickEdit) {
  TVolGPS t;
  DString mensaje("old");
  // An index beyond an empty track is brought back to 0, and the old message is cleared. False
  // does not mean refusal: the point is added.
  int32_t indice = 5;
  TPuntoCoord p = Punto(1.5, 42.5, 300.0f);
  EXPECT_FALSE(t.Click_Edit(p, indice, mensaje)) << "the first point follows none";
  EXPECT_EQ(indice, 0);
  EXPECT_TRUE(mensaje.IsEmpty());
  ASSERT_EQ(t.puntos.Count(), 1);
  EXPECT_EQ(t.puntos[0].posicion.altitud, 300.0f);
  EXPECT_TRUE(Modificado(t));
  TPuntoCoord q = Punto(1.51, 42.5, 310.0f);
  EXPECT_TRUE(t.Click_Edit(q, indice, mensaje));
  EXPECT_EQ(indice, 1);
  TPuntoCoord m = Punto(1.505, 42.5, 305.0f);
  // Inserting after point 0 puts the new one at index 1 and pushes the former point 1 to 2.
  indice = 0;
  EXPECT_TRUE(t.Click_Edit(m, indice, mensaje)) << "inserted between the two";
  EXPECT_EQ(indice, 1);
  ASSERT_EQ(t.puntos.Count(), 3);
  EXPECT_TRUE(t.puntos[1].posicion.Same_Position(m));
  indice = 3;
  EXPECT_FALSE(t.Click_Edit(q, indice, mensaje)) << "the index given was the point count";
  EXPECT_EQ(t.puntos.Count(), 4);
  EXPECT_FALSE(t.recalcular);
  // Through the element slot, as the viewer calls it: the time carries the index in and out.
  TElementoGPS& elemento = t;
  TTemps64_UTC como_tiempo;
  como_tiempo.segundos = 0;
  TPuntoCoord r = Punto(1.502, 42.5, 302.0f);
  EXPECT_TRUE(elemento.Click_Edit(r, como_tiempo, nullptr, mensaje, 0));
  EXPECT_EQ(como_tiempo.segundos, 1);
  ASSERT_EQ(t.puntos.Count(), 5);
  EXPECT_TRUE(t.puntos[1].posicion.Same_Position(r));
  // Far above both the point count and the int32_t range. The point goes to the end at index 5 and
  // the answer is true, unlike the call above whose index equalled the count.
  como_tiempo.segundos = 1e12;
  EXPECT_TRUE(elemento.Click_Edit(r, como_tiempo, nullptr, mensaje, 0)) << "beyond the points: appended";
  EXPECT_EQ(como_tiempo.segundos, 5);
  EXPECT_EQ(t.puntos.Count(), 6);
}

}  // namespace
