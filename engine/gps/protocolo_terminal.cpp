/*
 * Reads and writes the text lines of NMEA and similar receivers over a port. Bytes that arrive
 * ahead of need wait in the port's pending text: a line reader takes them first, adds what it
 * reads, returns one line and stores the rest. Connecting leaves the first bytes received there,
 * and polling passes sentences to the dispatcher until one completes a fix, adding those of an
 * auxiliary port and copying the receiver's to an output port. Uploads compose sentences and pause
 * after each; they throw on a cancel, while the reading side returns false with an error.
 */
#include "engine/gps/protocolo_terminal.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/registra.h"
#include "engine/elements/balizas.h"
#include "engine/facade/config.h"
#include "engine/gps/nmea_sentence.h"
#include "engine/gps/puerto_com.h"
#include "engine/tracks/punt_vol.h"
#include "engine/tracks/vol_gps.h"
#include "platform/tick_count.h"

namespace {

// Milliseconds of each line read of the NMEA family.
constexpr int32_t kReadTimeoutLineas = 500;

constexpr int32_t kNmeaSpeeds[] = {4800, 9600, 19200, 38400, 57600, 115200};
// NMEA 0183's own speed.
constexpr int32_t kNmeaDefaultSpeed = 4800;

// Bytes of one port read of the sentence reader, and the pending bytes past which a stream without a
// sentence is taken for another protocol.
constexpr int32_t kLecturaNmea = 1000;
constexpr std::size_t kMaxSinNmea = 100;
// Each extra device read within one port read weighs this much in the read-time statistic.
constexpr int32_t kPesoLecturaExtra = 10000;

char const kTextoNoNmea[] = "Error: Receiving no-nmea bytes. Perhaps the GPS is using an other protocol.";
char const kTextoSinNmea[] = " Error receiving NMEA, no message received! ";

std::string Pendientes(TRscombase const& port) {
  // The pending bytes may hold a 0 byte, the first one too: the length is what tells, bounded by the
  // buffer so that a length left behind by a cleared text never reads past it.
  int32_t const capacidad = port.Pending.clentot();
  int32_t const n = std::min<int32_t>(std::max<int32_t>(port.Pending_Length, 0), std::max(capacidad - 1, 0));
  if (n == 0) return std::string();
  return std::string(port.Pending.c_str(), static_cast<std::size_t>(n));
}

// Copies by length and adds a 0, so bytes of value 0 inside the text survive. The source must not
// be the text's own buffer, since memcpy does not allow overlap.
void Pon_Bytes(DString& texto, char const* bytes, std::size_t n) {
  char* p = texto.pchar(static_cast<int>(n + 1));
  std::memcpy(p, bytes, n);
  p[n] = '\0';
}

// Text and length are set as a pair: Pendientes goes by the length, and a stale one would cut the
// bytes short or bring old ones back.
void Pon_Pendientes(TRscombase& port, std::string const& bytes) {
  Pon_Bytes(port.Pending, bytes.data(), bytes.size());
  port.Pending_Length = static_cast<int32_t>(bytes.size());
}

// The start and the LF of the first complete sentence, or false.
bool Busca_Sentencia(std::string const& bytes, std::size_t& inicio, std::size_t& lf) {
  std::size_t desde = 0;
  for (;;) {
    lf = bytes.find('\n', desde);
    if (lf == std::string::npos) return false;
    // The last '$' before the LF wins: in "$GPR$GPGGA,..." the first sentence was cut off, so the
    // start is 4, not 0. A line without '$' is passed over and the search goes on after its LF.
    std::size_t dolar = bytes.rfind('$', lf);
    if (dolar != std::string::npos && dolar >= desde) {
      inicio = dolar;
      return true;
    }
    desde = lf + 1;
  }
}

}  // namespace

