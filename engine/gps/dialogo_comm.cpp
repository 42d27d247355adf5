#include "engine/gps/dialogo_comm.h"

#include <atomic>
#include <deque>
#include <string>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/registra.h"
#include "engine/elements/elemento_gps.h"
#include "engine/facade/config.h"
#include "engine/gps/conexion_gps.h"
#include "engine/gps/protocol_list.h"
#include "engine/gps/puerto_com.h"
#include "engine/gps/thread_comm.h"
#include "engine/tracks/vol_gps.h"
#include "platform/event.h"
#include "platform/tick_count.h"

namespace {

std::atomic<TDialogoCommHost*> host_global{nullptr};

// A language text as a dialog shows it: without "&".
DString Sin_Amp(char letra, int numero) {
  DString t = TIdiomaDefGPS::Texto(letra, numero);
  t.Elimina_Caracter_Todos('&');
  return t;
}

// Messages whose wParam is a text the poster keeps: copied when posted.
bool Texto_Prestado(uint32_t message) {
  return message == kMensajeTextoProgreso || message == kMensajeTextoEstado || message == kMensajeAvisoReceptor;
}

int32_t Indice_Item(int32_t id) {
  switch (id) {
    case kItemBarra: return 0;
    case kItemEstado: return 1;
    case kItemPuerto: return 2;
    case kItemProgreso: return 3;
    case kItemEstimacion: return 4;
    case kItemTitulo: return 5;
    case kItemAviso: return 6;
    case kItemCancelar: return 7;
    default: return -1;
  }
}

}  // namespace

void Set_Dialogo_Comm_Host(TDialogoCommHost* host) { host_global.store(host); }
TDialogoCommHost* Dialogo_Comm_Host() { return host_global.load(); }

// The dialog's own message target: a thread-safe queue that the UI thread empties. Its lock is a
// leaf: nothing else is taken while it is held.
class TDialogoComm::Cola : public TEventoGPS {
 public:
  struct Entrada {
    uint32_t message;
    WPARAM w_param;
    LPARAM l_param;
    std::unique_ptr<std::string> copia;
  };

  void Post(uint32_t message, WPARAM w_param, LPARAM l_param) override { Pon(message, w_param, l_param, false); }
  void Post_Once(uint32_t message, WPARAM w_param, LPARAM l_param) override {
    Pon(message, w_param, l_param, true);
  }

  bool Toma(Entrada& e, uint32_t ms) {
    if (Saca(e)) return true;
    hay_.Wait(ms);
    return Saca(e);
  }

 private:
  void Pon(uint32_t message, WPARAM w_param, LPARAM l_param, bool una_vez) {
    Entrada e{message, w_param, l_param, nullptr};
    if (Texto_Prestado(message) && w_param != 0) {
      e.copia = std::make_unique<std::string>(reinterpret_cast<char const*>(w_param));
    }
    {
      TCriticalSectionLock lock(&seccion_, true);
      if (una_vez) {
        for (Entrada const& x : cola_) {
          if (x.message == message) return;
        }
      }
      cola_.push_back(std::move(e));
    }
    hay_.Set();
  }
  bool Saca(Entrada& e) {
    TCriticalSectionLock lock(&seccion_, true);
    if (cola_.empty()) return false;
    e = std::move(cola_.front());
    cola_.pop_front();
    return true;
  }

  TCriticalSection seccion_;
  std::deque<Entrada> cola_;
  plat::Event hay_;
};

TDialogoComm::TDialogoComm(TEventoGPS* owner_target, int32_t code, void* param, int32_t port_entry)
    : Param(param), Port_Entry(port_entry), Code(code), cola_(std::make_unique<Cola>()), owner_target_(owner_target) {
  worker_ = std::make_unique<TThreadComm>(cola_.get(), code, param, port_entry);
}

TDialogoComm::~TDialogoComm() {
  // A worker still running would post into a freed queue: wait for it to leave Run.
  if (worker_started_) worker_->Handle().Wait(INFINITE);
  Drop_Queue();
}

