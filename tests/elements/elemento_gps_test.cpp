/*
 * Pins down what TElementoGPS does by itself: its flags and the way they climb to the parents,
 * copying, default answers, numbered file names, steps between siblings, sorting and the text line
 * of field values. Two small subclasses supply what the base class asks for through virtual calls,
 * one its children and the other its field values. Automatic names draw on a counter shared by the
 * process, so those tests first use up one number to learn the next and then create the files that
 * should block it.
 */
#include "engine/elements/elemento_gps.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/elements/campo_registrado.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

// An element with children, as the waypoint list and the managers keep them.
class Contenedor : public TElementoGPS {
 public:
  explicit Contenedor(TElementoGPS* padre = nullptr) : TElementoGPS(TipoObj_VecBalizas, padre) {}
  // Siblings are found through the parent, which lists its children here. The caller gets pointers
  // to the same objects, not copies, so they can be compared by address.
  void ObtenHijos(VectorP<TElementoGPS>& hijos) override {
    for (int32_t i = 0; i < hijos_.Count(); ++i) hijos.Insert(&hijos_[i]);
  }
  // The reference is to the heap object, not to a slot of the vector, so it stays valid while
  // later calls add more children.
  TElementoGPS& Nuevo(char const* nombre) {
    auto* e = new TElementoGPS(TipoObj_Baliza, this);
    e->nom = nombre;
    hijos_.Insert(e);
    return *e;
  }

 private:
  VectorP<TElementoGPS> hijos_{0, 10, true};
};

// An element answering two fields with numbers.
class ConValores : public TElementoGPS {
 public:
  ConValores() : TElementoGPS(TipoObj_Baliza, nullptr) {}
  bool Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad, bool con_unidad) override {
    // The password leaves here in clear and skips Prepara_String_Campo, so the masking seen in the
    // field line has to come from Obten_String_Campos.
    if (campo == 3004) {
      valor.texto = "secret";
      return true;
    }
    // The lowest byte is red: 0x00FF8040 reads as 0x40 = 64, 0x80 = 128 and 0xFF = 255, the
    // "rgb=64,128,255" expected below.
    valor.SetDouble(campo == 708 ? 0x00FF8040 : 1);
    Prepara_String_Campo(campo, valor, en_unidad, con_unidad);
    return true;
  }
};

TEST(ElementoGPS, NewElementIsVisibleOnlyAndWithoutParentOrName) {
  TElementoGPS e(TipoObj_Balizas, nullptr);
  EXPECT_EQ(e.flags, TElementoGPS::kFlagVisible);
  EXPECT_FALSE(e.Modificado());
  EXPECT_FALSE(e.Blockeado());
  EXPECT_TRUE(e.nom.IsEmpty());
  EXPECT_EQ(e.GetPadre(), nullptr);
  EXPECT_EQ(e.Tipo_Obj(), TipoObj_Balizas);
  EXPECT_EQ(e.GetMain(), &e);

  // The stored tipo_obj reads 255 for a generic element, and Tipo_Obj has to turn it back into the
  // enum value.
  TElementoGPS generico(TipoObj_Generico, nullptr);
  EXPECT_EQ(generico.tipo_obj, 255);
  EXPECT_EQ(generico.Tipo_Obj(), TipoObj_Generico);
}

TEST(ElementoGPS, ModifiedMarkStopsBelowReadOnlyAncestor) {
  TElementoGPS raiz(TipoObj_VecBalizas, nullptr);
  TElementoGPS solo_lectura(TipoObj_Balizas, &raiz);
  TElementoGPS medio(TipoObj_Balizas, &solo_lectura);
  TElementoGPS hoja(TipoObj_Baliza, &medio);
  // The chain is raiz, solo_lectura, medio, hoja. A change in hoja marks upwards until it meets
  // the read-only element, so neither that one nor raiz is marked. Being read-only works the other
  // way and is inherited: hoja answers true although its own flag is clear.
  solo_lectura.flags |= TElementoGPS::kFlagSoloLectura;

  hoja.TeModifique();
  EXPECT_TRUE(hoja.Modificado());
  EXPECT_TRUE(medio.Modificado());
  EXPECT_FALSE(solo_lectura.Modificado());
  EXPECT_FALSE(raiz.Modificado());
  EXPECT_TRUE(hoja.EsSoloLectura());
  EXPECT_FALSE(raiz.EsSoloLectura());

  TElementoGPS propio(TipoObj_Baliza, &raiz);
  propio.flags |= TElementoGPS::kFlagSoloLectura;
  // An element that is itself read-only takes no mark and passes none to its parent.
  propio.TeModifique();
  EXPECT_EQ(propio.flags, TElementoGPS::kFlagVisible | TElementoGPS::kFlagSoloLectura);
  EXPECT_FALSE(raiz.Modificado());

  // The search starts at the element itself and stops at the nearest match: medio is found, not
  // solo_lectura, which has the same type. With no match it answers null.
  EXPECT_EQ(hoja.GetPadreTipo(TipoObj_Baliza), &hoja);
  EXPECT_EQ(hoja.GetPadreTipo(TipoObj_Balizas), &medio);
  EXPECT_EQ(hoja.GetPadreTipo(TipoObj_Mapa), nullptr);
  EXPECT_EQ(hoja.GetMain(), &raiz);
}

