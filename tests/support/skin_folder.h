#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/nombre_fitx.h"
#include "tests/support/paquete.h"
#include "tests/support/test_env.h"

namespace quorv_test {

// A skins folder of a test, laid out file by file: skins as folders, or as ".qskin" packet archives.
class SkinFolder {
 public:
  explicit SkinFolder(std::string const& name) : dir_(NewTempSubdir(name)) {}

  // The folder in the system's form, as the engine takes it.
  std::string Internal() const { return Nombre(dir_).c_str(); }
  std::string Path(std::string const& relative) const { return dir_ + "/" + relative; }
  // The system's name of a file below the folder ('/' in `relative` becomes '\').
  std::string InternalPath(std::string const& relative) const { return Nombre(Path(relative)).c_str(); }

  void File(std::string const& relative, std::string const& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(Path(relative)).parent_path());
    WriteFileBytes(Path(relative), bytes);
  }
  void Remove(std::string const& relative) const { std::filesystem::remove(Path(relative)); }

  // The archive "<skin>.qskin" holding the members.
  void Archive(std::string const& skin, std::vector<std::pair<std::string, std::string>> const& members) const {
    Paquete p;
    for (auto const& m : members) p.miembros.push_back({m.first, m.second});
    File(skin + ".qskin", p.Bytes());
  }

 private:
  std::string dir_;
};

// A skin description: the root's version and further attributes, then child elements.
inline std::string SkinXml(int version, std::string const& children = "", std::string const& attributes = "") {
  return "<skin version=\"" + std::to_string(version) + "\" " + attributes + ">\n" + children + "</skin>\n";
}

}  // namespace quorv_test