TEventoGPS& TDialogoComm::Own_Target() { return *cola_; }

TItemDialogoComm const& TDialogoComm::Item(int32_t id) const {
  static TItemDialogoComm const ninguno;
  int32_t i = Indice_Item(id);
  return i >= 0 ? items_[i] : ninguno;
}

TItemDialogoComm& TDialogoComm::Item_(int32_t id) { return items_[Indice_Item(id)]; }

uint32_t TDialogoComm::Now() const { return ticks_ != nullptr ? ticks_() : plat::TickCount(); }

DString TDialogoComm::Title(int32_t code, void* param) {
  DString t;
  switch (code) {
    case comm_op::kUploadWaypoints:
    case comm_op::kNothing: return Sin_Amp('H', 35);
    case comm_op::kDownloadTracks:
    case comm_op::kDownloadTracks2: {
      t = Sin_Amp('H', 33);
      auto* registro = static_cast<TDescargaTracks*>(param);
      if (registro != nullptr && registro->Tracks != nullptr && registro->Tracks->Count() > 0) {
        DString nombre;
        (*registro->Tracks)[0].Nom__Elemento(nombre);
        if (!nombre.IsEmpty()) {
          t += ": ";
          t += nombre;
        }
      }
      return t;
    }
    case comm_op::kUploadTracks: return Sin_Amp('I', 2);
    case comm_op::kIdentify: return Sin_Amp('H', 37);
    case comm_op::kDownloadWaypoints: {
      t = Sin_Amp('H', 34);
      if (param != nullptr) {
        DString nombre;
        static_cast<TElementoGPS*>(param)->Nom__Elemento(nombre);
        if (!nombre.IsEmpty()) {
          t += ": ";
          t += nombre;
        }
      }
      return t;
    }
    case comm_op::kUploadRoutes: return Sin_Amp('J', 4);
    case comm_op::kDownloadRoutes: return Sin_Amp('H', 36);
    case comm_op::kSetClock: return Sin_Amp('M', 27);
    case comm_op::kOperation13: return Sin_Amp('H', 72);
    case comm_op::kDeleteTracks: return Sin_Amp('H', 71);
    case comm_op::kTurnOff: return Sin_Amp('H', 73);
    case comm_op::kWaitFix: return Sin_Amp('M', 42);
    case comm_op::kDeleteWaypoints: return Sin_Amp('H', 122);
    case comm_op::kDeleteRoutes: return Sin_Amp('H', 121);
    default: return t;
  }
}

DString TDialogoComm::Port_Label(int32_t port_entry, int32_t code) {
  TConfigPuerto entrada = TConfig::Global().Puertos.Get_Port(port_entry);
  TProtocolList& lista = Protocol_List();
  DString nombre = entrada.Protocol_Name;
  if (nombre.IsEmpty() && entrada.Protocol_Index >= 0 && entrada.Protocol_Index < lista.Count()) {
    nombre = lista[entrada.Protocol_Index].Name;
  }
  DString t;
  t.Dsprintf(TIdiomaDefGPS::Formato('M', 25, "s", "Protocol %s"), nombre.c_str());
  t += " ";
  switch (entrada.Port_Id) {
    case kPuertoUSB: t += "USB"; break;
    case kPuertoAutodetect: t += TIdiomaDefGPS::Texto('E', 100); break;
    case kPuertoRed: t += "Internet"; break;
    default: {
      DString com;
      com.Dsprintf("COM%d", entrada.Port_Id + 1);
      t += com;
      break;
    }
  }
  TProtocolo* protocolo = lista.Get_For_Port_Config(port_entry);
  if (protocolo != nullptr) {
    std::vector<int32_t> velocidades;
    int32_t defecto = 0;
    DString texto;
    protocolo->Get_Baud_Rates(velocidades, defecto, texto);
    if (velocidades.size() > 1) {
      int32_t velocidad = entrada.Speed;
      if (velocidad <= 0) {
        TPuertoCom puerto;
        velocidad = protocolo->Forced_Baud_Rate(puerto, code);
      }
      if (velocidad > 0) {
        DString v;
        v.Dsprintf(" %d", velocidad);
        t += v;
      }
    }
  }
  return t;
}

