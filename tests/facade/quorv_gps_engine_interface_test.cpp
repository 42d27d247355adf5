#include "engine/facade/quorv_gps_engine_interface.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/elements/callback_message_box.h"
#include "engine/facade/daily_event_log.h"
#include "engine/facade/flash_card.h"
#include "engine/facade/hal_binding.h"
#include "platform/file_system.h"
#include "engine/base/dustring.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/maps/layers/capas_polilineas_main.h"
#include "platform/memory_status.h"
#include "platform/message_box.h"
#include "tests/facade/arranque_motor.h"

namespace {

namespace fs = std::filesystem;

using EngineStartUp = quorv_test::MotorConVentana;

// The lines of start-up come in the order of its phases.
TEST_F(EngineStartUp, PhasesRunInOrderAndEndClean) {
  {
    TQuorvGPSEngineInterface motor;
    EXPECT_EQ(Engine_Interface(), &motor);
    DString error;
    ASSERT_TRUE(quorv_test::Start_Engine(motor, ventana_, error)) << error.c_str();
    ASSERT_NE(motor.visor, nullptr);
    ASSERT_NE(motor.datos, nullptr);
    EXPECT_EQ(motor.datos->visor, motor.visor);
    EXPECT_EQ(motor.visor->datos, motor.datos);
    EXPECT_EQ(motor.visor->hWnd, ventana_);
    EXPECT_NE(motor.datos->evento, nullptr);
    EXPECT_NE(Resources_Module(), nullptr);
    EXPECT_NE(QuorvHAL_Global().hModule, nullptr);
    // The program's whole path, in the registry store.
    EXPECT_STREQ(motor.config->Path_EXE.c_str(), plat::ModuleFileName().c_str());
    DString registrado;
    ASSERT_TRUE(motor.config->Registro.GetPrivateProfileString2(registrado, "General", "Path_EXE"));
    EXPECT_STREQ(registrado.c_str(), plat::ModuleFileName().c_str());
    std::string const programa = TStringNomFitx::Ret_Path_Exe().c_str();
    EXPECT_STREQ(motor.config->Play_Icons_Folder.c_str(), (programa + "\\symbols\\IconsPlay").c_str());
    EXPECT_STREQ(motor.config->Folder_3D.c_str(), (programa + "\\symbols\\3D").c_str());
    EXPECT_EQ(DUString::default_codepage, 65001);
    // Names under the program folder are stored with its macro and read back whole.
    TStringNomFitx nombre((programa + "\\maps\\a.vmap").c_str());
    nombre.CodificaNomFitx();
    EXPECT_STREQ(nombre.c_str(), "$(QuorvGPSApp)\\maps\\a.vmap");
    nombre.DescodificaNomFitx();
    EXPECT_STREQ(nombre.c_str(), (programa + "\\maps\\a.vmap").c_str());
    motor.Close(true);
    EXPECT_EQ(QuorvHAL_Global().hModule, nullptr);
  }
  EXPECT_EQ(Engine_Interface(), nullptr);
  std::string log = quorv_test::Engine_Log_Text();
  size_t desde = 0;
  for (char const* linea : {"Inicializa0-fin", "Inicializa2_hWnd-1", "Inicializa1-1", "Inicializa1-2",
                            "Inicializa2-1", "dir temp: ", "Memory: "}) {
    size_t p = log.find(linea, desde);
    ASSERT_NE(p, std::string::npos) << linea << "\n" << log;
    desde = p;
  }
}

// A record size, mask or version that differs is refused before phase 1 makes anything, with the
// line that names both sides.
TEST_F(EngineStartUp, AgreementThatDiffersIsRefused) {
  struct Caso {
    char const* nombre;
    int32_t cambio_config;
    int mascara;
    char const* version;
    char const* error;
  };
  Caso const casos[] = {
      {"size", 8, 0, nullptr, "sizeof error dll"},
      {"mask", 0, 283, nullptr, "sizeof error dll"},
      {"size and mask", -4, 1, nullptr, "sizeof error dll"},
      {"version", 0, 0, "_Version__2.1.5", "Incorrect dll-exe versions"},
  };
  for (Caso const& c : casos) {
    TQuorvGPSEngineInterface motor;
    int32_t const propio = motor.record_sizes[4];
    motor.record_sizes[4] = propio + c.cambio_config;
    TQuorvGPSEngineInterface::Set_Agreement_For_Testing(c.mascara, c.version);
    DString error;
    bool const aceptado = motor.Inicializa(error);
    TQuorvGPSEngineInterface::Set_Agreement_For_Testing(0, nullptr);
    EXPECT_FALSE(aceptado) << c.nombre;
    EXPECT_STREQ(error.c_str(), c.error) << c.nombre;
    EXPECT_EQ(motor.visor, nullptr) << c.nombre;
    EXPECT_EQ(motor.datos, nullptr) << c.nombre;
    std::string const log = quorv_test::Engine_Log_Text();
    std::string linea("Error sizeof dll ");
    if (c.cambio_config != 0) {
      linea += "config: ";
      linea += std::to_string(propio + c.cambio_config);
      linea += ":";
      linea += std::to_string(propio);
    }
    if (c.mascara != 0) {
      linea += "mask 1:282 2: ";
      linea += std::to_string(c.mascara);
    }
    if (c.version == nullptr) {
      EXPECT_NE(log.find(linea), std::string::npos) << c.nombre << ": " << linea << "\n" << log;
    }
    motor.Close(true);
  }
}

// The destructor closes the day's event file and lets go of the shared overlay layer sets that no map
// uses any more; one still used stays with its holder.
TEST_F(EngineStartUp, DestructionEndsTheDailyLogAndUnusedSharedLayers) {
  TListaCapasCompartidas& compartidas = TListaCapasCompartidas::Global();
  int32_t const antes = compartidas.Count();
  auto* suelta = new TCapasPolilineasMain();
  auto* usada = new TCapasPolilineasMain();
  {
    TQuorvGPSEngineInterface motor;
    DString error;
    ASSERT_TRUE(quorv_test::Start_Engine(motor, ventana_, error)) << error.c_str();
    TDailyEventLog::Global()->Enable(true);
    compartidas.Add_Use(suelta);
    compartidas.Add_Use(usada);
    EXPECT_TRUE(compartidas.Release(suelta));
    motor.Close(true);
  }
  EXPECT_FALSE(TDailyEventLog::Global()->Is_Enabled());
  EXPECT_TRUE(compartidas.Contains(usada));
  EXPECT_EQ(compartidas.Count(), antes + 1);
  EXPECT_TRUE(compartidas.Release(usada));
  Prune_Shared_Layers(compartidas);
  EXPECT_EQ(compartidas.Count(), antes);
}

// Each failure of phases 1 and 2 with its text; what exists afterwards is released by Close and the
// destructor (LeakSanitizer).
TEST_F(EngineStartUp, MissingFilesFailTheirPhase) {
  struct Caso {
    char const* quitar;
    char const* error;
    bool hay_visor;
    // Written in place of the file, when given, instead of taking it away.
    char const* contenido = nullptr;
  };
  Caso const casos[] = {
      {"QuorvHAL.so",
       "Error loading QuorvHAL.dll (possible causes: QuorvHAL.dll doesn't exist or missing functions in OS DLL)",
       false},
      {"timezones.dat", "timezones.dat not found", false},
      {"idioma.def", "File idioma.def should be in unicode format", false, "not a language file\n"},
      {"datumsb.dat", "Error reading file DATUMSB.DAT ", false},
      {"QuorvResources.so", "Error loading QuorvResources.dll", true},
      {"QuorvPlugIn_PNG.so", "Error: QuorvPlugIn_PNG file not loaded", true},
  };
  for (Caso const& c : casos) {
    quorv_test::Lay_Program_Folder();
    fs::remove(fs::path(quorv_test::TempDir()) / c.quitar);
    if (c.contenido != nullptr) {
      ASSERT_TRUE(quorv_test::WriteFileBytes((fs::path(quorv_test::TempDir()) / c.quitar).string(), c.contenido));
    }
    TQuorvGPSEngineInterface motor;
    DString error;
    EXPECT_FALSE(quorv_test::Start_Engine(motor, ventana_, error)) << c.quitar;
    // The readers' own texts follow the phase's.
    EXPECT_EQ(std::string(error.c_str()).rfind(c.error, 0), 0u) << c.quitar << ": " << error.c_str();
    EXPECT_EQ(motor.visor != nullptr, c.hay_visor) << c.quitar;
    motor.Close(true);
  }
}

int32_t Caja(void*, char const*, char const*, uint32_t, int32_t) { return 1; }
int32_t Caja2(void*, char const*, char const*, uint32_t, int32_t) { return 2; }
void Vacia(void*) {}
void Vacia2(void*) {}
void Repinta(void*, bool) {}
void Repinta2(void*, bool) {}

// Registering again keeps only the second pair, and each pair lands where its users read it.
TEST_F(EngineStartUp, CallbacksKeepTheSecondPair) {
  TQuorvGPSEngineInterface motor;
  DString error;
  ASSERT_TRUE(quorv_test::Start_Engine(motor, ventana_, error)) << error.c_str();
  int a = 0, b = 0;
  motor.SetCallbackMessageBox(Caja, &a);
  motor.SetCallbackMessageBox(Caja2, &b);
  EXPECT_EQ(TCallbackMessageBox::Global().funcion, &Caja2);
  EXPECT_EQ(TCallbackMessageBox::Global().usuario, &b);
  motor.SetCallbackInvalidate(Repinta, &a);
  motor.SetCallbackInvalidate(Repinta2, &b);
  EXPECT_EQ(motor.visor->idc.repaint_callback, &Repinta2);
  EXPECT_EQ(motor.visor->idc.repaint_user, &b);
  using Set = void (TQuorvGPSEngineInterface::*)(TVisor_QuorvGPS_Comun::TCallbackVoid, void*);
  struct Caso {
    Set set;
    TVisor_QuorvGPS_Comun::TCallbackVoid TVisor_QuorvGPSPocket::*campo;
    void* TVisor_QuorvGPSPocket::*usuario;
  };
  Caso const casos[] = {
      {&TQuorvGPSEngineInterface::SetCallbackQuit, &TVisor_QuorvGPSPocket::callback_quit,
       &TVisor_QuorvGPSPocket::callback_quit_user},
      {&TQuorvGPSEngineInterface::SetCallbackActuChecks, &TVisor_QuorvGPSPocket::callback_actu_checks,
       &TVisor_QuorvGPSPocket::callback_actu_checks_user},
      {&TQuorvGPSEngineInterface::SetCallbackActuScreen, &TVisor_QuorvGPSPocket::callback_actu_screen,
       &TVisor_QuorvGPSPocket::callback_actu_screen_user},
      {&TQuorvGPSEngineInterface::SetCallbackSkinChanged, &TVisor_QuorvGPSPocket::callback_skin_changed,
       &TVisor_QuorvGPSPocket::callback_skin_changed_user},
      {&TQuorvGPSEngineInterface::SetCallbackLanguageChanged, &TVisor_QuorvGPSPocket::callback_language_changed,
       &TVisor_QuorvGPSPocket::callback_language_changed_user},
  };
  for (Caso const& c : casos) {
    (motor.*c.set)(Vacia, &a);
    (motor.*c.set)(Vacia2, &b);
    EXPECT_EQ(motor.visor->*c.campo, &Vacia2);
    EXPECT_EQ(motor.visor->*c.usuario, &b);
  }
  motor.SetCallbackMessageBox(nullptr, nullptr);
  motor.Close(true);
}

}  // namespace

