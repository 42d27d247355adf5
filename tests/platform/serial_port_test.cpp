/*
 * Checks how a COM name becomes a device path and how a port behaves from open to hang-up. No
 * hardware is needed: a pseudo-terminal gives a master end that the test writes and reads
 * directly, while the port under test opens the slave end. The last test takes one open port
 * through its steps in order, so bytes left over by one step would show up in the next.
 */
#include "platform/serial_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>

#include "platform/tick_count.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

// A pseudo-terminal made here: the master stands for the receiver, the slave's path is the device.
struct Pty {
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    // The slave can be opened only after grantpt and unlockpt. Its name is copied at once, since
    // ptsname may return a shared buffer, and stays empty if a step failed.
    if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) slave = ptsname(master);
    termios t;
    if (master >= 0 && tcgetattr(master, &t) == 0) {
      cfmakeraw(&t);
      tcsetattr(master, TCSANOW, &t);
    }
  }
  ~Pty() { Cierra(); }
  void Cierra() {
    if (master >= 0) close(master);
    // Marks the master as closed, so the destructor does nothing after a test has hung up by hand.
    master = -1;
  }
  int master = -1;
  std::string slave;
};

TEST(SerialDeviceOfName, EntriesFirstThenTheFixedTable) {
  std::string puertos = plat::SerialPortsFolder();
  EXPECT_EQ(puertos, quorv_test::TempDir() + "/ports");
  // Left-over entries would win over the table that the first loop checks.
  fs::remove_all(puertos);
  struct Caso {
    char const* nombre;
    bool hay;
    char const* dispositivo;
  };
  // The colon is optional, COM0 comes after COM9 in the device order, and lower case or trailing
  // letters are refused. The long number does not fit in 32 bits and must fail, not wrap round to
  // a valid port.
  Caso const fijos[] = {
      {"COM1:", true, "/dev/ttyS0"},   {"COM4", true, "/dev/ttyS3"},     {"COM5:", true, "/dev/ttyUSB0"},
      {"COM6:", true, "/dev/ttyUSB1"}, {"COM7:", true, "/dev/ttyACM0"},  {"COM8:", true, "/dev/ttyACM1"},
      {"COM9:", true, "/dev/rfcomm0"}, {"COM0:", true, "/dev/rfcomm1"},  {"COM10:", false, ""},
      {"COM", false, ""},              {"COM1x", false, ""},             {"com1:", false, ""},
      {"COM99999999999:", false, ""},  {"", false, ""},
  };
  for (Caso const& c : fijos) {
    std::string dispositivo;
    std::string detalle;
    EXPECT_EQ(plat::SerialDeviceOfName(c.nombre, &dispositivo, &detalle), c.hay) << c.nombre;
    if (c.hay) {
      EXPECT_EQ(dispositivo, c.dispositivo) << c.nombre;
    } else {
      EXPECT_NE(detalle.find(" is missing"), std::string::npos) << detalle;
    }
  }
  // An entry, even one whose device is gone, wins over the table; COM10 gets a device that way.
  fs::create_directories(puertos);
  // A link to nothing: a check that followed the link would miss it and fall back to /dev/ttyS0.
  fs::create_symlink("/nonexistent/tty", puertos + "/COM1");
  fs::create_symlink("/dev/null", puertos + "/COM10");
  std::string dispositivo;
  ASSERT_TRUE(plat::SerialDeviceOfName("COM1:", &dispositivo, nullptr));
  EXPECT_EQ(dispositivo, puertos + "/COM1");
  ASSERT_TRUE(plat::SerialDeviceOfName("COM10:", &dispositivo, nullptr));
  EXPECT_EQ(dispositivo, puertos + "/COM10");
  EXPECT_EQ(plat::SerialDeviceDescription("COM1:"), "");
}

