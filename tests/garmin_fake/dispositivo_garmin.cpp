/*
 * Plays a GPS receiver at the far end of a serial line, so that the host's side of the protocol
 * can be run against known data and chosen faults. Start opens the line and runs Bucle on a thread
 * of its own, where Lee cuts packets out of the incoming bytes, Atiende answers them, Orden serves
 * the commands and Toma_Subida stores what the host uploads. Packets that interrupt a transfer
 * wait in pendientes_ and are served before new ones are read. Other threads share the data
 * through three locks: store_ for the waypoints, routes, tracks and laps, recibidos_mutex_ for the
 * packets received, and ocupado_mutex_ for the busy state.
 */
#include "tests/garmin_fake/dispositivo_garmin.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>

#include "engine/elements/baliza.h"
#include "engine/gps/protocolo_garmin.h"
#include "engine/gps/registros_garmin.h"
#include "engine/tracks/punt_vol.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/vol_gps.h"

namespace quorv_test {

namespace {

using Reloj = std::chrono::steady_clock;
constexpr uint8_t kDLE = 0x10;
constexpr uint8_t kETX = 0x03;
constexpr int kEsperaAck = 1000;
constexpr double kPi = 3.14159265358979323846;

// Writes the low byte first, whatever the byte order of the machine: 1234 (0x04D2) becomes D2 04.
// The vector must already reach the last byte written, since none of these helpers makes it grow.
void P16(std::vector<uint8_t>& d, size_t i, uint16_t v) {
  d[i] = static_cast<uint8_t>(v);
  d[i + 1] = static_cast<uint8_t>(v >> 8);
}
void P32(std::vector<uint8_t>& d, size_t i, uint32_t v) {
  for (int k = 0; k < 4; ++k) d[i + k] = static_cast<uint8_t>(v >> (8 * k));
}
// The bits of the float are copied, not its value converted, so the other end must read the same
// four-byte format.
void PF(std::vector<uint8_t>& d, size_t i, float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  P32(d, i, u);
}
void PD(std::vector<uint8_t>& d, size_t i, double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  for (int k = 0; k < 8; ++k) d[i + k] = static_cast<uint8_t>(u >> (8 * k));
}

TPaqueteRx Paquete(uint16_t id, std::vector<uint8_t> const& d) {
  return TPaqueteRx(id, d.data(), static_cast<int32_t>(d.size()));
}

void A_Baliza(WptFalso const& w, TBaliza& b) {
  b.nom = w.name.c_str();
  Garmin_Position_From_Degrees(w.lat, w.lon, b.posicion);
  b.posicion.altitud = w.alt;
}
// Get_Position fills the longitude first, while Garmin_Position_From_Degrees takes the latitude
// first; swapping either pair would compile without complaint.
WptFalso De_Baliza(TBaliza& b) {
  WptFalso w;
  w.name = b.nom.c_str();
  b.posicion.Get_Position(w.lon, w.lat);
  w.alt = b.posicion.altitud;
  return w;
}

}  // namespace

// The tags are sent to the host and also steer the fake itself through Link, Tiene and Tipo. This
// set gives waypoints of type 108, route headers 201, track headers 310 and track points 301. It
// has no A 201, so routes go without link records.
ConfigFalso Device_D108() {
  ConfigFalso c;
  c.product_id = 1234;
  c.description = "Fake eTrex Legend";
  c.tags = {{'P', 0},   {'L', 1},   {'A', 10},  {'A', 100}, {'D', 108}, {'A', 200}, {'D', 201},
            {'D', 108}, {'A', 301}, {'D', 310}, {'D', 301}, {'A', 500}, {'D', 501}, {'A', 600},
            {'D', 600}, {'A', 700}, {'D', 700}, {'A', 800}, {'D', 800}};
  return c;
}

// Differs from the other device in what its transfers hold: A 201 puts link records into routes,
// and the types become 110 for waypoints, 202 for route headers, 312 for track headers and 304 for
// track points.
ConfigFalso Device_D110() {
  ConfigFalso c;
  c.product_id = 1235;
  c.description = "Fake eTrex Vista";
  c.tags = {{'P', 0},   {'L', 1},   {'A', 10},  {'A', 100}, {'D', 110}, {'A', 201}, {'D', 202},
            {'D', 110}, {'D', 210}, {'A', 301}, {'D', 312}, {'D', 304}, {'A', 500}, {'D', 501},
            {'A', 600}, {'D', 600}, {'A', 700}, {'D', 700}, {'A', 800}, {'D', 800}};
  return c;
}

DispositivoGarmin::DispositivoGarmin(ConfigFalso config) : config_(std::move(config)) {}

DispositivoGarmin::~DispositivoGarmin() { Stop(); }

// Returns false when the line cannot be opened, and no thread is started then. The descriptor does
// not block, because Lee and Escribe do their own waiting in short polls that let them notice
// fin_.
bool DispositivoGarmin::Start(std::string const& peer) {
  fd_ = ::open(peer.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd_ < 0) return false;
  termios t;
  // Raw mode keeps the terminal layer from changing or holding back binary data; the 0x03 that
  // closes each frame would otherwise be able to act as an interrupt character. A peer that is not
  // a terminal fails tcgetattr and is used as it is.
  if (::tcgetattr(fd_, &t) == 0) {
    ::cfmakeraw(&t);
    ::tcsetattr(fd_, TCSANOW, &t);
  }
  hilo_ = std::thread([this] { Bucle(); });
  return true;
}

// The order matters: the flag ends the loops, the join waits for the thread, and the descriptor is
// closed once nobody uses it. A second call does nothing more, so the destructor may follow an
// explicit Stop.
void DispositivoGarmin::Stop() {
  fin_ = true;
  if (hilo_.joinable()) hilo_.join();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// Hands out a copy made under the lock, so the caller can go through it while the thread keeps
// adding packets.
std::vector<RecibidoFalso> DispositivoGarmin::Received() {
  std::lock_guard<std::mutex> lock(recibidos_mutex_);
  return recibidos_;
}

void DispositivoGarmin::Clear_Received() {
  std::lock_guard<std::mutex> lock(recibidos_mutex_);
  recibidos_.clear();
}

// Falls back to 1 when no L tag is listed. It looks at the tags even when protocol_array is off,
// unlike Tipo.
int DispositivoGarmin::Link() const {
  for (auto const& t : config_.tags) {
    if (t.first == 'L') return t.second;
  }
  return 1;
}

bool DispositivoGarmin::Tiene(char letra, int numero) const {
  for (auto const& t : config_.tags) {
    if (t.first == letra && t.second == numero) return true;
  }
  return false;
}

// Gives the first tag of the letter within the range, so the order of the tags decides when
// several fit. For Device_D110, 'D' from 200 to 209 gives 202, and 210 is passed over. Without a
// protocol array the host is never told the types, so the caller's default is used.
int DispositivoGarmin::Tipo(char letra, int desde, int hasta, int defecto) const {
  if (!config_.protocol_array) return defecto;
  for (auto const& t : config_.tags) {
    if (t.first == letra && t.second >= desde && t.second <= hasta) return t.second;
  }
  return defecto;
}

// Sending and receiving both take the packet number from here, so uploads are recognised under the
// same link protocol that downloads use.
uint16_t DispositivoGarmin::Pid_Wpt() const {
  return Link() == 2 ? garmin_pid::Wpt_Data_L002 : garmin_pid::Wpt_Data_L001;
}
uint16_t DispositivoGarmin::Pid_Rte_Wpt() const {
  return Link() == 2 ? garmin_pid::Rte_Wpt_Data_L002 : garmin_pid::Rte_Wpt_Data_L001;
}

// A write may take part of the bytes or none, so it goes on from hecho until all are out. The 50
// ms limit on each wait lets Stop end it even when the host has ceased to read.
void DispositivoGarmin::Escribe(std::vector<uint8_t> const& bytes) {
  size_t hecho = 0;
  while (fd_ >= 0 && hecho < bytes.size() && !fin_) {
    ssize_t k = ::write(fd_, bytes.data() + hecho, bytes.size() - hecho);
    if (k > 0) {
      hecho += static_cast<size_t>(k);
    } else {
      pollfd p = {fd_, POLLOUT, 0};
      ::poll(&p, 1, 50);
    }
  }
}

void DispositivoGarmin::Envia(TPaqueteRx const& p) { Escribe(TProtocoloGarmin::Frame(p)); }

// Waits up to ms milliseconds for one valid packet. Bytes of an unfinished frame stay in entrada_
// between calls, so the 20 ms calls from Bucle can collect a slow frame piece by piece. Buffered
// bytes are examined before the clock, so a frame already there is returned even when no time is
// left.
bool DispositivoGarmin::Lee(TPaqueteRx& paquete, int ms) {
  auto const fin = Reloj::now() + std::chrono::milliseconds(ms);
  for (;;) {
    // A whole frame in what came: DLE, the stuffed body, DLE ETX.
    while (!entrada_.empty() && entrada_[0] != kDLE) entrada_.erase(entrada_.begin());
    std::vector<uint8_t> cuerpo;
    bool completo = false;
    size_t i = 1;
    while (i < entrada_.size()) {
      uint8_t const b = entrada_[i];
      if (b == kDLE) {
        // A DLE at the end of the buffer may be half of a doubled one or the start of the closing
        // pair. The bytes are left in place and the frame is parsed again from its start when more
        // arrive.
        if (i + 1 >= entrada_.size()) break;
        if (entrada_[i + 1] == kETX) {
          completo = true;
          i += 2;
          break;
        }
        // Inside the body a DLE travels doubled, so that it is not taken for the end: a length of
        // 16 arrives as 10 10 and goes into cuerpo as one byte.
        cuerpo.push_back(kDLE);
        i += 2;
        continue;
      }
      cuerpo.push_back(b);
      ++i;
    }
    if (completo) {
      entrada_.erase(entrada_.begin(), entrada_.begin() + static_cast<long>(i));
      uint32_t suma = 0;
      for (uint8_t b : cuerpo) suma += b;
      // The body is id, length, data and a checksum that brings the sum of all its bytes to a
      // multiple of 256. For 06 02 0A 00 EE the size is 2 + 3 = 5 and the sum is 256, so it
      // passes. A body that fails is answered with a Nak for its first byte and is not recorded,
      // and the search goes on within the same time limit.
      if (cuerpo.size() < 3 || cuerpo[1] + 3u != cuerpo.size() || (suma & 0xFF) != 0) {
        if (!cuerpo.empty()) Envia(TPaqueteRx(garmin_pid::Nak_Byte, static_cast<uint16_t>(cuerpo[0])));
        continue;
      }
      paquete = TPaqueteRx(cuerpo[0], cuerpo.data() + 2, cuerpo[1]);
      {
        std::lock_guard<std::mutex> lock(recibidos_mutex_);
        recibidos_.push_back({paquete.Id, paquete.Data});
      }
      return true;
    }
    auto const ahora = Reloj::now();
    if (ahora >= fin || fin_) return false;
    pollfd p = {fd_, POLLIN, 0};
    int espera = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(fin - ahora).count());
    // Each wait is cut to 20 ms at most, so that a Stop is noticed soon even during a one-second
    // wait for an ACK.
    if (::poll(&p, 1, espera < 20 ? espera : 20) <= 0) continue;
    uint8_t b[512];
    ssize_t k = ::read(fd_, b, sizeof b);
    if (k <= 0) continue;
    // Echoed bytes go back as they came and never reach entrada_, so the host sees its own frames
    // and Lee finds no packet in them. Echo is tested first and wins if silent is set too.
    if (echo) {
      Escribe(std::vector<uint8_t>(b, b + k));
      continue;
    }
    if (silent) continue;
    entrada_.insert(entrada_.end(), b, b + k);
  }
}

// Sends one packet and returns true once the host acknowledges it. A Nak brings another send, up
// to five in all; silence for kEsperaAck milliseconds gives up at once. Any other packet means the
// host has moved on: it is kept in pendientes_ for Bucle, and false tells the caller to end its
// transfer.
bool DispositivoGarmin::Envia_Esperando(TPaqueteRx const& p) {
  // Each Nak sent here must itself be acknowledged by the host before the packet proper goes out.
  while (nak_download > 0 && !fin_) {
    --nak_download;
    Envia(TPaqueteRx(garmin_pid::Nak_Byte, p.Id));
    TPaqueteRx r;
    if (!Lee(r, kEsperaAck)) return false;
    if (r.Id != garmin_pid::Ack_Byte) {
      pendientes_.push_back(r);
      return false;
    }
  }
  for (int envio = 0; envio < 5 && !fin_; ++envio) {
    if (bad_frames > 0) {
      --bad_frames;
      std::vector<uint8_t> trama = TProtocoloGarmin::Frame(p);
      // The third byte from the end stands just before the closing DLE ETX, so changing it spoils
      // the checksum and leaves the frame's end alone. If the change happens to give a DLE, as
      // 0x4A does, it becomes 0x11; a lone DLE there would pair with the closing one and hide the
      // end of the frame.
      trama[trama.size() - 3] ^= 0x5A;
      if (trama[trama.size() - 3] == kDLE) trama[trama.size() - 3] ^= 1;
      Escribe(trama);
    } else {
      Envia(p);
    }
    TPaqueteRx r;
    if (!Lee(r, kEsperaAck)) return false;
    if (r.Id == garmin_pid::Ack_Byte) return true;
    if (r.Id == garmin_pid::Nak_Byte) continue;
    pendientes_.push_back(r);
    return false;
  }
  return false;
}

// Answers at once if the device is idle already. A packet still on the line does not count as
// busy, since the state changes only after Lee has returned it.
bool DispositivoGarmin::Wait_Idle(int ms) {
  std::unique_lock<std::mutex> lock(ocupado_mutex_);
  return ocupado_cambia_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !ocupado_; });
}

