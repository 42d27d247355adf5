// The command dispatcher over the real engine on the Andorra vector map, headless, with the toolkit's
// clock driven by the test: the direction commands turned with the screen, the answer routed to its
// caller, the application's own jobs, the keys and the skin's text commands, the application tick and
// the shutdown message.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/elements/pdaui_engine_command.h"
#include "app/elements/pdaui_engine_element_page.h"
#include "app/pages/page_menu_address.h"
#include "app/pages/page_message_box.h"
#include "app/pages/page_show_in_map.h"
#include "app/pages/page_where_i_am.h"
#include "app/shell/page_main.h"
#include "app/shell/tarvik_app.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/base/vectores.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/vector_comandas.h"
#include "engine/geo/punto_coord.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "platform/audio_out.h"
#include "platform/file_system.h"
#include "tests/facade/arranque_motor.h"
#include "tests/shell/map_app_fixture.h"
#include "tests/support/app/headless_engine.h"
#include "tests/support/app/tarvik_app_double.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

// The toolkit recording the platform services the dispatcher asks for.
class DispatchToolkit : public quorv_test::HeadlessEngine {
 public:
  void SetScreenRotation(int& rotation) override {
    if (rotation == -1) rotation = nextRotation;
    rotations.push_back(rotation);
  }
  void SetScale(int scale) override { scales.push_back(scale); }
  int CalibrateTouch() override {
    calibrations.push_back(saverDuringCalibration());
    return calibrated;
  }
  bool OnKeyDown(int key) override {
    keys.push_back("down " + std::to_string(key));
    return true;
  }
  bool OnKeyUp(int key) override {
    keys.push_back("up " + std::to_string(key));
    return true;
  }
  bool OnChar(int character, int) override {
    keys.push_back("char " + std::to_string(character));
    return true;
  }
  int nextRotation = 90;
  std::vector<int> rotations;
  std::vector<int> scales;
  std::function<int()> saverDuringCalibration = [] { return -1; };
  std::vector<int> calibrations;
  int calibrated = 1;
  std::vector<std::string> keys;
};

// The sounds played, by file name, instead of playing them.
struct Ear : plat::AudioHook {
  bool Play(char const* file, uint32_t, std::atomic<bool> const*) override {
    std::lock_guard<std::mutex> l(m);
    heard.push_back(file != nullptr ? std::filesystem::path(plat::SystemName(file)).filename().string() : "");
    cv.notify_all();
    return true;
  }
  // Waits for the sound thread to reach the file; false when it has not within ten seconds.
  bool Heard(std::string const& name) {
    std::unique_lock<std::mutex> l(m);
    return cv.wait_for(l, std::chrono::seconds(10),
                       [&] { return std::find(heard.begin(), heard.end(), name) != heard.end(); });
  }
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::string> heard;
};

// A page recording every command it receives, with the result byte it carried.
class RecordingPage : public TPDAUIEngineElementPage {
 public:
  explicit RecordingPage(std::string n) : name(std::move(n)) {}
  void OnCommand(TPDAUIEngineCommand* command) override {
    received.push_back(std::string(command->command.c_str()) + "=" + std::to_string(command->result));
    command->handled = handles ? 1 : 0;
  }
  void OnLongPress(int, int, bool& handled) override {
    received.push_back("long press");
    handled = takesLongPress;
  }
  std::string name;
  std::vector<std::string> received;
  bool handles = true;
  bool takesLongPress = true;
};

// The application with the viewer's calls recorded on their way (the viewer still runs them), and the
// dispatcher's calls recorded when asked.
class DispatchApp : public quorv_test::HeadlessTarvikApp {
 public:
  DispatchApp(quorv_test::TarvikLife& life, TPDAUIEngine& t) : HeadlessTarvikApp(life, t) {}
  int RunOnViewer(int command, TPDAUIEngineCommand* reply, int repeatMs, char const* text) override {
    viewer.push_back(command);
    return TTarvikApp::RunOnViewer(command, reply, repeatMs, text);
  }
  int ExecuteCommand(int command, TPDAUIEngineCommand* reply, int repeatMs = -1, char const* text = nullptr,
                     int first = 0, int second = 0, TPDAUIEngineElement* host = nullptr) override {
    dispatched.push_back(command);
    dispatchedText.push_back(text != nullptr ? text : "");
    if (onlyRecord) return recordAnswer;
    return TTarvikApp::ExecuteCommand(command, reply, repeatMs, text, first, second, host);
  }
  std::vector<int> viewer;
  std::vector<int> dispatched;
  std::vector<std::string> dispatchedText;
  bool onlyRecord = false;
  int recordAnswer = 1;
};

