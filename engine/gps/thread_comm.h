#pragma once

// One-shot exchanges with a GPS device: the worker that connects, runs one protocol operation and
// reports to the progress dialog, the starter object the document and the viewer call, the port
// search, and the track-name question of a track upload.

#include <atomic>
#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/thread_zkv.h"
#include "engine/gps/error_pr.h"
#include "engine/gps/protocolo.h"
#include "engine/gps/puerto_com.h"

class TBalizas;
class TBalizasBase;
class TElementoGPS;
class TProtocolo;
class TVolGPS;

// Operation codes.
namespace comm_op {
constexpr int32_t kUploadWaypoints = 1;
constexpr int32_t kDownloadTracks = 2;
constexpr int32_t kUploadTracks = 3;
constexpr int32_t kIdentify = 4;
constexpr int32_t kDownloadWaypoints = 5;
constexpr int32_t kUploadRoutes = 6;
constexpr int32_t kDownloadRoutes = 7;
constexpr int32_t kSetClock = 9;
constexpr int32_t kOperation13 = 10;
constexpr int32_t kDeleteTracks = 11;
constexpr int32_t kTurnOff = 12;
constexpr int32_t kWaitFix = 14;
constexpr int32_t kNothing = 15;
constexpr int32_t kSendWaypoint = 19;
constexpr int32_t kDownloadTracks2 = 20;
constexpr int32_t kDeleteWaypoints = 21;
constexpr int32_t kDeleteRoutes = 22;
constexpr int32_t kOperation21 = 23;
constexpr int32_t kOperation22 = 24;
constexpr int32_t kSearchGPS = 25;
}  // namespace comm_op

// The parameter of code 2: the list receives the tracks; the flag goes to Download_Tracks.
struct QUORV_API TDescargaTracks {
  TListaVolGPS* Tracks = nullptr;
  bool Flag = false;
};

// The parameter of code 4: the device text and three further texts, in the order the connection and
// Identify produce them.
struct QUORV_API TIdentificacionGPS {
  DString* Device_Text = nullptr;
  DString* Text2 = nullptr;
  DString* Text3 = nullptr;
  DString* Text4 = nullptr;
};

// The parameter of code 25.
// Codes 10, 23 and 24 take an int32_t the protocol interprets; code 19 a TBaliza.

struct QUORV_API TBusquedaGPS {
  int32_t Port = 0;
  DString Protocol;
  int32_t Baud = 0;
  bool Found = false;
  DString Text;
};

// How the search classifies the bytes read from a port: "NMEA", "Sirf" or null.
QUORV_API char const* Classify_Search_Bytes(char const* bytes, int32_t n);

class QUORV_API TThreadComm : public TThreadZKV {
 public:
  // The port closed, the cancel flag false.
  TThreadComm(TEventoGPS* target, int32_t code, void* param, int32_t port_entry);
  ~TThreadComm() override;

  int Run() override;

  // Connects the entry's protocol; posts 5684 with the status text, or 5685 with the error.
  bool Connect();
  // The device's track list and the user's choice: -1 without a list, else the chosen entry's Id.
  // Throws TErrorPr "Comunicaciones" 8 when declined or cancelled.
  int32_t Get_Device_Track_List(TProtocolo& protocol, TVectorTracksDisp& list);
  // Reads fixes until one is valid or the cancel flag is set; false with the error on a cancel.
  bool Wait_GPS_Fix(TProtocolo& protocol, TErrorPr& error);
  void Search_GPS(TBusquedaGPS& record);

  TCancelFlag Cancel_Flag() const { return &Monitor.stop; }
  void Set_Cancel() { Monitor.stop.store(1); }
  // The choice cell of 5699, written by the UI thread.
  std::atomic<int32_t> Choice{-33};

  TPuertoCom Port;
  int32_t Code;
  void* Param;
  int32_t Port_Entry;
  TMonitorProc Monitor;
  TEventoGPS* Target;
  DString Notice_Text;
  // The connection's device text and further texts.
  DString Device_Text;
  DString Texts[3];

 private:
  void Stamp(TVolGPS& track, DString const& name, DString const& short_name);
  void Post_Text(uint32_t message, char const* text);
};

// Runs one operation under the progress dialog and returns when it has ended: true when the dialog
// ended with 1. Only one runs at a time: a second call while one runs answers false.
QUORV_API bool Run_Comm_Operation(TEventoGPS* owner_target, int32_t code, void* param, int32_t port_entry);

// The track-name question of a track upload: the hook that asks it (on the UI thread). True for OK,
// with `active_log` the state of the option "ACTIVE LOG".
using TPreguntaNombreTrack = bool (*)(bool& active_log);
QUORV_API void Set_Track_Name_Question(TPreguntaNombreTrack hook);
// The product's question: the dialog host's track name; cancelled without a host.
QUORV_API bool Pregunta_Nombre_Track_Host(bool& active_log);
// The track's name without folder and extension, or "ACTIVE LOG" when that option was checked; false
// when the question was cancelled. Must run on the UI thread.
QUORV_API bool Pregunta_Nombre_Track(TVolGPS& track, DString& name);

// The starter of the transfers, as the document and the viewer call them.
// The sending operations are virtual so that a caller's tests can stand in for the device.
class QUORV_API TCommGPS {
 public:
  explicit TCommGPS(TEventoGPS* window = nullptr) : Window(window) {}
  virtual ~TCommGPS() = default;

  virtual void Upload_Waypoints(TBalizas& list, int32_t entry = 0);
  bool Download_Tracks(TListaVolGPS& list, bool flag);
  virtual bool Upload_Tracks(TListaVolGPS& list);
  // One track the list does not own.
  bool Upload_Tracks(TVolGPS& track);
  virtual bool Identify(DString& name, DString& text3, DString& text2, DString& text4);
  bool Download_Waypoints(TBalizas& element);
  // The protocols send routes as a waypoint collection.
  virtual bool Upload_Routes(TBalizasBase& route);
  // The protocol of GPS port entry 0, or null.
  virtual TProtocolo* Default_Protocol();
  bool Download_Routes(VectorP<TBalizasBase>& list);
  bool Set_Clock_From_GPS();
  bool Turn_Off_Device();
  bool Wait_GPS_Fix(int32_t entry = 0);
  virtual bool Search_GPS(int32_t& port, DString& protocol, int32_t& baud, DString& text);
  bool Search_And_Store_GPS(int32_t entry, DString& text);
  void Get_Protocol_Text4(DString& text);
  void Get_Protocol_Text5(DString& text);
  void Get_Protocol_Name(DString& text);
  void Get_Protocol_Short_Name(DString& text);

  // The application's window target (null headless).
  TEventoGPS* Window;

  // The engine-wide starter.
  static TCommGPS& Global();
};
