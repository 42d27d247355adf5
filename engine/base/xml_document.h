#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/item_xml.h"
#include "engine/base/string_nom_fitx.h"

class TFicheroZKV;
class TMonitorProc;

// Streaming: told of every element as its start tag is read; the handle it answers (null for none)
// receives the element's attributes and completed children through the child callback.
using TXMLOpenCallback = void* (*)(void* usuario, void* handle_padre, char const* nombre);
// An attribute or a completed child of the element with the handle; the reader destroys the item when
// the callback returns.
using TXMLChildCallback = void (*)(void* usuario, void* handle, TItemXML& item);
// An element with a handle of its own, under an element without one, is complete.
using TXMLEndCallback = void (*)(void* usuario, void* handle);

// One reading or writing of an XML document into or from a TItemXML tree.
//
// The reader is small and forgiving: no namespaces, no DTD (a DOCTYPE is skipped), the five named
// entities and numeric character references, CDATA sections (their text is literal), comments and
// processing instructions skipped, the encoding of the XML declaration ("UTF-8", "ISO-8859-1", in any
// case). Text has its white space at both ends dropped and each run of white space within its first
// 256 characters turned into one blank; beyond them long texts are taken as they stand. Nesting deeper
// than kMaxProfundidad is an error. Errors end the reading with false and a text that begins with
// its code ("Err1" a start tag without a name, "Err2" a "/" in a start tag not followed by ">",
// "Err4" an end tag of another element, "Err5" an end tag not closed by ">", "Err6" text where a
// start tag was expected, "Err7" an attribute without "=", "Err8" an attribute value without quotes,
// "EOF" the end of the text inside a tag, an element or a CDATA section, "EOF-2" the end inside a
// long text) followed by its line and byte. A NUL byte ends the text, so UTF-16 gives "EOF".
//
// The writer writes UTF-8 (values converted from their code page), one element per line indented two
// blanks per level, leaf children with the attribute mark as attributes, and leaves out whatever XML
// could not hold (items without a valid name, repeated attribute names, characters outside XML 1.0),
// so that it always writes a well-formed document.
class QUORV_API TXMLDocument {
 public:
  static constexpr int kMaxProfundidad = 256;

  TXMLDocument();
  TXMLDocument(TXMLDocument const&) = delete;
  TXMLDocument& operator=(TXMLDocument const&) = delete;

  // Opens the file as cached text (a byte-order mark is honoured) and reads its root element into
  // `raiz`. A file that does not open gives its language text with the name.
  bool Read_File(TStringNomFitx const& nombre, TItemXML& raiz, DString& error, TMonitorProc* monitor = nullptr);
  // The same from the bytes of a text.
  bool Read_Text(CDString texto, TItemXML& raiz, DString& error, TMonitorProc* monitor = nullptr);
  // From the file's position: declarations and comments up to the root element, then the root. With
  // a monitor, its total is the file size, its steps follow the position, and a stop ends the reading
  // with the cancel text.
  bool Read_Document(TFicheroZKV& fichero, TItemXML& raiz, DString& error, TMonitorProc* monitor);
  // One element with its attributes and children from the file's position.
  bool Read_Element(TFicheroZKV& fichero, TItemXML& item, DString& error);

  // Writes the document through a safe save, so a failed write leaves the old file as it was.
  bool Write_File(TStringNomFitx const& nombre, TItemXML const& raiz, DString& error);
  bool Write_Text(DString& texto, TItemXML const& raiz, DString& error);
  // The declaration line when enabled, then the root at depth 0; false when a write failed.
  bool Write(TFicheroZKV& fichero, TItemXML const& raiz);
  // One item and its children at the depth; false when a write failed.
  bool Write_Item(TFicheroZKV& fichero, TItemXML const& item, int profundidad = 0);

  void* usuario = nullptr;
  // Null: no streaming. Whoever installs it installs the other two as well.
  TXMLOpenCallback callback_open = nullptr;
  TXMLChildCallback callback_child = nullptr;
  TXMLEndCallback callback_end = nullptr;
  // Write the XML declaration.
  bool declaracion = true;
  TMonitorProc* monitor = nullptr;
  // Code page of the text being read: UTF-8 until the XML declaration names another (-1: a name this
  // system does not know; its bytes are kept as they are).
  int codepage = 65001;
};
