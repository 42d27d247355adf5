#pragma once

// The base of every device protocol and live-tracking service, and the message target through which
// the link posts to its progress dialog or to the application.

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/thread_zkv.h"
#include "engine/base/vectores.h"
#include "engine/gps/error_pr.h"
#include "engine/gps/tracks_disp.h"
#include "platform/wintypes.h"

class TPuertoCom;
class TVolGPS;
class TBaliza;
class TBalizas;
class TBalizasBase;
class TDatosGPSActual;
class TListaDatosGPS;
class TMonitorProc;

// Messages of the link's workers: the reader's status (wParam 4: the receiver is silent), and a
// transfer's progress range (wParam the count) and step (wParam 2, lParam the index).
constexpr uint32_t kMensajeEstadoLectura = 5202;
constexpr uint32_t kMensajeRangoProgreso = 5687;
constexpr uint32_t kMensajePasoProgreso = 5688;

// Where the link's workers post their window messages. Safe from any thread.
class QUORV_API TEventoGPS {
 public:
  virtual ~TEventoGPS() = default;
  // Slot 0.
  virtual void Post(uint32_t message, WPARAM w_param, LPARAM l_param) = 0;
  // Slot 1: posts only when no message of that number is waiting in the target's queue.
  virtual void Post_Once(uint32_t message, WPARAM w_param, LPARAM l_param) = 0;
};

// The cancel flag that protocol operations poll: the stop word of the caller's TMonitorProc, null
// when nothing can cancel.
using TCancelFlag = std::atomic<int32_t> const*;
inline bool Cancel_Set(TCancelFlag cancel) {
  return cancel != nullptr && cancel->load(std::memory_order_relaxed) != 0;
}

// The track list of transfers: owning vector of device tracks.
using TListaVolGPS = VectorP<TVolGPS>;

// One object per protocol serves every connection: up to three real-time readers and a transfer
// worker call it. Each of them takes Seccion for a connection, one reading or one transfer, so
// connections that share a protocol take turns; the decoder state a protocol keeps is shared between
// them. Capability queries (slots 27-42) take no lock: they read what construction and Identify set.
// Seccion comes before every other lock of the link; Seccion_Textos is a leaf, held only to copy the
// further texts.
class QUORV_API TProtocolo {
 public:
  // Short name "XXX" when none is given.
  explicit TProtocolo(char const* name, char const* short_name = nullptr);
  TProtocolo(TProtocolo const&) = delete;
  TProtocolo& operator=(TProtocolo const&) = delete;

