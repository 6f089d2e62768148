// Extracts arbitrary bytes as a tar archive, plain and as gzip, into a fresh
// folder, and checks that nothing appears beside that folder.
#include "foundation/data_file.h"
#include "foundation/folder.h"
#include "fuzz_app_folder.h"
#include "foundation/tar_reader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string work_dir;

int remove_entry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

// Runs at exit, after the framework's own globals may be gone: plain calls
// only.
void remove_work_dir() {
    if (!work_dir.empty()) nftw(work_dir.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

bool prepare() {
    if (!work_dir.empty()) return true;
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tar_fuzz_XXXXXX";
    if (!mkdtemp(&pattern[0])) return false;
    work_dir = pattern;
    atexit(remove_work_dir);
    // Small buffers: each input opens the archive once or twice.
    data_file_default_buffer_size = 4096;
    return true;
}

// The work folder holds only the archive and "out".
void check_nothing_outside() {
    DIR* dir = opendir(work_dir.c_str());
    if (!dir) return;
    while (struct dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (name != "." && name != ".." && name != "in.tar" && name != "out") abort();
    }
    closedir(dir);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_app_folder();
    if (!prepare()) return 0;
    std::string archive = work_dir + "/in.tar";
    FILE* f = fopen(archive.c_str(), "wb");
    if (!f) return 0;
    if (size) fwrite(data, 1, size, f);
    fclose(f);

    FOLDER work, out;
    if (!work.set_native(work_dir.c_str())) return 0;
    for (bool gzip : {false, true}) {
        std::string out_dir = work_dir + "/out";
        mkdir(out_dir.c_str(), 0700);
        if (!out.set_native(out_dir.c_str())) return 0;
        tar_extract(&work, "in.tar", &out, gzip, nullptr, 0, true);
        check_nothing_outside();
        // Read-only folders from the archive must not stop the clean-up.
        out.empty(nullptr);
    }
    return 0;
}
