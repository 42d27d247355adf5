// The engine's start behind the splash page, through the program entry with the real engine on the
// program folder: the toolkit's clock drives the splash page, the agreement check and the two start-up
// phases refuse with their texts and exit status, the command lists and keys are read, and the engine's
// callbacks reach the application.

#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/shell/page_main.h"
#include "app/shell/page_splash.h"
#include "app/shell/program_entry.h"
#include "app/shell/tarvik_app.h"
#include "app/uiengine/pdaui_engine.h"
#include "app/uiengine/pdaui_engine_wince.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/open_file_name_quorv.h"
#include "engine/facade/display_power.h"
#include "engine/facade/quorv_gps_engine_interface.h"
#include "engine/facade/vector_comandas.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "tests/facade/arranque_motor.h"
#include "tests/support/app/tarvik_app_double.h"
#include "tests/support/app/tarvik_start_fixture.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using quorv_test::TarvikLife;
using quorv_test::TestTarvikApp;
using quorv_test::TestTarvikFactory;

class EngineStart : public quorv_test::TarvikStartFixture {
 protected:
  void SetUp() override {
    TarvikStartFixture::SetUp();
    fs::remove(LogFile());
  }
  static std::string LogFile() {
    for (auto const& e : fs::recursive_directory_iterator(quorv_test::TempDir())) {
      if (e.path().filename() == "quorvgps_log.txt") return e.path().string();
    }
    return quorv_test::TempDir() + "/none";
  }
  int Ticks() const {
    int n = 0;
    for (std::string const& e : life_.events) n += e == "splash tick" ? 1 : 0;
    return n;
  }
};

// Index of the first occurrence of the text at or after `from`, npos when none.
size_t After(std::string const& text, char const* what, size_t from) {
  return from == std::string::npos ? std::string::npos : text.find(what, from);
}

// The first tick starts the engine (its phases in the log in order), the second opens the file the
// command line names and closes the splash with 1; the main page then runs.
TEST_F(EngineStart, TheFirstTickStartsTheEngineAndTheSecondOpensTheCommandLineFile) {
  std::string const gpx = quorv_test::TempDir() + "/paseo.gpx";
  std::ofstream(gpx) << "<?xml version=\"1.0\"?>\n<gpx version=\"1.0\" creator=\"t\" "
                        "xmlns=\"http://www.topografix.com/GPX/1/0\"><trk><name>T</name><trkseg>"
                        "<trkpt lat=\"41.38\" lon=\"2.17\"/><trkpt lat=\"41.39\" lon=\"2.18\"/>"
                        "</trkseg></trk></gpx>\n";
  std::string const internal = quorv_test::Nombre(gpx).c_str();
  // Appended piece by piece: GCC's Release build warns on a literal joined to a temporary.
  std::u16string line = u"\"";
  line.append(internal.begin(), internal.end());
  line += u'"';
  int tracks = -1;
  TestTarvikFactory::configure = [&](TestTarvikApp& app) {
    app.onMainLoad = [&app, &tracks] {
      if (app.engine.datos != nullptr) tracks = app.engine.datos->tracks.Count();
    };
  };
  EXPECT_EQ(Start(line.c_str()), 0);
  EXPECT_TRUE(life_.errorBoxes.empty()) << (life_.errorBoxes.empty() ? "" : life_.errorBoxes[0].text);
  EXPECT_EQ(Ticks(), 2);
  EXPECT_NE(life_.Index("main load"), -1);
  EXPECT_LT(life_.Index("splash deleted"), life_.Index("main load"));
  EXPECT_EQ(tracks, 1);
  std::string const log = quorv_test::Engine_Log_Text();
  size_t at = log.find("Inicializa1-1");
  at = After(log, "Inicializa1-2", at);
  at = After(log, "Inicializa2-1", at);
  EXPECT_NE(at, std::string::npos) << log;
}