TEST(SerialPort, OpenRefusesWhatIsNotATerminalOrIsHeld) {
  plat::SerialPort p;
  int error = 0;
  std::string fichero = quorv_test::TempDir() + "/plain.txt";
  ASSERT_TRUE(quorv_test::WriteFileBytes(fichero, "x"));
  EXPECT_FALSE(p.Open(fichero.c_str(), &error));
  EXPECT_EQ(error, ENOTTY);
  EXPECT_FALSE(p.Open("/dev/null", &error));
  EXPECT_EQ(error, ENOTTY);
  EXPECT_FALSE(p.Open((quorv_test::TempDir() + "/missing").c_str(), &error));
  EXPECT_EQ(error, ENOENT);
  EXPECT_FALSE(p.IsOpen());

  Pty pty;
  ASSERT_FALSE(pty.slave.empty());
  ASSERT_TRUE(p.Open(pty.slave.c_str(), &error));
  plat::SerialPort segundo;
  EXPECT_FALSE(segundo.Open(pty.slave.c_str(), &error));
  // A second open may be stopped by a file lock, which gives EWOULDBLOCK, or by the terminal's
  // exclusive mode, which gives EBUSY.
  EXPECT_TRUE(error == EWOULDBLOCK || error == EBUSY) << error;
  p.Close();
  EXPECT_TRUE(segundo.Open(pty.slave.c_str(), &error));
}

TEST(SerialPort, ConfigureReadWriteAndHangUp) {
  Pty pty;
  plat::SerialPort p;
  int error = 0;
  ASSERT_TRUE(p.Open(pty.slave.c_str(), &error));
  EXPECT_FALSE(p.Configure(14400, &error));
  EXPECT_EQ(error, EINVAL);
  EXPECT_FALSE(plat::SerialSpeedSupported(14400));
  for (int32_t v : {4800, 9600, 19200, 38400, 57600, 115200}) {
    EXPECT_TRUE(plat::SerialSpeedSupported(v));
    EXPECT_TRUE(p.Configure(v, &error)) << v;
  }
  termios t;
  ASSERT_EQ(tcgetattr(p.Fd(), &t), 0);
  // These flags would swallow or change data: XON and XOFF are the bytes 11 and 13 hexadecimal,
  // and ICRNL turns 0D into 0A.
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  EXPECT_EQ(t.c_cflag & (CRTSCTS | PARENB | CSTOPB), 0u);

  char b[16];
  // A total of 0 takes only what is there.
  uint64_t t0 = plat::TickCount64();
  EXPECT_EQ(p.Read(b, sizeof(b), 0, 50, &error), 0);
  EXPECT_LT(plat::TickCount64() - t0, 100u);
  ASSERT_EQ(write(pty.master, "abc", 3), 3);
  EXPECT_EQ(p.Read(b, sizeof(b), 500, 50, &error), 3);
  EXPECT_EQ(std::string(b, 3), "abc");
  // The count ends the read before the interval.
  ASSERT_EQ(write(pty.master, "0123456789", 10), 10);
  EXPECT_EQ(p.Read(b, 4, 500, 1000, &error), 4);
  EXPECT_TRUE(p.FlushInput(&error));
  // Four of the ten bytes were read; the flush has to discard 456789, or they would be returned
  // here.
  EXPECT_EQ(p.Read(b, sizeof(b), 100, 50, &error), 0);

  ASSERT_TRUE(p.Write("xyz", 3, 1000, &error));
  char m[8] = {};
  for (int i = 0; i < 100 && read(pty.master, m, sizeof(m)) != 3; ++i) usleep(10000);
  EXPECT_EQ(std::string(m, 3), "xyz");
  EXPECT_TRUE(p.Check(&error));

  // The receiver goes: the read fails with EIO, and so does the device check.
  pty.Cierra();
  EXPECT_EQ(p.Read(b, sizeof(b), 500, 50, &error), -1);
  EXPECT_EQ(error, EIO);
  EXPECT_FALSE(p.Check(&error));
  p.Close();
  EXPECT_FALSE(p.IsOpen());
  // A closed port gives EBADF, which a caller can tell from the EIO of a lost device.
  EXPECT_EQ(p.Read(b, sizeof(b), 0, 0, &error), -1);
  EXPECT_EQ(error, EBADF);
}

}  // namespace
