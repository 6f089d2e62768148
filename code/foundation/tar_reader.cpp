#include "foundation/tar_reader.h"

#include "foundation/data_file.h"
#include "foundation/debug_stream.h"
#include "foundation/file_system.h"
#include "foundation/stored_name.h"
#include "foundation/text_utils.h"
#include "foundation/whole_file.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const INT_S32 BLOCK = 512;

void report(const char* text) {
    if (debug_platform.flags) debug_stream_write(&debug_platform, nullptr, 0, text, true);
}

// A field of fixed size as text: up to the first NUL or the end of the field.
std::string field(const unsigned char* header, INT_S32 offset, INT_S32 length) {
    const char* start = reinterpret_cast<const char*>(header + offset);
    size_t n = 0;
    while (n < static_cast<size_t>(length) && start[n]) n++;
    return std::string(start, n);
}

// An octal field ("%o"): leading blanks, then octal digits; 0 when none.
INT_U64 octal_field(const unsigned char* header, INT_S32 offset, INT_S32 length) {
    std::string text = field(header, offset, length);
    unsigned long long value = 0;
    if (sscanf(text.c_str(), "%llo", &value) != 1) return 0;
    return value;
}

// An entry's name: as it is judged and used, and as the listing shows the
// archive's bytes (both internal text, which the listing writes in UTF-8).
struct ENTRY_NAME {
    std::string internal;
    std::string shown;
};

// Each byte as the character of that number; a wide-character run stays
// spelled out.
std::string bytes_as_characters(const std::string& bytes) {
    INTERNAL_TEXT_WRITER w;
    for (unsigned char c : bytes) w.put(c);
    w.finish();
    return w.text;
}

// The ustar prefix and the name joined with '/' when there is a prefix,
// decided part by part between the separators, as an archive of old and new
// files mixes them. A part made on Linux is UTF-8: when its bytes are valid
// UTF-8 they are read as such, so the file gets exactly those bytes.
// Otherwise (Latin-1 from an older system) each byte stands for one
// character; so does a part in this system's own form (holding the
// wide-character marker), whose runs are decoded where the name is judged
// and stay spelled in the listing.
ENTRY_NAME entry_name(const unsigned char* header) {
    std::string raw = field(header, 0, 100);
    if (memcmp(header + 257, "ustar", 5) == 0) {
        std::string prefix = field(header, 345, 155);
        if (!prefix.empty()) raw = prefix + "/" + raw;
    }
    ENTRY_NAME name;
    size_t start = 0;
    while (start <= raw.size()) {
        size_t end = raw.find_first_of("/\\", start);
        if (end == std::string::npos) end = raw.size();
        std::string part = raw.substr(start, end - start);
        std::string decoded = native_to_internal(part.c_str());
        if (part.find(WIDE_CHAR_MARKER) == std::string::npos && internal_to_utf8(decoded.c_str()) == part) {
            name.internal += decoded;
            name.shown += decoded;
        } else {
            name.internal += part;
            name.shown += bytes_as_characters(part);
        }
        if (end < raw.size()) {
            name.internal += raw[end];
            name.shown += raw[end];
        }
        start = end + 1;
    }
    return name;
}

bool checksum_matches(const unsigned char* header) {
    INT_U64 stored = octal_field(header, 148, 8);
    INT_U64 sum = 0;
    for (INT_S32 i = 0; i < BLOCK; ++i) sum += (i >= 148 && i < 156) ? 32u : header[i];
    return sum == stored;
}

// Why an entry is skipped before it reaches the file system.
enum TAR_SKIP { TAR_INSIDE = 0, TAR_OUTSIDE, TAR_NUL };

// The name's components as the file system will see them: decoded from its
// wide-character runs first, '/' and '\\' both separating, empty and "."
// components dropped. Only a name that would leave the destination (it is
// absolute, starts with a drive or has a ".." component) or holds U+0000,
// which would end it early, is kept from the file system; a component that
// is too long, or holds another control character, is the file system's to
// take or refuse.
TAR_SKIP split_inside(const std::string& name, std::vector<std::string>* parts) {
    parts->clear();
    std::string native = stored_text_decoded(name.c_str());
    if (native.empty() || native[0] == '/') return TAR_OUTSIDE;
    if (native.size() >= 2 && native[1] == ':' && isalpha(static_cast<unsigned char>(native[0]))) return TAR_OUTSIDE;
    STORED_NAME_PROBLEM problem = STORED_NAME_OK;
    if (native_path_parts(native, parts, true, &problem, SIZE_MAX)) return TAR_INSIDE;
    return problem == STORED_NAME_NUL ? TAR_NUL : TAR_OUTSIDE;
}

