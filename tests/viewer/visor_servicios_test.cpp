// The viewer's services that reach into the document's collections: the data manager's map list,
// the language change that the maps and the field names follow, the relief images let go when their
// settings change, the live sources around the transfers, and the element part's fields and
// deletions.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/elements/campo_registrado.h"
#include "engine/elements/campos.h"
#include "engine/facade/config.h"
#include "engine/facade/control_flota.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/gps/thread_comm.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/maps/catalogue/indice_mapas.h"
#include "engine/maps/cjto_charts.h"
#include "engine/maps/elevation/dem.h"
#include "engine/maps/elevation/relieve.h"
#include "engine/maps/elevation/relieves.h"
#include "engine/maps/mapa.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "tests/facade/arranque_motor.h"
#include "tests/gps/dialogo_host_doble.h"
#include "tests/gps/protocolo_doble.h"
#include "tests/support/mapa_vectorial_doble.h"

namespace {

// A receiver search that finds what the test says.
class GPSBusqueda : public TCommGPS {
 public:
  bool Search_GPS(int32_t& port, DString& protocol, int32_t& baud, DString& text) override {
    ++busquedas;
    port = 2;
    protocol = "NMEA";
    baud = 4800;
    text = respuesta.c_str();
    return true;
  }
  std::string respuesta = "GPS found on port 3";
  int32_t busquedas = 0;
};

// A viewer that notes each restart of the moving map instead of starting a reader.
class VisorServiciosPrueba : public TVisor_QuorvGPSPocket {
 public:
  void Restart_MovingMap() override { ++reinicios; }
  int32_t reinicios = 0;
};

class Documento : public TDatos_QuorvGPS_Pocket {
 public:
  using TDatos_QuorvGPS_Pocket::TDatos_QuorvGPS_Pocket;
  TCommGPS& Comm_GPS() override { return gps; }
  GPSBusqueda gps;
};

// A relief image that counts how often its coloured data is let go.
class ImagenContada : public TDibIGformat {
 public:
  explicit ImagenContada(int32_t* cuenta) : cuenta_(cuenta) {}
  void ResetFiltro(int /*tipo*/) override { ++*cuenta_; }

 private:
  int32_t* cuenta_;
};

// A relief whose grid shows its colours through a counting image.
TRelieve* Relieve_Contado(TElementoGPS* padre, char const* nombre, int32_t* cuenta) {
  auto* relieve = new TRelieve(padre);
  relieve->nom = nombre;
  auto* mapa = new TMapa(nullptr);
  mapa->Image = new ImagenContada(cuenta);
  mapa->Drawn_Image = mapa->Image;
  relieve->Grid = new Tdem(relieve, mapa);
  relieve->Grid->relief_map_owned = true;
  return relieve;
}

class VisorServicios : public quorv_test::MotorConVentana {
 protected:
  void SetUp() override {
    quorv_test::MotorConVentana::SetUp();
    DString error;
    ASSERT_TRUE(quorv_test::Start_Engine(motor_, ventana_, error)) << error.c_str();
    visor_ = std::make_unique<VisorServiciosPrueba>();
    documento_ = new Documento(&visor_->elemento);
    visor_->Bind_Document(documento_);
    documento_->visor = visor_.get();
    documento_->Set_MessageBox_Callback(
        [](void* u, char const* texto, char const* /*titulo*/, uint32_t /*flags*/, int32_t /*extra*/) {
          static_cast<std::vector<std::string>*>(u)->push_back(texto);
          return 1;
        },
        &cajas_);
    visor_->Set_Window(ventana_);
  }
  void TearDown() override {
    visor_->Shutdown();
    delete documento_;
    visor_.reset();
    motor_.Close(true);
    quorv_test::MotorConVentana::TearDown();
  }

  // A mobile of the fleet reading from the source, switched on.
  TDatosMovilMovingMap* Movil_Activo(int32_t fuente, char const* nombre) {
    int32_t const i = documento_->flota.Add_Mobile(fuente, nombre);
    EXPECT_GE(i, 0);
    for (TMovilCompartido const& m : documento_->flota.Mobiles()) {
      if (m->nombre == nombre) {
        m->activo = true;
        return m.get();
      }
    }
    return nullptr;
  }