// Each refusal of the agreement check or of a phase: its box text, its log line, no main page, status 1.
TEST_F(EngineStart, ARefusedStartShowsItsTextAndEndsWithFailure) {
  struct Case {
    char const* name;
    int recordChanged;  // -1: none
    int mask;
    char const* version;
    char const* removed;  // a file taken from the program folder
    char const* box;      // the box text's beginning
    char const* logLine;  // what the log must hold, "" for nothing checked
  };
  Case const cases[] = {
      {"document size", 0, 0, nullptr, nullptr, "Error: sizeof error dll", "Error sizeof dll datos: "},
      {"viewer size", 1, 0, nullptr, nullptr, "Error: sizeof error dll", "Error sizeof dll visor: "},
      {"facade size", 2, 0, nullptr, nullptr, "Error: sizeof error dll", "Error sizeof dll engineinterface: "},
      {"time size", 3, 0, nullptr, nullptr, "Error: sizeof error dll", "Error sizeof dll temps utc: "},
      {"settings size", 4, 0, nullptr, nullptr, "Error: sizeof error dll", "Error sizeof dll config: "},
      {"mask", -1, 283, nullptr, nullptr, "Error: sizeof error dll", "Error sizeof dll mask 1:282 2: 283"},
      {"version", -1, 0, "_Version__2.1.7", nullptr, "Error: Incorrect dll-exe versions", ""},
      {"phase 1", -1, 0, nullptr, "datumsb.dat", "Error: ", ""},
      {"phase 2", -1, 0, nullptr, "QuorvPlugIn_PNG.so", "Error: QuorvPlugIn_PNG file not loaded", ""},
  };
  for (Case const& k : cases) {
    SCOPED_TRACE(k.name);
    life_ = TarvikLife();
    quorv_test::Lay_Program_Folder();
    TDisplayPower::Global().Hold_Backlight(true);
    fs::remove(LogFile());
    if (k.removed != nullptr) fs::remove(quorv_test::TempDir() + "/" + k.removed);
    TQuorvGPSEngineInterface::Set_Agreement_For_Testing(k.mask, k.version);
    int engineSize = 0;
    int ownSize = 0;
    TestTarvikFactory::configure = [&](TestTarvikApp& app) {
      if (k.recordChanged < 0) return;
      ownSize = app.engine.record_sizes[k.recordChanged];
      engineSize = ownSize + 8;
      app.engine.record_sizes[k.recordChanged] = engineSize;
    };
    EXPECT_EQ(Start(u""), 1);
    TQuorvGPSEngineInterface::Set_Agreement_For_Testing(0, nullptr);
    EXPECT_EQ(life_.Index("main load"), -1);
    EXPECT_EQ(Ticks(), 1);
    ASSERT_EQ(life_.errorBoxes.size(), 1u);
    std::string const& box = life_.errorBoxes[0].text;
    EXPECT_EQ(box.compare(0, std::strlen(k.box), k.box), 0) << box;
    if (std::string(k.name) == "phase 2") {
      EXPECT_EQ(box, k.box) << "the second phase's text goes without a prefix";
    }
    if (std::string(k.name) == "phase 1") {
      EXPECT_GT(box.size(), std::strlen(k.box)) << "the engine's text follows the prefix";
    }
    std::string const log = quorv_test::Engine_Log_Text();
    if (k.recordChanged >= 0) {
      // Exactly the one difference, engine's size first.
      std::string const line = std::string(k.logLine) + std::to_string(engineSize) + ":" + std::to_string(ownSize);
      size_t const at = log.find(line);
      ASSERT_NE(at, std::string::npos) << log;
      size_t const end = log.find('\n', at);
      EXPECT_EQ(log.substr(at, end - at), line);
    } else if (k.logLine[0] != 0) {
      EXPECT_NE(log.find(k.logLine), std::string::npos) << log;
    }
    if (std::string(k.name) == "version") {
      EXPECT_EQ(log.find("Error sizeof dll"), std::string::npos);
    }
    if (k.recordChanged >= 0 || k.mask != 0 || k.version != nullptr) {
      EXPECT_EQ(log.find("Inicializa1-1"), std::string::npos) << "refused before phase 1";
    }
  }
}

