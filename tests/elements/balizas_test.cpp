/*
 * Exercises the waypoint list in memory: inserting, ordering, naming, cloning, merging, locking,
 * extent, ground heights and packed storage. Most tests build a list, fill it through
 * Insert_Waypoint or New_Waypoint, and check order, parent links and the modified state after each
 * edit. Ownership runs through all of them: the list takes a waypoint on a successful insert,
 * Saca_Hijo hands it back to the caller, and a refused insert leaves it with the caller. A lock
 * flag on the list makes edits fail, though a loader may still add waypoints through New_Waypoint.
 */
#include "engine/elements/balizas.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/var_config.h"
#include "engine/elements/contenedor.h"
#include "engine/geo/polilinea_coords.h"
#include "platform/tick_count.h"
#include "tests/support/suelo_prueba.h"

namespace {

// The waypoint belongs to the caller until a list accepts it. Longitude is fixed at raw 0, so
// waypoints made here differ in latitude only.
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
    // Visibility has to be read before the delete, since the child is gone afterwards.
    visible_al_cerrar = (hijo->flags & TElementoGPS::kFlagVisible) != 0;
    delete hijo;
    return true;
  }
  // These pointers refer to elements already deleted. They may be counted but not followed.
  std::vector<TElementoGPS*> cerrados;
  int32_t modo_ = 0;
  bool visible_al_cerrar = false;
};

TEST(Balizas, InsertFindAndOrder) {
  TBalizas lista;
  lista.tipo_lista = TBalizas::kSinNombreDefecto;
  TBaliza* a = Nueva("wpt001");
  // Insert_Waypoint returns the index taken, and -1 as position appends. The empty list therefore
  // answers 0.
  EXPECT_EQ(lista.Insert_Waypoint(a, -1, true), 0);
  lista.Insert_Waypoint(Nueva("b"), -1, false);
  // Position 0 pushes the others back, giving c, wpt001, b. That is why wpt001 is found at index 1
  // below.
  lista.Insert_Waypoint(Nueva("c"), 0, false);
  ASSERT_EQ(lista.Numero(), 3);
  EXPECT_EQ(a->GetPadre(), &lista);
  // The name search ignores case: the stored name is in lower case.
  EXPECT_EQ(lista.Find_Waypoint_Name("WPT001"), 1);
  EXPECT_EQ(lista.Find_Waypoint(a), 1);
  EXPECT_EQ(lista.Find_Waypoint_Name("none"), -1);
  EXPECT_TRUE(lista.Modificado());

  // The second argument is an offset, not a target index. From index 1, +5 would land past the
  // end, so the move is refused and nothing changes. An offset of 0 succeeds without moving, +1
  // leads to index 2, and -2 from there back to 0.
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
  // Saca_Hijo gave the waypoint back, so the test has to free it.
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
  // The starting number is read from the first name and not assumed. If it were 1, "WPT002" would
  // be taken next and the following automatic name would be "wpt003".
  int n = std::stoi(nombre.substr(3));
  char ocupado[16];
  // The occupied name is in capitals, so skipping it also depends on a comparison that ignores
  // case.
  std::snprintf(ocupado, sizeof(ocupado), "WPT%03d", n + 1);
  lista.Insert_Waypoint(Nueva(ocupado), -1, false);
  TBaliza* otra = Nueva("");
  otra->descripcion = "gone";
  lista.Insert_Waypoint(otra, -1, false);
  lista.Set_Automatic_Name(*otra, nullptr);
  char esperado[16];
  std::snprintf(esperado, sizeof(esperado), "wpt%03d", n + 2);
  EXPECT_EQ(otra->nom, esperado);
  // Giving an automatic name clears the old description too.
  EXPECT_TRUE(otra->descripcion.IsEmpty());
  lista.Set_Automatic_Name(*otra, "pt");
  EXPECT_EQ(std::string(otra->nom.c_str()).rfind("pt", 0), 0u);
}

