#include "engine/facade/contenedor_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/elements/baliza.h"
#include "engine/elements/campos.h"
#include "engine/elements/contenedor.h"

namespace {

std::vector<TEnumCampo> Campos(TContenedorManager& p) {
  TCampos campos;
  p.Obten_Campos_Props(campos);
  std::vector<TEnumCampo> v;
  for (int32_t i = 0; i < campos.Count(); ++i) v.push_back(campos[i].campo);
  return v;
}

bool Escribe(TContenedorManager& p, TEnumCampo campo, char const* texto) {
  TValCampo v(0, texto, nullptr);
  DString error;
  return p.Modifica_Campo_Global2(campo, v, error);
}

std::string Fichero(TContenedor const& lista, int32_t i) { return lista.ficheros[i].nom.nom_fitx_ext(); }

TEST(ContenedorManager, AttachedFilesAsFieldsOfAWaypoint) {
  TBaliza baliza;
  ASSERT_EQ(baliza.contenedor, nullptr);
  TContenedorManager& p = *static_cast<TContenedorManager*>(baliza.Retorna_Val_Campo_Elemento(717));
  EXPECT_EQ(p.GetPadre(), &baliza);
  // Without attachments the new entry is the only field, and writing a name there makes the list and
  // stores it into the waypoint.
  EXPECT_EQ(Campos(p), (std::vector<TEnumCampo>{2851}));
  ASSERT_TRUE(Escribe(p, 2851, "photo.jpg"));
  ASSERT_NE(baliza.contenedor, nullptr);
  EXPECT_EQ(baliza.contenedor->GetPadre(), &baliza);
  EXPECT_EQ(Fichero(*baliza.contenedor, 0), "photo.jpg");

  for (int k = 1; k < 12; ++k) ASSERT_GE(baliza.contenedor->Add_File(("f" + std::to_string(k) + ".txt").c_str(), 0, ""), 0);
  struct Caso {
    TEnumCampo campo;
    bool existe;
    bool borrable;
    char const* texto;
  };
  // Twelve files and the new entry show ten fields at most; the files past them are still there.
  std::vector<TEnumCampo> diez;
  for (TEnumCampo c = 2851; c <= 2860; ++c) diez.push_back(c);
  EXPECT_EQ(Campos(p), diez);
  for (Caso const& c : {Caso{2851, true, true, "photo.jpg"}, Caso{2853, true, true, "f2.txt"},
                        Caso{2860, true, true, "f9.txt"}, Caso{2861, false, true, nullptr},
                        Caso{2863, false, false, nullptr}}) {
    TValCampo v;
    EXPECT_EQ(p.Retorna_Val_Campo_Global(c.campo, v, false, false), c.existe) << c.campo;
    if (c.texto != nullptr) {
      EXPECT_STREQ(v.texto.c_str(), c.texto) << c.campo;
    }
    EXPECT_EQ(p.PropiedadDeleteable(c.campo), c.borrable) << c.campo;
  }
  // An empty text deletes the third file; a name renames the first.
  ASSERT_TRUE(Escribe(p, 2853, ""));
  EXPECT_EQ(baliza.contenedor->ficheros.Count(), 11);
  EXPECT_EQ(Fichero(*baliza.contenedor, 2), "f3.txt");
  ASSERT_TRUE(Escribe(p, 2851, "sketch.png"));
  EXPECT_EQ(Fichero(*baliza.contenedor, 0), "sketch.png");
  // A path the attachment list cannot write back is refused and changes nothing.
  EXPECT_FALSE(Escribe(p, 2851, "a,b.png"));
  EXPECT_EQ(Fichero(*baliza.contenedor, 0), "sketch.png");
  EXPECT_TRUE(p.Campo_Global_Editable(2851));

  // Without the new-entry flag only the files are fields, and nothing is editable.
  TContenedorManager& solo = TContenedorManager::Get_Shared(&baliza.contenedor, &baliza, false);
  baliza.contenedor->ficheros.Delete_At(0);
  for (int k = baliza.contenedor->ficheros.Count() - 1; k >= 2; --k) baliza.contenedor->ficheros.Delete_At(k);
  EXPECT_EQ(Campos(solo), (std::vector<TEnumCampo>{2851, 2852}));
  EXPECT_FALSE(solo.Campo_Global_Editable(2851));
}

}  // namespace
