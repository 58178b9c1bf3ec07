// A folder of a test's own below the system's temporary folder.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace korvelan {

// A fresh, empty folder, "korvelan2-<what>-<random digits>", removed with everything in it when
// the object goes. A name already there (another test's, another run's) is never taken.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(const std::string& what = "test") {
    std::random_device random;
    const std::filesystem::path below = std::filesystem::temp_directory_path();
    for (;;) {
      path_ =
          below / ("korvelan2-" + what + "-" + std::to_string(random()) + std::to_string(random()));
      std::error_code ec;
      if (std::filesystem::create_directory(path_, ec)) break;
      if (ec) throw std::filesystem::filesystem_error("cannot make a test folder", path_, ec);
    }
  }
  ~TemporaryFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace korvelan
