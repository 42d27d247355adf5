#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/color_ig.h"
#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/temps.h"
#include "engine/base/vectores.h"
#include "engine/geo/rect_coord.h"
#include "engine/tracks/punt_vol.h"
#include "engine/tracks/track_ruta_base.h"

class TFicheroZKV;
class TItemXML;
class TMonitorProc;
class TBalizasBase;
class vector2D;
class TboolConfig;
class TDifTempsConfig;
class TfloatConfig;
class TintConfig;
class TstringConfig;
struct TMD5Context;

// A name component made from outside text (a device's log name, a file's "name"): the separators
// and the characters no file system takes ("\", "/", ":", "*", "?", '"', "<", ">", "|" and control
// characters) become "_", and a name of dots only becomes "_", so that no such text reaches another
// folder or fails on a storage card.
QUORV_API DString Safe_Name_Component(char const* texto);
// The file of a new recorded log in the folder: "YYYY-MM-DD-NN" of the date with NN from 1 to 98, then
// ".TRK" when "DefaultTrackFormat" is 1, else ".IGC". The first name whose file does not exist, and
// true; when all 98 exist, the name with 98 and false.
QUORV_API bool Auto_Track_File_Name(TStringNomFitx& nombre, TStringNomFitx const& carpeta, TTemps const& fecha);

class IDCcoord;
class TPointIG;

// What the viewer asks of one paint of a track; the painter adjusts it as it goes.
struct QUORV_API TTrackPaintParams {
  // Pixels added to the width, from the flags (1 for bit 0, 0 for bit 2); cleared by the painter.
  int32_t ancho_extra = 0;
  // Pixels; -1 the track's width.
  int32_t ancho = -1;
  // The points drawn; -1 from the run start, or to the run end.
  int32_t primero = -1;
  int32_t ultimo = -1;
  // Instead of every track and segment colour, and without per-point colours; not owned.
  TColorIG* color = nullptr;
  // Each drawn point keeps its pixel.
  bool guarda_pantalla = false;
  int32_t tipo_linea = -1;
  uint8_t reserva = 0;
  bool marcadores = false;
  // Bit 0 highlight, bit 2 no highlight, bit 3 point markers.
  int32_t flags = 0;
  int32_t sobre = -1;
  int32_t seleccion_primero = -1;
  int32_t seleccion_ultimo = -1;
  // 0 or above 255 is opaque.
  int32_t alfa = 255;
  bool suave = false;
};

// The track element (type 0): recorded points split into segments, the header texts of a flight or
// trip log, its display properties and the signature state. The waypoint list of the line base holds
// the track's marker waypoints.
class QUORV_API TVolGPS : public TTrackRutaBase {
 public:
  static constexpr char const* kActiveLog = "ACTIVE LOG";
  static constexpr char const* kEtiquetaPropia = "G___";
  // Beyond this many points carrying attachments (or when every point does), they go.
  static constexpr int32_t kMaxPuntosConAdjuntos = 1000;
  // The reach of a waypoint without a proximity radius of more than 1 m.
  static constexpr double kRadioSinRadio = 400.0;

  explicit TVolGPS(TElementoGPS* padre = nullptr, bool reproduccion = false);
  TVolGPS(TVolGPS const&) = delete;
  TVolGPS& operator=(TVolGPS const&) = delete;
  ~TVolGPS() override;

  // ---- Header and names ----
  void Apply_Default_Header();
  // The pilot changes only for a pilot text that is not empty.
  void Set_Device_Info(char const* dispositivo, char const* version, char const* extra, char const* piloto,
                       char const* codigo);
  void Set_Time_Zone(TDifTemps zona);
  void Take_Next_Default_Colour();
  // For exchange readers: "name" names the file while it has no name (the text made a safe name) and
  // "desc" gives the comments; nested and other items answer false.
  bool Set_Meta_From_Key(TItemXML const& item, bool anidado);
  // "NewTrackEditing<n>.trk" in the data folder, the first that names no file; the track is empty.
  bool New_Editing_Name();
  // Names a new log: the counter, time of day and date of language line "Vuelos" 34, or a flight-log
  // name ("Default_Naming_Track" 2 short, 3 long, for flight number `vuelo`); a device's own log name
  // instead; the suffix after "-"; ".TRK" or ".IGC" by "DefaultTrackFormat" and the signature line.
  // Each outside text is made a safe name, and the track is marked empty.
  void Name_New_Log(int32_t vuelo, char const* sufijo);
  DString IGC_Short_Name(int32_t vuelo);
  DString IGC_Long_Name(int32_t vuelo);

