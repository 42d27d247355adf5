#pragma once

// A fake Garmin receiver: the device's side of the Garmin serial link (L001, or L002 with its own
// waypoint ids) on the peer end of a socat pty pair, built on the engine's packet framing and data
// records. It identifies itself, answers the device commands (waypoints, routes with links, tracks
// with headers, laps, position, time, PVT start and stop, switch-off, abort), takes uploads packet by
// packet into its store, and fails on demand. Both our protocol and an outside host (gpsbabel) talk
// to it.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/gps/paquete_rx.h"

namespace quorv_test {

struct WptFalso {
  std::string name;
  double lat = 0.0;
  double lon = 0.0;
  // -9999 none.
  float alt = -9999.0f;
};

struct RutaFalsa {
  std::string name;
  std::vector<WptFalso> wpts;
};

struct PuntoFalso {
  double lat = 0.0;
  double lon = 0.0;
  float alt = -9999.0f;
  // Seconds since 1970 UTC; 0 none.
  double time = 0.0;
  bool new_seg = false;
};

struct TrackFalso {
  std::string name;
  std::vector<PuntoFalso> pts;
};

struct VueltaFalsa {
  double start = 0.0;
  uint16_t kcal = 0;
};

struct ConfigFalso {
  uint16_t product_id = 1234;
  int16_t software = 320;
  std::string description = "Fake Garmin";
  std::vector<std::string> further;          // further texts of Product_Data
  std::vector<std::string> ext_product;      // Ext_Product_Data packets, one text each
  bool protocol_array = true;
  std::vector<std::pair<char, uint16_t>> tags;
  bool unit_id = true;
  uint32_t serial = 3456789012u;
  // Position of the D700 answer and of the PVT stream.
  double lat = 42.5;
  double lon = 1.5;
  // Each PVT record this many degrees north of the one before and one second later (0: all alike).
  double pvt_step = 0.0;
};

// The announcements of the two reference devices.
ConfigFalso Device_D108();
ConfigFalso Device_D110();

// What the fake saw the host send.
struct RecibidoFalso {
  uint16_t id;
  std::vector<uint8_t> data;
};

class DispositivoGarmin {
 public:
  explicit DispositivoGarmin(ConfigFalso config);
  ~DispositivoGarmin();
  DispositivoGarmin(DispositivoGarmin const&) = delete;
  DispositivoGarmin& operator=(DispositivoGarmin const&) = delete;

  // Starts the device thread on the peer end (a path the pty pair made); false when it does not open.
  bool Start(std::string const& peer);
  void Stop();

  // ---- The store ----
  std::vector<WptFalso> waypoints;
  std::vector<RutaFalsa> routes;
  std::vector<TrackFalso> tracks;
  std::vector<VueltaFalsa> laps;
  // The device clock as sent with Date_Time_Data (seconds since 1970 UTC).
  double clock = 1700000000.0;
  // Locks the store against the device thread: the tests fill and read it while the device is idle.
  std::mutex& Store_Lock() { return store_; }

  // ---- Faults on demand (set before the exchange) ----
  std::atomic<bool> echo{false};        // echoes every byte and does nothing else
  std::atomic<bool> silent{false};      // never answers
  std::atomic<int> nak_next{0};         // NAKs the next n packets of the host
  std::atomic<int> refuse_id{-1};       // NAKs packets of this id ...
  std::atomic<int> refuse_count{0};     // ... this many times
  std::atomic<int> lose_ack{0};         // leaves the next n packets of the host unanswered ...
  std::atomic<int> lose_ack_id{-1};     // ... of this id only (-1 any)
  std::atomic<int> stray_identify{0};   // a stray packet after the first ACK of Product_Rqst
  std::atomic<int> stray_pvt{0};        // stray packets instead of the next PVT records
  std::atomic<int> bad_frames{0};       // corrupted frames at the start of a track download
  std::atomic<int> nak_download{0};     // NAKs sent in place of the next packets of a download
  std::atomic<bool> ignore_rqst{false}; // answers Product_Rqst with another packet, never its ACK

  // ---- What happened ----
  std::vector<RecibidoFalso> Received();
  void Clear_Received();
  int Pvt_Starts() const { return pvt_starts_.load(); }
  // PVT records (51) sent so far.
  int Pvt_Sent() const { return pvt_sent_.load(); }
  bool Pvt_Running() const { return pvt_.load(); }
  bool Switched_Off() const { return off_.load(); }
  int Xfer_Complete_Value() const { return xfer_value_.load(); }
  int Link() const;
  // Waits until the device has finished the exchange it is in (a download it gave up on included, and
  // a host packet that ended it) and is back waiting for the host, at most `ms`; false when it is
  // still busy then. A packet the device has not read yet does not make it busy: ask after the host
  // has had an answer.
  bool Wait_Idle(int ms);
  // Waits, at most `ms`, until the device has started its PVT stream `n` times in all.
  bool Wait_Pvt_Starts(int n, int ms);
  // The PVT stream stops, as when the device is switched off and on again.
  void Stop_Pvt() { pvt_ = false; }

 private:
  void Bucle();
  void Ocupado(bool ocupado);
  // The next packet from the host within `ms`, or false; ACK and NAK included.
  bool Lee(TPaqueteRx& p, int ms);
  void Escribe(std::vector<uint8_t> const& bytes);
  void Envia(TPaqueteRx const& p);
  // Sends until the host acknowledges it (NAK resends, up to 5 sends); a host packet that is neither
  // ends the wait and is kept for the loop. True when acknowledged.
  bool Envia_Esperando(TPaqueteRx const& p);
  void Atiende(TPaqueteRx const& p);
  void Orden(uint16_t comando);
  void Identificacion();
  void Envia_Balizas();
  void Envia_Rutas();
  void Envia_Tracks();
  void Envia_Vueltas();
  void Envia_Pvt();
  void Toma_Subida(TPaqueteRx const& p);
  uint16_t Pid_Wpt() const;
  uint16_t Pid_Rte_Wpt() const;
  int Tipo(char letra, int desde, int hasta, int defecto) const;
  bool Tiene(char letra, int numero) const;

  ConfigFalso config_;
  int fd_ = -1;
  std::thread hilo_;
  std::atomic<bool> fin_{false};
  std::mutex ocupado_mutex_;
  std::condition_variable ocupado_cambia_;
  bool ocupado_ = false;
  std::mutex store_;
  std::mutex recibidos_mutex_;
  std::vector<RecibidoFalso> recibidos_;
  std::deque<TPaqueteRx> pendientes_;
  std::vector<uint8_t> entrada_;
  std::atomic<int> pvt_starts_{0};
  std::atomic<int> pvt_sent_{0};
  std::atomic<bool> pvt_{false};
  std::atomic<bool> off_{false};
  std::atomic<int> xfer_value_{-1};
  bool primera_peticion_ = true;
  // Upload state: the route or track that route waypoints and track points join.
  int ruta_subida_ = -1;
  int track_subida_ = -1;
};

}  // namespace quorv_test
