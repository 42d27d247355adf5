#pragma once

// The file layer: the one place where the system's file names meet Linux.
//
// Names. Inside the system a name always separates its folders with '\' and its bytes are UTF-8 here
// (the engine converts from its code page before calling). Every function below takes such an
// "internal" name; at the system call '\' becomes '/'. Every Linux path that enters the system
// (executable path, arguments, environment, folder listings, temporary folders) leaves this layer
// in the internal form, through InternalName.
//
// Case. Names are found without regard to case, as on the devices the system was made for: when the
// exact name is missing, each component is matched without case (ASCII, Latin-1, Latin Extended-A,
// Greek and Cyrillic letters fold); the exact match wins, else the first match in byte order of the
// names. A write, a rename target or a new folder whose name matches an existing entry without case
// reuses that entry, so the system never makes two names that differ only in case.
//
// Resolutions are cached process-wide; the cache is forgotten whenever this layer creates, deletes or
// renames anything, and a cached answer whose entry has disappeared is resolved again. Every function
// is safe to call from any thread.
//
// Failures answer false (or null, or -1) and leave errno set by the failing system call.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/export.h"

namespace plat {

// '\' of the internal form, '/' of Linux.
inline constexpr char kDirSep = '\\';

// ---- Name conversion ----

// The Linux path of an internal name without looking at the disk: every '\' becomes '/'.
PLATFORM_API std::string SystemNameRaw(const char* name);

// The Linux path an internal name designates: the exact path when it exists, else the case-insensitive
// match of its longest existing prefix followed by the remaining components as given (so a new file
// lands in the existing folder whatever case the caller wrote it in).
PLATFORM_API std::string SystemName(const char* name);

// The internal form of a Linux path: every '/' becomes '\'.
PLATFORM_API std::string InternalName(const char* linux_path);

// An environment variable holding a path, in the internal form; empty when unset.
PLATFORM_API std::string EnvironmentName(const char* variable);

// Case-insensitive comparison of two UTF-8 names with the folding described above; <0, 0, >0.
PLATFORM_API int CompareNamesNoCase(const char* a, const char* b);

// Folder pattern match without case: '*' any run, '?' one character; a pattern ending in ".*" also
// matches a name without a dot ("*.*" matches every name, "readme.*" matches "README").
PLATFORM_API bool MatchPattern(const char* pattern, const char* name);

// ---- Opening ----

// fopen on the resolved name. Modes are fopen's ("rb", "wb", "ab", "r+b", "w+b", ...); a writing mode
// on a name that matches an existing file without case opens (and for "w" truncates) that file. Only
// regular files open: a folder (EISDIR) or a pipe, device or socket (ENXIO) is refused at once, never
// waited on.
PLATFORM_API FILE* OpenFile(const char* name, const char* mode);

// open(2) on the resolved name with the flags and permission bits of open(2); O_CLOEXEC is added.
// Returns the descriptor or -1; only regular files open, as for OpenFile.
PLATFORM_API int OpenFd(const char* name, int flags, unsigned permissions = 0644);

// ---- Questions ----

struct FileInfo {
  bool is_dir = false;
  bool read_only = false;   // the owner may not write it
  bool executable = false;  // a file with an execute bit (never a folder)
  bool hidden = false;      // a dot-file
  bool is_link = false;     // the entry is a symbolic link (the other fields describe its target)
  uint64_t size = 0;        // bytes; 0 for a folder
  int64_t mtime_sec = 0;    // last write, seconds since 1970-01-01 UTC
  int32_t mtime_nsec = 0;
  // Together they tell one folder or file apart from every other, whatever links lead to it.
  uint64_t device = 0;
  uint64_t inode = 0;
};

// False when the name designates nothing.
PLATFORM_API bool GetFileInfo(const char* name, FileInfo* info);
// The same for a descriptor of OpenFd (hidden is never set: a descriptor has no name).
PLATFORM_API bool GetOpenFileInfo(int fd, FileInfo* info);
PLATFORM_API bool FileExists(const char* name);    // exists and is not a folder
PLATFORM_API bool FolderExists(const char* name);  // exists and is a folder

// Makes a read-only file writable by its owner; true when it is writable at the end.
PLATFORM_API bool ClearReadOnly(const char* name);

// ---- Changes ----

// Deletes a file (never a folder).
PLATFORM_API bool DeleteFile(const char* name);

// Replaces `to` with `from` in one rename(2): `to` is never missing meanwhile. A `to` that matches an
// existing file without case is the file replaced; renaming a name onto its own case variant changes
// its case.
PLATFORM_API bool RenameFile(const char* from, const char* to);

// The replace of a safe save: `from` takes the place of the file `to` names in one rename(2), so that
// `to` is never missing. A `to` that is a symbolic link is replaced where it points and the link stays;
// the new file takes the permission bits of the file it replaces. Across file systems (a link to
// another one) the bytes are copied beside the target and renamed there, and `from` is then removed.
PLATFORM_API bool ReplaceFile(const char* from, const char* to);

// Moves a file or folder and never replaces: fails with EEXIST when `to` exists (in any case). Across
// file systems a file is copied and then deleted; a failed copy leaves `from` whole and no `to`.
PLATFORM_API bool MoveFile(const char* from, const char* to);

// Copies a file's bytes, permission bits and modification time. The copy is written beside `to` under a
// temporary name and then renamed into place, so a failed copy leaves an existing `to` untouched.
// With fail_if_exists an existing `to` is an error (EEXIST).
PLATFORM_API bool CopyFile(const char* from, const char* to, bool fail_if_exists);

// Creates one folder; false when it exists already (in any case) or its parent is missing.
PLATFORM_API bool MakeFolder(const char* name);
// Creates a folder and its missing parents; true when the folder exists at the end.
PLATFORM_API bool MakeFolders(const char* name);
// Removes an empty folder.
PLATFORM_API bool RemoveFolder(const char* name);

// ---- Listing ----

struct DirEntry {
  std::string name;  // bare name as stored, UTF-8, no folder
  FileInfo info;
};

// The entries of a folder whose names match the pattern, sorted in byte order of their names; "." and
// ".." are never listed. False (and `out` emptied) when the folder cannot be read.
PLATFORM_API bool ListFolder(const char* folder, const char* pattern, std::vector<DirEntry>* out);

// ---- Special folders ----

// A new empty folder only this user may enter, made with mkdtemp under $TMPDIR (else /tmp), in the
// internal form; empty on failure.
PLATFORM_API std::string MakeTempFolder();

// The per-user runtime folder in the internal form, looked up at every call: $XDG_RUNTIME_DIR when set,
// else the folder quorv-<uid> under $TMPDIR (else /tmp), made 0700 when missing and refused (empty,
// EACCES) when it is not a folder of this user closed to every other.
PLATFORM_API std::string RuntimeFolder();
// Whether a name may name an entry of the runtime folder: letters, digits, '_', '-' and '.', at most 64,
// so that no name a caller passes reaches another folder.
PLATFORM_API bool IsRuntimeEntryName(char const* name);

// The program folder in the internal form, without a trailing '\': the folder named by QUORV_PROGRAM_DIR
// when that is set, else the executable's folder.
PLATFORM_API std::string ProgramFolder();

// The executable's full name as the system reports it to the program: the program folder followed by the
// executable's own file name.
PLATFORM_API std::string ModuleFileName();

// The current working folder in the internal form.
PLATFORM_API std::string CurrentFolder();

// ---- Resolution cache ----

// Drops every cached resolution; for callers that changed the disk behind this layer's back.
PLATFORM_API void ForgetResolvedNames();
// How many resolutions are cached (diagnostics).
PLATFORM_API std::size_t ResolvedNamesCached();

// ---- Fault injection ----
//
// Lets a test make the n-th following write or rename of this layer fail with EIO, so that a writer's
// handling of a failed save can be checked. Layers above that write through WriteBytes take part.

enum class FileFault { kWrite, kRename };

// Arms the fault: the n-th following operation of that kind fails (n >= 1); 0 disarms.
PLATFORM_API void ArmFileFault(FileFault kind, int n);
// Counts one operation of that kind; true (errno = EIO) when this one must fail.
PLATFORM_API bool FileFaultNow(FileFault kind);

// fwrite of all n bytes, honouring the write fault; true when every byte was written.
PLATFORM_API bool WriteBytes(FILE* f, const void* data, std::size_t n);

}  // namespace plat