bool DispositivoGarmin::Wait_Pvt_Starts(int n, int ms) {
  // A start is counted while the device serves the command, and every exchange's end notifies.
  std::unique_lock<std::mutex> lock(ocupado_mutex_);
  // The count runs on from earlier commands, so n is a total and not the number of starts since
  // this call.
  return ocupado_cambia_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return pvt_starts_.load() >= n; });
}

void DispositivoGarmin::Ocupado(bool ocupado) {
  {
    std::lock_guard<std::mutex> lock(ocupado_mutex_);
    // Bucle reports idle on every empty turn; leaving here when nothing changed spares the waiting
    // threads those wake-ups.
    if (ocupado_ == ocupado) return;
    ocupado_ = ocupado;
  }
  ocupado_cambia_.notify_all();
}

// Everything that touches pendientes_ runs on this thread, which is why the queue has no lock. The
// short Lee keeps the loop turning, so that position packets go out between the host's requests.
void DispositivoGarmin::Bucle() {
  auto ultimo_pvt = Reloj::now();
  while (!fin_) {
    TPaqueteRx p;
    bool hay = false;
    if (!pendientes_.empty()) {
      p = pendientes_.front();
      pendientes_.pop_front();
      hay = true;
    } else {
      hay = Lee(p, 20);
    }
    if (hay && !silent && !echo) {
      Ocupado(true);
      Atiende(p);
    }
    // A host packet that ended the exchange is the next one's start: busy until it is served.
    if (pendientes_.empty()) Ocupado(false);
    // Position packets are sent from here at least 200 ms apart, and a transfer being served in
    // Atiende holds them back until it ends.
    if (pvt_ && !silent && !echo && Reloj::now() - ultimo_pvt > std::chrono::milliseconds(200)) {
      ultimo_pvt = Reloj::now();
      Envia_Pvt();
    }
  }
}

