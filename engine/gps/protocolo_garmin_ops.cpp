// The device transfers of the Garmin receivers over the packet link: identification, waypoints,
// routes and tracks both ways, the position reading, switch-off and the date-and-time send.

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <thread>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/registra.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_gps_actual.h"
#include "engine/gps/conexion_gps.h"
#include "engine/gps/protocolo_garmin.h"
#include "engine/gps/puerto_com.h"
#include "engine/gps/thread_comm.h"
#include "engine/tracks/punt_vol.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/vol_gps.h"

namespace {

using Reloj = std::chrono::steady_clock;

// Answers of the Product_Rqst exchange that are neither its ACK nor an echo before the device is
// taken for silent.
constexpr int32_t kMaxRespuestasProducto = 20;
// Packets handled while the capability array has not come.
constexpr int32_t kMaxPaquetesIdentify = 100;
// Bad records allowed in one track download: the third ends it. The tally lives in the caller's
// TLecturaTrack and a good record does not lower it, so bad records need not be consecutive to
// count.
constexpr int32_t kMaxMalosTrack = 3;
constexpr int32_t kEnviosBaliza = 5;
// Total sends of one track point, the first included: the tenth failure ends the upload.
constexpr int32_t kEnviosPuntoTrack = 10;
constexpr int32_t kMaxMalosRuta = 3;
// Compared with a strict greater-than, so four bad answers are tolerated and the fifth ends the
// reading.
constexpr int32_t kMaxMalosPvt = 4;
constexpr int32_t kEnviosFecha = 5;
constexpr int32_t kTimeoutPvt = 1500;
constexpr int32_t kTimeoutIdentify = 500;
// The lap's kilocalories into joules.
constexpr double kJuliosPorKcal = 1000.0 * 4.186;
// 1 January 1990 00:00 UTC.
constexpr double k1990 = 631152000.0;

// Lines of "Comunicaciones".
constexpr int32_t kLineaError = 1;
constexpr int32_t kLineaCancelado = 8;
constexpr int32_t kLineaEco = 19;
constexpr int32_t kLineaNak = 67;

DString Texto(int32_t linea) { return TIdiomaDefGPS::Texto('M', linea); }

// Marked noreturn, so callers can use it as the last statement of a branch. It throws even when no
// flag is set; testing the flag is up to the caller.
[[noreturn]] void Cancelado(bool retryable = false) {
  TErrorPr::Throw_New(retryable, Texto(kLineaCancelado).c_str(), "");
}

// A pause that ends early when the cancel flag is set.
void Pausa(int32_t ms, TCancelFlag cancel = nullptr) {
  auto const fin = Reloj::now() + std::chrono::milliseconds(ms);
  // Sleeps in slices of at most 10 ms, so a cancel is noticed within about one slice. The early
  // return is silent: a caller that must stop has to test the flag again afterwards.
  while (Reloj::now() < fin) {
    if (Cancel_Set(cancel)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms < 10 ? ms : 10));
  }
}

void Post(TEventoGPS* post, uint32_t mensaje, WPARAM w, LPARAM l) {
  if (post != nullptr) post->Post(mensaje, w, l);
}
void Post_Rango(TEventoGPS* post, int32_t cuenta) {
  // The step through intptr_t sign-extends a negative count to the full width of WPARAM, so a
  // receiver that casts back to a signed type still sees the negative number.
  Post(post, kMensajeRangoProgreso, static_cast<WPARAM>(static_cast<intptr_t>(cuenta)), 0);
}
void Post_Paso(TEventoGPS* post, int32_t flags, int32_t indice) {
  Post(post, kMensajePasoProgreso, static_cast<WPARAM>(flags), static_cast<LPARAM>(indice));
}

TPaqueteRx Orden(uint16_t comando) { return TPaqueteRx(garmin_pid::Command_Data, comando); }
TPaqueteRx Ack(uint16_t id) { return TPaqueteRx(garmin_pid::Ack_Byte, id); }

void Envia_Ack(TPuertoCom& port, uint16_t id) { TProtocoloGarmin::Envia(port, Ack(id), false); }

// Little-endian read: bytes 0x34 0x12 give 0x1234. An offset that runs past the end yields 0
// instead of reading outside the vector, so a short packet looks like a zero field.
uint16_t U16(std::vector<uint8_t> const& d, size_t i) {
  return i + 2 <= d.size() ? static_cast<uint16_t>(d[i] | (d[i + 1] << 8)) : 0;
}
uint32_t U32(std::vector<uint8_t> const& d, size_t i) {
  // The top byte is widened to unsigned before its shift, because a byte of 0x80 or more moved 24
  // places does not fit a signed int.
  return i + 4 <= d.size() ? static_cast<uint32_t>(d[i] | (d[i + 1] << 8) | (d[i + 2] << 16) |
                                                   (static_cast<uint32_t>(d[i + 3]) << 24))
                           : 0;
}

// The count of a Records packet, 0 when it carries none.
int32_t Cuenta_Records(TPaqueteRx const& p) { return p.Length() >= 2 ? static_cast<int16_t>(U16(p.Data, 0)) : 0; }

