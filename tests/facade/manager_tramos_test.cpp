/*
 * Tests the shared property page of a track, which Get_Shared binds to a track and a point index.
 * With true as its third argument the page shows the segment record in force at that point; with
 * false it shows the point's icon, text, position and attachments. Reads, edits and sub-pages are
 * addressed by field number, and each edit is checked in the track itself. The pages are shared
 * between tests, so each test ends by detaching them from the fixture's track.
 */
#include "engine/facade/manager_tramos.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/var_config.h"
#include "engine/elements/cache_bmp.h"
#include "engine/elements/campos.h"
#include "engine/elements/contenedor.h"
#include "engine/facade/contenedor_manager.h"
#include "engine/facade/coords_manager.h"
#include "engine/geo/ajustes_coordenadas.h"
#include "engine/geo/lista_proyecciones.h"
#include "engine/tracks/vol_gps.h"
#include "tests/support/datums_programa.h"

namespace {

// Five points; point 1 opens a segment record, point 2 carries an icon with its text.
class ManagerTramos : public ::testing::Test {
 protected:
  void SetUp() override {
    // Datums and projections are loaded before any position is set or shown, and the two display
    // settings are fixed so the results do not depend on an earlier test.
    quorv_test::Carga_Datums_Del_Programa();
    DString error;
    ASSERT_TRUE(Proyecciones_Engine().Load(error)) << error.c_str();
    *Coord_Settings().datum_display = 0;
    *Coord_Settings().sistema = 1;
    // Longitudes run from 2.000 to 2.004 at latitude 41, ten seconds apart, so each point can be
    // told from its neighbours.
    for (int k = 0; k < 5; ++k) {
      TPuntVol& p = track.puntos.New_Item();
      p.posicion.Set_Grados(TPuntoGrados(2.0 + 0.001 * k, 41.0, 100.0f + k));
      p.tiempo = 1714558830.0 + 10.0 * k;
    }
    TPuntVol& inicio = *track.Point(1);
    inicio.tramo = new TDatosTramoTrack;
    inicio.tramo->color = 0x00FF8000;
    inicio.tramo->ancho = 3;
    inicio.tramo->nombre = "Leg two";
    ASSERT_TRUE(track.Point(2)->Set_Icon("flag.bmp", "summit", &track));
    // Comes last so that the edits made here do not count: the tests expect Modificado to be false
    // until they change something.
    track.TeGuarde();
  }
  void TearDown() override {
    // The track is a member of the fixture and dies after this, while the shared pages live on, so
    // they must let go of it first.
    TManagerTramos::Olvida(&track);
    TCoordsManager::Delete_Shared();
  }

  static std::vector<TEnumCampo> Campos(TManagerTramos& p) {
    TCampos campos;
    p.Obten_Campos_Props(campos);
    std::vector<TEnumCampo> v;
    // The order is kept, so the tests check the sequence of the fields as well as their presence.
    for (int32_t i = 0; i < campos.Count(); ++i) v.push_back(campos[i].campo);
    return v;
  }
  static bool Lee(TManagerTramos& p, TEnumCampo campo, TValCampo& v) {
    return p.Retorna_Val_Campo_Global(campo, v, false, false);
  }
  static bool Escribe(TManagerTramos& p, TEnumCampo campo, double numero, char const* texto) {
    // The value carries a number and a text together; edits of names, icons and texts pass 0 as
    // the number.
    TValCampo v(numero, texto, nullptr);
    DString error;
    return p.Modifica_Campo_Global2(campo, v, error);
  }

