// A second start of the program hands its command line to the one that runs. The first process is
// this test: a started engine listening on the program interface, its window published under a class,
// and a message loop that hands every 17698 to the viewer as the application's window procedure does
// and keeps the reload messages. The second process is this test program again, started for the one
// test `CmdLineSecondStart.Run`, which calls the hand-over as the program entry does and writes what it
// saw (its answer, its boxes, its engine log) for the first to read.

#include <SDL.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fcntl.h>
#include <poll.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/code_pages.h"
#include "engine/facade/cmd_line.h"
#include "platform/api_socket.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/window_class.h"
#include "platform/window_events.h"
#include "tests/facade/arranque_motor.h"
#include "tests/support/test_env.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr char kSalida[] = "QUORV_SECOND_START_OUT";
constexpr char kLinea[] = "QUORV_SECOND_START_LINE";
constexpr char kClase[] = "QUORV_SECOND_START_CLASS";
constexpr char kPrograma[] = "QUORV_SECOND_START_PROGRAM";
constexpr char kTrabajo[] = "QUORV_SECOND_START_DIR";
// The test loop's own message: the second process has ended.
constexpr uint32_t kTerminado = 0x8000 + 731;

std::string Hex(std::string const& bytes) {
  static char const kDigitos[] = "0123456789abcdef";
  std::string h;
  for (unsigned char c : bytes) {
    h += kDigitos[c >> 4];
    h += kDigitos[c & 15];
  }
  return h;
}

std::string DeHex(std::string const& h) {
  std::string r;
  for (size_t i = 0; i + 1 < h.size(); i += 2) r += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
  return r;
}

std::u16string Ancho(std::string const& utf8) {
  TCodePages const& p = TCodePages::Global();
  int const n = p.To_Wide(TCodePages::kUtf8, utf8.c_str(), static_cast<int>(utf8.size()), nullptr, 0);
  std::u16string r(static_cast<size_t>(n) + 1, u'\0');
  p.To_Wide(TCodePages::kUtf8, utf8.c_str(), static_cast<int>(utf8.size()), r.data(), n + 1);
  r.resize(static_cast<size_t>(n));
  return r;
}

std::string Log_Bajo(fs::path const& carpeta) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(carpeta, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->path().filename() == "quorvgps_log.txt") return quorv_test::ReadFileBytes(it->path().string());
  }
  return {};
}

struct Cajas {
  std::vector<std::string> textos;
};

int Registra_Caja(void* u, std::string const& texto, std::string const&, uint32_t) {
  static_cast<Cajas*>(u)->textos.push_back(texto);
  return plat::kIDOK;
}

// The second start: the program entry's first step, in a process of its own.
TEST(CmdLineSecondStart, Run) {
  char const* salida = std::getenv(kSalida);
  if (salida == nullptr) GTEST_SKIP() << "runs only as the second process of the hand-over tests";
  std::string const programa = std::getenv(kPrograma);
  setenv("QUORV_PROGRAM_DIR", programa.c_str(), 1);
  ASSERT_EQ(chdir(std::getenv(kTrabajo)), 0);
  Cajas cajas;
  plat::Set_Message_Box_Hook(&Registra_Caja, &cajas);
  std::u16string const linea = Ancho(DeHex(std::getenv(kLinea)));
  bool const respuesta = Ejecuta_CmdLine(linea.c_str(), std::getenv(kClase));
  plat::Set_Message_Box_Hook(nullptr, nullptr);
  std::ofstream f(salida, std::ios::binary);
  f << (respuesta ? 1 : 0) << "\n" << cajas.textos.size() << "\n";
  for (std::string const& t : cajas.textos) f << Hex(t) << "\n";
  f << Hex(Log_Bajo(programa) + Log_Bajo(quorv_test::TempDir())) << "\n";
}

struct Segundo {
  bool termino = false;
  bool respuesta = false;
  std::vector<std::string> cajas;
  std::string log;
  // What reached the first process meanwhile.
  std::vector<uint32_t> mensajes;
  int peticiones = 0;
  int elevaciones = 0;
};

int Cuenta_Elevacion(void* u, SDL_Event* e);