void TDialogoComm::Init_Dialog() {
  for (TItemDialogoComm& item : items_) item = TItemDialogoComm();
  Item_(kItemEstado).Text = Sin_Amp('M', 0);
  Item_(kItemPuerto).Text = Port_Label(Port_Entry, Code);
  Item_(kItemTitulo).Text = Title(Code, Param);
  Progress_Min = 0;
  Progress_Max = 100;
  Progress_Pos = 0;
  Caption = Sin_Amp('H', 39);
  Item_(kItemCancelar).Text = Sin_Amp('B', 1);
  Item_(kItemCancelar).Enabled = true;
  Item_(kItemAviso).Visible = false;
}

bool TDialogoComm::Start_Worker() {
  if (worker_started_) return true;
  worker_started_ = worker_->Start();
  return worker_started_;
}

void TDialogoComm::Cancel() {
  if (ended_) return;
  if (!worker_started_) {
    End(2);
    return;
  }
  worker_->Set_Cancel();
  Item_(kItemCancelar).Enabled = false;
  Refresh();
}

void TDialogoComm::End(int32_t result) {
  if (ended_) return;
  ended_ = true;
  result_ = result;
}

void TDialogoComm::Refresh() {
  TDialogoCommHost* host = Dialogo_Comm_Host();
  if (host != nullptr) host->Refresh(*this);
}

void TDialogoComm::Progress_Text(bool with_estimate) {
  DString texto;
  if (Count < 1) {
    texto.Dsprintf("Paquete %d ", Position);
  } else {
    texto.Dsprintf(TIdiomaDefGPS::Formato('M', 6, "dd", "%d of %d"), Position, Count);
  }
  Item_(kItemProgreso).Text = texto;
  if (Count > 0) {
    Progress_Pos = Position;
    if (with_estimate) {
      double transcurrido = plat::TickElapsed(Start_Tick, Last_Tick) * 0.001 + 1.0;
      if (transcurrido > 2.0 && Position > 25) {
        auto restante = static_cast<int32_t>((Count - Position) / (Position / transcurrido));
        if (Last_Remaining == -1 || restante < Last_Remaining) {
          Last_Remaining = restante;
          int32_t minutos = restante / 60;
          DString e;
          e.Dsprintf(TIdiomaDefGPS::Formato('M', 7, "dd", "Remaining time: %d min %d s"), minutos,
                     restante - 60 * minutos);
          Item_(kItemEstimacion).Text = e;
        }
      }
    }
  } else {
    Item_(kItemEstimacion).Text = "";
  }
}

void TDialogoComm::Elige_Track(std::atomic<int32_t>* choice, TVectorTracksDisp* list) {
  TDialogoCommHost* host = Dialogo_Comm_Host();
  int32_t posicion = -1;
  if (host != nullptr) {
    Vector<DString> textos(list->Count() + 1, 8);
    for (int32_t i = 0; i < list->Count(); ++i) textos.Add(&(*list)[i].Text);
    posicion = host->Choose_Track(textos);
  }
  // A position outside the list is no choice.
  choice->store(posicion >= 0 && posicion < list->Count() ? (*list)[posicion].Id : -2);
}

