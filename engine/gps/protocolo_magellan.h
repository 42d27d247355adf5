#pragma once

// Transfers to and from Magellan receivers with Magellan's proprietary sentences ("PMGN"): commands
// go out as PMGNCMD, the receiver answers with PMGNWPL, PMGNRTE, PMGNTRK and PMGNVER and ends each
// list with PMGNCMD "END". Real-time positions are read as plain NMEA.

#include <cstdint>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/gps/protocolo_terminal.h"

class TNmeaSentence;

class QUORV_API TProtocoloMagellan : public TProtocolo_Terminal {
 public:
  TProtocoloMagellan();

  // Refuses USB with the connection code's USB text; otherwise the base connect (which identifies
  // until a device name arrives), then DTR raised.
  bool ConectaP(TEventoGPS* post, TPuertoCom& port, DString& device_name, TCancelFlag cancel,
                int32_t& product_code, int32_t operation, DString* texts[3], bool keep_trying,
                TErrorPr& error) override;
  // STOP, HANDON, VERSION, then up to 8 lines for a PMGNVER, whose fields 2 and 3 name the device and
  // which is acknowledged. With keep-trying it asks again until a name or a cancel. Without a PMGNVER
  // it answers false with a retryable text of its own: an identification that found nothing is no
  // success.
  bool Identify(TEventoGPS* post, DString& device_name, TPuertoCom& port, int32_t& product_code,
                TCancelFlag cancel, bool keep_trying, DString* texts[3], int32_t operation,
                TErrorPr& error) override;

  // The transfers throw TErrorPr (retryable) on a failure, a cancel ("Comunicaciones" 8), a line that
  // does not parse and a receiver that stays silent. Data sentences whose checksum fails are neither
  // acknowledged nor taken: they count as unexpected lines.
  // The points go into the first track of the list, which is emptied first; a point more than 600 s
  // after the one before starts a segment. Points are appended under the track's write lock.
  void Download_Tracks(TEventoGPS* post, TListaVolGPS& tracks, TPuertoCom& port, TCancelFlag cancel,
                       bool request_flag, TTracksDisp const* chosen) override;
  void Upload_Waypoints(TEventoGPS* post, TBalizas& waypoints, TPuertoCom& port, TCancelFlag cancel) override;
  // One PMGNTRK per point, 100 ms apart; a cancel between points throws "Comunicaciones" 8.
  void Upload_Tracks(TEventoGPS* post, TListaVolGPS& tracks, TPuertoCom& port, TCancelFlag cancel) override;
  void Download_Waypoints(TEventoGPS* post, TBalizas& waypoints, TPuertoCom& port, TCancelFlag cancel) override;
  // The route's waypoints, then one PMGNRTE (count 1, number 1) naming them.
  void Upload_Routes(TEventoGPS* post, TBalizasBase& route, TPuertoCom& port, TCancelFlag cancel) override;
  // The receiver's waypoints first (to resolve the names), then its routes: message number 1 starts a
  // route, any other continues the last one.
  void Download_Routes(TEventoGPS* post, VectorP<TBalizasBase>& routes, TPuertoCom& port,
                       TCancelFlag cancel) override;
  void Delete_Tracks(TPuertoCom& port) override;
  void Delete_Waypoints(TPuertoCom& port) override;
  void Delete_Routes(TPuertoCom& port) override;

  bool Can_Identify() override;
  bool Has_Real_Time() override;
  bool Can_Download_Tracks() override;
  bool Can_Upload_Tracks() override;
  bool Can_Upload_Waypoints() override;
  bool Can_Download_Waypoints() override;
  bool Can_Delete_Tracks() override;
  bool Can_Delete_Waypoints() override;
  bool Can_Delete_Routes() override;
  bool Can_Upload_Routes() override;
  bool Can_Download_Routes() override;
  int32_t Forced_Baud_Rate(TPuertoCom& port, int32_t operation) override;
  void Get_Baud_Rates(std::vector<int32_t>& speeds, int32_t& default_speed, DString& text) override;
  bool Capability_45() override;

  // "PMGNCMD" and the word, and the argument when given.
  void Send_Command(TPuertoCom& port, char const* word);
  void Send_Command(TPuertoCom& port, char const* word, char const* argument);
  // "PMGNCSM" and the two checksum characters of the sentence acknowledged.
  void Send_Checksum_Ack(TPuertoCom& port, char const* checksum);
  // One PMGNWPL, then 500 ms for the receiver to store it.
  void Send_Waypoint_Sentence(TPuertoCom& port, TBaliza const& waypoint);

  // Emptied at every connect.
  DString Magellan_Texts[4];

 private:
  // The next line, parsed; a silent receiver (8 empty reads) and a line that does not parse throw.
  void Lee_Sentencia(TPuertoCom& port, TNmeaSentence& s, DString& linea, TCancelFlag cancel);
};
