#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/vectores.h"
#include "engine/elements/elemento_gps.h"

class TContenedor;
class TFicheroZKV;
class TfloatConfig;

// One file attached to a point: its path is the element's file name, its parent the element that
// carries the list. An attached path is data: it is tested for existence, its header read and its icon
// looked up, but nothing here runs it or hands it to another program.
class QUORV_API TFitxCont : public TElementoGPS {
 public:
  // Kinds of attached files; 0 is not yet classified.
  static constexpr int32_t kSinClasificar = 0;
  static constexpr int32_t kSonido = 1;
  static constexpr int32_t kImagen = 2;  // classified from its header: a large picture
  static constexpr int32_t kIcono = 3;
  static constexpr int32_t kPrograma = 4;
  static constexpr int32_t kModelo3D = 5;
  static constexpr int32_t kDocumento = 6;
  static constexpr int32_t kVideo = 7;
  static constexpr int32_t kFoto = 8;  // a medium image
  static constexpr int32_t kImagenIlegible = 9;
  // The role of the file named in the file field of an OziExplorer waypoint line.
  static constexpr int32_t kRolOzi = 5;

  TFitxCont(TContenedor* propietario, TElementoGPS* padre);
  TFitxCont(TFitxCont const& otro);
  // The root state, the four integers and the description.
  TFitxCont& operator=(TFitxCont const& otro);
  ~TFitxCont() override;

  // The kind its extension gives (6 when nothing matches), without case.
  int32_t Kind_By_Extension() const;
  // Sets the kind of a file not yet classified from its image header: 3 for a sum of width and height
  // below 65, 8 below 600, else 2; 9 when the header cannot be read.
  void Classify_Image();
  bool Suits_Use(int32_t uso) const;
  // The path, then ",0" for a file without description and kind, else ",1,kind,role,description" with
  // the description's commas, line breaks and "%" encoded.
  DString Text_Form() const;

  void Nom__Elemento(DString& nombre) override;
  bool Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario, bool con_unidad) override;
  TDibIGyMask* GetIcon(int32_t& indice_icono, TStringNomFitx& fitx_icono) override;
  void Obten_Campos_Props(TCampos& campos) override;
  bool Campo_Global_Editable(TEnumCampo campo) const override;
  bool Modifica_Campo_Global2(TEnumCampo campo, TValCampo& valor, DString& error) override;
  bool SetMenuPopup(TVectorComandas& menu, EFlagsContextMenuElemGPS flags, int32_t punto) override;
  // The bytes the object uses, for the memory report.
  virtual int32_t Memory_Size();

  int32_t spare1 = -1;
  int32_t rol = 0;
  int32_t tipo = kSinClasificar;
  int32_t spare2 = 0;
  DString descripcion;
  TContenedor* propietario;  // not owned
};

// A proximity warning of route guidance: the distance before the point at which it fires and the cue
// the guidance code chose.
class QUORV_API TAvisoProximidad {
 public:
  double distancia = 0;
  uint8_t tipo = 0;
};

// The files attached to one element, and the proximity warnings the moving object consumes as it
// approaches the point.
class QUORV_API TContenedor : public TElementoGPS {
 public:
  explicit TContenedor(TElementoGPS* padre);
  TContenedor(TContenedor const&) = delete;
  // Copies of the other list's files (made for this list and its parent) and of its warnings.
  TContenedor& operator=(TContenedor const& otro);
  ~TContenedor() override;

  // Appends a file; -1 with an error text for an empty path or one that holds ",", CR or LF (the
  // text forms cannot hold them).
  int32_t Add_File(char const* path, int32_t tipo, char const* descripcion);
  int32_t Add_File(char const* path, int32_t tipo, char const* descripcion, DString& error);
  TFitxCont* Find_File(int32_t tipo);
  TFitxCont* Find_By_Path(TStringNomFitx const& path);
  // For each extension of the ";"-separated list in order, the first file with it: an earlier
  // extension wins over an earlier file.
  TFitxCont* Find_By_Extensions(char const* extensiones);
  TStringNomFitx File_Path_Of_Kind(int32_t uso);
  TStringNomFitx Kind_File_Path(int32_t tipo);
  TFitxCont* Large_Image();
  DString Get_Text() const;
  DString File_Names() const;
  bool Garmin_Track_Reference(int32_t& numero, DString& descripcion) const;
  int32_t Memory_Size();
  // A path read from a text line that names no existing file is looked for in the folder of the
  // carrying element's file.
  void Resolve_Path(TStringNomFitx& path) const;

  // Text forms of the waypoint and track formats.
  void Append_Lines(DString& texto, bool mayusculas) const;
  void Append_IGC_Lines(DString& texto, bool flag) const;
  void Write_File_Lines(TFicheroZKV& fichero) const;
  bool Read_Line(DString const& linea);
  bool Read_Attachment_Line(DString const& linea);
  // Adds the file of one text form; blank texts and empty paths add nothing. True.
  bool Add_From_Text(DString const& texto);
  bool From_Ozi_Fields(Vector<DString> const& palabras);

  // Fires the next warnings for the remaining distance (metres, in and out) at a speed (m/s, negative
  // when unknown); fired and passed warnings are removed.
  bool Next_Proximity_Warning(double& distancia, uint8_t& tipo, double velocidad);

  // The binary record (count, then per file description, path, kind byte, role byte) or, on a text
  // stream, the rest of the file as attachment lines.
  bool LeeStream(TFicheroStreamElementoGPS& stream) override;
  // The binary record that LeeStream reads, each path as a name in the container's folder.
  bool GravaStream(TFicheroStreamElementoGPS& stream) override;
  TDibIGyMask* GetIcon(int32_t& indice_icono, TStringNomFitx& fitx_icono) override;

  VectorP<TFitxCont> ficheros{10, 10, true};
  Vector<TAvisoProximidad> avisos{10, 10};

 private:
  TFitxCont& Nuevo_Fichero(TStringNomFitx const& path);
};

// The setting "Avanzar_Avisos_Maniobras" (section "TiempoReal", seconds, 4.0): how far ahead of the
// point warnings are given when several remain. Null goes back to the engine's own.
QUORV_API void Bind_Avisos_Setting(TfloatConfig* segundos);
