#pragma once

// The serial port object of the device protocols and its error.
//
// Port ids, shared with the settings' port entries and the protocols: 0 and above the device "COM%d:"
// with the number id + 1, -1 "COM0:", -100 none (opening fails and opens nothing), -101 automatic
// detection, -102 USB (nothing is opened here), -103 network, -104 the virtual port (no device; reads
// take the text that the engine itself deposits with Set_Virtual_Port_Input).
//
// The device of a COM name is the platform's (platform/serial_port.h). System errors are errno values;
// the call names of the details ("GetCommTimeOuts", "PurgeComm 1" ...) stay those of the system the
// engine was written for, so that logs and messages read the same everywhere.

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "platform/serial_port.h"

constexpr int32_t kPuertoNinguno = -100;
constexpr int32_t kPuertoAutodetect = -101;
constexpr int32_t kPuertoUSB = -102;
constexpr int32_t kPuertoRed = -103;
constexpr int32_t kPuertoVirtual = -104;

// The failure of a port operation. Code texts: 0 "Ya conectado", 1 (empty, the open failed),
// 2 "Error de Windows:" (a system call failed; Detail names it), 3 "Error en la recepcion",
// 4 "Error, puerto cerrado!", 5 "Error, en la transmision!", any other "Error default".
class QUORV_API TXErrorRScom {
 public:
  TXErrorRScom(int32_t code, char const* detail, uint32_t system_error);

  // The code's text; a blank and Detail when it is not empty; " lasterror= " and the system error
  // when it is not 0.
  void Get_Text(DString& texto) const;

  int32_t Code;
  DString Detail;
  uint32_t System_Error;
};

// The system's serial time-out record, in its order (milliseconds). Only the read interval, the read
// total constant and the write total constant are applied: the read waits for its first byte up to the
// read constant and ends when the line pauses for the interval; a write gives up after the write
// constant. The multipliers are kept and not used (every caller sets them to 0).
struct TTimeoutsCom {
  uint32_t Read_Interval = 0;
  uint32_t Read_Total_Multiplier = 0;
  uint32_t Read_Total_Constant = 0;
  uint32_t Write_Total_Multiplier = 0;
  uint32_t Write_Total_Constant = 0;
};

// One serial port. A port object is used by one thread at a time, the worker that owns it; failures
// are thrown as TXErrorRScom where the caller asked for thrown errors.
class QUORV_API TRscombase {
 public:
  static constexpr int32_t kColaDefecto = 25500;

  // Closed, port id 0, queue 25500, character time-out 40 ms, buffers empty.
  TRscombase();
  TRscombase(TRscombase const&) = delete;
  TRscombase& operator=(TRscombase const&) = delete;
  // Closes an open port.
  virtual ~TRscombase();

  // Sizes the driver's queues. A Linux tty has no queue to size: true, and In_Queue stays the default
  // read size.
  virtual bool Setup_Buffers();
  // Copies n bytes (n negative: up to the terminating zero) into the text and terminates it.
  virtual void Copy_Send_Data(DString& texto, char const* datos, int32_t n);

  // The full open: Open, then (except for the virtual port) queues, speed and time-outs. Throws code 0
  // when a device is open already. A speed termios cannot set closes the port and fails with code 2
  // ("SetCommState" and the speed as detail), thrown with `lanza`.
  bool Connect(int32_t port_id, int32_t speed, bool lanza);
  // -100: false; -104: the virtual port, true; otherwise the device of "COM%d:" (id + 1), for reading
  // and writing and not shared. A failure leaves the port closed and, with `lanza`, throws code 1 with
  // the system error and a detail naming the device.
  bool Open(int32_t port_id, bool lanza);
  // Stores the speed and applies raw 8N1 without flow control, both modem lines low; false (the
  // system error kept) when the device refuses or termios lacks the speed.
  bool Set_Baud_Rate(int32_t speed);
  // The read interval to apply from the next time-out set-up on.
  void Set_Char_Timeout(int32_t ms);
  // Read interval = Char_Timeout, read constant 0, write constant 1000 ms. With `lanza` failures go to
  // Check_Result as "GetCommTimeOuts" and "SetCommTimeOuts"; otherwise they are ignored.
  bool Setup_Timeouts(bool lanza);
  // Read constant = ms, applied at once: a device that has vanished is reopened (Reopen, with the log
  // line "Reabre en TRscombase::SetTimeOuts_RX") and the time-outs applied once more, a failure then
  // going to Check_Result as "SetCommTimeOuts2".
  void Set_Read_Timeout(int32_t ms);

  // Reads up to `maximo` bytes (negative: In_Queue) within `timeout_ms` into the text, which is
  // terminated after them (the bytes may hold 0: the count is what tells). The count, 0 for nothing,
  // -1 for a failed read not thrown (code 3 with `lanza`). A closed port that is not virtual throws
  // code 4 before the device is touched.
  int32_t Read(int32_t timeout_ms, DString& texto, int32_t maximo, bool lanza);
  // Writes n bytes (negative: up to the terminating zero). Code 4 when closed (the virtual port counts
  // as open and takes everything); a failed or timed-out write throws code 5 with `lanza`, else false.
  bool Write(char const* datos, int32_t n, bool lanza);
  // Discards the transmit buffer ("PurgeComm 1", tried again after 100 ms), the receive buffer
  // ("PurgeComm 2"), then pending writes and reads ("PurgeComm 3", "PurgeComm 4"); results are checked
  // only with `lanza`. Nothing on -100 and -104.
  void Purge(bool lanza);
  // The system's extended functions: 1/2 XOFF/XON, 3/4 set and clear RTS, 5/6 set and clear DTR,
  // 8/9 set and clear break. False for any other code, without a device, or when the line refuses
  // (a pseudo-terminal has no modem lines).
  bool Escape_Function(int32_t code);
  // Purges without checks and closes the device; harmless when closed.
  void Close();
  // Close, 3 s, Connect again (errors thrown), 1 s, purge without checks.
  void Reopen();
  // On failure, unless this thread is already handling one: takes the system error, closes the port
  // and throws code 2 with the call name as detail.
  void Check_Result(bool ok, char const* call);

  bool Is_Open() const { return Handle.IsOpen(); }
  // The errno value of the last failing system call.
  uint32_t Last_Error() const { return last_error_; }

  // Device reads made by the last Read.
  int32_t Read_Calls = 0;
  // Bytes received and not consumed: the protocols' line readers append to them and cut from them.
  DString Pending;
  int32_t Pending_Length = 0;
  // The open device; closed while the port is.
  plat::SerialPort Handle;
  int32_t Port_Id = 0;
  int32_t Baud_Rate = 0;
  // The default read size.
  int32_t In_Queue = kColaDefecto;
  TTimeoutsCom Timeouts;
  // The read interval to apply, ms.
  int32_t Char_Timeout = 40;

 private:
  bool Aplica_Timeouts();
  int32_t Read_Virtual(int32_t timeout_ms, DString& texto, int32_t maximo);

  uint32_t last_error_ = 0;
};

// Replaces the text that a virtual port delivers next (under the virtual input's lock, a leaf lock of
// the link).
QUORV_API void Set_Virtual_Port_Input(char const* texto);
