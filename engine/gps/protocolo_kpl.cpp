#include "engine/gps/protocolo_kpl.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/registra.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_gps_actual.h"
#include "engine/facade/version_programa.h"
#include "engine/gps/error_pr.h"
#include "engine/gps/http_client.h"
#include "platform/tick_count.h"

namespace {

// Lines of "Mapas".
constexpr int32_t kLineaDescargaFallida = 35;

constexpr char kPlaceholder[] = "XXXXXXXXXXXXXXXXXXXX";
constexpr double kSegundos2000 = 946684800.0;
constexpr int32_t kIntentos = 3;
constexpr double kReloginSegundos = 60.0;

std::atomic<int32_t> g_contador_polls{0};
std::atomic<TProtocolo_KPL::TEspera> g_espera{nullptr};
// One file-naming item is logged, the rest dropped in silence.
std::atomic<bool> g_nombre_rechazado_logueado{false};

void Espera(uint32_t ms) {
  TProtocolo_KPL::TEspera e = g_espera.load();
  if (e != nullptr) {
    e(ms);
  } else {
    plat::SleepMs(ms);
  }
}

double Ahora() { return Reloj_UTC_Ahora(); }

std::string Trim(std::string const& s) {
  size_t a = 0;
  size_t b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r' || s[a] == '\n')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r' || s[b - 1] == '\n')) --b;
  return s.substr(a, b - a);
}

std::vector<std::string> Split(std::string const& s, char const* separadores) {
  std::vector<std::string> partes;
  std::string actual;
  for (char c : s) {
    if (std::strchr(separadores, c) != nullptr) {
      partes.push_back(actual);
      actual.clear();
    } else {
      actual += c;
    }
  }
  partes.push_back(actual);
  return partes;
}

// A whole decimal number of at most 10 digits, without sign; false for anything else.
bool Decimal(std::string const& s, int64_t& n) {
  if (s.empty() || s.size() > 10) return false;
  n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  return true;
}

bool Decimal32(std::string const& s, int32_t& n) {
  int64_t v = 0;
  if (!Decimal(s, v) || v > 2147483647) return false;
  n = static_cast<int32_t>(v);
  return true;
}

// The interaction log of the run, beside the common log.
TRegistra& Registro_Interacciones() {
  static TRegistra* registro = [] {
    auto* r = new TRegistra("regInterQTP.log", true, false, false, false);
    r->Start();
    return r;
  }();
  return *registro;
}

void Log_Comm(std::string const& linea) { Registro_GPS().Write(KPL_Mask_Session(linea.c_str()).c_str(), true); }

// The moving object takes these codes' values as file names.
bool Codigo_De_Fichero(int32_t codigo) { return codigo == 87 || codigo == 170 || codigo == 903; }

bool Nombre_Desnudo(DString const& valor) {
  char const* v = valor.c_str();
  if (std::strpbrk(v, "\\/:") != nullptr) return false;
  return std::strcmp(v, "..") != 0 && std::strcmp(v, ".") != 0;
}

DString Texto_Mapas(int32_t linea) { return TIdiomaDefGPS::Texto('K', linea); }

}  // namespace

DString KPL_Encode_Value(char const* value) {
  static char const hex[] = "0123456789ABCDEF";
  std::string r;
  for (char const* p = value; *p != 0; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c <= 0x20 || c >= 0x7F || c == '&' || c == '#' || c == '%' || c == '+') {
      r += '%';
      r += hex[c >> 4];
      r += hex[c & 15];
    } else {
      r += static_cast<char>(c);
    }
  }
  return DString(r.c_str());
}

DString KPL_Mask_Session(char const* text) {
  std::string s(text);
  for (char const* clave : {"sid=", "SESSION_ID="}) {
    size_t desde = 0;
    size_t const n = std::strlen(clave);
    while ((desde = s.find(clave, desde)) != std::string::npos) {
      size_t inicio = desde + n;
      size_t fin = s.find_first_of("& \r\n", inicio);
      if (fin == std::string::npos) fin = s.size();
      s.replace(inicio, fin - inicio, "***");
      desde = inicio + 3;
    }
  }
  return DString(s.c_str());
}

DString KPL_Hex(char const* text) {
  static char const hex[] = "0123456789ABCDEF";
  std::string r;
  for (char const* p = text; *p != 0; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    r += hex[c >> 4];
    r += hex[c & 15];
  }
  return DString(r.c_str());
}

// ---- TProtocolo_KPL ----