  // ---- Signature state ----
  bool Has_Signature() const;
  void Drop_Signature();
  void Mark_Own_Signature();
  // What an edit of the points does to the signature: renews the own one, drops any other.
  void Signature_After_Edit();
  // A track that is not to be signed otherwise gets the own placeholder tag and no line: a track
  // taken from a receiver is signed by this system when it is saved.
  void Set_Placeholder_Signature();

  // ---- Points and segments ----
  // The point i, null outside the points.
  TPuntVol* Point(int32_t i);
  int32_t Last_Point_With_Extras(int32_t i);
  // The last index of the run that starts at point i. A run stops before a point that is not joined
  // (no step leads into a new segment) and ends on a joined point that opens a segment record (the
  // next run starts there, so the colours meet). -1 outside the points.
  int32_t Segment_End(int32_t i);
  void Drop_Attachments_If_Many();
  bool Waypoints_Near_Track(TBalizasBase const& lista);
  // From point `primero` on, the point nearest to the position when nearer than the limit (metres),
  // or with `primero_que_toque` the first point nearer than it; -1 when none.
  int32_t Index_Of_Nearest_Within(int32_t primero, TPuntoCoord const& posicion, double limite,
                                  bool primero_que_toque);
  int32_t Nearest_For_Waypoint(TBaliza const& baliza);

  // ---- Statistics ----
  // The statistics pass: lengths, extremes, times, energy, marker waypoints and cumulative distances.
  // Runs only while the track is stale; the slow second loop runs for a full pass or under 1000 points.
  // Writes under the write lock (the holding thread may take it again), so readers on other threads
  // never see half-written statistics. A failure is written to the common log (code 4001) and leaves
  // the track stale, so the next call tries again.
  void Recalculate(bool completo);
  void Rebuild_Extent();
  // Per-point quantities; 0 outside the points.
  double Vertical_Speed(int32_t i, int32_t ventana);
  double Horizontal_Speed(int32_t i, int32_t ventana);
  // Metres per second, east and north in the UTM zone of the first valid point.
  void Velocity_Vector(int32_t i, vector2D& v);
  // Turn radius (m), lateral and tangential acceleration (m/s²), and the mean acceleration vector.
  void Velocity_At(int32_t i, bool exacto, double& radio, double& lateral, double& tangencial, vector2D& media);
  double Slope_At(int32_t i);
  double Power_At(int32_t i);
  double Climb_Power(int32_t i, int32_t j);
  // Radians from north in [0, 2 pi), -1 for the same position.
  double Step_Bearing(int32_t i);
  double Point_Heading(int32_t i);
  double Aux_Rate(int32_t i);
  double Average_Speed(bool tiempo_total);
  // Ascent (or descent) from point `primero` to `ultimo` past the threshold "Minumum_Altitude_Acumulation".
  float Altitude_Gain(int32_t primero, int32_t ultimo, bool subida);

  // Seconds from the first to the last point.
  double Duration();
  TTempsLocal Local_Start_Time();
  TTempsLocal Local_End_Time();
  float Length_3D() { return largo_3d; }
  float Max_Speed() { return velocidad_maxima; }
  void Altitude_Extremes(float& maxima, float& minima);
  // A pause of more than 10 minutes where a segment starts, away from the ends.
  bool Has_Long_Gap();
  // By the valid points of the range (all of them when none is valid); false unless the track
  // spans more than 1 m.
  bool Extend_By_Points(TRectCoord& rect, int32_t primero, int32_t ultimo);

