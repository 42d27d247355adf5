#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/vectores.h"
#include "engine/elements/campos.h"
#include "engine/geo/punto_coord.h"

class TCampos;
class TContenedor;
class TDibIGyMask;
class TElementoGPS;
class TElementosGPSLoading;
class TItemXML;
class TFicheroStreamElementoGPS;
class TRectCoord;
class TVolGPS;
class TCampoPuntVol;

// The data of one track segment, owned by the segment's first point. -1 (below 1 for the width)
// leaves a property to the track.
class QUORV_API TDatosTramoTrack {
 public:
  TDatosTramoTrack() = default;
  TDatosTramoTrack(TDatosTramoTrack const& otro);
  TDatosTramoTrack& operator=(TDatosTramoTrack const& otro);
  virtual ~TDatosTramoTrack();
  // 32, or 88 with an extent, plus the name's length and the attachments' size.
  virtual int32_t Memory_Size();

  int32_t color = -1;
  DString nombre;
  int16_t ancho = -1;
  float ancho_metros = -1.0f;
  int16_t tipo_linea = -1;
  TRectCoord* extension = nullptr;  // owned
  TContenedor* adjuntos = nullptr;  // owned
};

// One track point. Points are copied by value: each copy has its own segment data and attachments.
class QUORV_API TPuntVol {
 public:
  // Flag bits; a new point has all eight set, so appended points form one joined line.
  static constexpr uint8_t kPosicionValida = 1;
  static constexpr uint8_t kAltitudValida = 2;
  static constexpr uint8_t kFix2 = 4;
  static constexpr uint8_t kFix3 = 8;
  static constexpr uint8_t kFix4 = 16;
  // Clear on the first point of a segment: no step joins it to the point before.
  static constexpr uint8_t kUnido = 64;
  static constexpr int32_t kSinPantalla = -10000;
  static constexpr uint8_t kSinRumbo = 255;
  // The icon of a point without attachments.
  static constexpr int32_t kIconoPunto = 19;

  TPuntVol();
  TPuntVol(TPuntVol const& otro);
  // Everything but the point colour, which belongs to this point's last paint.
  TPuntVol& operator=(TPuntVol const& otro);
  ~TPuntVol();

  void Free_Extras();
  void Create_Attachments(TElementoGPS* padre);
  // The value when above -999 m, else the fallback; true when the value was stored.
  bool Set_Altitude(float valor, float defecto);
  // To the point's attachments, or with `en_tramo` to its segment data's (nothing without segment
  // data); a list made for the file goes again when the file is refused.
  bool Attach_File(TStringNomFitx const& fichero, TElementoGPS* padre, bool en_tramo);
  // 64 plus the attachments plus the segment data.
  int32_t Memory_Size();
  void Change_Datum(int32_t desde, int32_t hacia);
  void Validate_Position();
  // The kind-3 attachment (icon or picture) with the file and text; an empty file and text remove it,
  // and the list with its last file.
  bool Set_Icon(char const* fichero, char const* texto, TElementoGPS* padre = nullptr);
  // "symbols\<sub-folder>\<symbol>.bmp" beside the program. A symbol or sub-folder that could leave
  // that folder (a separator, "..") attaches nothing.
  bool Set_Icon_Symbol(char const* simbolo, char const* texto, char const* subcarpeta, TElementoGPS* padre = nullptr);
  // Icon 19 without attachments, else the attachments' icon.
  TDibIGyMask* Point_Icon_Of_Attachments(int32_t& indice_icono, TStringNomFitx& fitx_icono);
  bool Has_Extras() const { return adjuntos != nullptr || tramo != nullptr; }
  // 'A' for a fix the flight-log reader takes as valid, else 'V'.
  char Fix_Validity() const;
  bool Joined() const { return (flags & kUnido) != 0; }
  // The point's own fields: 6 the altitude, 13 the satellites ("-" when unknown), 24 the position as
  // text (the point as the value's object), 43 and 44 the altitude (at least -1000), 2706 the memory
  // size; always true.
  bool Retorna_Val_Campo(TEnumCampo campo, TValCampo& valor);
  // Stores a field into the point (a flight-log reader's extension values, the editors); fields it
  // does not know are ignored. Always true.
  bool Set_Field(TEnumCampo campo, TValCampo const& valor);
  // The point record of the binary track stream; false for a text stream or a record cut short.
  bool LeeStream(TFicheroStreamElementoGPS& stream, TElementoGPS* padre = nullptr);
  // The point record written as LeeStream reads it, the attachments through the stream's file table.
  bool GravaStream(TFicheroStreamElementoGPS& stream) const;
  // One OziExplorer point line: latitude, longitude (converted from the file's datum), then in version
  // 2 files (version not 10) the segment code (not 0 starts a segment), the altitude (in feet with
  // `en_pies`; -777 ft and below -300 m give none) and the day count since 30 December 1899 as the UTC
  // time when above 0. False for fewer than two fields, a coordinate that is no number or a failing
  // datum conversion.
  bool Lee_PLT(DString const& linea, bool en_pies, int32_t datum, int32_t version);
  // The "T" line of the own track text in the coordinate kind (1 geographic, 0 UTM), then its "t"
  // line and its "A" and "a" lines, each after CR LF. With attachments the text ends in CR LF, so the
  // writer's own line end leaves a blank line.
  void Guarda_TRK(DString& linea, int32_t sistema) const;
  // A "T" line in the coordinate kind, the position in the file's datum. False for a line that is no
  // point (fewer than six words, a position or time that does not read); the point is then unset.
  bool Lee_TRK(DString const& linea, int32_t sistema);
  // A "t" line into the segment data, made when missing; values missing at the end stay as they were.
  bool Lee_Datos_Tramo(DString const& linea);
  // One child or attribute of a GPX "trkpt": "lat" and "lon" (kept in the load until both are seen),
  // "ele", "time", "sat", and "cmt" and "sym" for the kind-3 attachment the load gives the point at its
  // end. A value that is no number in range leaves its property unset. False for other children.
  bool Lee_GPX_Child(TItemXML const& item, TElementosGPSLoading& carga);
  // The IGC lines of point `indice` of the track, appended: a date record when needed by the running
  // date (UTC seconds, 0 unset; it becomes the point's time), the B record with its extension columns,
  // the segment and attachment L records, each ending in CR LF. False with the error text on failure.
  bool Guarda_IGC(TVolGPS& track, int32_t indice, DString& linea, Vector<TCampoPuntVol> const& campos,
                  double& fecha, DString& error) const;
  // A B record at the running date (UTC seconds of the day's start or of the previous point); false,
  // the point unchanged, for a record that does not read.
  bool Lee_IGC(DString const& linea, double& fecha, Vector<TCampoPuntVol> const& campos);
  // The text of a "TRX" record: joined flag, colour, width, line type, width in metres.
  bool Lee_TRX(DString const& texto);