class Dispatcher : public quorv_test::MotorConVentana {
 protected:
  void SetUp() override {
    MotorConVentana::SetUp();
    if (HasFatalFailure()) return;
    SetCallbackProcesosLentos(nullptr, nullptr);
    plat::Set_Audio_Hook(&ear_);
    toolkit_ = std::make_unique<DispatchToolkit>();
    app_ = std::make_unique<DispatchApp>(life_, *toolkit_);
    toolkit_->userData = app_.get();
    toolkit_->CreateUserControlHook = &TTarvikApp::HookCreateUserControl;
    quorv_test::StartOverAndorra(*app_, *toolkit_, ventana_);
    if (HasFatalFailure()) return;
    quorv_test::CentreOnAndorraLaVella(*app_->engine.visor);
    app_->engine.config->Show_Warning = false;
    TTarvikApp::lastDayNightCheck = 0;
    TTarvikApp::lastBatteryCheck = 0;
  }
  void TearDown() override {
    // The pages pushed by the dispatcher belong to the toolkit; the test's own pages to the test.
    while (!toolkit_->pages.empty()) {
      TPDAUIEngineElementPage* p = toolkit_->pages.back();
      toolkit_->pages.pop_back();
      if (dynamic_cast<RecordingPage*>(p) != nullptr) continue;
      p->Detach();
      if (p != mainPage_.get()) delete p;
    }
    app_.reset();
    mainPage_.reset();
    toolkit_.reset();
    // The engine's sound thread has ended with the engine.
    plat::Set_Audio_Hook(nullptr);
    MotorConVentana::TearDown();
  }
  TConfig& Config() { return *app_->engine.config; }
  // Stacks test pages, bottom first.
  std::vector<std::unique_ptr<RecordingPage>> Stack(std::vector<std::string> const& names) {
    std::vector<std::unique_ptr<RecordingPage>> pages;
    for (std::string const& n : names) {
      pages.push_back(std::make_unique<RecordingPage>(n));
      pages.back()->engine = toolkit_.get();
      toolkit_->pages.push_back(pages.back().get());
    }
    return pages;
  }
  template <class T>
  T* Top() {
    return toolkit_->pages.empty() ? nullptr : dynamic_cast<T*>(toolkit_->pages.back());
  }

  Ear ear_;
  quorv_test::TarvikLife life_;
  std::unique_ptr<DispatchToolkit> toolkit_;
  std::unique_ptr<DispatchApp> app_;
  std::unique_ptr<TPageMain> mainPage_;
};

// ---- The direction commands ----

TEST_F(Dispatcher, DirectionCommandsTurnWithTheScreen) {
  struct Case {
    int id, rotation, runs;
  };
  Case const cases[] = {
      {134, 180, 135}, {161, 90, 159},  {132, 270, 134}, {158, 90, 160}, {137, 90, 137},
      {137, 180, 137}, {137, 270, 137}, {134, 0, 134},   {161, 0, 161},  {135, 45, 135},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " at " + std::to_string(c.rotation));
    toolkit_->skinSettings.rotationAngle = c.rotation;
    app_->viewer.clear();
    app_->ExecuteCommand(c.id, nullptr, -1, nullptr, 0, 0, nullptr);
    ASSERT_EQ(app_->viewer.size(), 1u);
    EXPECT_EQ(app_->viewer[0], c.runs);
  }
  // At each angle the eight commands are turned among themselves, each reached once.
  for (int rotation : {90, 180, 270}) {
    toolkit_->skinSettings.rotationAngle = rotation;
    std::vector<int> moves, pans;
    for (int id : {132, 133, 134, 135}) moves.push_back(app_->RotateDirectionCommand(id));
    for (int id : {158, 159, 160, 161}) pans.push_back(app_->RotateDirectionCommand(id));
    std::sort(moves.begin(), moves.end());
    std::sort(pans.begin(), pans.end());
    EXPECT_EQ(moves, (std::vector<int>{132, 133, 134, 135})) << rotation;
    EXPECT_EQ(pans, (std::vector<int>{158, 159, 160, 161})) << rotation;
  }
}

// ---- The answer to the caller ----

TEST_F(Dispatcher, TheAnswerReachesItsCallerWhateverTheStack) {
  // 101 (zoom in) the viewer carries out; an id it does not know it refuses.
  struct Case {
    char const* shape;
    int command;
  };
  Case const cases[] = {{"top", 101},           {"top", 99999},   {"below, free", 101}, {"below, busy", 101},
                        {"below, busy", 99999}, {"no page", 101}, {"no page", 99999}};
  for (Case const& c : cases) {
    std::string const shape = c.shape;
    SCOPED_TRACE(shape + " " + std::to_string(c.command));
    int const expected = c.command == 101 ? 1 : 0;
    auto pages = Stack({"A", "B", "C"});
    RecordingPage& a = *pages[0];
    RecordingPage& b = *pages[1];
    RecordingPage& top = *pages[2];
    TPDAUIEngineElement stranger;
    TPDAUIEngineElement* sender = shape == "top" ? &top : shape == "no page" ? &stranger : &a;
    if (shape == "below, busy") b.reply = TPDAUIEngineCommand(&b, "its own");
    TPDAUIEngineCommand reply(sender, "answer");
    EXPECT_EQ(app_->ExecuteCommand(c.command, &reply, -1, nullptr, 0, 0, nullptr), expected);
    std::string const now = "answer=" + std::to_string(expected);
    if (shape == "top" || shape == "no page") {
      EXPECT_EQ(top.received, std::vector<std::string>{now});
      EXPECT_TRUE(a.received.empty());
    } else if (shape == "below, free") {
      // The page the caller opened answers it when it closes.
      EXPECT_TRUE(a.received.empty());
      EXPECT_TRUE(b.received.empty());
      EXPECT_TRUE(top.received.empty());
      EXPECT_EQ(std::string(b.reply.command.c_str()), "answer");
      EXPECT_EQ(b.reply.sender, &a);
    } else {
      EXPECT_EQ(b.received, std::vector<std::string>{now});
      EXPECT_EQ(std::string(b.reply.command.c_str()), "its own");
      EXPECT_TRUE(top.received.empty());
    }
    toolkit_->pages.clear();
  }
}

// ---- The application's own jobs ----

