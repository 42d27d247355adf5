#pragma once

// The Garmin receivers: the packet link of the Garmin serial protocol (DLE framing with a two's
// complement checksum, DLE stuffing, ACK and NAK), on which the device transfers are built.

#include <cstdint>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/gps/error_pr.h"
#include "engine/gps/paquete_rx.h"
#include "engine/gps/protocolo.h"
#include "engine/gps/registros_garmin.h"

// Packet ids with the names Garmin's own interface documents give them. The L001 ids serve whatever link
// protocol the device announces; only waypoints and route waypoints have L002 ids of their own.
namespace garmin_pid {
constexpr uint16_t Ack_Byte = 6;
constexpr uint16_t Command_Data = 10;
constexpr uint16_t Xfer_Cmplt = 12;
constexpr uint16_t Date_Time_Data = 14;
constexpr uint16_t Position_Data = 17;
constexpr uint16_t Nak_Byte = 21;
constexpr uint16_t Records = 27;
// The first request of the unit-id exchange (data two zero bytes).
constexpr uint16_t Unit_Id_Request = 28;
constexpr uint16_t Rte_Hdr = 29;
constexpr uint16_t Rte_Wpt_Data_L001 = 30;
constexpr uint16_t Rte_Wpt_Data_L002 = 39;
constexpr uint16_t Trk_Data = 34;
constexpr uint16_t Wpt_Data_L001 = 35;
constexpr uint16_t Wpt_Data_L002 = 43;
// The answer of the unit-id request: the serial number as 32 bits.
constexpr uint16_t Unit_Id = 38;
constexpr uint16_t Pvt_Data = 51;
constexpr uint16_t Rte_Link_Data = 98;
constexpr uint16_t Trk_Hdr = 99;
// The twelve satellite records of the PVT stream.
constexpr uint16_t Satellite_Data = 114;
constexpr uint16_t Lap = 149;
constexpr uint16_t Ext_Product_Data = 248;
constexpr uint16_t Protocol_Array = 253;
constexpr uint16_t Product_Rqst = 254;
constexpr uint16_t Product_Data = 255;
}  // namespace garmin_pid

// Device command numbers of A010, sent with Command_Data.
namespace garmin_cmnd {
constexpr uint16_t Abort_Transfer = 0;
constexpr uint16_t Transfer_Posn = 2;
constexpr uint16_t Transfer_Rte = 4;
constexpr uint16_t Transfer_Time = 5;
constexpr uint16_t Transfer_Trk = 6;
constexpr uint16_t Transfer_Wpt = 7;
constexpr uint16_t Turn_Off_Pwr = 8;
constexpr uint16_t Transfer_Unit_Id = 14;
constexpr uint16_t Start_Pvt_Data = 49;
constexpr uint16_t Transfer_Laps = 117;
// The value every upload's Xfer_Cmplt carries.
constexpr uint16_t Upload_Complete = 6;
}  // namespace garmin_cmnd

class QUORV_API TProtocoloGarmin : public TProtocolo {
 public:
  static constexpr uint8_t kDLE = 0x10;
  static constexpr uint8_t kETX = 0x03;
  // The pause before every try of Envia_Con_ACK after the first, ms.
  static constexpr int32_t kPausaReintentoACK = 200;

  TProtocoloGarmin();

  // ---- The device operations. Each runs under Seccion; errors are thrown as TErrorPr, except for
  // Identify, which answers false with the error filled. The cancel flag is polled between packets
  // and during every pause. ----

  // texts[0] receives the serial number ("NA" when the device gives none), texts[1] stays empty and
  // texts[2] receives the details (product texts, Ext_Product_Data texts and the capability tags).
  bool Identify(TEventoGPS* post, DString& device_name, TPuertoCom& port, int32_t& product_code,
                TCancelFlag cancel, bool keep_trying, DString* texts[3], int32_t operation,
                TErrorPr& error) override;
  void Download_Tracks(TEventoGPS* post, TListaVolGPS& tracks, TPuertoCom& port, TCancelFlag cancel,
                       bool request_flag, TTracksDisp const* chosen) override;
  void Upload_Waypoints(TEventoGPS* post, TBalizas& waypoints, TPuertoCom& port, TCancelFlag cancel) override;
  void Upload_Tracks(TEventoGPS* post, TListaVolGPS& tracks, TPuertoCom& port, TCancelFlag cancel) override;
  void Download_Waypoints(TEventoGPS* post, TBalizas& waypoints, TPuertoCom& port, TCancelFlag cancel) override;
  void Upload_Routes(TEventoGPS* post, TBalizasBase& route, TPuertoCom& port, TCancelFlag cancel) override;
  void Download_Routes(TEventoGPS* post, VectorP<TBalizasBase>& routes, TPuertoCom& port,
                       TCancelFlag cancel) override;
  // Fills the last fix of the list: the PVT stream when the device announced A800, else the position
  // and the time asked one by one. The monitor's stop word cancels.
  bool Pregunta_Datos_Actual(TListaDatosGPS& fixes, TPuertoCom& port, TMonitorProc* progress, int32_t word,
                             TErrorPr& error, int32_t word2) override;
  void Turn_Off_Device(TPuertoCom& port) override;
  // Sets the device clock: a date and time record of the waypoint's time (now when it has none).
  void Send_Waypoint(TPuertoCom& port, TBaliza const& waypoint) override;