  // ---- Editing ----
  // A point at the clicked position (with its altitude) after point `indice`, which then names it.
  // True when a point came after another and the index given was not the point count.
  bool Click_Edit(TPuntoCoord const& posicion, int32_t& indice, DString& mensaje);
  // The element slot: its time argument carries the index in and out (in whole seconds), as a route's
  // does, since the slot has no index of its own; the element and the key are not used.
  bool Click_Edit(TPuntoCoord& posicion, TTemps64_UTC& indice, TElementoGPS* elemento, DString& mensaje,
                  uint16_t tecla) override;
  // The point's projected position, when the track caches them (projection id not 0).
  void Project_Point(TPuntVol& p);
  // Adding points: the track takes over the heap point. The index it got (-1 appends). With
  // `actualiza` the extent and altitude extremes follow the point and the track is marked modified.
  int32_t Add_Point(TPuntVol* punto, int32_t indice, bool actualiza);
  int32_t Add_Copy(TPuntVol const& punto, int32_t indice, bool actualiza);
  // Under the write lock; drops the signature.
  void Append_Point_Projected(TPuntVol* punto, bool recalcula);
  // A recorded fix in time order: -1 (the point not taken, the track unchanged) for a duplicate of
  // the point at its time, within 0.001 s and 2 m. With `hueco` above 0 a step longer than it (in
  // seconds) starts a new segment around the point.
  int32_t Insert_Point_By_Time(TPuntVol* punto, double hueco);
  int32_t Insert_Copy_By_Time(TPuntVol const& punto, double hueco);
  // True when the fix has the last point's time: the last point takes what it lacks from it and the
  // fix is not to be added.
  bool Merge_Same_Time(TPuntVol const& punto);
  // The point colours of the last `cuenta` points (all for 0) from the colour scale and the field of
  // "Colorear": each point takes the colour of the previous point's value.
  void Colour_By_Field(int32_t cuenta);
  // Splits the track before a copy of the joined point i, the copy opening a segment of a colour
  // unlike its neighbours'; nothing for a missing point or one that already starts a segment.
  bool New_Segment_At(int32_t i);
  // The points of the segment that holds point i; a last point with segment data of its own stays.
  bool Delete_Segment(int32_t i);
  // Indexes (sorted, no repeats) of impossible points: two steps above 400 m/s or 500 km, a first
  // point leaving above 200 km/h, and points before 1985 in a track spanning more than 1780 days.
  void Find_Spikes(std::vector<int32_t>& lista);
  void Remove_Spikes();
  // Cuts the standing-still start and end; with `solo_comprobar` only says whether there is a start
  // to cut (or an end, when there is none).
  bool Trim_Stationary_Ends(bool solo_comprobar);
  bool Can_Trim() { return Trim_Stationary_Ends(true); }
  void Delete_First(int32_t cuenta);
  void Delete_From(int32_t indice);
  // Positions and altitudes of points that hold none, from the valid ones around them.
  void Interpolate_Invalid();
  // Devices that report GPS time run 13 s ahead of UTC.
  void Shift_Times_13s();
  // Times for a line drawn without them, at a steady speed (m/s) from the start.
  void Set_Times_From(TTemps64_UTC inicio, double velocidad);
  // Reverses the points; each segment keeps its data and its step times.
  void Invert();
  // The header and the points `primero` to `ultimo` of another track (cut to its points); false for
  // the track itself.
  bool Copy_From(TVolGPS const& origen, int32_t primero, int32_t ultimo);

  // ---- Recording filter ----
  void Update_Speed_Ring(float v);
  void Clean_Speed_Ring();
  // 3 when the acceleration from the newest entry exceeds 11.11 m/s², else 0.
  int32_t Speed_Delta_Check(float v, int32_t modo);
  // False rejects the step: reason 1 a jump above 100 km, 2 above 500 m/s, 3 the acceleration.
  bool Check_Jump(TPuntVol const& a, TPuntVol const& b, int32_t& motivo, int32_t modo);
  // The speed at point i as recorded: 0 while the ring fills, the last accepted speed for a rejected
  // step. Mode 3 is a simulated source.
  float Filter_Step(float v, int32_t i, int32_t& motivo, int32_t modo);