// Answers one host packet. The order of the tests is part of the behaviour: a product request is
// handled before the fault counters, so nak_next, refuse_count and lose_ack act on later traffic
// and leave the identification alone.
void DispositivoGarmin::Atiende(TPaqueteRx const& p) {
  // Answering an ACK or a Nak could set both ends acknowledging each other without end.
  if (p.Id == garmin_pid::Ack_Byte || p.Id == garmin_pid::Nak_Byte) return;
  if (p.Id == garmin_pid::Product_Rqst) {
    if (ignore_rqst) {
      Envia(TPaqueteRx(garmin_pid::Records, static_cast<uint16_t>(0)));
      return;
    }
    Envia(TPaqueteRx(garmin_pid::Ack_Byte, p.Id));
    // primera_peticion_ stays true while strays are sent, so each new request uses up one of them.
    // With stray_identify at 1, the first request gets a track packet and the second a real
    // identification, after which the counter has no effect.
    if (primera_peticion_ && stray_identify > 0) {
      --stray_identify;
      Envia_Esperando(TPaqueteRx(garmin_pid::Trk_Data, static_cast<uint16_t>(0)));
      return;
    }
    primera_peticion_ = false;
    Identificacion();
    return;
  }
  if (nak_next > 0) {
    --nak_next;
    Envia(TPaqueteRx(garmin_pid::Nak_Byte, p.Id));
    return;
  }
  if (refuse_id == p.Id && refuse_count > 0) {
    --refuse_count;
    Envia(TPaqueteRx(garmin_pid::Nak_Byte, p.Id));
    return;
  }
  // The packet is dropped whole, neither stored nor obeyed, so a copy sent again by the host is
  // stored once. A negative lose_ack_id matches any packet.
  if (lose_ack > 0 && (lose_ack_id < 0 || lose_ack_id == p.Id)) {
    --lose_ack;
    return;
  }
  if (p.Id == garmin_pid::Unit_Id_Request) {
    if (config_.unit_id) Envia(TPaqueteRx(garmin_pid::Ack_Byte, p.Id));
    return;
  }
  if (p.Id == garmin_pid::Command_Data) {
    uint16_t const comando = p.Length() >= 2 ? static_cast<uint16_t>(p.Data[0] | (p.Data[1] << 8)) : 0;
    // A device without a unit id gives no answer at all here, not even an ACK, so the host has to
    // run into its own timeout.
    if (comando == garmin_cmnd::Transfer_Unit_Id && !config_.unit_id) return;
    // The ACK must go out before Orden, whose data packets wait in turn for the host's ACKs.
    Envia(TPaqueteRx(garmin_pid::Ack_Byte, p.Id));
    Orden(comando);
    return;
  }
  // Stored before the answer, so that a host that has its ACK finds it in the store.
  Toma_Subida(p);
  Envia(TPaqueteRx(garmin_pid::Ack_Byte, p.Id));
}