class HandOver : public quorv_test::MotorConVentana {
 protected:
  void SetUp() override {
    quorv_test::MotorConVentana::SetUp();
    // The second process finds the running one in this runtime folder.
    char plantilla[] = "/tmp/quorv-handover-XXXXXX";
    ASSERT_NE(mkdtemp(plantilla), nullptr);
    runtime_ = plantilla;
    char const* antes = std::getenv("XDG_RUNTIME_DIR");
    if (antes != nullptr) xdg_antes_ = antes;
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    DString error;
    ASSERT_TRUE(quorv_test::Start_Engine(motor_, ventana_, error)) << error.c_str();
    ASSERT_NE(motor_.visor, nullptr);
    ASSERT_TRUE(motor_.visor->API_Listen(&error)) << error.c_str();
    escuchando_ = true;
    clase_ = "QuorvHandOver" + std::to_string(getpid());
    std::string motivo;
    ASSERT_TRUE(publicada_.Publish(clase_.c_str(), ventana_, motivo)) << motivo;
    SDL_AddEventWatch(&Cuenta_Elevacion, this);
    // A name the running engine cannot open is told in its box: kept, not shown.
    plat::Set_Message_Box_Hook(&Registra_Caja, &cajas_motor_);
    // A program folder with the hand-over library and one without.
    con_ = quorv_test::NewTempSubdir("con_biblioteca");
    fs::copy_file(fs::path(QUORV_BIN_DIR) / kHandOverLibrary, fs::path(con_) / kHandOverLibrary);
    sin_ = quorv_test::NewTempSubdir("sin_biblioteca");
    trabajo_ = quorv_test::NewTempSubdir("trabajo");
  }
  void TearDown() override {
    SDL_DelEventWatch(&Cuenta_Elevacion, this);
    plat::Set_Message_Box_Hook(nullptr, nullptr);
    if (escuchando_) motor_.visor->API_Stop_Listening();
    motor_.Close(true);
    if (xdg_antes_.empty()) {
      unsetenv("XDG_RUNTIME_DIR");
    } else {
      setenv("XDG_RUNTIME_DIR", xdg_antes_.c_str(), 1);
    }
    if (!runtime_.empty()) fs::remove_all(runtime_);
    quorv_test::MotorConVentana::TearDown();
  }

  // Runs the second start with the line, against the class, from the program folder and working
  // folder given, while this thread plays the running application's message loop.
  Segundo Arranca(std::string const& linea, std::string const& clase, std::string const& programa,
                  std::string const& trabajo) {
    Segundo r;
    std::string const salida = quorv_test::TempDir() + "/segundo.txt";
    std::remove(salida.c_str());
    std::vector<std::string> entorno;
    for (char** e = environ; *e != nullptr; ++e) entorno.emplace_back(*e);
    entorno.push_back(std::string(kSalida) + "=" + salida);
    entorno.push_back(std::string(kLinea) + "=" + Hex(linea));
    entorno.push_back(std::string(kClase) + "=" + clase);
    entorno.push_back(std::string(kPrograma) + "=" + programa);
    entorno.push_back(std::string(kTrabajo) + "=" + trabajo);
    std::vector<char*> envp;
    for (std::string& s : entorno) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string programa_test = fs::read_symlink("/proc/self/exe").string();
    std::string filtro = "--gtest_filter=CmdLineSecondStart.Run";
    std::vector<char*> argv = {programa_test.data(), filtro.data(), nullptr};
    // The second process's own output stays out of this one's.
    std::string const salida_hijo = quorv_test::TempDir() + "/segundo.out";
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_addopen(&acciones, 1, salida_hijo.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&acciones, 1, 2);
    pid_t hijo = -1;
    int const e = posix_spawn(&hijo, programa_test.c_str(), &acciones, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&acciones);
    EXPECT_EQ(e, 0);
    if (e != 0) return r;
    int const elevaciones_antes = elevaciones_.load();
    HWND const ventana = ventana_;
    int estado = -1;
    std::thread espera([&estado, hijo, ventana] {
      waitpid(hijo, &estado, 0);
      plat::PostMessageW(ventana, kTerminado, 0, 0);
    });
    MSG m{};
    while (plat::GetMessageW(&m, ventana_, 0, 0)) {
      if (m.message == kTerminado) break;
      if (m.message == plat::kApiWindowMessage) {
        ++r.peticiones;
        motor_.visor->Ejec_QuorvGPS_API(m.wParam, m.lParam);
      } else if (m.message == plat::kReloadMenuMessage || m.message == plat::kReloadKeysMessage) {
        r.mensajes.push_back(m.message);
      }
    }
    espera.join();
    r.elevaciones = elevaciones_.load() - elevaciones_antes;
    r.termino = WIFEXITED(estado) && WEXITSTATUS(estado) == 0;
    EXPECT_TRUE(r.termino) << quorv_test::ReadFileBytes(salida_hijo);
    std::istringstream in(quorv_test::ReadFileBytes(salida));
    int respuesta = -1;
    size_t n = 0;
    in >> respuesta >> n;
    EXPECT_NE(respuesta, -1) << quorv_test::ReadFileBytes(salida_hijo);
    r.respuesta = respuesta == 1;
    for (size_t i = 0; i < n; ++i) {
      std::string h;
      in >> h;
      r.cajas.push_back(DeHex(h));
    }
    std::string h;
    in >> h;
    r.log = DeHex(h);
    return r;
  }

