#include "platform/credential_store.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_env.h"

namespace {

std::string const kHijo = std::string(QUORV_BIN_DIR) + "/credential_child";

class CredentialStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { std::remove(plat::CredentialFile().c_str()); }
  void TearDown() override { std::remove(plat::CredentialFile().c_str()); }
};

// The test processes keep no session bus, so the file holds the secrets: only the user may read it,
// and a file others may read is refused.
TEST_F(CredentialStoreTest, WithoutASessionBusTheFileIsUsed) {
  std::string nota;
  EXPECT_EQ(plat::CredentialStoreInUse(nota), plat::CredentialStoreKind::kFile);
  EXPECT_NE(nota.find("no session bus"), std::string::npos) << nota;
  EXPECT_EQ(plat::CredentialFile(), quorv_test::TempDir() + "/credentials");

  std::string motivo, valor;
  bool existe = true;
  ASSERT_TRUE(plat::LoadCredential("QuorvGPS/GPRS/GPRS_User_Password", valor, existe, motivo)) << motivo;
  EXPECT_FALSE(existe);
  ASSERT_TRUE(plat::StoreCredential("QuorvGPS/GPRS/GPRS_User_Password", "s3cret login", motivo)) << motivo;
  struct stat st;
  ASSERT_EQ(stat(plat::CredentialFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_TRUE(plat::LoadCredential("QuorvGPS/GPRS/GPRS_User_Password", valor, existe, motivo)) << motivo;
  EXPECT_TRUE(existe);
  EXPECT_EQ(valor, "s3cret login");

  ASSERT_EQ(chmod(plat::CredentialFile().c_str(), 0640), 0);
  EXPECT_FALSE(plat::LoadCredential("QuorvGPS/GPRS/GPRS_User_Password", valor, existe, motivo));
  EXPECT_EQ(valor, "");
  EXPECT_NE(motivo.find("refused"), std::string::npos) << motivo;
  ASSERT_EQ(chmod(plat::CredentialFile().c_str(), 0600), 0);

  ASSERT_TRUE(plat::StoreCredential("QuorvGPS/GPRS/GPRS_User_Password", "", motivo)) << motivo;
  ASSERT_TRUE(plat::LoadCredential("QuorvGPS/GPRS/GPRS_User_Password", valor, existe, motivo)) << motivo;
  EXPECT_FALSE(existe);
}

// Under a session bus of its own with GNOME Keyring as the Secret Service, what the store writes is
// what libsecret's own secret-tool finds by the attributes, and the other way round. The file is not
// written; a value only it holds (from a run without a bus) is still read, and a copy there of a value
// stored in the Secret Service is removed.
TEST_F(CredentialStoreTest, TheSecretServiceHoldsWhatSecretToolFindsByItsAttributes) {
  ASSERT_TRUE(quorv_test::HavePeer("dbus-run-session"));
  ASSERT_TRUE(quorv_test::HavePeer("gnome-keyring-daemon"));
  ASSERT_TRUE(quorv_test::HavePeer("secret-tool"));
  std::string motivo;
  ASSERT_TRUE(plat::StoreCredential("QuorvGPS/GPRS/GPRS_User_Password", "old one from the file", motivo)) << motivo;
  ASSERT_TRUE(plat::StoreCredential("QuorvGPS/Test/Only_In_The_File", "kept in the file", motivo)) << motivo;
  std::string const dir = quorv_test::NewTempSubdir("keyring");
  // The keyring's files and sockets live in the test folder; the daemon unlocks a new "login"
  // collection with an empty password read from its standard input.
  std::string const sesion =
      "set -e; cd '" + dir + "'; "
      "echo | gnome-keyring-daemon --unlock --components=secrets >/dev/null; "
      "'" + kHijo + "' kind > kind.txt; "
      "printf %s 's3cret login' | '" + kHijo + "' store QuorvGPS/GPRS/GPRS_User_Password; "
      "secret-tool lookup application QuorvGPS key GPRS/GPRS_User_Password > tool.txt; "
      "printf %s 'from the tool' | secret-tool store --label=peer application QuorvGPS key GPRS/Password_Private_Channel; "
      "'" + kHijo + "' lookup QuorvGPS/GPRS/Password_Private_Channel > child.txt; "
      "'" + kHijo + "' lookup QuorvGPS/Test/Only_In_The_File > file_only.txt; "
      "'" + kHijo + "' store QuorvGPS/GPRS/GPRS_User_Password < /dev/null; "
      "if secret-tool lookup application QuorvGPS key GPRS/GPRS_User_Password; then echo kept; else echo gone; fi > cleared.txt";
  std::string const orden = "cd '" + dir + "' && mkdir -m 700 run data && HOME='" + dir + "' XDG_DATA_HOME='" + dir +
                            "/data' XDG_RUNTIME_DIR='" + dir + "/run' dbus-run-session -- sh -c \"" + sesion +
                            "\" 2> session.log";
  int const rc = quorv_test::RunCommand(orden);
  EXPECT_EQ(rc, 0) << quorv_test::ReadFileBytes(dir + "/session.log");
  EXPECT_EQ(quorv_test::ReadFileBytes(dir + "/kind.txt"), "secret-service\n");
  EXPECT_EQ(quorv_test::ReadFileBytes(dir + "/tool.txt"), "s3cret login");
  EXPECT_EQ(quorv_test::ReadFileBytes(dir + "/child.txt"), "from the tool");
  EXPECT_EQ(quorv_test::ReadFileBytes(dir + "/cleared.txt"), "gone\n");
  EXPECT_EQ(quorv_test::ReadFileBytes(dir + "/file_only.txt"), "kept in the file");
  std::string valor;
  bool existe = true;
  ASSERT_TRUE(plat::LoadCredential("QuorvGPS/GPRS/GPRS_User_Password", valor, existe, motivo)) << motivo;
  EXPECT_FALSE(existe) << "the file's old copy outlived the change";
  ASSERT_TRUE(plat::LoadCredential("QuorvGPS/Test/Only_In_The_File", valor, existe, motivo)) << motivo;
  EXPECT_TRUE(existe);
  // "s3cret login" and "from the tool", hex-encoded as the file writes them.
  std::string const fichero = quorv_test::ReadFileBytes(plat::CredentialFile());
  EXPECT_EQ(fichero.find("733363726574206c6f67696e"), std::string::npos);
  EXPECT_EQ(fichero.find("66726f6d2074686520746f6f6c"), std::string::npos);
}

// A session bus where no Secret Service is running nor can be started: the file holds the secrets and
// the store says why.
TEST_F(CredentialStoreTest, ABusWithoutASecretServiceLeavesTheFileInUse) {
  ASSERT_TRUE(quorv_test::HavePeer("dbus-run-session"));
  std::string const dir = quorv_test::NewTempSubdir("bare-bus");
  // A session bus that knows no services to start.
  ASSERT_TRUE(quorv_test::WriteFileBytes(dir + "/bus.conf",
                                         "<busconfig><type>session</type><listen>unix:tmpdir=" + dir +
                                             "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                             "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                             "<allow own=\"*\"/></policy>"
                                             "</busconfig>\n"));
  std::string const orden = "cd '" + dir + "' && dbus-run-session --config-file=bus.conf -- sh -c \"'" + kHijo +
                            "' kind > kind.txt && printf %s 'on a bare bus' | '" + kHijo +
                            "' store A/bare\" 2> session.log";
  ASSERT_EQ(quorv_test::RunCommand(orden), 0) << quorv_test::ReadFileBytes(dir + "/session.log");
  std::string const tipo = quorv_test::ReadFileBytes(dir + "/kind.txt");
  EXPECT_EQ(tipo.rfind("file: no Secret Service answered (", 0), 0u) << tipo;
  std::string valor, motivo;
  bool existe = false;
  ASSERT_TRUE(plat::LoadCredential("A/bare", valor, existe, motivo)) << motivo;
  EXPECT_TRUE(existe);
  EXPECT_EQ(valor, "on a bare bus");
}

// A listening socket at `ruta`; -1 when it cannot be made.
int Escucha(std::string const& ruta) {
  std::remove(ruta.c_str());
  sockaddr_un dir{};
  dir.sun_family = AF_UNIX;
  if (ruta.size() >= sizeof dir.sun_path) return -1;
  ruta.copy(dir.sun_path, ruta.size());
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  if (bind(fd, reinterpret_cast<sockaddr*>(&dir), sizeof dir) != 0 || listen(fd, 8) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// A bus that takes the client's authentication and then never says another word (a hung daemon):
// every connection is accepted, its SASL lines are agreed to up to BEGIN, and it is held open, silent,
// until the listening socket is shut down.
void Bus_Mudo(int escucha, std::vector<int>* abiertas) {
  for (;;) {
    int fd = accept(escucha, nullptr, nullptr);
    if (fd < 0) return;
    abiertas->push_back(fd);
    std::string linea;
    char c;
    while (read(fd, &c, 1) == 1) {
      if (c != '\n') {
        // The client's first byte is a NUL.
        if (c != 0 && c != '\r') linea += c;
        continue;
      }
      auto responde = [fd](char const* t) { return write(fd, t, std::strlen(t)) >= 0; };
      if (linea == "AUTH") {
        responde("REJECTED EXTERNAL\r\n");
      } else if (linea == "AUTH EXTERNAL") {
        responde("DATA\r\n");
      } else if (linea.rfind("AUTH ", 0) == 0 || linea.rfind("DATA", 0) == 0) {
        responde("OK 0123456789abcdef0123456789abcdef\r\n");
      } else if (linea.rfind("NEGOTIATE_UNIX_FD", 0) == 0) {
        responde("AGREE_UNIX_FD\r\n");
      } else if (linea.rfind("BEGIN", 0) == 0) {
        break;
      }
      linea.clear();
    }
  }
}

// A bus that cannot be reached, one that never answers the connection and one that never answers
// after it: each costs a bounded wait, the file holds the secrets then, and the store says why.
TEST_F(CredentialStoreTest, ABusThatDoesNotAnswerFallsBackToTheFile) {
  std::string const silencioso = quorv_test::TempDir() + "/silent-bus";
  std::string const mudo = quorv_test::TempDir() + "/hung-bus";
  // Connections to the silent bus wait in its backlog; nothing ever accepts or answers them.
  int const escucha_silencioso = Escucha(silencioso);
  ASSERT_GE(escucha_silencioso, 0);
  int const escucha_mudo = Escucha(mudo);
  ASSERT_GE(escucha_mudo, 0);
  std::vector<int> abiertas;
  std::thread servidor(Bus_Mudo, escucha_mudo, &abiertas);
  struct Caso {
    std::string bus;
    std::string nota;
  };
  std::string const al_fichero = ": passwords are kept in the user's credential file";
  Caso const casos[] = {
      {"unix:path=" + quorv_test::TempDir() + "/no-such-bus", "file: the session bus does not answer (Could not connect"},
      {"unix:path=" + silencioso, "file: the session bus does not answer in time" + al_fichero},
      {"unix:path=" + mudo, "file: the session bus does not answer in time" + al_fichero},
  };
  std::string const salida = quorv_test::TempDir() + "/kind.txt";
  for (Caso const& c : casos) {
    std::string const entorno = "DBUS_SESSION_BUS_ADDRESS='" + c.bus + "' ";
    EXPECT_EQ(quorv_test::RunCommand(entorno + "'" + kHijo + "' kind > '" + salida + "'"), 0) << c.bus;
    EXPECT_EQ(quorv_test::ReadFileBytes(salida).rfind(c.nota, 0), 0u) << quorv_test::ReadFileBytes(salida);
  }
  EXPECT_EQ(quorv_test::RunCommand("printf %s 'past a hung bus' | DBUS_SESSION_BUS_ADDRESS='unix:path=" + mudo +
                                   "' '" + kHijo + "' store A/b"),
            0);
  shutdown(escucha_mudo, SHUT_RDWR);
  servidor.join();
  for (int fd : abiertas) close(fd);
  close(escucha_mudo);
  close(escucha_silencioso);
  std::string valor, motivo;
  bool existe = false;
  ASSERT_TRUE(plat::LoadCredential("A/b", valor, existe, motivo)) << motivo;
  EXPECT_TRUE(existe);
  EXPECT_EQ(valor, "past a hung bus");
}

}  // namespace