// The product packet holds the id and the software number in two bytes each, then the description
// and the further texts, each closed by a zero byte. The protocol array, if the device has one,
// goes last.
void DispositivoGarmin::Identificacion() {
  std::vector<uint8_t> d(4, 0);
  P16(d, 0, config_.product_id);
  P16(d, 2, static_cast<uint16_t>(config_.software));
  d.insert(d.end(), config_.description.begin(), config_.description.end());
  d.push_back(0);
  for (auto const& t : config_.further) {
    d.insert(d.end(), t.begin(), t.end());
    d.push_back(0);
  }
  Envia_Esperando(Paquete(garmin_pid::Product_Data, d));
  for (auto const& t : config_.ext_product) {
    std::vector<uint8_t> e(t.begin(), t.end());
    e.push_back(0);
    Envia_Esperando(Paquete(garmin_pid::Ext_Product_Data, e));
  }
  if (!config_.protocol_array) return;
  std::vector<uint8_t> a;
  // Three bytes for each tag, the letter and then the number with its low byte first: D 310
  // (0x0136) goes out as 44 36 01.
  for (auto const& t : config_.tags) {
    a.push_back(static_cast<uint8_t>(t.first));
    a.push_back(static_cast<uint8_t>(t.second));
    a.push_back(static_cast<uint8_t>(t.second >> 8));
  }
  Envia_Esperando(Paquete(garmin_pid::Protocol_Array, a));
}