  // The names of the tracks the running engine's document holds.
  std::vector<std::string> Tracks() {
    std::vector<std::string> v;
    TDatos_QuorvGPS& d = *motor_.datos;
    for (int32_t i = d.tracks.hijos.Base(); i < d.tracks.hijos.Base() + d.tracks.Count(); ++i) {
      v.emplace_back(d.tracks.hijos[i].nom.c_str());
    }
    return v;
  }
  bool Hay_Track(std::string const& raiz) {
    for (std::string const& t : Tracks()) {
      if (t.rfind(raiz, 0) == 0) return true;
    }
    return false;
  }
  std::string Gpx(std::string const& carpeta, std::string const& nombre) {
    std::string const ruta = carpeta + "/" + nombre;
    EXPECT_TRUE(quorv_test::WriteFileBytes(
        ruta,
        "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
        "<trk><trkseg>"
        "<trkpt lat=\"42.5\" lon=\"1.5\"><ele>1000</ele><time>2024-01-01T10:00:00Z</time></trkpt>"
        "<trkpt lat=\"42.501\" lon=\"1.501\"><ele>1010</ele><time>2024-01-01T10:00:10Z</time></trkpt>"
        "</trkseg></trk>\n</gpx>\n"));
    return ruta;
  }

 public:
  HWND Ventana() const { return ventana_; }
  std::atomic<int> elevaciones_{0};

 protected:
  TQuorvGPSEngineInterface motor_;
  plat::WindowClass publicada_;
  bool escuchando_ = false;
  std::string clase_;
  std::string runtime_;
  std::string xdg_antes_;
  std::string con_;
  std::string sin_;
  std::string trabajo_;
  Cajas cajas_motor_;
};

// The window service's raise request for the test's window, seen as it is queued (the offscreen
// driver has no stacking order to look at).
int Cuenta_Elevacion(void* u, SDL_Event* e) {
  auto* t = static_cast<HandOver*>(u);
  if (e->type >= SDL_USEREVENT && e->type < SDL_LASTEVENT && e->user.code == -1 && e->user.data1 == t->Ventana()) {
    ++t->elevaciones_;
  }
  return 1;
}

// Without a window of the class nothing is sent, whatever the line, and the caller starts normally.
TEST_F(HandOver, NoWindowOfTheClassSendsNothing) {
  std::string const gpx = Gpx(trabajo_, "nadie.gpx");
  for (std::string const linea : {"/reloadmenu", "/reloadkey", "", gpx.c_str(), "nadie.gpx"}) {
    SCOPED_TRACE(linea);
    Segundo const s = Arranca(linea, clase_ + "Other", con_, trabajo_);
    EXPECT_TRUE(s.respuesta);
    EXPECT_TRUE(s.mensajes.empty());
    EXPECT_EQ(s.peticiones, 0);
    EXPECT_EQ(s.elevaciones, 0);
    EXPECT_TRUE(s.cajas.empty());
  }
  EXPECT_FALSE(Hay_Track("nadie"));
}