namespace {

// The folder set-up of phase 1 over the settings and the storage cards the test gives.
class EngineFolders : public EngineStartUp {
 protected:
  void SetUp() override {
    EngineStartUp::SetUp();
    montajes_ = quorv_test::NewTempSubdir("montajes");
    Set_Flash_Card_Sources_For_Testing((montajes_ + "/mountinfo").c_str(), (montajes_ + "/sys").c_str());
    Tarjetas({});
  }
  void TearDown() override {
    Set_Flash_Card_Sources_For_Testing(nullptr, nullptr);
    EngineStartUp::TearDown();
  }
  // Removable mounts at these folders.
  void Tarjetas(std::vector<std::string> const& puntos) {
    fs::create_directories(montajes_ + "/sys/dev/block/8:16");
    ASSERT_TRUE(quorv_test::WriteFileBytes(montajes_ + "/sys/dev/block/8:16/removable", "1\n"));
    std::string tabla;
    for (std::string const& p : puntos) tabla += "40 22 8:16 / " + p + " rw - vfat /dev/sdb rw\n";
    ASSERT_TRUE(quorv_test::WriteFileBytes(montajes_ + "/mountinfo", tabla));
  }
  std::string Programa(char const* resto) { return plat::InternalName(quorv_test::TempDir().c_str()) + resto; }
  std::string montajes_;
};

TEST_F(EngineFolders, MapsDataAndTemporaryFolders) {
  struct Caso {
    std::vector<std::string> tarjetas;
    char const* mapas;  // stored before the start
    std::string mapas_despues;
  };
  std::vector<Caso> const casos = {
      {{}, "", Programa("\\TarvikData\\Maps")},
      // "iPAQ File Store" is the device's own memory, not a card.
      {{"/media/usb", "/iPAQ\\040File\\040Store"}, "", Programa("\\TarvikData\\Maps") + ";\\media\\usb"},
      // A list that names folders already is left alone.
      {{"/media/usb"}, "\\elsewhere", "\\elsewhere"},
  };
  for (Caso const& c : casos) {
    Tarjetas(c.tarjetas);
    TConfig& config = TConfig::Global();
    config.Maps2 = c.mapas;
    config.Data = ".";
    config.Temporal = ".";
    TQuorvGPSEngineInterface motor;
    DString error;
    ASSERT_TRUE(quorv_test::Start_Engine(motor, ventana_, error)) << error.c_str();
    EXPECT_EQ(std::string(config.Maps2.c_str()), c.mapas_despues);
    EXPECT_EQ(std::string(config.Data.Folder(0).c_str()), Programa("\\TarvikData\\Data\\"));
    DString temporal(config.Temporal.c_str());
    EXPECT_FALSE(temporal.IsEmpty());
    EXPECT_TRUE(fs::is_directory(plat::SystemName(temporal.c_str()))) << temporal.c_str();
    motor.Close(true);
  }
}

}  // namespace