void DispositivoGarmin::Orden(uint16_t comando) {
  switch (comando) {
    case garmin_cmnd::Abort_Transfer:
      break;
    case garmin_cmnd::Transfer_Wpt:
      Envia_Balizas();
      break;
    case garmin_cmnd::Transfer_Rte:
      Envia_Rutas();
      break;
    case garmin_cmnd::Transfer_Trk:
      Envia_Tracks();
      break;
    case garmin_cmnd::Transfer_Laps:
      Envia_Vueltas();
      break;
    case garmin_cmnd::Transfer_Posn: {
      std::vector<uint8_t> d(16, 0);
      PD(d, 0, config_.lat * kPi / 180.0);
      PD(d, 8, config_.lon * kPi / 180.0);
      Envia_Esperando(Paquete(garmin_pid::Position_Data, d));
      break;
    }
    case garmin_cmnd::Transfer_Time: {
      std::vector<uint8_t> d;
      Garmin_Write_Date_Time(TTempsUTC(TTemps64_UTC(clock)), 600, d);
      Envia_Esperando(Paquete(garmin_pid::Date_Time_Data, d));
      break;
    }
    case garmin_cmnd::Transfer_Unit_Id: {
      std::vector<uint8_t> d(4, 0);
      P32(d, 0, config_.serial);
      Envia_Esperando(Paquete(garmin_pid::Unit_Id, d));
      break;
    }
    case garmin_cmnd::Start_Pvt_Data:
      ++pvt_starts_;
      pvt_ = true;
      break;
    case 50:  // stop PVT data
      pvt_ = false;
      break;
    case garmin_cmnd::Turn_Off_Pwr:
      // The loop does not look at off_, so the thread goes on answering packets after this; what
      // stops is the position data.
      off_ = true;
      pvt_ = false;
      break;
    default:
      break;
  }
}