  // ---- Files ----
  // By the extension, without case: "TRK" reads the own text format (only the header up to the extent
  // with `solo_cabecera`). The name is the track's, and a successful read is followed by the full
  // statistics pass. "PLT" and "BTRK" read those formats. Other extensions: "Unknown file format opening
  // track: " and the name.
  bool LeeEx(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor, bool solo_cabecera,
             char const* opciones) override;
  // By the extension, without case: "TRK" names the track after the file and saves it (a failed save
  // keeps the old name); "BTRK" writes the binary file, the track keeping its name; any other: "Unknown
  // file format saving tracks: " and the name, the name kept.
  bool GravateComo(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor,
                   char const* opciones) override;
  // An empty name succeeds without reading; a file that does not open gives line 50 of "DivizADI".
  bool Lee_TRK(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor, bool solo_cabecera);
  // The records of an open TRK file. An unknown datum (line 56 and the name) and a cancel through the
  // monitor (line 81) answer false, keeping what was read; a point line that does not read leaves a
  // point without position and "There are some aberrant points in this track", and the read goes on.
  bool Lee_TRK_Fichero(TFicheroZKV& fichero, DString& error, TMonitorProc* monitor, bool solo_cabecera);
  // The track's name with the extension "TRK", saved safely: a failure leaves the old file and gives
  // line 51 of "DivizADI".
  bool Guarda_TRK(DString& error, TMonitorProc* monitor);
  // Writes the records and the points and closes the file; a failed write or close abandons the save.
  bool Guarda_TRK_Fichero(TFicheroZKV& fichero, DString& error, TMonitorProc* monitor);
  // The first track of an exchange file (GPX; KML and TCX by the loader's modes), through the loader
  // with its post-processing: "No trk sections in this file!" without one. The file name names the
  // track; the track is marked saved when it was all the file held, else its name takes the extension
  // "trk" (and it is marked as without a file of its own when that file exists), so that a plain save
  // never replaces the richer file. A failed read leaves the track as it was.
  bool Lee_XML(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor);
  // A GPX name writes the track's GPX document safely; other names go to Write_XML_Elements.
  bool Guarda_XML(TStringNomFitx const& nombre, DString& error);
  // ---- Recording into a file ----
  // Whether points can be appended to the track's file: a flight log's signature line ends it.
  bool Can_Append_To_File();
  // A copy of the point at the end. Past the limit, the points the file already holds (the first
  // `puntos_en_fichero`) are thinned through the reducer, so that a point not yet written is never
  // lost; a track that cannot be appended to keeps every point. The index of the new point.
  int32_t Append_Limited(TPuntVol const& punto, int32_t limite);
  // Appends to the named file every point not yet written (with `hasta_el_ultimo` clear, all but the
  // newest, which a recorder may still replace), then keeps at most `conservar` points in memory as
  // Append_Limited does. A track without its file yet writes the whole file through a safe save; one
  // that cannot be appended to is written whole. A failed write leaves the file as it was and the points
  // unwritten, false with the error text.
  bool GravateAppendReduciendo(TStringNomFitx const& nombre, int32_t conservar, DString& error,
                               bool hasta_el_ultimo = true);
  // Tests: the Nth append write from now fails (0 none).
  static void Fail_Append_Write_For_Tests(int32_t n);

  // An OziExplorer track point file (versions 1.0 and 2.x): the file's datum, the track line's width,
  // colour and description, then one point per line to the end of the file, each appended. A file that
  // does not open (line 50 of "DivizADI"), an unknown datum (line 56 and the name), a cancel (line 81)
  // and a point line that does not read ("Error reading coordinates") answer false, keeping the points
  // read before.
  bool Lee_PLT(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor);
  // The binary track file (the archive member "main.data" or the plain file): the container's header
  // (versions 0 to 5), the track record, then one point record each. Success only at the container's
  // end marker; a damaged block or record, or a file without the marker, gives "Error reading BWPT
  // file" and keeps the points read before.
  bool Lee_BTRK(TStringNomFitx const& nombre, DString& error);
  // The track under the name as a binary track file (version 5): colour, width, and each point with its
  // position, altitude, time and attachments. Saved safely: a failure leaves an existing file as it was.
  bool Guarda_BTRK(TStringNomFitx const& nombre, DString& error);
  // Appends new tracks (without parent, owned by the list's owner) that together hold the points, cut
  // where a segment starts after a pause of more than 600 s either way; every piece but the last takes
  // the next default colour. Without such a pause, one copy.
  void Split_At_Time_Gaps(VectorP<TElementoGPS>& lista);
  // IGC flight logs. The file name names the track; a gzip-compressed file is refused with
  // "Unknown file format opening track: " and the name; a file that does not open gives line 50 of
  // "DivizADI".
  bool Lee_IGC(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor, bool solo_cabecera);
  // The records of an open IGC file. A B record before any date ends the read with the points read so
  // far; unreadable B records are skipped with "Error reading IGC points". A file this system signed
  // whose bytes changed loads unsigned, logged; one signed by another recorder is kept whole, so that
  // a save writes it back unchanged while it keeps that signature and is not modified.
  bool Lee_IGC_Fichero(TFicheroZKV& fichero, DString& error, TMonitorProc* monitor, bool solo_cabecera);
  // The track's name with the extension "IGC", saved safely (the old file kept until the new one is in
  // place); with `firma` the file ends with this system's signature line.
  bool Guarda_IGC_Temporal(DString& error, bool firma, TMonitorProc* monitor);
  // The file content: the kept foreign file, or the records and, with `firma`, the signature line.
  bool Guarda_IGC(TFicheroZKV& fichero, DString& error, bool firma);
  // Every record but the signature line.
  bool Guarda_IGC_2(TFicheroZKV& fichero, DString& error);
  // Feeds written bytes into the digest of the save that signs; true.
  bool Sign_Update(char const* texto, int32_t largo);
  // Whether the signature line begins with one of this system's two tags.
  bool Has_Version_Prefix() const;