// Returns the place of the LF in the joined bytes, counting whatever stood before the '$', or -1.
// For "xx$GPGGA" CR LF that is 9, while the sentence has 8 bytes, so callers test the sign and
// must not take it for a length. Without `wait` there is one short read at most, and -1 leaves
// `error` untouched.
int32_t TProtocolo_Terminal::Read_NMEA_Line(TRscombase& port, DString& sentence, bool wait, int32_t& read_time,
                                            TErrorPr& error) {
  std::string bytes = Pendientes(port);
  std::size_t inicio = 0, lf = 0;
  // A complete sentence already pending is served without touching the port, with a read time of
  // 0.
  bool hallada = Busca_Sentencia(bytes, inicio, lf);
  read_time = 0;
  int32_t esperado = 0;
  int32_t const limite = TConfig::Global().Link_Settings()->Comm_NNEA_Timeout;
  int32_t const timeout = wait ? 100 : 1;
  while (!hallada && (esperado < limite || !wait)) {
    DString leido;
    uint32_t t0 = plat::TickCount();
    int32_t n = port.Read(timeout, leido, kLecturaNmea, false);
    int32_t transcurrido = static_cast<int32_t>(plat::TickElapsed(t0, plat::TickCount()));
    // The statistic is not pure milliseconds: 120 ms spent in three device reads counts as 20120.
    read_time += transcurrido + std::max<int32_t>(port.Read_Calls - 1, 0) * kPesoLecturaExtra;
    // At least the timeout is added, so a port that returns at once with nothing still brings the
    // loop to its limit.
    esperado += std::max(timeout, transcurrido);
    if (n > 0) {
      // Bytes restart the wait only while fewer than 100 are held. Past that the limit runs on
      // although bytes keep coming; otherwise an endless stream without sentences would hold the
      // loop for ever.
      if (wait && bytes.size() < kMaxSinNmea) esperado = 0;
      bytes.append(leido.c_str(), static_cast<std::size_t>(n));
      hallada = Busca_Sentencia(bytes, inicio, lf);
    }
    if (!wait) break;
  }
  if (hallada) {
    Pon_Bytes(sentence, bytes.data() + inicio, lf - inicio + 1);
    Pon_Pendientes(port, bytes.substr(lf + 1));
    return static_cast<int32_t>(lf);
  }
  // What was read stays pending, so the next call can complete a sentence that had only half
  // arrived.
  Pon_Pendientes(port, bytes);
  if (!wait) return -1;
  // More than 100 bytes without a sentence means another protocol, which a new try would not cure,
  // so the error is not retryable. Fewer count as silence, which may pass; on the virtual port
  // that silence has no text and is not logged.
  if (bytes.size() > kMaxSinNmea) {
    RegistraComun((std::string(kTextoNoNmea) + bytes + "@").c_str(), true);
    error = TErrorPr(false, kTextoNoNmea, bytes.c_str());
  } else if (port.Port_Id == kPuertoVirtual) {
    error = TErrorPr(true, "", "");
  } else {
    RegistraComun(kTextoSinNmea, true);
    error = TErrorPr(true, kTextoSinNmea, "");
  }
  return -1;
}

TProtocolo_Terminal::TProtocolo_Terminal(char const* name, char start_char, int32_t read_timeout,
                                         char const* short_name)
    : TProtocolo(name, short_name), Read_Timeout(read_timeout), Start_Char(start_char) {}

TProtocoloNMEA::TProtocoloNMEA() : TProtocolo_Terminal("NMEA", '$', kReadTimeoutLineas, "NMEA") {}

void TProtocoloNMEA::Get_NMEA_Flags(bool& flag1, bool& flag2) {
  flag1 = true;
  flag2 = true;
}
int32_t TProtocoloNMEA::Forced_Baud_Rate(TPuertoCom&, int32_t) { return -1; }
void TProtocoloNMEA::Get_Baud_Rates(std::vector<int32_t>& speeds, int32_t& default_speed, DString&) {
  speeds.assign(std::begin(kNmeaSpeeds), std::end(kNmeaSpeeds));
  default_speed = kNmeaDefaultSpeed;
}
bool TProtocoloNMEA::Capability_45() { return false; }


TProtocolo_Kenwood_Nmea::TProtocolo_Kenwood_Nmea() {
  Name = "Kenwood nmea";
  Estado.Accept_WPL = true;
}
void TProtocolo_Kenwood_Nmea::Get_NMEA_Flags(bool& flag1, bool& flag2) {
  flag1 = true;
  flag2 = false;
}
bool TProtocolo_Kenwood_Nmea::Can_Upload_Waypoints() { return false; }

