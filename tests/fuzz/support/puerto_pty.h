#pragma once

// The engine's COM1 on the slave end of a new pseudo-terminal pair, for the targets that feed a
// protocol through a real serial port: the input goes into the master end, which never blocks.

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/gps/puerto_com.h"
#include "platform/serial_port.h"

namespace fuzz_support {

// Aborts when the pair cannot be made or the port does not open: a target without its port tests
// nothing.
inline TPuertoCom* Puerto_Pty_COM1(int32_t velocidad, int& maestro) {
  int esclavo = -1;
  if (openpty(&maestro, &esclavo, nullptr, nullptr, nullptr) != 0) {
    std::perror("openpty");
    std::abort();
  }
  termios t;
  for (int fd : {maestro, esclavo}) {
    if (tcgetattr(fd, &t) == 0) {
      cfmakeraw(&t);
      tcsetattr(fd, TCSANOW, &t);
    }
  }
  fcntl(maestro, F_SETFL, fcntl(maestro, F_GETFL) | O_NONBLOCK);
  std::string carpeta = plat::SerialPortsFolder();
  std::filesystem::create_directories(carpeta);
  std::filesystem::create_symlink(ttyname(esclavo), carpeta + "/COM1");
  auto* port = new TPuertoCom;
  port->Set_Char_Timeout(1);
  if (!port->Connect(0, velocidad, true)) std::abort();
  // The engine has its own descriptor now.
  close(esclavo);
  return port;
}

}  // namespace fuzz_support