// A box held open while the toolkit's clock keeps running does not end the start by itself: the
// splash takes no tick while the engine starts, and the program ends because the start answered false.
TEST_F(EngineStart, AnErrorBoxHeldOpenDoesNotEndTheProgramByItself) {
  TQuorvGPSEngineInterface::Set_Agreement_For_Testing(0, "_Version__0");
  TPDAUIEngine* toolkit = nullptr;
  bool quitWhileOpen = true;
  int ticksWhileOpen = -1;
  TestTarvikFactory::configure = [&](TestTarvikApp& app) {
    life_.whileErrorBox = [&] {
      toolkit = app.toolkit;
      int const before = Ticks();
      // The box's own loop runs the clock for well over two timer periods.
      uint32_t const start = toolkit->GetElapsedMs();
      while (toolkit->GetElapsedMs() - start < 4 * TPageSplash::kTimerMs) toolkit->OnTimerTick();
      ticksWhileOpen = Ticks() - before;
      quitWhileOpen = toolkit->quit;
    };
  };
  EXPECT_EQ(Start(u""), 1);
  EXPECT_EQ(ticksWhileOpen, 0);
  EXPECT_FALSE(quitWhileOpen);
  EXPECT_EQ(life_.Index("main load"), -1);
}

// Every item of the key list is claimed with its code and parameter text, in order; lists that cannot
// be read register nothing and each leaves one line naming it.
TEST_F(EngineStart, TheKeyListIsRegisteredAndUnreadableListsAreLogged) {
  // Without lists in the program folder.
  EXPECT_EQ(Start(u""), 0);
  EXPECT_TRUE(life_.appKeys.empty());
  std::string log = quorv_test::Engine_Log_Text();
  for (char const* name : {"ZqMenuPPC_ONROAD", "ZqMenuPPC_OFFROAD", "ZqMenuPPC2_ONROAD", "ZqMenuPPC2_OFFROAD",
                           "ZqKeysPPC"}) {
    std::string const line = std::string("command list ") + name + " not read: ";
    size_t const at = log.find(line);
    EXPECT_NE(at, std::string::npos) << name << "\n" << log;
    if (at != std::string::npos) {
      EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "one line each";
    }
  }

  life_ = TarvikLife();
  TDisplayPower::Global().Hold_Backlight(true);
  fs::remove(LogFile());
  TVectorComandas keys;
  keys.Anyade_Comanda(101, false, nullptr, "uno", nullptr, -1);
  keys.Anyade_Comanda(102, false, nullptr, "", nullptr, -1);
  keys.Anyade_Comanda(103, false, nullptr, "tres", nullptr, -1);
  keys[0].tecla = 0x74;
  keys[1].tecla = 0;
  keys[2].tecla = 0xC1;
  DString error;
  ASSERT_TRUE(keys.Guarda(quorv_test::Nombre(quorv_test::TempDir() + "/ZqKeysPPC.qgp"), error)) << error.c_str();
  EXPECT_EQ(Start(u""), 0);
  std::vector<std::pair<int, std::string>> const expected = {{0x74, "uno"}, {0, ""}, {0xC1, "tres"}};
  EXPECT_EQ(life_.appKeys, expected);
  log = quorv_test::Engine_Log_Text();
  EXPECT_EQ(log.find("command list ZqKeysPPC not read"), std::string::npos) << log;
}

