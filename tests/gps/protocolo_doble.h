/*
 * Stands in for a GPS device: the engine reaches it through a port entry that names it, and its
 * answers follow the script fields the test has set. Most operations are first noted, then do
 * their scripted part, then end through Lanza, so a call that throws is still on record. Doble and
 * Doble2 each hand out one object for the whole process, so script and record carry over between
 * tests until they are set again. Script fields are plain members to be set before a worker runs;
 * Set_Fixes is the way to change the readings during a run.
 */
#pragma once

// A protocol double registered in the engine's protocol list under its own name: it answers and
// throws as the test says, posts progress, and records its calls and their arguments.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/error_texto.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_gps_actual.h"
#include "engine/gps/dialogo_comm.h"
#include "engine/gps/protocol_list.h"
#include "engine/gps/puerto_com.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/vol_gps.h"

namespace quorv_test {

// How a scripted step ends.
enum class Fin { kBien, kFalla, kErrorPr, kRScom, kVectores, kTexto, kOtra };

// Returns for kBien and, through the default, also for kFalla: a failure told by return value is
// the caller's work, and ConectaP is the one that does it. For operation, kFalla therefore ends
// like kBien.
inline void Lanza(Fin fin) {
  switch (fin) {
    case Fin::kErrorPr: TErrorPr::Throw_New(false, "double error", "");
    case Fin::kRScom: throw TXErrorRScom(4, "", 0);
    case Fin::kVectores: throw TErrorTexto("VDGerr:7-tag-1,2,3,4");
    case Fin::kTexto: throw TErrorTexto("double text");
    // An int matches no handler for the exception classes, so this reaches code that relies on
    // catch (...).
    case Fin::kOtra: throw 42;
    default: break;
  }
}

class ProtocoloDoble : public TProtocolo {
 public:
  static constexpr char const* kNombre = "Doble";

  explicit ProtocoloDoble(char const* name = kNombre) : TProtocolo(name, "DBL") {}

  // --- script ---
  Fin connect = Fin::kBien;
  std::string connect_error = "no device here";
  std::string device_text = "Double GPS 1.0";
  std::string texts[3] = {"extra two", "pilot three", "four"};
  // Shared by the transfers, the deletions, Identify and the fix readings; connecting has its own
  // setting.
  Fin operation = Fin::kBien;
  bool serial = false;
  bool needs_fix = true;
  std::vector<int32_t> speeds;
  int32_t forced_speed = -1;
  std::vector<std::pair<std::string, int32_t>> track_list;
  // What the downloads hand over before the operation ends as scripted.
  int32_t waypoints_sent = 0;
  int32_t routes_sent = 0;
  // Fills the track list of a download (run on the worker) before the operation ends as scripted.
  std::function<void(TListaVolGPS&)> tracks_sent;
  // Identify.
  bool identify_ok = true;
  std::string identify_texts[4] = {"ID name", "ID two", "ID three", "ID four"};
  // Fix readings: each entry is one reading: 'v' valid, 'n' not valid, 'a' not valid with notice
  // texts, 'f' a failed reading, 't' a failed reading thrown as retryable, 'x' one thrown as final; the
  // last one repeats.
  std::string fixes = "v";
  // Changes the script while a reader reads it (a plain write of `fixes` is only for before it starts).
  void Set_Fixes(char const* script) {
    // The position in the script comes from fix_reads, which does not start again here: after five
    // readings, setting "nv" gives "v" at once, as index 5 is past the end and the last entry
    // repeats.
    std::lock_guard<std::mutex> guard(fixes_lock_);
    fixes = script;
  }
  std::string notice_18 = "notice one ";
  std::string notice_20 = "notice two";
  // Run in an operation (on the worker) before it ends.
  std::function<void(TEventoGPS*, TCancelFlag)> during;

  // --- record ---
  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  // Empties the call list; script, counters and last arguments keep their values.
  void Reset_Calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
  }
  std::atomic<int32_t> last_request_flag{-1};
  // -100 means no download yet, as -1 already stands for a download with no track chosen.
  std::atomic<int32_t> last_chosen_id{-100};
  std::atomic<bool> identify_keep_trying{true};
  std::atomic<int32_t> identify_operation{-1};
  std::atomic<int32_t> last_parameter{-1};
  std::atomic<int32_t> fix_reads{0};