TEST_F(Dispatcher, ApplicationJobs) {
  TConfig& c = Config();
  // Cancel goes to the top page.
  {
    auto pages = Stack({"A", "B"});
    EXPECT_EQ(app_->ExecuteCommand(11, nullptr), 1);
    EXPECT_EQ(pages[1]->received, std::vector<std::string>{"cancel=0"});
    EXPECT_TRUE(pages[0]->received.empty());
    toolkit_->pages.clear();
    EXPECT_EQ(app_->ExecuteCommand(11, nullptr), 1);
  }
  // The window toggles between maximized and normal, and the mode is kept.
  {
    c.WindowsMaximizeMode = 3;
    RecordingPage caller("caller");
    TPDAUIEngineCommand reply(&caller, "window");
    EXPECT_EQ(app_->ExecuteCommand(128, &reply), 0);
    EXPECT_EQ(toolkit_->windowMode, 1);
    EXPECT_EQ(static_cast<int>(c.WindowsMaximizeMode), 1);
    EXPECT_EQ(caller.received, std::vector<std::string>{"window=1"});
    app_->ExecuteCommand(128, nullptr);
    EXPECT_EQ(toolkit_->windowMode, 3);
    EXPECT_EQ(static_cast<int>(c.WindowsMaximizeMode), 3);
    app_->ExecuteCommand(564, &reply);
    EXPECT_EQ(toolkit_->windowMode, 4);
  }
  // The colours switch behind a waiting box that is gone afterwards, and the mode's rotation applies.
  {
    c.WindowsScreenRotation = 270;
    int const night = c.Vision_Nocturna;
    toolkit_->rotations.clear();
    RecordingPage caller("caller");
    TPDAUIEngineCommand reply(&caller, "colours");
    int const r = app_->ExecuteCommand(129, &reply);
    EXPECT_EQ(static_cast<int>(c.Vision_Nocturna) != 0, night == 0);
    EXPECT_EQ(toolkit_->rotations, std::vector<int>{270});
    EXPECT_EQ(caller.received, std::vector<std::string>{"colours=" + std::to_string(r)});
    ASSERT_EQ(toolkit_->pages.size(), 1u);
    auto* wait = Top<TPageMessageBox>();
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->type, TPageMessageBox::PageMessageBoxTypeNoButtons);
    EXPECT_TRUE(wait->closed);
    toolkit_->RemoveClosedPages();
    EXPECT_TRUE(toolkit_->pages.empty());
    app_->ExecuteCommand(129, nullptr);
    toolkit_->RemoveClosedPages();
    EXPECT_EQ(static_cast<int>(c.Vision_Nocturna), night);
  }
  // The next rotation is kept for the current mode; the scale follows its setting.
  {
    c.WindowsScreenRotation = 0;
    toolkit_->nextRotation = 90;
    EXPECT_EQ(app_->ExecuteCommand(184, nullptr), 0);
    EXPECT_EQ(static_cast<int>(c.WindowsScreenRotation), 90);
    c.WindowsScale = 2.7f;
    app_->ExecuteCommand(194, nullptr);
    EXPECT_EQ(toolkit_->scales, std::vector<int>{2});
  }
  // Calibration keeps the display awake meanwhile, then the saver's time comes back.
  {
    c.ScreenSaveBatsTimer = 45;
    toolkit_->saverDuringCalibration = [&c] { return static_cast<int>(c.ScreenSaveBatsTimer); };
    RecordingPage caller("caller");
    TPDAUIEngineCommand reply(&caller, "calibrated");
    toolkit_->calibrated = 0;
    app_->ExecuteCommand(183, &reply);
    EXPECT_EQ(toolkit_->calibrations, std::vector<int>{0});
    EXPECT_EQ(static_cast<int>(c.ScreenSaveBatsTimer), 45);
    EXPECT_EQ(caller.received, std::vector<std::string>{"calibrated=0"});
  }
  // A card change reaches every page as changed data.
  {
    auto pages = Stack({"A"});
    EXPECT_EQ(app_->ExecuteCommand(2611, nullptr, -1, nullptr, 32772, 0), 0);
    EXPECT_EQ(pages[0]->received, std::vector<std::string>{"datosModificados=0"});
    toolkit_->pages.clear();
  }
  // Commands that do nothing, and pages that are not part of the program yet: nothing reaches the
  // viewer and nothing is shown.
  app_->viewer.clear();
  for (int id : {2522, 2540, 2541, 12, 600, 1504, 551, 671, 232, 151, 126}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(app_->ExecuteCommand(id, nullptr), 0);
    EXPECT_TRUE(toolkit_->pages.empty());
  }
  EXPECT_TRUE(app_->viewer.empty());
}

