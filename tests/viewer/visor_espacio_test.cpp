// The workspace of the viewer read back: what was loaded and the area shown are written to a job file,
// the document is cleared, and opening the job file brings the same files and the same view.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/base/string_nom_fitx.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/session_profile.h"
#include "engine/maps/mapa.h"
#include "engine/tracks/punt_vol.h"
#include "engine/tracks/vol_gps.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "tests/maps/mapa_fixture.h"
#include "tests/support/nombre_fitx.h"

namespace {

uint32_t Verde(int, int) { return 0x40a040; }

class Espacio : public mapa_test::MapaTest {
 protected:
  void SetUp() override {
    mapa_test::MapaTest::SetUp();
    documento = new TDatos_QuorvGPS_Pocket(&visor.elemento);
    visor.Bind_Document(documento);
    documento->visor = &visor;
    visor.idc.view_width = 400.0f;
    visor.idc.view_height = 300.0f;
    visor.idc.map_rect_set = true;
    visor.idc.map_rectangle = TRectIG{0, 0, 400, 300};
    TConfig::Global().Cargar_Ultimos_Objetos = false;
  }
  void TearDown() override {
    delete documento;
    documento = nullptr;
    TConfig::Global().Cargar_Ultimos_Objetos = true;
    mapa_test::MapaTest::TearDown();
  }
  // A track of a few points inside the map, saved to its own file.
  void Track_Guardado(char const* nombre) {
    auto* t = new TVolGPS(&documento->tracks);
    for (int i = 0; i < 4; ++i) {
      auto* p = new TPuntVol();
      p->posicion.Set_Grados(TPuntoGrados(1.7870 + i * 0.0005, 42.4420 + i * 0.0003));
      t->Add_Point(p, -1, true);
    }
    t->nom = quorv_test::Nombre(dir + "/" + nombre);
    DString error;
    ASSERT_TRUE(t->Guarda_TRK(error, nullptr)) << error.c_str();
    t->flags &= ~TElementoGPS::kFlagVacio;
    ASSERT_TRUE(documento->Add_Element(t));
    t->TeGuarde();
  }
  std::string Mapa_Cargado() {
    VectorP<TMapa>& mapas = documento->maps.Loaded_Maps;
    std::string r;
    for (int32_t i = mapas.Base(); i < mapas.Base() + mapas.Count(); ++i) {
      if (mapas.Exists(i) && !mapas[i].Es_Vacio()) r += mapas[i].nom.c_str();
    }
    return r;
  }

  TVisor_QuorvGPSPocket visor;
  TDatos_QuorvGPS_Pocket* documento = nullptr;
};

TEST_F(Espacio, AWorkspaceSavedIsOpenedAgainWithItsFilesAndItsView) {
  Escribe("fondo.bmp", mapa_test::Bmp(40, 40, Verde));
  std::string const mapa = quorv_test::Nombre(Escribe("fondo.map", mapa_test::Ozi_Utm((dir + "/fondo.bmp").c_str(), 40,
                                                                                     40, 400000.0, 4700000.0, 10.0)))
                               .c_str();
  ASSERT_NE(visor.Abre_Archivo(DString(mapa.c_str()), true, nullptr, "/nothread"), nullptr);
  Track_Guardado("paseo.trk");
  std::string const track = quorv_test::Nombre(dir + "/paseo.trk").c_str();
  // A corner of the map, not the view a fit to the loaded files would give.
  TPuntoCoord sw, ne;
  sw.Set_Grados(TPuntoGrados(1.7860, 42.4410));
  ne.Set_Grados(TPuntoGrados(1.7880, 42.4425));
  visor.Zoom_To_Rect(TRectCoord(sw, ne), 0, false);
  TRectCoord antes;
  ASSERT_TRUE(visor.Visible_Area(1.0, antes));
  ASSERT_LT(antes.Width_Metres(), 300.0);

  TStringNomFitx const trabajo = quorv_test::Nombre(dir + "/trabajo.qjt");
  DString error;
  ASSERT_TRUE(visor.Save_Workspace(trabajo, error)) << error.c_str();
  // The file holds what the viewer showed.
  TSessionProfile leido;
  ASSERT_TRUE(leido.Load(trabajo, error)) << error.c_str();
  ASSERT_EQ(leido.mapas.Count(), 1);
  EXPECT_EQ(std::string(leido.mapas[leido.mapas.Base()].nombre.c_str()), mapa);
  ASSERT_EQ(leido.tracks.Count(), 1);
  // The track's writer chose the case of its extension; names compare without case.
  EXPECT_TRUE(leido.tracks[leido.tracks.Base()] == TStringNomFitx(track.c_str()))
      << leido.tracks[leido.tracks.Base()].c_str();
  EXPECT_TRUE(leido.vista_valida);

  visor.Clear_All(false);
  ASSERT_TRUE(documento->Nothing_Loaded());
  ASSERT_TRUE(visor.Load_Job(trabajo, true, nullptr, false));
  EXPECT_EQ(Mapa_Cargado(), mapa);
  ASSERT_EQ(documento->tracks.Count(), 1);
  TStringNomFitx const& abierto = documento->tracks.hijos[documento->tracks.hijos.Base()].nom;
  EXPECT_TRUE(abierto == TStringNomFitx(track.c_str())) << abierto.c_str();
  TRectCoord despues;
  ASSERT_TRUE(visor.Visible_Area(1.0, despues));
  // The same area within a pixel of the 400 x 300 view.
  double const pixel = antes.Width_Metres() / 400.0;
  for (auto [a, b] : {std::pair{antes.esquina1, despues.esquina1}, std::pair{antes.esquina2, despues.esquina2}}) {
    TPuntoCoord pa, pb;
    ASSERT_TRUE(a.Get_Coord(pa));
    ASSERT_TRUE(b.Get_Coord(pb));
    EXPECT_LT(pa.Distance(pb, 1), 1.5 * pixel + 1.0);
  }
}

// A job file that cannot be read tells why and opens nothing.
TEST_F(Espacio, ADamagedWorkspaceOpensNothing) {
  std::string const roto = Escribe("roto.qjt", "VOID\r\n4\r\nuno.trk\r\n");
  ASSERT_FALSE(visor.Load_Job(quorv_test::Nombre(roto), false, nullptr, false));
  EXPECT_TRUE(documento->Nothing_Loaded());
}

}  // namespace
