/*
 * Exercises a map object in memory: its defaults, kind flags, names, emptiness, drag and ordering
 * rules, vector map, reset, deletion order and load switches. No map file is read with success
 * here; the cases that try to read or open one expect a refusal. Small helpers turn a plain map
 * into a hypermap or attach a test double as its vector map, so a test can set what the map sees
 * below it. The tests share one global, the list in which deleted elements leave their names, and
 * the test that uses it sets it and clears it again.
 */
#include "engine/maps/mapa.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/elements/campos.h"
#include "engine/maps/layers/capas_polilineas.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "tests/support/mapa_vectorial_doble.h"

namespace {

using quorv_test::TCreadorDoble;
using quorv_test::TMapaVectorialDoble;

std::string Texto(DString const& d) { return d.c_str(); }

// Elements that write their name into a shared list when they are deleted.
std::vector<std::string>* g_borrados = nullptr;

// The name is written from the destructor body, where the base class and its nom still exist.
// While g_borrados is null nothing is recorded, so these elements can also be used outside a
// recording.
class CapaRegistrada : public TElementoGPS {
 public:
  CapaRegistrada(char const* nombre, TTipoObjetoGPS tipo, TElementoGPS* padre) : TElementoGPS(tipo, padre) {
    nom = nombre;
  }
  ~CapaRegistrada() override {
    if (g_borrados != nullptr) g_borrados->push_back(nom.c_str());
  }
};

// Hace_Hipermapa uses this type for its sub-maps in several tests, and the null check keeps those
// tests from recording anything.
class MapaRegistrado : public TMapa {
 public:
  MapaRegistrado(char const* nombre, TElementoGPS* padre) : TMapa(padre) { nom = nombre; }
  ~MapaRegistrado() override {
    if (g_borrados != nullptr) g_borrados->push_back(nom.c_str());
  }
};

// A hypermap of the named sub-maps.
void Hace_Hipermapa(TMapa& mapa, std::vector<char const*> const& sub) {
  // The map takes over both the layer set and the sub-maps and deletes them with itself. An empty
  // list of names still gives a hypermap, only one without sub-maps.
  mapa.Hyper_Layers = new THyperMapLayers;
  for (char const* n : sub) mapa.Hyper_Layers->sub_mapas.Insert(new MapaRegistrado(n, &mapa));
}

// Sets Vector_Map and Vector_File together, because some rules look at the object and others at
// the file name. The returned pointer lets the test adjust the double afterwards; it must not be
// used once the map has been reset or destroyed.
TMapaVectorialDoble* Con_Doble(TMapa& mapa, char const* fichero) {
  TMapaVectorialDoble* doble = new TMapaVectorialDoble(&mapa);
  doble->nom = fichero;
  mapa.Vector_Map = doble;
  mapa.Vector_File = fichero;
  return doble;
}

// Minus one stands for "not set" in sizes, zoom limits and memory use, but Datum starts at 0 and
// Kind at 0. Two calibration entries exist from the start although the first is not valid, so
// Calibration.Count() alone does not tell whether a map is calibrated.
TEST(Mapa, NewMapDefaults) {
  TMapa m(nullptr);
  EXPECT_EQ(m.Tipo_Obj(), TipoObj_Mapa);
  EXPECT_EQ(m.Bitmap_Width, -1);
  EXPECT_EQ(m.Bitmap_Height, -1);
  EXPECT_EQ(m.Alpha, 255);
  EXPECT_EQ(m.Kind, 0u);
  EXPECT_FLOAT_EQ(m.Load_Progress, 1.0f);
  EXPECT_FLOAT_EQ(m.Load_Progress_2, -1.0f);
  EXPECT_FLOAT_EQ(m.Max_Zoom, -1.0f);
  EXPECT_FLOAT_EQ(m.Min_Zoom, -1.0f);
  EXPECT_FLOAT_EQ(m.Orientation, -1.0f);
  EXPECT_FLOAT_EQ(m.Cached_Pixels_Per_Metre, -1.0f);
  EXPECT_EQ(m.Transparent_Colour, -1);
  EXPECT_EQ(m.Memory_Use, -1);
  EXPECT_EQ(m.Datum, 0);
  EXPECT_EQ(m.Calibration.Count(), 2);
  EXPECT_FALSE(m.Calibration[0].Es_Valido());
  EXPECT_EQ(m.Vector_Map, nullptr);
  EXPECT_EQ(m.Image, nullptr);
  EXPECT_EQ(m.Hyper_Layers, nullptr);
  EXPECT_EQ(m.As_Relieve(), nullptr);
  EXPECT_FALSE(m.Is_Catalogue_Entry());
  EXPECT_EQ(m.PuedeCopiarCortarPegarBorrar(), 15);
  EXPECT_TRUE(m.Visible_Modificable());
  EXPECT_EQ(&m.View_Projection(), &m.Projection);
}

// The expected values add up from bits: 0x2 is present in each computed case, 0x4 comes with a
// vector file or a vector map, 0x8 with an image file and 0x40 with a remote map. The last case
// has them all: 0x2 + 0x4 + 0x8 + 0x40 = 0x4E.
TEST(Mapa, KindFlagsByFilesVectorMapAndRemote) {
  struct Caso {
    char const* imagen;
    char const* vectorial;
    bool con_mapa_vectorial;
    bool remoto;
    uint32_t tipo;
  };
  for (Caso const& c : {Caso{"", "", false, false, 0x2}, Caso{"a.rmap", "", false, false, 0xA},
                        Caso{"", "a.mpvf", false, false, 0x6}, Caso{"", "", true, false, 0x6},
                        Caso{"a.rmap", "", false, true, 0x4A}, Caso{"a.rmap", "b.mpvf", true, true, 0x4E}}) {
    TMapa m(nullptr);
    m.Image_File = c.imagen;
    m.Vector_File = c.vectorial;
    // With no Vector_File in the third case, the object alone has to bring the 0x4 bit.
    if (c.con_mapa_vectorial) m.Vector_Map = new TMapaVectorialDoble(&m);
    m.Remote = c.remoto ? 1 : 0;
    m.Update_Kind_Flags();
    EXPECT_EQ(m.Get_Kind_Flags(), c.tipo) << c.imagen << " " << c.vectorial;
    // A second call keeps what the first computed, whatever changed since.
    m.Image_File = "other.rmap";
    m.Update_Kind_Flags();
    EXPECT_EQ(m.Get_Kind_Flags(), c.tipo);
  }
  // A Kind that is not zero counts as already computed: 0x1000 stays as it is and gains neither
  // 0x2 nor the 0x8 of the image.
  TMapa leido(nullptr);
  leido.Kind = 0x1000;  // as "Type=" gave it
  leido.Image_File = "a.rmap";
  leido.Update_Kind_Flags();
  EXPECT_EQ(leido.Kind, 0x1000u);
}

// The double claims a road network in both rounds, so only the starting Kind differs: from 0 the
// network bit is added, from 0x1 it is not.
TEST(Mapa, RoadNetworkBitUnlessBitOne) {
  for (uint32_t inicial : {0u, 0x1u}) {
    TMapa m(nullptr);
    TMapaVectorialDoble* doble = Con_Doble(m, "r.mpvf");
    doble->red = true;
    m.Kind = inicial;
    m.Update_Kind_Flags();
    EXPECT_EQ((m.Kind & kTipoMapaRed) != 0, inicial == 0) << inicial;
  }
  // Without a network the result is exactly 0x6, which shows that the network bit lies outside the
  // ordinary vector map bits.
  TMapa sin_red(nullptr);
  Con_Doble(sin_red, "r.mpvf");
  sin_red.Update_Kind_Flags();
  EXPECT_EQ(sin_red.Kind, 0x6u);
}

// A "mainfile.imp" takes the name of its folder only when that folder ends in ".hmap"; in other
// folders it is named like a normal file, without path and extension. Display_Name wins over both.
// The text for comparisons drops the path but keeps the extension.
TEST(Mapa, ElementNames) {
  TMapa m(nullptr);
  m.nom = "C:\\maps\\X.hmap\\mainfile.imp";
  DString n;
  m.Nom__Elemento(n);
  EXPECT_EQ(Texto(n), "X.hmap");
  m.nom = "C:\\maps\\Andorra.imp";
  m.Nom__Elemento(n);
  EXPECT_EQ(Texto(n), "Andorra");
  EXPECT_STREQ(m.StrForComparations(), "Andorra.imp");
  m.nom = "C:\\maps\\other\\mainfile.imp";
  m.Nom__Elemento(n);
  EXPECT_EQ(Texto(n), "mainfile");
  m.Display_Name = "Pyrenees";
  m.Nom__Elemento(n);
  EXPECT_EQ(Texto(n), "Pyrenees");
}

TEST(Mapa, EmptyMaps) {
  TMapa nuevo(nullptr);
  EXPECT_TRUE(nuevo.Es_Vacio());
  TMapa con_imagen(nullptr);
  con_imagen.Image_File = "a.rmap";
  EXPECT_FALSE(con_imagen.Es_Vacio());
  TMapa con_nombre(nullptr);
  con_nombre.nom = "a.imp";
  EXPECT_FALSE(con_nombre.Es_Vacio());
  // The untitled name outweighs the image file: the same image under no name at all made
  // con_imagen not empty.
  TMapa sin_titulo(nullptr);
  sin_titulo.nom = Untitled_Map_Name();
  sin_titulo.Image_File = "a.rmap";
  EXPECT_TRUE(sin_titulo.Es_Vacio());
  // Blank has the last word, even over a real name and an image file.
  TMapa blanco(nullptr);
  blanco.nom = "a.imp";
  blanco.Image_File = "a.rmap";
  blanco.Blank = 1;
  EXPECT_TRUE(blanco.Es_Vacio());
  // The layer set alone makes the map not empty, even with no sub-maps in it.
  TMapa hiper(nullptr);
  Hace_Hipermapa(hiper, {});
  EXPECT_FALSE(hiper.Es_Vacio());
}

// The extension changes only once a vector map is attached: the same ".mpvf" name comes back
// untouched before Con_Doble and as ".MPV" after it. A name that already ends in ".mpv" keeps its
// own lower case.
TEST(Mapa, SaveAsNameOfAVectorMap) {
  TMapa m(nullptr);
  m.nom = "C:\\maps\\x.mpvf";
  EXPECT_EQ(Texto(m.Get_Nom_Guardar_Como()), "C:\\maps\\x.mpvf");
  Con_Doble(m, "C:\\maps\\x.mpvf");
  EXPECT_EQ(Texto(m.Get_Nom_Guardar_Como()), "C:\\maps\\x.MPV");
  TMapa mpv(nullptr);
  mpv.nom = "C:\\maps\\y.mpv";
  Con_Doble(mpv, "C:\\maps\\y.mpv");
  EXPECT_EQ(Texto(mpv.Get_Nom_Guardar_Como()), "C:\\maps\\y.mpv");
}

// Drawing and picture formats are not natural names, in upper case either ("a.DXF"); a name
// without an extension is.
TEST(Mapa, NaturalNamesByExtension) {
  struct Caso {
    char const* nombre;
    bool natural;
  };
  for (Caso c : {Caso{"a.dgn", false}, Caso{"a.DXF", false}, Caso{"a.dwg", false}, Caso{"a.shp", false},
                 Caso{"a.mp", false}, Caso{"a.jpg", false}, Caso{"a.png", false}, Caso{"a.bmp", false},
                 Caso{"a.imp", true}, Caso{"a.mpvf", true}, Caso{"a.mpv", true}, Caso{"a", true}}) {
    TMapa m(nullptr);
    m.nom = c.nombre;
    EXPECT_EQ(m.NombreElemNatural(), c.natural) << c.nombre;
  }
}

TEST(Mapa, OnlyVisibilityIsEditable) {
  TMapa m(nullptr);
  EXPECT_TRUE(m.Campo_Global_Editable(2708));
  EXPECT_FALSE(m.Campo_Global_Editable(2707));
  EXPECT_FALSE(m.Campo_Global_Editable(806));
  DString error("previous");
  TValCampo v;
  // The number is cut to a yes or no somewhere between 0.4 and 0.6: 0.4 clears the visible flag
  // and 0.6 sets it.
  v.SetDouble(0.4);
  EXPECT_TRUE(m.Modifica_Campo_Global2(2708, v, error));
  EXPECT_EQ(m.flags & TElementoGPS::kFlagVisible, 0u);
  v.SetDouble(0.6);
  EXPECT_TRUE(m.Modifica_Campo_Global2(2708, v, error));
  EXPECT_NE(m.flags & TElementoGPS::kFlagVisible, 0u);
  // The refusal gives no reason: the text "previous" is gone by now and nothing has replaced it.
  EXPECT_FALSE(m.Modifica_Campo_Global2(806, v, error));
  EXPECT_TRUE(error.IsEmpty());
}

// The second argument is a shift from the current place, not a target index. From a, b, c a shift
// of +2 gives b, c, a; there +1 and -3 would leave the list and are refused without moving
// anything, and -1 gives b, a, c.
TEST(Mapa, MovingSubMapsOfAHypermap) {
  TMapa simple(nullptr);
  EXPECT_FALSE(simple.Desplaza_Orden_hijo(&simple, 0));
  TMapa m(nullptr);
  Hace_Hipermapa(m, {"a", "b", "c"});
  VectorP<TMapa>& sub = m.Hyper_Layers->sub_mapas;
  TMapa* a = &sub[0];
  EXPECT_TRUE(m.Desplaza_Orden_hijo(a, 0));
  EXPECT_TRUE(m.Desplaza_Orden_hijo(a, 2));
  EXPECT_EQ(&sub[2], a);
  EXPECT_EQ(Texto(sub[0].nom), "b");
  EXPECT_FALSE(m.Desplaza_Orden_hijo(a, 1));
  EXPECT_FALSE(m.Desplaza_Orden_hijo(a, -3));
  EXPECT_TRUE(m.Desplaza_Orden_hijo(a, -1));
  EXPECT_EQ(&sub[1], a);
  EXPECT_EQ(sub.Count(), 3);
  TMapa uno(nullptr);
  Hace_Hipermapa(uno, {"a"});
  // A shift of 0 is accepted among three sub-maps but refused here, where there is nothing to
  // change places with.
  EXPECT_FALSE(uno.Desplaza_Orden_hijo(&uno.Hyper_Layers->sub_mapas[0], 0));
}

// The kind of map decides: a hypermap takes maps unless it is named ".hmap", a vector map takes
// tracks, routes and waypoints but no groups, and a raster map takes groups but no tracks. A blank
// map refuses both the group and the track.
TEST(Mapa, WhatAMapAcceptsWhenDropped) {
  TMapa hiper(nullptr);
  Hace_Hipermapa(hiper, {});
  TMapa hmap(nullptr);
  Hace_Hipermapa(hmap, {});
  hmap.nom = "C:\\x.HMAP";
  TMapa blanco(nullptr);
  blanco.Blank = 1;
  TMapa vectorial(nullptr);
  Con_Doble(vectorial, "v.mpvf");
  TMapa raster(nullptr);
  struct Caso {
    TMapa* mapa;
    TTipoObjetoGPS tipo;
    bool acepta;
  };
  for (Caso c : {Caso{&hiper, TipoObj_Mapa, true}, Caso{&hiper, TipoObj_Track, false},
                 Caso{&hmap, TipoObj_Mapa, false}, Caso{&blanco, TipoObj_Grupo, false},
                 Caso{&blanco, TipoObj_Track, false}, Caso{&vectorial, TipoObj_Track, true},
                 Caso{&vectorial, TipoObj_Ruta, true}, Caso{&vectorial, TipoObj_Baliza, true},
                 Caso{&vectorial, TipoObj_Balizas, true}, Caso{&vectorial, TipoObj_Grupo, false},
                 Caso{&raster, TipoObj_Grupo, true}, Caso{&raster, TipoObj_Track, false}}) {
    TElementoGPS arrastrado(c.tipo, nullptr);
    EXPECT_EQ(c.mapa->Aceptas_Drag(arrastrado, true), c.acepta) << static_cast<int>(c.tipo);
    // With the second argument false, even the pairs accepted above are refused.
    EXPECT_FALSE(c.mapa->Aceptas_Drag(arrastrado, false));
  }
}

TEST(Mapa, TakingLayersOutSearchesFromTheEnd) {
  TMapa m(nullptr);
  EXPECT_FALSE(m.Saca_Hijo(m));
  Hace_Hipermapa(m, {});
  TElementoGPS* capa = new TElementoGPS(TipoObj_Track, &m);
  TElementoGPS* otra = new TElementoGPS(TipoObj_Balizas, &m);
  VectorP<TElementoGPS>& capas = m.Hyper_Layers->capas;
  capas.Insert(capa);
  capas.Insert(otra);
  capas.Insert(capa);  // the same layer twice: the later one goes
  // The list is capa, otra, capa, and the search from the end removes index 2; from the front it
  // would leave otra, capa. Just one entry for capa may remain, because the map deletes its layers
  // and would otherwise delete it twice.
  EXPECT_TRUE(m.Saca_Hijo(*capa));
  ASSERT_EQ(capas.Count(), 2);
  EXPECT_EQ(&capas[0], capa);
  EXPECT_EQ(&capas[1], otra);
  TElementoGPS ajena(TipoObj_Track, nullptr);
  EXPECT_FALSE(m.Saca_Hijo(ajena));
}

// The three maps share one parent, so the raster map has to come last: its change reaches the
// parent and leaves it modified for the rest of the test.
TEST(Mapa, ChangesUnderOwnVectorMapsAreIgnored) {
  TElementoGPS padre(TipoObj_CjtoCharts, nullptr);
  TMapa mpvf(&padre);
  Con_Doble(mpvf, "x.mpvf");
  mpvf.TeModifique();
  EXPECT_FALSE(mpvf.Modificado());
  EXPECT_FALSE(padre.Modificado());
  TMapa vmap(&padre);
  Con_Doble(vmap, "x.VMAP");
  vmap.TeModifique();
  EXPECT_FALSE(vmap.Modificado());
  TMapa raster(&padre);
  raster.TeModifique();
  EXPECT_TRUE(raster.Modificado());
  EXPECT_TRUE(padre.Modificado());
}

TEST(Mapa, FindingElementsInsideTheMap) {
  TMapa m(nullptr);
  Hace_Hipermapa(m, {"a"});
  TMapa& sub = m.Hyper_Layers->sub_mapas[0];
  TMapaVectorialDoble* doble = Con_Doble(sub, "s.mpvf");
  // hijo and estilos live on the stack and are destroyed before m and its double, so the double
  // may only point to them and must not delete them.
  TElementoGPS hijo(TipoObj_Polilinea, doble);
  doble->hijos.Insert(&hijo);
  TCapasPolilineas estilos(doble, 0);
  doble->estilos = &estilos;
  TElementoGPS* capa = new TElementoGPS(TipoObj_Track, &m);
  m.Hyper_Layers->capas.Insert(capa);
  TElementoGPS ajeno(TipoObj_Track, nullptr);
  EXPECT_TRUE(m.Busca_Elemento_GPS(m));
  EXPECT_TRUE(m.Busca_Elemento_GPS(sub));
  EXPECT_TRUE(m.Busca_Elemento_GPS(hijo));
  EXPECT_TRUE(m.Busca_Elemento_GPS(*capa));
  EXPECT_TRUE(sub.Busca_Elemento_GPS(*doble));
  EXPECT_TRUE(sub.Busca_Elemento_GPS(estilos));
  // The search from the top goes through the sub-map and its vector map down to the style set. It
  // does not go upwards: sub fails to find capa, which belongs to its parent.
  EXPECT_TRUE(m.Busca_Elemento_GPS(estilos));
  EXPECT_FALSE(m.Busca_Elemento_GPS(ajeno));
  EXPECT_FALSE(sub.Busca_Elemento_GPS(*capa));
  // Children and hints come from the vector map.
  EXPECT_EQ(sub.TieneHijos(), 1);
  // This list only borrows its entries too, since hijo is on the stack.
  VectorP<TElementoGPS> hijos(4, 4, false);
  sub.ObtenHijos(hijos);
  ASSERT_EQ(hijos.Count(), 1);
  EXPECT_EQ(&hijos[0], &hijo);
  doble->pista = "road";
  DString pista("old");
  sub.Hint_Elemento(pista, TTemps64_UTC(), nullptr, TTemps64_UTC());
  EXPECT_EQ(Texto(pista), "road");
  // The hypermap has no vector map of its own, so the hint is emptied and does not keep "road"
  // from the previous call.
  m.Hint_Elemento(pista, TTemps64_UTC(), nullptr, TTemps64_UTC());
  EXPECT_TRUE(pista.IsEmpty());
}

TEST(Mapa, ReadingChoosesByExtension) {
  for (char const* nombre : {"C:\\maps\\x.foo", "C:\\maps\\noextension"}) {
    TMapa m(nullptr);
    // Leftovers of an earlier map, which have to be gone after the call although the extension is
    // refused: a failed read does not keep the old contents.
    m.Bitmap_Width = 10;
    m.Main_Polygon_Bitmap.Insert(new vector2D(1, 1));
    m.Main_Polygon.puntos.Insert(new TPuntoCoord());
    DString error;
    EXPECT_FALSE(m.Lee(nombre, error, nullptr));
    EXPECT_EQ(Texto(error), Texto(TIdiomaDefGPS::Texto('K', 24)) + " " + nombre);
    EXPECT_EQ(m.Bitmap_Width, -1);
    EXPECT_EQ(m.Main_Polygon.puntos.Count(), 0);
  }
}

TEST(Mapa, WhatFollowsASuccessfulReader) {
  // An image needs a valid calibration, and the two default points are not valid, so no
  // transformation can be made. The map with only a vector file below needs none, and completing
  // it also computes its Kind.
  TMapa sin_puntos(nullptr);
  sin_puntos.Image_File = "a.rmap";
  DString error;
  EXPECT_FALSE(sin_puntos.Completa_Lectura(error));
  EXPECT_EQ(Texto(error), "Error creating transformation matrix for this map");
  TMapa vectorial(nullptr);
  vectorial.Vector_File = "a.mpvf";
  error.Empty();
  EXPECT_TRUE(vectorial.Completa_Lectura(error));
  EXPECT_EQ(vectorial.Kind, 0x6u);
}

TEST(Mapa, VectorMapsAreMadeForOwnFormatsOnly) {
  // While this object is alive, Create_Vector_Map hands out doubles, and ultimo points to the last
  // one made.
  TCreadorDoble creador;
  TMapa mpv(nullptr);
  mpv.Vector_File = "x.mpv";
  mpv.Create_Vector_Map();
  EXPECT_EQ(mpv.Vector_Map, nullptr);
  TMapa mpvf(nullptr);
  mpvf.Vector_File = "x.MPVF";
  mpvf.Create_Vector_Map();
  ASSERT_NE(mpvf.Vector_Map, nullptr);
  EXPECT_EQ(mpvf.Vector_Map, TCreadorDoble::ultimo);
  EXPECT_EQ(mpvf.Vector_Map->GetPadre(), &mpvf);
  TMapaVectorialBase* primero = mpvf.Vector_Map;
  // A second call keeps the existing object, so pointers to it stay valid.
  mpvf.Create_Vector_Map();
  EXPECT_EQ(mpvf.Vector_Map, primero);
}

// There is no TCreadorDoble here, so the map makes the program's own vector map.
TEST(Mapa, TheOwnVectorMapRefusesAFileThatIsNotThere) {
  TMapa m(nullptr);
  m.Vector_File = "C:\\maps\\x.vmap";
  m.Create_Vector_Map();
  ASSERT_NE(m.Vector_Map, nullptr);
  TMapaVectorialBase& v = *m.Vector_Map;
  EXPECT_EQ(v.Tipo_Obj(), TipoObj_MapaVectorial);
  EXPECT_EQ(v.GetPadre(), &m);
  EXPECT_EQ(v.datum, -1);
  DString error;
  EXPECT_FALSE(v.Open_Map_File(m.Vector_File, error, nullptr, &m.Main_Polygon, m.Is_Catalogue_Entry()));
  EXPECT_NE(Texto(error).find("x.vmap"), std::string::npos) << Texto(error);
  float escala = 0;
  EXPECT_FALSE(v.Has_Own_Scale(escala));
  EXPECT_FALSE(v.Styles_After_Open());
  EXPECT_FALSE(v.Scale_For_File());
  EXPECT_FALSE(v.Contains_Coord(TPuntoCoord()));
  // These three answer true even though no file was opened, so a true result from them does not
  // prove that a map was loaded.
  EXPECT_TRUE(v.Prepare_Data(m.Projection, 0, error));
  EXPECT_TRUE(v.Change_Datum(3));
  EXPECT_TRUE(v.Has_Vector_Data());
  EXPECT_FALSE(v.Has_Road_Network());
  // Its own style set is there from the start; the detail factor never reports below 0.45.
  EXPECT_NE(v.Get_Layer_Styles(0), nullptr);
  EXPECT_EQ(v.Get_Detail_Factor(), 0.45f);
  TRectCoord r;
  EXPECT_FALSE(v.Incre_Extremos(r));
  EXPECT_EQ(m.GetPathIcons(), nullptr);
}

TEST(Mapa, ResetEmptiesForReuse) {
  TMapa m(nullptr);
  m.nom = "a.imp";
  m.Image_File = "a.rmap";
  m.Vector_File = "a.mpvf";
  Con_Doble(m, "a.mpvf");
  Hace_Hipermapa(m, {"s"});
  m.Loaded_Flag4 = 1;
  m.Remote = 1;
  m.Calibration_Offset = vector2D(3, 4);
  // Set by hand, since Reset has to clear both flags as well as the fields.
  m.flags |= TElementoGPS::kFlagModificado | TElementoGPS::kFlagVacio;
  m.Reset();
  EXPECT_TRUE(m.nom.IsEmpty());
  EXPECT_TRUE(m.Image_File.IsEmpty());
  EXPECT_TRUE(m.Vector_File.IsEmpty());
  EXPECT_EQ(m.Vector_Map, nullptr);
  EXPECT_EQ(m.Hyper_Layers, nullptr);
  EXPECT_EQ(m.Loaded_Flag4, 0);
  EXPECT_EQ(m.Remote, 0);
  EXPECT_EQ(m.Calibration_Offset.x, 0.0);
  EXPECT_EQ(m.Calibration_Offset.y, 0.0);
  EXPECT_EQ(m.Reservado_2, -1);
  EXPECT_FALSE(m.Modificado());
  EXPECT_EQ(m.flags & TElementoGPS::kFlagVacio, 0u);
  EXPECT_TRUE(m.Es_Vacio());
}

TEST(Mapa, HypermapDeletesOtherLayersBeforeSubMaps) {
  std::vector<std::string> borrados;
  // The list is local to this test, so the pointer must be null again before the test ends; a
  // later destructor would otherwise write into a vector that is gone.
  g_borrados = &borrados;
  {
    TMapa* m = new TMapa(nullptr);
    Hace_Hipermapa(*m, {"sub1", "sub2"});
    m->Hyper_Layers->capas.Insert(new CapaRegistrada("track", TipoObj_Track, m));
    m->Hyper_Layers->capas.Insert(new CapaRegistrada("waypoints", TipoObj_Balizas, m));
    EXPECT_EQ(m->Find_Sub_Map(&m->Hyper_Layers->sub_mapas[1]), &m->Hyper_Layers->sub_mapas[1]);
    // The search covers the sub-maps only, not the hypermap itself.
    EXPECT_EQ(m->Find_Sub_Map(m), nullptr);
    EXPECT_EQ(m->Hyper_Layers->sub_mapas.Capacity(), 10);
    EXPECT_EQ(m->Hyper_Layers->sub_mapas.Step(), 10);
    EXPECT_EQ(m->Hyper_Layers->capas.Capacity(), 3);
    EXPECT_EQ(m->Hyper_Layers->capas.Step(), 10);
    delete m;
  }
  g_borrados = nullptr;
  // The sub-maps were inserted first but are deleted last, so the order comes from the hypermap's
  // destruction and not from the insertions.
  EXPECT_EQ(borrados, (std::vector<std::string>{"track", "waypoints", "sub1", "sub2"}));
}

TEST(Mapa, ImageLoadSwitches) {
  TMapa m(nullptr);
  DString error;
  EXPECT_TRUE(m.Load_Image(1, error, nullptr, 0, nullptr, "/noimage"));
  m.Image_File = "x.rmap";
  bool falta = true;
  // The image is named and no switch holds the load back, so the file that is not there makes it
  // fail.
  EXPECT_FALSE(m.Load_Image(1, error, &falta, 0, nullptr, nullptr));
  TMapa vacio(nullptr);
  // A map that names no image loads with success, and the call still has its side effects: mode 4
  // sets Loaded_Flag4 and "/novisible" clears the visible flag.
  EXPECT_TRUE(vacio.Load_Image(4, error, &falta, 0, nullptr, "/novisible"));
  EXPECT_EQ(vacio.Loaded_Flag4, 1);
  EXPECT_EQ(vacio.flags & TElementoGPS::kFlagVisible, 0u);
}

}  // namespace