  // ---- Element slots ----
  void Nom__Elemento(DString& nombre) override;
  // The points, short name and comments go, under the write lock.
  void Vacia() override;
  // The track record: colour (32 bits), then width (8 bits).
  bool LeeStream(TFicheroStreamElementoGPS& stream) override;
  // The same record, the width clamped to 1 ... 127.
  bool GravaStream(TFicheroStreamElementoGPS& stream) override;
  TStringNomFitx Get_Nom_Guardar_Como() override;
  void Cambia_Datums_Todo(int32_t datum_desde, int32_t datum_hacia) override;
  bool Incre_Extremos(TRectCoord& rect) override;
  // A copy of the points and header into another track; a deep copy is refused.
  bool Clonate(TTipoObjetoGPS tipo, void* destino) const override;
  void ObtenHijos(VectorP<TElementoGPS>& hijos) override;
  TDibIGyMask* GetIcon(int32_t& indice_icono, TStringNomFitx& fitx_icono) override;
  bool NombreElemNatural() const override;
  bool RequierePreguntarProy(TStringNomFitx const& nombre) const override;
  // 0 unsigned, 1 to be signed by this system, 2 a foreign signature.
  int32_t Tipo_Firma() const override;
  bool Cancela_Firma(int32_t tipo) override;
  void Visible_Modificado() override;
  bool Busca_Elemento_GPS(TElementoGPS const& elemento) const override;
  void TeModifique() override;
  TPuntoCoord* CoordPtr(int32_t punto) override;
  // Points are dragged (2) unless the track is read-only.
  int32_t Dragable(int32_t tipo, int32_t no_usado) const override;
  // Tracks, waypoints, waypoint files and elements of types 36 and 17 may be dropped on it.
  bool Aceptas_Drag(TElementoGPS& arrastrado, bool soltando) override;
  // Moves point i; a point with attachments near another point (10 m) hands them over instead.
  void Desplaza_a(TPuntoCoord& posicion, int32_t punto) override;
  bool Elimina_SubObjeto(int32_t indice) override;
  // A waypoint (or each of a waypoint file's) near the track becomes the icon of its nearest point
  // and is deleted; a file goes only when every waypoint was taken, through its parent.
  bool Inserta_Hijo(TElementoGPS& hijo, TPosInsertaHijo posicion, DString& error) override;

