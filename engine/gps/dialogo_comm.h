#pragma once

// The progress dialog of a device transfer, kept headless: the controller holds what the dialog shows
// (its items, caption and cancel button) and takes the worker's messages from its own queue on the UI
// thread; a dialog host that the application registers shows it and asks the user what the transfer
// needs to ask.

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/vectores.h"
#include "engine/gps/protocolo.h"
#include "platform/wintypes.h"

class TDialogoComm;
class TThreadComm;

// The messages of a transfer (5697 and 5702 are the link's, engine/gps/conexion_gps.h).
constexpr uint32_t kMensajeEstadoConexion = 5684;  // heap DString status text
constexpr uint32_t kMensajeErrorConexion = 5685;   // heap DString error text
constexpr uint32_t kMensajeFinOperacion = 5686;    // success flag, heap DString result text
constexpr uint32_t kMensajeCuentaItems = 5687;     // item count (negative: packets)
constexpr uint32_t kMensajePasoItems = 5688;       // flags (bit 1 refresh), position (negative: next)
constexpr uint32_t kMensajeTextoProgreso = 5689;   // characters
constexpr uint32_t kMensajeAceptado1 = 5698;
constexpr uint32_t kMensajeEligeTrack = 5699;      // int32 choice cell, TVectorTracksDisp
constexpr uint32_t kMensajeAceptado2 = 5700;
constexpr uint32_t kMensajeAvisoReceptor = 5701;   // characters

// Items of the progress dialog.
constexpr int32_t kItemBarra = 1001;
constexpr int32_t kItemEstado = 1002;
constexpr int32_t kItemPuerto = 1003;
constexpr int32_t kItemProgreso = 1004;
constexpr int32_t kItemEstimacion = 1005;
constexpr int32_t kItemTitulo = 1006;
constexpr int32_t kItemAviso = 1094;
constexpr int32_t kItemCancelar = 2;

// What a dialog shows and asks, on the UI thread. Texts come without "&".
class QUORV_API TDialogoCommHost {
 public:
  virtual ~TDialogoCommHost() = default;
  // The progress dialog opens; the host may press cancel (TDialogoComm::Cancel) already here.
  virtual void Show(TDialogoComm& dialog) = 0;
  // Items of the open dialog changed.
  virtual void Refresh(TDialogoComm& dialog) = 0;
  virtual void Hide(TDialogoComm& dialog) = 0;
  virtual void Message_Box(char const* text, char const* caption, bool stop_icon) = 0;
  // The position chosen among `texts`, or -1 when the user declined.
  virtual int32_t Choose_Track(Vector<DString> const& texts) = 0;
  // The track-name question: caption, the label and the two options with their starting states. True
  // for OK, with `option1` the state of the first option then.
  virtual bool Track_Name(char const* caption, char const* label, char const* option1_text, bool& option1,
                          char const* option2_text, bool& option2) = 0;
  // Lets the UI run between two messages of the transfer.
  virtual void Pump() = 0;
};

// The engine-wide host; null (the default) runs transfers headless: boxes go to the common log, a
// track choice is declined and the track-name question cancelled.
QUORV_API void Set_Dialogo_Comm_Host(TDialogoCommHost* host);
QUORV_API TDialogoCommHost* Dialogo_Comm_Host();

// One item of the dialog as it stands.
struct QUORV_API TItemDialogoComm {
  DString Text;
  bool Visible = true;
  bool Enabled = true;
};

class QUORV_API TDialogoComm {
 public:
  using TFuenteTicks = uint32_t (*)();

  // Makes the worker of the operation (not started); the owner's target may be null.
  TDialogoComm(TEventoGPS* owner_target, int32_t code, void* param, int32_t port_entry);
  // Frees the worker and whatever is still queued.
  ~TDialogoComm();
  TDialogoComm(TDialogoComm const&) = delete;
  TDialogoComm& operator=(TDialogoComm const&) = delete;

  // The dialog's opening: items, port label, title, caption and cancel button, notice hidden. Does
  // not start the worker.
  void Init_Dialog();
  // Starts the worker; false when the thread did not start.
  bool Start_Worker();
  // The cancel button (items 1 and 2): before the worker started the dialog ends with 2, else the
  // cancel flag is raised and the button disabled.
  void Cancel();
  // Handles one message of the table; false for a message it does not know.
  bool Handle(uint32_t message, WPARAM w_param, LPARAM l_param);
  // Takes one queued message, waiting at most `ms`; false when none came.
  bool Process_One(uint32_t ms);
  // Frees every queued message unhandled (their heap texts, the synchronous calls unserved).
  void Drop_Queue();

  bool Ended() const { return ended_; }
  int32_t Result() const { return result_; }
  // The target the worker posts to: the controller's own queue.
  TEventoGPS& Own_Target();
  TThreadComm& Worker() { return *worker_; }
  bool Worker_Started() const { return worker_started_; }
  // For tests: the tick source of the estimate; null gives the platform's.
  void Set_Tick_Source(TFuenteTicks source) { ticks_ = source; }

  // What the dialog shows.
  TItemDialogoComm const& Item(int32_t id) const;
  DString Caption;
  int32_t Progress_Min = 0;
  int32_t Progress_Max = 100;
  int32_t Progress_Pos = 0;

  // Copies of the worker's.
  void* Param;
  int32_t Port_Entry;
  int32_t Code;
  // Progress state.
  int32_t Count = -1;
  int32_t Position = 0;
  uint32_t Start_Tick = 0;
  uint32_t Last_Tick = 0;
  int32_t Last_Remaining = -1;

  // The operation's title for a code and its parameter (empty for codes without one).
  static DString Title(int32_t code, void* param);
  // The port label of a port entry, as the dialog's item 1003 shows it.
  static DString Port_Label(int32_t port_entry, int32_t code);

 private:
  class Cola;
  TItemDialogoComm& Item_(int32_t id);
  void End(int32_t result);
  void Progress_Text(bool with_estimate);
  void Refresh();
  uint32_t Now() const;
  void Elige_Track(std::atomic<int32_t>* choice, TVectorTracksDisp* list);

  std::unique_ptr<Cola> cola_;
  TEventoGPS* owner_target_;
  std::unique_ptr<TThreadComm> worker_;
  bool worker_started_ = false;
  bool ended_ = false;
  int32_t result_ = 0;
  TFuenteTicks ticks_ = nullptr;
  TItemDialogoComm items_[8];
  bool null_logged_ = false;
};
