#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/vectores.h"
#include "engine/elements/elemento_gps.h"
#include "engine/vectormaps/geo_code.h"

class IDCcoord;
class TFicheroZKV;

// A list of places the user keeps (favourites, itinerary, recent destinations), stored as a ".gwpt"
// text file with one place per line. The list owns its geocodes.
class QUORV_API TListaGeoCodes : public TElementoGPS {
 public:
  // Places are drawn only in views of at most this many metres per pixel.
  static constexpr float kMaxMetrosPorPixel = 50.0f;

  TListaGeoCodes();
  TListaGeoCodes(TListaGeoCodes const&) = delete;
  TListaGeoCodes& operator=(TListaGeoCodes const&) = delete;
  ~TListaGeoCodes() override;

  // Reads to the end of the file, blank lines skipped; a line that is no place is kept as it stands
  // and written back after the places on the next save (and logged). False for a name whose
  // extension is not "gwpt" or a file that does not open, the list then unchanged.
  bool Lee(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor) override;
  // The byte-order mark of the current code page, one line per place with CR LF, then the lines kept
  // from the reading; through the safe save, so a failed save leaves the old file.
  bool GravateComo(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor,
                   char const* opciones) override;
  // Home entries first, then by name, city, street and street short (bytes); equal entries keep their
  // order. The key is not used.
  void SortBy(int32_t clave);
  TGeoCode* GetHome();
  // The list takes the geocode: every other home entry is deleted, the geocode becomes the home entry
  // (named with the language's word for home) and goes first. The list's own home entry may be given:
  // it is moved, never deleted.
  void Anyade_Home(TGeoCode& casa);
  // The symbols, the first place on top, in views of at most 50 m per pixel.
  void Pinta(IDCcoord& dc);

  // ---- Element operations ----
  int32_t TieneHijos() const override { return geocodes.Count(); }
  // Appends every place.
  void ObtenHijos(VectorP<TElementoGPS>& hijos) override;

  VectorP<TGeoCode> geocodes{100, 100, true};
  // Lines of the last reading that held no place, written back unchanged by the next save.
  Vector<DString> lineas_no_leidas{0, 10};

 private:
  bool Escribe(TFicheroZKV& fichero, TMonitorProc* monitor) const;
};