  // ---- Line slots ----
  int32_t Num_Points() override;
  bool Point_Exists(int32_t indice) override;
  bool Has_No_Times() override;
  TTempsUTC Start_Time() override;
  TTempsUTC End_Time() override;
  bool Has_Named_Segments() override;
  char const* Icon_Name() override;
  void Get_3D_Icon(TStringNomFitx& fichero) override;
  // The replay flag: a track that replays a route stands for it.
  bool Is_Route() override;
  bool Get_Description(DString& texto) override;
  // The part of the track between marker waypoints i and i + 1 (or the end) nearest to the position,
  // in the query's projection (the track's cached one for 0, else Mercator for a track never drawn).
  // Fills the projection cache: the caller holds the read lock on the UI thread, or the write lock.
  bool Nearest_Point(int32_t i, TPuntoCoord const& posicion, TVectorHitQuery& consulta) override;
  // The segment name of point i, or the text of its attachments when it has some; empty for none.
  DString Point_Name(int32_t i) override;
  // The point's own icon.
  TDibIGyMask* Point_Icon(int32_t i, int32_t no_usado, int32_t& bandera) override;
  // The rubber band to the cursor while point i is dragged.
  void Pinta_Drag(IDCcoord& dc, TPointIG const& cursor, int32_t i, int32_t modo) override;
  // The track's commands for the context given by the flags (bit 3 a bar, bit 6 a tree, bit 0 the
  // selected track, bit 1 list mode) and the point under the pointer.
  bool SetMenuPopup(TVectorComandas& menu, EFlagsContextMenuElemGPS contexto, int32_t punto) override;
  // Draws the visible track into the map under the read lock: the trail rule of logs, the width
  // (metres over 2 pixels win), then its runs when its extent is in view, else the screen cache goes.
  void Paint(IDCcoord& dc, TTrackPaintParams& params);
  // The first and last points a log shows and its width in metres; false draws nothing.
  bool Trail_Range(TTrackPaintParams& params, float& metros);
  void Paint_Runs(IDCcoord& dc, TTrackPaintParams& params);
  // The run from `inicio`; the start of the next run, -1 after the last.
  int32_t Paint_Run(IDCcoord& dc, TTrackPaintParams& params, int32_t inicio);
  // "PuntTrack.png" on each point whose mask byte is not 0 for a polyline under 1000 points without
  // colours, else a 7 by 7 square, in the point's colour when given.
  void Paint_Markers(IDCcoord& dc, TPointIG const* pixeles, int32_t cuenta, uint8_t const* mascara,
                     TColorIG const* colores);
  // The pictures of the points with attachments in the range ("shortcut.bmp" for one that does not
  // load), with a description of fewer than 12 characters beside them above scale 0.2.
  void Paint_Icons(IDCcoord& dc, int32_t primero, int32_t ultimo);
  // An arrow every 500 pixels of track, on points whose speed exceeds "Stopped_Points_Speed".
  void Paint_Arrows(IDCcoord& dc, int32_t primero, int32_t ultimo, int32_t ancho_px);
  // Every point's screen x back to "none".
  void Reset_Screen_Cache();
  // The points' projected positions in the projection of that stock id, computed only when it is not
  // the cached one; false for id 0 or an unknown projection.
  bool Compute_Projected(uint16_t id);
  // Every point, whatever the range.
  bool Extend_Range(TRectCoord& rect, int32_t primero, int32_t ultimo) override;
  int32_t Index_At_Time(TTemps64_UTC tiempo, bool permite_fuera) override;
  bool Field_Range(TEnumCampo campo, double& minimo, double& maximo, bool crudo, int32_t primero,
                   int32_t ultimo) override;
  TTempsLocal Point_Local_Time(int32_t indice) override;
  TTempsUTC Point_Time(int32_t indice) override;
  float Total_Length() override;
  float Distance_At_Point(int32_t indice) override;
  int32_t Index_At_Distance(double metros) override;
  bool Split_Index(int32_t indice, int32_t& tramo, int32_t& indice_tramo) override;
  bool Has_Altitudes() override;
  void Recalculate_Stats() override;
  // The opposite of Has_No_Times.
  bool Has_Recorded_Times() override;
  // Metres between the points of two marker waypoints; -1 when one is missing.
  float Length_Between(int32_t a, int32_t b) override;
  // Under the read lock; false for an empty track.
  bool Position_At_Time(TTemps64_UTC tiempo, TTrackTimeQuery& consulta) override;