  // Slot 0.
  virtual ~TProtocolo();
  // Slot 1: identifies until a device name arrives, the cancel flag is set or keep-trying is off;
  // five failed identifications in a row (or one that may not be retried) fail.
  virtual bool ConectaP(TEventoGPS* post, TPuertoCom& port, DString& device_name, TCancelFlag cancel,
                        int32_t& product_code, int32_t operation, DString* texts[3], bool keep_trying,
                        TErrorPr& error);
  // Slot 2.
  virtual void Disconnect(TPuertoCom& port);
  // Slot 3: base names the device "!!!!" and succeeds.
  virtual bool Identify(TEventoGPS* post, DString& device_name, TPuertoCom& port, int32_t& product_code,
                        TCancelFlag cancel, bool keep_trying, DString* texts[3], int32_t operation,
                        TErrorPr& error);
  // Slot 4.
  virtual void Download_Tracks(TEventoGPS* post, TListaVolGPS& tracks, TPuertoCom& port, TCancelFlag cancel,
                               bool request_flag, TTracksDisp const* chosen);
  // Slots 5 to 9.
  virtual void Upload_Waypoints(TEventoGPS* post, TBalizas& waypoints, TPuertoCom& port, TCancelFlag cancel);
  virtual void Upload_Tracks(TEventoGPS* post, TListaVolGPS& tracks, TPuertoCom& port, TCancelFlag cancel);
  virtual void Download_Waypoints(TEventoGPS* post, TBalizas& waypoints, TPuertoCom& port,
                                  TCancelFlag cancel);
  virtual void Upload_Routes(TEventoGPS* post, TBalizasBase& route, TPuertoCom& port, TCancelFlag cancel);
  virtual void Download_Routes(TEventoGPS* post, VectorP<TBalizasBase>& routes, TPuertoCom& port,
                               TCancelFlag cancel);
  // Slot 10: the real-time reading.
  virtual bool Pregunta_Datos_Actual(TListaDatosGPS& fixes, TPuertoCom& port, TMonitorProc* progress,
                                     int32_t word, TErrorPr& error, int32_t word2);
  // Slots 11 to 16.
  virtual void Operation_11();
  virtual void Turn_Off_Device(TPuertoCom& port);
  virtual void Operation_13(int32_t parameter, TPuertoCom& port);
  virtual void Delete_Tracks(TPuertoCom& port);
  virtual void Delete_Waypoints(TPuertoCom& port);
  virtual void Delete_Routes(TPuertoCom& port);
  // Slot 17.
  virtual void Send_Waypoint(TPuertoCom& port, TBaliza const& waypoint);
  // Slot 18.
  virtual bool Envia_Punto(TPuertoCom& port, TDatosGPSActual const& fix, int32_t flags);
  // Slot 19: the base lists no tracks, so no choice is ever asked.
  virtual void Get_Track_List(TEventoGPS* post, TVectorTracksDisp& list);
  // Slot 20.
  virtual void Get_NMEA_Flags(bool& flag1, bool& flag2);
  // Slots 21, 22.
  virtual void Operation_21(TPuertoCom& port, int32_t parameter, TEventoGPS* post, TCancelFlag cancel);
  virtual void Operation_22(TPuertoCom& port, int32_t parameter, TEventoGPS* post, TCancelFlag cancel);
  // Slot 23.
  virtual bool Capability_23();
  // Slot 24: a speed, or -1 for the configured one.
  virtual int32_t Forced_Baud_Rate(TPuertoCom& port, int32_t operation) = 0;
  // Slot 25.
  virtual bool Uses_Serial_Port();
  // Slot 26: false leaves the protocol out of the protocol choice of the port settings.
  virtual bool Capability_26();
  // Slots 27 to 42: the capability queries.
  virtual bool Can_Identify();
  virtual bool Has_Real_Time();
  virtual bool Can_Download_Tracks();
  virtual bool Can_Upload_Tracks();
  virtual bool Can_Upload_Waypoints();
  virtual bool Can_Download_Waypoints();
  virtual bool Can_Delete_Tracks();
  virtual bool Can_Delete_Waypoints();
  virtual bool Can_Delete_Routes();
  virtual bool Capability_36();
  virtual bool Can_Turn_Off();
  virtual bool Can_Upload_Routes();
  virtual bool Can_Download_Routes();
  virtual bool Can_Send_Waypoint();
  virtual bool Capability_41();
  // The answer of Has_Real_Time.
  virtual bool Can_Read_Time();
  // Slot 43.
  virtual bool Needs_Fix_Test();
  // Slot 44: the speeds the protocol offers, its default and a text for the choice; the base leaves
  // all three alone.
  virtual void Get_Baud_Rates(std::vector<int32_t>& speeds, int32_t& default_speed, DString& text);
  // Slot 45.
  virtual bool Capability_45() = 0;
  // Slots 46, 47.
  virtual bool Get_Operation_Instructions(int32_t operation, DString& text);
  virtual bool Get_Operation_Warning(int32_t operation, DString& text);
  // Slots 48, 49.
  virtual void Get_Name(DString& text);
  virtual void Get_Short_Name(DString& text);
  // Slot 50.
  virtual bool Admits_USB();
  // Slot 51: what real-time fixes carry as their source.
  virtual void Get_Source_Name(DString& text);
  // Slot 52.
  virtual bool Route_Upload_Flag();
  // Slot 53: consecutive failed readings tolerated; below 0 the reader allows 20.
  virtual int32_t Get_Max_Read_Failures();
  // Slot 54.
  virtual bool Capability_54();

  // Copies of the further texts (index 0 to 2 for the third to the fifth text), for the UI thread.
  DString Further_Text(int32_t i);
  void Set_Further_Text(int32_t i, char const* text);

  DString Name;
  DString Short_Name;
  TCriticalSection Seccion;

 protected:
  // Throws "NOP", empty detail, not retryable.
  [[noreturn]] static void Not_Supported();

  TCriticalSection Seccion_Textos;
  DString Textos[3];
};
