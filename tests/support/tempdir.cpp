/*
 * Creates a uniquely named folder for the object's lifetime and removes it with its contents
 * afterwards, ignoring removal errors so the destructor does not throw.
 */
#include "tempdir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace qtztest {

TempDir::TempDir() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/qtztest.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace qtztest