// With the window published: the switches become its reload messages (the exact words only), the rest
// goes to the running engine as a file, relative names against the second start's working folder, an
// empty line hands nothing; the window comes to the front and the second start ends.
TEST_F(HandOver, TheLineReachesTheRunningEngine) {
  std::string const absoluto = Gpx(trabajo_, "absoluto.gpx");
  Gpx(trabajo_, "relativo.gpx");
  struct Caso {
    std::string linea;
    std::vector<uint32_t> mensajes;
    int peticiones;
  };
  std::vector<Caso> const casos = {
      {"/reloadmenu", {6050}, 0},
      {"/reloadkey", {6051}, 0},
      {"/compileskins", {}, 0},
      {"", {}, 0},
      // Not the switch: a file name, which the running engine is asked to open.
      {"/RELOADMENU", {}, 1},
      {"/reloadmenu ", {}, 1},
      {absoluto, {}, 1},
      {"relativo.gpx", {}, 1},
  };
  for (Caso const& k : casos) {
    SCOPED_TRACE(k.linea);
    Segundo const s = Arranca(k.linea, clase_, con_, trabajo_);
    EXPECT_FALSE(s.respuesta);
    EXPECT_EQ(s.mensajes, k.mensajes);
    EXPECT_EQ(s.peticiones, k.peticiones);
    EXPECT_EQ(s.elevaciones, 1);
    // The running engine answered every request it was handed.
    EXPECT_TRUE(s.cajas.empty());
  }
  EXPECT_TRUE(Hay_Track("absoluto"));
  // The running engine's working folder holds no such file: only the absolute name found it.
  EXPECT_FALSE(fs::exists(fs::current_path() / "relativo.gpx"));
  EXPECT_TRUE(Hay_Track("relativo"));
}

// Without the hand-over library the file is not lost silently: the second start logs why and says so
// in one box naming the file; it still ends, and the running window still comes to the front.
TEST_F(HandOver, AMissingLibraryIsReportedNamingTheFile) {
  std::string const gpx = Gpx(trabajo_, "perdido.gpx");
  Segundo const s = Arranca(gpx, clase_, sin_, trabajo_);
  EXPECT_FALSE(s.respuesta);
  EXPECT_EQ(s.peticiones, 0);
  EXPECT_EQ(s.elevaciones, 1);
  ASSERT_EQ(s.cajas.size(), 1u);
  EXPECT_NE(s.cajas[0].find("could not be handed to the running program"), std::string::npos) << s.cajas[0];
  EXPECT_NE(s.cajas[0].find(gpx), std::string::npos) << s.cajas[0];
  EXPECT_NE(s.log.find("Command line not handed over (the hand-over library QuorvPORT.so"), std::string::npos)
      << s.log;
  EXPECT_NE(s.log.find(gpx), std::string::npos) << s.log;
  EXPECT_FALSE(Hay_Track("perdido"));
  // A name the running engine cannot be asked for (longer than its request line) is reported the same.
  std::string const largo = trabajo_ + "/" + std::string(200, 'x') + ".gpx";
  Segundo const l = Arranca(largo, clase_, con_, trabajo_);
  EXPECT_FALSE(l.respuesta);
  EXPECT_EQ(l.peticiones, 0);
  ASSERT_EQ(l.cajas.size(), 1u);
  EXPECT_NE(l.log.find("the running program did not take the file"), std::string::npos) << l.log;
}

