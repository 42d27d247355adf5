#include "engine/maps/layers/capas_polilineas.h"

#include <gtest/gtest.h>

#include "engine/facade/config.h"
#include "engine/maps/layers/capa_polilineas.h"

namespace {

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

}  // namespace