// Lists can have empty slots, so Numero() may exceed what is really sent. The count announced to
// the device has to come from the slots that exist, the same test the upload loops use.
int32_t Cuenta_Balizas(TBalizasBase const& lista) {
  int32_t n = 0;
  for (int32_t i = 0; i < lista.Numero(); ++i) n += lista.Existe(i) ? 1 : 0;
  return n;
}

// The Records packet of an upload: its count in 16 bits, posted as the signed value it becomes.
void Envia_Records(TEventoGPS* post, TPuertoCom& port, int32_t cuenta) {
  // A count of 40000 travels as 0x9C40 and is posted as -25536; counts up to 32767 are the same on
  // both sides.
  auto const n16 = static_cast<uint16_t>(cuenta);
  Post_Rango(post, static_cast<int16_t>(n16));
  TProtocoloGarmin::Envia_Con_ACK(port, TPaqueteRx(garmin_pid::Records, n16), false, 1);
}

// One packet sent until acknowledged, up to `envios` sends; the last error thrown.
void Envia_Repetido(TPuertoCom& port, TPaqueteRx const& paquete, int32_t envios, TCancelFlag cancel) {
  for (int32_t k = 1;; ++k) {
    try {
      TProtocoloGarmin::Envia_Con_ACK(port, paquete, true, 1);
      return;
    } catch (TErrorPr const&) {
      // The flag is looked at only after a failed send, so a packet that got its acknowledgement
      // is never turned into a cancellation. The bare throw keeps the original error for the
      // caller.
      if (k >= envios || Cancel_Set(cancel)) throw;
    }
  }
}

// Carries the question to the UI thread and the answer back. The flag starts false, so a question
// that was never answered counts as refused.
struct TPreguntaNombre {
  TVolGPS* track;
  DString nombre;
  bool aceptada = false;
};

void Pregunta_En_UI(void* argumento) {
  // The cast must match the type whose address Upload_Tracks hands to Call_On_UI_Thread; the
  // compiler cannot check it through the void pointer.
  auto* p = static_cast<TPreguntaNombre*>(argumento);
  p->aceptada = Pregunta_Nombre_Track(*p->track, p->nombre);
}

}  // namespace

// Used by the upload only, where a link protocol other than 1 or 2 is an error. The waypoint
// download does not call it and falls back to the L001 id instead.
int32_t TProtocoloGarmin::Pid_Wpt_Data() const {
  if (Caps.Link_Protocol == 1) return garmin_pid::Wpt_Data_L001;
  if (Caps.Link_Protocol == 2) return garmin_pid::Wpt_Data_L002;
  TErrorPr::Throw_New(false, "Error en L0XX en Pid_Wpt_Data()", "");
}

int32_t TProtocoloGarmin::Pid_Rte_Wpt_Data() const {
  if (Caps.Link_Protocol == 1) return garmin_pid::Rte_Wpt_Data_L001;
  if (Caps.Link_Protocol == 2) return garmin_pid::Rte_Wpt_Data_L002;
  TErrorPr::Throw_New(false, "Error en L0XX en Pid_Rte_Wpt_Data()", "");
}

// ---- Identify ----

