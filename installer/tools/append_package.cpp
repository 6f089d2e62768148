// Makes a one-file installer: a copy of the installer program with an
// installation package appended in the form the installer unpacks.
//
//   append_package [-s] [-c chunk_bytes] installer installer.pkg output
//
// -s stores the chunks as they are (by default each is zlib-compressed);
// -c sets the chunk size (default 1 MiB). Data appended to the installer
// before is replaced. The output is written whole, executable.
#include "engine/appended_data.h"
#include "foundation/file_system.h"
#include "foundation/folder.h"
#include "foundation/memory_device.h"
#include "foundation/package.h"
#include "foundation/whole_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

int usage() {
    fprintf(stderr, "usage: append_package [-s] [-c chunk_bytes] installer installer.pkg output\n");
    return 2;
}

// The whole file in one read: the program is tens of megabytes in a
// sanitizer build, too many to take a byte at a time.
bool read_bytes(const std::string& path, std::vector<unsigned char>* out) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    std::streamoff size = in.tellg();
    if (size < 0) return false;
    out->resize(static_cast<size_t>(size));
    in.seekg(0);
    return size == 0 || static_cast<bool>(in.read(reinterpret_cast<char*>(out->data()), size));
}

void split_path(const std::string& path, std::string* folder, std::string* name) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        *folder = ".";
        *name = path;
    } else {
        *folder = slash == 0 ? "/" : path.substr(0, slash);
        *name = path.substr(slash + 1);
    }
}

// Refuses anything the installer would not load: the file must open as a
// package and carry "database.bin".
bool is_installer_package(const std::string& path) {
    std::string folder_path, name;
    split_path(path, &folder_path, &name);
    // The path is the system's (UTF-8); a folder and its names are internal
    // text.
    FOLDER folder;
    if (!folder.set_native(native_to_internal(folder_path.c_str()).c_str())) return false;
    PACKAGE package(&folder, native_to_internal(name.c_str()).c_str(), false, 1024, true, true);
    PACKAGE_ENTRY entry;
    return package.file && package.find_entry("database.bin", &entry);
}

} // namespace

int main(int argc, char** argv) {
    bool compressed = true;
    long chunk = 1048576;
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        if (!strcmp(argv[i], "-s")) {
            compressed = false;
        } else if (!strcmp(argv[i], "-c") && i + 1 < argc) {
            char* end = nullptr;
            chunk = strtol(argv[++i], &end, 10);
            if (*end || chunk <= 0 || chunk > 0x3200000) {
                fprintf(stderr, "append_package: the chunk size must be 1 to %d bytes\n", 0x3200000);
                return 2;
            }
        } else {
            return usage();
        }
    }
    if (argc - i != 3) return usage();
    const std::string installer = argv[i], package_path = argv[i + 1], output = argv[i + 2];

    INT_U64 image_end = 0;
    std::vector<unsigned char> program, package;
    if (!elf_image_end(installer.c_str(), &image_end) || !read_bytes(installer, &program) ||
        program.size() < image_end) {
        fprintf(stderr, "append_package: %s is not an ELF program\n", installer.c_str());
        return 1;
    }
    if (image_end - 1 > static_cast<INT_U64>(INT32_MAX)) {
        fprintf(stderr, "append_package: %s is too large to carry appended data\n", installer.c_str());
        return 1;
    }
    if (!is_installer_package(package_path) || !read_bytes(package_path, &package) || package.empty()) {
        fprintf(stderr, "append_package: %s is not an installation package\n", package_path.c_str());
        return 1;
    }
    if (package.size() > static_cast<size_t>(INT32_MAX)) {
        fprintf(stderr, "append_package: %s is larger than the stored size can say\n", package_path.c_str());
        return 1;
    }

    // Whatever was appended before goes; the new data follows the image.
    program.resize(static_cast<size_t>(image_end));
    MEMORY_DATA_DEVICE data;
    // The installer reads its own first byte as the byte-order byte.
    data.swap_bytes = program[0] != 0;
    if (!write_appended_data(data, package, compressed, static_cast<INT_S32>(chunk))) {
        fprintf(stderr, "append_package: the package could not be packed\n");
        return 1;
    }
    program.insert(program.end(), data.bytes.begin(), data.bytes.end());

    std::string folder, name;
    split_path(output, &folder, &name);
    if (!write_native_file_whole(folder.c_str(), name.c_str(), program.data(), program.size())) {
        fprintf(stderr, "append_package: cannot write %s\n", output.c_str());
        return 1;
    }
    // The package is packed on its way, so what the program grew by is
    // named beside the package's own size.
    printf("%s: %zu bytes of package appended as %zu bytes after byte %llu\n", output.c_str(), package.size(),
           data.bytes.size(), static_cast<unsigned long long>(image_end));
    return 0;
}