TEST(ElementoGPS, EmptyThenSavedClearsBothMarks) {
  TElementoGPS e(TipoObj_Balizas, nullptr);
  e.TeModifique();
  // Vacia swaps the modified mark for the empty one; TeGuarde then clears that as well, so just
  // the visible flag is left.
  e.Vacia();
  EXPECT_EQ(e.flags & (TElementoGPS::kFlagVacio | TElementoGPS::kFlagModificado), TElementoGPS::kFlagVacio);
  e.TeGuarde();
  EXPECT_EQ(e.flags, TElementoGPS::kFlagVisible);
  e.Modifica_Visible(false);
  EXPECT_EQ(e.flags, 0u);
}

TEST(ElementoGPS, AssignmentKeepsTheTargetsLockCounts) {
  TElementoGPS a(TipoObj_Ruta, nullptr);
  a.nom = "r.rte";
  a.nblr = 2;
  a.flags |= TElementoGPS::kFlagModificado;
  TElementoGPS b(TipoObj_Track, &a);
  b.nblw = 1;
  // Name, type, parent and flags come from a, so b loses a as its parent and gets a's null. The
  // lock counts belong to the object that is locked: b keeps nblw 1 and does not take nblr 2.
  b = a;
  EXPECT_EQ(b.nom, "r.rte");
  EXPECT_EQ(b.Tipo_Obj(), TipoObj_Ruta);
  EXPECT_EQ(b.GetPadre(), nullptr);
  EXPECT_TRUE(b.Modificado());
  EXPECT_EQ(b.nblw, 1);
  EXPECT_EQ(b.nblr, 0);
  // A copy made by the constructor starts unlocked, although a has nblr at 2.
  TElementoGPS c(a);
  EXPECT_FALSE(c.Blockeado());
}

TEST(ElementoGPS, RootDefaultsAnswerNeutrally) {
  TElementoGPS e(TipoObj_Generico, nullptr);
  e.nom = "c:\\dir\\file.wpt";
  DString texto;
  e.Nom__Elemento(texto);
  EXPECT_EQ(texto, "file.wpt");
  DString error;
  EXPECT_FALSE(e.Lee(e.nom, error, nullptr));
  EXPECT_EQ(error, "Load: Command not implemented");
  EXPECT_FALSE(e.GravateI(error, nullptr));
  EXPECT_EQ(error, "Save: Command not implemented");
  // Both outputs start with a value, so the test can tell that GetIcon resets them to -1 and an
  // empty name.
  int32_t indice = 5;
  TStringNomFitx icono("x.bmp");
  EXPECT_EQ(e.GetIcon(indice, icono), nullptr);
  EXPECT_EQ(indice, -1);
  EXPECT_TRUE(icono.IsEmpty());
  EXPECT_EQ(e.GetPathIcons(), nullptr);
  EXPECT_FALSE(e.SaveElement(nullptr));
  EXPECT_EQ(e.GetComandaCampo(1), 1);
  EXPECT_EQ(e.Tipo_Obj_Hijo(), TipoObj_Generico);
  EXPECT_STREQ(e.StrForComparations(), "c:\\dir\\file.wpt");
  EXPECT_TRUE(e.HayPintaPropiedad(708));   // colour
  EXPECT_FALSE(e.HayPintaPropiedad(14));   // distance
  EXPECT_EQ(e.Get_Nom_Guardar_Como(), "c:\\dir\\file.wpt");
}

