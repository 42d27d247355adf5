#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/thread_zkv.h"
#include "engine/base/vectores.h"
#include "engine/elements/elemento_gps.h"
#include "engine/maps/elevation/dem.h"
#include "engine/maps/mapa.h"

class TFicheroZKV;
class TMapaVectorialBase;
class TPuntoCoord;
class TIndiceMapas;
class TEntradasRetenidas;

// What keeps a catalogue entry alive while a caller holds it: the holders' count and whether the
// catalogue has let the entry go. Both change only under the catalogue's entries section.
class QUORV_API TRetencionEntrada {
 private:
  friend class TIndiceMapas;
  friend class TEntradasRetenidas;
  int32_t retenciones_ = 0;
  bool retirada_ = false;
};

// The element type of catalogue entries, maps and grids alike.
inline constexpr uint8_t kTipoEntradaCatalogo = 21;

// A catalogued map: the description of a map file without its image, shown as its outline. Making it
// visible asks the document to load the map itself.
class QUORV_API TChartIndex : public TMapa, public TRetencionEntrada {
 public:
  explicit TChartIndex(TIndiceMapas* catalogo);

  void Pinta_Elemento(IDCcoord& dc, int32_t modo, TTemps64_UTC tiempo, TParamsSubTDib* params) override;
  void Hint_Elemento(DString& texto, TTemps64_UTC tiempo, TPuntoCoord* posicion, TTemps64_UTC tiempo2) override;
  // The file name without folder and extension.
  void Nom__Elemento(DString& nombre) override;
  TDibIGyMask* GetIcon(int32_t& indice_icono, TStringNomFitx& fitx_icono) override;
  void Visible_Modificado() override;
  bool SetMenuPopup(TVectorComandas& menu, EFlagsContextMenuElemGPS flags, int32_t punto) override;
  bool Is_Catalogue_Entry() const override { return true; }

  // The catalogue's order: file name with extension, then full path.
  bool operator<(TChartIndex const& otro) const { return Compare_By_File_Name(*this, otro); }
  bool operator==(TChartIndex const& otro) const;
};

// A catalogued elevation grid: its geometry only.
class QUORV_API TDemIndex : public Tdem, public TRetencionEntrada {
 public:
  explicit TDemIndex(TIndiceMapas* catalogo);

  void Hint_Elemento(DString& texto, TTemps64_UTC tiempo, TPuntoCoord* posicion, TTemps64_UTC tiempo2) override;
  void Nom__Elemento(DString& nombre) override;
  void Visible_Modificado() override;
  bool SetMenuPopup(TVectorComandas& menu, EFlagsContextMenuElemGPS flags, int32_t punto) override;
  // The slot after the element's own ones: the grid is a catalogue entry.
  virtual bool Is_Catalogue_Entry() const { return true; }

  // Ordered by full file name.
  bool operator<(TDemIndex const& otro) const;
  bool operator==(TDemIndex const& otro) const;

  // Set when the grid failed to open: it is not chosen again this session.
  uint8_t Auto_Choice_Excluded = 0;
};

// One country that a catalogued vector map covers; both texts are UTF-8.
class QUORV_API TPaisIndice {
 public:
  DString Name;
  // The map whose vector map lists the country.
  TStringNomFitx File;
  // The vector map's two identifiers, the same for all its countries.
  int32_t Id_A = 0;
  int32_t Id_B = 0;
  DString Shown_Name;
};

namespace indice_mapas_detalle {
// Shared by a catalogue and every holder of its entries, so that a holder may outlive the catalogue.
struct TEstadoEntradas {
  TCriticalSection seccion;
  // Entries the catalogue let go that holders still keep, so that its end can take their parent.
  VectorP<TElementoGPS> retiradas{0, 16, false};
};
}  // namespace indice_mapas_detalle

// The entries a lookup handed to a caller, kept alive with every field they had until the holder
// lets them go (`Suelta`, `Toma` or its end), whatever a scan removes meanwhile. A scan only changes
// an entry still in the catalogue, and only under the catalogue's write lock.
class QUORV_API TEntradasRetenidas {
 public:
  TEntradasRetenidas() = default;
  TEntradasRetenidas(TEntradasRetenidas const&) = delete;
  TEntradasRetenidas& operator=(TEntradasRetenidas const&) = delete;
  ~TEntradasRetenidas();

  // Lets every entry go; the last holder of an entry the catalogue dropped frees it.
  void Suelta();
  // Holds what `otra` held and lets go what this one held; `otra` ends empty.
  void Toma(TEntradasRetenidas& otra);
  int32_t Count() const { return mapas_.Count() + dems_.Count(); }

