#pragma once

// The port a device protocol is handed: a serial port that also knows the settings entry it was opened
// from, and may open an auxiliary input port and a forwarding output port beside it.

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/facade/config.h"
#include "engine/gps/rscombase.h"

struct TPlugInGPSConnection;

class QUORV_API TPuertoCom : public TRscombase {
 public:
  // As TRscombase, with an entry of the defaults and no side ports.
  TPuertoCom();
  // Close, then the base's close.
  ~TPuertoCom() override;

  // Opens the main port from a settings entry (USB, -102, opens nothing and answers true; a port open
  // already answers true). The read interval becomes the link's "Comm_Timeout_Chars2". False when the
  // main port does not connect. A failing auxiliary input fails with the retryable TErrorPr "Error
  // opening auxiliar IN COM port"; a failing forwarding port is dropped silently. A serial error that
  // escapes comes out as a retryable TErrorPr whose message is its Get_Text. Whenever the open fails
  // the main port is left closed, so that the connection loop's next try opens it whole.
  bool Open(int32_t speed, int32_t port_id, int32_t configured_speed, TConfigPuerto const& entry);
  // Ends the plug-in session, closes the main port and destroys the side ports.
  void Close();
  // Ends the plug-in session the port holds, if any: its end function closes it and frees the record.
  void End_Plugin_Session();
  // Reopens the device of Entry_Port_Id at the new speed (300 ms after closing before 4800); true at
  // once for USB, false when the device does not open again.
  bool Change_Baud_Rate(int32_t speed, bool lanza);

  // The entry's speed, kept for protocols that choose their own speed from it.
  int32_t Configured_Baud = 0;
  // The connected device's identification text, set by the connection code.
  DString Device_Name;
  // The port id the last Open asked for, USB included.
  int32_t Entry_Port_Id = 0;
  TConfigPuerto Entry;
  // Owned, may be null.
  TRscombase* Aux_In = nullptr;
  TRscombase* Out = nullptr;
  // The real-time reader's status word, which the line protocols clear when the receiver stays silent;
  // null when nobody listens.
  int32_t* Status_Target = nullptr;
  // The candidate of the automatic detection that answers the forwarded calls of this port's
  // connection.
  int32_t Candidate_Index = 0;

  // The session of a GPS plug-in on this port, from its successful open until the protocol ends it;
  // null when none. `Plugin_Session_End` closes it with its plug-in, frees it and clears both fields.
  TPlugInGPSConnection* Plugin_Connection = nullptr;
  void (*Plugin_Session_End)(TPuertoCom& port) = nullptr;

 private:
  void Libera_Laterales();
};
