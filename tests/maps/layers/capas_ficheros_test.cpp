/*
 * Reads small layer files as text into a TCapasPolilineasMain and checks the layers, sub-layers,
 * styles and icons that come out. Tests on stored fixtures go through Lee_Qlay, which binds a
 * language, opens the file and calls Read_Text; the icon and deep nesting tests write their own
 * file into a temporary folder and call Read_Text themselves. The language is engine state rather
 * than an argument of the reader, so it has to be bound before the file is read.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/base/fichero_zkv.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/base/var_config.h"
#include "engine/maps/layers/capa_polilineas.h"
#include "engine/maps/layers/capas_polilineas.h"
#include "engine/maps/layers/capas_polilineas_main.h"
#include "platform/file_system.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::Nombre;

std::string Fixture(char const* nombre) { return std::string(QUORV_FIXTURES_DIR) + "/layers/" + nombre; }

// Reads a ".qlay" fixture into a main set with the engine's language set to `idioma`.
void Lee_Qlay(char const* fixture, TCapasPolilineasMain& set, int idioma = 0, char const* carpeta = "") {
  TintConfig configurado(idioma);
  // The tests look at nom after the settings are unbound again, so the variant of a name has to be
  // picked while Read_Text runs.
  Bind_Idioma_Settings(&configurado, nullptr);
  TFicheroZKV f;
  // A failed ASSERT returns from this helper, not from the calling test. It also needs a void
  // function, hence the set filled through a reference.
  ASSERT_TRUE(f.Abre(Nombre(Fixture(fixture)), FZKV_READ | FZKV_TEXT)) << fixture;
  EXPECT_TRUE(set.Read_Text(f, carpeta));
  Bind_Idioma_Settings(nullptr, nullptr);
}

TEST(CapasQlayTest, LayerLinesByTheirFieldCount) {
  TCapasPolilineasMain set;
  Lee_Qlay("campos.qlay", set);
  ASSERT_EQ(set.capas.Count(), 6);
  TCapaPolilineas& roads = set.capas[0];
  EXPECT_EQ(roads.id, 3000);
  EXPECT_EQ(roads.nom, "Roads");
  EXPECT_EQ(roads.estilo_dia.color_pluma, 0xFFFFFFFFu);
  EXPECT_EQ(set.capas[1].id, 9000);  // an empty id keeps the default
  // Commas separate the fields, yet one inside the name is kept as part of it.
  EXPECT_EQ(set.capas[2].nom, "A,B");
  // Seven fields: only id and name, the layer stays visible with default styles.
  TCapaPolilineas& siete = set.capas[3];
  EXPECT_EQ(siete.id, 5);
  EXPECT_NE(siete.flags & TElementoGPS::kFlagVisible, 0u);
  EXPECT_EQ(siete.estilo_dia.color_pluma, 0xFFFFFFFFu);
  EXPECT_EQ(siete.escala_maxima, 0.0f);
  // What follows a ";" is a comment.
  EXPECT_EQ(set.capas[4].nom, "Comment");
  EXPECT_EQ(set.capas[4].estilo_dia.color_pluma, 0xFFFFFFFFu);
  EXPECT_EQ(set.capas[5].id, 7);
}

TEST(CapasQlayTest, LanguagesPickTheVariantOfTheName) {
  struct Caso {
    int idioma;
    char const* nombre;
  } const casos[] = {{1, "Carretera"}, {2, "Road"}, {0, "Road"}};
  // Language 1 takes the second variant, Carretera; 2 and 0 both end on the first, Road. The
  // source text with both variants is kept in each case.
  for (Caso const& c : casos) {
    TCapasPolilineasMain set;
    Lee_Qlay("idiomas.qlay", set, c.idioma);
    ASSERT_EQ(set.capas.Count(), 2);
    EXPECT_EQ(set.capas[0].nom, c.nombre) << c.idioma;
    EXPECT_EQ(set.capas[0].nombre_fuente, "Road|Carretera");
    EXPECT_EQ(set.seleccion.lista, "EN,ES");
    // The last line, without a line end, is read too.
    EXPECT_EQ(set.capas[1].nom, "Last");
  }
}

TEST(CapasQlayTest, NestedSectionsAndASecondSectionReplacingTheFirst) {
  TCapasPolilineasMain set;
  Lee_Qlay("anidadas.qlay", set);
  ASSERT_EQ(set.capas.Count(), 1);
  ASSERT_NE(set.capas[0].subcapas, nullptr);
  ASSERT_EQ(set.capas[0].subcapas->capas.Count(), 1);
  EXPECT_EQ(set.capas[0].subcapas->capas[0].id, 2);
  EXPECT_EQ(set.capas[0].subcapas->capas[0].Parent_Layer(), &set.capas[0]);

  TCapasPolilineasMain otro;
  Lee_Qlay("reemplazo.qlay", otro);
  ASSERT_EQ(otro.capas.Count(), 1);
  ASSERT_NE(otro.capas[0].subcapas, nullptr);
  ASSERT_EQ(otro.capas[0].subcapas->capas.Count(), 2);
  EXPECT_EQ(otro.capas[0].subcapas->capas[0].id, 3);
  // The search goes into sub-layers too, so null means that id 2 is nowhere in the set, not merely
  // moved.
  EXPECT_EQ(otro.Find_Layer_By_Id(2), nullptr);
}

TEST(CapasQlayTest, AllTwentyFourFieldsAndTheStyleSection) {
  TCapasPolilineasMain set;
  Lee_Qlay("completa.qlay", set);
  ASSERT_EQ(set.capas.Count(), 1);
  TCapaPolilineas& c = set.capas[0];
  // The first "PoiImages" fills the empty folder; the second does not replace it.
  EXPECT_EQ(set.carpeta_iconos, "symbols");
  EXPECT_EQ(c.id, 10);
  // 255, 65280 and, for the night pen, 16711680 are 0x0000FF, 0x00FF00 and 0xFF0000: a different
  // byte is set in each, so swapped colour bytes would show.
  EXPECT_EQ(c.estilo_dia.color_pluma, 255u);
  EXPECT_EQ(c.estilo_dia.color_brocha, 65280u);
  EXPECT_FLOAT_EQ(c.escala_maxima, 5000);
  EXPECT_EQ(c.estilo_dia.alfa, 127);  // typed fractions are truncated
  EXPECT_EQ(c.estilo_dia.estilo_brocha, 2);
  EXPECT_EQ(c.estilo_dia.ancho_pluma, 3);
  EXPECT_FLOAT_EQ(c.estilo_dia.ancho, 0.25f);
  EXPECT_FLOAT_EQ(c.escala_minima, 10);
  EXPECT_EQ(c.estilo_dia.estilo_linea, 1);
  EXPECT_EQ(c.clase_ruta, 2);
  EXPECT_FLOAT_EQ(c.valor_float, 1.5f);
  EXPECT_EQ(c.tipo_global, 77);
  EXPECT_EQ(c.valor_dibujo, 0);
  EXPECT_EQ(c.cuenta_items, 42);
  EXPECT_EQ(c.subcapas_visibles, 0);
  EXPECT_EQ(c.par_codigo[0], 1);
  EXPECT_EQ(c.par_codigo[1], -1);
  EXPECT_EQ(c.opciones_relleno, 5);
  EXPECT_FLOAT_EQ(c.segundo_valor_float, 12.5f);
  EXPECT_EQ(c.estilo_noche.color_pluma, 16711680u);
  EXPECT_EQ(c.estilo_noche.color_brocha, 255u);
  EXPECT_EQ(c.estilo_noche.estilo_brocha, 2);
  EXPECT_EQ(c.hay_minimo, 1);
  EXPECT_EQ(c.hay_maximo, 1);
}

TEST(CapasQlayTest, MapFolderWinsAndAByteOrderMarkAndWideIds) {
  TCapasPolilineasMain set;
  Lee_Qlay("completa.qlay", set, 0, "mapicons");
  // The same fixture gave "symbols" when the caller passed no folder; a folder from the caller
  // comes first.
  EXPECT_EQ(set.carpeta_iconos, "mapicons");
  TCapasPolilineasMain bom;
  Lee_Qlay("bom.qlay", bom);
  ASSERT_EQ(bom.capas.Count(), 1);
  EXPECT_EQ(bom.capas[0].id, 20000);
  // Read as UTF-8 into the program's code page.
  EXPECT_STREQ(bom.capas[0].nom.c_str(), "Caf\xe9");
  // Kept by the reader, refused by the fast vector map's range.
  EXPECT_FALSE(bom.All_Ids_In_Range(0, 16383));
  // The upper bound belongs to the range: the layer's id, 20000, equals it.
  EXPECT_TRUE(bom.All_Ids_In_Range(0, 20000));
}

// Icons come through the symbol cache: from the set's folder for a ".qlay" icon column, and by file
// name for an edit of the icon field.
TEST(CapasQlayTest, IconsLoadThroughTheSymbolCache) {
  ASSERT_EQ(access("/usr/bin/convert", X_OK), 0) << "/usr/bin/convert (imagemagick) is needed";
  std::string const carpeta = quorv_test::NewTempSubdir("iconos");
  ASSERT_EQ(quorv_test::RunCommand("/usr/bin/convert -size 8x8 xc:red 'BMP3:" + carpeta + "/flag.bmp'"), 0);
  std::string const qlay = carpeta + "/iconos.qlay";
  // The icon is the twelfth field. The blanks around "flag.bmp" are there on purpose: the file
  // must still be found in the folder handed to Read_Text.
  ASSERT_TRUE(quorv_test::WriteFileBytes(qlay, "L=1,Camp,0,0,1,0,1,0,1,0,0, flag.bmp \n"));
  TCapasPolilineasMain set;
  TFicheroZKV f;
  ASSERT_TRUE(f.Abre(Nombre(qlay), FZKV_READ | FZKV_TEXT));
  ASSERT_TRUE(set.Read_Text(f, Nombre(carpeta).c_str()));
  ASSERT_EQ(set.capas.Count(), 1);
  TCapaPolilineas& c = set.capas[0];
  ASSERT_NE(c.estilo_dia.icono, nullptr);
  EXPECT_EQ(c.estilo_noche.icono, c.estilo_dia.icono);
  TValCampo v;
  ASSERT_TRUE(c.Retorna_Val_Campo_Global(2319, v, true, false));
  EXPECT_EQ(v.texto, "flag");
  int32_t indice = 0;
  TStringNomFitx fitx;
  // Index -1 goes with an icon of the layer's own; a layer without one returns null and still sets
  // the index, to 6.
  EXPECT_EQ(c.GetIcon(indice, fitx), c.estilo_dia.icono);
  EXPECT_EQ(indice, -1);

  // This layer has no parent set, hence no icon folder to look in, so the edit gives the whole
  // path.
  TCapaPolilineas otra(nullptr, 0);
  TValCampo nombre;
  nombre.SetString(Nombre(carpeta + "/flag.bmp").c_str());
  DString error;
  ASSERT_TRUE(otra.Modifica_Campo_Global2(2319, nombre, error));
  // Equal pointers, not just equal pictures: the cache gives both layers the one icon loaded from
  // that file.
  EXPECT_EQ(otra.Current_Style().icono, c.estilo_dia.icono);
  EXPECT_EQ(otra.fichero_icono, "flag");
  otra.GetIcon(indice, fitx);
  EXPECT_EQ(indice, -1);
  TCapaPolilineas sin(nullptr, 0);
  EXPECT_EQ(sin.GetIcon(indice, fitx), nullptr);
  EXPECT_EQ(indice, 6);
}

// Sections nested deeper than the reader allows are passed over with what they hold.
TEST(CapasQlayTest, DeepNestingIsSkipped) {
  std::string texto = "<Layers>\n";
  // Layer i stands i - 1 sections below the outermost one. The loop opens 20 sections inside the
  // first; the next loop closes those 20 and the line after it closes the outermost, so the text
  // is balanced.
  for (int i = 1; i <= 20; ++i) texto += "L=" + std::to_string(i) + ",N\n<Layers>\n";
  for (int i = 1; i <= 20; ++i) texto += "</Layers>\n";
  texto += "</Layers>\nL=99,After\n";
  std::string const f = quorv_test::TempDir() + "/hondo.qlay";
  ASSERT_TRUE(quorv_test::WriteFileBytes(f, texto));
  TFicheroZKV fichero;
  ASSERT_TRUE(fichero.Abre(Nombre(f), FZKV_READ | FZKV_TEXT));
  TCapasPolilineasMain set;
  ASSERT_TRUE(set.Read_Text(fichero, ""));
  int profundidad = 0;
  // Walks down through the first layer of each set and counts the sets that hold layers. The main
  // set counts as one, hence the + 1; layers 1 to 17 are kept, which makes 17 sets.
  for (TCapasPolilineas* s = &set; s != nullptr && s->capas.Count() > 0; s = s->capas[0].subcapas) ++profundidad;
  EXPECT_EQ(profundidad, TCapasPolilineas::kMaxProfundidad + 1);
  EXPECT_NE(set.Find_Layer_By_Id(17), nullptr);
  EXPECT_EQ(set.Find_Layer_By_Id(18), nullptr);
  // The outermost section ended at its own closing line.
  EXPECT_EQ(set.Find_Layer_By_Id(99), nullptr);
}

}  // namespace