  TVolGPS track;
};

TEST_F(ManagerTramos, SectionModeMovesBackToTheSegmentRecordAndEditsIt) {
  // Asked at point 3, the page shows the record of point 1, the last at or before it.
  TManagerTramos& p = TManagerTramos::Get_Shared(&track, 3, true);
  EXPECT_EQ(p.Punto(), 1);
  EXPECT_TRUE(p.PropsGotoParentOk());
  EXPECT_EQ(p.GetPadre(), &track);
  EXPECT_EQ(Campos(p), (std::vector<TEnumCampo>{169, 160, 113}));
  TValCampo v;
  ASSERT_TRUE(Lee(p, 169, v));
  // The colour comes back as a number; a double holds a 32-bit integer exactly, so equality is
  // fine here.
  EXPECT_EQ(v.AsDouble(), static_cast<double>(0x00FF8000));
  ASSERT_TRUE(Lee(p, 160, v));
  EXPECT_STREQ(v.texto.c_str(), "3");
  ASSERT_TRUE(Lee(p, 113, v));
  EXPECT_STREQ(v.texto.c_str(), "Leg two");
  // 331 is the icon field of point mode; section mode refuses both to read it and, below, to write
  // it.
  EXPECT_FALSE(Lee(p, 331, v));

  EXPECT_TRUE(Escribe(p, 113, 0, "Ridge"));
  EXPECT_TRUE(track.Modificado());
  EXPECT_STREQ(track.Point(1)->tramo->nombre.c_str(), "Ridge");
  // An empty width is accepted and stored as 0.
  EXPECT_TRUE(Escribe(p, 160, 0, ""));
  EXPECT_EQ(track.Point(1)->tramo->ancho, 0);
  // A width below 1 is left to the track and not shown.
  EXPECT_EQ(Campos(p), (std::vector<TEnumCampo>{169, 113}));
  // The field has left the list but can still be read, and answers with an empty text.
  ASSERT_TRUE(Lee(p, 160, v));
  EXPECT_TRUE(v.texto.IsEmpty());
  EXPECT_FALSE(Escribe(p, 331, 0, "x.bmp"));
}

TEST_F(ManagerTramos, SectionModeWithoutRecordReadsAndWritesNothing) {
  // Point 0 has no record and none comes before it.
  TManagerTramos& p = TManagerTramos::Get_Shared(&track, 0, true);
  // With no record to move back to, the page stays at the index it was asked for.
  EXPECT_EQ(p.Punto(), 0);
  EXPECT_TRUE(Campos(p).empty());
  TValCampo v;
  for (TEnumCampo c : {169, 160, 113}) {
    EXPECT_FALSE(Lee(p, c, v)) << c;
    EXPECT_FALSE(Escribe(p, c, 1, "a")) << c;
  }
  EXPECT_FALSE(track.Modificado());
}

TEST_F(ManagerTramos, PointModeReadsAndWritesTheIconAndItsText) {
  TManagerTramos& p = TManagerTramos::Get_Shared(&track, 2, false);
  EXPECT_EQ(p.Punto(), 2);
  EXPECT_EQ(Campos(p), (std::vector<TEnumCampo>{331, 97, 24, 34, 35, 717}));
  TValCampo v;
  ASSERT_TRUE(Lee(p, 331, v));
  EXPECT_STREQ(v.texto.c_str(), "flag.bmp");
  ASSERT_TRUE(Lee(p, 97, v));
  EXPECT_STREQ(v.texto.c_str(), "summit");
  // 332 is not among the listed fields, yet reading it succeeds with an empty text.
  ASSERT_TRUE(Lee(p, 332, v));
  EXPECT_TRUE(v.texto.IsEmpty());

  EXPECT_TRUE(Escribe(p, 97, 0, "col"));
  EXPECT_TRUE(track.Modificado());
  // The text is changed before the file, so the checks below also show that a new icon file keeps
  // the text already set: tent.bmp with "col".
  EXPECT_TRUE(Escribe(p, 331, 0, "tent.bmp"));
  TFitxCont* icono = track.Point(2)->adjuntos->Find_File(TFitxCont::kIcono);
  ASSERT_NE(icono, nullptr);
  EXPECT_STREQ(DString(icono->nom).c_str(), "tent.bmp");
  EXPECT_STREQ(icono->descripcion.c_str(), "col");

  // A point without attachments gets one with the icon; its text alone names no file and is refused.
  TManagerTramos& q = TManagerTramos::Get_Shared(&track, 4, false);
  ASSERT_TRUE(Lee(q, 331, v));
  EXPECT_TRUE(v.texto.IsEmpty());
  EXPECT_FALSE(Escribe(q, 97, 0, "camp"));
  // The refused edit must not leave an empty attachment list behind.
  EXPECT_EQ(track.Point(4)->adjuntos, nullptr);
  EXPECT_TRUE(Escribe(q, 331, 0, "camp.bmp"));
  ASSERT_NE(track.Point(4)->adjuntos, nullptr);
  TFitxCont* nuevo = track.Point(4)->adjuntos->Find_File(TFitxCont::kIcono);
  ASSERT_NE(nuevo, nullptr);
  EXPECT_STREQ(DString(nuevo->nom).c_str(), "camp.bmp");
  // The text of point 2 is not carried over to point 4 by the shared page.
  EXPECT_TRUE(nuevo->descripcion.IsEmpty());
}

TEST_F(ManagerTramos, PointModeFieldsEditabilityAndSubPages) {
  TManagerTramos& p = TManagerTramos::Get_Shared(&track, 2, false);
  // magnitud_subpagina is 1 where Magnitud_Campo must be 27. Those are fields 24 and 717, the two
  // that are opened below as elements of their own.
  struct Caso {
    TEnumCampo campo;
    bool editable;
    int32_t magnitud_subpagina;
  };
  for (Caso const& c : {Caso{331, true, 0}, Caso{97, true, 0}, Caso{24, true, 1}, Caso{34, false, 0},
                        Caso{35, false, 0}, Caso{717, true, 1}}) {
    EXPECT_EQ(p.Campo_Global_Editable(c.campo), c.editable) << c.campo;
    EXPECT_EQ(p.Magnitud_Campo(c.campo) == 27, c.magnitud_subpagina == 1) << c.campo;
  }
  // Clears the modified mark again, so the check after the two refused writes measures only those
  // writes.
  track.TeGuarde();
  EXPECT_FALSE(Escribe(p, 34, 1, "1"));
  EXPECT_FALSE(Escribe(p, 35, 1, "1"));
  EXPECT_FALSE(track.Modificado());

  // Other fields are the track's values for the point.
  TValCampo propio, del_track;
  ASSERT_TRUE(Lee(p, 6, propio));
  // The expected text is taken from the track for the same point, so the comparison holds whatever
  // format the field uses.
  ASSERT_TRUE(track.Retorna_Val_Campo_Punto(6, 2, del_track, false, false));
  EXPECT_STREQ(propio.texto.c_str(), del_track.texto.c_str());

  TElementoGPS* posicion = p.Retorna_Val_Campo_Elemento(24);
  ASSERT_NE(posicion, nullptr);
  // The sub-page must be the shared coordinates page on the point's own position, not on a copy of
  // it.
  EXPECT_EQ(posicion, &TCoordsManager::Get_Shared(&track.Point(2)->posicion, &track, true, true));
  EXPECT_EQ(posicion->GetPadre(), &track);
  TValCampo lat;
  ASSERT_TRUE(posicion->Retorna_Val_Campo_Global(2508, lat, false, false));
  EXPECT_NEAR(lat.AsDouble(), 41.0, 1e-6);

  // The attachment page lists the point's own files and a new entry.
  TElementoGPS* adjuntos = p.Retorna_Val_Campo_Elemento(717);
  ASSERT_NE(adjuntos, nullptr);
  TCampos campos;
  adjuntos->Obten_Campos_Props(campos);
  // One entry for flag.bmp and one for adding a new file.
  EXPECT_EQ(campos.Count(), 2);
  TValCampo nombre;
  ASSERT_TRUE(adjuntos->Retorna_Val_Campo_Global(2851, nombre, false, false));
  EXPECT_STREQ(nombre.texto.c_str(), "flag.bmp");

  EXPECT_TRUE(p.Hay_Lista_Campo(331));
  VectorP<TValCampo> iconos(10, 10, true), esperados(10, 10, true);
  EXPECT_TRUE(p.Get_Lista_Campo(nullptr, 331, iconos));
  // Compared with the cache's own list, so the test does not depend on how many icons are
  // installed.
  TCacheBMP::Global().List_CourseTrack_Icons(esperados, true);
  EXPECT_EQ(iconos.Count(), esperados.Count());
}

TEST_F(ManagerTramos, AnIndexPastThePointsAndAGoneTrackAnswerFalse) {
  TValCampo v;
  // The track has five points, so index 9 names none; reading, writing and opening a sub-page must
  // all refuse it.
  TManagerTramos& p = TManagerTramos::Get_Shared(&track, 9, false);
  EXPECT_FALSE(Lee(p, 331, v));
  EXPECT_FALSE(Escribe(p, 97, 0, "x"));
  EXPECT_EQ(p.Retorna_Val_Campo_Elemento(24), nullptr);

  // Made on the heap so that it can be destroyed while the page and its coordinates sub-page still
  // refer to it. Both are fetched beforehand, and both must notice that the track is gone.
  auto* otro = new TVolGPS;
  otro->puntos.New_Item();
  TManagerTramos& q = TManagerTramos::Get_Shared(otro, 0, false);
  TElementoGPS* coords = q.Retorna_Val_Campo_Elemento(24);
  ASSERT_NE(coords, nullptr);
  delete otro;
  EXPECT_FALSE(q.PropsGotoParentOk());
  EXPECT_EQ(q.Track(), nullptr);
  EXPECT_FALSE(Lee(q, 331, v));
  EXPECT_FALSE(Escribe(q, 97, 0, "x"));
  EXPECT_FALSE(coords->PropsGotoParentOk());
}

}  // namespace