TProtocolo_KPL::TProtocolo_KPL() : TProtocolo_KPL("Quorv-Friends", "Friends") {}

TProtocolo_KPL::TProtocolo_KPL(char const* name, char const* short_name) : TProtocolo(name, short_name) {
  configured_interval_ = TConfig::Global().Link_Settings()->GPRS_Sending_Timing;
  interval_ = configured_interval_;
}

TProtocolo_KPL::~TProtocolo_KPL() { delete http_; }

std::atomic<int32_t>& TProtocolo_KPL::Poll_Counter() { return g_contador_polls; }
void TProtocolo_KPL::Set_Espera(TEspera espera) { g_espera.store(espera); }

DString TProtocolo_KPL::Host() { return TConfig::Global().Link_Settings()->Server_Name_Tracking; }

THttpClient& TProtocolo_KPL::Http() {
  if (http_ == nullptr) http_ = new THttpClient(nullptr);
  return *http_;
}

int32_t TProtocolo_KPL::Forced_Baud_Rate(TPuertoCom&, int32_t) { return -1; }
bool TProtocolo_KPL::Uses_Serial_Port() { return false; }
bool TProtocolo_KPL::Capability_26() { return false; }
bool TProtocolo_KPL::Has_Real_Time() { return true; }
bool TProtocolo_KPL::Needs_Fix_Test() { return false; }
bool TProtocolo_KPL::Capability_45() { return true; }
void TProtocolo_KPL::Get_Track_List(TEventoGPS*, TVectorTracksDisp&) {}

bool TProtocolo_KPL::Envia_Punto(TPuertoCom&, TDatosGPSActual const&, int32_t) {
  TErrorPr::Throw_New(false, " TProtocolo_KPL::Envia_Punto no debug!", "");
}

DString TProtocolo_KPL::Get_Login_Params() {
  DString r("?login=");
  r += KPL_Encode_Value(TConfig::Global().Link_Settings()->GPRS_User_Name.c_str());
  return r;
}

void TProtocolo_KPL::Set_Channel(char const* name) {
  DString nuevo;
  if (name != nullptr && name[0] != 0) {
    nuevo = "X611=";
    nuevo += name;
  }
  TCriticalSectionLock lock(&seccion_canal_, true);
  channel_ = nuevo;
}

DString TProtocolo_KPL::Channel() {
  TCriticalSectionLock lock(&seccion_canal_, true);
  return channel_;
}

bool TProtocolo_KPL::Parse_Param_Item(char const* item, int32_t& code, DString& value, bool prefixed) {
  size_t const salto = prefixed ? 7 : 1;
  if (item == nullptr || std::strlen(item) < salto) return false;
  std::string resto(item + salto);
  size_t igual = resto.find('=');
  if (igual == std::string::npos) return false;
  int32_t n = 0;
  if (!Decimal32(resto.substr(0, igual), n)) return false;
  code = n;
  value = resto.substr(igual + 1).c_str();
  return true;
}

DString TProtocolo_KPL::Error_Code_Text(char const* value) {
  int32_t codigo = 0;
  bool const numero = Decimal32(Trim(value), codigo);
  switch (numero ? codigo : -1) {
    case 404: return "404 NO SE HA PODIDO INTRODUCIR LA SESSION O ESTA REPETIDO";
    case 405: return "405 EL CLIENTE NO ESTA EN LA BASE DE DATOS";
    case 406: return "406 LA AUTENTICACI\xD3N NO ES CORRECTA";
    case 407: return "407 ERROR NO SE PUDO ACTUALIZAR EL DESLOGUEO";
    case 408: return "408 ERROR no se entraron todos los datos de entrada para desloguear";
    case 409: return "409 NO SE PUSO SESSION_ID que este abierta";
    case 411: return "411 NO SE HA PODIDO ELIMINAR SESIONES ANTERIORES";
    case 420: return "420 SESION FINALIZADA POR FALTA DE PETICIONES";
    case 500: return "500 Internal server error";
    default: {
      DString r("Unknown error: ");
      r += value;
      return r;
    }
  }
}

void TProtocolo_KPL::Log_Error_Code(int32_t code, char const* tx, char const* rx, char const* description) {
  Log_Comm("QTPErr:errcode=" + std::to_string(code) + " tx=" + tx + "  rx=" + rx + "  descr=" + description);
}

