#pragma once

#include <string>

namespace quorv_test {

// The temporary folder this test process works in (Linux form, no trailing '/'). It is the program
// folder (QUORV_PROGRAM_DIR) and the configuration folder (QUORV_CONFIG_DIR) of the system under test.
const std::string& TempDir();

// A fresh empty folder under TempDir(), for tests that need more than one.
std::string NewTempSubdir(const std::string& name);

// Whole content of a file, or an empty string when it cannot be read.
std::string ReadFileBytes(const std::string& path);
bool WriteFileBytes(const std::string& path, const std::string& bytes);

// Runs a shell command line built by the test itself (peers such as zip, tar, iconv); returns its exit code.
int RunCommand(const std::string& command_line);

// Whether a program is on PATH (or, given with a '/', exists there).
bool HaveProgram(const char* name);

// For a peer check: whether the peer program is there. When it is not, the running test fails naming
// it (scripts/install-deps installs every peer), so a missing tool never passes as a skipped check.
bool HavePeer(const char* name);

}  // namespace quorv_test
