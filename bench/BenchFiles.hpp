// Documents the benchmarks write for themselves.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <string>

namespace vorn::bench {

// The path of a document in the temporary folder named `name`, written by
// `write` the first time a process asks for it.
inline std::string writtenOnce(const std::string& name, const std::function<void(std::ostream&)>& write) {
  static std::map<std::string, std::string> made;
  if (auto it = made.find(name); it != made.end()) return it->second;
  const std::filesystem::path out = std::filesystem::temp_directory_path() / name;
  std::ofstream o(out, std::ios::binary);
  write(o);
  return made[name] = out.string();
}

}  // namespace vorn::bench