const char* skip_reason(TAR_SKIP skip) {
    return skip == TAR_NUL ? "tar: WARNING entry holding U+0000 skipped: %s\n"
                           : "tar: WARNING entry outside the destination skipped: %s\n";
}

// Enters each folder below dir, never through a symbolic link; with create
// a missing folder is made. The result is a new descriptor, or -1.
int enter_folders(int dir, const std::vector<std::string>& parts, size_t count, bool create) {
    int fd = dup(dir);
    for (size_t i = 0; fd >= 0 && i < count; ++i) {
        if (create && mkdirat(fd, parts[i].c_str(), 0777) != 0 && errno != EEXIST) {
            close(fd);
            return -1;
        }
        int next = openat(fd, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        close(fd);
        fd = next;
    }
    return fd;
}

// The mode of an extracted file: read and write for all and the archive's
// executable bits, less the umask; then the read-only or writable attribute
// as the file system layer maps it (the owner's write bit decides).
mode_t file_mode(INT_U16 mode) {
    mode_t m = static_cast<mode_t>(0666 | (mode & 0111)) & ~current_umask();
    if (mode == 0) return m;
    if (mode & FILE_MODE_WRITABLE) return m | S_IWUSR;
    return m & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
}

// A folder's mode from the archive, less the umask and never setuid or
// setgid. The owner keeps every right on it: the entries that follow go
// into it, as they would into a read-only folder elsewhere.
mode_t folder_mode(INT_U16 mode) {
    return (static_cast<mode_t>(mode) & 01777 & ~current_umask()) | S_IRWXU;
}

struct TAR_RUN {
    DATA_FILE* archive = nullptr;
    int destination = -1;
    TAR_PROGRESS_CALLBACK progress = nullptr;
    PTR_INT_CAST user = 0;

    ~TAR_RUN() {
        if (archive) data_file_close(&archive);
        if (destination >= 0) close(destination);
    }
    bool fail(const char* message) {
        report(message);
        return false;
    }
    void tell(const char* name, INT_S32 percent) {
        if (progress) progress(name, percent, user);
    }
    // Reads and drops whole blocks for size bytes.
    bool skip_data(INT_U64 size) {
        unsigned char block[BLOCK];
        for (INT_U64 done = 0; done < size; done += BLOCK)
            if (archive->read(block, BLOCK) != BLOCK) return false;
        return true;
    }
    bool extract_file(const std::vector<std::string>& parts, INT_U64 size, INT_U16 mode);
};

bool TAR_RUN::extract_file(const std::vector<std::string>& parts, INT_U64 size, INT_U16 mode) {
    int dir = enter_folders(destination, parts, parts.size() - 1, false);
    if (dir < 0) return fail("Error: Unable to open to set path");
    // Whatever stood at the name (a planted link too) is replaced, never
    // written through.
    WHOLE_FILE out;
    if (!whole_file_begin(&out, dir, parts.back().c_str(), WHOLE_FILE_ANY_BUT_FOLDER)) {
        close(dir);
        return fail("Error: Unable to open output file");
    }
    const char* error = nullptr;
    unsigned char block[BLOCK];
    for (INT_U64 done = 0; done < size && !error; done += BLOCK) {
        if (archive->read(block, BLOCK) != BLOCK) {
            error = "Error: Read error, tar file is corrupt!";
            break;
        }
        size_t n = size - done < BLOCK ? static_cast<size_t>(size - done) : BLOCK;
        if (!whole_file_write(&out, block, n)) error = "Error: Write error, output file corrupt!";
    }
    if (!error && !whole_file_commit(&out, static_cast<int>(file_mode(mode))))
        error = out.failed ? "Error: Write error, output file corrupt!" : "Error: Unable to open output file";
    whole_file_abort(&out);
    close(dir);
    return error ? fail(error) : true;
}

} // namespace