// The packets are built under store_ and sent after it is released, because each send may wait a
// second or more for the host. The host gets the number of records, the records and a closing
// packet, and the first send that fails ends the transfer.
void DispositivoGarmin::Envia_Balizas() {
  int const tipo = Tipo('D', 100, 199, 100);
  std::vector<TPaqueteRx> paquetes;
  {
    std::lock_guard<std::mutex> lock(store_);
    for (auto const& w : waypoints) {
      TBaliza b;
      A_Baliza(w, b);
      std::vector<uint8_t> d;
      Garmin_Write_Waypoint(b, tipo, d);
      paquetes.push_back(Paquete(Pid_Wpt(), d));
    }
  }
  if (!Envia_Esperando(TPaqueteRx(garmin_pid::Records, static_cast<uint16_t>(paquetes.size())))) return;
  // An empty list ends with the count of zero and has no closing packet, unlike routes and tracks,
  // which send theirs even when empty.
  if (paquetes.empty()) return;
  for (auto const& p : paquetes) {
    if (!Envia_Esperando(p)) return;
  }
  Envia_Esperando(TPaqueteRx(garmin_pid::Xfer_Cmplt, garmin_cmnd::Transfer_Wpt));
}

// The announced count covers headers, links and waypoints alike. A route of three waypoints makes
// 1 + 3 + 2 = 6 records with links, and 4 without them.
void DispositivoGarmin::Envia_Rutas() {
  int const tipo_wpt = Tipo('D', 100, 199, 100);
  int const tipo_hdr = Tipo('D', 200, 209, 201);
  bool const enlaces = Tiene('A', 201);
  std::vector<TPaqueteRx> paquetes;
  {
    std::lock_guard<std::mutex> lock(store_);
    int numero = 0;
    for (auto const& r : routes) {
      TRuta ruta(nullptr);
      ruta.nom = r.name.c_str();
      std::vector<uint8_t> d;
      Garmin_Write_Route_Header(ruta, numero++, tipo_hdr, d);
      paquetes.push_back(Paquete(garmin_pid::Rte_Hdr, d));
      for (size_t i = 0; i < r.wpts.size(); ++i) {
        // A link joins two waypoints, so it goes before every waypoint but the first.
        if (enlaces && i > 0) {
          Garmin_Write_Route_Link(d);
          paquetes.push_back(Paquete(garmin_pid::Rte_Link_Data, d));
        }
        TBaliza b;
        A_Baliza(r.wpts[i], b);
        Garmin_Write_Waypoint(b, tipo_wpt, d);
        paquetes.push_back(Paquete(Pid_Rte_Wpt(), d));
      }
    }
  }
  if (!Envia_Esperando(TPaqueteRx(garmin_pid::Records, static_cast<uint16_t>(paquetes.size())))) return;
  for (auto const& p : paquetes) {
    if (!Envia_Esperando(p)) return;
  }
  Envia_Esperando(TPaqueteRx(garmin_pid::Xfer_Cmplt, garmin_cmnd::Transfer_Rte));
}

void DispositivoGarmin::Envia_Tracks() {
  int const tipo_pt = Tipo('D', 300, 309, 300);
  // The default of -1 means that the device has no header type: its tracks are then sent as bare
  // points, and their names are not transmitted.
  int const tipo_hdr = Tipo('D', 310, 319, -1);
  std::vector<TPaqueteRx> paquetes;
  {
    std::lock_guard<std::mutex> lock(store_);
    int indice = 0;
    for (auto const& t : tracks) {
      std::vector<uint8_t> d;
      if (tipo_hdr >= 0) {
        TVolGPS track;
        track.nom = t.name.c_str();
        track.numero_vuelo = indice;
        Garmin_Write_Track_Header(track, tipo_hdr, d);
        paquetes.push_back(Paquete(garmin_pid::Trk_Hdr, d));
      }
      ++indice;
      for (size_t i = 0; i < t.pts.size(); ++i) {
        PuntoFalso const& q = t.pts[i];
        TPuntVol p;
        Garmin_Position_From_Degrees(q.lat, q.lon, p.posicion);
        p.posicion.altitud = q.alt;
        if (q.alt == TPuntoCoord::kSinAltitud) p.flags &= ~TPuntVol::kAltitudValida;
        p.tiempo = q.time;
        // kUnido ties a point to the one before it, so the first point of a track goes out without
        // it, whatever its new_seg says. Sent back by a host that keeps the flag, that point is
        // stored with new_seg true.
        if (i == 0 || q.new_seg) p.flags &= ~TPuntVol::kUnido;
        Garmin_Write_Track_Point(p, tipo_pt, d);
        paquetes.push_back(Paquete(garmin_pid::Trk_Data, d));
      }
    }
  }
  if (!Envia_Esperando(TPaqueteRx(garmin_pid::Records, static_cast<uint16_t>(paquetes.size())))) return;
  for (auto const& p : paquetes) {
    if (!Envia_Esperando(p)) return;
  }
  Envia_Esperando(TPaqueteRx(garmin_pid::Xfer_Cmplt, garmin_cmnd::Transfer_Trk));
}