// The registrations, triggered from the engine's side once the start is done: each reaches the
// application with the application as its context.
class CallbackApp : public TestTarvikApp {
 public:
  using TestTarvikApp::TestTarvikApp;
  int ShowMessageBox(char const* text, char const*, uint32_t flags, int) override {
    calls.push_back(std::string("message ") + text);
    // A modeless box's page answers later; whatever the operation says is not the engine's answer.
    return (flags & 0x1000) != 0 ? 9 : 6;
  }
  int ShowProperties(TElementoGPS*, int flags, TPDAUIEngineCommand const* reply) override {
    calls.push_back("properties " + std::to_string(flags) + (reply == nullptr ? " no reply" : ""));
    return 0;
  }
  int ShowLists(TElementoGPS*, int flags, TTipoObjetoGPS const*, EFlagsContextMenuElemGPS, char const* t) override {
    calls.push_back("lists " + std::to_string(flags) + " " + t);
    return 5;
  }
  int ShowFileOpen(TOpenFileNameQuorv&) override {
    calls.push_back("file open");
    return 5;
  }
  int ShowInputText(char const* title, char const*, char const*, int mode) override {
    calls.push_back(std::string("input ") + title + " " + std::to_string(mode));
    return 5;
  }
  int ShowAskRadio(char const* title, char const*, Vector<DString>& options, int) override {
    calls.push_back(std::string("radio ") + title + " " + std::to_string(options.Count()));
    return 5;
  }
  int ShowAskGeoCode(char const* text, int flags, char const*) override {
    calls.push_back(std::string("geocode ") + text + " " + std::to_string(flags));
    return 5;
  }
  int ApplyScreenMode() override {
    calls.push_back("screen mode");
    return TestTarvikApp::ApplyScreenMode();
  }
  int ShowPhoto(TStringNomFitx&, char const* text, int mode) override {
    calls.push_back(std::string("photo ") + text + " " + std::to_string(mode));
    return 1;
  }
  int LoadSkin() override {
    calls.push_back("load skin");
    return TestTarvikApp::LoadSkin();
  }
  std::vector<std::string> calls;
};

CallbackApp* g_made = nullptr;
std::function<void(CallbackApp&)> g_onMain;

TTarvikApp* MakeCallbackApp() {
  g_made = new CallbackApp(*TestTarvikFactory::life);
  // Once: the skin change reloads the main page, which loads it again.
  g_made->onMainLoad = [] {
    std::function<void(CallbackApp&)> f = std::move(g_onMain);
    g_onMain = nullptr;
    if (f) f(*g_made);
  };
  return g_made;
}

TEST_F(EngineStart, EveryCallbackReachesTheApplication) {
  std::vector<std::string> calls;
  bool contexts = false;
  int boxModal = -1, boxModeless = -1, lists = -1, memory = -1, toolkitMemory = -2;
  bool photo = true;
  bool quit = false;
  g_made = nullptr;
  g_onMain = [&](CallbackApp& app) {
    app.calls.clear();
    TQuorvGPSEngineInterface& e = app.engine;
    ASSERT_NE(e.visor, nullptr);
    ASSERT_NE(e.datos, nullptr);
    TVisor_QuorvGPSPocket& v = *e.visor;
    void* const self = static_cast<TTarvikApp*>(&app);
    contexts = e.datos->usuario_message_box == self && v.callback_properties_user == self &&
               v.callback_listas_user == self && v.callback_ask_radio_user == self &&
               v.callback_ask_geocode_user == self && v.callback_actu_checks_user == self &&
               v.callback_actu_screen_user == self && v.callback_datos_modif_user == self &&
               v.callback_memory_used_user == self && v.callback_cpu100_user == self &&
               v.callback_foto_views_user == self && v.callback_file_open_user == self &&
               v.callback_input_text_user == self && v.callback_quit_user == self &&
               v.callback_close_page_user == self && v.callback_skin_changed_user == self &&
               v.callback_language_changed_user == self;
    boxModal = e.datos->funcion_message_box(e.datos->usuario_message_box, "q", "t", 4, 0);
    boxModeless = e.datos->funcion_message_box(e.datos->usuario_message_box, "r", "t", 0x1004, 0);
    v.callback_properties(v.callback_properties_user, nullptr, 3);
    lists = v.callback_listas(v.callback_listas_user, nullptr, 0x80, nullptr, EFlagsContextMenuElemGPS(0), "L");
    TOpenFileNameQuorv request;
    v.callback_file_open(v.callback_file_open_user, request);
    v.callback_input_text(v.callback_input_text_user, "I", "x", "y", 7);
    Vector<DString> options(0, 4);
    options.Insert(new DString("a"));
    options.Insert(new DString("b"));
    v.callback_ask_radio(v.callback_ask_radio_user, "R", "x", options, 1);
    v.callback_ask_geocode(v.callback_ask_geocode_user, "G", 0x10, "db");
    v.callback_actu_screen(v.callback_actu_screen_user);
    TStringNomFitx file("foto.jpg");
    photo = v.callback_foto_views(v.callback_foto_views_user, file, "P", 1);
    v.callback_close_page(v.callback_close_page_user, 4);
    v.callback_skin_changed(v.callback_skin_changed_user);
    toolkitMemory = app.toolkit->GetMemorySize();
    memory = v.callback_memory_used(v.callback_memory_used_user);
    calls = app.calls;
    v.callback_quit(v.callback_quit_user);
    quit = app.toolkit->quit;
  };
  int const status = Tarvik_Program_Entry(nullptr, u"", &MakeCallbackApp);
  g_onMain = nullptr;
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(contexts);
  EXPECT_EQ(boxModal, 6);
  EXPECT_EQ(boxModeless, 0);
  EXPECT_EQ(lists, 0);
  EXPECT_FALSE(photo);
  EXPECT_EQ(memory, toolkitMemory);
  EXPECT_TRUE(quit);
  std::vector<std::string> const expected = {"message q", "message r",    "properties 3 no reply",
                                             "lists 128 L", "file open",  "input I 7",
                                             "radio R 2",   "geocode G 16", "screen mode",
                                             "photo P 1",   "load skin"};
  EXPECT_EQ(calls, expected);
}