  TQuorvGPSEngineInterface motor_;
  std::unique_ptr<VisorServiciosPrueba> visor_;
  Documento* documento_ = nullptr;
  std::vector<std::string> cajas_;
};

// The data manager's map list: the drawn maps first, marked as loaded, then what the catalogue holds
// and is not loaded, in its groups, each sorted by name, with the loaded mark cleared.
TEST_F(VisorServicios, TheMapListGroupsLoadedMapsThenTheCatalogue) {
  TCjtoCharts& mapas = documento_->maps;
  TIndiceMapas& catalogo = *documento_->indice;
  for (char const* nombre : {"/m/zeta.imp", "/m/alfa.imp"}) {
    auto* mapa = new TMapa(&mapas);
    mapa->nom = nombre;
    mapas.Loaded_Maps.Insert(mapa);
    mapas.Drawn_Maps.Insert(mapa);
  }
  struct Entrada {
    char const* fichero;
    char const* titulo;
    bool hipermapa;
  };
  // "alfa" is loaded: the catalogue's entry for it is not listed again.
  std::vector<Entrada> const entradas = {
      {"/m/sin_b.imp", "", false},   {"/m/hiper.imp", "", true},     {"/m/con_y.imp", "Y title", false},
      {"/m/alfa.imp", "Alfa", false}, {"/m/con_c.imp", "C title", false}, {"/m/sin_a.imp", "", false},
  };
  for (Entrada const& e : entradas) {
    auto* entrada = new TChartIndex(&catalogo);
    entrada->nom = e.fichero;
    entrada->Display_Name = e.titulo;
    entrada->flags |= 64u;
    entrada->Kind = kTipoMapaRaster;
    if (e.hipermapa) entrada->Hyper_Layers = new THyperMapLayers;
    catalogo.Maps.Insert(entrada);
  }
  for (char const* nombre : {"/d/norte.hdr", "/d/este.hdr"}) {
    auto* dem = new TDemIndex(&catalogo);
    dem->nom = nombre;
    dem->flags |= 64u;
    catalogo.Dems.Insert(dem);
  }

  TConfig::Global().Show_All_Maps = true;
  VectorP<TElementoGPS> lista(0, 16, false);
  visor_->Get_Lista_Elems(0, lista);
  std::vector<std::string> const esperados = {"alfa", "zeta", "con_c", "con_y", "sin_a", "sin_b", "hiper",
                                              "este", "norte"};
  std::vector<std::string> nombres;
  for (int32_t i = 0; i < lista.Count(); ++i) nombres.emplace_back(lista[i].nom.nom_fitx_sinext().c_str());
  EXPECT_EQ(nombres, esperados);
  for (int32_t i = 0; i < lista.Count(); ++i) {
    bool const cargado = i < 2;
    EXPECT_EQ((lista[i].flags & 64u) != 0, cargado) << nombres[static_cast<size_t>(i)];
  }
  // The tree's listing is the catalogue's own: the list's entries stay held meanwhile.
  VectorP<TElementoGPS> arbol(0, 16, false);
  mapas.ObtenHijos(arbol);
  EXPECT_EQ(arbol.Count(), lista.Count());
  EXPECT_STREQ(lista[2].nom.nom_fitx_sinext().c_str(), "con_c");
}

// A change of language takes the maps' names and the registered fields' names again; a language
// reference read while its text was another reads the new text afterwards.
TEST_F(VisorServicios, ALanguageChangeRenamesMapsAndFields) {
  auto* mapa = new TMapa(&documento_->maps);
  mapa->nom = "/m/vector.vmap";
  auto* vectorial = new quorv_test::TMapaVectorialDoble(mapa);
  mapa->Vector_Map = vectorial;
  documento_->maps.Loaded_Maps.Insert(mapa);

  TIdiomaSeccion* rutas = TIdiomaDefGPS::Global().Seccion_Letra('J');
  ASSERT_GT(rutas->Count(), 130);
  std::string const leido = TIdiomaDefGPS::Texto('J', 130).c_str();
  rutas->lineas[130].texto = "stale words";
  TEnumCampo const campo = Register_Named_Field("TrkPnt:IdiomaVisorServicios", "{J130}", 0, TipoObj_Generico);
  ASSERT_GE(campo, TCampoRegistrado::kPrimerCampo);
  DString nombre;
  Nombre_Campo(campo, nombre);
  ASSERT_STREQ(nombre.c_str(), "stale words");

  int32_t const idioma = TIdiomaDefGPS::Global().Idioma_Seleccionado();
  ASSERT_TRUE(visor_->Change_Language(idioma));
  Nombre_Campo(campo, nombre);
  EXPECT_EQ(std::string(nombre.c_str()), leido);
  EXPECT_TRUE(vectorial->Llamado("Select_Language"));
}

// The colours of every relief in use are let go when a relief setting changes, through the shading
// command and through the options page alike.
TEST_F(VisorServicios, ReliefImagesAreLetGoWhenTheirSettingsChange) {
  TConfig& c = TConfig::Global();
  TRelieves& relieves = documento_->relieves;
  int32_t propio = 0;
  int32_t de_mapa = 0;
  relieves.Add(Relieve_Contado(&relieves, "/d/propio.hdr", &propio));
  std::unique_ptr<TRelieve> del_mapa(Relieve_Contado(nullptr, "/d/mapa.hdr", &de_mapa));
  relieves.Map_Reliefs.Insert(del_mapa.get());
  relieves.Rebuild_All();

  struct Caso {
    char const* disparo;
    bool como_mapas;
    int32_t propio;
    int32_t de_mapa;
  };
  std::vector<Caso> const casos = {{"direct", false, 1, 0}, {"direct", true, 1, 1}, {"308", true, 1, 1},
                                   {"options", false, 1, 0}};
  for (Caso const& k : casos) {
    propio = 0;
    de_mapa = 0;
    c.Dems_as_Maps = k.como_mapas;
    std::string const disparo = k.disparo;
    if (disparo == "direct") {
      relieves.Release_Images();
    } else if (disparo == "308") {
      bool const antes = c.DrawMapsShadingRelief;
      EXPECT_TRUE(visor_->Execute_Command(308, nullptr, nullptr, 0));
      c.DrawMapsShadingRelief = antes;
    } else {
      TVisor_QuorvGPSPocket::TInstantaneaOpciones const antes = TVisor_QuorvGPSPocket::Take_Options_Snapshot(documento_);
      c.Pintar_Curvas_Nivel_DEM = !static_cast<bool>(c.Pintar_Curvas_Nivel_DEM);
      visor_->Apply_Options(antes);
      c.Pintar_Curvas_Nivel_DEM = !static_cast<bool>(c.Pintar_Curvas_Nivel_DEM);
    }
    EXPECT_EQ(propio, k.propio) << k.disparo << " " << k.como_mapas;
    EXPECT_EQ(de_mapa, k.de_mapa) << k.disparo << " " << k.como_mapas;
  }
  c.Dems_as_Maps = false;
  relieves.Map_Reliefs.Clear(false);
  relieves.Rebuild_All();
}

// The receiver's live source is stopped around a download from the device and the moving map comes
// back after it; the second receiver's mobile goes on, whatever its setting; with nothing live
// nothing is stopped or restarted.
TEST_F(VisorServicios, DownloadsStopTheLiveSourceOfTheReceiver) {
  quorv_test::DialogoHostDoble host;
  quorv_test::ProtocoloDoble& doble = quorv_test::Doble();
  doble.operation = quorv_test::Fin::kBien;
  TConfig::Global().LiveGPS_Mobile1 = 2;
  TDatosMovilMovingMap* propio = Movil_Activo(0, "receiver");
  TDatosMovilMovingMap* segundo = Movil_Activo(1, "second");
  ASSERT_TRUE(propio != nullptr && segundo != nullptr);
  struct Caso {
    int32_t comando;
    bool vivo;
    int32_t reinicios;
  };
  for (Caso const& k : {Caso{1002, true, 1}, Caso{1003, true, 1}, Caso{1002, false, 0}}) {
    propio->activo = k.vivo;
    segundo->activo = k.vivo;
    visor_->reinicios = 0;
    EXPECT_TRUE(visor_->Execute_Command(k.comando, nullptr, nullptr, 0));
    EXPECT_FALSE(propio->Is_Active()) << k.comando;
    EXPECT_EQ(segundo->Is_Active(), k.vivo) << k.comando;
    EXPECT_EQ(visor_->reinicios, k.reinicios) << k.comando << " " << k.vivo;
  }
  TConfig::Global().LiveGPS_Mobile1 = 0;
  doble.waypoints_sent = 0;
}

// Cancelling the moving map stops the receiver's mobiles, and mobile 1's only with its setting at 2.
TEST_F(VisorServicios, CancellingTheMovingMapStopsMobileOneByItsSetting) {
  TConfig& c = TConfig::Global();
  TDatosMovilMovingMap* propio = Movil_Activo(0, "receiver");
  TDatosMovilMovingMap* segundo = Movil_Activo(1, "second");
  ASSERT_TRUE(propio != nullptr && segundo != nullptr);
  struct Caso {
    int32_t ajuste;
    bool segundo_activo;
  };
  for (Caso const& k : {Caso{0, true}, Caso{1, true}, Caso{2, false}}) {
    c.LiveGPS_Mobile1 = k.ajuste;
    propio->activo = true;
    segundo->activo = true;
    visor_->CancelMovingMap();
    EXPECT_FALSE(propio->Is_Active()) << k.ajuste;
    EXPECT_EQ(segundo->Is_Active(), k.segundo_activo) << k.ajuste;
  }
  c.LiveGPS_Mobile1 = 0;
}

// Field 2901 of the panels runs the receiver search and shows its text; other fields are not the
// viewer's.
TEST_F(VisorServicios, TheSearchFieldShowsWhatTheReceiverSearchFound) {
  struct Caso {
    TEnumCampo campo;
    bool atendido;
    int32_t busquedas;
  };
  for (Caso const& k : {Caso{2900, false, 0}, Caso{2901, true, 1}, Caso{319, false, 0}}) {
    documento_->gps.busquedas = 0;
    cajas_.clear();
    EXPECT_EQ(visor_->On_Field_Click(k.campo), k.atendido) << k.campo;
    EXPECT_EQ(documento_->gps.busquedas, k.busquedas) << k.campo;
    EXPECT_EQ(cajas_, k.atendido ? std::vector<std::string>{"GPS found on port 3"} : std::vector<std::string>{})
        << k.campo;
  }
}

// Deleting a waypoint file through the viewer element stops a navigation heading for one of its
// waypoints before they go; any other file leaves the navigation as it was.
TEST_F(VisorServicios, DeletingTheFileOfTheTargetStopsTheNavigation) {
  TConfig::Global().Multiples_WaypointFiles = true;
  // The user's own file (with a waypoint, so that a new file does not take its place) is only ever
  // emptied; the files deleted here are others.
  TBalizas& usuario = documento_->Get_User_Waypoints();
  usuario.Insert_Waypoint(new TBaliza(&usuario), -1, false);
  struct Caso {
    bool objetivo_en_fichero;
    bool queda_objetivo;
  };
  for (Caso const& k : {Caso{true, false}, Caso{false, true}}) {
    auto* fichero = new TBalizas(nullptr);
    fichero->nom = k.objetivo_en_fichero ? "/w/destino.wpt" : "/w/otro.wpt";
    auto* baliza = new TBaliza(fichero);
    baliza->nom = "target";
    fichero->Insert_Waypoint(baliza, -1, false);
    ASSERT_TRUE(documento_->Add_Waypoint_File(fichero));
    TBaliza ajena;
    TDatosMovilMovingMap* movil = Movil_Activo(0, k.objetivo_en_fichero ? "m1" : "m2");
    ASSERT_NE(movil, nullptr);
    movil->objetivo = k.objetivo_en_fichero ? baliza : &ajena;
    EXPECT_TRUE(visor_->elemento.DeleteElement(fichero, 0));
    EXPECT_EQ(documento_->balizas.hijos.Find(fichero), -1);
    EXPECT_EQ(movil->objetivo != nullptr, k.queda_objetivo) << k.objetivo_en_fichero;
    movil->objetivo = nullptr;
  }
}

// The top-map command marks the first drawn map at level 128 and takes the mark from the others;
// on a marked first map it takes every mark away.
TEST_F(VisorServicios, TheTopMapMarkGoesToTheFirstDrawnMapAndBack) {
  TCjtoCharts& mapas = documento_->maps;
  std::vector<TMapa*> lista;
  for (char const* nombre : {"/m/uno.imp", "/m/dos.imp", "/m/tres.imp"}) {
    auto* mapa = new TMapa(&mapas);
    mapa->nom = nombre;
    mapas.Loaded_Maps.Insert(mapa);
    mapas.Drawn_Maps.Insert(mapa);
    lista.push_back(mapa);
  }
  lista[2]->Top_Map_Mark = 1;
  struct Caso {
    std::vector<int> marcas;
  };
  // Each press in turn: marks the first (and clears the third's), clears it, marks it again.
  for (Caso const& k : {Caso{{1, 0, 0}}, Caso{{0, 0, 0}}, Caso{{1, 0, 0}}}) {
    EXPECT_TRUE(visor_->Execute_Command(335, nullptr, nullptr, 0));
    std::vector<int> marcas;
    for (TMapa* m : lista) marcas.push_back(m->Top_Map_Mark);
    EXPECT_EQ(marcas, k.marcas);
    if (lista[0]->Top_Map_Mark != 0) {
      EXPECT_EQ(lista[0]->Top_Map_Level, 128);
    }
  }
  // Without maps the command is known and does nothing.
  mapas.Drawn_Maps.Clear(false);
  mapas.Loaded_Maps.Clear(true);
  EXPECT_TRUE(visor_->Execute_Command(335, nullptr, nullptr, 0));
}

// The colouring's limits come from their setting's words; limits given for another field, or words
// that do not make them, leave the tracks' own range.
TEST(LimitesColoreo, TheWordsOfTheSettingGiveTheLimitsOfTheirField) {
  struct Caso {
    char const* palabras;
    int32_t campo;
    bool con_minimo;
    double minimo;
    bool con_maximo;
    double maximo;
    bool con_extra;
    char const* texto;
  };
  std::vector<Caso> const casos = {
      {"3 1 10.5 1 120", 3, true, 10.5, true, 120.0, false, ""},
      {"3 0 10 1 -4.25 1 Ramp", 3, false, 10.0, true, -4.25, true, "Ramp"},
      {"6 1 0 0 50 0 Text", 6, true, 0.0, false, 50.0, false, "Text"},
      {"3 1 10 1", -1, false, 0.0, false, 0.0, false, ""},
      {"3 1 ten 1 120", -1, false, 0.0, false, 0.0, false, ""},
      {"", -1, false, 0.0, false, 0.0, false, ""},
  };
  for (Caso const& k : casos) {
    TVisor_QuorvGPS_Comun::TLimitesColoreo l;
    l.campo = 99;
    l.Read(k.palabras);
    EXPECT_EQ(l.campo, k.campo) << k.palabras;
    EXPECT_EQ(l.con_minimo, k.con_minimo) << k.palabras;
    EXPECT_DOUBLE_EQ(l.minimo, k.minimo) << k.palabras;
    EXPECT_EQ(l.con_maximo, k.con_maximo) << k.palabras;
    EXPECT_DOUBLE_EQ(l.maximo, k.maximo) << k.palabras;
    EXPECT_EQ(l.con_extra, k.con_extra) << k.palabras;
    EXPECT_STREQ(l.texto.c_str(), k.texto) << k.palabras;
  }
}

// The viewer reads the limits with the colouring's field, and the tracks' colouring takes the fixed
// ends of its own field.
TEST_F(VisorServicios, TheColouringTakesTheFixedLimitsOfItsField) {
  TConfig& c = TConfig::Global();
  struct Caso {
    int32_t colorear;
    char const* palabras;
    double minimo;
    double maximo;
  };
  for (Caso const& k : {Caso{3, "3 1 -20 1 80", -20.0, 80.0}, Caso{3, "6 1 -20 1 80", 0.0, 0.0}}) {
    c.Colorear = k.colorear;
    c.Colorv_Parametros = k.palabras;
    TVisor_QuorvGPSPocket otro;
    EXPECT_EQ(otro.limites_coloreo.campo, k.palabras[0] - '0');
    visor_->parametros_color.minimo = 0.0;
    visor_->parametros_color.maximo = 0.0;
    visor_->Refresh_Track_Colouring();
    EXPECT_DOUBLE_EQ(visor_->parametros_color.minimo, k.minimo) << k.palabras;
    EXPECT_DOUBLE_EQ(visor_->parametros_color.maximo, k.maximo) << k.palabras;
  }
  c.Colorear = -1;
  c.Colorv_Parametros = "";
}

}  // namespace

namespace {

// A viewer that tells when it ends.
class VisorFinal : public TVisor_QuorvGPSPocket {
 public:
  explicit VisorFinal(bool* fin) : fin_(fin) {}
  ~VisorFinal() override { *fin_ = true; }

 private:
  bool* fin_;
};

// The element part stands for the viewer in the element tree: deleting it as an element deletes
// the whole viewer, once (AddressSanitizer sees a second free or a leak).
TEST(ElementoVisor, DeletingThePartAsAnElementDeletesTheViewer) {
  bool fin = false;
  auto* visor = new VisorFinal(&fin);
  TElementoGPS* parte = &visor->elemento;
  EXPECT_EQ(parte->Tipo_Obj(), TipoObj_Visor);
  delete parte;
  EXPECT_TRUE(fin);
}

}  // namespace