void DispositivoGarmin::Envia_Vueltas() {
  std::vector<TPaqueteRx> paquetes;
  {
    std::lock_guard<std::mutex> lock(store_);
    uint16_t indice = 0;
    for (auto const& v : laps) {
      // The lap record of the newer devices: index, start time at 4, calories at 36.
      std::vector<uint8_t> d(44, 0);
      P16(d, 0, indice++);
      P32(d, 4, Unix_To_Garmin_Time(v.start));
      P16(d, 36, v.kcal);
      paquetes.push_back(Paquete(garmin_pid::Lap, d));
    }
  }
  Envia(TPaqueteRx(garmin_pid::Records, static_cast<uint16_t>(paquetes.size())));
  // The host takes laps without acknowledging them: a short pause stands for the wait.
  for (auto const& p : paquetes) {
    TPaqueteRx r;
    // The result is ignored because no ACK is required; the call ends early if the host does send
    // something.
    Lee(r, 50);
    Envia(p);
  }
  TPaqueteRx r;
  Lee(r, 50);
  Envia(TPaqueteRx(garmin_pid::Xfer_Cmplt, garmin_cmnd::Transfer_Laps));
}

void DispositivoGarmin::Envia_Pvt() {
  if (stray_pvt > 0) {
    // The stray packet takes the place of one position packet and is not counted in pvt_sent_, so
    // the simulated movement does not skip a step.
    --stray_pvt;
    Envia(TPaqueteRx(garmin_pid::Records, static_cast<uint16_t>(1)));
    return;
  }
  std::vector<uint8_t> s(84, 0);
  // Twelve slots of seven bytes fill the 84. The first six carry the numbers 1 to 6, and the
  // others are marked with 0xFF.
  for (int k = 0; k < 12; ++k) {
    size_t const o = static_cast<size_t>(k) * 7;
    s[o] = static_cast<uint8_t>(k < 6 ? k + 1 : 0xFF);
    P16(s, o + 1, static_cast<uint16_t>(k < 6 ? 4000 + k : 0));
    s[o + 3] = 45;
    P16(s, o + 4, 90);
    s[o + 6] = k < 6 ? 0x05 : 0;
  }
  Envia(Paquete(garmin_pid::Satellite_Data, s));
  // The fields are packed without padding: the two-byte value at 16 puts the first double at 18.
  // Writing byte by byte avoids any need for alignment, which a plain struct would not give.
  std::vector<uint8_t> d(64, 0);
  PF(d, 0, 100.0f);
  PF(d, 4, 5.0f);
  PF(d, 8, 4.0f);
  PF(d, 12, 3.0f);
  P16(d, 16, 3);
  // With a step, every packet sent moves the fix one second on and pvt_step degrees in latitude.
  // From latitude 41 with a step of 0.001, the third packet has n = 2 and reports 41.002. Without
  // a step, time and place follow clock and the configuration unchanged.
  int const n = config_.pvt_step != 0.0 ? pvt_sent_.load() : 0;
  // The time of week of the clock (whole GPS weeks since 31 December 1989 in wn_days).
  double const desde = clock + n - kGarminEpoch;
  // Rounds down to whole weeks, still counted in days. Ten days after the epoch give 7 here, and
  // the remaining three days go out as 259200 seconds plus 18. That same 18 is written at offset
  // 58, so the two should change together.
  uint32_t const dias = static_cast<uint32_t>(std::floor(desde / 86400.0 / 7.0) * 7.0);
  PD(d, 18, desde - dias * 86400.0 + 18.0);
  PD(d, 26, (config_.lat + n * config_.pvt_step) * kPi / 180.0);
  PD(d, 34, config_.lon * kPi / 180.0);
  PF(d, 42, 1.0f);
  PF(d, 46, 1.0f);
  PF(d, 50, 0.0f);
  PF(d, 54, 0.0f);
  P16(d, 58, 18);
  P32(d, 60, dias);
  Envia(Paquete(garmin_pid::Pvt_Data, d));
  ++pvt_sent_;
}