TEST(Balizas, EmptyListsAreModifiedOnlyWhenTheyHadBeenSaved) {
  TBalizas nueva;
  nueva.tipo_lista = TBalizas::kSinNombreDefecto;
  nueva.flags |= TElementoGPS::kFlagModificado;
  // The flag alone is not enough: an empty list that was never saved has nothing to lose and
  // reports no changes.
  EXPECT_FALSE(nueva.Modificado());

  TBalizas guardada;
  guardada.nom = "trip.wpt";
  TBaliza* b = Nueva("a");
  guardada.Insert_Waypoint(b, -1, false);
  guardada.TeGuarde();
  EXPECT_FALSE(guardada.Modificado());
  // The change is made on the waypoint, yet the list must report it.
  b->TeModifique();
  EXPECT_TRUE(guardada.Modificado());
  guardada.TeGuarde();
  // Emptying a saved list is a real change, because the file still holds the waypoint. This is the
  // opposite answer to that of the new list above.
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
  // "Copy of " goes before the file name and after the folder, so the clone does not share the
  // original's path.
  EXPECT_EQ(copia.nom, "c:\\maps\\Copy of Trip.wpt");
  ASSERT_EQ(copia.Numero(), 1);
  EXPECT_EQ(copia.Waypoint(0).GetPadre(), &copia);
  // The waypoints are copied as well; sharing them would leave two lists owning the same object.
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
  // The container hangs from otra here, so the merge has to change its parent as well as its
  // holder.
  otra.contenedor = new TContenedor(&otra);
  otra.contenedor->Add_File("a.jpg", 2, "");
  lista.Merge_From(otra);
  EXPECT_EQ(lista.Numero(), 4);
  // The same address shows that the waypoint itself moved. otra must end up empty, or both lists
  // would own it.
  EXPECT_EQ(&lista.Waypoint(3), movida);
  EXPECT_EQ(movida->GetPadre(), &lista);
  EXPECT_EQ(otra.Numero(), 0);
  ASSERT_NE(lista.contenedor, nullptr);
  // lista had no container and takes over the one from otra, whose pointer is cleared so that only
  // one list owns it.
  EXPECT_EQ(otra.contenedor, nullptr);
  EXPECT_EQ(lista.contenedor->GetPadre(), &lista);
  // Merging a list with itself must leave it alone: no waypoint is doubled or lost.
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
  // The insert returned -1, so the waypoint still belongs to the test.
  delete b;
  // Even an offset of 0, which succeeds on an unlocked list, is refused here.
  EXPECT_FALSE(lista.Desplaza_Orden_hijo(&lista.Waypoint(0), 0));
  TValCampo v(0, "", nullptr);
  DString error;
  EXPECT_FALSE(lista.Modifica_Campo_Global2(1804, v, error));
  lista.TeModifique();
  // On a locked list TeModifique leaves no mark.
  EXPECT_FALSE(lista.Modificado());
}

TEST(Balizas, HidingAskesTheParentToCloseTheList) {
  Documento doc;
  // The list is on the heap because Documento deletes it when asked to close it; no delete follows
  // in this test.
  auto* lista = new TBalizas(&doc, TBalizas::kSinNombreDefecto);
  lista->Modifica_Visible(false);
  ASSERT_EQ(doc.cerrados.size(), 1u);
  EXPECT_EQ(doc.modo_, 1);
  // The list asks to be closed while its visible flag is still set, so the parent sees the state
  // from before the hiding.
  EXPECT_TRUE(doc.visible_al_cerrar);
}

TEST(Balizas, FieldsOfTheFile) {
  TBalizas lista;
  lista.tipo_lista = TBalizas::kSinNombreDefecto;
  lista.nom = "c:\\x\\Trip.kmz";
  lista.Insert_Waypoint(Nueva("a"), -1, false);
  TValCampo v;
  ASSERT_TRUE(lista.Retorna_Val_Campo_Global(1802, v, false, false));
  // Field 1802 gives the file name without its folder.
  EXPECT_EQ(v.texto, "Trip.kmz");
  ASSERT_TRUE(lista.Retorna_Val_Campo_Global(1803, v, false, false));
  EXPECT_EQ(v.texto, "1");
  // The folder and base name stay, while the extension of the other format is replaced by WPT.
  EXPECT_EQ(lista.Get_Nom_Guardar_Como(), "c:\\x\\Trip.WPT");
  EXPECT_GT(lista.Memory_Size(), lista.Waypoint(0).Memory_Size());
  EXPECT_TRUE(lista.Aceptas_Drag(lista.Waypoint(0), false));
  TElementoGPS foto(TipoObj_Foto, nullptr);
  EXPECT_FALSE(lista.Aceptas_Drag(foto, false));
  // A photo is accepted only when the second argument is true; a waypoint is accepted even without
  // it.
  EXPECT_TRUE(lista.Aceptas_Drag(foto, true));
  int32_t indice = -1;
  TStringNomFitx icono;
  // The icon comes back as an index in the reference argument, with a null return value.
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
  // Writing to the vector directly bypasses Insert_Waypoint, so the parent link must be set by
  // hand.
  c->SetPadre(&lista);
  // Numero counts slots, empty ones included: two waypoints and two gaps make 4.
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
  // With no waypoints there is no index to give, hence -1.
  EXPECT_EQ(lista.Nearest_Waypoint(TPuntoCoord()), -1);
  TPuntoCoord centro;
  centro.Set_Grados(TPuntoGrados(1.5, 42.5));
  for (double lon : {1.6, 1.4, 1.45, 1.55}) {
    auto* b = new TBaliza;
    b->posicion.Set_Grados(TPuntoGrados(lon, 42.5));
    lista.Insert_Waypoint(b, -1, false);
  }
  lista.Insert_Waypoint(new TBaliza, 0, false);  // a waypoint without position is never the nearest
  // After the insert at 0 the indexes are 1.6 at 1, 1.4 at 2, 1.45 at 3 and 1.55 at 4. The last
  // two are both 0.05 degrees from 1.5, and the lower index wins.
  EXPECT_EQ(lista.Nearest_Waypoint(centro), 3);
  TPuntoCoord antes = lista.Waypoint(1).posicion;
  lista.Cambia_Datums_Todo(0, 0);
  // Changing from a datum to itself must not shift the position.
  EXPECT_TRUE(lista.Waypoint(1).posicion.Same_Position(antes));
}

}  // namespace

