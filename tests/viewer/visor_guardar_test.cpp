// Saving, closing, deleting and clearing loaded data in the viewer: the questions of a close asked in
// order through the prompt stack with a recording application that answers them, the removal of each
// kind of element, the workspace of the last objects and the element's file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/session_profile.h"
#include "engine/maps/elevation/relieve.h"
#include "engine/maps/elevation/relieves.h"
#include "engine/maps/mapa.h"
#include "engine/tracks/punt_vol.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/vol_gps.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "tests/maps/mapa_fixture.h"

namespace {

namespace fs = std::filesystem;
using V = TVisor_QuorvGPS_Comun;

uint32_t Gris(int, int) { return 0x808080; }

std::string Minusculas(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Whether the file exists, its name compared without case (the writers choose the extension's case).
bool Existe(std::string const& ruta) {
  fs::path const p(ruta);
  std::error_code ec;
  if (!fs::is_directory(p.parent_path(), ec)) return false;
  for (auto const& e : fs::directory_iterator(p.parent_path())) {
    if (Minusculas(e.path().filename().string()) == Minusculas(p.filename().string())) return true;
  }
  return false;
}

void Borra(std::string const& ruta) {
  fs::path const p(ruta);
  std::error_code ec;
  if (!fs::is_directory(p.parent_path(), ec)) return;
  for (auto const& e : fs::directory_iterator(p.parent_path())) {
    if (Minusculas(e.path().filename().string()) == Minusculas(p.filename().string())) fs::remove(e.path());
  }
}

// The Linux path of an internal name.
std::string Linux(std::string ruta) {
  std::replace(ruta.begin(), ruta.end(), '\\', '/');
  return ruta;
}

class VisorGuardar : public TVisor_QuorvGPSPocket {
 public:
  void Stop_Threads() override { ++paradas; }
  int paradas = 0;
};

// The application: every message box and file request is recorded; boxes answer `respuesta_caja`.
struct Aplicacion {
  struct Caja {
    std::string texto;
    uint32_t flags;
  };
  std::vector<Caja> cajas;
  std::vector<std::string> peticiones;
  DString filtros;
  int32_t respuesta_caja = 6;
  int salidas = 0;
};

int32_t Caja(void* u, char const* texto, char const* /*titulo*/, uint32_t flags, int32_t /*extra*/) {
  auto* a = static_cast<Aplicacion*>(u);
  a->cajas.push_back({texto, flags});
  return a->respuesta_caja;
}

int32_t Fichero(void* u, TOpenFileNameQuorv& peticion) {
  auto* a = static_cast<Aplicacion*>(u);
  a->peticiones.push_back(peticion.nombre.c_str());
  if (!a->filtros.IsEmpty()) peticion.texto_filtros = a->filtros;
  return 0;
}

void Salida(void* u) { ++static_cast<Aplicacion*>(u)->salidas; }

class Guardar : public mapa_test::MapaTest {
 protected:
  void SetUp() override {
    mapa_test::MapaTest::SetUp();
    documento = new TDatos_QuorvGPS_Pocket(&visor.elemento);
    visor.Bind_Document(documento);
    documento->visor = &visor;
    documento->Set_MessageBox_Callback(&Caja, &app);
    visor.callback_file_open = &Fichero;
    visor.callback_file_open_user = &app;
    visor.callback_quit = &Salida;
    visor.callback_quit_user = &app;
    visor.idc.view_width = 400.0f;
    visor.idc.view_height = 300.0f;
    visor.idc.map_rect_set = true;
    visor.idc.map_rectangle = TRectIG{0, 0, 400, 300};
    TConfig::Global().Cargar_Ultimos_Objetos = false;
  }
  void TearDown() override {
    delete documento;
    documento = nullptr;
    TConfig::Global().Cargar_Ultimos_Objetos = true;
    mapa_test::MapaTest::TearDown();
  }
  // A track of three points; with a name it has a file of its own in the test folder.
  TVolGPS* Track(char const* nombre, bool modificado) {
    auto* t = new TVolGPS(&documento->tracks);
    for (int i = 0; i < 3; ++i) {
      auto* p = new TPuntVol();
      p->posicion.Set_Grados(TPuntoGrados(1.5 + i * 0.001, 42.5));
      t->Add_Point(p, -1, true);
    }
    if (nombre[0] != 0) {
      t->nom = quorv_test::Nombre(dir + "/" + nombre);
      t->flags &= ~TElementoGPS::kFlagVacio;
    } else {
      t->nom = "";
      t->flags |= TElementoGPS::kFlagVacio;
    }
    EXPECT_TRUE(documento->Add_Element(t));
    if (modificado) {
      t->TeModifique();
    } else {
      t->TeGuarde();
    }
    return t;
  }
  bool Cargado(TElementoGPS const* e) { return documento->tracks.hijos.Find(e) >= 0; }
  std::string Fichero_De(TElementoGPS const* e) { return Linux(e->nom.c_str()); }
  // The element the pending save-changes question is about.
  TElementoGPS* Preguntado() {
    return visor.tipo_pendiente == V::kPendienteGuardarCambios ? static_cast<TElementoGPS*>(visor.sujeto_pendiente)
                                                                : nullptr;
  }

  VisorGuardar visor;
  TDatos_QuorvGPS_Pocket* documento = nullptr;
  Aplicacion app;
};

// ---- Close sequences ----

// Three modified tracks are asked about last first; each script of answers ends where it should:
// a cancel keeps what was not answered yet and clears nothing, a full run clears and quits.
TEST_F(Guardar, CloseAllAsksTheLastFirstAndEndsAsTheAnswersSay) {
  struct Caso {
    char const* nombre;
    std::vector<int32_t> respuestas;  // for C, then B, then A
    bool salir;
    std::vector<bool> quedan;  // A, B, C loaded afterwards
    int salidas;
    bool escrito_c;
  };
  std::vector<Caso> const casos = {
      {"no then cancel", {7, 2}, false, {true, true, false}, 0, false},
      {"yes no yes, quitting", {6, 7, 6}, true, {false, false, false}, 1, true},
      {"yes no yes", {6, 7, 6}, false, {false, false, false}, 0, true},
  };
  for (Caso const& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    TVolGPS* a = Track("a.trk", true);
    TVolGPS* b = Track("b.trk", true);
    TVolGPS* c = Track("c.trk", true);
    std::string const fichero_c = Fichero_De(c);
    app.salidas = 0;
    EXPECT_FALSE(visor.Close_All(caso.salir));
    std::vector<TElementoGPS*> const orden = {c, b, a};
    for (size_t i = 0; i < caso.respuestas.size(); ++i) {
      ASSERT_EQ(Preguntado(), orden[i]) << "question " << i;
      // As the application answers the box.
      visor.EndMessageBox(caso.respuestas[i]);
    }
    EXPECT_EQ(visor.tipo_pendiente, 0);
    EXPECT_EQ(visor.pila_dialogos.Count(), 0);
    std::vector<bool> quedan;
    for (TElementoGPS* e : {static_cast<TElementoGPS*>(a), static_cast<TElementoGPS*>(b),
                            static_cast<TElementoGPS*>(c)}) {
      quedan.push_back(Cargado(e));
    }
    EXPECT_EQ(quedan, caso.quedan);
    EXPECT_EQ(app.salidas, caso.salidas);
    EXPECT_EQ(Existe(fichero_c), caso.escrito_c);
    EXPECT_GE(visor.paradas, 1);
    documento->tracks.Vacia();
    Borra(fichero_c);
  }
}

// One modified element that asks to be written without a question is written, removed and the
// document cleared at once; nothing waits and the quit callback is not called.
TEST_F(Guardar, AnElementSavedWithoutAskingClosesAtOnce) {
  TVolGPS* t = Track("solo.trk", true);
  t->flags |= TElementoGPS::kFlagGuardarSinPreguntar;
  std::string const fichero = Fichero_De(t);
  Track("limpio.trk", false);
  EXPECT_TRUE(visor.Close_All(true));
  EXPECT_TRUE(Existe(fichero));
  EXPECT_EQ(documento->tracks.Count(), 0);
  EXPECT_EQ(visor.tipo_pendiente, 0);
  EXPECT_EQ(visor.pila_dialogos.Count(), 0);
  EXPECT_EQ(app.salidas, 0);
  EXPECT_TRUE(app.cajas.empty());
}

// A save without a file name asks for one; the answer writes the element, the name without an
// extension taking the chosen filter's, and a save-and-close removes it after the write.
TEST_F(Guardar, SaveAsTakesTheChosenFiltersExtensionAndClosesAfterTheWrite) {
  TVolGPS* t = Track("", true);
  app.filtros = "Track|*.trk|GPS exchange|*.gpx|";
  ASSERT_TRUE(visor.Save_Element_Of_Viewer(t, true));
  ASSERT_EQ(app.peticiones.size(), 1u);
  EXPECT_EQ(visor.tipo_pendiente, V::kPendienteGuardarYCerrar);
  EXPECT_EQ(visor.sujeto_pendiente, t);
  EXPECT_EQ(std::string(visor.texto_pendiente1.c_str()), "Track|*.trk|GPS exchange|*.gpx|");
  std::string const elegido = dir + "/elegido";
  visor.EndFileOpen(true, quorv_test::Nombre(elegido).c_str(), 1);
  EXPECT_TRUE(Existe(elegido + ".gpx"));
  EXPECT_FALSE(Cargado(t));
  EXPECT_EQ(visor.tipo_pendiente, 0);

  // Without close-after the element stays, under the name it was written as.
  TVolGPS* u = Track("", true);
  ASSERT_TRUE(visor.Save_Element_As(u, false));
  EXPECT_EQ(visor.tipo_pendiente, V::kPendienteGuardar);
  visor.EndFileOpen(true, quorv_test::Nombre(dir + "/otro.trk").c_str(), 1);
  EXPECT_TRUE(Existe(dir + "/otro.trk"));
  EXPECT_TRUE(Cargado(u));
  EXPECT_FALSE(u->Modificado());
  EXPECT_EQ(Minusculas(Fichero_De(u)), Minusculas(dir + "/otro.trk"));
}

// A failed write and a cancelled save-as each stop the close they belong to: everything stays
// loaded and modified under its old name, nothing is cleared then nor by a later save.
TEST_F(Guardar, AFailedOrCancelledSaveEndsTheClose) {
  struct Caso {
    char const* nombre;
    bool sin_nombre;  // the first asked has no file name (save-as, then cancelled)
  };
  for (Caso const& caso : {Caso{"failed write", false}, Caso{"cancelled save-as", true}}) {
    SCOPED_TRACE(caso.nombre);
    TVolGPS* a = Track("a.trk", true);
    TVolGPS* b = caso.sin_nombre ? Track("", true) : Track("no/such/folder/b.trk", true);
    std::string const antiguo = b->nom.c_str();
    app.cajas.clear();
    EXPECT_FALSE(visor.Close_All(true));
    ASSERT_EQ(Preguntado(), b);
    visor.Answer_Save_Changes(6);
    if (caso.sin_nombre) {
      ASSERT_EQ(visor.tipo_pendiente, V::kPendienteGuardarYCerrar);
      visor.EndFileOpen(false, "", 0);
    } else {
      EXPECT_FALSE(app.cajas.empty());  // the save routine's error
    }
    EXPECT_EQ(visor.tipo_pendiente, 0);
    EXPECT_EQ(visor.pila_dialogos.Count(), 0);
    EXPECT_TRUE(Cargado(a));
    EXPECT_TRUE(Cargado(b));
    EXPECT_TRUE(b->Modificado());
    EXPECT_EQ(std::string(b->nom.c_str()), antiguo);
    // A later save runs no clear left over from the abandoned close.
    EXPECT_TRUE(visor.Save_Element_Of_Viewer(a, false));
    EXPECT_TRUE(Cargado(a));
    EXPECT_TRUE(Cargado(b));
    EXPECT_EQ(app.salidas, 0);
    documento->tracks.Vacia();
  }
}

// A chosen name that cannot be written keeps the element under its old name, modified.
TEST_F(Guardar, AnUnwritableChosenNameKeepsTheOldName) {
  TVolGPS* t = Track("propio.trk", true);
  std::string const antiguo = t->nom.c_str();
  ASSERT_TRUE(visor.Save_Element_As(t, false));
  visor.EndFileOpen(true, quorv_test::Nombre(dir + "/no/such/folder/x.trk").c_str(), 0);
  EXPECT_EQ(std::string(t->nom.c_str()), antiguo);
  EXPECT_TRUE(t->Modificado());
  EXPECT_TRUE(Cargado(t));
  EXPECT_FALSE(app.cajas.empty());
}

// Answers that come while another kind is pending, or none, change nothing.
TEST_F(Guardar, StrayAnswersAreIgnored) {
  TVolGPS* t = Track("t.trk", true);
  visor.Push_Prompt(V::kPendienteLimpiar, nullptr, nullptr);
  visor.EndFileOpen(true, "x.trk", 0);
  visor.Answer_Save_Changes(7);
  EXPECT_TRUE(Cargado(t));
  EXPECT_EQ(visor.pila_dialogos.Count(), 1);
  visor.tipo_pendiente = V::kPendienteRenombrar;
  visor.Answer_Save_Changes(7);
  visor.EndFileOpen(true, "x.trk", 0);
  EXPECT_EQ(visor.tipo_pendiente, V::kPendienteRenombrar);
  EXPECT_TRUE(Cargado(t));
  EXPECT_EQ(visor.pila_dialogos.Count(), 1);
}

// ---- Removing elements ----

TEST_F(Guardar, EachKindOfElementIsRemovedByItsRule) {
  // A track.
  TVolGPS* t = Track("t.trk", false);
  documento->seleccionado = t;
  visor.seleccionado = t;
  visor.conductor_vista = t;
  EXPECT_TRUE(visor.Delete_Element(t));
  EXPECT_EQ(documento->tracks.Count(), 0);
  EXPECT_EQ(documento->seleccionado, nullptr);
  EXPECT_EQ(visor.seleccionado, nullptr);
  EXPECT_EQ(visor.conductor_vista, nullptr);

  // A waypoint of a file: the file is marked modified.
  auto* fichero = new TBalizas(&documento->balizas);
  fichero->nom = quorv_test::Nombre(dir + "/f.wpt");
  ASSERT_TRUE(documento->Add_Element(fichero));
  auto* w = new TBaliza(fichero);
  ASSERT_GE(fichero->Insert_Waypoint(w, -1, false), 0);
  fichero->TeGuarde();
  EXPECT_TRUE(visor.Delete_Element(w));
  EXPECT_EQ(fichero->Find_Waypoint(w), -1);
  EXPECT_TRUE(fichero->Modificado());

  // A route's waypoint: the selected point moves back when at or after it.
  auto* ruta = new TRuta(&documento->rutas);
  ruta->nom = quorv_test::Nombre(dir + "/r.rte");
  ASSERT_TRUE(documento->Add_Element(ruta));
  std::vector<TBaliza*> puntos;
  for (int i = 0; i < 3; ++i) {
    auto* b = new TBaliza(ruta);
    b->posicion.Set_Grados(TPuntoGrados(1.5 + i * 0.01, 42.5));
    ASSERT_GE(ruta->Insert_Waypoint(b, -1, false), 0);
    puntos.push_back(b);
  }
  documento->seleccionado = ruta;
  visor.indice_punto_seleccionado = 2;
  int const paradas = visor.paradas;
  EXPECT_TRUE(visor.Delete_Element(puntos[1]));
  EXPECT_EQ(ruta->Numero(), 2);
  EXPECT_EQ(visor.indice_punto_seleccionado, 1);
  EXPECT_TRUE(ruta->Modificado());
  EXPECT_GT(visor.paradas, paradas);

  // The route: the route workers stop first.
  int const antes_ruta = visor.paradas;
  EXPECT_TRUE(visor.Delete_Element(ruta));
  EXPECT_EQ(documento->rutas.Count(), 0);
  EXPECT_GT(visor.paradas, antes_ruta);

  // The user waypoint file is emptied and stays.
  TBalizas& usuario = documento->Get_User_Waypoints();
  ASSERT_GE(usuario.Insert_Waypoint(new TBaliza(&usuario), -1, true), 0);
  int32_t const ficheros = documento->balizas.Count();
  EXPECT_TRUE(visor.Delete_Element(&usuario));
  EXPECT_EQ(documento->balizas.Count(), ficheros);
  EXPECT_EQ(usuario.Numero(), 0);

  // Another waypoint file goes.
  if (fichero != &usuario) {
    EXPECT_TRUE(visor.Delete_Element(fichero));
    EXPECT_EQ(documento->balizas.hijos.Find(fichero), -1);
  }

  // The last relief in terrain mode: the view goes to mode 1.
  auto* relieve = new TRelieve(&documento->relieves);
  ASSERT_TRUE(documento->relieves.Add(relieve));
  visor.idc.mode = V::kModo3DTerreno;
  EXPECT_TRUE(visor.Delete_Element(relieve));
  EXPECT_EQ(documento->relieves.Count(), 0);
  EXPECT_EQ(visor.idc.mode, V::kModo3DPerspectiva);

  // Elements the document does not hold.
  TVolGPS suelto;
  TBaliza ajena;
  TRuta otra(nullptr);
  for (TElementoGPS* e : {static_cast<TElementoGPS*>(&suelto), static_cast<TElementoGPS*>(&ajena),
                          static_cast<TElementoGPS*>(&otra)}) {
    EXPECT_FALSE(visor.Delete_Element(e));
  }
  EXPECT_FALSE(visor.Delete_Element(nullptr));
}

// A map is closed from the view, which is rebuilt on the captured area.
TEST_F(Guardar, AMapIsClosedFromTheView) {
  for (char const* base : {"uno", "dos"}) {
    Escribe(std::string(base) + ".bmp", mapa_test::Bmp(40, 40, Gris));
    std::string const m = Escribe(std::string(base) + ".map",
                                  mapa_test::Ozi_Utm((dir + "/" + base + ".bmp").c_str(), 40, 40, 400000.0,
                                                     4700000.0, 10.0));
    ASSERT_NE(visor.Abre_Archivo(DString(quorv_test::Nombre(m).c_str()), true, nullptr, "/nothread"), nullptr);
  }
  ASSERT_EQ(documento->maps.Loaded_Maps.Count(), 2);
  TMapa* primero = &documento->maps.Loaded_Maps[documento->maps.Loaded_Maps.Base()];
  // The element commands move a map to either end of the drawing order.
  VectorP<TMapa>& dibujados = documento->maps.Drawn_Maps;
  ASSERT_EQ(dibujados.Count(), 2);
  EXPECT_TRUE(visor.Execute_Element_Command(357, primero, nullptr, nullptr, 0));
  EXPECT_EQ(&dibujados[dibujados.Base() + 1], primero);
  EXPECT_TRUE(visor.Execute_Element_Command(358, primero, nullptr, nullptr, 0));
  EXPECT_EQ(&dibujados[dibujados.Base()], primero);
  visor.seleccionado = primero;
  EXPECT_TRUE(visor.Delete_Element(primero));
  EXPECT_EQ(documento->maps.Loaded_Maps.Count(), 1);
  EXPECT_EQ(visor.seleccionado, nullptr);
  EXPECT_NE(visor.idc.GetProjection(), nullptr);

  // The workspace lists the maps and the files of their own.
  Track("w.trk", false);
  Track("", true);
  TSessionProfile espacio;
  ASSERT_TRUE(visor.Fill_Workspace(espacio));
  EXPECT_EQ(espacio.mapas.Count(), 1);
  EXPECT_EQ(espacio.tracks.Count(), 1);
  EXPECT_TRUE(espacio.vista_valida);

  // A workspace written under a chosen name that cannot be written tells why, as an error.
  // A folder that does not exist.
  static std::string elegido;
  elegido = quorv_test::Nombre(dir + "/no/such/folder/espacio.qjt").c_str();
  TOpenFileNameQuorv::Set_Callback(
      [](void*, TOpenFileNameQuorv& peticion) -> int32_t {
        peticion.aceptado = true;
        peticion.nombre = elegido.c_str();
        return 1;
      },
      nullptr);
  app.cajas.clear();
  visor.Save_Workspace_As();
  TOpenFileNameQuorv::Set_Callback(nullptr, nullptr);
  DString error;
  if (!visor.Save_Workspace(TStringNomFitx(elegido.c_str()), error)) {
    ASSERT_EQ(app.cajas.size(), 1u);
    EXPECT_EQ(app.cajas[0].flags, 16u);
    EXPECT_EQ(app.cajas[0].texto, std::string(error.c_str()));
  }

  // Closing every map through its kind.
  EXPECT_FALSE(documento->maps.Loaded_Maps[documento->maps.Loaded_Maps.Base()].Modificado());
  visor.Close_All_Of_Kind(V::kCerrarMapas);
  // Only the view's placeholder may be left (it may even take the freed map's address).
  VectorP<TMapa>& quedan = documento->maps.Loaded_Maps;
  for (int32_t i = quedan.Base(); i < quedan.Base() + quedan.Count(); ++i) {
    EXPECT_TRUE(!quedan.Exists(i) || quedan[i].Es_Vacio()) << quedan[i].nom.c_str();
  }
  // The view's refresh puts its empty placeholder in, which no workspace lists.
  TSessionProfile sin_mapas;
  visor.Fill_Workspace(sin_mapas);
  EXPECT_EQ(sin_mapas.mapas.Count(), 0);
}

// ---- Clearing ----

TEST_F(Guardar, ClearAllEmptiesEveryCollectionAndResetsTheView) {
  Track("t.trk", true);
  auto* recorded = Track("grabado.trk", false);
  recorded->grabando = true;
  auto* ruta = new TRuta(&documento->rutas);
  ASSERT_TRUE(documento->Add_Element(ruta));
  ASSERT_GE(documento->Get_User_Waypoints().Insert_Waypoint(new TBaliza(nullptr), -1, true), 0);
  ASSERT_TRUE(documento->relieves.Add(new TRelieve(&documento->relieves)));
  visor.seleccionado = ruta;
  int const paradas = visor.paradas;
  visor.Clear_All(false);
  EXPECT_EQ(documento->tracks.Count(), 0);
  EXPECT_EQ(documento->rutas.Count(), 0);
  EXPECT_EQ(documento->balizas.Count(), 0);
  EXPECT_EQ(documento->relieves.Count(), 0);
  EXPECT_EQ(documento->maps.Loaded_Maps.Count(), 0);
  EXPECT_EQ(visor.seleccionado, nullptr);
  EXPECT_GT(visor.paradas, paradas);
  EXPECT_TRUE(documento->Nothing_Loaded());
}

// ---- The element's file ----

TEST_F(Guardar, DeletingTheFileAsksFirstAndSparesReadOnlyElements) {
  struct Caso {
    char const* nombre;
    int32_t respuesta;
    bool solo_lectura;
    bool preguntado;
    bool borrado;
  };
  std::vector<Caso> const casos = {
      {"yes", 6, false, true, true},
      {"no", 7, false, true, false},
      {"read-only", 6, true, false, false},
  };
  for (Caso const& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    TVolGPS* t = Track("borrar.trk", false);
    ASSERT_TRUE(quorv_test::WriteFileBytes(Fichero_De(t), "x"));
    if (caso.solo_lectura) t->flags |= TElementoGPS::kFlagSoloLectura;
    app.cajas.clear();
    app.respuesta_caja = caso.respuesta;
    EXPECT_EQ(visor.Delete_File_Disk(t), caso.borrado);
    EXPECT_EQ(!app.cajas.empty(), caso.preguntado);
    if (caso.preguntado) {
      EXPECT_NE(app.cajas[0].texto.find("borrar.trk"), std::string::npos);
      EXPECT_EQ(app.cajas[0].flags, 4u);
    }
    EXPECT_EQ(Existe(dir + "/borrar.trk"), !caso.borrado);
    EXPECT_EQ(documento->tracks.Count(), caso.borrado ? 0 : 1);
    documento->tracks.Vacia();
  }
}

TEST_F(Guardar, RenamingAsksForTheNameOrKeepsIt) {
  TVolGPS* t = Track("nombre.trk", false);
  EXPECT_FALSE(visor.Rename_Element(t));
  EXPECT_EQ(Fichero_De(t), dir + "/nombre.trk");
  EXPECT_EQ(visor.tipo_pendiente, 0);

  struct Pregunta {
    std::string defecto;
  } pregunta;
  visor.callback_input_text = [](void* u, char const*, char const*, char const* defecto, int32_t) -> int32_t {
    static_cast<Pregunta*>(u)->defecto = defecto;
    return 0;
  };
  visor.callback_input_text_user = &pregunta;
  EXPECT_TRUE(visor.Rename_Element(t));
  EXPECT_EQ(visor.tipo_pendiente, V::kPendienteRenombrar);
  EXPECT_EQ(visor.sujeto_pendiente, t);
  EXPECT_EQ(pregunta.defecto, "nombre");
}

}  // namespace