// Adds an uploaded record to the store, read with the same types that Tipo gives for sending.
// Nothing is merged or replaced: a waypoint uploaded twice is there twice. The lock is held
// throughout, so another thread that takes store_ sees whole records.
void DispositivoGarmin::Toma_Subida(TPaqueteRx const& p) {
  std::lock_guard<std::mutex> lock(store_);
  try {
    if (p.Id == garmin_pid::Records) {
      // A new count starts a new transfer, so later points must not be added to the route or track
      // of the previous one.
      ruta_subida_ = -1;
      track_subida_ = -1;
    } else if (p.Id == Pid_Wpt()) {
      TBaliza b;
      Garmin_Read_Waypoint(p.Data, Tipo('D', 100, 199, 100), b);
      waypoints.push_back(De_Baliza(b));
    } else if (p.Id == garmin_pid::Rte_Hdr) {
      TRuta r(nullptr);
      int32_t numero = 0;
      Garmin_Read_Route_Header(p.Data, Tipo('D', 200, 209, 201), r, numero);
      routes.push_back({r.nom.c_str(), {}});
      ruta_subida_ = static_cast<int>(routes.size()) - 1;
    } else if (p.Id == Pid_Rte_Wpt()) {
      // A waypoint that comes without a route header opens a nameless route, which then takes the
      // ones that follow. Track points without a header are treated likewise.
      if (ruta_subida_ < 0) {
        routes.push_back({});
        ruta_subida_ = static_cast<int>(routes.size()) - 1;
      }
      TBaliza b;
      Garmin_Read_Waypoint(p.Data, Tipo('D', 100, 199, 100), b);
      routes[static_cast<size_t>(ruta_subida_)].wpts.push_back(De_Baliza(b));
    } else if (p.Id == garmin_pid::Trk_Hdr) {
      TVolGPS t;
      // The default is 310 here and not the -1 used for sending, since a header that has arrived
      // needs some type to be read with.
      Garmin_Read_Track_Header(p.Data, Tipo('D', 310, 319, 310), t);
      tracks.push_back({t.nom.c_str(), {}});
      track_subida_ = static_cast<int>(tracks.size()) - 1;
    } else if (p.Id == garmin_pid::Trk_Data) {
      if (track_subida_ < 0) {
        tracks.push_back({});
        track_subida_ = static_cast<int>(tracks.size()) - 1;
      }
      TPuntVol q;
      Garmin_Read_Track_Point(p.Data, Tipo('D', 300, 309, 300), q);
      PuntoFalso f;
      q.posicion.Get_Position(f.lon, f.lat);
      // The reverse of what Envia_Tracks does: a point without a valid altitude is stored with the
      // kSinAltitud mark, so both directions can be compared directly.
      f.alt = (q.flags & TPuntVol::kAltitudValida) != 0 ? q.posicion.altitud : TPuntoCoord::kSinAltitud;
      f.time = q.tiempo;
      f.new_seg = (q.flags & TPuntVol::kUnido) == 0;
      tracks[static_cast<size_t>(track_subida_)].pts.push_back(f);
    } else if (p.Id == garmin_pid::Xfer_Cmplt) {
      xfer_value_ = p.Length() >= 2 ? p.Data[0] | (p.Data[1] << 8) : 0;
    } else if (p.Id == garmin_pid::Date_Time_Data) {
      TTempsUTC t;
      Garmin_Read_Date_Time(p.Data, 600, t);
      // The uploaded time becomes the device's clock, from which later time requests and position
      // packets are answered.
      clock = t.To_Temps64().segundos;
    }
  } catch (...) {
    // A record the fake cannot read is dropped; the tests compare the store.
  }
}

}  // namespace quorv_test