TEST_F(Dispatcher, PagesAndBoxes) {
  // The map pages.
  app_->ExecuteCommand(188, nullptr);
  EXPECT_NE(Top<TPageWhereIAm>(), nullptr);
  RecordingPage caller("caller");
  TPDAUIEngineCommand reply(&caller, "shown");
  app_->ExecuteCommand(123, &reply);
  ASSERT_NE(Top<TPageShowInMap>(), nullptr);
  EXPECT_EQ(std::string(Top<TPageShowInMap>()->reply.command.c_str()), "shown");
  EXPECT_EQ(toolkit_->pages.size(), 2u);
  // The shutdown question once, however often it is asked.
  app_->ExecuteCommand(506, &reply);
  app_->ExecuteCommand(506, &reply);
  EXPECT_EQ(toolkit_->pages.size(), 3u);
  ASSERT_NE(Top<TPageMessageBox>(), nullptr);
  EXPECT_EQ(Top<TPageMessageBox>()->type, TPageMessageBox::PageMessageBoxTypeShutdown);
  EXPECT_TRUE(Top<TPageMessageBox>()->reply.command.IsEmpty());
  // Without a home place: the question whether to open the favourites, for both home commands.
  ASSERT_EQ(app_->engine.GetHomeGeocode(), nullptr);
  for (int id : {185, 271}) {
    SCOPED_TRACE(id);
    size_t const before = toolkit_->pages.size();
    app_->viewer.clear();
    EXPECT_EQ(app_->ExecuteCommand(id, &reply), 0);
    ASSERT_EQ(toolkit_->pages.size(), before + 1);
    auto* box = Top<TPageMessageBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->type, TPageMessageBox::PageMessageBoxTypeYesNo);
    EXPECT_EQ(box->commandOnYes, 2519);
    EXPECT_EQ(std::string(box->reply.command.c_str()), "shown");
    EXPECT_TRUE(app_->viewer.empty());
  }
  // The create-waypoint box.
  app_->ExecuteCommand(205, nullptr);
  EXPECT_NE(Top<TPageMessageBoxCreateWpt>(), nullptr);
}

// The create-waypoint box marks the vehicle's position once its second has passed, on the real engine:
// one waypoint more in the user's file, and the box closing with 1.
TEST_F(Dispatcher, TheCreateWaypointBoxMarksThePositionAfterItsSecond) {
  TDatosMovilMovingMap* movil = app_->engine.datos->flota.Get_Current_Mobile();
  ASSERT_NE(movil, nullptr);
  {
    TThreadBlockElem bloqueo(movil, BlockElem_Escritura);
    ASSERT_GT(movil->historia->puntos.Count(), 0);
    TPuntoCoord aqui;
    aqui.Set_Grados(TPuntoGrados(1.5225, 42.5075));
    movil->historia->puntos[movil->historia->puntos.Count() - 1].posicion = aqui;
  }
  if (!movil->Is_Active()) movil->Activate(0, nullptr);
  ASSERT_TRUE(app_->engine.datos->flota.Is_Active());
  TBalizas& usuario = app_->engine.datos->Get_User_Waypoints();
  int32_t const antes = usuario.balizas.Count();
  app_->ExecuteCommand(205, nullptr);
  auto* box = Top<TPageMessageBoxCreateWpt>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(usuario.balizas.Count(), antes);
  box->OnTimer(0, 1000);
  EXPECT_EQ(usuario.balizas.Count(), antes + 1);
  EXPECT_TRUE(box->closed);
  EXPECT_EQ(box->result, 1);
  movil->Deactivate();
}

// The commands that need the routing map warn when there is none, with the caller's reply in the box;
// with Andorra open there is one, and the address page comes instead of a box.
TEST_F(Dispatcher, NoRoutingMapIsAWarning) {
  RecordingPage caller("caller");
  TPDAUIEngineCommand reply(&caller, "routing");
  ASSERT_TRUE(app_->RoutingMapAvailable());
  EXPECT_EQ(app_->ExecuteCommand(272, &reply), 0);
  ASSERT_EQ(toolkit_->pages.size(), 1u);
  EXPECT_NE(Top<TPageMenuAddress>(), nullptr);
  EXPECT_EQ(Top<TPageMessageBox>(), nullptr);
  toolkit_->ClosePage(toolkit_->pages.back(), true);
  app_->engine.visor->Close_All(false);
  ASSERT_FALSE(app_->RoutingMapAvailable());
  for (int id : {272, 274, 278, 2465, 2519}) {
    SCOPED_TRACE(id);
    size_t const before = toolkit_->pages.size();
    EXPECT_EQ(app_->ExecuteCommand(id, &reply), 0);
    ASSERT_EQ(toolkit_->pages.size(), before + 1);
    auto* box = Top<TPageMessageBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->type, TPageMessageBox::PageMessageBoxTypeWarning);
    EXPECT_EQ(std::string(box->text.c_str()), app_->engine.Get_Idioma_Movingmap(105));
    EXPECT_EQ(std::string(box->reply.command.c_str()), "routing");
  }
}

TEST_F(Dispatcher, RemovingADataPanelField) {
  struct Case {
    char const* before;
    int field;
    char const* after;
  };
  Case const cases[] = {
      {"{R137}_0:41,1,21;", 1, "{R137}_0:41,21;"},
      {"{R137}_0:1,41;{R2}_1:7;", 1, "{R137}_0:41;{R2}_1:7;"},
      {"A:41,1;", 1, "A:41;"},
      {"A:1;B:2;", 1, "A:;B:2;"},
      {"A:11,1,111,1;B:1,10", 1, "A:11,111;B:10"},
      {"A:5;;B:6", 7, "A:5;86;B:6"},
      // Text the panels do not understand stays as it is.
      {"A:x,1,y1;no groups", 1, "A:x,y1;no groups"},
      {"1,2,1", 1, "2"},
      {"", 1, ""},
  };
  TConfig& c = Config();
  for (Case const& k : cases) {
    SCOPED_TRACE(k.before);
    c.Campos_Status_MovingMap_OnOffRoad5 = k.before;
    RecordingPage caller("caller");
    TPDAUIEngineCommand reply(&caller, "removed");
    EXPECT_EQ(app_->ExecuteCommand(240, &reply, -1, nullptr, 0, k.field), 1);
    EXPECT_EQ(std::string(c.Campos_Status_MovingMap_OnOffRoad5.c_str()), k.after);
    EXPECT_EQ(caller.received, std::vector<std::string>{"removed=1"});
  }
}