bool TDialogoComm::Handle(uint32_t message, WPARAM w_param, LPARAM l_param) {
  TDialogoCommHost* host = Dialogo_Comm_Host();
  auto Nulo = [&]() {
    if (!null_logged_) {
      null_logged_ = true;
      DString t;
      t.Dsprintf("TDialogoComm: message %u without its data, ignored", message);
      RegistraComun(t.c_str(), true);
    }
  };
  auto Caja = [&](char const* texto, bool stop) {
    DString caption = Sin_Amp('H', 39);
    if (host != nullptr) {
      host->Message_Box(texto, caption.c_str(), stop);
    } else {
      DString linea = caption;
      linea += ": ";
      linea += texto;
      RegistraComun(linea.c_str(), true);
    }
  };
  switch (message) {
    case kMensajeEstadoConexion: {
      std::unique_ptr<DString> texto(reinterpret_cast<DString*>(w_param));
      if (!texto) {
        Nulo();
        return true;
      }
      Item_(kItemEstado).Text = *texto;
      Refresh();
      return true;
    }
    case kMensajeErrorConexion: {
      std::unique_ptr<DString> texto(reinterpret_cast<DString*>(w_param));
      DString t = texto ? *texto : DString();
      t += " !!!! !!!!";
      Caja(t.c_str(), true);
      End(2);
      return true;
    }
    case kMensajeFinOperacion: {
      std::unique_ptr<DString> texto(reinterpret_cast<DString*>(l_param));
      bool bien = w_param == 1;
      if (!bien || (texto && !texto->IsEmpty())) Caja(texto ? texto->c_str() : "", !bien);
      End(bien ? 1 : 2);
      return true;
    }
    case kMensajeCuentaItems: {
      auto cuenta = static_cast<int32_t>(w_param);
      Count = cuenta;
      if (cuenta >= 0) {
        Position = 0;
        Progress_Min = 0;
        Progress_Max = cuenta;
        Progress_Pos = 0;
        Start_Tick = Last_Tick = Now();
        Last_Remaining = -1;
        Item_(kItemEstimacion).Text = "";
      }
      Progress_Text(false);
      Refresh();
      return true;
    }
    case kMensajePasoItems: {
      auto posicion = static_cast<int32_t>(l_param);
      Position = posicion < 0 ? Position + 1 : posicion;
      if (Count > 0 && Count < Position) {
        Count = Position;
        Progress_Max = Count;
      }
      if ((w_param & 2) != 0) {
        Last_Tick = Now();
        Progress_Text(true);
        Refresh();
      }
      return true;
    }
    case kMensajeTextoProgreso:
    case kMensajeTextoEstado:
      if (w_param == 0) {
        Nulo();
        return true;
      }
      Item_(kItemProgreso).Text = reinterpret_cast<char const*>(w_param);
      Refresh();
      return true;
    case kMensajeAceptado1:
    case kMensajeAceptado2:
      return true;
    case kMensajeEligeTrack:
      if (w_param == 0 || l_param == 0) {
        Nulo();
        return true;
      }
      Elige_Track(reinterpret_cast<std::atomic<int32_t>*>(w_param), reinterpret_cast<TVectorTracksDisp*>(l_param));
      return true;
    case kMensajeAvisoReceptor:
      if (w_param == 0) {
        Nulo();
        return true;
      }
      Item_(kItemAviso).Text = reinterpret_cast<char const*>(w_param);
      Item_(kItemAviso).Visible = true;
      Refresh();
      return true;
    case kMensajeLlamadaUI:
      if (l_param == 0) {
        Nulo();
        return true;
      }
      Serve_UI_Call(l_param, true);
      return true;
    default:
      return false;
  }
}

bool TDialogoComm::Process_One(uint32_t ms) {
  Cola::Entrada e;
  if (!cola_->Toma(e, ms)) return false;
  WPARAM w = e.copia ? reinterpret_cast<WPARAM>(e.copia->c_str()) : e.w_param;
  Handle(e.message, w, e.l_param);
  return true;
}

void TDialogoComm::Drop_Queue() {
  Cola::Entrada e;
  while (cola_->Toma(e, 0)) {
    switch (e.message) {
      case kMensajeEstadoConexion:
      case kMensajeErrorConexion:
        delete reinterpret_cast<DString*>(e.w_param);
        break;
      case kMensajeFinOperacion:
        delete reinterpret_cast<DString*>(e.l_param);
        break;
      case kMensajeLlamadaUI:
        if (e.l_param != 0) Serve_UI_Call(e.l_param, false);
        break;
      default:
        break;
    }
  }
}