// On success `index` is the length of the line, whose terminator is dropped, unlike
// Read_NMEA_Line, which keeps the LF. With `report` off, true can also mean that nothing came: the
// line is then empty and `index` is -1, so callers must look at it too.
bool TProtocolo_Terminal::Read_Line(TPuertoCom& port, DString& line, int32_t& index, TErrorPr& error, bool report,
                                    int32_t empty_limit, int32_t largest) {
  std::string texto = Pendientes(port);
  // A complete line already pending is returned without a port read and without adding to
  // Lines_Read.
  if (texto.find(Terminator) == std::string::npos) {
    int32_t const maximo = largest > 0 ? largest : kLecturaNmea;
    int32_t vacias = 0;
    int32_t n = 0;
    DString leido;
    for (;;) {
      n = port.Read(Read_Timeout, leido, maximo, true);
      if (n > 0) break;
      // A limit of 0 or less still allows one read.
      if (++vacias >= std::max<int32_t>(empty_limit, 1)) break;
    }
    // This exit leaves the port's pending text alone, so a partial line is still there for the
    // next call.
    if (n <= 0 && report) {
      error = TErrorPr(true, TIdiomaDefGPS::Texto('M', 1), " Se han dejado de recibir paquetes");
      return false;
    }
    if (n > 0) {
      texto.append(leido.c_str(), static_cast<std::size_t>(n));
      // A short read is usually the first part of a line still arriving.
      if (n < 100) {
        // Just one more read is made, so the short one costs up to one further Read_Timeout. Bytes
        // beyond the first line go back to pending.
        int32_t m = port.Read(Read_Timeout, leido, maximo, true);
        if (m > 0) texto.append(leido.c_str(), static_cast<std::size_t>(m));
      }
    }
    ++Lines_Read;
  }
  std::size_t fin = texto.find(Terminator);
  if (fin != std::string::npos) {
    ++Lines_Terminated;
  } else if (texto.empty()) {
    line.Empty();
    index = -1;
    Pon_Pendientes(port, texto);
    return true;
  } else {
    fin = texto.size() - 1;
  }
  Pon_Bytes(line, texto.data(), fin);
  index = static_cast<int32_t>(fin);
  Pon_Pendientes(port, texto.substr(fin + 1));
  return true;
}

namespace {

// Operation codes that only send: the connection needs no bytes from the receiver.
bool Solo_Envia(int32_t operacion) { return operacion == 1 || operacion == 3 || operacion == 6 || operacion == 15; }

// Silence before the fourth and after the sixth silent 300 ms read of ConectaP.
constexpr int32_t kSilencioAvisoDesde = 701;
constexpr int32_t kSilencioAvisoHasta = 1699;
constexpr int32_t kLecturaConecta = 300;
constexpr int32_t kMaxLineasAux = 100;

constexpr int32_t kPausaWaypoint = 500;
constexpr int32_t kPausaPuntoTrack = 2000;
constexpr int32_t kSondeoCancel = 100;
constexpr int32_t kMaxOtrasSentencias = 5;

char const kTextoSinPosicion[] = "No se reciben mensajes NMEA de posicion";

std::atomic<void (*)(uint32_t)> g_pausa{nullptr};

// Uploads sleep through this hook, which a test can replace; null means the real sleep. The
// acquire load pairs with the release store of the setter, so whatever was prepared before the
// function was installed is visible when it runs.
void Pausa(uint32_t ms) {
  void (*f)(uint32_t) = g_pausa.load(std::memory_order_acquire);
  if (f != nullptr) {
    f(ms);
  } else {
    plat::SleepMs(ms);
  }
}

// The pause after a track point, cut short by the cancel flag.
bool Pausa_Cancelable(uint32_t ms, TCancelFlag cancel) {
  // The pause goes in slices of 100 ms: 2000 takes 20 of them, and 250 goes as 100, 100 and 50. A
  // cancel is thus noticed after one slice at most, and the test at the end catches one set during
  // the last.
  for (uint32_t hecho = 0; hecho < ms; hecho += kSondeoCancel) {
    if (Cancel_Set(cancel)) return false;
    Pausa(std::min<uint32_t>(kSondeoCancel, ms - hecho));
  }
  return !Cancel_Set(cancel);
}

// Uploads return nothing, so a cancel can only leave them as an exception; text 8 and the false
// flag match the cancel error of ConectaP.
[[noreturn]] void Lanza_Cancelado() { TErrorPr::Throw_New(false, TIdiomaDefGPS::Texto('M', 8).c_str(), ""); }

void Escribe_Sentencia(TPuertoCom& port, TNmeaSentence const& s) {
  DString salida;
  s.Compose(salida);
  port.Write(salida.c_str(), salida.strlen(), true);
}

}  // namespace

void Set_Upload_Sleep_For_Tests(void (*sleep_ms)(uint32_t ms)) { g_pausa.store(sleep_ms, std::memory_order_release); }
void Upload_Sleep(uint32_t ms) { Pausa(ms); }

