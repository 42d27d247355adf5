#include "engine/gps/envio_puntos_qtp.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/base/device_id.h"
#include "engine/base/temps.h"
#include "engine/facade/config.h"
#include "engine/gps/error_pr.h"
#include "engine/gps/http_client.h"
#include "engine/gps/protocolo_kpl.h"
#include "engine/gps/socket_tcp.h"
#include "platform/tick_count.h"

namespace {

std::atomic<TThreadEnvioPuntosQTP*> g_instancia{nullptr};
thread_local TThreadEnvioPuntosQTP const* t_hilo_envio = nullptr;

constexpr char kSinServidor[] = "No live-tracking server configured";

uint32_t Lee_U32(uint8_t const* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
int32_t Lee_I32(uint8_t const* p) { return static_cast<int32_t>(Lee_U32(p)); }
int16_t Lee_I16(uint8_t const* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8)); }

void Log_Comm(std::string const& linea) { Registro_GPS().Write(linea.c_str(), true); }

std::string Trim(std::string const& s) {
  size_t a = 0;
  size_t b = s.size();
  while (a < b && std::strchr(" \t\r\n", s[a]) != nullptr) ++a;
  while (b > a && std::strchr(" \t\r\n", s[b - 1]) != nullptr) --b;
  return s.substr(a, b - a);
}

// A device number: a decimal from 1 to 4294967295.
bool Numero_Dispositivo(std::string const& s, uint32_t& n) {
  if (s.empty() || s.size() > 10) return false;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v < 1 || v > 4294967295ULL) return false;
  n = static_cast<uint32_t>(v);
  return true;
}

// "host[:port]" into its parts; the port stays as given without one.
void Separa_Host(DString const& texto, std::string& host, int& puerto) {
  std::string s(texto.c_str());
  size_t dos = s.rfind(':');
  if (dos != std::string::npos && s.find(':') == dos) {
    host = s.substr(0, dos);
    puerto = std::atoi(s.c_str() + dos + 1);
  } else {
    host = s;
  }
}

}  // namespace

TThreadEnvioPuntosQTP::TThreadEnvioPuntosQTP() : TThreadZKV("TThreadEnvioPuntosQTP") {
  monitor_.version_marca = TMonitorProc::kMarcaVersion;
}

TThreadEnvioPuntosQTP::~TThreadEnvioPuntosQTP() {
  Stop(false);
  if (started_.load()) Handle().Wait(INFINITE);
  TThreadEnvioPuntosQTP* yo = this;
  g_instancia.compare_exchange_strong(yo, nullptr);
  delete tcp_;
  delete http_;
}

TThreadEnvioPuntosQTP* TThreadEnvioPuntosQTP::Instance() { return g_instancia.load(); }
void TThreadEnvioPuntosQTP::Set_Instance(TThreadEnvioPuntosQTP* sender) { g_instancia.store(sender); }

TCriticalSection& TThreadEnvioPuntosQTP::Instance_Section() {
  static TCriticalSection seccion;
  return seccion;
}

void TThreadEnvioPuntosQTP::Delete_Instance() {
  TCriticalSectionLock lock(&Instance_Section(), true);
  TThreadEnvioPuntosQTP* emisor = g_instancia.exchange(nullptr);
  delete emisor;
}

bool TThreadEnvioPuntosQTP::En_Este_Hilo() const { return t_hilo_envio == this; }

void TThreadEnvioPuntosQTP::Set_Status(char const* text) {
  TCriticalSectionLock lock(&seccion_, true);
  status_ = text;
}

DString TThreadEnvioPuntosQTP::Status() {
  TCriticalSectionLock lock(&seccion_, true);
  return status_;
}

DString TThreadEnvioPuntosQTP::Error_Text() {
  TCriticalSectionLock lock(&seccion_, true);
  return error_;
}

int32_t TThreadEnvioPuntosQTP::Queued() {
  TCriticalSectionLock lock(&seccion_, true);
  return en_cola_;
}

