#include "engine/gps/rscombase.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/base/registra.h"
#include "engine/base/thread_zkv.h"
#include "platform/tick_count.h"

namespace {

char const* const kTextosCodigo[] = {
    "Ya conectado", "", "Error de Windows:", "Error en la recepcion", "Error, puerto cerrado!", "Error, en la transmision!",
};

constexpr uint32_t kEsperaPurga = 100;
constexpr uint32_t kEsperaReabrir = 3000;
constexpr uint32_t kEsperaTrasReabrir = 1000;
constexpr uint32_t kEsperaVirtual = 100;
constexpr uint32_t kEscrituraTotal = 1000;
// Room beyond the asked count in a read's text, as the readers that append a terminator expect.
constexpr int32_t kHolguraLectura = 20;

// The virtual port's input: written by the UI thread, polled by the reader. Never destroyed, since a
// reader may still poll it while the program ends.
TCriticalSection& Seccion_Virtual() {
  static TCriticalSection* s = new TCriticalSection;
  return *s;
}

DString& Entrada_Virtual() {
  static DString* d = new DString;
  return *d;
}

// Check_Result closes the port before it throws; a check failing inside that close must neither close
// again nor throw over the first failure. Per thread: up to four ports work on as many threads, and
// one thread's close must not hide another thread's failure.
thread_local bool t_en_check = false;

}  // namespace

TXErrorRScom::TXErrorRScom(int32_t code, char const* detail, uint32_t system_error)
    : Code(code), Detail(detail), System_Error(system_error) {}

void TXErrorRScom::Get_Text(DString& texto) const {
  texto = Code >= 0 && Code <= 5 ? kTextosCodigo[Code] : "Error default";
  if (!Detail.IsEmpty()) {
    texto += " ";
    texto += Detail;
  }
  if (System_Error != 0) {
    texto += " lasterror= ";
    texto << static_cast<long long>(System_Error);
  }
}

TRscombase::TRscombase() = default;

TRscombase::~TRscombase() { Close(); }

bool TRscombase::Setup_Buffers() {
  // The transmit and receive queues belong to the tty driver on Linux and have no size to set.
  return true;
}

void TRscombase::Copy_Send_Data(DString& texto, char const* datos, int32_t n) {
  if (n < 0) n = datos != nullptr ? static_cast<int32_t>(std::strlen(datos)) : 0;
  char* p = texto.pchar(n);
  if (n > 0) std::memcpy(p, datos, static_cast<size_t>(n));
  p[n] = 0;
}

bool TRscombase::Connect(int32_t port_id, int32_t speed, bool lanza) {
  if (Handle.IsOpen()) throw TXErrorRScom(0, "", 0);
  if (!Open(port_id, lanza)) return false;
  if (port_id == kPuertoVirtual) return true;
  Setup_Buffers();
  if (!Set_Baud_Rate(speed)) {
    char llamada[32];
    std::snprintf(llamada, sizeof(llamada), "SetCommState %d", static_cast<int>(speed));
    if (lanza) Check_Result(false, llamada);
    Close();
    return false;
  }
  Setup_Timeouts(lanza);
  return true;
}

bool TRscombase::Open(int32_t port_id, bool lanza) {
  if (port_id == kPuertoNinguno) return false;
  if (port_id == kPuertoVirtual) {
    Port_Id = kPuertoVirtual;
    return true;
  }
  char nombre[24];
  std::snprintf(nombre, sizeof(nombre), "COM%lld:", static_cast<long long>(port_id) + 1);
  std::string dispositivo;
  std::string detalle;
  int error = 0;
  if (!plat::SerialDeviceOfName(nombre, &dispositivo, &detalle)) {
    error = ENODEV;
  } else if (Handle.Open(dispositivo.c_str(), &error)) {
    Port_Id = port_id;
    return true;
  } else {
    detalle = std::string(nombre) + " " + dispositivo;
  }
  last_error_ = static_cast<uint32_t>(error);
  if (lanza) throw TXErrorRScom(1, detalle.c_str(), static_cast<uint32_t>(error));
  return false;
}

bool TRscombase::Set_Baud_Rate(int32_t speed) {
  if (Port_Id == kPuertoVirtual) return true;
  Baud_Rate = speed;
  int error = 0;
  if (Handle.Configure(speed, &error)) return true;
  last_error_ = static_cast<uint32_t>(error);
  return false;
}