class NombreNumerado : public ::testing::Test {
 protected:
  // The counter is the process's: learn where it stands, so the test knows the next numbers.
  int32_t Siguiente() {
    TElementoGPS e(TipoObj_Balizas, nullptr);
    std::string patron = quorv_test::TempDir() + "/probe%d.wpt";
    EXPECT_TRUE(e.SetNewNameAutoNumeric(quorv_test::Nombre(patron).c_str()));
    // "probe" has five letters, so the text from position 5 is the number: "probe17" gives 17 and
    // the answer 18. The probe itself has used up 17.
    DString nombre(e.nom.nom_fitx_sinext());
    return DString(nombre.SubString(5, nombre.strlen())).atoi() + 1;
  }
  std::string Carpeta() { return quorv_test::NewTempSubdir("numerado"); }
};

TEST_F(NombreNumerado, SkipsExistingFilesWhateverTheirCase) {
  std::string carpeta = Carpeta();
  int32_t n = Siguiente();
  // With n = 18, "wp18.wpt" and "WP19.WPT" are taken. The second differs from the pattern in case
  // alone and still counts, so the first free name is "wp20.wpt".
  ASSERT_TRUE(quorv_test::WriteFileBytes(carpeta + "/wp" + std::to_string(n) + ".wpt", "x"));
  ASSERT_TRUE(quorv_test::WriteFileBytes(carpeta + "/WP" + std::to_string(n + 1) + ".WPT", "x"));
  TElementoGPS e(TipoObj_Balizas, nullptr);
  ASSERT_TRUE(e.SetNewNameAutoNumeric(quorv_test::Nombre(carpeta + "/wp%d.wpt").c_str()));
  EXPECT_STREQ(e.nom.nom_fitx_ext(), ("wp" + std::to_string(n + 2) + ".wpt").c_str());
}

TEST_F(NombreNumerado, PatternNeedsExactlyOneIntegerAndKeepsLiteralPercent) {
  TElementoGPS e(TipoObj_Balizas, nullptr);
  e.nom = "old.wpt";
  // In a printf pattern "%s" and "%n" expect a pointer, while "%*d" and a second "%d" expect one
  // more argument than the single number. A refusal leaves the old name in place.
  for (char const* malo : {"none.wpt", "%s.wpt", "%d_%d.wpt", "%n%d.wpt", "%*d.wpt"}) {
    EXPECT_FALSE(e.SetNewNameAutoNumeric(malo)) << malo;
    EXPECT_EQ(e.nom, "old.wpt");
  }
  std::string carpeta = Carpeta();
  // Read after the refusals, so the expected number does not depend on whether a refused pattern
  // uses one up.
  int32_t n = Siguiente();
  // For n = 18 the name becomes "100% 0018.wpt": the doubled percent sign gives one and the width
  // pads with zeros.
  ASSERT_TRUE(e.SetNewNameAutoNumeric(quorv_test::Nombre(carpeta + "/100%% %04d.wpt").c_str()));
  char esperado[32];
  std::snprintf(esperado, sizeof(esperado), "100%% %04d.wpt", n);
  EXPECT_STREQ(e.nom.nom_fitx_ext(), esperado);
}

TEST_F(NombreNumerado, NoFreeNameWithinTheBoundAnswersFalse) {
  std::string carpeta = Carpeta();
  int32_t n = Siguiente();
  // Blocks each candidate from n to n + kMaxIntentosNombre - 1. Empty files count as taken, and
  // the search must give up instead of going on to the next number.
  for (int32_t i = 0; i < TElementoGPS::kMaxIntentosNombre; ++i) {
    ASSERT_TRUE(quorv_test::WriteFileBytes(carpeta + "/f" + std::to_string(n + i), ""));
  }
  TElementoGPS e(TipoObj_Balizas, nullptr);
  e.nom = "kept";
  EXPECT_FALSE(e.SetNewNameAutoNumeric(quorv_test::Nombre(carpeta + "/f%d").c_str()));
  EXPECT_EQ(e.nom, "kept");
}