void TThreadEnvioPuntosQTP::Envia(void const* records, int32_t n) {
  int32_t paso = 0;
  try {
    if (records == nullptr || n < 1) return;
    paso = 1;
    {
      TCriticalSectionLock lock(&seccion_, true);
      if (cola_.empty()) {
        cola_.assign(static_cast<size_t>(kCapacidad) * kTamRegistro, 0);
        en_cola_ = 0;
      }
      paso = 2;
      uint8_t const* origen = static_cast<uint8_t const*>(records);
      if (n > kMaxEnCola) {
        origen += static_cast<size_t>(n - kMaxEnCola) * kTamRegistro;
        n = kMaxEnCola;
      }
      // Only the oldest records go, as many as the new ones need.
      int32_t const sobran = en_cola_ + n - kMaxEnCola;
      if (sobran > 0) {
        std::memmove(cola_.data(), cola_.data() + static_cast<size_t>(sobran) * kTamRegistro,
                     static_cast<size_t>(en_cola_ - sobran) * kTamRegistro);
        en_cola_ -= sobran;
      }
      std::memcpy(cola_.data() + static_cast<size_t>(en_cola_) * kTamRegistro, origen,
                  static_cast<size_t>(n) * kTamRegistro);
      en_cola_ += n;
    }
    paso = 3;
    if (!started_.load()) {
      started_.store(true);
      waiting_.store(true);
      if (!Start()) {
        started_.store(false);
        Fail("Start error");
        return;
      }
    }
    paso = 4;
    evento_.Set();
  } catch (...) {
    Log_Comm("Undef err in TThreadEnvioPuntosQTP::Envia, tr=" + std::to_string(paso));
  }
}

bool TThreadEnvioPuntosQTP::Is_Time_To_Send() {
  if (!started_.load()) return true;
  if (busy_.load() || !waiting_.load()) return false;
  double ultimo;
  {
    TCriticalSectionLock lock(&seccion_, true);
    ultimo = last_send_;
  }
  double const quedan = TConfig::Global().Link_Settings()->GPRS_Sending_Timing - (Reloj_UTC_Ahora() - ultimo);
  seconds_to_send_.store(quedan);
  return quedan <= 0;
}

void TThreadEnvioPuntosQTP::Get_Status_Text(DString& text) {
  text = Status();
  if (waiting_.load()) {
    char cifras[32];
    std::snprintf(cifras, sizeof cifras, " %lld", static_cast<long long>(std::trunc(seconds_to_send_.load())));
    text += cifras;
  }
}

int TThreadEnvioPuntosQTP::Run() {
  t_hilo_envio = this;
  int32_t paso = 0;
  try {
    Set_Status("Thr");
    {
      TCriticalSectionLock lock(&seccion_, true);
      error_ = "";
    }
    failures_.store(0);
    started_.store(true);
    finished_.store(false);
    paso = 1;
    while (!stop_.load()) {
      waiting_.store(true);
      evento_.Wait(INFINITE);
      busy_.store(true);
      waiting_.store(false);
      paso = 2;
      if (!stop_.load()) {
        if (device_.load() == 0) {
          Set_Status("Log..");
          paso = 3;
          Login();
        }
        paso = 4;
        if (device_.load() != 0 && !stop_.load()) {
          int32_t total;
          {
            TCriticalSectionLock lock(&seccion_, true);
            total = en_cola_;
            status_ = ("Snd:" + std::to_string(total)).c_str();
            error_ = "";
          }
          paso = 5;
          bool bien = true;
          DString texto;
          // Frames of at most kMaxPorTrama records, oldest first; the first failure keeps the rest.
          while (bien && !stop_.load()) {
            std::vector<uint8_t> trama;
            int32_t k;
            {
              TCriticalSectionLock lock(&seccion_, true);
              k = std::min(en_cola_, kMaxPorTrama);
              trama.assign(cola_.begin(), cola_.begin() + static_cast<std::ptrdiff_t>(k) * kTamRegistro);
            }
            if (k == 0) break;
            bien = genera_trama_QTP(trama.data(), k, device_.load(), texto);
            if (bien) {
              TCriticalSectionLock lock(&seccion_, true);
              std::memmove(cola_.data(), cola_.data() + static_cast<size_t>(k) * kTamRegistro,
                           static_cast<size_t>(en_cola_ - k) * kTamRegistro);
              en_cola_ -= k;
            }
          }
          paso = 6;
          if (bien) {
            Set_Status("Ok");
            failures_.store(0);
          } else {
            {
              TCriticalSectionLock lock(&seccion_, true);
              status_ = "Err";
              error_ = texto;
            }
            failures_.fetch_add(1);
            Log_Comm(std::string("Tcp error: ") + texto.c_str());
          }
          TCriticalSectionLock lock(&seccion_, true);
          last_send_ = Reloj_UTC_Ahora();
        }
      }
      busy_.store(false);
    }
  } catch (...) {
    Set_Status("Undef.Err");
    busy_.store(false);
    Log_Comm("Undef. Error in TThreadEnvioPuntosQTP::Run tr=" + std::to_string(paso));
  }
  waiting_.store(false);
  finished_.store(true);
  return 0;
}