TEST_F(Dispatcher, AScreenshotIntoAMissingFolderIsRefused) {
  std::string const missing = quorv_test::TempDir() + "/no/such/folder";
  Config().Temporal = quorv_test::Nombre(missing).c_str();
  app_->ExecuteCommand(550, nullptr);
  ASSERT_EQ(toolkit_->errors.size(), 1u);
  EXPECT_NE(toolkit_->errors[0].text.find("screenshot-1.bmp"), std::string::npos) << toolkit_->errors[0].text;
  // The saved notice is not shown.
  EXPECT_TRUE(app_->messageBoxes.empty());
}

// ---- Keys and text commands ----

class AppKeys : public Dispatcher {
 protected:
  void SetUp() override {
    Dispatcher::SetUp();
    if (HasFatalFailure()) return;
    keys_ = app_->engine.menus[4];
    ASSERT_NE(keys_, nullptr);
    keys_->Clear(true);
  }
  void Bind(int key, int command, char const* param = "") {
    keys_->Anyade_Comanda(command, false, nullptr, param, nullptr, -1);
    (*keys_)[keys_->Count() - 1].tecla = key;
  }
  int Key(int key, int phase, uint32_t held = 0, bool repeat = false) {
    taken_ = false;
    return app_->OnAppKey(key, phase, held, repeat, taken_);
  }
  TVectorComandas* keys_ = nullptr;
  bool taken_ = false;
};

TEST_F(AppKeys, PlainKeysRunTheirCommandOnKeyDown) {
  app_->onlyRecord = true;
  Bind(65, 202, "its text");
  Bind(65, 205);
  Bind(66, 99999);
  EXPECT_EQ(Key(65, 0), 1);
  EXPECT_TRUE(taken_);
  EXPECT_EQ(app_->dispatched, (std::vector<int>{202, 205}));
  EXPECT_EQ(app_->dispatchedText[0], "its text");
  // Held, released and repeated downs run nothing.
  EXPECT_EQ(Key(65, 1, 300), 0);
  EXPECT_EQ(Key(65, 2, 300), 0);
  EXPECT_EQ(Key(65, 0, 0, true), 0);
  EXPECT_EQ(app_->dispatched.size(), 2u);
  // An unknown command goes to the viewer, which refuses it.
  app_->onlyRecord = false;
  EXPECT_EQ(Key(66, 0), 0);
  EXPECT_FALSE(taken_);
  EXPECT_EQ(app_->viewer, std::vector<int>{99999});
  // A key pressed while the hook is at work (a command that presses keys itself) is not looked at.
  app_->keyHookBusy = 1;
  EXPECT_EQ(Key(65, 0), 0);
  EXPECT_EQ(app_->dispatched.size(), 3u);
  app_->keyHookBusy = 0;
  Key(65, 0);
  EXPECT_EQ(app_->keyHookBusy, 0);
}

TEST_F(AppKeys, TheLockLetsOnlyTheUnlockThrough) {
  app_->onlyRecord = true;
  auto pages = Stack({"main", "lock"});
  Bind(65, 101);
  Bind(65, 202);
  Bind(66, 551);
  Bind(67, 0, "pageCommand");
  toolkit_->locked = true;
  EXPECT_EQ(Key(65, 0), 0);
  EXPECT_EQ(Key(67, 0), 0);
  EXPECT_TRUE(app_->dispatched.empty());
  EXPECT_TRUE(pages[1]->received.empty());
  Key(66, 0);
  EXPECT_EQ(app_->dispatched, std::vector<int>{551});
  // Unlocked, a key with a page command sends it to the top page; its answer is whether the page took it.
  toolkit_->locked = false;
  EXPECT_EQ(Key(67, 0), 1);
  EXPECT_EQ(pages[1]->received, std::vector<std::string>{"pageCommand=0"});
  pages[1]->handles = false;
  EXPECT_EQ(Key(67, 0), 0);
  toolkit_->pages.clear();
}

TEST_F(AppKeys, PagesThatMoveTheFocusGetTheArrowsBack) {
  auto pages = Stack({"main", "list"});
  pages[1]->arrowKeysChangeFocus = true;
  Bind(38, 132);
  Bind(40, 133);
  Bind(37, 134);
  Bind(39, 135);
  Bind(13, 165);
  Bind(107, 101);
  Bind(109, 102);
  app_->onlyRecord = true;
  struct Case {
    int key, phase;
    bool repeat;
    char const* toolkit;
  };
  Case const cases[] = {{38, 0, false, "down 38"}, {38, 2, false, "up 38"}, {40, 0, false, "down 40"},
                        {37, 0, false, "down 37"}, {39, 2, false, "up 39"}, {13, 0, false, "down 13"},
                        {13, 1, true, "char 13"},  {13, 2, false, "up 13"}, {13, 0, true, ""}};
  for (Case const& c : cases) {
    SCOPED_TRACE(std::to_string(c.key) + " phase " + std::to_string(c.phase));
    toolkit_->keys.clear();
    EXPECT_EQ(Key(c.key, c.phase, 0, c.repeat), 1);
    EXPECT_EQ(toolkit_->keys,
              std::string(c.toolkit).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.toolkit});
  }
  taken_ = true;
  EXPECT_EQ(app_->OnAppKey(107, 0, 0, false, taken_), 1);
  EXPECT_FALSE(taken_);
  Key(109, 0);
  EXPECT_EQ(pages[1]->received, (std::vector<std::string>{"zoomIn=0", "zoomOut=0"}));
  EXPECT_TRUE(app_->dispatched.empty());
  toolkit_->pages.clear();
}