void TProtocolo_KPL::Log_Interaction(char const* label, char const* tx, char const* rx) {
  std::time_t ahora = static_cast<std::time_t>(Ahora());
  std::tm local{};
  localtime_r(&ahora, &local);
  char fecha[40];
  std::snprintf(fecha, sizeof fecha, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  std::string linea = std::string(label) + ": tx=" + tx + "\r\nrx=" + rx + "\r\n" + fecha + "\r\n";
  Registro_Interacciones().Write(KPL_Mask_Session(linea.c_str()).c_str(), false);
}

bool TProtocolo_KPL::Login(TMonitorProc* monitor, DString& error) {
  DString const host = Host();
  if (host.IsEmpty()) {
    error = "No live-tracking server configured";
    return false;
  }
  std::string url = std::string("http://") + host.c_str() + "/login.php" + Get_Login_Params().c_str() +
                    "&version=" + std::to_string(Version_Number());
  DString respuesta;
  DString fallo;
  if (!Http().Download_To_Memory(url.c_str(), respuesta, fallo, monitor)) {
    Log_Error_Code(1003, url.c_str(), respuesta.c_str(), fallo.c_str());
    error = Texto_Mapas(kLineaDescargaFallida);
    return false;
  }
  session_ = "";
  server_time_ = 0;
  for (std::string const& crudo : Split(respuesta.c_str(), "&")) {
    std::string item = Trim(crudo);
    if (item.empty()) continue;
    size_t igual = item.find('=');
    if (igual == std::string::npos) {
      error = "Error parseando respuesta de login";
      return false;
    }
    std::string clave = item.substr(0, igual);
    std::string valor = item.substr(igual + 1);
    if (clave == "ERROR") {
      error = Error_Code_Text(valor.c_str());
      Log_Error_Code(1001, url.c_str(), respuesta.c_str(), error.c_str());
      return false;
    }
    if (clave == "SESSION_ID") session_ = valor.c_str();
  }
  if (session_.IsEmpty()) {
    error = "No se ha recibido session_id";
    return false;
  }
  return true;
}

bool TProtocolo_KPL::Send_Request(char const* url, DString& answer, std::vector<DString>& items,
                                  TMonitorProc* monitor, DString& error) {
  items.clear();
  DString fallo;
  for (int32_t intento = 0; intento < kIntentos; ++intento) {
    fallo = "";
    bool bien = Http().Download_To_Memory(url, answer, fallo, monitor);
    if (bien && answer.IsEmpty()) {
      bien = false;
      fallo = "rx vacio";
    }
    if (!bien) continue;
    for (std::string const& parte : Split(answer.c_str(), "&\r\n")) {
      if (!parte.empty()) items.push_back(DString(parte.c_str()));
    }
    if (items.empty()) continue;
    std::string primero = Trim(items[0].c_str());
    size_t igual = primero.find('=');
    std::string clave = primero.substr(0, igual);
    std::string valor = igual == std::string::npos ? std::string() : primero.substr(igual + 1);
    if (clave == "ERROR") {
      if (Trim(valor) == "420" && intento < 2) {
        // The session ended for lack of requests: a new one, and this answer holds no data.
        items.clear();
        session_ = "";
        return Login(monitor, error);
      }
      error = Error_Code_Text(valor.c_str());
      return false;
    }
    if (clave == "STATUS") {
      if (valor == "OK") return true;
      error = items[0];
      return false;
    }
    return true;
  }
  Log_Error_Code(1004, url, answer.c_str(), fallo.c_str());
  error = "Error de Conexion con KPL: ";
  error += fallo;
  items.clear();
  return false;
}

bool TProtocolo_KPL::Parse_Position(char const* item, TDatosGPSActual& fix, DString const& user) {
  std::string s(item);
  if (s.size() < 41 || s[0] != 'B') return false;
  int64_t tiempo = 0;
  int64_t lat = 0;
  int64_t lon = 0;
  if (!Decimal(s.substr(11, 10), tiempo)) return false;
  if (s[21] != 'N' && s[21] != 'S') return false;
  if (!Decimal(s.substr(22, 7), lat)) return false;
  if (s[29] != 'E' && s[29] != 'W') return false;
  if (!Decimal(s.substr(30, 8), lon)) return false;
  // The altitude runs from column 38 to 42, or to the end of a shorter item.
  std::string alt = s.substr(38, std::min<size_t>(5, s.size() - 38));
  bool negativo = false;
  if (!alt.empty() && (alt[0] == '+' || alt[0] == '-')) {
    negativo = alt[0] == '-';
    alt = alt.substr(1);
  }
  int64_t metros = 0;
  if (!Decimal(alt, metros)) return false;
  if (lat > 9000000 || lon > 18000000) return false;
  double const grados_lat = (s[21] == 'S' ? -1.0 : 1.0) * static_cast<double>(lat) * 0.00001;
  double const grados_lon = (s[29] == 'W' ? -1.0 : 1.0) * static_cast<double>(lon) * 0.00001;
  TPuntoCoord p;
  p.Set_Position(TPuntoGrados(grados_lon, grados_lat));
  p.Change_Datum(0, -1);
  p.altitud = static_cast<float>(negativo ? -metros : metros);
  fix.Position = p;
  fix.Time.Set_Unix_Seconds(static_cast<double>(tiempo) + kSegundos2000);
  if (!fix.Time.Is_Valid()) return false;
  fix.Position_Valid = true;
  fix.Status = 1;
  fix.Name = user;
  return true;
}

bool TProtocolo_KPL::Parse_Event(char const* item, TDatosGPSActual& fix) {
  std::string s(item);
  if (s.size() < 7 || s.size() > 11) return false;
  auto hex = [](std::string const& t, uint32_t& v) {
    if (t.empty()) return false;
    v = 0;
    for (char c : t) {
      int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
      if (d < 0) return false;
      v = v * 16 + static_cast<uint32_t>(d);
    }
    return true;
  };
  uint32_t tipo = 0;
  uint32_t numero = 0;
  if (!hex(s.substr(1, 2), tipo) || !hex(s.substr(3), numero)) return false;
  std::string texto = tipo == 0 ? "Panic" : tipo == 1 ? "Puerta" : "Other";
  texto += ' ';
  texto += std::to_string(numero);
  fix.Text_18 = texto.c_str();
  fix.Status = 1;
  return true;
}

bool TProtocolo_KPL::Parse_Answer(std::vector<DString> const& items, TListaDatosGPS& fixes, DString& error) {
  DString usuario;
  bool primero = true;
  bool hay_f = false;
  auto agrega = [&](TDatosGPSActual* r) {
    if (primero && fixes.Count() == 1) fixes.Delete_At(0);
    primero = false;
    r->Source_Name = Short_Name;
    r->Name = usuario;
    fixes.Insert(r);
  };
  auto mensaje = [&]() {
    std::unique_ptr<TDatosGPSActual> r(TDatosGPSActual::GetDatosGPSActual());
    r->Position_Valid = true;
    r->Position_Record = false;
    r->Status = 1;
    return r;
  };
  for (size_t i = 1; i < items.size(); ++i) {
    std::string item = items[i].c_str();
    if (item.empty()) continue;
    std::string resto = item.substr(1);
    switch (item[0]) {
      case 'A':
        usuario = resto.c_str();
        break;
      case 'B': {
        std::unique_ptr<TDatosGPSActual> r(TDatosGPSActual::GetDatosGPSActual());
        r->Status = 1;
        if (Parse_Position(item.c_str(), *r, usuario)) agrega(r.release());
        break;
      }
      case 'C': {
        auto r = mensaje();
        r->Command_Text = ("PRQTP:X907=" + resto).c_str();
        agrega(r.release());
        break;
      }
      case 'D':
        if (fixes.Count() > 0) Parse_Event(item.c_str(), fixes.Last());
        break;
      case 'F': {
        int32_t n = 0;
        if (!Decimal32(Trim(resto), n)) {
          error = "Error: Mensaje incompleto. Falta F.";
          return false;
        }
        server_time_ = n;
        hay_f = true;
        break;
      }
      case 'G': {
        int32_t n = 0;
        if (Decimal32(Trim(resto), n)) interval_ = std::min(std::max(n, configured_interval_), kIntervaloMaximo);
        break;
      }
      case 'M': {
        auto r = mensaje();
        r->Text_18 = resto.c_str();
        agrega(r.release());
        break;
      }
      case 'U': {
        int32_t n = 0;
        if (Decimal32(Trim(resto), n)) u_value_ = n;
        break;
      }
      case 'X':
      case 'Y': {
        int32_t codigo = 0;
        DString valor;
        if (Parse_Param_Item(item.c_str(), codigo, valor, false) && Codigo_De_Fichero(codigo) &&
            !Nombre_Desnudo(valor)) {
          if (!g_nombre_rechazado_logueado.exchange(true)) {
            Log_Comm("QTP: item dropped, its file name is not a bare name: " + item);
          }
          break;
        }
        auto r = mensaje();
        r->Command_Text = ("PRQTP:" + item).c_str();
        agrega(r.release());
        break;
      }
      default:
        break;
    }
  }
  if (!hay_f) {
    error = "Error: Mensaje incompleto. Falta F.";
    return false;
  }
  return true;
}

bool TProtocolo_KPL::Query_State(TListaDatosGPS& fixes, TMonitorProc* monitor, DString& error) {
  DString const canal = Channel();
  std::string url = std::string("http://") + Host().c_str() + "/" +
                    (canal.IsEmpty() ? "getstatee.php" : "getstatebroad.php") + "?sid=" +
                    KPL_Encode_Value(session_.c_str()).c_str();
  if (!canal.IsEmpty()) url += std::string("&channel=") + KPL_Encode_Value(canal.c_str()).c_str();
  DString respuesta;
  std::vector<DString> items;
  bool const bien = Send_Request(url.c_str(), respuesta, items, monitor, error);
  Log_Interaction("getstatee", url.c_str(), respuesta.c_str());
  if (!bien) return false;
  if (items.empty()) return true;
  return Parse_Answer(items, fixes, error);
}

DString TProtocolo_KPL::Positions_Url(int32_t from, int32_t to, char const* id, bool fgps) {
  DString const canal = Channel();
  std::string url = std::string("http://") + Host().c_str() + "/" + (canal.IsEmpty() ? "gete.php" : "getbroad.php") +
                    "?sid=" + KPL_Encode_Value(session_.c_str()).c_str() + "&fecha=" + std::to_string(from);
  if (to > 0) url += "&fechaf=" + std::to_string(to);
  if (id != nullptr && id[0] != 0) url += std::string("&imei=") + KPL_Encode_Value(id).c_str();
  if (!canal.IsEmpty()) url += std::string("&channel=") + KPL_Encode_Value(canal.c_str()).c_str();
  if (fgps) url += "&fgps=1";
  return DString(url.c_str());
}

bool TProtocolo_KPL::Query_Positions(TListaDatosGPS& fixes, TMonitorProc* monitor, DString& error, int32_t from,
                                     int32_t to, char const* id, bool fgps) {
  DString const url = Positions_Url(from == -1 ? server_time_ : from, to, id, fgps);
  DString respuesta;
  std::vector<DString> items;
  bool bien = Send_Request(url.c_str(), respuesta, items, monitor, error);
  Log_Interaction("gete", url.c_str(), respuesta.c_str());
  if (bien && !items.empty()) bien = Parse_Answer(items, fixes, error);
  if (!bien) Report_Error(url.c_str(), error.c_str(), respuesta.strlen());
  return bien;
}

void TProtocolo_KPL::Report_Error(char const* failed_url, char const* error, int32_t rx_length) {
  std::string url = std::string("http://") + Host().c_str() + "/regerror.php?sid=" +
                    KPL_Encode_Value(session_.c_str()).c_str() + "&urlerr=" + KPL_Hex(failed_url).c_str() +
                    "&err=" + KPL_Hex(error).c_str() + "&rxlen=" + std::to_string(rx_length);
  DString respuesta;
  DString fallo;
  Http().Download_To_Memory(url.c_str(), respuesta, fallo, nullptr);
  // The report's URL carries the session in hexadecimal; the line names the failed query instead.
  Log_Comm(std::string("QTP regerror: tx=") + failed_url + " err=" + error);
}

bool TProtocolo_KPL::ConectaP(TEventoGPS*, TPuertoCom&, DString& device_name, TCancelFlag, int32_t&, int32_t,
                              DString*[3], bool, TErrorPr& error) {
  server_time_ = 0;
  double const ahora = Ahora();
  if (!session_.IsEmpty() && last_login_ > 0 && ahora - last_login_ < kReloginSegundos) return true;
  last_query_ = 0;
  TMonitorProc monitor;
  DString texto;
  if (!Login(&monitor, texto)) {
    error = TErrorPr(true, texto.c_str(), "");
    return false;
  }
  Espera(1000);
  device_name = "QuorvGPS KPL";
  last_login_ = Ahora();
  return true;
}

char const* TProtocolo_KPL::Exception_Text() const { return "Exception in TProtocolo_KPL::Pregunta_Datos_Actual"; }

bool TProtocolo_KPL::Pregunta_Datos_Actual(TListaDatosGPS& fixes, TPuertoCom&, TMonitorProc* progress, int32_t word,
                                           TErrorPr& error, int32_t) {
  return Poll(fixes, progress, word, error);
}

bool TProtocolo_KPL::Poll(TListaDatosGPS& fixes, TMonitorProc* progress, int32_t word, TErrorPr& error) {
  auto falla = [&](char const* texto) {
    error = TErrorPr(true, texto, "");
    return false;
  };
  auto parado = [&]() { return progress != nullptr && progress->HayStop(); };
  try {
    if (fixes.Count() == 0) fixes.Add_New();
    fixes.Last().Source_Name = Short_Name;
    if (word != 0) {
      fixes.Last().Position_Valid = true;
      return true;
    }
    if (session_.IsEmpty()) return falla("Error , no hay login");
    fixes.Keep_First();
    fixes[0].Name = kPlaceholder;
    DString texto;
    do {
      while (last_query_ > 0 && Ahora() - last_query_ < interval_ && server_time_ >= 2) {
        if (parado()) return falla("Error orden STOP");
        Espera(1000);
      }
      if (parado()) return falla("Error orden STOP");
      int32_t const cuenta = ++g_contador_polls;
      int32_t desde = server_time_;
      if (server_time_ == 0 || cuenta % 10 == 0) {
        if (!Query_State(fixes, progress, texto)) return falla(texto.c_str());
        DString guardado;
        int32_t ultimo = 0;
        if (TConfig::Global().GetPrivateProfileString2(guardado, "GPRS", "GPRS_Last_Time")) {
          Decimal32(Trim(guardado.c_str()), ultimo);
        }
        int32_t const t = server_time_;
        desde = std::max(ultimo, t - kEdadMaxima);
        if (t > 1) desde = std::min(desde, t);
      }
      if (!Query_Positions(fixes, progress, texto, desde, 0, nullptr, false)) return falla(texto.c_str());
      // After a new login the answer held no time; the kept one stands.
      if (server_time_ > 0) {
        TConfig::Global().WritePrivateProfileString2("GPRS", "GPRS_Last_Time", std::to_string(server_time_).c_str());
      }
      last_query_ = Ahora();
    } while (fixes.Count() < 2 && fixes.Count() > 0 && fixes[0].Name == kPlaceholder && !parado());
    if (parado()) return falla("Error orden STOP");
    if (fixes.Count() == 0) return falla("Error, no hay puntos tras el get");
    last_query_ = Ahora();
    return true;
  } catch (...) {
    return falla(Exception_Text());
  }
}

// ---- TProtocolo_KPL_Broadcast ----

TProtocolo_KPL_Broadcast::TProtocolo_KPL_Broadcast() : TProtocolo_KPL("Quorv-Broadcast", "Brod") {}

DString TProtocolo_KPL_Broadcast::Get_Login_Params() {
  DString r("?login=");
  r += KPL_Encode_Value(TConfig::Global().Link_Settings()->GPRS_Broadcast_Login.c_str());
  return r;
}

char const* TProtocolo_KPL_Broadcast::Exception_Text() const {
  return "Exception in TProtocolo_KPL_Broadcast::Pregunta_Datos_Actual";
}

bool TProtocolo_KPL_Broadcast::Pregunta_Datos_Actual(TListaDatosGPS& fixes, TPuertoCom&, TMonitorProc* progress,
                                                     int32_t word, TErrorPr& error, int32_t) {
  bool const bien = Poll(fixes, progress, word, error);
  if (word != 0 || !bien) return bien;
  try {
    double const corte = Reloj_UTC_Ahora() - kEdadMaxima;
    std::vector<TDatosGPSActual*> fuera;
    for (int32_t i = fixes.Count() - 1; i >= 0 && fixes.Count() > 1; --i) {
      if (fixes[i].Time.Unix_Seconds() < corte) {
        fuera.push_back(&fixes[i]);
        fixes.Remove_At(i);
      }
    }
    for (TDatosGPSActual* r : fuera) {
      bool vuelve = false;
      if (!r->Command_Text.IsEmpty() || !r->Text_18.IsEmpty()) {
        for (int32_t i = 0; i < fixes.Count() && !vuelve; ++i) vuelve = fixes[i].Name == r->Name;
      }
      if (vuelve) {
        fixes.Insert(r);
      } else {
        delete r;
      }
    }
  } catch (...) {
    error = TErrorPr(true, Exception_Text(), "");
    return false;
  }
  return !(progress != nullptr && progress->HayStop());
}