bool TProtocoloGarmin::Identify(TEventoGPS*, DString& device_name, TPuertoCom& port, int32_t& product_code,
                                TCancelFlag cancel, bool, DString* texts[3], int32_t, TErrorPr& error) {
  TCriticalSectionLock lock(&Seccion, true);
  // After a new identification the position stream has to be requested again, so the next
  // Pregunta_Datos_Actual sends Start_Pvt_Data.
  Pvt_Started = false;
  device_name.Empty();
  DString serie, detalles;
  try {
    TPaqueteRx const peticion(garmin_pid::Product_Rqst, nullptr, 0);
    TPaqueteRx const ack_peticion = Ack(garmin_pid::Product_Rqst);
    // Each round sends the request again. The exact ACK leaves the loop, the request coming back
    // unchanged means an echo and fails at once, and the twentieth answer of another kind gives
    // up.
    for (int32_t otras = 0;;) {
      if (Cancel_Set(cancel)) Cancelado();
      TPaqueteRx r;
      Envia_Y_Recibe(port, peticion, r);
      if (r == ack_peticion) break;
      if (r == peticion) TErrorPr::Throw_New(true, Texto(kLineaEco).c_str(), Pid_Texto(r).c_str());
      if (++otras >= kMaxRespuestasProducto) No_Responde_Error("No ACK for Product_Rqst").Throw();
    }

    // Clears what an earlier device left, so that its formats cannot be applied to this one if no
    // capabilities arrive.
    Caps.Reset();
    int32_t producto = 0;
    DString vistos;
    bool hay_array = false;
    bool otro_visto = false;
    Pausa(200, cancel);
    TPaqueteRx p;
    Recibe_Paquete(port, p, 0);
    bool ok = true;
    // Each round handles the packet in p, acknowledges it and receives the next one. The loop ends
    // at the capability array, at the first failed receive or after 100 packets; a failed receive
    // is not an error here, since a device may simply have nothing more to say.
    for (int32_t k = 0; k < kMaxPaquetesIdentify && ok && !hay_array; ++k) {
      if (Cancel_Set(cancel)) Cancelado();
      vistos << static_cast<int32_t>(p.Id) << ",";
      bool contestar = true;
      switch (p.Id) {
        case garmin_pid::Ext_Product_Data: {
          // The packet holds several texts back to back. Garmin_Read_Text returns the offset where
          // the next one starts, and the loop relies on that offset moving forward to reach the
          // end.
          for (int32_t desde = 0; desde < p.Length();) {
            DString t;
            desde = Garmin_Read_Text(p.Data, desde, p.Length() - desde, t);
            if (!t.IsEmpty()) detalles << t << "\r\n";
          }
          break;
        }
        case garmin_pid::Protocol_Array: {
          // The device's own list replaces whatever the product table lookup put into Caps, rather
          // than being merged with it.
          Caps.Reset();
          hay_array = true;
          if (!detalles.IsEmpty()) detalles << "\r\n";
          // Entries are three bytes, a letter and a 16-bit number: 'A', 0x64, 0x00 becomes the tag
          // A100. An incomplete entry at the end is ignored.
          for (size_t i = 0; i + 3 <= p.Data.size(); i += 3) {
            char const letra = static_cast<char>(p.Data[i]);
            int32_t const numero = U16(p.Data, i + 1);
            Caps.Set_Tag(letra, numero);
            char tag[16];
            std::snprintf(tag, sizeof tag, "%c%03d ", letra, numero);
            detalles << tag;
          }
          break;
        }
        case garmin_pid::Product_Data: {
          producto = U16(p.Data, 0);
          DString descripcion;
          // The id fills bytes 0 and 1, bytes 2 and 3 are skipped and the texts start at 4. The
          // first text is the description and the others go to the details. With four bytes or
          // fewer the offset is set to the length, so the loop below does not run.
          int32_t desde = p.Length() > 4 ? Garmin_Read_Text(p.Data, 4, p.Length() - 4, descripcion) : p.Length();
          device_name = "id=";
          device_name << producto << "  " << descripcion;
          while (desde < p.Length()) {
            DString t;
            desde = Garmin_Read_Text(p.Data, desde, p.Length() - desde, t);
            if (!t.IsEmpty()) detalles << t << "\r\n";
          }
          // The table supplies capabilities by product id for devices that send no array. An array
          // that follows overrides them.
          TProtCaps::Find(Garmin_Known_Products(), producto, Caps);
          Product_Id = producto;
          product_code = producto;
          break;
        }
        default:
          if (!otro_visto) {
            // A transfer left running from an earlier session: stop it and ask again.
            otro_visto = true;
            // Only the first unknown packet triggers the abort and the repeated request, and that
            // packet gets no ACK. Later unknown packets are acknowledged and passed over, so a
            // chattering device cannot cause an endless series of aborts.
            contestar = false;
            Envia_Con_ACK(port, Orden(garmin_cmnd::Abort_Transfer), true, 3);
            TPaqueteRx r;
            Envia_Y_Recibe(port, peticion, r);
            Pausa(300, cancel);
          }
          break;
      }
      if (contestar) {
        Envia_Ack(port, p.Id);
        Pausa(200, cancel);
      }
      if (hay_array) break;
      TErrorPr e;
      ok = Recibe(port, p, e, kTimeoutIdentify);
    }

    if (producto == 96) {
      serie = "NA";
    } else {
      // The serial number is optional: any protocol error in this exchange leaves "NA" and the
      // identification goes on. A cancel that arrives meanwhile is caught by the test after the
      // block.
      try {
        Envia_Con_ACK(port, TPaqueteRx(garmin_pid::Unit_Id_Request, static_cast<uint16_t>(0)), false, 1);
        Envia_Con_ACK(port, Orden(garmin_cmnd::Transfer_Unit_Id), false, 1);
        TPaqueteRx r;
        Recibe_Paquete(port, r, 0);
        if (r.Id != garmin_pid::Unit_Id || r.Length() < 4) {
          TErrorPr::Throw_New(true, Texto(kLineaError).c_str(), "Error en la recepción del número de serie",
                              Pid_Texto(r).c_str());
        }
        serie.Empty();
        serie << static_cast<long long>(U32(r.Data, 0));
        Envia_Ack(port, r.Id);
      } catch (TErrorPr const&) {
        Pausa(100, cancel);
        serie = "NA";
      }
    }
    if (Cancel_Set(cancel)) Cancelado();

    if (!hay_array) {
      DString linea("No caps found for Garmin ");
      linea << vistos;
      RegistraComun(linea.c_str(), true);
      // Without an array, "NA" lets the identification continue with the Caps obtained from the
      // product id; a device that did give a serial number is refused. The ids seen are logged in
      // both cases.
      if (serie != "NA") {
        device_name.Empty();
        error = TErrorPr(false, linea.c_str(), "");
        return false;
      }
    }
  } catch (TErrorPr const& e) {
    // Protocol errors, the cancellation included, do not leave this method as exceptions: they are
    // copied to the caller's error with a false result. Caps and product_code may already hold new
    // values by then, so the result has to be checked first.
    device_name.Empty();
    error = e;
    return false;
  }
  // The array and each of its entries may be null. They are filled only on success; a failed
  // identification leaves the caller's texts untouched.
  if (texts != nullptr) {
    if (texts[0] != nullptr) *texts[0] = serie;
    if (texts[1] != nullptr) texts[1]->Empty();
    if (texts[2] != nullptr) *texts[2] = detalles;
  }
  return true;
}