  TPuntoCoord posicion;
  uint8_t flags = 0xFF;
  int8_t satelites = -1;
  uint8_t rumbo = kSinRumbo;  // units of 2 degrees
  double tiempo = 0.0;        // UTC seconds since 1970; before 1990 no time
  TContenedor* adjuntos = nullptr;  // owned
  int32_t pantalla_x = kSinPantalla;
  int32_t pantalla_y = 0;
  float proyectado_x = 0.0f;
  float proyectado_y = 0.0f;
  uint32_t color_punto = 0;
  TDatosTramoTrack* tramo = nullptr;  // owned
  float distancia = -1.0f;  // metres along the track, 3D
  float auxiliar = -1.0f;
};

// The declaration of one per-point extension value of a flight log: the field and the columns of the
// record line that hold it, counted from 1.
class QUORV_API TCampoPuntVol {
 public:
  // Columns at least this wide are no value.
  static constexpr int32_t kAnchoMaximo = 61;

  // Seven characters: first column (2 digits), last column (2), three-letter code. A shorter text
  // leaves the field unset (false).
  bool Parse(char const* declaracion);
  // The value of the columns in the line, in the international unit; false when the field is unset,
  // the line is shorter than the first column, the columns are reversed or too wide, or hold no number.
  bool Value_In_Line(char const* linea, double& valor) const;
  // Registers the run-time field of a declaration line ("LXQV FIELD", one separator, then key, display
  // name and magnitude) and appends its id to the list, -1 for a line that declares nothing.
  static TEnumCampo Add_To_Fields(DString const& linea, TCampos& lista);
  // The declaration of the I record: first and last column as two digits each, then the code: ">"
  // and the field's position among the named fields (`nombrado`, from 0) as two digits for a named
  // run-time field, else the code of the extension code table, "XXX" for a field without one.
  DString Texto_I(int32_t nombrado) const;

  TEnumCampo campo = -1;
  int32_t primera = -1;
  int32_t ultima = -1;
};

// The extension declaration of a flight log: for every named run-time field a "LXQV FIELD:" line and
// CR LF, then "I", the number of declarations as two digits and each declaration's Texto_I. Empty
// without fields.
QUORV_API DString Guarda_Registro_I(Vector<TCampoPuntVol> const& campos);
// The fields of an I record ("I", two digits of count, seven characters each), appended to `campos`;
// a ">NN" code names entry NN of `nombrados` (the fields the declaration lines before it registered).
// Declarations beyond the text or naming no field are skipped; the count appended.
QUORV_API int32_t Lee_Registro_I(char const* registro, TCampos const& nombrados, Vector<TCampoPuntVol>& campos);

// The own track text keeps each text one record of one line: "%", ";", CR and LF (and with `barra`
// "|") become "%" and two upper-case hexadecimal digits. The reader turns "%" and two hexadecimal
// digits back into the byte and keeps any other "%" (files written before the escapes).
QUORV_API void TRK_Escape(DString& linea, char const* texto, bool barra);
QUORV_API DString TRK_Unescape(char const* texto);
