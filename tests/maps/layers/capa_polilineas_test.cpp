#include "engine/maps/layers/capa_polilineas.h"

#include <gtest/gtest.h>

#include "engine/maps/layers/capas_polilineas.h"

namespace {

// A layer inside a sub-layer set of another layer.
struct Anidadas {
  Anidadas() {
    padre = new TCapaPolilineas(&conjunto, 0);
    conjunto.capas.Insert(padre);
    padre->subcapas = new TCapasPolilineas(padre, 0);
    hija = new TCapaPolilineas(padre->subcapas, 0);
    padre->subcapas->capas.Insert(hija);
  }
  TCapasPolilineas conjunto{nullptr, 0};
  TCapaPolilineas* padre;
  TCapaPolilineas* hija;
};

TEST(CapaPolilineasTest, VisibleAtScaleWalksTheEnclosingLayers) {
  Anidadas a;
  EXPECT_EQ(a.hija->Parent_Layer(), a.padre);
  EXPECT_EQ(a.padre->Parent_Layer(), nullptr);
  EXPECT_TRUE(a.hija->Visible_At_Scale(0.0f, 0));

  a.padre->encendida = 0;
  EXPECT_FALSE(a.hija->Visible_At_Scale(0.0f, 0));
  a.padre->encendida = 1;
  a.padre->flags &= ~TElementoGPS::kFlagVisible;
  EXPECT_FALSE(a.hija->Visible_At_Scale(0.0f, 0));
  a.padre->flags |= TElementoGPS::kFlagVisible;

  // The parent's limits bind the child: shown from 2 to 50 metres per pixel.
  a.padre->hay_maximo = 1;
  a.padre->escala_maxima = 50.0f;
  a.hija->hay_minimo = 1;
  a.hija->escala_minima = 2.0f;
  EXPECT_TRUE(a.hija->Visible_At_Scale(10.0f, 0));
  EXPECT_FALSE(a.hija->Visible_At_Scale(60.0f, 0));
  EXPECT_FALSE(a.hija->Visible_At_Scale(1.0f, 0));
  // A zoom shift of 2 compares with four times the limits.
  EXPECT_TRUE(a.hija->Visible_At_Scale(150.0f, 2));
  EXPECT_FALSE(a.hija->Visible_At_Scale(6.0f, 2));
  // From a shift of 32 on the limits count as 0.
  EXPECT_FALSE(a.hija->Visible_At_Scale(1.0f, 32));
  a.hija->flags &= ~TElementoGPS::kFlagVisible;
  EXPECT_FALSE(a.hija->Visible_At_Scale(10.0f, 0));
}

}  // namespace