// ---- Tracks ----

void TProtocoloGarmin::Lee_Record_Track(TEventoGPS* post, TPuertoCom& port, TListaVolGPS& tracks, bool& fin,
                                        bool split, TLecturaTrack& estado) {
  TPaqueteRx const ack34 = Ack(garmin_pid::Trk_Data);
  TPaqueteRx const nak34(garmin_pid::Nak_Byte, garmin_pid::Trk_Data);
  bool const rapido = TConfig::Global().Link_Settings()->Comm_Fast_Garmin;
  TPaqueteRx p;
  DString malo;
  try {
    // In fast mode the ACK owed for the previous packet goes out together with this receive.
    // Pendiente is cleared before the call, so if the receive throws, the old ACK is not sent
    // again after the NAK below.
    if (rapido && estado.Pendiente) {
      estado.Pendiente = false;
      RecibeTrans(port, p, ack34);
    } else {
      // The setting is read anew for each record, so an ACK may still be owed from fast mode after
      // it was switched off; it has to be sent before waiting for the next packet.
      if (estado.Pendiente) Envia(port, ack34, false);
      estado.Pendiente = false;
      Recibe_Paquete(port, p, 0);
    }
    switch (p.Id) {
      case garmin_pid::Trk_Hdr:
        // With split, a header opens a new track unless the last one has no points yet, so two
        // headers in a row share one track. Without split headers are ignored and all points go to
        // the last track.
        if (split) {
          if (tracks.Count() == 0) {
            tracks.Insert(new TVolGPS());
          } else if (tracks[tracks.Count() - 1].puntos.Count() > 0) {
            auto* nuevo = new TVolGPS();
            // The new track inherits the previous one's fields through the copy and then drops the
            // copied points. sin_tiempos is reset because it depends on the points, which are
            // about to be different ones.
            nuevo->Copy_From(tracks[tracks.Count() - 1], 0, -1);
            nuevo->puntos.Clear(true);
            nuevo->sin_tiempos = false;
            tracks.Insert(nuevo);
          }
          if (Caps.Track_Header_Type >= 0) {
            Garmin_Read_Track_Header(p.Data, Caps.Track_Header_Type, tracks[tracks.Count() - 1]);
          }
        }
        break;
      case garmin_pid::Trk_Data: {
        if (tracks.Count() == 0) tracks.Insert(new TVolGPS());
        // The unique_ptr frees the point if decoding throws; release() then hands the raw pointer
        // to the track.
        auto punto = std::make_unique<TPuntVol>();
        Garmin_Read_Track_Point(p.Data, Caps.Track_Point_Type, *punto);
        TVolGPS& track = tracks[tracks.Count() - 1];
        // A time before 1990 is taken as no time at all: a point with time 0, for instance, marks
        // the whole track as untimed, and later good points do not undo it.
        if (punto->tiempo < k1990) track.sin_tiempos = true;
        track.Append_Point_Projected(punto.release(), false);
        break;
      }
      case garmin_pid::Records: {
        int32_t const n = Cuenta_Records(p);
        Post_Rango(post, n);
        if (n < 1) fin = true;
        break;
      }
      case garmin_pid::Xfer_Cmplt:
        fin = true;
        break;
      default:
        malo = "Unexpected packet in the track log";
        break;
    }
  } catch (TErrorPr const& e) {
    // Receive and decoding errors do not leave the method directly. They become a text in malo, so
    // that the device gets a NAK and the download can continue.
    malo = e.Message;
  } catch (std::exception const&) {
    malo = "Undefined error in TProtocoloGarmin::Lee_Record_Track";
  }
  if (malo.IsEmpty()) {
    // The fast mode answers with the next receive; the last packet is answered at once.
    if (rapido && !fin) estado.Pendiente = true;
    else Envia(port, ack34, false);
    return;
  }
  // The NAK is sent at once in both modes. When the limit is reached it has already gone out, and
  // the error carries the reason and the text of the last packet.
  Envia(port, nak34, false);
  if (++estado.Malos >= kMaxMalosTrack) {
    TErrorPr::Throw_New(true, Texto(kLineaError).c_str(), malo.c_str(), Pid_Texto(p).c_str());
  }
}

