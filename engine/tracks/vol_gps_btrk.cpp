// The binary track file: the waypoint files' record container holding a track record and one record
// per point.

#include <cstdint>

#include "engine/base/dustring.h"
#include "engine/base/fichero_zkv.h"
#include "engine/elements/balizas_ficheros.h"
#include "engine/elements/bwpt.h"
#include "engine/elements/contenedor.h"
#include "engine/tracks/punt_vol.h"
#include "engine/tracks/vol_gps.h"

namespace {

// The track record: a colour word and a width byte. Point records are longer.
constexpr uint32_t kRegistroTrack = 5;
// Used only when reading the track record fails without leaving a text of its own.
constexpr char const* kErrorBWPT = "Error reading BWPT file";

// A reading callback gets a single untyped pointer, and a point needs its track as well to read
// itself, so the two travel together here.
struct TDestinoPunto {
  TPuntVol* punto;
  TElementoGPS* track;
};

bool Lee_Track(void* destino, TFicheroStreamElementoGPS& stream) {
  return static_cast<TVolGPS*>(destino)->LeeStream(stream);
}

bool Lee_Punto(void* destino, TFicheroStreamElementoGPS& stream) {
  auto& d = *static_cast<TDestinoPunto*>(destino);
  return d.punto->LeeStream(stream, d.track);
}

bool Escribe_Track(void const* origen, TFicheroStreamElementoGPS& stream) {
  // Casting const away is sound here because Guarda_BTRK passes its own non-const this as the
  // origin.
  return static_cast<TVolGPS*>(const_cast<void*>(origen))->GravaStream(stream);
}

bool Escribe_Punto(void const* origen, TFicheroStreamElementoGPS& stream) {
  return static_cast<TPuntVol const*>(origen)->GravaStream(stream);
}

}  // namespace

bool TPuntVol::GravaStream(TFicheroStreamElementoGPS& stream) const {
  // Refuses a stream with no file or one that is not binary before anything is written.
  if (stream.fichero == nullptr || stream.tipo != TFicheroStreamElementoGPS::kBinario) return false;
  TFicheroZKV& f = *stream.fichero;
  bool const con_adjuntos = adjuntos != nullptr;
  f << static_cast<int>(posicion.lon) << static_cast<int>(posicion.lat) << posicion.altitud << tiempo
    << static_cast<char>(con_adjuntos ? 1 : 0);
  // The byte just written tells whether attachments follow, so both must depend on the same test.
  if (con_adjuntos && !adjuntos->GravaStream(stream)) return false;
  return !f.eof();
}

bool TVolGPS::Lee_BTRK(TStringNomFitx const& nombre, DString& error) {
  nom = nombre;
  recalcular = true;
  TLectorBWPT lector;
  uint32_t cuenta = 0;
  TOpcionesCabeceraBWPT opciones;
  opciones.version_minima = 0;
  opciones.bloquea = false;
  opciones.registro_minimo = kRegistroTrack;
  if (!lector.Abre(nombre, error) || !lector.Lee_Cabecera(*this, error, cuenta, opciones)) return false;
  DString e;
  // The track record comes first in the file, ahead of the points.
  if (!lector.Lee_Registro(Lee_Track, this, e)) {
    error = e.IsEmpty() ? DString(kErrorBWPT) : e;
    return false;
  }
  for (;;) {
    auto* p = new TPuntVol();
    TDestinoPunto destino{p, this};
    // Cleared on every pass, because an empty text after a failed read is what marks the normal
    // end.
    e = "";
    if (lector.Lee_Registro(Lee_Punto, &destino, e)) {
      // From here the track holds the point; only the point whose read failed is deleted below.
      Add_Point(p, -1, false);
      continue;
    }
    delete p;
    // The end marker leaves no text; anything else is a file cut or damaged.
    if (!e.IsEmpty()) {
      error = e;
      return false;
    }
    break;
  }
  TeGuarde();
  return true;
}

bool TVolGPS::Guarda_BTRK(TStringNomFitx const& nombre, DString& error) {
  TFicheroZKV fichero;
  if (!fichero.Abre(nombre, FZKV_WRITE | FZKV_BINARY | FZKV_SAFE_SAVE)) {
    error = Texto_Fichero_Balizas(kLineaNoAbreEscrituraBalizas, nombre.c_str());
    return false;
  }
  TGrabadorBWPT grabador(fichero);
  // Starts at 1 for the track record and adds the occupied slots: three slots with one empty give
  // 3. The writing loop below applies the same Exists test, so the announced count matches the
  // records.
  uint32_t n = 1;
  for (int32_t i = 0; i < puntos.Count(); ++i) n += puntos.Exists(i) ? 1 : 0;
  TStringNomFitx const anterior = nom;
  // The writer takes the folder the attachments are relative to from the element's name.
  nom = nombre;
  bool ok = grabador.Inicia(*this, nullptr, n, error) && grabador.Anyade_Registro(Escribe_Track, this, error);
  for (int32_t i = 0; ok && i < puntos.Count(); ++i) {
    if (puntos.Exists(i)) ok = grabador.Anyade_Registro(Escribe_Punto, &puntos[i], error);
  }
  ok = ok && grabador.Termina(error);
  // The name goes back before the result is looked at, so a failed save leaves the element under
  // its former name too.
  nom = anterior;
  if (!ok) {
    // Gives up the file being written, and supplies a general text if no step left one.
    fichero.Abandona();
    if (error.IsEmpty()) error = Texto_Fichero_Balizas(kLineaNoAbreEscrituraBalizas, nombre.c_str());
    return false;
  }
  if (!fichero.Cierra(&error) || !fichero.Cierra(&error)) {
    fichero.Abandona();
    if (error.IsEmpty()) error = Texto_Fichero_Balizas(kLineaNoAbreEscrituraBalizas, nombre.c_str());
    return false;
  }
  return true;
}