void TRscombase::Set_Char_Timeout(int32_t ms) {
  Char_Timeout = ms;
  Timeouts.Read_Interval = ms > 0 ? static_cast<uint32_t>(ms) : 0;
}

bool TRscombase::Aplica_Timeouts() {
  // The time-outs live in the port and take effect at the next read or write; what applying them can
  // still find is a device that has gone.
  int error = 0;
  if (Handle.Check(&error)) return true;
  last_error_ = static_cast<uint32_t>(error);
  return false;
}

bool TRscombase::Setup_Timeouts(bool lanza) {
  if (Port_Id == kPuertoVirtual) return true;
  bool leido = Aplica_Timeouts();
  Timeouts.Read_Interval = Char_Timeout > 0 ? static_cast<uint32_t>(Char_Timeout) : 0;
  Timeouts.Read_Total_Multiplier = 0;
  Timeouts.Read_Total_Constant = 0;
  Timeouts.Write_Total_Multiplier = 0;
  Timeouts.Write_Total_Constant = kEscrituraTotal;
  bool puesto = Aplica_Timeouts();
  if (lanza) {
    Check_Result(leido, "GetCommTimeOuts");
    Check_Result(puesto, "SetCommTimeOuts");
  }
  return leido && puesto;
}

void TRscombase::Set_Read_Timeout(int32_t ms) {
  uint32_t constante = ms > 0 ? static_cast<uint32_t>(ms) : 0;
  Timeouts.Read_Total_Constant = constante;
  if (Port_Id == kPuertoNinguno || Port_Id == kPuertoVirtual) return;
  if (Aplica_Timeouts()) return;
  Reopen();
  RegistraComun("Reabre en TRscombase::SetTimeOuts_RX", true);
  // The reopen's set-up put the read constant back to 0, which would make the next read take only
  // what is there: the caller's time-out is the one to apply again.
  Timeouts.Read_Total_Constant = constante;
  Check_Result(Aplica_Timeouts(), "SetCommTimeOuts2");
}

int32_t TRscombase::Read_Virtual(int32_t timeout_ms, DString& texto, int32_t maximo) {
  uint32_t inicio = plat::TickCount();
  Read_Calls = 0;
  texto.Empty();
  if (timeout_ms <= 0) return 0;
  if (maximo < 0) maximo = In_Queue;
  for (;;) {
    {
      TCriticalSectionLock lock(&Seccion_Virtual(), true);
      DString& entrada = Entrada_Virtual();
      int32_t n = entrada.strlen();
      if (n > 0) {
        if (n > maximo) n = maximo;
        char* p = texto.pchar(n);
        std::memcpy(p, entrada.c_str(), static_cast<size_t>(n));
        p[n] = 0;
        entrada.SkipFirsts(n);
        return n;
      }
    }
    plat::SleepMs(kEsperaVirtual);
    if (plat::TickElapsed(inicio, plat::TickCount()) >= static_cast<uint32_t>(timeout_ms)) return 0;
  }
}

int32_t TRscombase::Read(int32_t timeout_ms, DString& texto, int32_t maximo, bool lanza) {
  if (Port_Id == kPuertoVirtual) return Read_Virtual(timeout_ms, texto, maximo);
  if (!Handle.IsOpen()) throw TXErrorRScom(4, "", 0);
  Set_Read_Timeout(timeout_ms);

  if (maximo < 0) maximo = In_Queue;
  // The text holds the count and its slack in a 32-bit length.
  if (maximo > INT32_MAX - 2 * kHolguraLectura) maximo = INT32_MAX - 2 * kHolguraLectura;
  Read_Calls = 0;
  char* buffer = texto.pchar(maximo + kHolguraLectura);
  uint32_t inicio = plat::TickCount();
  uint32_t plazo = timeout_ms > 0 ? static_cast<uint32_t>(timeout_ms) : 0;
  int32_t recibidos = 0;
  bool ok = true;
  for (;;) {
    int error = 0;
    int n = Handle.Read(buffer + recibidos, static_cast<size_t>(maximo - recibidos), Timeouts.Read_Total_Constant,
                        Timeouts.Read_Interval, &error);
    ++Read_Calls;
    if (n < 0) {
      last_error_ = static_cast<uint32_t>(error);
      ok = false;
      break;
    }
    if (n > maximo - recibidos) {
      // More than was asked for: the count cannot be trusted, so nothing counts as received.
      recibidos = 0;
      ok = false;
      break;
    }
    recibidos += n;
    if (recibidos >= maximo || maximo <= 0 || plat::TickElapsed(inicio, plat::TickCount()) >= plazo) break;
    plat::SleepMs(plazo / 2);
  }
  buffer[recibidos] = 0;
  if (ok) return recibidos;
  if (lanza) throw TXErrorRScom(3, "", last_error_);
  return -1;
}