void TProtocoloGarmin::Download_Tracks(TEventoGPS* post, TListaVolGPS& tracks, TPuertoCom& port,
                                       TCancelFlag cancel, bool split, TTracksDisp const*) {
  TCriticalSectionLock lock(&Seccion, true);
  auto const inicio = Reloj::now();
  Envia_Con_ACK(port, Orden(garmin_cmnd::Transfer_Trk), true, 1);
  bool fin = false;
  int32_t leidos = 0;
  TLecturaTrack estado;
  // A cancel only leaves the loop, with fin still false. The tracks read so far are completed
  // below before the cancellation is thrown, so the caller's list holds usable partial tracks.
  while (!fin && !Cancel_Set(cancel)) {
    Lee_Record_Track(post, port, tracks, fin, split, estado);
    if (++leidos % 5 == 0) Post_Paso(post, 3, leidos);
  }
  for (int32_t i = 0; i < tracks.Count(); ++i) {
    if (!tracks.Exists(i)) continue;
    tracks[i].Interpolate_Invalid();
    tracks[i].Recalculate(true);
  }
  if (tracks.Count() > 0) {
    // The first track carries the elapsed milliseconds of the whole download, the recalculation
    // above included.
    tracks[0].reserva_resumen = static_cast<int32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Reloj::now() - inicio).count());
  }
  if (!fin) Cancelado();
  if (Caps.Has_Laps()) Lee_Vueltas(post, port, tracks, cancel);
}

void TProtocoloGarmin::Lee_Vueltas(TEventoGPS* post, TPuertoCom& port, TListaVolGPS& tracks, TCancelFlag cancel) {
  Envia_Con_ACK(port, Orden(garmin_cmnd::Transfer_Laps), true, 1);
  for (;;) {
    // The tracks are already complete at this point, so a cancel or a failed receive just ends the
    // laps without an error. Only a lap packet that is too short throws.
    if (Cancel_Set(cancel)) return;
    TPaqueteRx p;
    TErrorPr e;
    if (!Recibe(port, p, e, 0) || p.Id == garmin_pid::Xfer_Cmplt) return;
    if (p.Id == garmin_pid::Records) {
      int32_t const n = Cuenta_Records(p);
      if (n < 1) return;
      Post_Rango(post, n);
      continue;
    }
    if (p.Id != garmin_pid::Lap) continue;
    // The last field read is the 16-bit energy at offset 36, so 38 bytes are the minimum. An
    // energy of 100 kcal becomes 418600 J.
    if (p.Length() < 38) TErrorPr::Throw_New(true, "Garmin record too short D906", "");
    double const t = Garmin_Time_To_Unix(U32(p.Data, 4));
    double const energia = U16(p.Data, 36) * kJuliosPorKcal;
    for (int32_t i = 0; i < tracks.Count(); ++i) {
      if (!tracks.Exists(i)) continue;
      TVolGPS& track = tracks[i];
      int32_t const k = track.Index_At_Time(TTemps64_UTC(t), false);
      // A negative index means the lap's time matches no point of this track. Index 0 is the
      // track's start, where no split is needed, but the energy is still added. A lap that matches
      // several tracks is counted in each.
      if (k < 0) continue;
      if (k > 0) track.New_Segment_At(k);
      track.energia_resumen += static_cast<float>(energia);
    }
  }
}

void TProtocoloGarmin::Upload_Tracks(TEventoGPS* post, TListaVolGPS& tracks, TPuertoCom& port, TCancelFlag cancel) {
  TCriticalSectionLock lock(&Seccion, true);
  if (tracks.Count() == 0) return;
  bool const con_cabecera = Caps.Track_Header_Type >= 0;
  DString elegido;
  if (con_cabecera && !Caps.Has_Courses()) {
    // The UI thread never takes a protocol lock, and the call's wait is bounded, so asking while
    // holding Seccion cannot dead-lock.
    TPreguntaNombre pregunta{&tracks[0], DString(), false};
    // A refusal and a failed call both cancel. This happens before the first packet is sent, so
    // the device has not started any transfer.
    if (!Call_On_UI_Thread(post, &Pregunta_En_UI, &pregunta) || !pregunta.aceptada) Cancelado();
    elegido = pregunta.nombre;
  }
  for (int32_t t = 0; t < tracks.Count(); ++t) {
    if (!tracks.Exists(t)) continue;
    TVolGPS& track = tracks[t];
    int32_t const n = track.puntos.Count();
    Envia_Records(post, port, n + 1);
    if (con_cabecera) {
      std::vector<uint8_t> datos;
      if (t == 0) {
        // The header writer takes the name from the track itself, so the chosen name is put there
        // for the call only. Both the normal and the throwing path restore the old one, leaving
        // the caller's track unchanged.
        TStringNomFitx const propio = track.nom;
        track.nom = elegido.c_str();
        try {
          Garmin_Write_Track_Header(track, Caps.Track_Header_Type, datos);
        } catch (...) {
          track.nom = propio;
          throw;
        }
        track.nom = propio;
      } else {
        Garmin_Write_Track_Header(track, Caps.Track_Header_Type, datos);
      }
      Envia_Con_ACK(port, TPaqueteRx(garmin_pid::Trk_Hdr, datos.data(), static_cast<int32_t>(datos.size())), false, 1);
    }
    for (int32_t i = 0; i < n; ++i) {
      if (Cancel_Set(cancel)) Cancelado();
      if (!track.puntos.Exists(i)) continue;
      std::vector<uint8_t> datos;
      Garmin_Write_Track_Point(track.puntos[i], Caps.Track_Point_Type, datos);
      TPaqueteRx const paquete(garmin_pid::Trk_Data, datos.data(), static_cast<int32_t>(datos.size()));
      // Each failure is logged and followed by a short pause, and a cancel during that pause stops
      // the upload. The tenth failure is passed on with the point's index added to its detail.
      for (int32_t intento = 1;; ++intento) {
        try {
          Envia_Con_ACK(port, paquete, false, 1);
          break;
        } catch (TErrorPr const& e) {
          if (intento >= kEnviosPuntoTrack) {
            // A point left out would leave the device with a hole in the track and the transfer
            // reported as done: the upload ends here instead.
            DString detalle = e.Detail;
            detalle << " track point " << i;
            TErrorPr::Throw_New(e.Retryable, e.Message.c_str(), detalle.c_str());
          }
          DString linea("Reintento Envio Punto track ");
          linea << intento;
          RegistraComun(linea.c_str(), true);
          Pausa(20, cancel);
          if (Cancel_Set(cancel)) Cancelado();
        }
      }
      if (i % 5 == 0) Post_Paso(post, 2, i);
    }
    Pausa(20, cancel);
    // By now every point sent has been acknowledged, so a failed closing packet is only logged and
    // the next track still goes out.
    try {
      Envia_Con_ACK(port, TPaqueteRx(garmin_pid::Xfer_Cmplt, garmin_cmnd::Upload_Complete), false, 1);
    } catch (TErrorPr const&) {
      RegistraComun("Error en Envia_Transfer_Complete", true);
    }
  }
}

