#include "engine/facade/open_file_name_quorv.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/facade/vector_comandas.h"

namespace {

struct Pagina {
  std::string recibido;
  int32_t modo = -1;
  std::string elegido;
};

int32_t Responde(void* usuario, TOpenFileNameQuorv& peticion) {
  auto* p = static_cast<Pagina*>(usuario);
  p->recibido = peticion.nombre.c_str();
  p->modo = peticion.modo;
  peticion.aceptado = !p->elegido.empty();
  peticion.nombre = p->elegido.c_str();
  return 0;
}

TEST(OpenFileNameQuorv, ChosenNameGetsTheProposedExtensionWhenItHasNone) {
  Pagina pagina;
  TOpenFileNameQuorv::Set_Callback(&Responde, &pagina);
  TStringNomFitx nombre("c:\\data\\points.wpt");
  pagina.elegido = "c:\\data\\other";
  ASSERT_TRUE(TOpenFileNameQuorv::Ask_Host(4, nombre, 3, "Save", nullptr, nullptr, 0, 0));
  EXPECT_EQ(pagina.recibido, "c:\\data\\points.wpt");
  EXPECT_EQ(pagina.modo, 3);
  EXPECT_EQ(nombre, "c:\\data\\other.wpt");

  // Mode 2 hands over the bare name; a chosen extension stays.
  nombre = "c:\\data\\points.wpt";
  pagina.elegido = "c:\\x\\mine.gpx";
  ASSERT_TRUE(TOpenFileNameQuorv::Ask_Host(4, nombre, 2, "Save", nullptr, nullptr, 0, 0));
  EXPECT_EQ(pagina.recibido, "points");
  EXPECT_EQ(nombre, "c:\\x\\mine.gpx");

  pagina.elegido = "";
  nombre = "keep.wpt";
  EXPECT_FALSE(TOpenFileNameQuorv::Ask_Host(4, nombre, 3, "Save", nullptr, nullptr, 0, 0));
  EXPECT_EQ(nombre, "keep.wpt");
  TOpenFileNameQuorv::Set_Callback(nullptr, nullptr);
  EXPECT_FALSE(TOpenFileNameQuorv::Ask_Host(4, nombre, 3, "Save", nullptr, nullptr, 0, 0));
}

TEST(VectorComandas, DefaultMarkMovesAndSubmenusAreCopied) {
  TVectorComandas menu;
  menu.Anyade_Comanda(151, true, "Open", nullptr, nullptr, -1);
  menu.Anyade_Comanda(2000, true, nullptr, "p", "i.png", -1);
  menu.Anyade_Comanda(10, false, nullptr, nullptr, nullptr, 0);
  ASSERT_EQ(menu.Count(), 3);
  EXPECT_EQ(menu[0].comanda, 10);
  EXPECT_FALSE(menu[1].defecto);
  EXPECT_TRUE(menu[2].defecto);
  EXPECT_EQ(menu[2].param, "p");
  EXPECT_EQ(menu[1].nombre, "Open");

  menu.Anyade_Popup("More", new TVectorComandas, 7);
  ASSERT_EQ(menu.Count(), 4);
  EXPECT_EQ(menu[3].nombre, "More");
  EXPECT_NE(menu[3].submenu, nullptr);

  TItemComanda item(5);
  item.submenu = new TVectorComandas;
  item.submenu->Anyade_Comanda(6, false, nullptr, nullptr, nullptr, -1);
  TItemComanda copia(item);
  ASSERT_NE(copia.submenu, nullptr);
  EXPECT_NE(copia.submenu, item.submenu);
  EXPECT_EQ((*copia.submenu)[0].comanda, 6);
}

}  // namespace