bool TProtocolo_Terminal::ConectaP(TEventoGPS* post, TPuertoCom& port, DString& device_name, TCancelFlag cancel,
                                   int32_t& product_code, int32_t operation, DString* texts[3], bool keep_trying,
                                   TErrorPr& error) {
  int32_t tr = 0;
  try {
    // `tr` marks the phase for the handler at the end: 1 is preparing, 2 waiting for bytes, 3 what
    // follows, identification included. Phase 3 has its own message; the others appear as a number
    // in the text.
    tr = 1;
    Pon_Pendientes(port, std::string());
    // Old pending bytes are dropped first even here. The connection then succeeds without a sign
    // of life from the receiver, and device_name stays as the caller passed it.
    if (Solo_Envia(operation)) return true;
    RegistraComun("TerminalProtocol: Waiting for bytes", true);
    int32_t silencio = 0;
    std::string bytes;
    do {
      tr = 2;
      bytes.clear();
      port.Escape_Function(5);
      DString leido;
      int32_t n = port.Read(kLecturaConecta, leido, port.In_Queue, true);
      if (n > 0) bytes.assign(leido.c_str(), static_cast<std::size_t>(n));
      if (TConfig::Global().Log_NMEA.load(std::memory_order_relaxed)) {
        RegistraComun(bytes.empty() ? "No bytes received!" : bytes.c_str(), true);
      }
      if (bytes.empty()) {
        // The silence is tested before this read is added, so it runs 0, 300, 600, 900 and so on.
        // Only 900, 1200 and 1500 fall in the range: the fourth, fifth and sixth silent reads
        // clear the status word, and later ones wait quietly.
        if (silencio >= kSilencioAvisoDesde && silencio <= kSilencioAvisoHasta && port.Status_Target != nullptr) {
          *port.Status_Target = 0;
          if (post != nullptr) post->Post(kMensajeEstadoLectura, 4, 0);
        }
        silencio += kLecturaConecta;
      }
      if (Start_Char != '\0' && !bytes.empty()) {
        // Bytes before the start character are the tail of a sentence whose head was missed, and
        // they are cut off. Fewer than 100 bytes without any start character are dropped whole,
        // which keeps the loop waiting. A Start_Char of 0 skips this test and accepts any byte.
        std::size_t inicio = bytes.find(Start_Char);
        if (inicio == std::string::npos) {
          if (bytes.size() < kMaxSinNmea) {
            bytes.clear();
          } else {
            error = TErrorPr(false, kTextoNoNmea, bytes.c_str());
          }
        } else {
          bytes.erase(0, inicio);
        }
      }
      Pon_Pendientes(port, bytes);
    } while (bytes.empty() && !Cancel_Set(cancel) && keep_trying);
    tr = 3;
    // A cancel wins over bytes that came in the same pass.
    if (Cancel_Set(cancel)) {
      error = TErrorPr(false, TIdiomaDefGPS::Texto('M', 8).c_str(), "");
      return false;
    }
    RegistraComun("Terminal Protocol: Bytes received!", true);
    // Without keep-trying (a search that starts at the remembered port) the connection needs the
    // device's name, so the receiver is identified on the bytes that came.
    if (!keep_trying && !bytes.empty()) {
      return Identify(post, device_name, port, product_code, cancel, false, texts, operation, error);
    }
    return true;
  } catch (...) {
    // A port that fails while we wait (it vanished, it will not raise DTR) ends this try; the
    // connection loop decides whether to try again.
    DString texto;
    if (tr == 3) {
      texto = TIdiomaDefGPS::Texto('M', 64);
    } else {
      texto = "Undeferror en TProtocolo_Terminal::ConectaP, tr=";
      texto << tr;
    }
    RegistraComun(texto.c_str(), true);
    // Whatever was thrown above leaves as a retryable error with this text; the thrown error's own
    // flag and text are not kept.
    error = TErrorPr(true, texto.c_str(), "");
    return false;
  }
}

