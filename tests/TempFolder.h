// A folder of its own for one test, the files the test writes into it, and reading them back.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace ringscribe::test {

// A new, empty folder under the system's temporary folder, removed with everything in it when
// the object goes. Parallel tests each get their own.
class TempFolder {
public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ringscribe-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
        }
        path_ = pattern;
    }

    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const noexcept { return path_; }

    // The full path of name (which may contain folders) inside the folder; nothing is created.
    std::string filePath(const std::string& name) const { return (path_ / name).string(); }

    // Writes bytes as the file name of the folder, replacing it; returns its full path.
    std::string writeFile(const std::string& name, std::string_view bytes) const {
        const std::string path = filePath(name);
        std::ofstream(path, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::string writeFile(const std::string& name, std::span<const std::uint8_t> bytes) const {
        return writeFile(
            name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }

    // The names of what the folder holds, files and folders, without their paths.
    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

private:
    std::filesystem::path path_;
};

// The bytes of the file at path; "" when it cannot be read.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace ringscribe::test