// A page on the stack that records what reaches it: the commands (and the command object), the
// keyboard layout the toolkit held when each came, and its reloads.
struct Heard {
  std::string page, command;
  void const* object;
  std::string layout;
};

template <class Base>
class ListeningPage : public Base {
 public:
  template <class... A>
  ListeningPage(std::string n, std::vector<Heard>& h, A... a) : Base(a...), name(std::move(n)), heard(h) {}
  void OnCommand(TPDAUIEngineCommand* c) override {
    heard.push_back({name, c->command.c_str(), c, this->engine != nullptr ? this->engine->keyboardLetters.c_str() : ""});
  }
  void Reload() override { ++reloads; }
  std::string name;
  std::vector<Heard>& heard;
  int reloads = 0;
};

// The engine's broadcasts and small callbacks over a stack of a main page, another page and a second
// main page, with the started engine.
TEST_F(EngineStart, BroadcastsAndSmallCallbacksReachTheirPages) {
  struct Outcome {
    std::vector<Heard> heard;
    std::string layoutWanted;
    std::vector<int> invalidations;
    int language = -2;
    bool rightToLeft = true, rightToLeftWanted = false;
    int reloads = 0;
    int memory = -1, toolkitMemory = -2;
    bool redrawOn = false, redrawOff = true;
  };
  auto const run = [&](std::function<void(TestTarvikApp&, Outcome&, std::vector<TPDAUIEngineElementPage*>&)> body) {
    Outcome out;
    life_ = TarvikLife();
    TDisplayPower::Global().Hold_Backlight(true);
    TestTarvikFactory::configure = [&](TestTarvikApp& app) {
      app.onMainLoad = [&app, &out, &body] {
        std::vector<Heard>& h = out.heard;
        TPDAUIEngine& t = *app.toolkit;
        ListeningPage<TPageMain> bottom("main 1", h, &app);
        ListeningPage<TPDAUIEngineElementPage> other("other", h, &t);
        ListeningPage<TPageMain> top("main 2", h, &app);
        std::vector<TPDAUIEngineElementPage*> const kept = t.pages;
        std::vector<TPDAUIEngineElementPage*> stack = {&bottom, &other, &top};
        t.pages = stack;
        body(app, out, stack);
        out.reloads = bottom.reloads * 100 + other.reloads * 10 + top.reloads;
        t.pages = kept;
      };
    };
    EXPECT_EQ(Start(u""), 0);
    TestTarvikFactory::configure = nullptr;
    return out;
  };
  auto const visor = [](TestTarvikApp& a) -> TVisor_QuorvGPSPocket& { return *a.engine.visor; };

  // Data changed: the layout first, then one command object to every page, bottom up.
  Outcome o = run([&](TestTarvikApp& a, Outcome& out, std::vector<TPDAUIEngineElementPage*>&) {
    a.toolkit->keyboardLetters = "stale";
    char16_t const* layout = a.engine.GetCountryKeyboard();
    out.layoutWanted = DString(layout != nullptr ? layout : u"").c_str();
    visor(a).callback_datos_modif(visor(a).callback_datos_modif_user, nullptr);
  });
  ASSERT_EQ(o.heard.size(), 3u);
  EXPECT_EQ(o.heard[0].page, "main 1");
  EXPECT_EQ(o.heard[1].page, "other");
  EXPECT_EQ(o.heard[2].page, "main 2");
  for (Heard const& h : o.heard) {
    EXPECT_EQ(h.command, "datosModificados");
    EXPECT_EQ(h.object, o.heard[0].object) << "one command object for all";
    EXPECT_EQ(h.layout, o.layoutWanted);
    EXPECT_NE(h.layout, "stale");
  }

  // Checks: only the pages of the checks' classes, bottom up.
  o = run([&](TestTarvikApp& a, Outcome&, std::vector<TPDAUIEngineElementPage*>&) {
    visor(a).callback_actu_checks(visor(a).callback_actu_checks_user);
  });
  ASSERT_EQ(o.heard.size(), 2u);
  EXPECT_EQ(o.heard[0].page, "main 1");
  EXPECT_EQ(o.heard[1].page, "main 2");
  EXPECT_EQ(o.heard[0].command, "actuChecksGlobal");

  // Language: the setting's number and the language's direction to the toolkit.
  o = run([&](TestTarvikApp& a, Outcome& out, std::vector<TPDAUIEngineElementPage*>&) {
    a.engine.config->num_idioma = 0;
    a.toolkit->skinSettings.language = 7;
    a.toolkit->skinSettings.rightToLeft = !(a.engine.GetIdioma_IsRightToLeft() != 0);
    out.rightToLeftWanted = a.engine.GetIdioma_IsRightToLeft() != 0;
    visor(a).callback_language_changed(visor(a).callback_language_changed_user);
    out.language = a.toolkit->skinSettings.language;
    out.rightToLeft = a.toolkit->skinSettings.rightToLeft;
  });
  EXPECT_EQ(o.language, 0);
  EXPECT_EQ(o.rightToLeft, o.rightToLeftWanted);

  // Skin change: the top page reloads, also when the skin fails to load.
  for (bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "skin fails" : "skin loads");
    o = run([&](TestTarvikApp& a, Outcome&, std::vector<TPDAUIEngineElementPage*>&) {
      if (fails) a.toolkit->skinSettings.skinName = "missing.qskin";
      DString const folder = a.toolkit->skinsFolder;
      if (fails) a.toolkit->skinsFolder = quorv_test::Nombre(quorv_test::NewTempSubdir("no_skins")).c_str();
      visor(a).callback_skin_changed(visor(a).callback_skin_changed_user);
      a.toolkit->skinsFolder = folder;
    });
    EXPECT_EQ(o.reloads, 1) << "the top page alone";
  }

  // Memory: the toolkit's count; full CPU: the window's continuous redraw through the main page.
  o = run([&](TestTarvikApp& a, Outcome& out, std::vector<TPDAUIEngineElementPage*>&) {
    out.toolkitMemory = a.toolkit->GetMemorySize();
    out.memory = visor(a).callback_memory_used(visor(a).callback_memory_used_user);
    auto* binding = static_cast<TPDAUIEngineWinCE*>(a.toolkit);
    visor(a).callback_cpu100(visor(a).callback_cpu100_user, true);
    out.redrawOn = binding->continuousRedraw;
    visor(a).callback_cpu100(visor(a).callback_cpu100_user, false);
    out.redrawOff = binding->continuousRedraw;
  });
  EXPECT_EQ(o.memory, o.toolkitMemory);
  EXPECT_TRUE(o.redrawOn);
  EXPECT_FALSE(o.redrawOff);
}

}  // namespace