// ---- Waypoints and routes ----

void TProtocoloGarmin::Upload_Waypoints(TEventoGPS* post, TBalizas& waypoints, TPuertoCom& port, TCancelFlag cancel) {
  TCriticalSectionLock lock(&Seccion, true);
  // Looked up before anything is sent, so an unsupported link protocol throws without leaving the
  // device waiting for announced records.
  auto const pid = static_cast<uint16_t>(Pid_Wpt_Data());
  int32_t const n = Cuenta_Balizas(waypoints);
  Envia_Records(post, port, n);
  for (int32_t i = 0; i < waypoints.Numero(); ++i) {
    if (!waypoints.Existe(i)) continue;
    // Unlike the other uploads, a cancel here throws an error marked as retryable.
    if (Cancel_Set(cancel)) Cancelado(true);
    std::vector<uint8_t> datos;
    Garmin_Write_Waypoint(waypoints.Waypoint(i), Caps.Waypoint_Type, datos);
    Envia_Repetido(port, TPaqueteRx(pid, datos.data(), static_cast<int32_t>(datos.size())), kEnviosBaliza, cancel);
    Post_Paso(post, 2, -1);
  }
  Envia_Con_ACK(port, TPaqueteRx(garmin_pid::Xfer_Cmplt, garmin_cmnd::Upload_Complete), false, 1);
}

void TProtocoloGarmin::Upload_Routes(TEventoGPS* post, TBalizasBase& route, TPuertoCom& port, TCancelFlag cancel) {
  TCriticalSectionLock lock(&Seccion, true);
  auto const pid = static_cast<uint16_t>(Pid_Rte_Wpt_Data());
  bool const enlaces = Caps.Route_Transfer == 201;
  // The header counts as one record: three waypoints are announced as four.
  Envia_Records(post, port, Cuenta_Balizas(route) + 1);
  std::vector<uint8_t> datos;
  Garmin_Write_Route_Header(route, 0, Caps.Route_Header_Type, datos);
  Envia_Con_ACK(port, TPaqueteRx(garmin_pid::Rte_Hdr, datos.data(), static_cast<int32_t>(datos.size())), false, 1);
  Post_Paso(post, 2, -1);
  for (int32_t i = 0; i < route.Numero(); ++i) {
    if (!route.Existe(i)) continue;
    if (Cancel_Set(cancel)) Cancelado();
    Garmin_Write_Waypoint(route.Waypoint(i), Caps.Waypoint_Type, datos);
    Envia_Repetido(port, TPaqueteRx(pid, datos.data(), static_cast<int32_t>(datos.size())), kEnviosBaliza, cancel);
    if (enlaces) {
      // Reuses the buffer of the waypoint, which is possible only because that packet has already
      // been sent and acknowledged.
      Garmin_Write_Route_Link(datos);
      Envia_Con_ACK(port, TPaqueteRx(garmin_pid::Rte_Link_Data, datos.data(), static_cast<int32_t>(datos.size())),
                    false, 1);
    }
    Post_Paso(post, 2, -1);
  }
  Envia_Con_ACK(port, TPaqueteRx(garmin_pid::Xfer_Cmplt, garmin_cmnd::Upload_Complete), false, 1);
}

