// Opening files in the viewer: the dispatch by kind, lists, job files, the loaders on real files and
// the view that follows an opening.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/elements/balizas.h"
#include "engine/elements/contenedor.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/session_profile.h"
#include "engine/facade/thread_pitidos.h"
#include "engine/maps/catalogue/indice_mapas.h"
#include "engine/maps/mapa.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/punt_vol.h"
#include "engine/tracks/vol_gps.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "tests/maps/mapa_fixture.h"

namespace {

namespace fs = std::filesystem;
using mapa_test::Texto;

uint32_t Gris(int, int) { return 0x808080; }
constexpr double kMargen = 100.0;

// The Linux path of an internal name.
std::string Linux(std::string ruta) {
  std::replace(ruta.begin(), ruta.end(), '\\', '/');
  return ruta;
}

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
    visor.idc.map_rect_set = true;
    visor.idc.map_rectangle = TRectIG{0, 0, 400, 300};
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
      std::string nombre = std::string("m") + std::to_string(i) + ext;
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
  ASSERT_TRUE(visor.idc.UpdateView());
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

// An element with its own scale and a small extent.
class ElementoConEscala : public TElementoGPS {
 public:
  ElementoConEscala(TPuntoCoord const& p, float escala) : TElementoGPS(TipoObj_Generico, nullptr), p_(p), escala_(escala) {}
  bool Incre_Extremos(TRectCoord& rect) override { return rect.Extend(p_); }
  float GetScaleMPixZooms() const override { return escala_; }