namespace {

TPuntoCoord En(double lon, double lat) {
  TPuntoCoord p;
  p.Set_Grados(TPuntoGrados(lon, lat));
  return p;
}


TEST(Balizas, ExtentFollowsEditsAndAKeptExtentStandsForAnEmptyList) {
  TBalizas lista;
  lista.tipo_lista = TBalizas::kSinNombreDefecto;
  TRectCoord r;
  // An empty list without a kept extent has nothing to add, and says so by returning false.
  EXPECT_FALSE(lista.Incre_Extremos(r));
  // A list read only up to its extent answers that extent while it holds no waypoint.
  lista.extension = TRectCoord(En(1.0, 42.0), En(2.0, 43.0));
  lista.extension_guardada = true;
  ASSERT_TRUE(lista.Incre_Extremos(r));
  EXPECT_TRUE(r.Contains(En(1.5, 42.5)));

  auto* b = new TBaliza;
  b->posicion = En(7.4, 43.7);
  lista.Insert_Waypoint(b, -1, true);
  // The first real waypoint replaces the kept extent and is not merged into it, which is why (1.5,
  // 42.5) falls outside afterwards.
  EXPECT_FALSE(lista.extension_guardada);
  EXPECT_TRUE(lista.extension.Contains(b->posicion));
  EXPECT_FALSE(lista.extension.Contains(En(1.5, 42.5)));
  TRectCoord desde_balizas;
  ASSERT_TRUE(lista.Incre_Extremos(desde_balizas));
  EXPECT_TRUE(desde_balizas.Contains(b->posicion));
  EXPECT_FALSE(desde_balizas.Contains(En(1.5, 42.5)));
}

TEST(Balizas, GroundHeightsOnceTheSourceHasThemAndTheBudgetAllows) {
  TBalizas lista;
  lista.tipo_lista = TBalizas::kSinNombreDefecto;
  auto* este = new TBaliza;
  este->posicion = En(1.5, 42.5);
  // The waypoint carries one polyline point at longitude 2.0, so the list has three points that
  // need ground: 1.5, 2.0 and -1.0.
  este->polilinea = new TPolilineaCoords(este);
  este->polilinea->puntos.New_Item() = En(2.0, 42.5);
  auto* oeste = new TBaliza;
  oeste->posicion = En(-1.0, 42.5);
  oeste->posicion.altitud = 33.0f;
  lista.Insert_Waypoint(este, -1, false);
  lista.Insert_Waypoint(oeste, -1, false);

  quorv_test::SueloPrueba suelo;
  suelo.con_datos = false;
  lista.ApoyaSuelo(suelo);
  // Without data the list does not even ask, and it stays ready to try in a later call.
  EXPECT_EQ(suelo.preguntas, 0);
  suelo.con_datos = true;
  suelo.presupuesto.usados = 101;  // this frame's budget is spent
  lista.ApoyaSuelo(suelo);
  EXPECT_EQ(suelo.preguntas, 0);
  EXPECT_TRUE(suelo.presupuesto.agotado);

  // The ground under the polyline's point is still loading: that point waits 3000 ms for its height.
  suelo.presupuesto.Reset();
  // Ground counts as loading from longitude 1.8 eastwards: the waypoint at 1.5 gets its height,
  // its polyline point at 2.0 does not.
  suelo.pendiente_desde = 1.8;
  float const antes = este->polilinea->puntos[0].altitud;
  uint32_t const inicio = plat::TickCount();
  lista.ApoyaSuelo(suelo);
  EXPECT_EQ(suelo.preguntas, 3);
  EXPECT_EQ(este->posicion.altitud, 150.0f);
  EXPECT_EQ(este->polilinea->puntos[0].altitud, antes);
  EXPECT_EQ(oeste->posicion.altitud, 33.0f);  // no ground there: the altitude stays
  EXPECT_EQ(suelo.presupuesto.pasos, 1);
  // Unsigned subtraction gives the right wait even if the tick counter wraps in between. The upper
  // bound leaves 60 seconds of slack for a slow run.
  uint32_t const espera = lista.reintento_suelo - inicio;
  EXPECT_GE(espera, 3000u);
  EXPECT_LT(espera, 3000u + 60000u);
  lista.ApoyaSuelo(suelo);
  EXPECT_EQ(suelo.preguntas, 3);  // not before the retry time

  suelo.pendiente_desde = 1e9;
  lista.reintento_suelo = plat::TickCount();  // the retry time has come
  lista.ApoyaSuelo(suelo);
  // The retry goes through all three points again, not just the one that was waiting, so the count
  // rises from 3 to 6.
  EXPECT_EQ(suelo.preguntas, 6);
  EXPECT_EQ(este->polilinea->puntos[0].altitud, 200.0f);
  // Zero means that no retry is pending.
  EXPECT_EQ(lista.reintento_suelo, 0u);
  // Done: later frames ask nothing.
  lista.ApoyaSuelo(suelo);
  EXPECT_EQ(suelo.preguntas, 6);
}

TEST(Balizas, NewWaypointAtAPositionTakesAnAutomaticName) {
  TBalizas lista;
  lista.tipo_lista = TBalizas::kSinNombreDefecto;
  TBaliza* b = lista.New_Waypoint_At(nullptr, En(1.5, 42.5), "Flag");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(lista.Find_Waypoint(b), 0);
  EXPECT_EQ(std::string(b->nom.c_str()).rfind("wpt", 0), 0u);
  EXPECT_EQ(b->simbolo, "Flag");
  EXPECT_TRUE(b->Tiene_Tiempo());
  EXPECT_TRUE(lista.Modificado());
  TBaliza* sin_simbolo = lista.New_Waypoint_At(nullptr, En(1.6, 42.5), "");
  ASSERT_NE(sin_simbolo, nullptr);
  // An empty symbol is replaced by the default "Waypoint".
  EXPECT_EQ(sin_simbolo->simbolo, "Waypoint");
  lista.flags |= TElementoGPS::kFlagBloqueado;
  EXPECT_EQ(lista.New_Waypoint_At(nullptr, En(1.7, 42.5), nullptr), nullptr);
  // The refused third call adds nothing to the list.
  EXPECT_EQ(lista.Numero(), 2);
}

}  // namespace