  // --- slots ---
  bool ConectaP(TEventoGPS*, TPuertoCom&, DString& device_name, TCancelFlag, int32_t&, int32_t operation_code,
                DString* t[3], bool, TErrorPr& error) override {
    Anota("ConectaP:" + std::to_string(operation_code));
    if (connect == Fin::kFalla) {
      error = TErrorPr(false, connect_error.c_str(), "");
      return false;
    }
    Lanza(connect);
    device_name = device_text.c_str();
    for (int i = 0; i < 3; ++i) *t[i] = texts[i].c_str();
    return true;
  }
  void Disconnect(TPuertoCom&) override { Anota("Disconnect"); }
  bool Identify(TEventoGPS*, DString& device_name, TPuertoCom&, int32_t&, TCancelFlag, bool keep_trying,
                DString* t[3], int32_t operation_code, TErrorPr& error) override {
    Anota("Identify");
    identify_keep_trying = keep_trying;
    identify_operation = operation_code;
    // A scripted throw comes before identify_ok is looked at and wins over it.
    Lanza(operation);
    if (!identify_ok) {
      error = TErrorPr(false, "identify failed", "");
      return false;
    }
    device_name = identify_texts[0].c_str();
    for (int i = 0; i < 3; ++i) *t[i] = identify_texts[i + 1].c_str();
    return true;
  }
  void Download_Tracks(TEventoGPS* post, TListaVolGPS& tracks, TPuertoCom&, TCancelFlag cancel, bool request_flag,
                       TTracksDisp const* chosen) override {
    // The count is taken before tracks_sent fills the list, so it tells what the caller passed in.
    Anota("Download_Tracks:" + std::to_string(tracks.Count()));
    last_request_flag = request_flag ? 1 : 0;
    last_chosen_id = chosen != nullptr ? chosen->Id : -1;
    if (tracks_sent) tracks_sent(tracks);
    Operacion(post, cancel);
  }
  void Upload_Waypoints(TEventoGPS* post, TBalizas&, TPuertoCom&, TCancelFlag cancel) override {
    Anota("Upload_Waypoints");
    Operacion(post, cancel);
  }
  void Upload_Tracks(TEventoGPS* post, TListaVolGPS& tracks, TPuertoCom&, TCancelFlag cancel) override {
    Anota("Upload_Tracks:" + std::to_string(tracks.Count()));
    Operacion(post, cancel);
  }
  void Download_Waypoints(TEventoGPS* post, TBalizas& lista, TPuertoCom&, TCancelFlag cancel) override {
    Anota("Download_Waypoints");
    // The items go in before the operation ends, so a scripted throw leaves the caller with what
    // was inserted so far.
    for (int32_t i = 0; i < waypoints_sent; ++i) lista.Insert_Waypoint(new TBaliza(&lista), -1, false);
    Operacion(post, cancel);
  }
  void Upload_Routes(TEventoGPS* post, TBalizasBase&, TPuertoCom&, TCancelFlag cancel) override {
    Anota("Upload_Routes");
    Operacion(post, cancel);
  }
  void Download_Routes(TEventoGPS* post, VectorP<TBalizasBase>& lista, TPuertoCom&, TCancelFlag cancel) override {
    Anota("Download_Routes");
    for (int32_t i = 0; i < routes_sent; ++i) lista.Insert(new TRuta(nullptr));
    Operacion(post, cancel);
  }
  bool Pregunta_Datos_Actual(TListaDatosGPS& f, TPuertoCom&, TMonitorProc*, int32_t word, TErrorPr& error,
                             int32_t) override {
    // Counts before anything can throw, so a failed reading uses up its script entry too.
    int32_t i = fix_reads++;
    Anota("Pregunta_Datos_Actual:" + std::to_string(word));
    Lanza(operation);
    char c = 'v';
    {
      std::lock_guard<std::mutex> guard(fixes_lock_);
      // With "nvf" readings 0, 1 and 2 are n, v and f, and every later one is f. An empty script
      // leaves c at v.
      if (!fixes.empty()) c = fixes[static_cast<size_t>(i) < fixes.size() ? i : fixes.size() - 1];
    }
    if (c == 'f') {
      error = TErrorPr(true, "no reading", "");
      return false;
    }
    if (c == 't') TErrorPr::Throw_New(true, "thrown reading", "");
    if (c == 'x') TErrorPr::Throw_New(false, "port gone", "");
    TDatosGPSActual& d = f.Last();
    d.Position_Valid = c == 'v';
    d.Time = TTempsUTC(2024, 3, 5, 14, 7, 9);
    if (c == 'a') {
      d.Text_18 = notice_18.c_str();
      d.Text_20 = notice_20.c_str();
    }
    return true;
  }
  // The comma operator runs Anota before Lanza, so the call is recorded even when it throws.
  void Turn_Off_Device(TPuertoCom&) override { Anota("Turn_Off_Device"), Lanza(operation); }
  void Operation_13(int32_t parameter, TPuertoCom&) override {
    Anota("Operation_13");
    last_parameter = parameter;
    Lanza(operation);
  }
  void Delete_Tracks(TPuertoCom&) override { Anota("Delete_Tracks"), Lanza(operation); }
  void Delete_Waypoints(TPuertoCom&) override { Anota("Delete_Waypoints"), Lanza(operation); }
  void Delete_Routes(TPuertoCom&) override { Anota("Delete_Routes"), Lanza(operation); }
  void Send_Waypoint(TPuertoCom&, TBaliza const&) override { Anota("Send_Waypoint"), Lanza(operation); }
  void Get_Track_List(TEventoGPS*, TVectorTracksDisp& list) override {
    Anota("Get_Track_List");
    list.Clear(true);
    for (auto const& t : track_list) list.Insert(new TTracksDisp(t.first.c_str(), t.second));
  }
  void Operation_21(TPuertoCom&, int32_t parameter, TEventoGPS* post, TCancelFlag cancel) override {
    Anota("Operation_21");
    // Operation_13, Operation_21 and Operation_22 write the same field; Calls() tells which one
    // ran.
    last_parameter = parameter;
    Operacion(post, cancel);
  }
  void Operation_22(TPuertoCom&, int32_t parameter, TEventoGPS* post, TCancelFlag cancel) override {
    Anota("Operation_22");
    last_parameter = parameter;
    Operacion(post, cancel);
  }
  int32_t Forced_Baud_Rate(TPuertoCom&, int32_t) override { return forced_speed; }
  bool Capability_45() override { return false; }
  bool Uses_Serial_Port() override { return serial; }
  bool Needs_Fix_Test() override { return needs_fix; }
  void Get_Baud_Rates(std::vector<int32_t>& s, int32_t& d, DString&) override {
    s = speeds;
    d = 4800;
  }

