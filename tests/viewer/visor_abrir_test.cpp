// Opening files in the viewer: the dispatch by kind, lists, job files, the loaders on real files and
// the view that follows an opening.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/monitor_proc.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/elements/balizas.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/session_profile.h"
#include "engine/maps/mapa.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/vol_gps.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "tests/maps/mapa_fixture.h"

namespace {

namespace fs = std::filesystem;
using mapa_test::Texto;

uint32_t Gris(int, int) { return 0x808080; }

// A viewer whose loaders only record what reached them: kind, name and options.
class VisorRegistro : public TVisor_QuorvGPSPocket {
 public:
  struct Llamada {
    std::string tipo;
    std::string nombre;
    std::string opciones;
  };
  TElementoGPS* Registra(char const* tipo, TStringNomFitx const& nombre, char const* opciones = nullptr) {
    llamadas.push_back({tipo, nombre.c_str(), opciones != nullptr ? opciones : ""});
    if (parar_tras > 0 && static_cast<int>(llamadas.size()) == parar_tras && monitor_visto != nullptr) {
      TMonitorProc* padre = monitor_visto->padre.load();
      if (padre != nullptr) padre->Cancelar();
    }
    return con_elemento ? &elemento_devuelto : nullptr;
  }
  TElementoGPS* Open_Map(TStringNomFitx const& n, int32_t modo, bool, TMonitorProc* m, char const* o) override {
    monitor_visto = m;
    modos.push_back(modo);
    return Registra("mapa", n, o);
  }
  TElementoGPS* Open_Waypoint_File(TStringNomFitx const& n, bool) override { return Registra("balizas", n); }
  TElementoGPS* Open_Route(TStringNomFitx const& n, bool) override { return Registra("ruta", n); }
  TElementoGPS* Open_Track(TStringNomFitx const& n, TMonitorProc*) override { return Registra("track", n); }
  bool Load_Job(TStringNomFitx const& n, bool, TMonitorProc*, bool) override {
    Registra("trabajo", n);
    return true;
  }
  TElementoGPS* Import_Exchange_File(TStringNomFitx const& n, bool, bool) override { return Registra("intercambio", n); }
  TElementoGPS* Open_Elevation(TStringNomFitx const& n, char const* o, TMonitorProc*) override {
    return Registra("relieve", n, o);
  }
  TElementoGPS* Open_Other(TStringNomFitx const& n) override { return Registra("otro", n); }

  std::vector<Llamada> llamadas;
  std::vector<int32_t> modos;
  bool con_elemento = false;
  TBalizas elemento_devuelto;
  int parar_tras = 0;
  TMonitorProc* monitor_visto = nullptr;
};

struct Cajas {
  std::vector<std::string> textos;
};

int32_t Caja(void* u, char const* texto, char const* /*titulo*/, uint32_t /*flags*/, int32_t /*extra*/) {
  static_cast<Cajas*>(u)->textos.push_back(texto);
  return 2;
}

template <class Visor>
class ConDocumento : public mapa_test::MapaTest {
 protected:
  void SetUp() override {
    mapa_test::MapaTest::SetUp();
    documento = new TDatos_QuorvGPS_Pocket(&visor.elemento);
    visor.Bind_Document(documento);
    documento->visor = &visor;
    documento->Set_MessageBox_Callback(&Caja, &cajas);
    visor.idc.view_width = 400.0f;
    visor.idc.view_height = 300.0f;
  }
  void TearDown() override {
    delete documento;
    documento = nullptr;
    mapa_test::MapaTest::TearDown();
  }
  bool Caja_Con(std::string const& trozo) const {
    for (auto const& t : cajas.textos) {
      if (t.find(trozo) != std::string::npos) return true;
    }
    return false;
  }