bool TRscombase::Write(char const* datos, int32_t n, bool lanza) {
  bool virtual_ = Port_Id == kPuertoVirtual;
  if (!virtual_ && !Handle.IsOpen()) throw TXErrorRScom(4, "", 0);
  if (n < 0) n = datos != nullptr ? static_cast<int32_t>(std::strlen(datos)) : 0;
  DString envio;
  Copy_Send_Data(envio, datos, n);
  // The virtual port has no receiver: what is written to it goes nowhere.
  if (n < 1 || virtual_) return true;
  int error = 0;
  if (Handle.Write(envio.c_str(), static_cast<size_t>(n), Timeouts.Write_Total_Constant, &error)) return true;
  last_error_ = static_cast<uint32_t>(error);
  if (lanza) throw TXErrorRScom(5, "", last_error_);
  return false;
}

void TRscombase::Purge(bool lanza) {
  if (Port_Id == kPuertoNinguno || Port_Id == kPuertoVirtual) return;
  int error = 0;
  auto anota = [&](bool ok) {
    if (!ok) last_error_ = static_cast<uint32_t>(error);
    return ok;
  };
  bool ok = anota(Handle.FlushOutput(&error));
  if (!ok) {
    plat::SleepMs(kEsperaPurga);
    ok = anota(Handle.FlushOutput(&error));
  }
  if (lanza) Check_Result(ok, "PurgeComm 1");
  ok = anota(Handle.FlushInput(&error));
  if (lanza) Check_Result(ok, "PurgeComm 2");
  // Reads and writes here are synchronous on the owner's thread: what waits to be cancelled is what
  // the driver still holds.
  ok = anota(Handle.FlushOutput(&error));
  if (lanza) Check_Result(ok, "PurgeComm 3");
  ok = anota(Handle.FlushInput(&error));
  if (lanza) Check_Result(ok, "PurgeComm 4");
}

bool TRscombase::Escape_Function(int32_t code) {
  if (!Handle.IsOpen()) return false;
  int error = 0;
  bool ok;
  switch (code) {
    case 1: ok = Handle.SuspendOutput(true, &error); break;
    case 2: ok = Handle.SuspendOutput(false, &error); break;
    case 3: ok = Handle.SetRts(true, &error); break;
    case 4: ok = Handle.SetRts(false, &error); break;
    case 5: ok = Handle.SetDtr(true, &error); break;
    case 6: ok = Handle.SetDtr(false, &error); break;
    case 8: ok = Handle.SetBreak(true, &error); break;
    case 9: ok = Handle.SetBreak(false, &error); break;
    default: return false;
  }
  if (!ok) last_error_ = static_cast<uint32_t>(error);
  return ok;
}

void TRscombase::Close() {
  if (!Handle.IsOpen()) return;
  Purge(false);
  Handle.Close();
}

void TRscombase::Reopen() {
  Close();
  plat::SleepMs(kEsperaReabrir);
  Connect(Port_Id, Baud_Rate, true);
  plat::SleepMs(kEsperaTrasReabrir);
  Purge(false);
}

void TRscombase::Check_Result(bool ok, char const* call) {
  if (ok || t_en_check) return;
  uint32_t error = last_error_;
  t_en_check = true;
  Close();
  t_en_check = false;
  throw TXErrorRScom(2, call, error);
}

void Set_Virtual_Port_Input(char const* texto) {
  TCriticalSectionLock lock(&Seccion_Virtual(), true);
  Entrada_Virtual() = texto;
}