void TProtocoloGarmin::Download_Waypoints(TEventoGPS* post, TBalizas& waypoints, TPuertoCom& port, TCancelFlag cancel) {
  TCriticalSectionLock lock(&Seccion, true);
  // L002 devices send their waypoints with their own id; the others keep L001's.
  uint16_t const pid = Caps.Link_Protocol == 2 ? garmin_pid::Wpt_Data_L002 : garmin_pid::Wpt_Data_L001;
  Envia_Con_ACK(port, Orden(garmin_cmnd::Transfer_Wpt), true, 1);
  for (;;) {
    if (Cancel_Set(cancel)) Cancelado();
    TPaqueteRx p;
    Recibe_Paquete(port, p, 0);
    if (p.Id == garmin_pid::Records) {
      int32_t const n = Cuenta_Records(p);
      Post_Rango(post, n);
      // An empty list ends here, without waiting for a closing packet.
      if (n < 1) return;
      Envia_Ack(port, p.Id);
      continue;
    }
    if (p.Id == garmin_pid::Xfer_Cmplt) {
      Envia_Ack(port, p.Id);
      return;
    }
    if (p.Id != pid) {
      TErrorPr::Throw_New(true, Texto(kLineaError).c_str(), "Error en un paquete, Bajar Balizas", Pid_Texto(p).c_str());
    }
    // Decoding comes before the ACK, so a waypoint that cannot be read throws without having been
    // acknowledged.
    auto baliza = std::make_unique<TBaliza>();
    Garmin_Read_Waypoint(p.Data, Caps.Waypoint_Type, *baliza);
    Envia_Ack(port, p.Id);
    // A non-negative index means the list has taken the object. Otherwise the unique_ptr keeps it
    // and frees it, and the download goes on.
    if (waypoints.Insert_Waypoint(baliza.get(), -1, true) >= 0) baliza.release();
    Post_Paso(post, 2, -1);
  }
}

void TProtocoloGarmin::Download_Routes(TEventoGPS* post, VectorP<TBalizasBase>& routes, TPuertoCom& port,
                                       TCancelFlag cancel) {
  TCriticalSectionLock lock(&Seccion, true);
  uint16_t const pid = Caps.Link_Protocol == 2 ? garmin_pid::Rte_Wpt_Data_L002 : garmin_pid::Rte_Wpt_Data_L001;
  // A refusal is told apart from other receive errors by its message text, so this line must stay
  // the same one the receiving side uses for a NAK.
  DString const nak = Texto(kLineaNak);
  Envia_Con_ACK(port, Orden(garmin_cmnd::Transfer_Rte), true, 1);
  // Id of the last packet handled, repeated in the ACK after a NAK. It starts as the command's id,
  // since the transfer command is what was exchanged just before.
  uint16_t anterior = garmin_pid::Command_Data;
  int32_t malos = 0;
  // Points to the route being filled but does not own it: routes does. It stays null until a
  // header or a first waypoint creates one.
  TRuta* ruta = nullptr;
  for (;;) {
    if (Cancel_Set(cancel)) Cancelado();
    TPaqueteRx p;
    TErrorPr e;
    if (!Recibe(port, p, e, 0)) {
      if (e.Message != nak) e.Throw();
      // A NAK counts toward the bad packets, so a device that keeps refusing ends the download.
      if (++malos >= kMaxMalosRuta) TErrorPr::Throw_New(true, Texto(kLineaError).c_str(), e.Message.c_str(), e.Detail.c_str());
      Envia_Ack(port, anterior);
      continue;
    }
    bool fin = false;
    if (p.Id == garmin_pid::Records) {
      int32_t const n = Cuenta_Records(p);
      Post_Rango(post, n);
      fin = n < 1;
    } else if (p.Id == garmin_pid::Rte_Hdr) {
      auto nueva = std::make_unique<TRuta>(nullptr);
      int32_t numero = 0;
      Garmin_Read_Route_Header(p.Data, Caps.Route_Header_Type, *nueva, numero);
      ruta = nueva.get();
      routes.Insert(nueva.release());
    } else if (p.Id == pid) {
      auto baliza = std::make_unique<TBaliza>();
      Garmin_Read_Waypoint(p.Data, Caps.Waypoint_Type, *baliza);
      if (ruta == nullptr) {
        // Route waypoints without a header still land in a route of their own.
        auto nueva = std::make_unique<TRuta>(nullptr);
        ruta = nueva.get();
        routes.Insert(nueva.release());
      }
      if (ruta->Insert_Waypoint(baliza.get(), -1, false) >= 0) baliza.release();
    } else if (p.Id == garmin_pid::Rte_Link_Data) {
      // Links carry nothing the route keeps.
    } else if (p.Id == garmin_pid::Xfer_Cmplt) {
      fin = true;
    } else {
      TErrorPr::Throw_New(true, Texto(kLineaError).c_str(), "Error en un paquete, Bajar Rutas", Pid_Texto(p).c_str());
    }
    Envia_Ack(port, p.Id);
    anterior = p.Id;
    Post_Paso(post, 2, -1);
    if (fin) return;
  }
}

// ---- Position, switch-off and clock ----

