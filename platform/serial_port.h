#pragma once

// The serial service: one terminal device opened for the engine's exclusive use, raw 8N1 without flow
// control, read and written with time limits on the monotonic clock.
//
// COM names. "COM<n>:" (the ':' optional) is the system's name of a serial port. Its device is the entry
// "COM<n>" of the folder "ports" in the configuration folder (RegistryFolder(): QUORV_CONFIG_DIR in
// tests, else $XDG_CONFIG_HOME/quorv), normally a symbolic link to the device that the user makes.
// Without that entry the fixed table applies:
//   COM1-COM4 /dev/ttyS0-3, COM5-COM6 /dev/ttyUSB0-1, COM7-COM8 /dev/ttyACM0-1,
//   COM9 /dev/rfcomm0, COM0 /dev/rfcomm1.
// Any other name has no device.
//
// Failures answer false (or -1) and give the errno value of the failing call.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/export.h"

namespace plat {

// The folder of the COM entries (Linux form).
PLATFORM_API std::string SerialPortsFolder();

// The device path that opening the COM name uses: the folder's entry when it exists (a dangling link
// included: its open then fails), else the fixed table's device. False, with `detail` naming the entry
// that is missing, for a name outside "COM<digits>" and the table.
PLATFORM_API bool SerialDeviceOfName(const char* com_name, std::string* device, std::string* detail);

// The description of the device a COM name opens: the device's own path (links resolved), followed by
// the USB product text or, when the device is not on USB, the driver's name, in parentheses, as
// /sys/class/tty tells them. Empty when the name has no device or the device does not exist.
PLATFORM_API std::string SerialDeviceDescription(const char* com_name);

// The folder holding "class/tty" for the descriptions: "/sys". Only tests change it, to lay out a tree
// of their own; null or empty goes back to "/sys". Not to be changed while descriptions are made.
PLATFORM_API void SetSerialSysfsRoot(const char* root);

// Whether termios can set the speed in bits per second.
PLATFORM_API bool SerialSpeedSupported(int32_t speed);

// One open device. Not copyable; one thread uses it at a time.
class PLATFORM_API SerialPort {
 public:
  SerialPort() = default;
  ~SerialPort();
  SerialPort(SerialPort const&) = delete;
  SerialPort& operator=(SerialPort const&) = delete;

  // Opens the path for reading and writing without becoming its controlling terminal, and takes it
  // exclusively: TIOCEXCL for other openers and, since that does not stop root, an advisory flock, so
  // a second open by the engine or by any program that locks fails (EWOULDBLOCK). A path that is not a
  // terminal is refused (ENOTTY). The open port is left as the device had it until Configure.
  bool Open(const char* path, int* error);
  bool IsOpen() const { return fd_ >= 0; }

  // Raw 8N1 at the speed, receiver on, modem status ignored, no hardware or software flow control;
  // then both modem lines low (a line that has none, such as a pseudo-terminal, is no failure here).
  // EINVAL for a speed termios lacks.
  bool Configure(int32_t speed, int* error);

  // Reads up to n bytes. Waits for the first byte up to `total_ms` (0: takes only what is there
  // already); after it the read ends when the line stays silent for `interval_ms` (0: no interval
  // limit, the read then ends at the count or `total_ms`) or when n bytes are in. Answers the count,
  // 0 when nothing came, -1 on failure: a hang-up (the line reports it or a read gives end of file, as
  // a pseudo-terminal whose peer went or an unplugged USB receiver does) fails with EIO. Bytes read
  // before a failure stay in the buffer; `got` (when given) counts them.
  int Read(void* buffer, std::size_t n, uint32_t total_ms, uint32_t interval_ms, int* error,
           std::size_t* got = nullptr);

  // Writes all n bytes within `total_ms` (0: only what the line takes at once); ETIMEDOUT when the
  // line does not take them in time. `written` (when given) counts what went out.
  bool Write(const void* data, std::size_t n, uint32_t total_ms, int* error, std::size_t* written = nullptr);

  // Discards what waits to be sent, or what was received and not read.
  bool FlushOutput(int* error);
  bool FlushInput(int* error);

  // Whether the device is still there (tcgetattr): a hung-up or vanished device fails.
  bool Check(int* error) const;

  // The modem lines and the break; a pseudo-terminal has no modem lines (ENOTTY).
  bool SetDtr(bool on, int* error);
  bool SetRts(bool on, int* error);
  bool SetBreak(bool on, int* error);
  // Output held as if the peer had sent XOFF, or released as after XON.
  bool SuspendOutput(bool suspend, int* error);

  // Gives up the lock and the exclusive use and closes; harmless when closed.
  void Close();

  int Fd() const { return fd_; }

 private:
  int fd_ = -1;
};

}  // namespace plat