namespace {

// The raster cache takes what the smaller of physical and virtual memory leaves above 18 MB, when
// that is at least 3 MB.
TEST_F(EngineStartUp, RasterCacheSizedFromMemory) {
  struct Caso {
    uint64_t fisica_mb, virtual_mb;
    char const* guardado;
  };
  Caso const casos[] = {{40, 100, "22"}, {20, 100, "7"}, {100, 30, "12"}};
  for (Caso const& c : casos) {
    TConfig& config = TConfig::Global();
    config.Maximum_MegaRAM_Cache_Maps_v25 = 7;
    plat::MemoryStatus fijo{c.fisica_mb << 20, c.virtual_mb << 20, 1};
    plat::Set_Memory_Status_For_Testing(&fijo);
    TQuorvGPSEngineInterface motor;
    DString error;
    bool ok = quorv_test::Start_Engine(motor, ventana_, error);
    plat::Set_Memory_Status_For_Testing(nullptr);
    ASSERT_TRUE(ok) << error.c_str();
    DString valor;
    config.GetPrivateProfileString2(valor, "Mapa", "Maximum_MegaRAM_Cache_Maps_v25");
    EXPECT_STREQ(valor.c_str(), c.guardado) << c.fisica_mb;
    std::string linea("[");
    linea += std::to_string(c.virtual_mb << 20);
    linea += ",";
    linea += std::to_string(c.fisica_mb << 20);
    linea += "]";
    EXPECT_NE(quorv_test::Engine_Log_Text().find(linea), std::string::npos) << linea;
    motor.Close(true);
  }
}

}  // namespace

