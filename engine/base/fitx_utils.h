#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/base/string_nom_fitx.h"

// Static file utilities. Each answers whether it succeeded; none produces a message. Names are found
// without regard to case, as everywhere in the file layer.
class QUORV_API TFitxUtils {
 public:
  // Deletes a file (never a folder).
  static bool Delete_File(TStringNomFitx const& nombre);
  // Copies a file. The target is replaced only once the whole copy is written, so a failed copy leaves
  // it as it was; with fail_if_exists an existing target is an error.
  static bool Copy_File(TStringNomFitx const& origen, TStringNomFitx const& destino, bool fail_if_exists);
  // Moves or renames a file or folder; never replaces an existing target. Across file systems a file is
  // copied and then deleted, and a failure leaves the source whole.
  static bool Move_File(TStringNomFitx const& origen, TStringNomFitx const& destino);
  // The file's size in bytes from its status (never by opening it: a pipe answers 0 at once), or
  // through the file object for a member of a packet archive; 0 when there is none. Counted in 64
  // bits: maps and elevation files may pass 4 GiB.
  static int64_t Get_File_Size(TStringNomFitx const& nombre);
  // Creates a folder and its missing parents (with is_file, the folder of the file name); true when
  // the folder exists at the end. A folder at the root is never created: a name whose top level is
  // missing fails.
  static bool Create_Folder(TStringNomFitx const& nombre, bool is_file);
  // The entry is hidden: a dot-file or dot-folder here.
  static bool Is_Hidden(TStringNomFitx const& nombre);
};