 private:
  TPuntoCoord p_;
  float escala_;
};

// A point grows by the margin (1000 m when negative) before it is shown; an element's own scale is
// kept; a list opened with the fit flag ends on the extent of what opened; a map the catalogue knows
// elsewhere opens from there.
TEST_F(AbrirMapas, FittingTheViewToWhatOpened) {
  Escribe("uno.bmp", mapa_test::Bmp(40, 40, Gris));
  std::string const m1 =
      Escribe("uno.map", mapa_test::Ozi_Utm((dir + "/uno.bmp").c_str(), 40, 40, 400000.0, 4700000.0, 10.0));
  Escribe("dos.bmp", mapa_test::Bmp(40, 40, Gris));
  std::string const m2 =
      Escribe("dos.map", mapa_test::Ozi_Utm((dir + "/dos.bmp").c_str(), 40, 40, 405000.0, 4705000.0, 10.0));
  Vector<TStringNomFitx> dos(2, 2);
  dos.Insert(new TStringNomFitx(quorv_test::Nombre(m1)));
  dos.Insert(new TStringNomFitx(quorv_test::Nombre(m2)));
  ASSERT_TRUE(visor.Abre_Archivos(dos, nullptr, true));
  ASSERT_EQ(documento->maps.Loaded_Maps.Count(), 2);
  ASSERT_TRUE(visor.idc.UpdateView());
  TRectIG const r = visor.idc.GetMapRect();
  for (int32_t i = 0; i < 2; ++i) {
    TRectCoord extension;
    ASSERT_TRUE(documento->maps.Get_Map(documento->maps.Loaded_Maps.Base() + i)->Incre_Extremos(extension));
    for (TPuntoCoord const& esquina : {extension.Corner_NW(), extension.Corner_SE()}) {
      TPointIG pixel;
      ASSERT_TRUE(visor.idc.CoordToPixel(esquina, pixel));
      EXPECT_TRUE(pixel.x >= r.left && pixel.x <= r.right && pixel.y >= r.top && pixel.y <= r.bottom) << i;
    }
  }

  TPuntoCoord punto = visor.idc.GetCenterCoord();
  TRectCoord solo;
  solo.Extend(punto);
  struct Caso {
    double margen;
    double alto_minimo;
  };
  for (Caso const& c : {Caso{-1.0, 2000.0}, Caso{100.0, 200.0}}) {
    visor.Zoom_To_Rect(solo, c.margen, false);
    double const alto = (r.bottom - r.top) / visor.idc.zoom_scale;
    EXPECT_GE(alto, c.alto_minimo * 0.99) << c.margen;
    EXPECT_LE(alto, c.alto_minimo * 1.25) << c.margen;
  }

  ElementoConEscala propio(punto, 0.25f);
  visor.Zoom_To_Element(&propio, -1.0, kMargen, false);
  EXPECT_FLOAT_EQ(visor.idc.zoom_scale, 0.25f);
  ElementoConEscala sin_escala(punto, -1.0f);
  visor.Zoom_To_Element(&sin_escala, -1.0, kMargen, false);
  EXPECT_LE((r.bottom - r.top) / visor.idc.zoom_scale, 20.0);

  // The catalogue knows the file in another folder.
  fs::create_directories(dir + "/otra");
  fs::copy_file(dir + "/uno.bmp", dir + "/otra/tres.bmp");
  std::string const m3 = Escribe(
      "otra/tres.map", mapa_test::Ozi_Utm((dir + "/otra/tres.bmp").c_str(), 40, 40, 410000.0, 4710000.0, 10.0));
  documento->indice->Add_File(quorv_test::Nombre(m3));
  std::string const perdido = quorv_test::Nombre(dir + "/tres.map").c_str();
  TElementoGPS* tres = visor.Abre_Archivo(DString(perdido.c_str()), true, nullptr, "/nothread");
  ASSERT_NE(tres, nullptr) << (cajas.textos.empty() ? "" : cajas.textos[0]);
  EXPECT_EQ(std::string(tres->nom.c_str()), quorv_test::Nombre(m3).c_str());
}

// ---- Exchange files ----

constexpr char kGpxEntrada[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
    "<wpt lat=\"42.5\" lon=\"1.5\"><name>W1</name></wpt>\n"
    "<wpt lat=\"42.51\" lon=\"1.51\"><name>W2</name></wpt>\n"
    "<rte><rtept lat=\"42.5\" lon=\"1.5\"><name>R1</name></rtept>"
    "<rtept lat=\"42.52\" lon=\"1.52\"><name>R2</name></rtept></rte>\n"
    "<trk><trkseg>"
    "<trkpt lat=\"42.5\" lon=\"1.5\"><ele>1000</ele><time>2024-01-01T10:00:00Z</time></trkpt>"
    "<trkpt lat=\"42.501\" lon=\"1.501\"><ele>1010</ele><time>2024-01-01T10:00:10Z</time></trkpt>"
    "<trkpt lat=\"42.502\" lon=\"1.502\"><ele>1020</ele><time>2024-01-01T10:00:20Z</time></trkpt>"
    "</trkseg></trk>\n</gpx>\n";

// What the document holds: every track, route and waypoint file name with its count of points.
std::vector<std::string> Contenido(TDatos_QuorvGPS& d) {
  std::vector<std::string> v;
  for (int32_t i = d.tracks.hijos.Base(); i < d.tracks.hijos.Base() + d.tracks.Count(); ++i) {
    auto& t = static_cast<TVolGPS&>(d.tracks.hijos[i]);
    v.push_back(std::string("track ") + std::string(t.nom.c_str()) + " " + std::to_string(t.puntos.Count()));
  }
  for (int32_t i = d.rutas.hijos.Base(); i < d.rutas.hijos.Base() + d.rutas.Count(); ++i) {
    v.push_back(std::string("ruta ") + std::string(d.rutas.hijos[i].nom.c_str()));
  }
  for (int32_t i = d.balizas.hijos.Base(); i < d.balizas.hijos.Base() + d.balizas.Count(); ++i) {
    auto& b = static_cast<TBalizas&>(d.balizas.hijos[i]);
    v.push_back(std::string("balizas ") + std::string(b.nom.c_str()) + " " + std::to_string(b.Numero()));
  }
  return v;
}

// A GPX written by gpsbabel opens into the track, route and waypoint collections, the unnamed ones
// named after the file and their number; a KMZ zipped from gpsbabel's KML opens the same lines; a
// job file that is a GPX is imported.
TEST_F(AbrirMapas, ExchangeFilesMadeByGpsbabelOpenIntoTheCollections) {
  ASSERT_TRUE(quorv_test::HavePeer("gpsbabel"));
  ASSERT_TRUE(quorv_test::HavePeer("zip"));
  std::string const entrada = Escribe("entrada.gpx", kGpxEntrada);
  std::string const gpx = dir + "/file.gpx";
  ASSERT_EQ(quorv_test::RunCommand("gpsbabel -i gpx -f '" + entrada + "' -o gpx -F '" + gpx + "'"), 0);
  TElementoGPS* primero = visor.Abre_Archivo(DString(quorv_test::Nombre(gpx).c_str()), true, nullptr, nullptr);
  ASSERT_NE(primero, nullptr) << (cajas.textos.empty() ? "" : cajas.textos[0]);
  std::vector<std::string> const gpx_visto = Contenido(*documento);
  std::string todo;
  for (auto const& l : gpx_visto) todo += l + "|";
  EXPECT_NE(std::find(gpx_visto.begin(), gpx_visto.end(), "track file 2 3"), gpx_visto.end()) << todo;
  EXPECT_NE(std::find(gpx_visto.begin(), gpx_visto.end(), "ruta file 1"), gpx_visto.end()) << todo;
  EXPECT_NE(std::find(gpx_visto.begin(), gpx_visto.end(), "balizas file 2"), gpx_visto.end()) << todo;

  // The same content through a KMZ, into a fresh document.
  std::string const kml = dir + "/doc.kml";
  ASSERT_EQ(quorv_test::RunCommand("gpsbabel -i gpx -f '" + entrada + "' -o kml -F '" + kml + "'"), 0);
  std::string const kmz = dir + "/file.kmz";
  ASSERT_EQ(quorv_test::RunCommand("cd '" + dir + "' && zip -q file.kmz doc.kml"), 0);
  delete documento;
  documento = new TDatos_QuorvGPS_Pocket(&visor.elemento);
  visor.Bind_Document(documento);
  documento->visor = &visor;
  documento->Set_MessageBox_Callback(&Caja, &cajas);
  EXPECT_NE(visor.Abre_Archivo(DString(quorv_test::Nombre(kmz).c_str()), true, nullptr, nullptr), nullptr)
      << (cajas.textos.empty() ? "" : cajas.textos[0]);
  std::vector<std::string> const kmz_visto = Contenido(*documento);
  bool con_track = false;
  for (auto const& linea : kmz_visto) con_track |= linea.rfind("track ", 0) == 0 && linea.substr(linea.size() - 2) == " 3";
  EXPECT_TRUE(con_track);
  bool con_balizas = false;
  for (auto const& linea : kmz_visto) con_balizas |= linea.rfind("balizas ", 0) == 0;
  EXPECT_TRUE(con_balizas);

  // A job file that is an exchange file.
  int32_t const antes = documento->tracks.Count();
  EXPECT_TRUE(visor.Load_Job(quorv_test::Nombre(gpx), true, nullptr, true));
  EXPECT_EQ(documento->tracks.Count(), antes + 1);
}

// A route asked of the document by an exchange file's name is its first route; it has no file of
// its own, so a save never writes over the exchange file; asked again it is the same route.
TEST_F(AbrirMapas, TheDocumentsRouteLoaderTakesTheFirstRouteOfAGpxFile) {
  ASSERT_TRUE(quorv_test::HavePeer("gpsbabel"));
  std::string const entrada = Escribe("entrada.gpx", kGpxEntrada);
  std::string const gpx = dir + "/ruta.gpx";
  ASSERT_EQ(quorv_test::RunCommand("gpsbabel -i gpx -f '" + entrada + "' -o gpx -F '" + gpx + "'"), 0);
  TStringNomFitx const nombre = quorv_test::Nombre(gpx);
  TRuta* ruta = documento->Find_Or_Load_Route(nombre.c_str());
  ASSERT_NE(ruta, nullptr) << (cajas.textos.empty() ? "" : cajas.textos[0]);
  EXPECT_EQ(ruta->Num_Points(), 2);
  EXPECT_NE(ruta->flags & TElementoGPS::kFlagVacio, 0u);
  // The document told its viewer: the view was refreshed over the route (a placeholder map holds it).
  EXPECT_TRUE(documento->maps.Has_Maps());
  EXPECT_NE(visor.idc.GetProjection(), nullptr);
  EXPECT_EQ(documento->Find_Or_Load_Route(nombre.c_str()), ruta);
  EXPECT_EQ(documento->rutas.Count(), 1);
  // An exchange file without routes is told and loads nothing.
  std::string const sin_rutas = Escribe("solo.gpx", "<?xml version=\"1.0\"?><gpx version=\"1.1\">"
                                                    "<wpt lat=\"42.5\" lon=\"1.5\"><name>A</name></wpt></gpx>");
  cajas.textos.clear();
  EXPECT_EQ(documento->Find_Or_Load_Route(quorv_test::Nombre(sin_rutas).c_str()), nullptr);
  EXPECT_EQ(cajas.textos.size(), 1u);
  EXPECT_EQ(documento->rutas.Count(), 1);
}

// ---- The view after data changed ----

// Suspended, the refresh does nothing; without maps and with data a placeholder map is made and the
// view fitted to the data; colouring by field 33 gives the red-to-green ramp over the tracks' range
// in user units and every track the viewer's colour scale.
TEST_F(AbrirMapas, TheViewRefreshMakesAPlaceholderAndColoursTracks) {
  auto* track = new TVolGPS(&documento->tracks);
  for (int i = 0; i < 3; ++i) {
    auto* p = new TPuntVol;
    p->posicion.Set_Grados(TPuntoGrados(1.5 + 0.001 * i, 42.5 + 0.001 * i, 1000.0f + 10.0f * i));
    track->Add_Point(p, -1, true);
  }
  ASSERT_TRUE(documento->Add_Element(track));
  // A track without points has no range and is left out of it.
  ASSERT_TRUE(documento->Add_Element(new TVolGPS(&documento->tracks)));
  visor.refresco_suspendido = true;
  visor.Refresh_View(false, nullptr);
  EXPECT_FALSE(documento->maps.Has_Maps());
  visor.refresco_suspendido = false;

  TConfig& config = TConfig::Global();
  int32_t const colorear_antes = config.Colorear;
  config.Colorear = 33;
  visor.Refresh_View(false, nullptr);
  config.Colorear = colorear_antes;
  ASSERT_TRUE(documento->maps.Has_Maps());
  EXPECT_TRUE(documento->maps.Get_Map(documento->maps.Loaded_Maps.Base())->Es_Vacio());
  ASSERT_NE(visor.idc.GetProjection(), nullptr);
  TPointIG pixel;
  ASSERT_TRUE(visor.idc.UpdateView());
  EXPECT_TRUE(visor.idc.CoordToPixel(track->Point(1)->posicion, pixel));
  TRectIG const r = visor.idc.GetMapRect();
  EXPECT_TRUE(pixel.x >= r.left && pixel.x <= r.right && pixel.y >= r.top && pixel.y <= r.bottom);
  EXPECT_EQ(track->escala_color, &visor.parametros_color);
  // The red-to-green ramp over the tracks' range.
  ASSERT_EQ(visor.parametros_color.Num_Stops(), 4);
  std::vector<int32_t> colores;
  for (int i = 0; i < 4; ++i) colores.push_back(visor.parametros_color.Stop(i).color);
  EXPECT_NE(std::find(colores.begin(), colores.end(), static_cast<int32_t>(TColoresIG::F_LtRed().color)), colores.end());
  EXPECT_NE(std::find(colores.begin(), colores.end(), static_cast<int32_t>(TColoresIG::F_LtGreen().color)),
            colores.end());
  double a = 0.0, b = 0.0;
  if (track->Field_Range(33, a, b, true, -1, -1)) {
    EXPECT_DOUBLE_EQ(visor.parametros_color.minimo, std::min(a, b));
    EXPECT_DOUBLE_EQ(visor.parametros_color.maximo, std::max(a, b));
  }
}

// A map opened over data shown on a placeholder stays loaded and becomes what the view shows; a
// single file opened with the fit flag ends the view on its element.
TEST_F(AbrirMapas, AMapOpenedOverAPlaceholderStays) {
  auto* track = new TVolGPS(&documento->tracks);
  for (int i = 0; i < 3; ++i) {
    auto* p = new TPuntVol;
    p->posicion.Set_Grados(TPuntoGrados(1.8 + 0.001 * i, 42.45 + 0.001 * i, 1000.0f));
    track->Add_Point(p, -1, true);
  }
  ASSERT_TRUE(documento->Add_Element(track));
  visor.Refresh_View(true, nullptr);
  ASSERT_TRUE(documento->maps.Has_Maps());
  Escribe("uno.bmp", mapa_test::Bmp(40, 40, Gris));
  std::string const m1 =
      Escribe("uno.map", mapa_test::Ozi_Utm((dir + "/uno.bmp").c_str(), 40, 40, 400000.0, 4700000.0, 10.0));
  Vector<TStringNomFitx> uno(1, 1);
  uno.Insert(new TStringNomFitx(quorv_test::Nombre(m1)));
  ASSERT_TRUE(visor.Abre_Archivos(uno, nullptr, true));
  TMapa* real = documento->maps.Find_Loaded_By_File_Name(quorv_test::Nombre(m1));
  ASSERT_NE(real, nullptr);
  visor.Refresh_View(true, nullptr);
  EXPECT_NE(documento->maps.Find_Loaded_By_File_Name(quorv_test::Nombre(m1)), nullptr);
  ASSERT_TRUE(visor.idc.UpdateView());
  TRectCoord extension;
  ASSERT_TRUE(real->Incre_Extremos(extension));
  TPuntoCoord centro;
  ASSERT_TRUE(extension.Center(centro));
  TPointIG pixel;
  ASSERT_TRUE(visor.idc.CoordToPixel(centro, pixel));
  TRectIG const r = visor.idc.GetMapRect();
  EXPECT_TRUE(pixel.x >= r.left && pixel.x <= r.right && pixel.y >= r.top && pixel.y <= r.bottom);
}

// A 2D capture restores the same area after the view moved; without a capture the view is fitted
// to the data; a 3D capture brings back mode, eye and target.
TEST_F(AbrirMapas, ACapturedViewComesBack) {
  Escribe("uno.bmp", mapa_test::Bmp(40, 40, Gris));
  std::string const m1 =
      Escribe("uno.map", mapa_test::Ozi_Utm((dir + "/uno.bmp").c_str(), 40, 40, 400000.0, 4700000.0, 10.0));
  ASSERT_NE(visor.Abre_Archivo(DString(quorv_test::Nombre(m1).c_str()), true, nullptr, "/nothread"), nullptr);
  TPuntoCoord const centro = visor.idc.GetCenterCoord();
  visor.idc.CenterOn(centro, visor.idc.zoom_scale * 3.0f);
  TSessionProfile captura;
  ASSERT_TRUE(visor.Capture_View(captura));
  EXPECT_EQ(captura.modo_3d, 0);
  float const escala = visor.idc.zoom_scale;
  visor.idc.CenterOn(centro, escala / 5.0f);
  visor.Restore_View(captura);
  EXPECT_NEAR(visor.idc.zoom_scale / escala, 1.0, 0.02);

  visor.Rebuild_View(false, nullptr);
  ASSERT_TRUE(visor.idc.UpdateView());
  TPointIG pixel;
  TRectCoord extension;
  ASSERT_TRUE(documento->maps.Get_Map(documento->maps.Loaded_Maps.Base())->Incre_Extremos(extension));
  ASSERT_TRUE(visor.idc.CoordToPixel(extension.Corner_NW(), pixel));
  TRectIG const r = visor.idc.GetMapRect();
  EXPECT_TRUE(pixel.x >= r.left - 1 && pixel.y >= r.top - 1);

  visor.idc.SetCamera(1, 0.5f, 0.3f, centro, centro);
  visor.idc.mode = 1;
  TSessionProfile en_3d;
  ASSERT_TRUE(visor.Capture_View(en_3d));
  EXPECT_EQ(en_3d.modo_3d, 1);
  EXPECT_TRUE(en_3d.ojo.Rellenado());
  EXPECT_FLOAT_EQ(en_3d.valor_camara1, visor.idc.tilt);
  visor.idc.mode = 0;
  visor.Restore_View(en_3d);
  EXPECT_EQ(visor.idc.mode, 1);
}

// ---- The routing map and the default country ----

struct Avisos {
  int n = 0;
};
void Aviso_Datos(void* u, TElementoGPS* /*e*/) { ++static_cast<Avisos*>(u)->n; }

// The catalogue knows the Andorra sample map: a position in Andorra opens it; "/routingmap" with it
// loaded ends true; a position with no map answers false and tells so. Its country then becomes the
// default country, once.
TEST_F(AbrirMapas, TheRoutingMapOpensFromTheCatalogueAtThePosition) {
  std::string const andorra = std::string(QUORV_BIN_DIR) + "/maps/Andorra.vmap";
  ASSERT_TRUE(fs::exists(andorra)) << andorra;
  ASSERT_NE(documento->indice, nullptr);
  documento->indice->Add_File(quorv_test::Nombre(andorra));
  ASSERT_EQ(documento->indice->Maps.Count(), 1);
  TPuntoCoord lejos;
  lejos.Set_Grados(TPuntoGrados(20.0, 60.0));
  cajas.textos.clear();
  EXPECT_FALSE(visor.Carga_Mapa_Vectorial_Routing(true, false, nullptr, nullptr, 1, TPuntoCoord(), lejos));
  EXPECT_FALSE(documento->maps.Has_Maps());
  ASSERT_EQ(cajas.textos.size(), 1u);
  EXPECT_EQ(cajas.textos[0], TIdiomaDefGPS::Texto('R', 105).c_str());

  TPuntoCoord dentro;
  dentro.Set_Grados(TPuntoGrados(1.52, 42.51));
  // The current position wins over the view centre.
  bool const abierto = visor.Carga_Mapa_Vectorial_Routing(true, false, nullptr, nullptr, 1, dentro, lejos);
  ASSERT_TRUE(documento->maps.Has_Maps()) << (cajas.textos.size() > 1 ? cajas.textos[1] : "");
  EXPECT_TRUE(abierto);
  EXPECT_TRUE(visor.Carga_Mapa_Vectorial_Routing(false, true, nullptr, "/routingmap", 1, TPuntoCoord(), lejos));
  EXPECT_EQ(documento->maps.Loaded_Maps.Count(), 1);

  TMapaVectorialBase* routing = documento->maps.Get_Routing_Vector_Map();
  ASSERT_NE(routing, nullptr);
  ASSERT_GT(routing->nombres.Count(), 0);
  DString pais(routing->nombres[routing->nombres.Base()]);
  pais.ChangeCodepage(65001);
  TConfig& config = TConfig::Global();
  DString const antes = config.DefaultCountry.c_str();
  config.DefaultCountry = "";
  Avisos avisos;
  visor.callback_datos_modif = &Aviso_Datos;
  visor.callback_datos_modif_user = &avisos;
  EXPECT_TRUE(visor.SetDefaultCountry(pais.c_str()));
  EXPECT_EQ(std::string(config.DefaultCountry.c_str()), pais.c_str());
  EXPECT_EQ(avisos.n, 1);
  EXPECT_TRUE(visor.SetDefaultCountry(pais.c_str()));
  EXPECT_EQ(avisos.n, 1);
  EXPECT_FALSE(visor.SetDefaultCountry("Atlantis"));
  EXPECT_EQ(avisos.n, 1);
  config.DefaultCountry = antes.c_str();
  visor.callback_datos_modif = nullptr;
}

// ---- Attachments ----

// A viewer that records what its photo and document slots were given.
class VisorAdjuntos : public TVisor_QuorvGPSPocket {
 public:
  bool Show_Photo(TStringNomFitx const& fichero, DString& /*error*/) override {
    fotos.push_back(fichero.c_str());
    return true;
  }
  bool Shell_Open(TStringNomFitx const& fichero) override {
    documentos.push_back(fichero.c_str());
    return true;
  }
  std::vector<std::string> fotos;
  std::vector<std::string> documentos;
};

std::vector<std::string>& Sonidos() {
  static std::vector<std::string> v;
  return v;
}
void Sonido(TWavConTipo const& wav, bool /*repite*/) { Sonidos().push_back(wav.File.c_str()); }

using Adjuntos = ConDocumento<VisorAdjuntos>;

// A sound is queued, a picture goes to slot 18 and a document to slot 31; programs and scripts are
// refused with their text; a member of the carrier's archive lands in a fresh private folder under
// its own name, even when the attachment names it "../x".
TEST_F(Adjuntos, EachKindGoesWhereItIsShownAndProgramsAreRefused) {
  ASSERT_TRUE(quorv_test::HavePeer("zip"));
  TThreadPitidos::Set_Hold_For_Tests(true);
  TThreadPitidos::Set_Request_Hook_For_Tests(&Sonido);
  Sonidos().clear();
  TConfig& config = TConfig::Global();
  bool const mudo = config.Volumen_Mute;
  config.Volumen_Mute = false;
  TBalizas portador;
  std::string const carpeta = dir + "/carrier";
  fs::create_directories(carpeta);
  for (char const* f : {"a.wav", "b.png", "c.pdf", "d.exe", "e.sh"}) Escribe(std::string("carrier/") + f, "x");
  TContenedor contenedor(&portador);
  for (char const* f : {"a.wav", "b.png", "c.pdf", "d.exe", "e.sh"}) {
    contenedor.Add_File(quorv_test::Nombre(carpeta + "/" + f).c_str(), 0, "");
  }
  std::vector<std::string> textos;
  for (int32_t i = 0; i < 5; ++i) {
    cajas.textos.clear();
    bool const ok = visor.Open_Attachment(&contenedor, 0, contenedor.ficheros.Base() + i);
    EXPECT_EQ(ok, i < 3) << i;
    if (i >= 3) {
      ASSERT_EQ(cajas.textos.size(), 1u) << i;
      EXPECT_EQ(cajas.textos[0].rfind("This attachment is not opened: ", 0), 0u) << cajas.textos[0];
    }
  }
  ASSERT_EQ(Sonidos().size(), 1u);
  EXPECT_NE(Sonidos()[0].find("a.wav"), std::string::npos);
  ASSERT_EQ(visor.fotos.size(), 1u);
  EXPECT_NE(visor.fotos[0].find("b.png"), std::string::npos);
  ASSERT_EQ(visor.documentos.size(), 1u);
  EXPECT_NE(visor.documentos[0].find("c.pdf"), std::string::npos);

  // Members of the carrier's archive.
  Escribe("x.txt", "member text");
  std::string const zip = dir + "/pack.zip";
  ASSERT_EQ(quorv_test::RunCommand("cd '" + dir + "' && zip -q pack.zip x.txt && rm x.txt"), 0);
  TBalizas archivo;
  archivo.nom = quorv_test::Nombre(zip);
  TContenedor miembros(&archivo);
  miembros.Add_File("../x.txt", 0, "");
  miembros.Add_File("x.txt", 0, "");
  visor.documentos.clear();
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(visor.Open_Attachment(&miembros, 0, miembros.ficheros.Base() + i)) << i;
  }
  ASSERT_EQ(visor.documentos.size(), 2u);
  EXPECT_NE(visor.documentos[0], visor.documentos[1]);
  for (std::string const& d : visor.documentos) {
    std::string const linux_path = Linux(d);
    EXPECT_EQ(fs::path(linux_path).filename(), "x.txt");
    EXPECT_EQ(quorv_test::ReadFileBytes(linux_path), "member text");
    EXPECT_NE(linux_path.find(dir), 0u) << linux_path;
    fs::remove_all(fs::path(linux_path).parent_path());
  }
  config.Volumen_Mute = mudo;
  TThreadPitidos::Set_Request_Hook_For_Tests(nullptr);
  TThreadPitidos::Set_Hold_For_Tests(false);
}

}  // namespace