namespace {

double g_reloj = 0;
double Reloj() { return g_reloj; }

double Segundos(int year, int month, int day, int hour) {
  tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  return static_cast<double>(timegm(&t));
}

// Whether the sun is up at 41.5 N 2.1 E at that hour (UTC), as PyEphem's risings and settings say.
bool Sol_Segun_Ephem(int year, int month, int day, int hour) {
  EXPECT_TRUE(quorv_test::HavePeer("/usr/bin/python3"));
  std::string const salida = quorv_test::TempDir() + "/ephem.txt";
  char fecha[32];
  std::snprintf(fecha, sizeof fecha, "%04d/%02d/%02d %02d:00:00", year, month, day, hour);
  std::string const orden =
      "/usr/bin/python3 -c \"import ephem,sys; o=ephem.Observer(); o.lat='41.5'; o.lon='2.1'; o.date='" +
      std::string(fecha) +
      "'; s=ephem.Sun(); open(sys.argv[1],'w').write('1' if o.previous_rising(s) > o.previous_setting(s) else "
      "'0')\" " +
      salida;
  EXPECT_EQ(quorv_test::RunCommand(orden), 0) << "python3-ephem is missing (scripts/install-deps installs it)";
  return quorv_test::ReadFileBytes(salida) == "1";
}

// Hours on both sides of sunrise and sunset, in summer and in winter: the night colours follow the
// sun as PyEphem computes it.
TEST(EngineNightColours, AgreeWithEphemAroundSunriseAndSunset) {
  struct Caso {
    int year, month, day, hour;
  } const casos[] = {
      {2020, 6, 21, 3},  {2020, 6, 21, 5},  {2020, 6, 21, 19}, {2020, 6, 21, 20},
      {2021, 12, 21, 6}, {2021, 12, 21, 8}, {2021, 12, 21, 16}, {2021, 12, 21, 17},
      {2022, 3, 20, 5},  {2022, 3, 20, 7},  {2022, 9, 23, 17}, {2022, 9, 23, 19},
  };
  TConfig& config = TConfig::Global();
  for (Caso const& c : casos) {
    config.Vision_Nocturna__Auto = 3;
    config.WritePrivateProfileString2("TiempoReal", "LastGPSPosition", "A,2.1,41.5");
    g_reloj = Segundos(c.year, c.month, c.day, c.hour);
    Set_Reloj(Reloj);
    {
      TQuorvGPSEngineInterface motor;
      motor.Inicializa0();
    }
    Set_Reloj(nullptr);
    int const esperado = Sol_Segun_Ephem(c.year, c.month, c.day, c.hour) ? 0 : 1;
    EXPECT_EQ(static_cast<int>(config.Vision_Nocturna), esperado) << c.year << "-" << c.month << "-" << c.day << " "
                                                                   << c.hour << "h";
  }
}

// The automatic night colours of phase 0. At 41.5 N 2.1 E the sun is up at noon UTC and down at
// midnight UTC on every day of the year.
TEST(EngineNightColours, FollowTheSunAtTheLastPosition) {
  struct Caso {
    int year, month, day, hour;
    char const* posicion;
    int antes, despues;
  };
  Caso const casos[] = {
      // The stored form: zone text, longitude, latitude.
      {2008, 6, 21, 0, "A,2.1,41.5", 1, 0},   // an unset clock: off, without a sun computation
      {2020, 6, 21, 12, "A,2.1,41.5", 1, 0},  // noon
      {2020, 12, 21, 0, "A,2.1,41.5", 0, 1},  // midnight
      {2020, 12, 21, 0, "41.5,2.1", 0, 0},    // two words are no stored position
      {2020, 12, 21, 0, "", 0, 0},          // no position: as stored
      {2020, 12, 21, 0, "not,a,place", 0, 0},
  };
  TConfig& config = TConfig::Global();
  for (Caso const& c : casos) {
    config.Vision_Nocturna__Auto = 3;
    config.WritePrivateProfileString2("TiempoReal", "LastGPSPosition", c.posicion);
    config.Vision_Nocturna = c.antes;
    g_reloj = Segundos(c.year, c.month, c.day, c.hour);
    Set_Reloj(Reloj);
    {
      TQuorvGPSEngineInterface motor;
      motor.Inicializa0();
    }
    Set_Reloj(nullptr);
    EXPECT_EQ(static_cast<int>(config.Vision_Nocturna), c.despues) << c.year << " " << c.hour << " " << c.posicion;
  }
  // Switched off, nothing changes.
  config.Vision_Nocturna__Auto = 0;
  config.Vision_Nocturna = 1;
  {
    TQuorvGPSEngineInterface motor;
    motor.Inicializa0();
  }
  EXPECT_EQ(static_cast<int>(config.Vision_Nocturna), 1);
}

}  // namespace