TEST_F(AppKeys, CentreKeyHeldIsALongPress) {
  auto pages = Stack({"main", "map"});
  Bind(13, 165);
  struct Case {
    uint32_t held;
    bool takes;
    char const* received;
    bool taken;
  };
  Case const cases[] = {{600, true, "long press", true},
                        {600, false, "long press", false},
                        {599, true, "moveCenter=0", false},
                        {10, true, "moveCenter=0", false}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.held);
    pages[1]->received.clear();
    pages[1]->takesLongPress = c.takes;
    EXPECT_EQ(Key(13, 0), 1);
    EXPECT_EQ(Key(13, 2, c.held), 1);
    EXPECT_EQ(pages[1]->received, std::vector<std::string>{c.received});
    EXPECT_EQ(taken_, c.taken);
  }
  EXPECT_TRUE(app_->viewer.empty());
  toolkit_->pages.clear();
}

// A held zoom key repeats through the main page's timer, not through the keyboard's auto-repeat.
TEST_F(AppKeys, AHeldRepeatingKeyStepsThroughTheMainPagesTimer) {
  mainPage_ = std::make_unique<TPageMain>(app_.get());
  mainPage_->modal = true;
  toolkit_->ShowPage(mainPage_.get(), nullptr);
  ASSERT_TRUE(mainPage_->shown);
  Bind(107, 101);
  app_->onlyRecord = true;
  app_->dispatched.clear();
  toolkit_->now = 10000;
  EXPECT_EQ(Key(107, 0), 1);
  EXPECT_EQ(mainPage_->heldRepeatCommands, std::vector<int32_t>{101});
  EXPECT_EQ(app_->dispatched, std::vector<int>{101});
  // Three seconds of held calls and timer ticks: each step comes from the page's timer.
  size_t fromKeys = 0;
  for (uint32_t t = 10050; t <= 13000; t += 50) {
    toolkit_->now = t;
    size_t const before = app_->dispatched.size();
    EXPECT_EQ(Key(107, 1, t - 10000, true), 1);
    fromKeys += app_->dispatched.size() - before;
    toolkit_->OnTimerTick();
  }
  EXPECT_EQ(fromKeys, 0u);
  EXPECT_GT(app_->dispatched.size(), 30u);
  for (int id : app_->dispatched) EXPECT_EQ(id, 101);
  EXPECT_EQ(Key(107, 2, 3000), 0);
  EXPECT_TRUE(mainPage_->heldRepeatCommands.empty());
  EXPECT_EQ(mainPage_->lastRepeatTime, 0u);
  size_t const after = app_->dispatched.size();
  toolkit_->now += 5000;
  toolkit_->OnTimerTick();
  EXPECT_EQ(app_->dispatched.size(), after);
}

// The shipped page key file: on the map a short Enter and a held Escape reach the dispatcher; over a box
// they are the box's own.
TEST_F(AppKeys, TheShippedPageKeysActOnlyOnTheMap) {
  mainPage_ = std::make_unique<TPageMain>(app_.get());
  mainPage_->modal = true;
  toolkit_->ShowPage(mainPage_.get(), nullptr);
  std::string const file = std::string(QUORV_DATA_SOURCE_DIR) + "/ZqKeysPPC2.qxml";
  ASSERT_TRUE(toolkit_->keysManager.Load(quorv_test::Nombre(file).c_str(), toolkit_.get()));
  toolkit_->TextCommandHook = &TTarvikApp::HookTextCommand;
  app_->onlyRecord = true;
  auto press = [&](int key, uint32_t ms) {
    toolkit_->keysManager.OnKeyDown(key);
    toolkit_->now += ms;
    toolkit_->keysManager.Tick();
    toolkit_->keysManager.OnKeyUp(key);
  };
  toolkit_->now = 1000;
  app_->dispatched.clear();
  press(13, 100);
  press(27, 900);
  press(27, 100);
  press(187, 100);
  press(189, 100);
  EXPECT_EQ(app_->dispatched, (std::vector<int>{2512, 503, 101, 102}));
  auto pages = Stack({"box"});
  app_->dispatched.clear();
  press(13, 100);
  press(27, 900);
  press(187, 100);
  press(189, 100);
  EXPECT_TRUE(app_->dispatched.empty());
  toolkit_->pages.pop_back();
}

TEST_F(AppKeys, TextCommandsNameTheirCommandByNumber) {
  app_->onlyRecord = true;
  struct Case {
    char const* text;
    bool locked;
    int runs;
  };
  Case const cases[] = {
      {"QuorvEngCommand:12x", false, 12},         {"QuorvEngCommand:202", false, 202},
      {"xQuorvEngCommand:12", false, -1},         {"QuorvEngCommand:", false, -1},
      {"QuorvEngCommand:-5", false, -1},          {"quorvengcommand:12", false, -1},
      {"QuorvEngCommand:99999999999", false, -1}, {"QuorvEngCommand:101", true, -1},
      {"QuorvEngCommand:551", true, 551},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.text);
    app_->dispatched.clear();
    toolkit_->locked = c.locked;
    TTarvikApp::HookTextCommand(app_.get(), c.text, "aux", 120);
    EXPECT_EQ(app_->dispatched, c.runs < 0 ? std::vector<int>{} : std::vector<int>{c.runs});
    if (c.runs >= 0) {
      EXPECT_EQ(app_->dispatchedText.back(), "aux");
    }
  }
  toolkit_->locked = false;
}