  Visor visor;
  TDatos_QuorvGPS_Pocket* documento = nullptr;
  Cajas cajas;
};

using AbrirArchivo = ConDocumento<VisorRegistro>;

// Every extension of the table reaches the loader of its kind, whatever its case; pictures, road
// networks, groups, polars, zones and unknown kinds reach nothing.
TEST_F(AbrirArchivo, EachExtensionReachesTheLoaderOfItsKind) {
  struct Caso {
    std::string nombre;
    std::string tipo;
  };
  std::vector<Caso> const casos = {
      {"a.imp", "mapa"},    {"a.MAP", "mapa"},     {"a.tif", "mapa"},    {"a.ecw", "mapa"},
      {"a.mpv", "mapa"},    {"a.mpr", "mapa"},     {"a.sid", "mapa"},    {"a.kap", "mapa"},
      {"a.geo", "mapa"},    {"a.dbx", "mapa"},     {"a.mpvf", "mapa"},   {"a.rmap", "mapa"},
      {"a.jp2", "mapa"},    {"a.hmap", "mapa"},    {"a.gml", "mapa"},    {"a.vmap", "mapa"},
      {"a.rtmap", "mapa"},  {"a.wpt", "balizas"},  {"a.mrk", "balizas"}, {"a.upt", "balizas"},
      {"a.loc", "balizas"}, {"a.bwpt", "balizas"}, {"a.rte", "ruta"},    {"a.trk", "track"},
      {"a.igc", "track"},   {"a.plt", "track"},    {"a.cmp", "track"},   {"a.flg", "track"},
      {"a.hrm", "track"},   {"a.log", "track"},    {"a.igz", "track"},   {"a.aprs", "track"},
      {"a.tcx", "track"},   {"a.btrk", "track"},   {"a.crs", "track"},   {"a.prf", "trabajo"},
      {"a.qjt", "trabajo"}, {"a.gpx", "intercambio"}, {"a.kmz", "intercambio"}, {"a.KML", "intercambio"},
      {"a.3dr", "relieve"}, {"a.hdr", "relieve"},  {"a.dat", "relieve"}, {"a.qdem", "relieve"},
      {"a.wrl", "otro"},    {"a.jpg", ""},         {"a.rds", ""},        {"a.fgrp", ""},
      {"a.pol", ""},        {"a.zna", ""},         {"a.avi", ""},        {"a.xyz", ""},
      {"sin_extension", ""}, {"", ""}};
  for (Caso const& c : casos) {
    visor.llamadas.clear();
    TElementoGPS* e = visor.Abre_Archivo(DString(c.nombre.c_str()), false, nullptr, nullptr);
    if (c.tipo.empty()) {
      EXPECT_TRUE(visor.llamadas.empty()) << c.nombre;
      EXPECT_EQ(e, nullptr) << c.nombre;
    } else {
      ASSERT_EQ(visor.llamadas.size(), 1u) << c.nombre;
      EXPECT_EQ(visor.llamadas[0].tipo, c.tipo) << c.nombre;
      EXPECT_EQ(visor.llamadas[0].nombre, c.nombre);
    }
  }
}

// The map mode follows the interactive flag; options go on to maps and reliefs; the quoted name is
// the file and what follows its closing quote reaches nothing.
TEST_F(AbrirArchivo, ModesOptionsAndQuotedNames) {
  visor.Abre_Archivo(DString("a.map"), true, nullptr, "/nothread");
  visor.Abre_Archivo(DString("a.map"), false, nullptr, nullptr);
  EXPECT_EQ(visor.modos, (std::vector<int32_t>{2, 1}));
  EXPECT_EQ(visor.llamadas[0].opciones, "/nothread");
  visor.Abre_Archivo(DString("b.qdem"), false, nullptr, "/x");
  EXPECT_EQ(visor.llamadas.back().opciones, "/x");

  struct Caso {
    std::string nombre;
    std::string fichero;
  };
  std::vector<Caso> const casos = {
      {"\"c.trk\" /option", "c.trk"},
      {"\"ab.trk\"", "ab.trk"},
      // No closing quote, or one too early: the name as it stands.
      {"\"c.trk", "\"c.trk"},
      {"\"a\".trk", "\"a\".trk"},
  };
  for (Caso const& c : casos) {
    visor.llamadas.clear();
    visor.Abre_Archivo(DString(c.nombre.c_str()), false, nullptr, nullptr);
    if (c.fichero.empty()) {
      EXPECT_TRUE(visor.llamadas.empty()) << c.nombre;
    } else {
      ASSERT_EQ(visor.llamadas.size(), 1u) << c.nombre;
      EXPECT_EQ(visor.llamadas[0].nombre, c.fichero) << c.nombre;
    }
  }
}

// Programs and libraries, plain or quoted with a call text, are refused with a text: nothing runs
// and no loader is reached.
TEST_F(AbrirArchivo, ProgramsAndLibrariesAreNeverStartedNorLoaded) {
  std::string const marca = dir + "/ran";
  std::string const guion = Escribe("tool.exe", "#!/bin/sh\ntouch '" + marca + "'\n");
  fs::permissions(guion, fs::perms::owner_all);
  std::string const copia_sh = Escribe("tool.so", "#!/bin/sh\ntouch '" + marca + "'\n");
  fs::permissions(copia_sh, fs::perms::owner_all);
  fs::copy_file(guion, dir + "/lib.dll");
  std::string const interno = quorv_test::Nombre(guion).c_str();
  std::string const dll = quorv_test::Nombre(dir + "/lib.dll").c_str();
  std::string const so = quorv_test::Nombre(copia_sh).c_str();
  for (std::string const& nombre : {interno, "\"" + interno + "\" -x", dll, "\"" + dll + "\" Funcion arg", so}) {
    cajas.textos.clear();
    EXPECT_EQ(visor.Abre_Archivo(DString(nombre.c_str()), true, nullptr, nullptr), nullptr) << nombre;
    ASSERT_EQ(cajas.textos.size(), 1u) << nombre;
    EXPECT_EQ(cajas.textos[0].rfind("This file is a program and is not opened: ", 0), 0u) << cajas.textos[0];
  }
  EXPECT_TRUE(visor.llamadas.empty());
  EXPECT_FALSE(fs::exists(marca));
}

// Six TIF files opened together are read as tiles, five are not; a stop after the second file keeps
// the two; the empty list opens nothing and names that are empty are skipped.
TEST_F(AbrirArchivo, ListsOfFilesOpenTogether) {
  auto lista = [](int n, char const* ext) {
    Vector<TStringNomFitx> v(10, 10);
    for (int i = 0; i < n; ++i) {
      std::string nombre = "m" + std::to_string(i) + ext;
      v.Insert(new TStringNomFitx(nombre.c_str()));
    }
    return v;
  };
  Vector<TStringNomFitx> seis = lista(6, ".tif");
  EXPECT_TRUE(visor.Abre_Archivos(seis, nullptr, false));
  ASSERT_EQ(visor.llamadas.size(), 6u);
  for (auto const& l : visor.llamadas) EXPECT_EQ(l.opciones, "/forcetiles");
  EXPECT_FALSE(visor.abriendo_archivos);

  visor.llamadas.clear();
  Vector<TStringNomFitx> cinco = lista(5, ".tif");
  EXPECT_TRUE(visor.Abre_Archivos(cinco, nullptr, false));
  ASSERT_EQ(visor.llamadas.size(), 5u);
  for (auto const& l : visor.llamadas) EXPECT_EQ(l.opciones, "");

  visor.llamadas.clear();
  visor.parar_tras = 2;
  Vector<TStringNomFitx> cuatro = lista(4, ".map");
  EXPECT_TRUE(visor.Abre_Archivos(cuatro, nullptr, false));
  EXPECT_EQ(visor.llamadas.size(), 2u);
  visor.parar_tras = 0;

  visor.llamadas.clear();
  Vector<TStringNomFitx> vacia(1, 1);
  EXPECT_FALSE(visor.Abre_Archivos(vacia, nullptr, false));
  Vector<TStringNomFitx> con_vacios(4, 4);
  con_vacios.Insert(new TStringNomFitx(""));
  con_vacios.Insert(new TStringNomFitx("x.trk"));
  con_vacios.Insert(new TStringNomFitx(""));
  EXPECT_TRUE(visor.Abre_Archivos(con_vacios, nullptr, false));
  ASSERT_EQ(visor.llamadas.size(), 1u);
  EXPECT_EQ(visor.llamadas[0].nombre, "x.trk");
}

// A job profile opens its files in list order, relative names in the data folder (maps in the maps
// folder); names of waypoint files without an extension are skipped.
TEST_F(AbrirArchivo, AJobOpensItsListsInOrderAndResolvesRelativeNames) {
  TConfig& config = TConfig::Global();
  DString const datos_antes = config.Data.c_str();
  DString const mapas_antes = config.Maps2.c_str();
  std::string const carpeta_datos = quorv_test::Nombre(dir + "/datos").c_str();
  std::string const carpeta_mapas = quorv_test::Nombre(dir + "/mapas").c_str();
  config.Data = carpeta_datos.c_str();
  config.Maps2 = carpeta_mapas.c_str();
  std::string const absoluto = quorv_test::Nombre(dir + "/otro/t2.trk").c_str();
  TSessionProfile perfil;
  perfil.tracks.Insert(new TStringNomFitx("t1.trk"));
  perfil.tracks.Insert(new TStringNomFitx(absoluto.c_str()));
  perfil.relieves.Insert(new TStringNomFitx("r.qdem"));
  perfil.rutas.Insert(new TStringNomFitx("r.rte"));
  auto* mapa = new TFitxPerfil;
  mapa->nombre = "m.map";
  perfil.mapas.Insert(mapa);
  perfil.balizas.Insert(new TStringNomFitx("w.wpt"));
  perfil.balizas.Insert(new TStringNomFitx("sin_extension"));
  perfil.balizas.Insert(new TStringNomFitx(""));
  EXPECT_TRUE(visor.Apply_Job(perfil));
  config.Data = datos_antes.c_str();
  config.Maps2 = mapas_antes.c_str();
  std::vector<std::string> vistos;
  for (auto const& l : visor.llamadas) vistos.push_back(l.tipo + " " + l.nombre);
  EXPECT_EQ(vistos, (std::vector<std::string>{"track " + carpeta_datos + "\\t1.trk", "track " + absoluto,
                                              "relieve " + carpeta_datos + "\\r.qdem", "ruta " + carpeta_datos + "\\r.rte",
                                              "mapa " + carpeta_mapas + "\\m.map", "balizas " + carpeta_datos + "\\w.wpt"}));
}

// ---- The loaders on real files ----

using AbrirMapas = ConDocumento<TVisor_QuorvGPSPocket>;

// The first map fits the view to itself; a second one keeps the view where it was; a map already
// loaded only becomes the primary map; a missing map, asked by the user, is told with its name.
TEST_F(AbrirMapas, TheViewStaysWhereItWasWhenAMapIsAdded) {
  std::string const b1 = dir + "/uno";
  Escribe("uno.bmp", mapa_test::Bmp(40, 40, Gris));
  std::string const m1 = Escribe("uno.map", mapa_test::Ozi_Utm((b1 + ".bmp").c_str(), 40, 40, 400000.0, 4700000.0, 10.0));
  Escribe("dos.bmp", mapa_test::Bmp(40, 40, Gris));
  std::string const m2 =
      Escribe("dos.map", mapa_test::Ozi_Utm((dir + "/dos.bmp").c_str(), 40, 40, 400300.0, 4700300.0, 20.0));
  TElementoGPS* primero = visor.Abre_Archivo(DString(quorv_test::Nombre(m1).c_str()), true, nullptr, "/nothread");
  ASSERT_NE(primero, nullptr) << (cajas.textos.empty() ? "" : cajas.textos[0]);
  ASSERT_NE(visor.idc.GetProjection(), nullptr);
  TPuntoCoord centro = visor.idc.GetCenterCoord();
  TRectCoord extension;
  ASSERT_TRUE(primero->Incre_Extremos(extension));
  EXPECT_TRUE(extension.Contains(centro));

  // Away from the first map's centre, then the second map.
  visor.idc.CenterOn(centro, visor.idc.zoom_scale * 2.0f);
  TSessionProfile antes;
  ASSERT_TRUE(visor.Capture_View(antes));
  TElementoGPS* segundo = visor.Abre_Archivo(DString(quorv_test::Nombre(m2).c_str()), true, nullptr, "/nothread");
  ASSERT_NE(segundo, nullptr);
  EXPECT_EQ(documento->maps.Loaded_Maps.Count(), 2);
  TSessionProfile despues;
  ASSERT_TRUE(visor.Capture_View(despues));
  TPointIG a, b;
  ASSERT_TRUE(visor.idc.CoordToPixel(antes.rect_vista.Corner_NW(), a));
  ASSERT_TRUE(visor.idc.CoordToPixel(despues.rect_vista.Corner_NW(), b));
  EXPECT_LE(std::abs(a.x - b.x), 1);
  EXPECT_LE(std::abs(a.y - b.y), 1);
  ASSERT_TRUE(visor.idc.CoordToPixel(antes.rect_vista.Corner_SE(), a));
  ASSERT_TRUE(visor.idc.CoordToPixel(despues.rect_vista.Corner_SE(), b));
  EXPECT_LE(std::abs(a.x - b.x), 1);
  EXPECT_LE(std::abs(a.y - b.y), 1);

  // Again: no second copy, the first becomes the primary map.
  EXPECT_EQ(visor.Abre_Archivo(DString(quorv_test::Nombre(m1).c_str()), true, nullptr, "/nothread"), primero);
  EXPECT_EQ(documento->maps.Loaded_Maps.Count(), 2);
  EXPECT_EQ(documento->maps.Get_Primary_Map(), primero);

  cajas.textos.clear();
  std::string const falta = quorv_test::Nombre(dir + "/no_such.map").c_str();
  EXPECT_EQ(visor.Abre_Archivo(DString(falta.c_str()), true, nullptr, "/nothread"), nullptr);
  EXPECT_TRUE(Caja_Con("no_such.map"));
  cajas.textos.clear();
  EXPECT_EQ(visor.Abre_Archivo(DString(quorv_test::Nombre(dir).c_str()), true, nullptr, nullptr), nullptr);
  EXPECT_EQ(documento->maps.Loaded_Maps.Count(), 2);
}

// A waypoint file opened again: with changes it stays; without them it is replaced. With a single
// waypoint file the user is asked to save first.
TEST_F(AbrirMapas, AWaypointFileOpenedAgain) {
  TConfig& config = TConfig::Global();
  bool const multiples_antes = config.Multiples_WaypointFiles;
  std::string const wpt = Escribe("p.wpt",
                                  "OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\nReserved 2\r\nReserved 3\r\n"
                                  "1,UNO,42.500000,1.500000,,0,1,3,0,65535,,0,0,0,-777,6,0,17\r\n");
  DString const nombre(quorv_test::Nombre(wpt).c_str());
  config.Multiples_WaypointFiles = true;
  TElementoGPS* uno = visor.Abre_Archivo(nombre, true, nullptr, nullptr);
  ASSERT_NE(uno, nullptr) << (cajas.textos.empty() ? "" : cajas.textos[0]);
  uno->TeModifique();
  EXPECT_EQ(visor.Abre_Archivo(nombre, true, nullptr, nullptr), nullptr);
  EXPECT_EQ(documento->balizas.Count(), 1);
  EXPECT_EQ(&documento->balizas.hijos[documento->balizas.hijos.Base()], uno);
  uno->TeGuarde();
  TElementoGPS* dos = visor.Abre_Archivo(nombre, true, nullptr, nullptr);
  ASSERT_NE(dos, nullptr);
  EXPECT_EQ(documento->balizas.Count(), 1);

  config.Multiples_WaypointFiles = false;
  documento->Get_User_Waypoints().TeModifique();
  cajas.textos.clear();
  EXPECT_EQ(visor.Abre_Archivo(nombre, true, nullptr, nullptr), nullptr);
  EXPECT_EQ(visor.tipo_pendiente, 18);
  ASSERT_GT(visor.pila_dialogos.Count(), 0);
  EXPECT_EQ(visor.pila_dialogos.Last().tipo, 32);
  EXPECT_EQ(std::string(visor.pila_dialogos.Last().texto.c_str()), nombre.c_str());
  EXPECT_EQ(cajas.textos.size(), 1u);
  config.Multiples_WaypointFiles = multiples_antes;
}

// ---- View fitting ----

TEST_F(AbrirMapas, FitScaleAndZoomToRect) {
  TRectCoord area;
  TPuntoCoord p;
  p.Set_Grados(TPuntoGrados(1.5, 42.5));
  area.Extend(p);
  // An empty client area.
  visor.idc.map_rect_set = true;
  visor.idc.map_rectangle = TRectIG{0, 0, 0, 0};
  EXPECT_DOUBLE_EQ(visor.Fit_Scale(area, 10.0), 1e-7);
  visor.idc.map_rectangle = TRectIG{0, 0, 400, 200};
  // A point is widened to the minimum: 100 m over 200 pixels of height.
  EXPECT_NEAR(visor.Fit_Scale(area, 100.0), 0.5, 1e-9);
  TPuntoCoord q;
  q.Set_Grados(TPuntoGrados(1.5 + 0.01, 42.5));
  TRectCoord ancho;
  ancho.Extend(p);
  ancho.Extend(q);
  EXPECT_NEAR(visor.Fit_Scale(ancho, 10.0), ancho.Width_Metres() / 400.0, 1e-6);
}

}  // namespace