bool TProtocoloGarmin::Pregunta_Datos_Actual(TListaDatosGPS& fixes, TPuertoCom& port, TMonitorProc* progress,
                                             int32_t, TErrorPr&, int32_t) {
  TCriticalSectionLock lock(&Seccion, true);
  // The reading goes into the last entry of the list, and an entry is added only when there is
  // none.
  if (fixes.Count() == 0) fixes.Add_New();
  TDatosGPSActual& fix = fixes[fixes.Count() - 1];
  TCancelFlag const cancel = progress != nullptr ? &progress->stop : nullptr;
  if (Caps.Pvt_Protocol >= 800) {
    fix.Source_Name = "PVT";
    // The stream keeps running between calls, so it is started once and later readings just take
    // the next packet.
    if (!Pvt_Started) {
      Envia_Con_ACK(port, Orden(garmin_cmnd::Start_Pvt_Data), false, 1);
      Pvt_Started = true;
    }
    for (int32_t malos = 0;;) {
      if (Cancel_Set(cancel)) Cancelado();
      TPaqueteRx p;
      TErrorPr e;
      bool const ok = Recibe(port, p, e, kTimeoutPvt);
      if (ok && p.Id == garmin_pid::Satellite_Data) {
        Garmin_Read_Satellites(p.Data, fix);
        // Satellite packets update the fix without counting as bad, so any number of them may
        // precede the position.
        continue;
      }
      if (ok && p.Id == garmin_pid::Pvt_Data) {
        Garmin_Read_Pvt(p.Data, Caps.Pvt_Type, fix);
        return true;
      }
      ++malos;
      // The restart is tried once per call, and its failure is ignored because the loop goes on
      // listening anyway.
      if (malos == 1) {
        // The stream may have stopped (a device switched on again): start it once more.
        try {
          Envia_Con_ACK(port, Orden(garmin_cmnd::Start_Pvt_Data), false, 1);
        } catch (TErrorPr const&) {
        }
      }
      if (malos > kMaxMalosPvt) {
        // At the fifth bad answer, silence and a wrong packet differ: a failed receive reports an
        // invalid position with a true result, while an unexpected packet throws.
        if (!ok) {
          fix.Position_Valid = false;
          return true;
        }
        TErrorPr::Throw_New(true, Texto(kLineaError).c_str(), "Error, no se recibe paquete PVT (1)", Pid_Texto(p).c_str());
      }
    }
  }
  // This path obtains only position and time, so the values it cannot supply are set to -1 instead
  // of keeping those of an earlier reading.
  fix.Satellites = -1;
  fix.Speed = -1.0f;
  fix.Course = -1.0f;
  fix.Quality_D = -1.0f;
  Envia_Con_ACK(port, Orden(garmin_cmnd::Transfer_Posn), false, 1);
  TPaqueteRx p;
  Recibe_Paquete(port, p, 0);
  if (p.Id != garmin_pid::Position_Data) {
    TErrorPr::Throw_New(true, Texto(kLineaError).c_str(), "Error en el Pid, != L001::Pid_Position_Data", Pid_Texto(p).c_str());
  }
  Envia_Ack(port, p.Id);
  // Validity is held back until the time has arrived too. If the second exchange throws, Position
  // may be new while both flags keep their former values.
  bool const valida = Garmin_Read_Position(p.Data, fix.Position);
  if (Cancel_Set(cancel)) Cancelado();
  Envia_Con_ACK(port, Orden(garmin_cmnd::Transfer_Time), false, 1);
  Recibe_Paquete(port, p, 0);
  if (p.Id != garmin_pid::Date_Time_Data) {
    TErrorPr::Throw_New(true, Texto(kLineaError).c_str(), "Error en el Pid, != Pid_Date_Time_Data", Pid_Texto(p).c_str());
  }
  Envia_Ack(port, p.Id);
  Garmin_Read_Date_Time(p.Data, Caps.Date_Time_Type, fix.Time);
  fix.Time_Valid = true;
  fix.Position_Valid = valida;
  return true;
}

void TProtocoloGarmin::Turn_Off_Device(TPuertoCom& port) {
  TCriticalSectionLock lock(&Seccion, true);
  // Sent without waiting for an acknowledgement, so a device that switches off immediately causes
  // no error here.
  Envia(port, Orden(garmin_cmnd::Turn_Off_Pwr), true);
}

void TProtocoloGarmin::Send_Waypoint(TPuertoCom& port, TBaliza const& waypoint) {
  TCriticalSectionLock lock(&Seccion, true);
  // Only the time of the waypoint is used, in seconds since 1970; its position is not sent. A
  // waypoint without a time sends the computer's current time.
  double const segundos = waypoint.Tiene_Tiempo()
                              ? waypoint.tiempo
                              : std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  std::vector<uint8_t> datos;
  Garmin_Write_Date_Time(TTempsUTC(TTemps64_UTC(segundos)), Caps.Date_Time_Type, datos);
  TPaqueteRx const paquete(garmin_pid::Date_Time_Data, datos.data(), static_cast<int32_t>(datos.size()));
  // Prepared in advance so that there is always an error to throw after the loop. Each failed
  // round replaces it, and the one thrown describes the last round: a wrong answer with its packet
  // text, or no answer.
  TErrorPr ultimo(true, Texto(kLineaError).c_str(), "No hay respuesta al enviar baliza");
  for (int32_t k = 0; k < kEnviosFecha; ++k) {
    try {
      TPaqueteRx r;
      Envia_Y_Recibe(port, paquete, r);
      if (r == Ack(garmin_pid::Date_Time_Data)) return;
      ultimo = TErrorPr(true, Texto(kLineaError).c_str(), "No hay respuesta al enviar baliza", Pid_Texto(r).c_str());
    } catch (TErrorPr const&) {
      ultimo = TErrorPr(true, Texto(kLineaError).c_str(), "No hay respuesta al enviar baliza");
    }
  }
  ultimo.Throw();
}