// ---- The application tick ----

class Tick : public Dispatcher {
 protected:
  void SetUp() override {
    Dispatcher::SetUp();
    if (HasFatalFailure()) return;
    app_->onlyRecord = true;
  }
  void Field(int field, double value) {
    fields_[field] = TValCampo(value, "", nullptr);
    app_->ScriptFields(fields_);
  }
  std::map<TEnumCampo, TValCampo> fields_;
};

TEST_F(Tick, TheColoursFollowDayAndNight) {
  TConfig& c = Config();
  struct Case {
    double state;
    int autoMode;
    int nightBefore;
    int nightAfter;
  };
  // The engine switches its colours with the text of the state less one: day 0, night 1, night
  // colours by day 2 (which the engine also reads as night).
  Case const cases[] = {{1, 3, 1, 0}, {2, 3, 0, 1}, {3, 3, 0, 2}, {1, 3, 0, 0}, {2, 3, 1, 1},
                        {0, 3, 1, 1}, {0, 3, 0, 0}, {2, 0, 0, 0}, {1, 0, 1, 1}};
  uint32_t t = 100000;
  for (Case const& k : cases) {
    SCOPED_TRACE(std::to_string(k.state) + " auto " + std::to_string(k.autoMode) + " night " +
                 std::to_string(k.nightBefore));
    c.Vision_Nocturna__Auto = k.autoMode;
    c.Vision_Nocturna = k.nightBefore;
    Field(348, k.state);
    t += 2001;
    toolkit_->now = t;
    app_->OnApplicationTick();
    EXPECT_EQ(static_cast<int>(c.Vision_Nocturna), k.nightAfter);
  }
  // While night colours by day are wanted the state is looked at every half second, else every two.
  c.Vision_Nocturna__Auto = 3;
  c.Vision_Nocturna = 0;
  Field(348, 3);
  toolkit_->now = t += 2001;
  app_->OnApplicationTick();
  EXPECT_EQ(app_->fastDayNightPolling, 1);
  c.Vision_Nocturna = 0;
  toolkit_->now = t += 501;
  app_->OnApplicationTick();
  EXPECT_NE(static_cast<int>(c.Vision_Nocturna), 0) << "checked again after half a second";
  Field(348, 2);
  toolkit_->now = t += 501;
  app_->OnApplicationTick();
  EXPECT_EQ(app_->fastDayNightPolling, 0);
  Field(348, 1);
  toolkit_->now = t += 1000;
  app_->OnApplicationTick();
  EXPECT_NE(static_cast<int>(c.Vision_Nocturna), 0) << "not checked within two seconds";
  toolkit_->now = t += 1001;
  app_->OnApplicationTick();
  EXPECT_EQ(static_cast<int>(c.Vision_Nocturna), 0);
}

TEST_F(Tick, TheBatteryPageComesOncePerLowSpell) {
  TConfig& c = Config();
  c.BatteryType = 0;
  c.BatteryManagementON = false;
  struct Step {
    uint32_t at;
    double charge;
    bool page;
  };
  // 50, 9, 9, 50, 9 two seconds apart: the page at the first 9 only; after a recovery the next low
  // reading shows it again only two minutes after the first; 0 is low, 96 and external power recover.
  Step const steps[] = {{10000, 50, false},  {12000, 9, true},    {14000, 9, false},  {16000, 50, false},
                        {18000, 9, false},   {20000, 96, false},  {22000, 0, false},  {24000, -1, false},
                        {130000, 50, false}, {132002, 9, true},   {134000, 0, false}, {136000, 50, false},
                        {138000, 0, false},  {140000, -3, false}, {142000, 10, false}};
  for (Step const& s : steps) {
    SCOPED_TRACE(std::to_string(s.at) + ": " + std::to_string(s.charge));
    app_->dispatched.clear();
    Field(98, s.charge);
    toolkit_->now = s.at;
    app_->OnApplicationTick();
    EXPECT_EQ(app_->dispatched, s.page ? std::vector<int>{671} : std::vector<int>{});
  }
  // A reading within two seconds of the last is not taken.
  app_->lowBatteryReported = 0;
  Field(98, 50);
  toolkit_->now = 147000;
  app_->OnApplicationTick();
  EXPECT_EQ(app_->lowBatteryReported, 0);
  toolkit_->now = 149000;
  app_->OnApplicationTick();
  Field(98, 96);
  toolkit_->now = 151000;
  app_->lowBatteryReported = 1;
  app_->OnApplicationTick();
  EXPECT_EQ(app_->lowBatteryReported, 0);
}

TEST_F(Tick, UnpluggingAndTheOtherBatteryKind) {
  TConfig& c = Config();
  struct Case {
    int batteryType;
    bool management;
    std::vector<int> commands;
  };
  Case const cases[] = {{0, true, {672}}, {0, false, {}}, {1, true, {}}};
  uint32_t t = 300000;
  for (Case const& k : cases) {
    SCOPED_TRACE(std::to_string(k.batteryType) + (k.management ? " managed" : ""));
    c.BatteryType = k.batteryType;
    c.BatteryManagementON = k.management;
    app_->onExternalPower = 0;
    app_->lowBatteryReported = 0;
    app_->batteryPageShown = 0;
    Field(98, -1);
    toolkit_->now = t += 2000;
    app_->OnApplicationTick();
    app_->dispatched.clear();
    Field(98, 5);
    toolkit_->now = t += 2000;
    app_->OnApplicationTick();
    // Unplugged and low at once: the page, then the message.
    std::vector<int> expected = k.batteryType == 0 ? std::vector<int>{671} : std::vector<int>{};
    expected.insert(expected.end(), k.commands.begin(), k.commands.end());
    EXPECT_EQ(app_->dispatched, expected);
  }
}