 private:
  // Progress first, then the hook, then the scripted end, so a throwing operation has already
  // posted twice. A null post skips the progress but not the hook.
  void Operacion(TEventoGPS* post, TCancelFlag cancel) {
    if (post != nullptr) {
      post->Post(kMensajeCuentaItems, 3, 0);
      post->Post(kMensajePasoItems, 2, static_cast<LPARAM>(-1));
    }
    // Neither mutex is held here, so the hook can call Calls() or Set_Fixes and can hold the
    // worker as long as the test needs.
    if (during) during(post, cancel);
    Lanza(operation);
  }
  void Anota(std::string s) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(std::move(s));
  }
  std::mutex mutex_;
  std::mutex fixes_lock_;
  std::vector<std::string> calls_;
};

// The double, added to the engine's list once per process; the test's entry points at it.
inline ProtocoloDoble& Doble(int32_t entry = 0, int32_t port_id = 2, int32_t speed = -1) {
  // A static of an inline function is one object across all source files, built on the first call,
  // so the list does not get a second entry from later calls.
  static ProtocoloDoble* doble = [] {
    auto* p = new ProtocoloDoble();
    Protocol_List().Add(p);
    return p;
  }();
  TConfigPuertos& puertos = TConfig::Global().Puertos;
  // Starts from a copy of the entry, so fields not set below, such as Datum, keep their old
  // values.
  TConfigPuerto e = puertos.Get_Port(entry);
  e.Port_Id = port_id;
  e.Last_Detected_Port = port_id;
  e.Protocol_Name = ProtocoloDoble::kNombre;
  e.Speed = speed;
  e.Aux_In_Port = -2;
  e.Out_Port = -2;
  puertos.Set_Port(entry, e);
  return *doble;
}

// A second double under another name, for a test whose entries use two protocols.
inline ProtocoloDoble& Doble2(int32_t entry, int32_t port_id = 2) {
  static ProtocoloDoble* doble = [] {
    auto* p = new ProtocoloDoble("Doble2");
    Protocol_List().Add(p);
    return p;
  }();
  TConfigPuertos& puertos = TConfig::Global().Puertos;
  TConfigPuerto e = puertos.Get_Port(entry);
  // Unlike Doble, this leaves Last_Detected_Port and Speed as the entry had them.
  e.Port_Id = port_id;
  // Must equal the name given to the constructor above, or the entry no longer points at this
  // double.
  e.Protocol_Name = "Doble2";
  e.Aux_In_Port = -2;
  e.Out_Port = -2;
  puertos.Set_Port(entry, e);
  return *doble;
}

}  // namespace quorv_test
