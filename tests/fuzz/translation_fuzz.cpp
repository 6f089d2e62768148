// Reads arbitrary bytes as a language file with a parser that keeps its
// error instead of ending the process, checks that the table is sorted and
// that every entry is found by its key, and writes the table once.
#include "foundation/folder.h"
#include "foundation/translation.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string work_dir;

void remove_work_dir() {
    if (work_dir.empty()) return;
    unlink((work_dir + "/out.xml").c_str());
    rmdir(work_dir.c_str());
}

bool prepare() {
    if (!work_dir.empty()) return true;
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/translation_fuzz_XXXXXX";
    if (!mkdtemp(&pattern[0])) return false;
    work_dir = pattern;
    atexit(remove_work_dir);
    return true;
}

class KEEPING_PARSER : public TRANSLATION_PARSER {
public:
    explicit KEEPING_PARSER(TRANSLATION_TABLE* table) : TRANSLATION_PARSER(table, nullptr) {}
    void error(const char*, const char*, INT_S32) override {
        failed = 1;
        stop();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20 || !prepare()) return 0;
    TRANSLATION_TABLE table;
    {
        KEEPING_PARSER parser(&table);
        parser.parse_text(reinterpret_cast<const char*>(data), static_cast<INT_S32>(size));
    }
    for (INT_S32 i = 0; i < table.entries.count; ++i) {
        TRANSLATION_ENTRY* e = static_cast<TRANSLATION_ENTRY*>(table.entries.items[i]);
        if (find_translation(&table, e->key) != e || !e->text) abort();
        if (i > 0 && static_cast<INT_U64>(static_cast<TRANSLATION_ENTRY*>(table.entries.items[i - 1])->key) >=
                         static_cast<INT_U64>(e->key))
            abort();
        if (e->notes && e->notes->key_string) translate_in(&table, e->notes->key_string, nullptr);
    }
    FOLDER folder;
    if (folder.set_native(work_dir.c_str())) write_translation_table(&table, &folder, "out.xml");
    return 0;
}
