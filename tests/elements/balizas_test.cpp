#include "engine/elements/balizas.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/elements/contenedor.h"

namespace {

TBaliza* Nueva(char const* nombre, int32_t latitud = 0) {
  auto* b = new TBaliza;
  b->nom = nombre;
  b->posicion.Set_Raw(0, latitud);
  return b;
}

// A document that closes what it is asked to close.
class Documento : public TElementoGPS {
 public:
  Documento() : TElementoGPS(TipoObj_VecBalizas, nullptr) {}
  bool DeleteElement(TElementoGPS* hijo, int32_t modo) override {
    cerrados.push_back(hijo);
    modo_ = modo;
    visible_al_cerrar = (hijo->flags & TElementoGPS::kFlagVisible) != 0;
    delete hijo;
    return true;
  }
  std::vector<TElementoGPS*> cerrados;
  int32_t modo_ = 0;
  bool visible_al_cerrar = false;
};

TEST(Balizas, InsertFindAndOrder) {
  TBalizas lista;
  lista.tipo_lista = TBalizas::kSinNombreDefecto;
  TBaliza* a = Nueva("wpt001");
  EXPECT_EQ(lista.Insert_Waypoint(a, -1, true), 0);
  lista.Insert_Waypoint(Nueva("b"), -1, false);
  lista.Insert_Waypoint(Nueva("c"), 0, false);
  ASSERT_EQ(lista.Numero(), 3);
  EXPECT_EQ(a->GetPadre(), &lista);
  EXPECT_EQ(lista.Find_Waypoint_Name("WPT001"), 1);
  EXPECT_EQ(lista.Find_Waypoint(a), 1);
  EXPECT_EQ(lista.Find_Waypoint_Name("none"), -1);
  EXPECT_TRUE(lista.Modificado());

  EXPECT_FALSE(lista.Desplaza_Orden_hijo(a, 5));
  EXPECT_EQ(lista.Find_Waypoint(a), 1);
  EXPECT_TRUE(lista.Desplaza_Orden_hijo(a, 0));
  EXPECT_TRUE(lista.Desplaza_Orden_hijo(a, 1));
  EXPECT_EQ(lista.Find_Waypoint(a), 2);
  EXPECT_TRUE(lista.Desplaza_Orden_hijo(a, -2));
  EXPECT_EQ(lista.Find_Waypoint(a), 0);

  VectorP<TElementoGPS> hijos(0, 10, false);
  lista.ObtenHijos(hijos);
  EXPECT_EQ(hijos.Count(), 3);
  EXPECT_EQ(lista.TieneHijos(), 3);
  EXPECT_TRUE(lista.Busca_Elemento_GPS(*a));
  TBaliza fuera;
  EXPECT_FALSE(lista.Busca_Elemento_GPS(fuera));

  ASSERT_TRUE(lista.Saca_Hijo(*a));
  EXPECT_EQ(lista.Numero(), 2);
  delete a;
}

TEST(Balizas, AutomaticNamesSkipNamesInUse) {
  TBalizas lista;
  lista.tipo_lista = TBalizas::kSinNombreDefecto;
  TBaliza* primera = Nueva("");
  lista.Insert_Waypoint(primera, -1, false);
  lista.Set_Automatic_Name(*primera, nullptr);
  std::string nombre = primera->nom.c_str();
  ASSERT_EQ(nombre.rfind("wpt", 0), 0u);
  EXPECT_TRUE(primera->Tiene_Tiempo());
  int n = std::stoi(nombre.substr(3));
  char ocupado[16];
  std::snprintf(ocupado, sizeof(ocupado), "WPT%03d", n + 1);
  lista.Insert_Waypoint(Nueva(ocupado), -1, false);
  TBaliza* otra = Nueva("");
  otra->descripcion = "gone";
  lista.Insert_Waypoint(otra, -1, false);
  lista.Set_Automatic_Name(*otra, nullptr);
  char esperado[16];
  std::snprintf(esperado, sizeof(esperado), "wpt%03d", n + 2);
  EXPECT_EQ(otra->nom, esperado);
  EXPECT_TRUE(otra->descripcion.IsEmpty());
  lista.Set_Automatic_Name(*otra, "pt");
  EXPECT_EQ(std::string(otra->nom.c_str()).rfind("pt", 0), 0u);
}

TEST(Balizas, EmptyListsAreModifiedOnlyWhenTheyHadBeenSaved) {
  TBalizas nueva;
  nueva.tipo_lista = TBalizas::kSinNombreDefecto;
  nueva.flags |= TElementoGPS::kFlagModificado;
  EXPECT_FALSE(nueva.Modificado());

  TBalizas guardada;
  guardada.nom = "trip.wpt";
  TBaliza* b = Nueva("a");
  guardada.Insert_Waypoint(b, -1, false);
  guardada.TeGuarde();
  EXPECT_FALSE(guardada.Modificado());
  b->TeModifique();
  EXPECT_TRUE(guardada.Modificado());
  guardada.TeGuarde();
  ASSERT_TRUE(guardada.Saca_Hijo(*b));
  delete b;
  guardada.TeModifique();
  EXPECT_TRUE(guardada.Modificado());
}

TEST(Balizas, CloneNamesTheCopyBesideTheOriginal) {
  TBalizas lista;
  lista.nom = "c:\\maps\\Trip.wpt";
  lista.Insert_Waypoint(Nueva("a"), -1, false);
  TBalizas copia;
  copia.tipo_lista = TBalizas::kSinNombreDefecto;
  ASSERT_TRUE(lista.Clonate(TipoObj_Balizas, &copia));
  EXPECT_EQ(copia.nom, "c:\\maps\\Copy of Trip.wpt");
  ASSERT_EQ(copia.Numero(), 1);
  EXPECT_EQ(copia.Waypoint(0).GetPadre(), &copia);
  EXPECT_NE(&copia.Waypoint(0), &lista.Waypoint(0));
  EXPECT_TRUE(copia.Modificado());
}

TEST(Balizas, SortByLatitudeAndMergeWithoutCopies) {
  TBalizas lista;
  lista.tipo_lista = TBalizas::kSinNombreDefecto;
  lista.Insert_Waypoint(Nueva("north", 300), -1, false);
  lista.Sort_Waypoints(TBalizasBase::Compare_Latitude, nullptr);  // one waypoint: untouched
  lista.Insert_Waypoint(Nueva("south", -300), -1, false);
  lista.Insert_Waypoint(Nueva("middle", 0), -1, false);
  lista.Sort_Waypoints(TBalizasBase::Compare_Latitude, nullptr);
  EXPECT_EQ(lista.Waypoint(0).nom, "south");
  EXPECT_EQ(lista.Waypoint(1).nom, "middle");
  EXPECT_EQ(lista.Waypoint(2).nom, "north");

  TBalizas otra;
  otra.tipo_lista = TBalizas::kSinNombreDefecto;
  TBaliza* movida = Nueva("moved");
  otra.Insert_Waypoint(movida, -1, false);
  otra.contenedor = new TContenedor(&otra);
  otra.contenedor->Add_File("a.jpg", 2, "");
  lista.Merge_From(otra);
  EXPECT_EQ(lista.Numero(), 4);
  EXPECT_EQ(&lista.Waypoint(3), movida);
  EXPECT_EQ(movida->GetPadre(), &lista);
  EXPECT_EQ(otra.Numero(), 0);
  ASSERT_NE(lista.contenedor, nullptr);
  EXPECT_EQ(otra.contenedor, nullptr);
  EXPECT_EQ(lista.contenedor->GetPadre(), &lista);
  lista.Merge_From(lista);
  EXPECT_EQ(lista.Numero(), 4);
}

TEST(Balizas, ReadOnlyAndLockedListsRefuseEdits) {
  TBalizas lista;
  lista.tipo_lista = TBalizas::kSinNombreDefecto;
  lista.Insert_Waypoint(Nueva("a"), -1, false);
  lista.flags |= TElementoGPS::kFlagBloqueado;
  TBaliza* b = Nueva("b");
  EXPECT_EQ(lista.Insert_Waypoint(b, -1, true), -1);
  delete b;
  EXPECT_FALSE(lista.Desplaza_Orden_hijo(&lista.Waypoint(0), 0));
  TValCampo v(0, "", nullptr);
  DString error;
  EXPECT_FALSE(lista.Modifica_Campo_Global2(1804, v, error));
  lista.TeModifique();
  EXPECT_FALSE(lista.Modificado());
}

TEST(Balizas, HidingAskesTheParentToCloseTheList) {
  Documento doc;
  auto* lista = new TBalizas(&doc, TBalizas::kSinNombreDefecto);
  lista->Modifica_Visible(false);
  ASSERT_EQ(doc.cerrados.size(), 1u);
  EXPECT_EQ(doc.modo_, 1);
  EXPECT_TRUE(doc.visible_al_cerrar);
}

TEST(Balizas, FieldsOfTheFile) {
  TBalizas lista;
  lista.tipo_lista = TBalizas::kSinNombreDefecto;
  lista.nom = "c:\\x\\Trip.kmz";
  lista.Insert_Waypoint(Nueva("a"), -1, false);
  TValCampo v;
  ASSERT_TRUE(lista.Retorna_Val_Campo_Global(1802, v, false, false));
  EXPECT_EQ(v.texto, "Trip.kmz");
  ASSERT_TRUE(lista.Retorna_Val_Campo_Global(1803, v, false, false));
  EXPECT_EQ(v.texto, "1");
  EXPECT_EQ(lista.Get_Nom_Guardar_Como(), "c:\\x\\Trip.WPT");
  EXPECT_GT(lista.Memory_Size(), lista.Waypoint(0).Memory_Size());
  EXPECT_TRUE(lista.Aceptas_Drag(lista.Waypoint(0), false));
  TElementoGPS foto(TipoObj_Foto, nullptr);
  EXPECT_FALSE(lista.Aceptas_Drag(foto, false));
  EXPECT_TRUE(lista.Aceptas_Drag(foto, true));
  int32_t indice = -1;
  TStringNomFitx icono;
  EXPECT_EQ(lista.GetIcon(indice, icono), nullptr);
  EXPECT_EQ(indice, 4);
}

TEST(Balizas, CompactingRemovesEmptySlotsAndKeepsTheWaypoints) {
  TBalizas lista;
  lista.tipo_lista = TBalizas::kSinNombreDefecto;
  TBaliza* a = Nueva("a");
  TBaliza* c = Nueva("c");
  lista.Insert_Waypoint(a, -1, false);
  lista.balizas.Insert(c, 3);  // slots 1 and 2 stay empty
  c->SetPadre(&lista);
  EXPECT_EQ(lista.Numero(), 4);
  lista.Compact();
  ASSERT_EQ(lista.Numero(), 2);
  EXPECT_EQ(&lista.Waypoint(0), a);
  EXPECT_EQ(&lista.Waypoint(1), c);
}

}  // namespace

namespace {

TEST(Balizas, NearestWaypointIsTheFirstOfEqualDistances) {
  TBalizas lista;
  lista.tipo_lista = TBalizas::kSinNombreDefecto;
  EXPECT_EQ(lista.Nearest_Waypoint(TPuntoCoord()), -1);
  TPuntoCoord centro;
  centro.Set_Grados(TPuntoGrados(1.5, 42.5));
  for (double lon : {1.6, 1.4, 1.45, 1.55}) {
    auto* b = new TBaliza;
    b->posicion.Set_Grados(TPuntoGrados(lon, 42.5));
    lista.Insert_Waypoint(b, -1, false);
  }
  lista.Insert_Waypoint(new TBaliza, 0, false);  // a waypoint without position is never the nearest
  EXPECT_EQ(lista.Nearest_Waypoint(centro), 3);
  TPuntoCoord antes = lista.Waypoint(1).posicion;
  lista.Cambia_Datums_Todo(0, 0);
  EXPECT_TRUE(lista.Waypoint(1).posicion.Same_Position(antes));
}

}  // namespace