namespace {

// The hardware library the program folder holds decides phase 1 before the viewer exists.
TEST_F(EngineStartUp, HardwareLibraryVariants) {
  struct Caso {
    char const* variante;
    char const* error;  // null: start-up succeeds
  };
  Caso const casos[] = {
      {"noversion", "Error: QuorvHAL version (OLD - NO VERSION) is not the expected version (POCKETPC2003_7)"},
      {"nobacklight", "Error: missing functions in QuorvHAL: HAL_SetBackight HAL_PowerReboot "},
      {"initzero", "Error initializing QuorvHAL modules"},
      {"noaccel", nullptr},
      {"palvetro", nullptr},
  };
  for (Caso const& c : casos) {
    fs::copy_file(std::string(QUORV_TEST_PLUGINS_DIR) + "/QuorvHAL_Test_" + c.variante + ".so",
                  fs::path(quorv_test::TempDir()) / "QuorvHAL.so", fs::copy_options::overwrite_existing);
    {
      TQuorvGPSEngineInterface motor;
      DString error;
      bool ok = quorv_test::Start_Engine(motor, ventana_, error);
      EXPECT_EQ(ok, c.error == nullptr) << c.variante << ": " << error.c_str();
      if (c.error != nullptr) {
        EXPECT_STREQ(error.c_str(), c.error);
        EXPECT_EQ(motor.visor, nullptr) << c.variante;
      }
      motor.Close(true);
    }
    quorv_test::Lay_Program_Folder();
  }
}

struct Cajas {
  int llamadas = 0;
  std::string titulo;
  uint32_t estilo = 0;
};

int Gancho(void* u, std::string const&, std::string const& caption, uint32_t style) {
  auto* c = static_cast<Cajas*>(u);
  ++c->llamadas;
  c->titulo = caption;
  c->estilo = style;
  return 1;
}

// A plug-in that fails to load is shown in one box and start-up goes on.
TEST_F(EngineStartUp, FailingPlugInIsShownOnce) {
  fs::path roto = fs::path(quorv_test::TempDir()) / "QuorvPlugIn_Test_initzero.so";
  fs::copy_file(std::string(QUORV_TEST_PLUGINS_DIR) + "/QuorvPlugIn_Test_initzero.so", roto,
                fs::copy_options::overwrite_existing);
  Cajas cajas;
  plat::Set_Message_Box_Hook(Gancho, &cajas);
  {
    TQuorvGPSEngineInterface motor;
    DString error;
    EXPECT_TRUE(quorv_test::Start_Engine(motor, ventana_, error)) << error.c_str();
    motor.Close(true);
  }
  plat::Set_Message_Box_Hook(nullptr, nullptr);
  fs::remove(roto);
  EXPECT_EQ(cajas.llamadas, 1);
  EXPECT_EQ(cajas.estilo, 16u);
  EXPECT_EQ(cajas.titulo, std::string(TIdiomaDefGPS::Texto('E', 1).c_str()));
}

}  // namespace