  // ---- Fields ----
  // The global fields of the whole track; an unknown field answers an empty text and false.
  bool Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario, bool con_unidad) override;
  // The fields of point i (cut into the points); other fields are the global ones. False for an empty
  // track.
  bool Retorna_Val_Campo_Punto(TEnumCampo campo, int32_t i, TValCampo& valor, bool en_unidad_usuario,
                               bool con_unidad) override;
  // The property page of groups 188 to 197; null for any other field.
  TElementoGPS* Retorna_Val_Campo_Elemento(TEnumCampo campo) override;
  void Obten_Campos_Props(TCampos& campos) override;
  void Obten_Campos_Listas(TCampos& campos) override;
  bool Campo_Global_Editable(TEnumCampo campo) const override;
  // Numbers are clamped to the integer range before they are cut and a NaN is refused; a summary
  // track of two points takes its summary values in the user's units.
  bool Modifica_Campo_Global2(TEnumCampo campo, TValCampo& valor, DString& error) override;
  // The line types for field 175, each numbered by its index.
  bool Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista) override;
  // The fields of a property-page group, appended.
  void Campos_Grupo(TEnumCampo grupo, TCampos& lista);
  // Square metres enclosed, in a transverse Mercator of UTM constants on the first point's meridian;
  // positive or negative by the direction of travel, 0 under three points.
  double Area();

  // ---- Own slots ----
  // 1096 plus each point's size.
  virtual int32_t Memory_Size();
  virtual TDifTemps Time_Zone();
  virtual DString Description();

  // ---- Fields, in order ----
  VectorQ<TPuntVol> puntos;
  DString nombre_corto;
  DString piloto;
  DString nombre2;
  DString nombre_icono;
  TStringNomFitx icono_3d;
  TColorIG color;
  TDifTemps zona_horaria;
  bool zona_propia = false;
  DString despegue;
  DString aterrizaje;
  DString copiloto;
  DString comentarios;
  DString dispositivo;
  DString codigo_dispositivo;
  DString dispositivo_extra;
  DString sensor_presion;
  DString tipo_planeador;
  DString id_planeador;
  DString id_competicion;
  DString clase_competicion;
  double masa = 80.0;  // kg
  double factor_arrastre = 0.0;
  bool sin_tiempos = false;
  bool tiempos_constantes = false;
  bool visible_listas = true;
  bool resumen = false;
  TTempsUTC fecha_log;
  TDifTemps diferencia_tiempo;
  DString linea_firma;
  // The IGC header texts read, written back unchanged: 0 the A record, 1 the kept H lines, 2 a second
  // header text.
  DString cabecera_igc[6];
  // The whole file of a flight log signed by another recorder, as read.
  std::string texto_fichero_ajeno;
  // The digest of a save that signs, while it runs; not owned.
  TMD5Context* digest_firma = nullptr;
  DString texto_extension;
  DString polar;
  TElementoGPS* tarea = nullptr;  // owned
  DString email;
  DString id_usuario;
  Vector<TCampoPuntVol> campos_extension{10, 10};
  DString etiqueta_firma;
  int32_t ancho = 2;
  float ancho_metros = -1.0f;
  int32_t modo_moving_map = 0;
  // The "V" record.
  float max_ascenso = 0.0f;
  float max_descenso = 0.0f;
  int32_t alt_minima_resumen = 0;
  int32_t alt_maxima_resumen = 0;
  float distancia_resumen = 0.0f;
  int32_t reserva_resumen = 0;
  float reserva_resumen2[2] = {-1.0f, -1.0f};
  float energia_resumen = 0.0f;
  bool mantiene_distancias = false;
  int32_t numero_vuelo = 0;
  int32_t tipo_linea = 0;
  DString nombre_log;
  int16_t id_proyeccion = 0;
  TRectCoord extension_track;
  float tiempo_paso = -1.0f;
  float largo_paso = 0.0f;
  float largo_2d = 0.0f;
  float largo_3d = 0.0f;
  float velocidad_maxima = 0.0f;
  bool alturas_declaradas = false;
  bool hay_alturas = false;
  bool extension_mayor_1m = false;
  bool reserva_estadisticas = false;
  float altitud_minima = 10000.0f;
  float altitud_maxima = -1000.0f;
  double vario_maximo = 0.0;
  double vario_minimo = 0.0;
  bool tramos_con_nombre = false;
  double pendiente_maxima = 0.0;
  double pendiente_minima = 0.0;
  TDifTemps tiempo_parado;
  double energia = 0.0;
  double energia_ascenso = 0.0;
  TDifTemps tiempo_ascenso;
  float medias_extension[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  // The recording filter: ten speeds with the time and position they were computed at and the
  // acceleration from the entry before.
  struct TEntradaFiltro {
    float velocidad = -1.0f;
    double tiempo = -1.0;
    TPuntoCoord posicion;
    float aceleracion = -1.0f;
  };
  static constexpr int32_t kEntradasFiltro = 10;
  TEntradaFiltro filtro[kEntradasFiltro];
  int32_t filtro_nueva = -1;
  int32_t filtro_vieja = 0;
  bool filtro_lleno = false;
  float velocidad_aceptada = -1.0f;
  float velocidad_maxima_filtro = 0.0f;
  bool recalcular = true;
  bool segunda_pasada = true;
  bool es_log_activo = false;
  bool es_log = false;
  TElementoGPS* movil = nullptr;  // not owned
  // The source kind of that moving object (0 the own GPS, 3 a simulated source), set with it: the
  // recording filter takes any speed from a simulation.
  int32_t fuente_movil = 0;
  // Recording: the leading points the track's file already holds, whether that file was made, and
  // the coordinate kind its points are written in.
  int32_t puntos_en_fichero = 0;
  bool fichero_grabacion = false;
  int32_t sistema_fichero = 1;
  // Marked as being recorded.
  bool grabando = false;

  // Kept for the device transfers and the replay of routes; no behaviour here.
  bool descargando = false;
  bool truncado = false;
  bool reproduccion = false;
  // Signature flags: the track is to be signed ("signed"), by this system ("own"); "protected"
  // keeps a signature from being replaced.
  bool firmado = false;
  bool firma_propia = false;
  bool firma_protegida = false;
};

