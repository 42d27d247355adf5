/*
 * Builds small trees of layers by hand and checks how a TCapasPolilineas searches, extends,
 * selects, collects and copies them. A set holds layers, and a layer may hold a further set in
 * subcapas, so the operations are tried on layers at the top and on layers further down. Day or
 * night style is the exception to this local state: it comes from the global configuration through
 * an answer cached for the whole class, which has to be reset after a change.
 */
#include "engine/maps/layers/capas_polilineas.h"

#include <gtest/gtest.h>

#include "engine/facade/config.h"
#include "engine/maps/layers/capa_polilineas.h"

namespace {

// The set is given as parent and also receives the layer in capas; both links are needed, one for
// GetPadre and one for the searches. No test deletes the layer itself.
TCapaPolilineas* Capa(TCapasPolilineas& set, int32_t id) {
  auto* c = new TCapaPolilineas(&set, 0);
  c->id = id;
  set.capas.Insert(c);
  return c;
}

TEST(CapasPolilineasTest, FindLayerByIdSearchesDepthFirst) {
  TCapasPolilineas set(nullptr, 0);
  TCapaPolilineas* a = Capa(set, 1);
  a->subcapas = new TCapasPolilineas(a, 0);
  TCapaPolilineas* hijo = Capa(*a->subcapas, 7);
  TCapaPolilineas* b = Capa(set, 7);
  TCapaPolilineas* c = Capa(set, 3);
  EXPECT_EQ(set.Find_Layer_By_Id(1), a);
  // The sub-layer comes before the later layer with the same id.
  EXPECT_EQ(set.Find_Layer_By_Id(7), hijo);
  EXPECT_NE(set.Find_Layer_By_Id(7), b);
  EXPECT_EQ(set.Find_Layer_By_Id(3), c);
  EXPECT_EQ(set.Find_Layer_By_Id(9000), nullptr);
  // The parent of a sub-layer is the set it lies in, not the layer that owns that set.
  EXPECT_EQ(hijo->GetPadre(), a->subcapas);
  EXPECT_EQ(a->Tipo_Obj(), TipoObj_Capa);
  EXPECT_EQ(set.Tipo_Obj(), TipoObj_Capas);
}

TEST(CapasPolilineasTest, DefaultsAndTheCurrentStyleFollowNightVision) {
  TCapasPolilineas set(nullptr, 0);
  TCapaPolilineas* c = Capa(set, 5);
  TCapaPolilineas nueva(nullptr, 0);
  EXPECT_EQ(nueva.id, 9000);
  EXPECT_EQ(nueva.estilo_dia.color_pluma, 0xFFFFFFFFu);
  EXPECT_EQ(nueva.estilo_dia.ancho_pluma, 1);
  EXPECT_EQ(nueva.octavo_valor, 11);
  EXPECT_EQ(nueva.segundo_valor_float, 0.0f);
  c->estilo_dia.color_pluma = 1;
  c->estilo_noche.color_pluma = 2;
  // Setting the value and dropping the cached answer makes the start independent of earlier tests;
  // the same pair at the end puts day style back for later ones.
  TConfig::Global().Vision_Nocturna = 0;
  TCapaPolilineas::Reset_Vision_Nocturna();
  EXPECT_EQ(c->Current_Style().color_pluma, 1u);
  TConfig::Global().Vision_Nocturna = 1;
  // Read once: the change is seen only after the cached answer is dropped.
  EXPECT_EQ(c->Current_Style().color_pluma, 1u);
  TCapaPolilineas::Reset_Vision_Nocturna();
  EXPECT_EQ(c->Current_Style().color_pluma, 2u);
  TConfig::Global().Vision_Nocturna = 0;
  TCapaPolilineas::Reset_Vision_Nocturna();
}

TEST(CapasPolilineasTest, AddLayerAndFreeIds) {
  TCapasPolilineas set(nullptr, 0);
  Capa(set, 1)->nom = "One";
  TCapaPolilineas* dos = Capa(set, 2);
  dos->nom = "Two";
  Capa(set, 4)->nom = "Four";
  uint32_t const rojo = 0xFF0000;
  // "Two" exists already, so its id 2 comes back and the requested 9 is ignored. No layer is
  // added, and the false passed here does not hide the old one.
  EXPECT_EQ(set.Add_Layer("Two", false, 10, &rojo, nullptr, 0.5f, 9), 2);
  EXPECT_EQ(set.capas.Count(), 3);
  EXPECT_NE(dos->flags & TElementoGPS::kFlagVisible, 0u);
  // An id of -1 asks for the lowest free one: 1, 2 and 4 are taken, which leaves 3.
  EXPECT_EQ(set.Add_Layer("Three", true, 0, &rojo, nullptr, 1.0f, -1), 3);
  TCapaPolilineas* tres = set.Find_Layer_By_Id(3);
  ASSERT_NE(tres, nullptr);
  EXPECT_EQ(tres->estilo_dia.color_pluma, rojo);
  EXPECT_EQ(tres->estilo_dia.color_brocha, 0xFFFFFFFFu);
  EXPECT_EQ(tres->estilo_dia.alfa, 255);
  EXPECT_EQ(tres->GetPadre(), &set);
  // An id used by a sub-layer is not free, and a sub-set asks its outermost set.
  dos->subcapas = new TCapasPolilineas(dos, 0);
  Capa(*dos->subcapas, 5);
  // Ids 1 to 5 are in use by now. Asking for the next id reserves nothing, so the sub-set gets the
  // same 6 below; looking only at its own layer 5, it would find 1 free.
  EXPECT_EQ(TCapasPolilineas::Next_Free_Id(&set), 6);
  EXPECT_EQ(dos->subcapas->Add_Layer("Sub", true, 0, nullptr, nullptr, 1.0f, -1), 6);
  EXPECT_EQ(set.Find_Layer_Id_By_Name("Sub", 0), 6);
  EXPECT_EQ(set.Find_Layer_Id_By_Name("None", -7), -7);
}

TEST(CapasPolilineasTest, SelectionMaxScaleRangesAndSwitches) {
  TCapasPolilineas vacio(nullptr, 0);
  EXPECT_EQ(vacio.Selected_Layer_Id(true, false), 0);
  TCapasPolilineas set(nullptr, 0);
  TCapaPolilineas* a = Capa(set, 10);
  TCapaPolilineas* b = Capa(set, 20);
  // With nothing selected, a true first argument falls back to the first layer and false gives -1.
  // The second argument lets the search go into sub-layers, as id 21 shows below.
  EXPECT_EQ(set.Selected_Layer_Id(true, false), 10);
  EXPECT_EQ(set.Selected_Layer_Id(false, false), -1);
  b->subcapas = new TCapasPolilineas(b, 0);
  TCapaPolilineas* sub = Capa(*b->subcapas, 21);
  sub->flags &= ~TElementoGPS::kFlagVisible;
  set.Select_Layer(sub);
  EXPECT_NE(sub->flags & TElementoGPS::kFlagVisible, 0u);
  EXPECT_EQ(set.Selected_Layer_Id(false, false), -1);
  EXPECT_EQ(set.Selected_Layer_Id(false, true), 21);
  set.Select_Layer(a);
  EXPECT_EQ(sub->seleccionada, 0);
  EXPECT_EQ(set.Selected_Layer_Id(false, true), 10);

  EXPECT_FLOAT_EQ(set.Max_Scale(), 1e-7f);
  sub->escala_maxima = 300;
  EXPECT_FLOAT_EQ(set.Max_Scale(), 300);
  // A negative limit beats the 300 of the sub-layer, so the result is not simply the largest
  // number.
  a->escala_maxima = -1;
  EXPECT_FLOAT_EQ(set.Max_Scale(), -1.0f);

  EXPECT_TRUE(set.All_Ids_In_Range(0, 16383));
  sub->id = 16384;
  EXPECT_FALSE(set.All_Ids_In_Range(0, 16383));

  a->encendida = 0;
  sub->encendida = 0;
  set.Switch_All_On();
  EXPECT_EQ(a->encendida, 1);
  EXPECT_EQ(sub->encendida, 1);
  EXPECT_TRUE(set.Busca_Elemento_GPS(*sub));
  EXPECT_TRUE(set.Busca_Elemento_GPS(set));
  TCapaPolilineas fuera(nullptr, 0);
  EXPECT_FALSE(set.Busca_Elemento_GPS(fuera));
}

TEST(CapasPolilineasTest, CollectLayersUnderPOIs) {
  TCapasPolilineas set(nullptr, 0);
  Capa(set, 1)->nom = "Roads";
  TCapaPolilineas* pois = Capa(set, 2);
  pois->nom = "POIs";
  pois->subcapas = new TCapasPolilineas(pois, 0);
  Capa(*pois->subcapas, 3);
  TCapaPolilineas* cuatro = Capa(*pois->subcapas, 4);
  cuatro->subcapas = new TCapasPolilineas(cuatro, 0);
  Capa(*cuatro->subcapas, 5);
  // The vectors collect layers that set still holds, so they are made not to own them.
  VectorP<TCapaPolilineas> solo(4, 4, false);
  set.Collect_Layers(solo, true);
  ASSERT_EQ(solo.Count(), 1);
  EXPECT_EQ(&solo[0], pois);
  VectorP<TCapaPolilineas> todas(4, 4, false);
  set.Collect_Layers(todas, false);
  // Layer 5 is missing because collecting stops one level below "POIs".
  ASSERT_EQ(todas.Count(), 2);
  EXPECT_EQ(todas[0].id, 3);
  EXPECT_EQ(todas[1].id, 4);
  // The name of the sub-set decides here, not that of the layer above it, which is still "POIs".
  pois->subcapas->nom = "POI no seleccionable";
  VectorP<TCapaPolilineas> ninguna(4, 4, false);
  set.Collect_Layers(ninguna, false);
  EXPECT_EQ(ninguna.Count(), 0);
}

TEST(CapasPolilineasTest, CopyFromIsDeep) {
  TCapasPolilineas set(nullptr, 0);
  TCapaPolilineas* a = Capa(set, 1);
  a->subcapas = new TCapasPolilineas(a, 0);
  Capa(*a->subcapas, 2);
  TCapasPolilineas copia(nullptr, 0);
  // Layer 99 is there to show that copying replaces the old contents instead of adding to them.
  Capa(copia, 99);
  copia.Copy_From(set);
  ASSERT_EQ(copia.capas.Count(), 1);
  EXPECT_EQ(copia.capas[0].GetPadre(), &copia);
  EXPECT_EQ(copia.Find_Layer_By_Id(99), nullptr);
  TCapaPolilineas* dos = copia.Find_Layer_By_Id(2);
  ASSERT_NE(dos, nullptr);
  EXPECT_NE(dos, set.Find_Layer_By_Id(2));
  EXPECT_GT(copia.Memory_Size(), 0);
}

}  // namespace
