/*
 * Checks the engine's global objects against a table of expected first states, matched by name
 * with the engine's own inventory. A first state can only be seen in a process that no other test
 * has touched, so the parent tests start this same program again with one disabled test chosen by
 * filter and judge the run by its exit code. The child tests look right after the load, after two
 * whole facade runs, or after a load told to fail on one object. The table's checks take a flag
 * that relaxes what a finished facade may leave filled.
 */
#include "engine/facade/engine_globals.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/base/archivo_multiple.h"
#include "engine/base/code_pages.h"
#include "engine/base/dstring_pool.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/elements/callback_message_box.h"
#include "engine/facade/config.h"
#include "engine/facade/daily_event_log.h"
#include "engine/facade/datos_subtipo.h"
#include "engine/facade/display_power.h"
#include "engine/facade/pocket_shell.h"
#include "engine/facade/quorv_gps_engine_interface.h"
#include "engine/facade/thread_pitidos.h"
#include "engine/facade/vector_comandas.h"
#include "engine/geo/datum.h"
#include "engine/geo/lista_proyecciones.h"
#include "engine/gl3d/textura_ig.h"
#include "engine/gps/protocol_list.h"
#include "engine/maps/layers/capas_polilineas_main.h"
#include "engine/maps/lista_mapas_plugin.h"
#include "engine/maps/raster/cache_celdas.h"
#include "tests/facade/arranque_motor.h"

