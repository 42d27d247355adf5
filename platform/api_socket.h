// The program interface's transport: other programs of the same user reach the running engine through
// one listening Unix socket in the per-user runtime folder (RuntimeFolder()).
//
// What a client program does:
//   1. connect to "<runtime folder>/QuorvApi" (a stream socket; the folder is 0700, the socket 0600, and
//      a connection whose peer runs under another user id is closed unanswered);
//   2. within 1 s send one frame: three unsigned 32-bit little-endian words, the request code, the
//      parameter and the text length (at most 1024), followed by that many bytes of text. A numeric
//      request carries its code and its text; a text request carries code 15, the transport mode as
//      its parameter and (for modes 3 and above) the request line "<letter>|<parameters>" as its text;
//   3. read the answer on the same connection:
//      - modes 3 and above, and numeric requests: one message, an unsigned 32-bit little-endian
//        length followed by that many bytes ("A|", "B|<n>" or "G|<text>");
//      - modes below 3: the request line is read from the file "PACKETTX.DAT" in the runtime folder
//        and the answer written to "PACKETRX.DAT" there; one byte on the connection tells that it is
//        ready.
//      A request without an answer ends with the connection closed.
//
// The listening socket, its folder's and its own modes, the peer check and the bounded read are one
// piece (UserSocketListener) that any listener of the program reuses with its own name and reader.

#ifndef QUORV_PLATFORM_API_SOCKET_H
#define QUORV_PLATFORM_API_SOCKET_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/export.h"

namespace plat {

// Reads exactly `n` bytes before `timeout_ms` has passed in all; false on time-out, end or error.
PLATFORM_API bool ReadWithin(int fd, void* buffer, size_t n, int timeout_ms);
// Writes all `n` bytes before `timeout_ms` has passed in all; false otherwise.
PLATFORM_API bool WriteWithin(int fd, void const* buffer, size_t n, int timeout_ms);
// A connection to the stream socket at `path` whose listener runs as this user; -1 when none listens
// there, the path does not fit a socket address, or the listener is another user's (nothing is sent
// to a socket placed under our name by someone else).
PLATFORM_API int ConnectUserSocket(std::string const& path);

// A listening stream socket that only this user's programs reach. Every accepted connection whose
// peer has the process's user id is handed to the reader on the listener thread, which then owns the
// descriptor (it closes it or keeps it); any other connection is closed at once and logged.
class PLATFORM_API UserSocketListener {
 public:
  using Reader = std::function<void(int fd)>;
  // Where the listener tells what it refused (any thread).
  using Logger = std::function<void(std::string const& texto)>;

  UserSocketListener() = default;
  UserSocketListener(UserSocketListener const&) = delete;
  UserSocketListener& operator=(UserSocketListener const&) = delete;
  ~UserSocketListener();

  // Binds "<runtime folder>/<name>" (a stale socket of that name is replaced), mode 0600, and starts
  // the listener thread. False with the reason in `error`.
  bool Start(char const* name, Reader reader, Logger registro, std::string* error = nullptr);
  // Stops the thread and removes the socket; connections already handed over stay the reader's.
  void Stop();
  // The socket's Linux path; empty when not started.
  std::string const& Path() const { return path_; }

 private:
  void Run();

  Reader reader_;
  Logger registro_;
  std::string path_;
  int escucha_ = -1;
  int despertar_[2] = {-1, -1};
  std::thread hilo_;
};

// ---- The program interface ----

inline constexpr char kApiSocketName[] = "QuorvApi";
// The window message that tells the application a request is waiting (wParam the code, lParam the
// request's number in the transport's table).
inline constexpr uint32_t kApiWindowMessage = 17698;
inline constexpr uint32_t kApiTextLimit = 1024;
inline constexpr int kApiFrameTimeoutMs = 1000;
inline constexpr int kApiAnswerTimeoutMs = 50;
inline constexpr uint32_t kApiTextRequest = 15;

struct ApiFrameHeader {
  uint32_t codigo = 0;
  uint32_t parametro = 0;
  uint32_t longitud = 0;
};

// The frame's 12 header bytes; false for a text longer than kApiTextLimit.
PLATFORM_API bool ParseApiFrameHeader(uint8_t const (&bytes)[12], ApiFrameHeader& cabecera);

// One request as it arrived, kept by value until the user-interface thread takes it.
struct ApiRequest {
  uint32_t codigo = 0;
  uint32_t parametro = 0;
  std::string texto;
  // The connection the answer goes back on; -1 when there is none (a test entry).
  int conexion = -1;
};

// The engine-wide transport: the listener, the table of waiting requests and the answers.
class PLATFORM_API ApiTransport {
 public:
  // Told (on the listener thread) of every request added: its code and its number in the table.
  using Notifier = std::function<void(uint32_t codigo, intptr_t numero)>;

  static ApiTransport& Global();

  // Listens on kApiSocketName; false with the reason in `error`. Called while listening, it stops
  // and binds again (in the runtime folder of now, with the new notifier).
  bool Start(Notifier aviso, UserSocketListener::Logger registro, std::string* error = nullptr);
  // Stops listening and drops every waiting request, closing its connection.
  void Stop();
  std::string const& Path() const { return escucha_.Path(); }

  // Keeps the request and answers its number (never 0); the notifier is told.
  intptr_t Add(ApiRequest peticion);
  // Takes the request out of the table; false for a number the table does not hold.
  bool Take(intptr_t numero, ApiRequest& peticion);
  size_t Waiting();

  // The answer as one length-prefixed message within kApiAnswerTimeoutMs; false when it could not be
  // written (the answer is dropped).
  static bool Send_Message(int conexion, char const* texto, size_t longitud);
  // The notification byte of an answer left in the exchange file.
  static bool Send_File_Ready(int conexion);
  static void Close(int conexion);

  // Reads one frame from a connection of this user (the listener's reader): kept and notified (its
  // number answered), or the connection closed and the reason logged (0 answered).
  intptr_t Read_Frame(int conexion);

 private:
  ApiTransport() = default;

  UserSocketListener escucha_;
  Notifier aviso_;
  UserSocketListener::Logger registro_;
  std::mutex cerrojo_;
  std::map<intptr_t, ApiRequest> tabla_;
  intptr_t siguiente_ = 1;
};

}  // namespace plat

#endif  // QUORV_PLATFORM_API_SOCKET_H