namespace {

TEST(Balizas, PackedWaypointsOutliveTheirListWhileHeld) {
  // Both pointers are declared outside the block so that they are still held after the list has
  // been destroyed.
  TBaliza* sacada = nullptr;
  TElementoGPS* como_elemento = nullptr;
  {
    TBalizas lista;
    lista.tipo_lista = TBalizas::kSinNombreDefecto;
    lista.flags |= TElementoGPS::kFlagBloqueado;  // a loader fills the list it has locked
    ASSERT_TRUE(lista.Reserve_Packed(3));
    // Four waypoints are requested from a block of three, to cover the step from packed to
    // separate storage.
    TBaliza* b[4];
    for (int i = 0; i < 4; ++i) {
      b[i] = lista.New_Waypoint();
      ASSERT_NE(b[i], nullptr);
      b[i]->nom.Dsprintf("w%d", i);
      // The latitudes fall as 3000, 2000, 1000, 0, so sorting reverses the order completely.
      b[i]->posicion.Set_Raw(0, (3 - i) * 1000);
      EXPECT_EQ(b[i]->GetPadre(), &lista);
    }
    EXPECT_FALSE(lista.Modificado());
    EXPECT_EQ(lista.bloque, nullptr);  // full: the fourth has an allocation of its own
    EXPECT_EQ(b[1] - b[0], 1);         // packed back to back
    lista.flags &= ~TElementoGPS::kFlagBloqueado;

    // Reordering moves pointers, never the waypoints.
    lista.Sort_Waypoints(TBalizasBase::Compare_Latitude, nullptr);
    EXPECT_EQ(&lista.Waypoint(0), b[3]);
    EXPECT_EQ(&lista.Waypoint(3), b[0]);
    // An offset of -3 takes b[0] from the last index to the first, leaving b[0], b[3], b[2], b[1].
    ASSERT_TRUE(lista.Desplaza_Orden_hijo(b[0], -3));
    EXPECT_EQ(&lista.Waypoint(0), b[0]);

    ASSERT_TRUE(lista.Saca_Hijo(*b[1]));
    sacada = b[1];
    ASSERT_TRUE(lista.Saca_Hijo(*b[2]));
    // Held as the base type, so that the later delete goes through TElementoGPS and not through
    // TBaliza.
    como_elemento = b[2];
    // A packed waypoint ends like any other.
    delete &lista.Waypoint(0);
    // The slot still points at the deleted waypoint and has to go before the list is destroyed.
    // Only b[3] is then left for the list to free.
    lista.balizas.Remove_Slot(0);
  }
  // The list is gone; the block lives on with the waypoints taken out of it.
  EXPECT_EQ(sacada->nom, "w1");
  delete sacada;
  EXPECT_EQ(static_cast<TBaliza*>(como_elemento)->nom, "w2");
  delete como_elemento;

  TBalizas grande;
  // The division gives the largest count that fits into kMaxBytes, so adding one is the smallest
  // request that must fail. Zero is refused as well.
  EXPECT_FALSE(grande.Reserve_Packed(static_cast<int32_t>(TBloqueBalizas::kMaxBytes / sizeof(TBaliza)) + 1));
  EXPECT_FALSE(grande.Reserve_Packed(0));
  // A failed reservation does not stop New_Waypoint, which then allocates the waypoint separately.
  EXPECT_NE(grande.New_Waypoint(), nullptr);
  ASSERT_TRUE(grande.Reserve_Packed(10));
  grande.New_Waypoint();
  grande.Vacia();  // lets go of the block half used
  EXPECT_EQ(grande.bloque, nullptr);
  EXPECT_EQ(grande.Numero(), 0);
}

}  // namespace