// A socket under the class's name whose listener runs as another user is no window of this user's:
// the second start starts normally and sends it nothing.
TEST_F(HandOver, AListenerOfAnotherUserIsNotUsed) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to run a listener as another user";
  // Made by the other user in a folder it may write, then moved to the class's name in ours.
  std::string const ajena = quorv_test::NewTempSubdir("ajena");
  ASSERT_EQ(chmod(quorv_test::TempDir().c_str(), 0755), 0);
  ASSERT_EQ(chmod(ajena.c_str(), 0777), 0);
  std::string const sitio = ajena + "/l.sock";
  std::string const clase = clase_ + "Ajena";
  std::string const destino = runtime_ + "/window-" + clase + ".sock";
  int listo[2];
  int informe[2];
  int parar[2];
  ASSERT_EQ(pipe(listo), 0);
  ASSERT_EQ(pipe(informe), 0);
  ASSERT_EQ(pipe(parar), 0);
  pid_t const otro = fork();
  ASSERT_GE(otro, 0);
  if (otro == 0) {
    close(listo[0]);
    close(informe[0]);
    close(parar[1]);
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
    int const s = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", sitio.c_str());
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(s, 4) != 0) _exit(11);
    char const b = 1;
    if (write(listo[1], &b, 1) != 1) _exit(12);
    // Counts every byte any connection brings until the test writes to the report pipe.
    int32_t bytes = 0;
    for (;;) {
      pollfd f[2] = {{s, POLLIN, 0}, {parar[0], POLLIN, 0}};
      if (poll(f, 2, -1) < 0) continue;
      if (f[1].revents != 0) break;
      int const c = accept(s, nullptr, nullptr);
      if (c < 0) continue;
      char buf[64];
      timeval t{2, 0};
      setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
      ssize_t const n = recv(c, buf, sizeof buf, 0);
      if (n > 0) bytes += static_cast<int32_t>(n);
      close(c);
    }
    ssize_t const w = write(informe[1], &bytes, sizeof bytes);
    _exit(w == sizeof bytes ? 0 : 13);
  }
  close(listo[1]);
  close(informe[1]);
  close(parar[0]);
  char b = 0;
  ASSERT_EQ(read(listo[0], &b, 1), 1);
  ASSERT_EQ(rename(sitio.c_str(), destino.c_str()), 0);
  EXPECT_FALSE(plat::FindWindowClass(clase.c_str()));
  std::string const gpx = Gpx(trabajo_, "ajeno.gpx");
  for (std::string const linea : {"/reloadmenu", gpx.c_str()}) {
    SCOPED_TRACE(linea);
    Segundo const s = Arranca(linea, clase, con_, trabajo_);
    EXPECT_TRUE(s.respuesta);
    EXPECT_EQ(s.peticiones, 0);
    EXPECT_TRUE(s.cajas.empty());
  }
  // The listener saw connections (the lookups') but never a byte.
  char const fin = 1;
  ASSERT_EQ(write(parar[1], &fin, 1), 1);
  close(parar[1]);
  int32_t bytes = -1;
  ASSERT_EQ(read(informe[0], &bytes, sizeof bytes), static_cast<ssize_t>(sizeof bytes));
  EXPECT_EQ(bytes, 0);
  int estado = -1;
  EXPECT_EQ(waitpid(otro, &estado, 0), otro);
  EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
  close(listo[0]);
  close(informe[0]);
  EXPECT_FALSE(Hay_Track("ajeno"));
  ASSERT_EQ(chmod(quorv_test::TempDir().c_str(), 0700), 0);
}

}  // namespace

namespace {

// An engine started on its window takes other programs' requests with nothing more said: a client
// on the socket in the runtime folder gets its answer, and after the engine's close the socket is
// gone.
class InterfazMotorArrancado : public quorv_test::MotorConVentana {
 protected:
  void TearDown() override {
    if (motor_ != nullptr) motor_->Close(true);
    motor_.reset();
    quorv_test::MotorConVentana::TearDown();
  }
  std::unique_ptr<TQuorvGPSEngineInterface> motor_ = std::make_unique<TQuorvGPSEngineInterface>();
};

TEST_F(InterfazMotorArrancado, AnswersAClientOnItsSocket) {
  ASSERT_TRUE(quorv_test::HavePeer("/usr/bin/python3"));
  DString error;
  ASSERT_TRUE(quorv_test::Start_Engine(*motor_, ventana_, error)) << error.c_str();
  ASSERT_NE(motor_->visor, nullptr);
  std::string const socket = plat::SystemName(plat::RuntimeFolder().c_str()) + "/" + plat::kApiSocketName;
  struct stat st;
  ASSERT_EQ(lstat(socket.c_str(), &st), 0) << socket;
  EXPECT_TRUE(S_ISSOCK(st.st_mode));

  std::string const salida = quorv_test::TempDir() + "/api_arrancado.bin";
  std::remove(salida.c_str());
  std::string const orden = "/usr/bin/python3 '" QUORV_SOURCE_DIR "/tests/support/api_client.py' '" + socket +
                            "' 15 3 '" + Hex("F|0") + "' '" + salida + "'";
  HWND const ventana = ventana_;
  int estado = -1;
  std::thread cliente([&estado, &orden, ventana] {
    estado = quorv_test::RunCommand(orden);
    plat::PostMessageW(ventana, kTerminado, 0, 0);
  });
  int peticiones = 0;
  MSG m{};
  while (plat::GetMessageW(&m, ventana_, 0, 0)) {
    if (m.message == kTerminado) break;
    if (m.message == plat::kApiWindowMessage) {
      ++peticiones;
      motor_->visor->Ejec_QuorvGPS_API(m.wParam, m.lParam);
    }
  }
  cliente.join();
  EXPECT_EQ(estado, 0);
  EXPECT_EQ(peticiones, 1);
  EXPECT_EQ(quorv_test::ReadFileBytes(salida), "G|hello world!");

  motor_->Close(true);
  motor_.reset();
  EXPECT_NE(lstat(socket.c_str(), &st), 0) << "the socket outlived the engine";
}

}  // namespace