namespace {

// "Precision_Display" goes back to 0 once per process; "HardwareOSupdate" is false after every start.
// Both server names come from the live-tracking host, and the port list is read again from the file.
TEST(EnginePhase0, ServerNamesAndPortsFromTheSettings) {
  TConfig& config = TConfig::Global();
  config.GPRS_Server_Host = "tracking.example.org:2020";
  config.WritePrivateProfileString2("Com", "total_puertos", "2");
  config.WritePrivateProfileString2("Com", "config1", "1,3,0,4800,-2,-2,0,0.000000,SiRF,1,-1");
  bool const primero = !config.Defaults_Applied;
  {
    TQuorvGPSEngineInterface motor;
    motor.Inicializa0();
  }
  EXPECT_TRUE(config.Defaults_Applied);
  if (primero) {
    // The process's first start fills them; a later one in the same process keeps what it found.
    EXPECT_STREQ(config.Server_Name_Tracking.c_str(), "tracking.example.org:2020");
    EXPECT_STREQ(config.Server_Name_Packets.c_str(), "tracking.example.org:2020");
    EXPECT_EQ(std::string(config.Puertos.Get_Port(1).Protocol_Name.c_str()), "SiRF");
  }
  config.GPRS_Server_Host = "";
}

TEST(EnginePhase0, DefaultsOncePerProcessAndHardwareUpdateEveryStart) {
  TConfig& config = TConfig::Global();
  config.Precision_Display = 2;
  config.HardwareOSupdate = true;
  {
    TQuorvGPSEngineInterface motor;
    motor.Inicializa0();
  }
  DString valor;
  config.GetPrivateProfileString2(valor, "General", "HardwareOSupdate");
  EXPECT_STREQ(valor.c_str(), "0");
  // Whether this start was the process's first depends on the tests run before; the next one is not.
  // A second facade in the same process keeps what was set in between.
  config.Precision_Display = 2;
  config.HardwareOSupdate = true;
  {
    TQuorvGPSEngineInterface motor;
    motor.Inicializa0();
  }
  config.GetPrivateProfileString2(valor, "Coordenadas", "Precision_Display");
  EXPECT_STREQ(valor.c_str(), "2");
  config.GetPrivateProfileString2(valor, "General", "HardwareOSupdate");
  EXPECT_STREQ(valor.c_str(), "0");
}

}  // namespace