 private:
  friend class TIndiceMapas;
  // A holder keeps the entries of one catalogue at a time: handing it to another catalogue's lookup
  // lets the first one's entries go.
  void Fija_Estado(std::shared_ptr<indice_mapas_detalle::TEstadoEntradas> const& estado);
  // Under the state's section.
  void Retiene(TChartIndex* mapa);
  void Retiene(TDemIndex* dem);

  std::shared_ptr<indice_mapas_detalle::TEstadoEntradas> estado_;
  VectorP<TChartIndex> mapas_{0, 16, false};
  VectorP<TDemIndex> dems_{0, 16, false};
};

// What a caller follows a scan with. The scan runs on another thread than the one that shows it and
// may cancel it, so every member is shared.
class QUORV_API Scan_Progress {
 public:
  std::atomic<int32_t> done{0};
  std::atomic<int32_t> total{0};
  std::atomic<bool> cancel{false};

  DString Message() const;
  void Set_Message(DString const& texto);

 private:
  mutable TCriticalSection seccion_;
  DString message_;
};

// The catalogue of the maps and elevation grids installed in the map folders, kept between runs in
// the index file "indexmap.dat" and brought up to date by a folder scan. It holds descriptions only,
// never images.
//
// The scan runs on the start thread while the user-interface thread lists and chooses maps: the
// lists and the countries change only under the catalogue's element write lock, taken around each
// change and never while a map file is read; every lookup takes the read lock, and those that test
// positions the write lock, since the tests fill the entries' cached polygons and estimates. Entries
// handed out stay valid until the next scan or removal, which only the catalogue's owner starts.
class QUORV_API TIndiceMapas : public TElementoGPS {
 public:
  // The index file's format version.
  static constexpr int32_t kVersionIndice = 13;
  // More countries than this mark a broken index.
  static constexpr int32_t kMaxPaises = 500;
  // File dates that differ by no more than this (seconds, either way) are the same date.
  static constexpr double kToleranciaFecha = 60.0;
  // A failed load does not force a scan when scans are this far apart (seconds), about nine months.
  static constexpr double kIntervaloSinReescaneo = 2.2895e7;

  explicit TIndiceMapas(TElementoGPS* padre);
  ~TIndiceMapas() override;

  // ---- Index file ----
  // Empties the three lists.
  void Vacia() override;
  bool Load_Index(DString& error);
  void Save_Index();

  // ---- Lookups ----
  TChartIndex* Find_Map_By_File(TStringNomFitx const& nombre);
  TDemIndex* Find_Dem_By_File(TStringNomFitx const& nombre);
  // The first map whose image is the path or the path's bare name.
  TChartIndex* Find_Map_By_Image(TStringNomFitx const& path);
  // The name becomes the full file name of the first map whose file or image has the name's bare
  // name, without regard to case.
  bool Find_File_Path(TStringNomFitx& nombre);
  // A name whose map was already matched by an earlier name gets "*" as its first character.
  void Mark_Duplicates(Vector<DString>& nombres);

  // ---- Countries ----
  void Add_Countries_From(TMapaVectorialBase& mapa, TStringNomFitx const& fichero);
  bool Find_Country_File(DString const& texto, TStringNomFitx& fichero);
  bool Find_Country_File_By_Ids(int32_t a, int32_t b, TStringNomFitx& fichero);
  // Every shown name, sorted.
  void Country_Names(Vector<DString>& nombres);
  int32_t Country_Count();

  // ---- Element ----
  bool Busca_Elemento_GPS(TElementoGPS const& elemento) const override;
  void Cambia_Datums_Todo(int32_t datum_desde, int32_t datum_hacia) override;
  int64_t Memory_Use();
  bool Has_Type1_Maps() const { return Has_Type1_Maps_Flag.load() != 0; }

  // ---- Scan ----
  // Loads the index and scans the map folders when the schedule (or `forzar`) asks for it. A call
  // made while another one runs, on any thread, returns at once.
  void Load_Or_Scan(Scan_Progress* progreso, bool forzar);
  void Scan_Folders(Scan_Progress* progreso, Vector<DString> const& carpetas, bool& cambiado);
  void Scan_Folder(TStringNomFitx const& carpeta, bool& cambiado, Scan_Progress* progreso);
  void Purge_Unseen(bool& cambiado);
  void Complete_Bit_Depths(bool& cambiado);
  static bool Is_Map_File(TStringNomFitx const& nombre);
  static bool Is_Grid_File(TStringNomFitx const& nombre);
  void Add_File(TStringNomFitx const& nombre);
  void Add_Dem(TStringNomFitx const& nombre);
  void Remove_Map(TStringNomFitx const& nombre);
  // The map or elevation grid of that file is no longer chosen automatically.
  void Mark_Excluded(TStringNomFitx const& nombre);