bool TProtocolo_Terminal::Pregunta_Datos_Actual(TListaDatosGPS& fixes, TPuertoCom& port, TMonitorProc* progress,
                                                int32_t, TErrorPr& error, int32_t) {
  TDatosGPSActual& fix = fixes[0];
  fix.Source_Name = Short_Name;
  // The shared pointer is held for the whole poll, so the settings passed on by reference stay
  // alive and the same for each sentence, even if others are installed meanwhile.
  std::shared_ptr<TConfigComm const> ajustes = TConfig::Global().Link_Settings();
  int32_t sin_posicion = 0;
  // A null monitor means that the poll cannot be cancelled. The test comes after a sentence, so at
  // least one read is always made.
  auto cancelado = [progress] { return progress != nullptr && progress->HayStop(); };
  do {
    DString sentencia;
    int32_t tiempo = 0;
    if (Read_NMEA_Line(port, sentencia, true, tiempo, error) < 0) return false;
    fix.Read_Time = tiempo;
    int32_t r = Dispatch_Terminal_Sentence(Estado, sentencia.c_str(), fix, sin_posicion, port.Entry, error, *ajustes);
    if (port.Aux_In != nullptr) {
      // The instruments of the auxiliary port add to the fix; their sentences are not the receiver's,
      // so they do not count towards its silence.
      int32_t sin_posicion_aux = 0;
      for (int32_t i = 0; i < kMaxLineasAux; ++i) {
        DString aux;
        int32_t t_aux = 0;
        TErrorPr error_aux;
        // There is no waiting here: a silent auxiliary port costs one read with a 1 ms timeout,
        // and its error goes to a local that is dropped. The bound of 100 lines keeps a fast
        // instrument from holding up the receiver's own sentences.
        if (Read_NMEA_Line(*port.Aux_In, aux, false, t_aux, error_aux) < 0) break;
        Dispatch_Terminal_Sentence(Estado, aux.c_str(), fix, sin_posicion_aux, port.Entry, error_aux, *ajustes);
      }
    }
    // The copy goes out before the result is looked at, so the sentence that completes the fix is
    // passed on too.
    if (port.Out != nullptr) port.Out->Write(sentencia.c_str(), sentencia.strlen(), true);
    if (r == 1) return true;
  } while (sin_posicion < ajustes->Num_Mensajes_NMEA_Error && !cancelado());
  if (!cancelado()) {
    // Estado outlives this call, so the flag set here acts on the polls that follow, not on this
    // one.
    Estado.Accept_GLL = true;
    fix.Status = 0;
    error = TErrorPr(true, kTextoSinPosicion, "");
  } else {
    // Here the cancel error is retryable, while ConectaP gives the same text as not retryable.
    error = TErrorPr(true, TIdiomaDefGPS::Texto('M', 8).c_str(), "");
  }
  return false;
}

bool TProtocolo_Terminal::Read_Line_Logged(TPuertoCom& port, DString& line, int32_t& index, TErrorPr& error,
                                           bool report, int32_t empty_limit, int32_t largest, bool second_try) {
  bool ok = Read_Line(port, line, index, error, report, empty_limit, largest);
  // One further line is tried, and it replaces the first, which is lost. Only the line finally
  // returned reaches the log.
  if (ok && second_try && std::strchr(line.c_str(), '$') == nullptr) {
    ok = Read_Line(port, line, index, error, report, empty_limit, largest);
  }
  if (ok && TConfig::Global().Link_Settings()->Comm_Register_All) RegistraComun(line.c_str(), true);
  return ok;
}

bool TProtocoloNMEA::Identify(TEventoGPS*, DString& device_name, TPuertoCom& port, int32_t&, TCancelFlag cancel,
                              bool keep_trying, DString*[3], int32_t, TErrorPr& error) {
  // With keep-trying the name is given without reading, so it proves nothing about the receiver.
  if (keep_trying) {
    RegistraComun("Not Trying NMEA protocol... ", true);
    device_name = "NMEA";
    return true;
  }
  port.Purge(true);
  RegistraComun("Trying NMEA protocol...", true);
  std::shared_ptr<TConfigComm const> ajustes = TConfig::Global().Link_Settings();
  DString anterior;
  int32_t otras = 0;
  for (;;) {
    DString texto;
    int32_t tiempo = 0;
    if (Read_NMEA_Line(port, texto, true, tiempo, error) < 0 || texto.IsEmpty()) return false;
    TNmeaSentence s;
    if (!s.Parse(texto.c_str(), error)) return false;
    TDatosGPSActual prueba;
    // The fix is a scratch one: all that matters is whether the sentence decodes. GSV lists
    // satellites and carries no position, so accepting it recognises a receiver that has no fix
    // yet.
    if (Decode_Fix_Sentence(s, prueba, port.Entry, anterior.c_str(), *ajustes) || s.Type == "GSV") {
      device_name = "NMEA";
      RegistraComun("NMEA protocol detected!", true);
      return true;
    }
    anterior = s.Type;
    // The fifth sentence that proves nothing ends the search; a malformed one or a silent port
    // ends it sooner.
    if (++otras >= kMaxOtrasSentencias) {
      error = TErrorPr(true, "Error in NMEA sentence received", "");
      return false;
    }
    if (Cancel_Set(cancel)) {
      error = TErrorPr(true, TIdiomaDefGPS::Texto('M', 8).c_str(), "");
      return false;
    }
  }
}

