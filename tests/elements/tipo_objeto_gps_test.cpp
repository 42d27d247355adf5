/*
 * These tests check how an element's kind is chosen from a file name, and which dialog number and
 * title belong to an element. Built-in extensions are tried with an empty plug-in list, then a
 * plug-in is added to the global list to show that its declared extensions count too. That list is
 * shared by the whole process, so the plug-in test resets it before it ends.
 */
#include "engine/elements/tipo_objeto_gps.h"

#include <gtest/gtest.h>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/elements/elemento_gps.h"
#include "engine/maps/lista_mapas_plugin.h"

namespace {

// Letter case is ignored, and the match is on the whole extension: "p.jpg" is a photo but "p.jpeg"
// is generic. In "dir.rte\\file" the dot belongs to the folder, so the file has no extension.
TEST(TipoObjeto, ExtensionRules) {
  struct Caso {
    char const* nombre;
    TTipoObjetoGPS tipo;
  };
  for (Caso c : {Caso{"route.rte", TipoObj_Ruta}, Caso{"ROUTE.RTE", TipoObj_Ruta}, Caso{"a.gpx", TipoObj_Intercambio},
                 Caso{"x\\y.Kmz", TipoObj_Intercambio}, Caso{"w.bwpt", TipoObj_Balizas}, Caso{"t.btrk", TipoObj_Track},
                 Caso{"p.jpg", TipoObj_Foto}, Caso{"p.JPG", TipoObj_Foto}, Caso{"p.jpeg", TipoObj_Generico},
                 Caso{"p.png", TipoObj_Generico}, Caso{"m.tif", TipoObj_Mapa}, Caso{"m.ecw", TipoObj_Mapa},
                 Caso{"m.jp2", TipoObj_Mapa}, Caso{"m.sid", TipoObj_Mapa}, Caso{"r.3dr", TipoObj_Relieve},
                 Caso{"r.qdem", TipoObj_Relieve}, Caso{"z.zna", TipoObj_Zonas}, Caso{"j.qjt", TipoObj_Perfil},
                 Caso{"v.vob", TipoObj_Video}, Caso{"g.fgrp", TipoObj_Grupo}, Caso{"p.pol", TipoObj_Polar},
                 Caso{"m.wrl", TipoObj_Modelo3D}, Caso{"n.rds", TipoObj_Red}, Caso{"t.nmea", TipoObj_Track},
                 Caso{"noextension", TipoObj_Generico}, Caso{"dir.rte\\file", TipoObj_Generico}}) {
    EXPECT_EQ(Element_Type_From_Extension(TStringNomFitx(c.nombre)), c.tipo) << c.nombre;
  }
}

TEST(TipoObjeto, PluginDeclaredKindsCountAndMapsComeFirst) {
  TListaMapasPlugIn& plugins = TListaMapasPlugIn::Global();
  EXPECT_EQ(Element_Type_From_Extension(TStringNomFitx("f.xyz")), TipoObj_Generico);
  auto* plugin = new TFormatMapaPlugIn();
  // After the leading 9 come triples of name, extension and kind. "xyz" is declared twice, as 1002
  // and then as 8; the type lookup answers map although the other entry comes first, while
  // Can_Read_Waypoints still accepts the file. Kind 9 has no element type, so "zz" stays generic.
  plugin->Declara_Tipos("9|Waypoints XYZ|xyz|1002|Map XYZ|XYZ|8|Tracks|trq|3|Relief|dm|7|Unknown kind|zz|9");
  plugins.plugins.Insert(plugin);
  EXPECT_EQ(Element_Type_From_Extension(TStringNomFitx("f.xyz")), TipoObj_Mapa);
  EXPECT_EQ(Element_Type_From_Extension(TStringNomFitx("f.TRQ")), TipoObj_Track);
  EXPECT_EQ(Element_Type_From_Extension(TStringNomFitx("f.dm")), TipoObj_Relieve);
  EXPECT_EQ(Element_Type_From_Extension(TStringNomFitx("f.zz")), TipoObj_Generico);
  EXPECT_TRUE(plugins.Can_Read_Waypoints(TStringNomFitx("a.XYZ")));
  EXPECT_TRUE(plugins.Can_Read_Track(TStringNomFitx("a.trq")));
  EXPECT_TRUE(plugins.Can_Read_Relief(TStringNomFitx("a.dm")));
  EXPECT_FALSE(plugins.Can_Read_Image(TStringNomFitx("a.trq")));
  // The same name is generic again after the reset, which shows that the map answer came from the
  // plug-in alone.
  plugins.Reset();
  EXPECT_EQ(Element_Type_From_Extension(TStringNomFitx("f.xyz")), TipoObj_Generico);
}

// For relief and maps the file name decides as well as the type: "a.3DR" gives 15 but "a.hdr"
// gives 16, and "a.mpv" gives 24 but "a.map" gives 2. Video and generic elements give -1.
TEST(TipoObjeto, SaveDialogKindsAndTitles) {
  struct Caso {
    TTipoObjetoGPS tipo;
    char const* nombre;
    int32_t clase;
  };
  for (Caso c : {Caso{TipoObj_Track, "", 0}, Caso{TipoObj_Ruta, "", 5}, Caso{TipoObj_Baliza, "", 51},
                 Caso{TipoObj_Polilinea, "", 51}, Caso{static_cast<TTipoObjetoGPS>(39), "", 51},
                 Caso{TipoObj_Balizas, "", 4}, Caso{TipoObj_Relieve, "a.3DR", 15}, Caso{TipoObj_Relieve, "a.hdr", 16},
                 Caso{TipoObj_Mapa, "a.mpv", 24}, Caso{TipoObj_Mapa, "a.map", 2}, Caso{TipoObj_Polar, "", 35},
                 Caso{TipoObj_MapaVectorial, "", 24}, Caso{TipoObj_Dem, "", 16}, Caso{TipoObj_Capas, "", 55},
                 Caso{TipoObj_Foto, "", 52}, Caso{TipoObj_Video, "", -1}, Caso{TipoObj_Generico, "", -1}}) {
    TElementoGPS e(c.tipo, nullptr);
    e.nom = c.nombre;
    EXPECT_EQ(Save_Dialog_Kind(e), c.clase) << c.tipo << " " << c.nombre;
  }
  EXPECT_EQ(Open_Dialog_Kind(3107), 48);
  EXPECT_EQ(Open_Dialog_Kind(3106), 45);

  TElementoGPS track(TipoObj_Track, nullptr);
  // The marker text shows whether the call wrote anything: a track replaces it, while a route
  // leaves it as it was.
  DString titulo("keep");
  Save_Dialog_Title(track, titulo);
  DString esperado(TIdiomaDefGPS::Texto('I', 8));
  // The menu text may carry '&' marks, which the title must not show.
  esperado.Elimina_Caracter_Todos('&');
  EXPECT_EQ(titulo, esperado);
  TElementoGPS ruta(TipoObj_Ruta, nullptr);
  titulo = "keep";
  Save_Dialog_Title(ruta, titulo);
  EXPECT_EQ(titulo, "keep");
}

}  // namespace