TEST(ElementoGPS, SiblingsWrapBothWays) {
  Contenedor padre;
  TElementoGPS& a = padre.Nuevo("a");
  TElementoGPS& b = padre.Nuevo("b");
  TElementoGPS& c = padre.Nuevo("c");
  EXPECT_EQ(c.Siguiente_Elem(1), &a);
  EXPECT_EQ(a.Siguiente_Elem(-1), &c);
  EXPECT_EQ(a.Siguiente_Elem(1), &b);
  // Steps of 1 and -1 are accepted; 2 and 0 answer null even though the parent has three children.
  EXPECT_EQ(b.Siguiente_Elem(2), nullptr);
  EXPECT_EQ(b.Siguiente_Elem(0), nullptr);

  TElementoGPS suelto(TipoObj_Baliza, &padre);  // names the parent but is not among its children
  EXPECT_EQ(suelto.Siguiente_Elem(1), nullptr);
  TElementoGPS huerfano(TipoObj_Baliza, nullptr);
  EXPECT_EQ(huerfano.Siguiente_Elem(1), nullptr);
}

TEST(ElementoGPS, SiblingInfoCountsPositionAndReportsNeighbours) {
  Contenedor padre;
  padre.Nuevo("a");
  TElementoGPS& b = padre.Nuevo("b");
  DString texto("pos ");
  bool anterior = false;
  bool siguiente = false;
  ASSERT_TRUE(b.Siguientes_Info(texto, anterior, siguiente));
  // The position is appended to the text and counts from 1. Both neighbours are reported for the
  // last of two, since the next one wraps round to the first.
  EXPECT_EQ(texto, "pos 2/2");
  EXPECT_TRUE(anterior);
  EXPECT_TRUE(siguiente);

  Contenedor solo;
  TElementoGPS& unico = solo.Nuevo("u");
  texto = "";
  // An only child has nowhere to go: the answer is false and the text stays as it was.
  EXPECT_FALSE(unico.Siguientes_Info(texto, anterior, siguiente));
  EXPECT_TRUE(texto.IsEmpty());
}

TEST(ElementoGPS, SortByNameIgnoresCaseAndClampsItsRange) {
  TElementoGPS b(TipoObj_Balizas, nullptr);
  TElementoGPS a(TipoObj_Balizas, nullptr);
  TElementoGPS c(TipoObj_Balizas, nullptr);
  b.nom = "b.wpt";
  a.nom = "A.wpt";
  c.nom = "C.wpt";
  // The elements live on the stack, so the vector is built with false, where the one filled by new
  // gets true.
  VectorP<TElementoGPS> v(0, 10, false);
  v.Insert(&c);
  v.Insert(&b);
  v.Insert(&a);
  // -1 for both ends sorts the whole vector. By plain character codes "C.wpt" would come before
  // "b.wpt"; ignoring case puts it last.
  TElementoGPS::Ordena_Por_Nombre(v, -1, -1);
  EXPECT_EQ(&v[0], &a);
  EXPECT_EQ(&v[1], &b);
  EXPECT_EQ(&v[2], &c);

  TElementoGPS::Ordena_Por_Nombre(v, 1, 99);  // a last past the end means the end
  EXPECT_EQ(&v[2], &c);
  VectorP<TElementoGPS> vacio(0, 10, false);
  TElementoGPS::Ordena_Por_Nombre(vacio, -1, -1);
  // A first index past the last changes nothing, and neither does sorting an empty vector.
  TElementoGPS::Ordena_Por_Nombre(v, 2, 1);
  EXPECT_EQ(&v[0], &a);
}

TEST(ElementoGPS, FieldLineHasNamesValuesAndMasksThePassword) {
  ConValores e;
  TCampos campos;
  campos.Anyade(708);
  campos.Anyade(3004);
  campos.Anyade(1304);
  DString texto("old");
  // Replaces "old". A field adds its short name, ": ", its value and two spaces; 1304 ends up with
  // an empty value, which leaves three spaces after the colon.
  e.Obten_String_Campos(texto, campos, true);
  DString nombre_708;
  Abreviacion_Campo(708, nombre_708);
  DString esperado(nombre_708);
  esperado += ": rgb=64,128,255  Password: ********  #:   ";
  EXPECT_EQ(texto, esperado);

  // The value itself stays what the element holds, for the property editor.
  TValCampo valor;
  e.Retorna_Val_Campo_Global(3004, valor, false, true);
  EXPECT_EQ(valor.texto, "secret");
}

}  // namespace