bool TThreadEnvioPuntosQTP::Login() {
  std::shared_ptr<TConfigComm const> ajustes = TConfig::Global().Link_Settings();
  if (ajustes->GPRS_Server_Host.IsEmpty()) {
    Fail(kSinServidor);
    return false;
  }
  DString id;
  GetDeviceUniqueId(id);
  std::string url = std::string("http://") + ajustes->GPRS_Server_Host.c_str() + "/loginbroad.php?" +
                    KPL_Encode_Value(id.c_str()).c_str();
  if (http_ == nullptr) http_ = new THttpClient(nullptr);
  DString respuesta;
  DString fallo;
  if (!http_->Download_To_Memory(url.c_str(), respuesta, fallo, &monitor_)) {
    // A stop (the sender being deleted) cancels the login; that is no failure of live tracking.
    if (!stop_.load()) Fail(fallo.c_str());
    return false;
  }
  DString pendiente;
  uint32_t numero = 0;
  bool const aceptado = Parse_Login_Answer(respuesta.c_str(), numero, pendiente);
  if (!aceptado) {
    Fail(pendiente.IsEmpty() ? "Error parsing QuorvGPS login." : pendiente.c_str());
    return false;
  }
  device_.store(numero);
  return true;
}

bool TThreadEnvioPuntosQTP::Parse_Login_Answer(char const* answer, uint32_t& device, DString& error) {
  device = 0;
  bool aceptado = false;
  std::vector<std::string> items;
  std::string actual;
  for (char const* p = answer; *p != 0; ++p) {
    if (*p == '&' || *p == '\r' || *p == '\n') {
      items.push_back(actual);
      actual.clear();
    } else {
      actual += *p;
    }
  }
  items.push_back(actual);
  for (std::string const& crudo : items) {
    std::string item = Trim(crudo);
    size_t igual = item.find('=');
    if (igual == std::string::npos) continue;
    std::string clave = item.substr(0, igual);
    std::string valor = item.substr(igual + 1);
    if (clave == "ERROR") {
      error = valor.c_str();
      aceptado = false;
    } else if (clave == "imei") {
      uint32_t n = 0;
      aceptado = Numero_Dispositivo(Trim(valor), n);
      device = aceptado ? n : 0;
    } else if (clave == "id" || clave == "login") {
      aceptado = true;
    }
  }
  return aceptado;
}

bool TThreadEnvioPuntosQTP::genera_trama_QTP(uint8_t const* records, int32_t count, uint32_t device, DString& error) {
  try {
    std::shared_ptr<TConfigComm const> ajustes = TConfig::Global().Link_Settings();
    if (ajustes->GPRS_Envia_por_web == 1) {
      if (ajustes->GPRS_Import_Host.IsEmpty()) {
        error = kSinServidor;
        return false;
      }
      if (count < 1) {
        error = "Information without localization data";
        return false;
      }
      DString const trama = Encode_Position_Report_Text(records, count, device);
      if (http_ == nullptr) http_ = new THttpClient(nullptr);
      http_->modo_socket = true;
      std::string url = std::string("http://") + ajustes->GPRS_Import_Host.c_str() + "/importtxt.php?" + trama.c_str();
      DString respuesta;
      return http_->Download_To_Memory(url.c_str(), respuesta, error, &monitor_);
    }
    uint8_t paquete[kTamMaxPaquete];
    int32_t largo = 0;
    if (!Encode_Position_Packet(records, count, device, paquete, largo, 2, error)) return false;
    std::string host;
    int puerto = kPuertoPaquetes;
    Separa_Host(ajustes->Server_Name_Packets, host, puerto);
    if (host.empty()) {
      error = kSinServidor;
      return false;
    }
    TSocketTCP* tcp;
    {
      TCriticalSectionLock lock(&seccion_, true);
      if (tcp_ == nullptr) {
        tcp_ = new TSocketTCP();
        // A stop that came before the connection existed still reaches it.
        if (stop_.load()) tcp_->Cancela();
      }
      tcp = tcp_;
    }
    tcp->host = host.c_str();
    tcp->port = puerto;
    if (!tcp->Connect(error)) {
      tcp->Close();
      return false;
    }
    bool bien = tcp->Send(paquete, largo, error);
    if (bien) {
      DString respuesta;
      int total = 0;
      bien = tcp->RecibeTodo(respuesta, total, error);
      if (bien && total == 0) {
        error = "socket error: buf=0";
        bien = false;
      }
    }
    tcp->Close();
    return bien;
  } catch (...) {
    error = "Undef Error in genera_trama_QTP";
    return false;
  }
}