  // ---- Choice ----
  // Modes: 1 the most detailed map; 2 the detail nearest the target; 3 the most detailed one above
  // the target; 4 the nearest one below it. A mask of 0 takes every kind.
  int32_t Choose_Map_At(TPuntoCoord const& punto, bool salta_excluidos, float objetivo, int32_t modo, uint32_t mascara);
  int32_t Best_Map_Containing(TPuntoCoord const& a, TPuntoCoord const& b, bool salta_excluidos);
  // Every entry put in the list is also held by `retenidas`.
  void Maps_At(TPuntoCoord const& punto, VectorP<TMapa>& lista, bool con_remotos, char const* filtro, bool todos,
               uint32_t mascara, TEntradasRetenidas& retenidas);
  // The finest grid at the point that is not excluded, or -1.
  int32_t Dem_At(TPuntoCoord const& punto);
  // Finest grid first; equal ones in the order found. Every entry put in the list is also held by
  // `retenidas`.
  void Dems_At(TPuntoCoord const& punto, VectorP<Tdem>& lista, char const* filtro, bool todos,
               TEntradasRetenidas& retenidas);

  // Owned; an entry leaves them through the catalogue's removals, which respect its holders.
  VectorPO<TChartIndex> Maps{300, 300, true};
  VectorPO<TDemIndex> Dems{100, 100, true};
  Vector<TPaisIndice> Countries{10, 10};
  int32_t Single_Folder_Scanned = 0;
  // When set, the catalogue is built from this folder alone and no index file is used.
  DString Single_Folder;
  // 1: new files are opened for their description; 0: only their names are taken.
  int32_t Open_Files = 1;
  TStringNomFitx Index_File;
  // Asked by the user-interface thread while a scan may set it.
  std::atomic<uint8_t> Has_Type1_Maps_Flag{1};
  // The index file was read or written last; 0 while it is written.
  std::atomic<uint8_t> Index_In_Step{0};

 private:
  struct TIdCarpeta {
    uint64_t dispositivo = 0;
    uint64_t inodo = 0;
  };
  void Scan_Folder(TStringNomFitx const& carpeta, bool& cambiado, Scan_Progress* progreso,
                   Vector<TIdCarpeta>& vistas);
  // False when the scan was cancelled.
  bool Scan_Map_File(TStringNomFitx const& fitx, bool& cambiado, bool& contado);
  void Scan_Grid_File(TStringNomFitx const& fitx, bool& cambiado, bool& contado);
  bool Lee_Indice(TFicheroZKV& f, DString& error);
  void Borra_Mapa(TChartIndex* mapa);
  // Take entry i out of its list and free it unless a holder has it; under the write lock.
  void Quita_Mapa(int32_t i);
  void Quita_Dem(int32_t i);
  void Retira(TChartIndex* mapa);
  void Retira(TDemIndex* dem);
  void Vacia_Listas();
  // Index in `Maps` of the last entry with exactly that file name, or -1.
  int32_t Ultimo_Mapa(TStringNomFitx const& nombre) const;
  int32_t Ultimo_Dem(TStringNomFitx const& nombre) const;
  TChartIndex* Busca_Mapa_Imagen(TStringNomFitx const& path);
  int32_t Busca_Ruta(TStringNomFitx const& nombre);
  bool Candidato(TMapa& mapa, bool salta_excluidos, uint32_t mascara);

  // Puts the entry in `Maps` and in the indexes; under the write lock.
  void Pon_Mapa(TChartIndex* mapa);
  // The scan's lookups, through the indexes; the indexes are made again from `Maps` when a scan
  // starts (under the write lock), since a caller may have changed entries by hand.
  void Reindexa();
  TChartIndex* Mapa_Por_Fichero(TStringNomFitx const& nombre);
  TChartIndex* Mapa_Por_Imagen(TStringNomFitx const& path);
  // A file the scan refused is not read again while its date stays the same (other programs' files
  // share the extensions); the memory lasts for the catalogue's life and forgets files that vanish.
  bool Rechazado(TStringNomFitx const& nombre, TTemps const& fecha);
  void Rechaza(TStringNomFitx const& nombre, TTemps const& fecha);
  // Under the write lock, after a whole scan.
  void Olvida_Rechazos_No_Vistos();

  std::shared_ptr<indice_mapas_detalle::TEstadoEntradas> estado_ =
      std::make_shared<indice_mapas_detalle::TEstadoEntradas>();
  // `Maps` by file name and by image name, kept with it under the write lock.
  struct TIndices;
  std::unique_ptr<TIndices> indices_;
  // Held around the position tests that lookups make under the read lock.
  TCriticalSection cache_;
};