void TProtocoloNMEA::Send_GGA(TPuertoCom& port, char const* type, TDatosGPSActual const& fix) {
  TNmeaSentence s(type);
  Write_GGA(s, type, fix, -1);
  Escribe_Sentencia(port, s);
}

void TProtocoloNMEA::Send_WPL(TPuertoCom& port, TBaliza const& waypoint) {
  TNmeaSentence s;
  s.Make_Sentence("WPL");
  Write_WPL(s, waypoint);
  Escribe_Sentencia(port, s);
  // With 500 ms after each sentence, 100 waypoints take at least 50 s. A cancel does not cut this
  // pause short; the upload sees it afterwards.
  Pausa(kPausaWaypoint);
}

void TProtocoloNMEA::Upload_Waypoints(TEventoGPS* post, TBalizas& waypoints, TPuertoCom& port, TCancelFlag cancel) {
  int32_t n = 0;
  // Places in the list can be empty, so the existing waypoints are counted first; the progress
  // range then equals the number of steps posted below.
  for (int32_t i = 0; i < waypoints.Numero(); ++i) n += waypoints.Existe(i) ? 1 : 0;
  if (post != nullptr) post->Post(kMensajeRangoProgreso, static_cast<WPARAM>(n), 0);
  for (int32_t i = 0; i < waypoints.Numero(); ++i) {
    if (!waypoints.Existe(i)) continue;
    Send_WPL(port, waypoints.Waypoint(i));
    if (post != nullptr) post->Post(kMensajePasoProgreso, 2, 0);
    // The test follows the write, so the waypoints up to this one have already gone out when the
    // cancel is thrown.
    if (Cancel_Set(cancel)) Lanza_Cancelado();
  }
}

void TProtocoloNMEA::Upload_Tracks(TEventoGPS* post, TListaVolGPS& tracks, TPuertoCom& port, TCancelFlag cancel) {
  for (int32_t t = 0; t < tracks.Count(); ++t) {
    if (!tracks.Exists(t)) continue;
    TVolGPS& track = tracks[t];
    int32_t n = track.Num_Points();
    // The range is set anew for each track, so progress starts again with every one.
    if (post != nullptr) post->Post(kMensajeRangoProgreso, static_cast<WPARAM>(n), 0);
    for (int32_t i = 0; i < n; ++i) {
      TPuntVol* punto = track.Point(i);
      if (punto == nullptr) continue;
      TDatosGPSActual fix;
      fix.Position = punto->posicion;
      fix.Time.Set_Unix_Seconds(punto->tiempo);
      fix.Position_Valid = true;
      // The track is sent as if it were live positions, one GGA for each point with its place and
      // time. With 2000 ms after each, 300 points take ten minutes, which is why this pause,
      // unlike that of the waypoints, can be cut short.
      Send_GGA(port, "GGA", fix);
      if (post != nullptr) post->Post(kMensajePasoProgreso, 2, static_cast<LPARAM>(i));
      if (!Pausa_Cancelable(kPausaPuntoTrack, cancel)) Lanza_Cancelado();
    }
  }
}

void TProtocoloNMEA::Upload_Routes(TEventoGPS*, TBalizasBase&, TPuertoCom&, TCancelFlag) { Not_Supported(); }

bool TProtocoloNMEA::Envia_Punto(TPuertoCom& port, TDatosGPSActual const& fix, int32_t) {
  // The sentence type depends on the name alone: a fix with a name goes out as GGAM, one without
  // as plain GGA.
  Send_GGA(port, fix.Name.IsEmpty() ? "GGA" : "GGAM", fix);
  return true;
}

bool TProtocoloNMEA::Has_Real_Time() { return true; }
bool TProtocoloNMEA::Can_Upload_Waypoints() { return true; }
// This is the largest int32_t, so a count of failures kept in that type can never exceed it.
int32_t TProtocoloNMEA::Get_Max_Read_Failures() { return std::numeric_limits<int32_t>::max(); }