const char* tar_kind_text(char type_flag) {
    static char text[160];
    const char* description;
    switch (type_flag) {
    case '0':
    case 0: description = "Normal file"; break;
    case '1': description = "Hard link"; break;
    case '2': description = "Symbolic link"; break;
    case '3': description = "Character special"; break;
    case '4': description = "Block special"; break;
    case '5': description = "Directory"; break;
    case '6': description = "FIFO"; break;
    case '7': description = "Contiguous file"; break;
    case 'g': description = "global extended header with meta data (POSIX.1-2001)"; break;
    case 'x': description = "extended header with meta data for the next file in the archive (POSIX.1-2001)"; break;
    default: description = "All other values \treserved for future standardization"; break;
    }
    snprintf(text, sizeof text, "%c - %s%s", type_flag ? type_flag : '0', description,
             type_flag >= 'A' && type_flag <= 'Z' ? "Vendor specific extensions (POSIX.1-1988)" : "");
    return text;
}

bool tar_extract(FOLDER* folder, const char* name, FOLDER* destination, bool gzip, TAR_PROGRESS_CALLBACK progress,
                 PTR_INT_CAST user, bool verbose) {
    TAR_RUN run;
    run.progress = progress;
    run.user = user;
    run.tell(nullptr, 0);

    run.archive = name ? data_file_open(folder, name, DATA_FILE_READ, 0, gzip) : nullptr;
    if (!run.archive) return run.fail("Error: Unable to open tar file");
    INT_S64 length = run.archive->length();
    if (destination) {
        std::string native = internal_to_native(destination->path);
        run.destination = open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (run.destination < 0) return run.fail("Error: Unable to open to set path");

    unsigned char header[BLOCK];
    for (;;) {
        if (run.archive->eof()) break;
        if (run.archive->read(header, BLOCK) != BLOCK) break;
        // Only a header without name and prefix ends the archive: a folder
        // name too long for the name field may stand in the prefix alone.
        ENTRY_NAME names = entry_name(header);
        const std::string& entry = names.internal;
        if (entry.empty()) break;
        if (header[148] != 0 && !checksum_matches(header)) return run.fail("Error: Checksum failed");

        // A compressed archive's length is its compressed size: the share
        // read is held to 100.
        INT_S64 position = run.archive->tell();
        INT_S64 percent = length > 0 ? position * 100 / length : 100;
        INT_S32 shown = static_cast<INT_S16>(percent > 100 ? 100 : percent);

        INT_U64 size = octal_field(header, 124, 12);
        INT_U16 mode = static_cast<INT_U16>(octal_field(header, 100, 8));
        char type = static_cast<char>(header[156]);
        if (type == 0) type = '0';
        // A normal file taken as a folder still has its data skipped.
        bool taken_as_folder = type == '0' && entry.back() == '/';
        if (taken_as_folder) type = '5';

        if (verbose && debug_platform.flags)
            debug_stream_printf(&debug_platform, "tar: %s (%s - %d bytes)\n", names.shown.c_str(), tar_kind_text(type),
                                static_cast<INT_S32>(size));

        std::vector<std::string> parts;
        TAR_SKIP skip = split_inside(entry, &parts);
        if (skip != TAR_INSIDE) {
            if (debug_platform.flags) debug_stream_printf(&debug_platform, skip_reason(skip), names.shown.c_str());
            type = 'u';  // skipped like an unsupported entry
        }

        if (type == '5') {
            if (!parts.empty()) {
                int fd = enter_folders(run.destination, parts, parts.size(), true);
                if (fd < 0) return run.fail("Error: Unable to create folder");
                if (mode != 0) fchmod(fd, folder_mode(mode));
                close(fd);
            }
            if (taken_as_folder && !run.skip_data(size)) return run.fail("Error: Read error, tar file is corrupt!");
            run.tell(entry.c_str(), shown);
        } else if (type == '0' && !parts.empty()) {
            if (!run.extract_file(parts, size, mode)) return false;
            run.tell(entry.c_str(), shown);
        } else {
            if (skip == TAR_INSIDE && debug_platform.flags)
                debug_stream_printf(&debug_platform, "tar: WARNING unsupported file type skipped\n");
            if (!run.skip_data(size)) return run.fail("Error: Read error, tar file is corrupt!");
            run.tell(nullptr, shown);
        }
    }
    run.tell(nullptr, 100);
    return true;
}