// ---- The shutdown message ----

TEST_F(Dispatcher, TheShutdownMessage) {
  TConfig& c = Config();
  struct Case {
    int command;
    bool management;
    int batteryType;
    int answer;
    bool closes;
    bool box;
  };
  // 672 asks (yes keeps the program, no and the time-out end it); 673 and 674 end it whatever the answer.
  Case const cases[] = {
      {672, true, 0, 6, false, true},   {672, true, 0, 7, true, true},  {672, true, 0, 2, true, true},
      {673, false, 0, 6, true, true},   {674, false, 0, 6, true, true}, {672, false, 0, 7, false, false},
      {673, false, 1, 7, false, false},
  };
  for (Case const& k : cases) {
    SCOPED_TRACE(std::to_string(k.command) + " answer " + std::to_string(k.answer));
    c.BatteryManagementON = k.management;
    c.BatteryType = k.batteryType;
    app_->messageBoxes.clear();
    app_->messageBoxAnswers = {k.answer};
    app_->shutdownFlag = 0;
    toolkit_->quit = false;
    std::string const before = quorv_test::Engine_Log_Text();
    app_->ExecuteCommand(k.command, nullptr);
    std::string const log = quorv_test::Engine_Log_Text().substr(before.size());
    EXPECT_EQ(app_->messageBoxes.size(), k.box ? 1u : 0u);
    if (k.box) {
      EXPECT_TRUE(ear_.Heard("soundMessageBox.wav"));
    }
    EXPECT_EQ(toolkit_->quit, k.closes);
    EXPECT_EQ(app_->shutdownFlag, k.closes ? 1 : 0);
    EXPECT_EQ(log.find("----> SHUTDOWN [") != std::string::npos, k.closes) << log;
    EXPECT_EQ(log.find("----> SHUTDOWN TTarvikApp::MessageAndShutdown") != std::string::npos, k.closes) << log;
    if (k.closes && k.command == 673) {
      EXPECT_NE(log.find("----> SHUTDOWN [10 ms]: "), std::string::npos) << log;
    }
  }
}

// Unsaved data the user keeps: the viewer refuses to end, only the first line is written and the program
// runs on.
TEST_F(Dispatcher, AShutdownTheUserRefusesToSaveForLeavesTheProgramRunning) {
  TConfig& c = Config();
  c.BatteryType = 0;
  c.BatteryManagementON = true;
  app_->engine.SetCallbackMessageBox(&TTarvikApp::CallbackMessageBox, app_.get());
  TElementoGPS& waypoints = app_->engine.datos->Get_User_Waypoints();
  waypoints.nom = quorv_test::Nombre(quorv_test::TempDir() + "/mine.wpt").c_str();
  waypoints.flags &= ~TElementoGPS::kFlagVacio;
  waypoints.TeModifique();
  ASSERT_TRUE(waypoints.Modificado());
  // "No" to keeping the program, then "cancel" to whatever the viewer asks about the unsaved data.
  app_->messageBoxAnswers = {7, 2, 2, 2};
  std::string const before = quorv_test::Engine_Log_Text();
  app_->ExecuteCommand(672, nullptr);
  std::string const log = quorv_test::Engine_Log_Text().substr(before.size());
  EXPECT_GE(app_->messageBoxes.size(), 1u);
  EXPECT_NE(log.find("----> SHUTDOWN [1800 ms]: "), std::string::npos) << log;
  EXPECT_EQ(log.find("----> SHUTDOWN TTarvikApp::MessageAndShutdown"), std::string::npos) << log;
  EXPECT_FALSE(toolkit_->quit);
  app_->engine.SetCallbackMessageBox(nullptr, nullptr);
}

}  // namespace

namespace {

// Window messages can reach the dispatcher through the main page before the engine has started: they do
// nothing, and neither does the tick.
TEST(DispatcherBeforeTheEngine, CommandsDoNothing) {
  quorv_test::TarvikLife life;
  quorv_test::HeadlessEngine toolkit;
  quorv_test::HeadlessTarvikApp app(life, toolkit);
  for (int id : {123, 185, 272, 2611, 101, 129}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(app.ExecuteCommand(id, nullptr), 0);
  }
  app.OnApplicationTick();
  EXPECT_TRUE(toolkit.pages.empty());
}

// The message box's sound ships with the program as a WAV file that Python's reader and the platform's
// player both take.
TEST(ShippedSound, TheMessageBoxSoundIsAPlainWave) {
  ASSERT_TRUE(quorv_test::HavePeer("python3"));
  std::string const wav = std::string(QUORV_DATA_SOURCE_DIR) + "/symbols/sounds/soundMessageBox.wav";
  std::string const out = quorv_test::TempDir() + "/wave.txt";
  ASSERT_EQ(quorv_test::RunCommand("python3 -c \"import wave,sys; w=wave.open(sys.argv[1]); "
                                   "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), "
                                   "w.getnframes() > 0)\" '" +
                                   wav + "' > '" + out + "'"),
            0);
  EXPECT_EQ(quorv_test::ReadFileBytes(out), "1 2 22050 True\n");
  EXPECT_TRUE(plat::PlayWavFile(wav.c_str(), nullptr));
}

}  // namespace