void TThreadEnvioPuntosQTP::Fail(char const* text) {
  std::string linea = std::string("QTP sending err: ") + text;
  {
    TCriticalSectionLock lock(&seccion_, true);
    error_ = linea.c_str();
    status_ = "Log Err.";
  }
  Log_Comm(linea);
  TConfig::Global().GPRS_Sending_Enabled.store(false);
  failed_.store(true);
  Stop(!En_Este_Hilo());
}

void TThreadEnvioPuntosQTP::Stop(bool wait) {
  stop_.store(true);
  evento_.Set();
  monitor_.Cancelar();
  {
    TCriticalSectionLock lock(&seccion_, true);
    if (tcp_ != nullptr) tcp_->Cancela();
  }
  if (!wait || !started_.load()) return;
  for (int i = 0; i < 100 && !finished_.load(); ++i) plat::SleepMs(10);
}

DString TThreadEnvioPuntosQTP::Encode_Position_Report_Text(uint8_t const* records, int32_t count, uint32_t device) {
  std::string r = "dtp=";
  char campo[64];
  for (int32_t i = 0; i < count; ++i) {
    uint8_t const* p = records + static_cast<size_t>(i) * kTamRegistro;
    uint32_t const tiempo = Lee_U32(p + 4);
    int32_t const lon = Lee_I32(p + 8);
    int32_t const lat = Lee_I32(p + 12);
    int32_t const alt = Lee_I16(p + 16);
    std::snprintf(campo, sizeof campo, "%010u%010u%c%07lld%c%08lld%s%04d", device, tiempo, lat >= 0 ? 'N' : 'S',
                  std::llabs(static_cast<long long>(lat)), lon >= 0 ? 'E' : 'W', std::llabs(static_cast<long long>(lon)),
                  alt >= 0 ? "+" : "", alt);
    r += campo;
    if (count >= 2) r += "|";
  }
  return DString(r.c_str());
}

void TThreadEnvioPuntosQTP::Reverse_Bytes(void* bytes, size_t n) {
  uint8_t* p = static_cast<uint8_t*>(bytes);
  for (size_t i = 0; i < n / 2; ++i) std::swap(p[i], p[n - 1 - i]);
}

bool TThreadEnvioPuntosQTP::Encode_Position_Packet(uint8_t const* records, int32_t count, uint32_t device,
                                                   uint8_t* packet, int32_t& length, int32_t kind, DString& error) {
  length = 0;
  if (count < 1) {
    error = "Information without localization data";
    return false;
  }
  if (count > (kTamMaxPaquete - 10) / 14) {
    error = "Maximum paquet size overflow.";
    return false;
  }
  // Little-endian values are written and turned around in place.
  auto pon = [&](int32_t en, void const* valor, size_t n) {
    std::memcpy(packet + en, valor, n);
    Reverse_Bytes(packet + en, n);
  };
  uint16_t const l = static_cast<uint16_t>(14 * count + 5);
  packet[0] = 0x01;
  pon(1, &l, 2);
  packet[3] = static_cast<uint8_t>(kind);
  pon(4, &device, 4);
  for (int32_t i = 0; i < count; ++i) {
    uint8_t const* r = records + static_cast<size_t>(i) * kTamRegistro;
    uint32_t const tiempo = Lee_U32(r + 4);
    int32_t const lat = Lee_I32(r + 12);
    int32_t const lon = Lee_I32(r + 8);
    int16_t const alt = Lee_I16(r + 16);
    int32_t const base = 8 + 14 * i;
    pon(base, &tiempo, 4);
    pon(base + 4, &lat, 4);
    pon(base + 8, &lon, 4);
    pon(base + 12, &alt, 2);
  }
  uint8_t x = 0;
  for (int32_t i = 1; i <= 7 + 14 * count; ++i) x ^= packet[i];
  packet[8 + 14 * count] = x;
  packet[9 + 14 * count] = 0x0F;
  length = 14 * count + 10;
  return true;
}

int32_t TThreadEnvioPuntosQTP::Degrees_To_E5(double degrees) { return static_cast<int32_t>(std::trunc(degrees * 100000.0)); }