  int32_t Forced_Baud_Rate(TPuertoCom& port, int32_t operation) override;
  void Get_Baud_Rates(std::vector<int32_t>& speeds, int32_t& default_speed, DString& text) override;
  bool Uses_Serial_Port() override { return true; }
  bool Capability_26() override { return true; }
  bool Can_Identify() override { return true; }
  bool Has_Real_Time() override { return true; }
  bool Can_Download_Tracks() override { return true; }
  bool Can_Upload_Tracks() override { return true; }
  bool Can_Upload_Waypoints() override { return true; }
  bool Can_Download_Waypoints() override { return true; }
  bool Can_Turn_Off() override { return true; }
  bool Can_Upload_Routes() override { return true; }
  bool Can_Download_Routes() override { return true; }
  bool Can_Send_Waypoint() override { return true; }
  bool Can_Read_Time() override { return true; }
  bool Needs_Fix_Test() override { return true; }
  bool Capability_45() override;
  bool Route_Upload_Flag() override { return true; }
  int32_t Get_Max_Read_Failures() override { return -1; }

  // The packet ids of waypoints and route waypoints for the announced link protocol; another link
  // protocol fails.
  int32_t Pid_Wpt_Data() const;
  int32_t Pid_Rte_Wpt_Data() const;

  // The device's protocol and data-type numbers; defaults until an identification fills them.
  TProtCaps Caps;
  // The product id of the last identification.
  int32_t Product_Id = 0;
  // The PVT stream has been started on the device; every identification clears it.
  bool Pvt_Started = false;

  // ---- The link layer. The port is used only by the thread that owns it; port failures arrive as
  // the port's own exceptions and pass through unchanged. ----

  // The frame of a packet: DLE, id, size, data, checksum, DLE, ETX, every 0x10 from the id up to the
  // checksum doubled.
  static std::vector<uint8_t> Frame(TPaqueteRx const& paquete);
  // Writes the frame in one write, the port's buffers purged first with `purge`. More than 255 data
  // bytes do not fit the size byte: a retryable error, and nothing is written.
  static void Envia(TPuertoCom& port, TPaqueteRx const& paquete, bool purge);
  // One packet; a time-out below 1 means "Comm_Timeout_Garmin". False with the error filled on every
  // failure of the link, a NAK from the device included.
  static bool Recibe(TPuertoCom& port, TPaqueteRx& paquete, TErrorPr& error, int32_t timeout);
  // As Recibe, the error thrown.
  static void Recibe_Paquete(TPuertoCom& port, TPaqueteRx& paquete, int32_t timeout);
  // Sends without purge and takes the answer with the default time-out in one step; throws.
  static void RecibeTrans(TPuertoCom& port, TPaqueteRx& paquete, TPaqueteRx const& envio);
  // Sends with purge until the device acknowledges it, up to `tries` times; with `read_twice` one
  // packet that is not the ACK is passed over in each try. Throws the last try's error.
  static void Envia_Con_ACK(TPuertoCom& port, TPaqueteRx const& paquete, bool read_twice, int32_t tries);
  // Envia with purge, then Recibe_Paquete with the default time-out.
  static void Envia_Y_Recibe(TPuertoCom& port, TPaqueteRx const& paquete, TPaqueteRx& respuesta);
  // Message "Comunicaciones" 1, retryable, no-response flag set.
  static TErrorPr No_Responde_Error(char const* detail = "No contesta - TErrorPrNoResponde");
  // "Pid=<id> datos.len=<length>".
  static DString Pid_Texto(TPaqueteRx const& paquete);
  // "L=<count> " then every byte in decimal followed by ",".
  static DString Bytes_Texto(uint8_t const* bytes, int32_t n);
  static DString Bytes_Texto(std::vector<uint8_t> const& bytes) {
    return Bytes_Texto(bytes.data(), static_cast<int32_t>(bytes.size()));
  }

 private:
  // The state of one track-log download between its steps.
  struct TLecturaTrack {
    // The last packet awaits its ACK, which the fast mode sends with the next receive.
    bool Pendiente = false;
    int32_t Malos = 0;
  };
  // One step of the track log; `fin` set at its end.
  void Lee_Record_Track(TEventoGPS* post, TPuertoCom& port, TListaVolGPS& tracks, bool& fin, bool split,
                        TLecturaTrack& estado);
  void Lee_Vueltas(TEventoGPS* post, TPuertoCom& port, TListaVolGPS& tracks, TCancelFlag cancel);

  // Steps shared by Recibe and RecibeTrans once the frame's start is held: completion, unstuffing,
  // checks and the NAK.
  static void Completa_Y_Decodifica(TPuertoCom& port, std::vector<uint8_t>& bytes, int32_t timeout,
                                    TPaqueteRx& paquete);
  static void Recibe_Lanza(TPuertoCom& port, TPaqueteRx& paquete, int32_t timeout);
};