namespace {

namespace fs = std::filesystem;

// Set for the child runs of this test program, which look at a process no other test has touched.
constexpr char const* kVariableHijo = "QUORV_ENGINE_GLOBALS_CHILD";

// Runs one disabled test of this program in a new process; the extra environment goes first.
int Corre_Hijo(char const* prueba, std::string const& entorno = std::string()) {
  char self[4096];
  // readlink writes no terminating zero, so one byte of the buffer is kept back for it and the
  // returned length says where it goes. Zero or an error gives -1, which the callers' comparison
  // with 0 turns into a failed test.
  ssize_t const n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return -1;
  self[n] = 0;
  // The assignments stand before the program's path because env takes leading NAME=value words as
  // environment and the first other word as the command. The path is in single quotes so that
  // spaces in it survive the shell. The tests named here carry the DISABLED_ prefix, which keeps
  // them out of an ordinary run, so the flag that also runs disabled tests is needed.
  std::string const orden = std::string("env ") + kVariableHijo + "=1 " + entorno + " '" + self +
                            "' --gtest_also_run_disabled_tests --gtest_filter=" + prueba;
  return quorv_test::RunCommand(orden);
}

// One object of the inventory and what its first state is, as the engine's users see it. `tras` is
// set after a facade has run: objects that the Part keeps filled from one start to the next (the
// lists read once at start) are then only looked at for being there.
struct Estado {
  char const* nombre;
  // Gives an empty string when the state is as expected, otherwise a short reason that ends up in
  // the test's message.
  std::function<std::string(bool tras)> mira;
};

std::string Si(bool bien, char const* texto) { return bien ? std::string() : std::string(texto); }

// The names must equal the inventory's letter for letter, since Mira_Estados looks them up there.
// The order is free: the rows are matched by name and not by position.
std::vector<Estado> Estados() {
  return {
      {"daily event log", [](bool) { return Si(!TDailyEventLog::Global()->Is_Enabled(), "open"); }},
      {"global overlay layers", [](bool) { return Si(TCapasPolilineasGlobal::Global().capas.Count() == 0, "not empty"); }},
      {"document overlay layer sets",
       [](bool) { return Si(TListaCapasCompartidas::Global().Count() == 0, "not empty"); }},
      {"settings",
       [](bool tras) {
         TConfig* c = TConfig::Made();
         if (c == nullptr) return std::string("not made");
         // After a facade the values may have been read from a file, so just the identity is
         // compared: the object made at the load must still be the one in use. The default values
         // below are reached only in the untouched process.
         if (tras) return Si(c == &TConfig::Global(), "another object after the facade");
         if (TConfig::Global_Read()) return std::string("its file was read at the load");
         if (fs::exists(quorv_test::TempDir() + "/gps.ini")) return std::string("a settings file was made");
         return Si(static_cast<int>(c->Code_Page) == 65001 && static_cast<int>(c->num_idioma) == -1,
                   "a setting away from its default");
       }},
      {"datum list", [](bool tras) { return Si(tras || Datums_Engine().Count() == 0, "not empty"); }},
      {"message-box callback",
       [](bool) {
         TCallbackMessageBox& m = TCallbackMessageBox::Global();
         return Si(m.funcion == nullptr && m.usuario == nullptr, "still set");
       }},
      {"three flag bytes of the viewer",
       [](bool) {
         engine_globals::TViewerFlags const& f = engine_globals::Viewer_Flags();
         return Si(f.primero == 1 && f.segundo == 0 && f.tercero == 0, "not true, false, false");
       }},
      {"language definition",
       [](bool tras) { return Si(tras || !TIdiomaDefGPS::Global().Loaded(), "a language was read"); }},
      {"protocol list", [](bool tras) { return Si(tras || Protocol_List().Count() == 0, "not empty"); }},
      {"projection list", [](bool tras) { return Si(tras || Proyecciones_Engine().Count() == 0, "not empty"); }},
      {"map plug-in manager", [](bool) { return Si(TListaMapasPlugIn::Global().plugins.Count() == 0, "plug-ins held"); }},
      {"raster cell cache",
       [](bool) {
         TCacheCeldas_GENERAL* c = Global_Cell_Cache();
         if (c == nullptr) return std::string("missing");
         return Si(c->Count() == 0 && c->Running_Cell_Threads() == 0, "cells or loader threads held");
       }},
      {"sound thread",
       [](bool) {
         // No object at all is as good as one that has not started, hence Existing and the null
         // test.
         TThreadPitidos* h = TThreadPitidos::Existing();
         return Si(h == nullptr || !h->Started(), "started");
       }},
      {"standard command lists",
       [](bool) {
         // Index i here pairs with Menus()[i], so this order is part of the check: the list at 2,
         // for example, must be bound to ZqMenuPPC_ONROAD.qgp.
         char const* const ficheros[engine_globals::kMenus] = {"ZqMenuPPC2_ONROAD.qgp", "ZqMenuPPC2_OFFROAD.qgp",
                                                               "ZqMenuPPC_ONROAD.qgp", "ZqMenuPPC_OFFROAD.qgp",
                                                               "ZqKeysPPC.qgp"};
         for (int32_t i = 0; i < engine_globals::kMenus; ++i) {
           TVectorComandas const* m = engine_globals::Menus()[i];
           if (m == nullptr) return std::string("list missing");
           if (m->Count() != 0) return std::string("not empty: ") + ficheros[i];
           if (m->tipo != 2 || std::strcmp(m->fichero.c_str(), ficheros[i]) != 0) {
             return std::string("not bound to ") + ficheros[i];
           }
         }
         return std::string();
       }},
      {"code-page tables",
       [](bool tras) {
         int codepage = 0;
         int indice = 0;
         // Both variables start at 0, so the expected -1 has to come from the call itself.
         TCodePages::Global().Current_Indexes(codepage, indice);
         if (codepage != -1 || indice != -1) return std::string("current-table indexes not -1");
         return Si(tras || TCodePages::Global().Num_Tables() == 0, "tables held");
       }},
      {"texture delete queue of the OpenGL driver",
       [](bool) {
         TTextureDeleteQueue* q = TextureDeleteQueue();
         if (q == nullptr) return std::string("missing");
         return Si(q->Count() == 0, "names queued");
       }},
      {"open archive list", [](bool) { return Si(TArchivoMultipleReadR::Num_Opened() == 0, "archives held"); }},
      {"remembered folders of the file kinds",
       [](bool) {
         for (int32_t t = 0; t < kTiposPeticionFichero; ++t) {
           if (!Get_Last_Open_Folder(t).IsEmpty()) return std::string("a folder remembered");
         }
         return std::string();
       }},
      {"backlight hold of the display power record",
       [](bool) { return Si(!TDisplayPower::Global().Backlight_Held(), "held"); }},
      {"string buffer pool", [](bool) { return Si(DStringPool::Global().Count() == 0, "buffers held"); }},
      {"shell binding record",
       [](bool) {
         // The first value starts as the opposite of what is expected: a call that left it alone
         // would show up as "bound".
         bool ligado = true, preguntado = true, valido = false;
         int32_t porcentaje = 0;
         Pocket_Shell_State_For_Testing(ligado, preguntado, valido, porcentaje);
         return Si(!ligado, "bound");
       }},
      {"battery status cache",
       [](bool) {
         bool ligado = true, preguntado = true, valido = false;
         int32_t porcentaje = 0;
         // Starting from true, false and 0, the check passes only if the call writes false, true
         // and 100 over them.
         Pocket_Shell_State_For_Testing(ligado, preguntado, valido, porcentaje);
         return Si(!preguntado && valido && porcentaje == 100, "not valid at 100 %");
       }},
  };
}

// Position of the exact name in the inventory, or -1 when it is absent. The ordering test compares
// these positions, and the failed-object test uses one as the index for Created.
int32_t Fila(char const* nombre) {
  for (int32_t i = 0; i < engine_globals::Inventory_Count(); ++i) {
    if (std::strcmp(engine_globals::Inventory()[i].nombre, nombre) == 0) return i;
  }
  return -1;
}

void Mira_Estados(bool tras) {
  for (Estado const& e : Estados()) {
    // The checks are expectations and not assertions, so one bad object does not hide the next;
    // the trace adds its name to the failure.
    SCOPED_TRACE(e.nombre);
    EXPECT_GE(Fila(e.nombre), 0) << "not in the inventory";
    EXPECT_EQ(e.mira(tras), "");
  }
}

// What a run of the engine leaves in the objects the facade's destructor must give back: a viewer
// flag, a command in a list, the application's message box, a texture name, a code page looked up.
int32_t Caja(void*, char const*, char const*, uint32_t, int32_t) { return 1; }
// Only its address matters: it gives the callback a user pointer that is not null, so the later
// check can tell whether it was cleared.
int g_usuario_caja = 0;

void Ensucia() {
  engine_globals::Viewer_Flags().segundo = 1;
  // Makes this list's count differ from 0, which the "standard command lists" row would report if
  // the command outlived the facade.
  engine_globals::Menus()[2]->Anyade_Comanda(static_cast<TComandasQuorvGPS>(151), false, "Zoom", nullptr, nullptr, -1);
  TCallbackMessageBox::Global().Set(&Caja, &g_usuario_caja);
  if (TTextureDeleteQueue* q = TextureDeleteQueue(); q != nullptr) q->Add(7);
  TCodePages::Global().Find_Table(1252);
}

// One full life of the engine: start, dirty the globals, close, destroy. The inner block ends the
// facade before its window is destroyed and before the caller looks at the globals, so the
// destructor's work is included in what is checked. The assertion on the window returns from this
// function alone; the calling test goes on.
void Corre_Fachada() {
  std::string error_ventana;
  HWND ventana = plat::CreateSurfaceWindow("engine", 320, 240, error_ventana);
  ASSERT_NE(ventana, nullptr) << error_ventana;
  {
    TQuorvGPSEngineInterface motor;
    DString error;
    EXPECT_TRUE(quorv_test::Start_Engine(motor, ventana, error)) << error.c_str();
    Ensucia();
    motor.Close(true);
  }
  plat::DestroySurfaceWindow(ventana);
}

TEST(EngineGlobals, InventoryHoldsTheTablesInOrder) {
  // Names are what the start-up check reports: each once.
  std::set<std::string> nombres;
  int32_t por_clase[3] = {};
  for (int32_t i = 0; i < engine_globals::Inventory_Count(); ++i) {
    TEngineGlobal const& g = engine_globals::Inventory()[i];
    EXPECT_TRUE(nombres.insert(g.nombre).second) << g.nombre;
    EXPECT_NE(std::strlen(g.titular), 0u) << g.nombre;
    int const clase = static_cast<int>(g.clase);
    // An assertion, because the class is used as an index into the three counters below.
    ASSERT_LT(clase, 3);
    // The heap objects, then the statics, then the zero records.
    if (i > 0) {
      EXPECT_LE(static_cast<int>(engine_globals::Inventory()[i - 1].clase), clase) << g.nombre;
    }
    ++por_clase[clase];
  }
  // The three counts add up to 52 entries, so valid indexes run from 0 to 51. An object added to
  // the inventory needs its class's count raised here.
  EXPECT_EQ(por_clase[0], 28);
  EXPECT_EQ(por_clase[1], 22);
  EXPECT_EQ(por_clase[2], 2);
  // The creation order is the table's: the log first, the settings before the language, the sound
  // thread before the command lists, the open archive list last.
  EXPECT_EQ(Fila("daily event log"), 0);
  EXPECT_LT(Fila("settings"), Fila("language definition"));
  EXPECT_LT(Fila("sound thread"), Fila("standard command lists"));
  // The first class fills indexes 0 to 27, so its last entry is at 28 - 1 = 27.
  EXPECT_EQ(Fila("open archive list"), por_clase[0] - 1);
  // One below the first index and one past the last: both must answer false.
  EXPECT_FALSE(engine_globals::Created(-1));
  EXPECT_FALSE(engine_globals::Created(engine_globals::Inventory_Count()));
}

TEST(EngineGlobals, RightAfterLoadEveryObjectIsInItsFirstState) {
  // The filter repeats the child test's name as text, so renaming that test means changing it here
  // too.
  EXPECT_EQ(Corre_Hijo("EngineGlobalsChild.DISABLED_RightAfterLoad"), 0);
}

TEST(EngineGlobals, AfterAWholeFacadeTheFirstStatesHoldAndASecondFacadeRuns) {
  EXPECT_EQ(Corre_Hijo("EngineGlobalsChild.DISABLED_WholeFacade"), 0);
}

TEST(EngineGlobals, AnObjectNotMadeAtTheLoadFailsTheStart) {
  // One the load makes itself, one made by its own file at the load, one whose file is read later.
  for (char const* nombre : {"standard command lists", "raster cell cache", "settings"}) {
    SCOPED_TRACE(nombre);
    // The object's name is quoted because it can hold spaces; without the quotes env would take
    // "cell" in 'raster cell cache' as the command to run.
    EXPECT_EQ(Corre_Hijo("EngineGlobalsChild.DISABLED_FailedObject",
                         std::string(engine_globals::kVariableFallo) + "='" + nombre + "'"),
              0);
  }
}

TEST(EngineGlobals, UnloadReleasesAHeldBacklight) {
  // Runs a separate program with the engine library's path as its argument; its exit code 0 is the
  // whole result seen here.
  std::string const orden = std::string("'") + QUORV_BIN_DIR + "/engine_unload_child' '" + QUORV_BIN_DIR +
                            "/libQuorvPocketEngine.so'";
  EXPECT_EQ(quorv_test::RunCommand(orden), 0);
}

// ---- Run in a child process by the tests above ----

TEST(EngineGlobalsChild, DISABLED_RightAfterLoad) {
  // Stops the test when it is run by hand with disabled tests enabled, where other tests may
  // already have changed the globals.
  ASSERT_NE(std::getenv(kVariableHijo), nullptr) << "run by RightAfterLoadEveryObjectIsInItsFirstState only";
  for (int32_t i = 0; i < engine_globals::Inventory_Count(); ++i) {
    EXPECT_TRUE(engine_globals::Created(i)) << engine_globals::Inventory()[i].nombre;
  }
  DString error;
  EXPECT_TRUE(engine_globals::Check(error)) << error.c_str();
  Mira_Estados(false);
}

TEST(EngineGlobalsChild, DISABLED_WholeFacade) {
  ASSERT_NE(std::getenv(kVariableHijo), nullptr) << "run by AfterAWholeFacadeTheFirstStatesHoldAndASecondFacadeRuns";
  Mira_Estados(false);
  quorv_test::Lay_Program_Folder();
  Corre_Fachada();
  {
    SCOPED_TRACE("after the first facade");
    Mira_Estados(true);
  }
  // A second start in the same process shows that what the first one left behind, filled lists
  // included, does not prevent another run.
  Corre_Fachada();
  {
    SCOPED_TRACE("after the second facade");
    Mira_Estados(true);
  }
}

TEST(EngineGlobalsChild, DISABLED_FailedObject) {
  ASSERT_NE(std::getenv(kVariableHijo), nullptr) << "run by AnObjectNotMadeAtTheLoadFailsTheStart only";
  char const* fallido = std::getenv(engine_globals::kVariableFallo);
  ASSERT_NE(fallido, nullptr);
  // The name comes from the same variable the parent set for the load. It must be in the
  // inventory, or the loop below would expect no object to be missing.
  int32_t const fila = Fila(fallido);
  ASSERT_GE(fila, 0);
  // The load went on past it.
  for (int32_t i = 0; i < engine_globals::Inventory_Count(); ++i) {
    // Exactly the named object may be missing; those before and after it in the table must exist.
    EXPECT_EQ(engine_globals::Created(i), i != fila) << engine_globals::Inventory()[i].nombre;
  }
  quorv_test::Lay_Program_Folder();
  std::string error_ventana;
  HWND ventana = plat::CreateSurfaceWindow("engine", 320, 240, error_ventana);
  ASSERT_NE(ventana, nullptr) << error_ventana;
  {
    TQuorvGPSEngineInterface motor;
    DString error;
    EXPECT_FALSE(quorv_test::Start_Engine(motor, ventana, error));
    // The message ends with the inventory name, for example "Engine global not created: settings".
    EXPECT_STREQ(error.c_str(), (std::string("Engine global not created: ") + fallido).c_str());
    // Nothing of phase 1 was made.
    EXPECT_EQ(motor.visor, nullptr);
    EXPECT_EQ(motor.datos, nullptr);
    // Closing is also exercised on an engine whose start was refused, with neither viewer nor data
    // made.
    motor.Close(true);
  }
  plat::DestroySurfaceWindow(ventana);
}

}  // namespace
