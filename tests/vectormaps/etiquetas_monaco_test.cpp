// The Monaco fixture painted through the vector map painter in plan view: road names, arrows, points
// of interest and tunnel mouths as a user sees them.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/base/string_nom_fitx.h"
#include "engine/graphics/images/dib_ig_y_mask.h"
#include "engine/maps/layers/capa_polilineas.h"
#include "engine/maps/layers/capas_polilineas_main.h"
#include "engine/vectormaps/dib_vect.h"
#include "engine/vectormaps/etiquetas_vect.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "engine/vectormaps/pintor_vect.h"
#include "tests/support/datums_programa.h"
#include "tests/support/image_plugins.h"
#include "tests/support/test_env.h"
#include "tests/vectormaps/etiquetas_vect_test.h"

namespace {

using vect_test::VistaGrabadora;

std::string const kMonaco = std::string(QUORV_FIXTURES_DIR) + "/vectormaps/monaco.vmap";

class EtiquetasMonaco : public ::testing::Test {
 protected:
  void SetUp() override {
    quorv_test::Carga_Datums_Del_Programa();
    std::string const carpeta = quorv_test::TempDir() + "/symbols/internal";
    std::filesystem::create_directories(carpeta);
    for (char const* n : {"tunnel.png", "street_arrow.bmp"})
      std::filesystem::copy_file(std::string(QUORV_DATA_SOURCE_DIR) + "/symbols/internal/" + n, carpeta + "/" + n,
                                 std::filesystem::copy_options::overwrite_existing);
    quorv_test::Copia_PlugIns_Imagen();
    ASSERT_TRUE(quorv_test::Carga_Lista_Global());
    Release_Label_Font();
    DString error;
    ASSERT_TRUE(mapa.Open_Map_File(TStringNomFitx(kMonaco.c_str()), error, nullptr, nullptr, false)) << error.c_str();
    ASSERT_NE(mapa.capas, nullptr);
    // The fixture names no icon file we ship: every point-of-interest layer gets a 9 x 9 magenta icon.
    icono.Dib.Crea(9, -9, 16);
    icono.Dib.SetAllPixels(TColoresIG::F_Magenta());
    VectorP<TCapaPolilineas> pois(10, 10, false);
    mapa.capas->Collect_Layers(pois, false);
    ASSERT_GT(pois.Count(), 0);
    for (int i = 0; i < pois.Count(); ++i) pois[i].estilo_dia.icono = pois[i].estilo_noche.icono = &icono;
  }
  void TearDown() override {
    Draw_Street_Arrows_Setting() = true;
    Draw_Street_Names_Setting() = true;
  }

  // The old town of Monaco-Ville and the port below it at 1.5 pixels per metre.
  void Pinta(VistaGrabadora& dc, double escala = 1.5) {
    dc.dibujos.clear();
    dc.ClearLabels();
    dc.lienzo.Fill(0xFFFF);
    dc.Proyeccion(mapa.proyeccion);
    double const cx = mapa.marco_oeste + 0.45 * (mapa.marco_este - mapa.marco_oeste),
                 cy = mapa.marco_sur + 0.4 * (mapa.marco_norte - mapa.marco_sur);
    dc.Plano(cx, cy, escala);
    mapa.Paint_Levels(dc, 0);
  }
  // What the label font drew, as one text, and how many tunnel mouths were drawn.
  std::string Glifos(VistaGrabadora const& dc, int* bocas = nullptr) {
    std::vector<vect_test::TDibujoAdv> glifos;
    int n = 0;
    for (auto const& d : dc.dibujos) {
      if (Label_Font() != nullptr && d.dib == &Label_Font()->Bitmap())
        glifos.push_back(d);
      else
        ++n;
    }
    if (bocas != nullptr) *bocas = n;
    return glifos.empty() ? std::string() : vect_test::Texto(vect_test::Glifos(*Label_Font(), glifos));
  }
  int Magenta(VistaGrabadora const& dc) const { return dc.lienzo.Cuenta(TColoresIG::F_Magenta().Col16bits_565()); }

  TMapaVectorialFast mapa{nullptr};
  TDibIGyMask icono;
};

TEST_F(EtiquetasMonaco, NamesOfWideRoadsArrowsIconsAndTunnels) {
  VistaGrabadora dc(800, 480);
  Pinta(dc);
  int bocas = 0;
  std::string const texto = Glifos(dc, &bocas);
  EXPECT_GT(texto.size(), 20u) << texto;
  EXPECT_NE(texto.find('>'), std::string::npos) << texto;
  EXPECT_GT(bocas, 0);
  // Points of interest with their icons and names.
  EXPECT_GT(Magenta(dc), 81);
  EXPECT_GT(dc.labels.Count(), 2);

  // Which names belong to roads wide enough at this scale: the painted cells' lines of at least
  // 7 pixels, against the names only narrower roads carry.
  std::set<std::string> anchas, estrechas;
  TLevelVectorialFast& n = mapa.niveles[0];
  for (int fila = 0; fila < n.filas; ++fila) {
    for (int columna = 0; columna < n.columnas; ++columna) {
      TDibVect d;
      ASSERT_TRUE(mapa.Read_Cell(d, n, fila, columna));
      for (int32_t k = 0; k < d.num_features; ++k) {
        TFeatureVect const& f = d.features[k];
        char const* nombre = d.Name(k);
        if (f.Point_Count() < 2 || f.Kind() == kGeomArea || f.capa == nullptr || nombre == nullptr || !*nombre)
          continue;
        int ancho = static_cast<int>(std::floor(f.capa->estilo_dia.ancho) * 1.5);
        ancho = std::max(ancho, f.capa->estilo_dia.ancho_pluma);
        (ancho >= 7 ? anchas : estrechas).insert(nombre);
      }
    }
  }
  ASSERT_FALSE(anchas.empty());
  ASSERT_FALSE(estrechas.empty());
  int escritas = 0, narrow_checked = 0;
  for (std::string const& s : anchas) escritas += texto.find(s) != std::string::npos;
  EXPECT_GT(escritas, 0) << texto;
  for (std::string const& s : estrechas) {
    if (anchas.count(s) != 0 || s.size() < 6) continue;
    bool parte = false;
    for (std::string const& a : anchas) parte = parte || a.find(s) != std::string::npos;
    if (parte) continue;
    ++narrow_checked;
    EXPECT_EQ(texto.find(s), std::string::npos) << s << " is a narrow road's name";
  }
  EXPECT_GT(narrow_checked, 0);

  // While the view is being moved the cached cells are painted without names.
  dc.gesture = 1;
  Pinta(dc);
  dc.gesture = 0;
  EXPECT_EQ(Glifos(dc), "");
  EXPECT_GT(Magenta(dc), 81);

  // Areas only: the single pass draws no line and so no name.
  dc.vector_paint_mode = 1;
  Pinta(dc);
  dc.vector_paint_mode = 0;
  EXPECT_EQ(Glifos(dc), "");

  // At a scale where no road is 7 pixels wide nothing is written.
  Pinta(dc, 0.4);
  EXPECT_EQ(Glifos(dc), "");

  // Names off: only arrows. Both off: nothing.
  Draw_Street_Names_Setting() = false;
  Pinta(dc);
  std::string const flechas = Glifos(dc);
  EXPECT_FALSE(flechas.empty());
  EXPECT_EQ(flechas.find_first_not_of("<>"), std::string::npos) << flechas;
  Draw_Street_Arrows_Setting() = false;
  Pinta(dc);
  EXPECT_EQ(Glifos(dc), "");
  EXPECT_GT(Magenta(dc), 81);
}

}  // namespace