namespace {

TEST(Balizas, HintNamesTheFileWithSeveralWaypointFilesAndTheFilesAttachmentPage) {
  TBalizas lista;
  lista.nom = "c:\\trips\\Trip.wpt";
  auto* b = new TBaliza;
  b->nom = "Camp";
  lista.Insert_Waypoint(b, -1, false);
  TboolConfig multiples(true);
  TAjustesBalizas ajustes;
  ajustes.multiples_waypoint_files = &multiples;
  // The settings are bound by pointer to locals of this test, so they are unbound again as soon as
  // the hint has been built.
  Bind_Balizas_Settings(&ajustes);
  DString hint;
  b->Hint_Elemento(hint, TTemps64_UTC(), nullptr, TTemps64_UTC());
  Bind_Balizas_Settings(nullptr);
  std::string h = hint.c_str();
  // The file name comes last in the hint, on a line of its own: two characters of line break and
  // eight of "Trip.wpt" make the 10 compared here.
  EXPECT_EQ(h.substr(h.size() - 10), "\r\nTrip.wpt") << h;

  TElementoGPS* pagina = lista.Retorna_Val_Campo_Elemento(717);
  ASSERT_NE(pagina, nullptr);
  // The page has the list as its parent, so an edit made through it reaches the list's own
  // container.
  EXPECT_EQ(pagina->GetPadre(), &lista);
  EXPECT_EQ(lista.Retorna_Val_Campo_Elemento(1802), nullptr);
  TValCampo v(0, "notes.txt", nullptr);
  DString error;
  // Writing a file name into field 2851 of the page adds an attachment to the list, not to the
  // waypoint b.
  ASSERT_TRUE(pagina->Modifica_Campo_Global2(2851, v, error));
  ASSERT_NE(lista.contenedor, nullptr);
  EXPECT_EQ(lista.contenedor->GetPadre(), &lista);
  EXPECT_EQ(lista.contenedor->ficheros.Count(), 1);
}

}  // namespace