// The settings of tracks: "Masa_Objeto" (section "_Default", 80.0), the six header defaults of
// "_Default" (texts, empty), "Default_Naming_Track" (section "Tracks", 3), "DefaultTrackFormat" (1),
// "Default_IGC_Name" ("xYYY") and "Simple_File_Mode" (section "AutoOpen", off). A member left null, or
// a null argument, goes back to the engine's own.
struct QUORV_API TAjustesTracks {
  TfloatConfig* masa_objeto = nullptr;
  TstringConfig* defecto_nombre_despegue = nullptr;
  TstringConfig* defecto_nombre_piloto = nullptr;
  TstringConfig* defecto_glider_type = nullptr;
  TstringConfig* default_glider_id = nullptr;
  TstringConfig* default_competition_class = nullptr;
  TstringConfig* default_competition_id = nullptr;
  TintConfig* default_naming_track = nullptr;
  TintConfig* default_track_format = nullptr;
  TstringConfig* default_igc_name = nullptr;
  TboolConfig* simple_file_mode = nullptr;
  // Section "Tracks": 0.2 m/s, 5.0 m, 100.0 m.
  TfloatConfig* stopped_points_speed = nullptr;
  TfloatConfig* minumum_altitude_acumulation = nullptr;
  TfloatConfig* slope_distance_to_use = nullptr;
  // Section "Campos": the field that colours track points (-1 none).
  TintConfig* colorear = nullptr;
};
QUORV_API void Bind_Track_Settings(TAjustesTracks const* ajustes);
// "IGC_Signature_Salt" (section "Tracks", text): the key of this system's IGC signature line. Null goes
// back to the engine's own; an empty value means the default.
QUORV_API void Bind_IGC_Settings(TstringConfig* igc_signature_salt);
// The statistics settings of the same record, bound by Bind_Track_Settings.
QUORV_API void Bind_Track_Statistics_Settings(TAjustesTracks const* ajustes);
// "Stopped_Points_Speed" (section "Tracks"), m/s.
QUORV_API float Track_Stopped_Speed();
// "Minumum_Altitude_Acumulation" (section "Tracks"), metres.
QUORV_API float Track_Altitude_Accumulation();
// The painting settings: "Modo_Pintar_Track_MovingMap" (section "TiempoReal", 0),
// "Tiempo_Cola_Track_Movingmap" (7200 s), "Animacion_Retardada" (0 s), "Espesor_m_Track_MovingMap"
// (2.0 m), "Modo_Pintar_Puntos_Track" (section "Tracks", 0) and "Ignore_Error_Points2" (on). Null
// goes back to the engine's own.
struct QUORV_API TAjustesPintaTrack {
  TintConfig* modo_pintar_track_moving_map = nullptr;
  TfloatConfig* tiempo_cola_track_movingmap = nullptr;
  TDifTempsConfig* animacion_retardada = nullptr;
  TfloatConfig* espesor_m_track_movingmap = nullptr;
  TintConfig* modo_pintar_puntos_track = nullptr;
  TboolConfig* ignore_error_points2 = nullptr;
  // Section "Tracks", off.
  TboolConfig* draw_track_arrows = nullptr;
};
QUORV_API void Bind_Track_Paint_Settings(TAjustesPintaTrack const* ajustes);
// The field of "Colorear" (section "Campos") that colours track points, -1 for none.
QUORV_API TEnumCampo Track_Colour_Field();
