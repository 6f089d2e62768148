// Two installation packages for the patch description tests, an older and a
// newer one, written with the package and database writers, and an expat
// reader that turns "patch.xml" back into a list of elements and comments.
#ifndef VEXO_TESTS_PATCH_FIXTURE_H
#define VEXO_TESTS_PATCH_FIXTURE_H

#include "engine/database.h"
#include "foundation/data_file.h"
#include "foundation/folder.h"
#include "foundation/package.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace patch_fixture {

// One file of installation 0. The source name and path go into the database record, packed_name
// names its package entry, and contents are its bytes. write_package leaves it out of the package
// when packed is false or packed_name is empty.
struct PAYLOAD_FILE {
    std::string src_name;
    std::string src_path = "bin";
    std::string packed_name;
    std::string contents;
    INT_U8 overwrite = 0;
    std::string platform;
    // False: the database names the entry but the package lacks it.
    bool packed = true;
};

// installation_count defaults to 3, giving the report and the XML two installations without files
// besides installation 0.
struct PACKAGE_DESCRIPTION {
    std::vector<PAYLOAD_FILE> files;  // of installation 0
    INT_S32 installation_count = 3;
    std::string skin_path = "$APP/skins/blue";
    std::string first_installation_name = "Main";
    // A client folder below the package's folder; empty for none.
    std::string client_folder;
};

// Copies at most DATABASE_TEXT_SIZE - 1 bytes and always writes the terminator, so longer text is
// cut short silently. The field must hold DATABASE_TEXT_SIZE bytes.
inline void set(char* field, const std::string& text) {
    size_t n = text.size() < DATABASE_TEXT_SIZE - 1 ? text.size() : DATABASE_TEXT_SIZE - 1;
    memcpy(field, text.data(), n);
    field[n] = 0;
}
// The overload for DATABASE_TEXT leaves the copying to the field's own set.
inline void set(DATABASE_TEXT& field, const std::string& text) { field.set(text.c_str()); }

// Every item the patch writer copies gets a value of its own.
inline void fill_database(DATABASE& db, const PACKAGE_DESCRIPTION& d, const std::string& folder) {
    // The flags 1, 0, 1 become "yes", "no", "yes" in the expected first line of patch.xml.
    db.show_frame_rate = 1;
    db.show_filenames = 0;
    db.show_filepaths = 1;
    db.file_cache_sz = 65536;
    set(db.default_language_name, "English");
    // Expected in the XML as width 640, height 480, fullscreen "no", show_bg_title "yes".
    db.window = {640, 480, 0, 1};
    // A negative x checks that the sign survives into the attribute.
    db.dialog = {-1, 12, 400, 300, 6, 1};
    db.exit = {1, 2, 250, 120, 0};
    db.error = {3, 4, 410, 310, 1};
    db.file_select = {5, 6, 500, 400, 1, 0};
    db.about = {7, 8, 300, 200, 1};
    set(db.background.path, "$APP/bg");
    set(db.background.filename, "back.png");
    db.background.speed = 40;
    db.background.width = 640;
    db.background.height = 480;
    // Checked as the attribute text "-250".
    db.background.start_offset_ms = -250;
    set(db.log.dest_path_from_inst_loc, "$INSTALL/logs");
    set(db.log.system_dest_path_from_inst_loc, "$SYSAPP/logs");
    set(db.patch.dest_path_from_inst_loc, "unused");
    set(db.application.version, "1.0 \"beta\"");
    db.application.build_number = 345;
    set(db.application.app_string, "Demo <App>");
    db.check_desktop_size = {1024, 768};
    set(db.skin.path, d.skin_path);

    db.installations = new INSTALLATION[d.installation_count];
    db.installation_count = static_cast<INT_S16>(d.installation_count);
    for (INT_S32 i = 0; i < d.installation_count; ++i) {
        INSTALLATION& in = db.installations[i];
        set(in.name, i == 0 ? d.first_installation_name : "Type " + std::to_string(i));
        set(in.default_path, "$SYSAPP/Demo");
        // Only installation 0 allows system paths, expected as "yes" for it and "no" for "Type 1".
        in.allow_system_paths = i == 0 ? 1 : 0;
        set(in.uninstaller_name, "Uninstall");
        set(in.uninstaller_filename, "uninstall.sh");
        // Shortcuts are not part of a patch.
        in.shortcuts = new INSTALL_SHORTCUT[1];
        in.shortcut_count = 1;
        set(in.shortcuts[0].link_name, "Demo " + std::to_string(i));
    }
    INSTALLATION& main = db.installations[0];
    // An empty file list still allocates a zero-length array, which is valid with new[].
    main.files = new INSTALL_FILE[d.files.size()];
    main.file_count = static_cast<INT_S16>(d.files.size());
    // Destination paths are derived from src_path. For example, "bin" gives "$INSTALL/bin" and
    // "$SYSAPP/bin", as expected for the first FILE element.
    for (size_t k = 0; k < d.files.size(); ++k) {
        INSTALL_FILE& f = main.files[k];
        set(f.src_name, d.files[k].src_name);
        set(f.src_path_from_xml, d.files[k].src_path);
        set(f.dest_path_from_inst_loc, "$INSTALL/" + d.files[k].src_path);
        set(f.dest_name, d.files[k].src_name);
        set(f.system_dest_path_from_inst_loc, "$SYSAPP/" + d.files[k].src_path);
        f.platform.set(d.files[k].platform.c_str());
        // stamp 1 and switch_user 0 come out as "yes" and "no".
        f.stamp = 1;
        f.switch_user = 0;
        // In the main case, changing only rule.txt's overwrite value makes the report list it as
        // both deleted and added.
        f.overwrite = d.files[k].overwrite;
        set(f.packed_name, d.files[k].packed_name);
    }

    db.languages = new INSTALL_LANGUAGE[2];
    db.language_count = 2;
    for (INT_S32 l = 0; l < 2; ++l) {
        INSTALL_LANGUAGE& lang = db.languages[l];
        set(lang.text[LANGUAGE_NAME], l == 0 ? "English" : "Deutsch");
        // Slot s of language l reads "L<l> S<s>", so the check can tell slots apart. The first
        // LANGUAGE child, LANGUAGE_TITLE, reads S1, and PATCH_MSG reads S61.
        for (INT_S32 s = 1; s < LANGUAGE_SLOT_COUNT; ++s)
            set(lang.text[s], "L" + std::to_string(l) + " S" + std::to_string(s));
        // One shown name per installation and language, "Shown <language>.<installation>".
        lang.installation_names = new char[d.installation_count][DATABASE_TEXT_SIZE];
        for (INT_S32 i = 0; i < d.installation_count; ++i)
            set(lang.installation_names[i], "Shown " + std::to_string(l) + "." + std::to_string(i));
        set(lang.licence.path, "$APP/text");
        set(lang.licence.filename, "licence-" + std::to_string(l));
        set(lang.readme.path, "$APP/text");
        set(lang.readme.filename, "readme.txt");
        // Line counts differ by language (10 + l and 20 + l below) so the check can tell the two
        // LANGUAGE elements apart.
        lang.readme.lines = static_cast<INT_S16>(10 + l);
        set(lang.release_notes.path, "$APP/text");
        set(lang.release_notes.filename, "notes.txt");
        lang.release_notes.lines = static_cast<INT_S16>(20 + l);
    }
    // Two lines, quotes, angle brackets, an ampersand and a euro sign.
    set(db.languages[0].text[QUIT_MSG], "Really quit?\nSay \"yes\" <or> no & \x01,20AC\x01");

    // The check expects this absolute path back as "$HERE/clients/", so the folder must exist and
    // lie below the package's folder.
    if (!d.client_folder.empty()) {
        std::filesystem::create_directories(folder + "/" + d.client_folder);
        db.installer_clients = new INSTALLER_CLIENT*[1];
        db.installer_client_count = 1;
        INSTALLER_CLIENT* c = new INSTALLER_CLIENT;
        c->path.set_native((folder + "/" + d.client_folder).c_str());
        c->filename.set("setup");
        c->destname.set("setup-new");
        c->platform.set("linux");
        c->compress_data = 1;
        db.installer_clients[0] = c;
    }
}

// The ASSERTs here are fatal only to this helper: on failure it returns early and the calling test
// carries on. Empty contents skip fwrite and leave an empty file.
inline void write_entry_file(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (!bytes.empty()) {
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    }
    ASSERT_EQ(std::fclose(f), 0);
}

// folder/installer.pkg holding "database.bin" and the packed payload.
inline void write_package(const std::string& folder, const PACKAGE_DESCRIPTION& d,
                          const std::string& package_name = "installer.pkg") {
    // Builds the database in its own scope so it is destroyed once database.bin is closed.
    std::filesystem::create_directories(folder);
    FOLDER where(folder.c_str());
    {
        DATABASE db;
        fill_database(db, d, folder);
        DATA_FILE* file = data_file_open(&where, "database.bin", DATA_FILE_WRITE, DATA_FILE_ORDER_BYTE, false);
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(db.put_to_data_device(*file));
        ASSERT_TRUE(data_file_close(&file));
    }
    // Each call starts without a package left by an earlier call with the same name.
    std::filesystem::remove(folder + "/" + package_name);
    PACKAGE package(&where, package_name.c_str(), true, 4096, true, false);
    ASSERT_NE(package.file, nullptr);
    // The database is packed first under its own name, and the loose copy is then removed so only
    // the package remains.
    ASSERT_TRUE(package.pack(&where, "database.bin", nullptr, false, nullptr, 0));
    std::filesystem::remove(folder + "/database.bin");
    for (const PAYLOAD_FILE& f : d.files) {
        // Files marked unpacked stay named in the database but get no entry.
        if (!f.packed || f.packed_name.empty()) continue;
        // Every payload goes through the same temporary name and is packed under its packed_name,
        // so the file on disk is removed after each pack.
        write_entry_file(folder + "/payload.tmp", f.contents);
        ASSERT_TRUE(package.pack(&where, "payload.tmp", f.packed_name.c_str(), true, nullptr, 0));
        std::filesystem::remove(folder + "/payload.tmp");
    }
}

// Returns size copies of fill, with the byte at changed_at raised by one. For example,
// bytes_of(3000, 'x', 2999) ends in 'y'. The default npos is never below size, so nothing changes.
inline std::string bytes_of(size_t size, char fill, size_t changed_at = std::string::npos) {
    std::string s(size, fill);
    if (changed_at < size) s[changed_at] = static_cast<char>(fill + 1);
    return s;
}

// The older and the newer package of the main case. The newer one changes
// one file in its first byte only, one past a block boundary and one in its
// length, removes one, adds one with quotes and angle brackets in its name,
// and changes the overwrite rule of another.
inline void main_case(PACKAGE_DESCRIPTION* older, PACKAGE_DESCRIPTION* newer) {
    // gone.txt lies under "old--docs", whose double hyphen must be escaped once the deleted entry
    // is written inside an XML comment.
    older->files = {
        {"same.txt", "bin", "p1", "unchanged", 0, "", true},
        {"first_byte.bin", "bin", "p2", "Abcdef", 0, "", true},
        {"gone.txt", "old--docs", "p3", "bye", 0, "", true},
        {"rule.txt", "bin", "p4", "rules", 0, "", true},
        {"big.bin", "data", "p5", bytes_of(3000, 'x'), 0, "", true},
        {"blocks.bin", "data", "p6", bytes_of(2048, 'y'), 0, "", true},
        {"longer.bin", "data", "p7", bytes_of(1024, 'z'), 0, "", true},
        {"win.dll", "bin", "p8", "dll", 0, "windows", true},
    };
    // Every packed name differs from the older one, yet same.txt, blocks.bin and win.dll are
    // absent from the report. Unchanged files are therefore found by content and record, not by
    // entry name.
    newer->files = {
        {"same.txt", "bin", "n1", "unchanged", 0, "", true},
        {"first_byte.bin", "bin", "n2", "Bbcdef", 0, "", true},
        {"rule.txt", "bin", "n4", "rules", 2, "", true},
        {"big.bin", "data", "n5", bytes_of(3000, 'x', 2999), 0, "", true},
        {"blocks.bin", "data", "n6", bytes_of(2048, 'y'), 0, "", true},
        {"longer.bin", "data", "n7", bytes_of(1025, 'z'), 0, "", true},
        {"win.dll", "bin", "n8", "dll", 0, "windows", true},
        {"say \"hi\" <now> & go.txt", "bin", "n9", "new", 0, "", true},
    };
    // The skin path differs between the packages; check_main_case_xml expects the blue one.
    newer->skin_path = "$APP/skins/green";
    // Only the newer package has a client, which check_main_case_xml expects as INSTALLER_CLIENT.
    newer->client_folder = "clients";
}

// What the console shows for the main case.
inline std::string main_case_report(const std::string& first, const std::string& second) {
    // The changes in the report keep the first package's file order, then the added files in the
    // second's order. first and second are inserted verbatim.
    return "Creating File Differences\n-------------------------\n\n"
           "First database (" + first + ") was loaded ok...\n"
           "Second database (" + second + ") was loaded ok...\n"
           "Installation (0)\n"
           "\tShortcuts are ignored by patching system\n"
           "\t\tFile changed - bin/first_byte.bin\n"
           "\t\tFile deleted - old--docs/gone.txt\n"
           "\t\tFile deleted - bin/rule.txt\n"
           "\t\tFile changed - data/big.bin\n"
           "\t\tFile changed - data/longer.bin\n"
           "\t\tFile added - bin/rule.txt\n"
           "\t\tFile added - bin/say \"hi\" <now> & go.txt\n"
           "Installation (1)\n"
           "\tShortcuts are ignored by patching system\n"
           "Installation (2)\n"
           "\tShortcuts are ignored by patching system\n"
           "\nDone\n-------------------------\n";
}

// --- patch.xml read back ---

struct NODE {
    // An element's name, or "#comment" with the comment's text in text.
    std::string name;
    // Attribute names map to their values; expat has already undone the escaping.
    std::map<std::string, std::string> attributes;
    std::string text;
    // Nesting level, with the root element at 0.
    INT_S32 depth = 0;
};

// depth is the running nesting level during parsing. error stays empty unless expat fails.
struct PARSED {
    std::vector<NODE> nodes;
    INT_S32 depth = 0;
    std::string error;

    // The nodes inside the n-th element of that name (children only).
    std::vector<NODE> children(const std::string& element, INT_S32 n = 0) const {
        std::vector<NODE> out;
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (nodes[i].name != element || n-- != 0) continue;
            for (size_t k = i + 1; k < nodes.size() && nodes[k].depth > nodes[i].depth; ++k)
                if (nodes[k].depth == nodes[i].depth + 1) out.push_back(nodes[k]);
            break;
        }
        return out;
    }
    // The first node of that name in document order, or null. The pointer stays valid while nodes
    // is unchanged.
    const NODE* first(const std::string& element) const {
        for (const NODE& n : nodes)
            if (n.name == element) return &n;
        return nullptr;
    }
};

inline void XMLCALL on_start(void* user, const XML_Char* name, const XML_Char** attributes) {
    PARSED* p = static_cast<PARSED*>(user);
    NODE n;
    n.name = name;
    // The depth is taken before the increment, so the root gets 0 and its children 1.
    n.depth = p->depth++;
    // expat passes attributes as a null-terminated array of name/value pairs.
    for (INT_S32 i = 0; attributes[i]; i += 2) n.attributes[attributes[i]] = attributes[i + 1];
    p->nodes.push_back(n);
}

inline void XMLCALL on_end(void* user, const XML_Char*) { static_cast<PARSED*>(user)->depth--; }

inline void XMLCALL on_comment(void* user, const XML_Char* text) {
    PARSED* p = static_cast<PARSED*>(user);
    NODE n;
    n.name = "#comment";
    n.text = text;
    // A comment takes the current depth, the same as its enclosing element's children, so
    // children() returns comments too.
    n.depth = p->depth;
    p->nodes.push_back(n);
}

inline PARSED parse_xml(const std::string& bytes) {
    PARSED out;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &out);
    XML_SetElementHandler(parser, on_start, on_end);
    XML_SetCommentHandler(parser, on_comment);
    // The whole input is parsed as a single final chunk. On error, the nodes read so far remain in
    // out and error names the expat message and line.
    if (XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), 1) == XML_STATUS_ERROR)
        out.error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                    std::to_string(XML_GetCurrentLineNumber(parser));
    XML_ParserFree(parser);
    return out;
}

// The names of the FILE elements among the nodes, in order.
inline std::vector<std::string> file_names(const std::vector<NODE>& nodes) {
    std::vector<std::string> names;
    for (const NODE& n : nodes)
        if (n.name == "FILE") names.push_back(n.attributes.at("src_name"));
    return names;
}

// Splits on LF only, so CR stays at line ends. A trailing LF adds no empty line. For example,
// "a\n\nb" gives "a", "", "b".
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The checks shared by the in-process and the process tests for the main
// case: every element and value, and the raw line ends.
inline void check_main_case_xml(const std::string& raw) {
    // Every line ends in CR LF, and no LF stands alone.
    ASSERT_FALSE(raw.empty());
    // Fails at the first LF not preceded by CR, naming its byte offset.
    for (size_t i = 0; i < raw.size(); ++i)
        if (raw[i] == '\n') {
            ASSERT_TRUE(i > 0 && raw[i - 1] == '\r') << "bare LF at byte " << i;
        }
    std::string first_line = raw.substr(0, raw.find("\r\n"));
    // Compared verbatim, including the double space before default_language_name.
    EXPECT_EQ(first_line,
              "<INSTALLER show_frame_rate=\"yes\" show_filenames=\"no\" show_filepaths=\"yes\" "
              "file_cache_sz=\"65536\"  default_language_name=\"English\">");
    EXPECT_NE(raw.find("\r\n\t<WINDOW width=\"640\" height=\"480\" fullscreen=\"no\" show_bg_title=\"yes\"/>\r\n"),
              std::string::npos);
    // The deleted file is written inside a comment opened by "Deleted files not supported", on its
    // own CR LF lines.
    EXPECT_NE(raw.find("\r\n\t\t<!-- Deleted files not supported\r\n\t\t<FILE platform=\"\" src_name=\"gone.txt\""),
              std::string::npos);
    EXPECT_NE(raw.find("overwrite=\"always\"/>\r\n\t\t-->\r\n"), std::string::npos);
    // The size test keeps compare from starting before the beginning of a short output.
    EXPECT_TRUE(raw.size() >= 14 && raw.compare(raw.size() - 14, 14, "</INSTALLER>\r\n") == 0);

    PARSED xml = parse_xml(raw);
    ASSERT_EQ(xml.error, "");
    const NODE* root = xml.first("INSTALLER");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->depth, 0);
    EXPECT_EQ(root->attributes.at("file_cache_sz"), "65536");

    std::vector<NODE> top = xml.children("INSTALLER");
    std::vector<std::string> names;
    for (const NODE& n : top) names.push_back(n.name);
    std::vector<std::string> expected_names = {
        "APPLICATION", "WINDOW", "DIALOG",          "EXIT",         "ERROR",        "FILE_SELECT",
        "ABOUT",       "BACKGROUND", "SKIN",        "LOG",          "PATCH",        "CHECK_DESKTOP_SIZE",
        "INSTALLER_CLIENT", "INSTALLATION", "INSTALLATION", "INSTALLATION", "LANGUAGE", "LANGUAGE"};
    EXPECT_EQ(names, expected_names);
    // Stops the test before top[0] to top[17] are indexed if the count differs.
    ASSERT_EQ(top.size(), expected_names.size());

    typedef std::map<std::string, std::string> ATTRS;
    EXPECT_EQ(top[0].attributes, (ATTRS{{"version", "1.0 \"beta\""}, {"build_number", "345"},
                                        {"app_string", "Demo <App>"}}));
    EXPECT_EQ(top[2].attributes, (ATTRS{{"x", "-1"}, {"y", "12"}, {"width", "400"}, {"height", "300"},
                                        {"button_gap", "6"}, {"can_drag", "yes"}}));
    EXPECT_EQ(top[3].attributes,
              (ATTRS{{"x", "1"}, {"y", "2"}, {"width", "250"}, {"height", "120"}, {"can_drag", "no"}}));
    EXPECT_EQ(top[4].attributes,
              (ATTRS{{"x", "3"}, {"y", "4"}, {"width", "410"}, {"height", "310"}, {"can_drag", "yes"}}));
    EXPECT_EQ(top[5].attributes, (ATTRS{{"x", "5"}, {"y", "6"}, {"width", "500"}, {"height", "400"},
                                        {"new_folder_too", "yes"}, {"can_drag", "no"}}));
    EXPECT_EQ(top[6].attributes,
              (ATTRS{{"x", "7"}, {"y", "8"}, {"width", "300"}, {"height", "200"}, {"can_drag", "yes"}}));
    EXPECT_EQ(top[7].attributes, (ATTRS{{"path", "$APP/bg"}, {"filename", "back.png"}, {"speed", "40"},
                                        {"width", "640"}, {"height", "480"}, {"start_offset_ms", "-250"}}));
    EXPECT_EQ(top[8].attributes.at("path"), "$APP/skins/blue");
    // LOG takes the log paths with "/patch" appended, and PATCH takes the plain log paths plus
    // do_check.
    EXPECT_EQ(top[9].attributes, (ATTRS{{"dest_path_from_inst_loc", "$INSTALL/logs/patch"},
                                        {"system_dest_path_from_inst_loc", "$SYSAPP/logs/patch"}}));
    EXPECT_EQ(top[10].attributes, (ATTRS{{"dest_path_from_inst_loc", "$INSTALL/logs"},
                                         {"system_dest_path_from_inst_loc", "$SYSAPP/logs"}, {"do_check", "yes"}}));
    EXPECT_EQ(top[11].attributes, (ATTRS{{"width", "1024"}, {"height", "768"}}));
    // The absolute client path is written relative to the package as "$HERE/clients/".
    EXPECT_EQ(top[12].attributes, (ATTRS{{"path", "$HERE/clients/"}, {"filename", "setup"},
                                         {"destname", "setup-new"}, {"platform", "linux"},
                                         {"compress_data", "yes"}}));
    EXPECT_EQ(top[13].attributes,
              (ATTRS{{"name", "Main"}, {"allow_system_paths", "yes"}, {"default_path", "$SYSAPP/Demo"}}));
    EXPECT_EQ(top[14].attributes.at("name"), "Type 1");
    EXPECT_EQ(top[14].attributes.at("allow_system_paths"), "no");

    // Installation 0: the changed files in the first package's order, then
    // the added ones in the second's; deleted files only inside comments.
    std::vector<NODE> main = xml.children("INSTALLATION", 0);
    EXPECT_EQ(file_names(main), (std::vector<std::string>{"first_byte.bin", "big.bin", "longer.bin", "rule.txt",
                                                          "say \"hi\" <now> & go.txt"}));
    // Every FILE element in installation 0 has overwrite "always", stamp "yes", switch_user "no"
    // and an empty platform.
    for (const NODE& n : main) {
        if (n.name != "FILE") continue;
        EXPECT_EQ(n.attributes.at("overwrite"), "always");
        EXPECT_EQ(n.attributes.at("stamp"), "yes");
        EXPECT_EQ(n.attributes.at("switch_user"), "no");
        EXPECT_EQ(n.attributes.at("platform"), "");
    }
    EXPECT_EQ(main[0].attributes, (ATTRS{{"platform", ""}, {"src_name", "first_byte.bin"},
                                         {"dest_name", "first_byte.bin"}, {"src_path_from_xml", "bin"},
                                         {"dest_path_from_inst_loc", "$INSTALL/bin"},
                                         {"system_dest_path_from_inst_loc", "$SYSAPP/bin"}, {"stamp", "yes"},
                                         {"switch_user", "no"}, {"overwrite", "always"}}));
    std::vector<std::string> comments;
    for (const NODE& n : main)
        if (n.name == "#comment") comments.push_back(n.text);
    // One comment for gone.txt and one for rule.txt's old record.
    ASSERT_EQ(comments.size(), 2u);
    EXPECT_NE(comments[0].find("Deleted files not supported"), std::string::npos);
    // "--" may not stand in a comment; the value keeps its meaning once the
    // line is taken out of the comment.
    EXPECT_NE(comments[0].find("src_path_from_xml=\"old-&#x2D;docs\""), std::string::npos);
    EXPECT_NE(comments[1].find("src_name=\"rule.txt\""), std::string::npos);
    // The other installations have no files, and shortcuts are dropped, so they have no children.
    EXPECT_TRUE(xml.children("INSTALLATION", 1).empty());
    EXPECT_TRUE(xml.children("INSTALLATION", 2).empty());

    // Languages: 61 texts, then one INSTALLATION per installation, then the
    // three text entries.
    for (INT_S32 l = 0; l < 2; ++l) {
        SCOPED_TRACE("language " + std::to_string(l));
        EXPECT_EQ(top[16 + l].attributes.at("name"), l == 0 ? "English" : "Deutsch");
        std::vector<NODE> inner = xml.children("LANGUAGE", l);
        ASSERT_EQ(inner.size(), 61u + 3u + 3u);
        EXPECT_EQ(inner[0].name, "LANGUAGE_TITLE");
        EXPECT_EQ(inner[0].attributes.at("string"), "L" + std::to_string(l) + " S1");
        EXPECT_EQ(inner[43].name, "INITIALIZING_STRING");
        EXPECT_EQ(inner[60].name, "PATCH_MSG");
        EXPECT_EQ(inner[60].attributes.at("string"), "L" + std::to_string(l) + " S61");
        for (INT_S32 i = 0; i < 3; ++i) {
            EXPECT_EQ(inner[61 + i].name, "INSTALLATION");
            EXPECT_EQ(inner[61 + i].attributes.at("name"), i == 0 ? "Main" : "Type " + std::to_string(i));
            EXPECT_EQ(inner[61 + i].attributes.at("string"),
                      "Shown " + std::to_string(l) + "." + std::to_string(i));
        }
        EXPECT_EQ(inner[64].attributes, (ATTRS{{"path", "$APP/text"}, {"filename", "licence-" + std::to_string(l)}}));
        EXPECT_EQ(inner[65].attributes, (ATTRS{{"path", "$APP/text"}, {"filename", "readme.txt"},
                                               {"lines", std::to_string(10 + l)}}));
        EXPECT_EQ(inner[66].name, "RELEASE_NOTES");
        EXPECT_EQ(inner[66].attributes.at("lines"), std::to_string(20 + l));
    }
    // The two-line text keeps its line break and its special characters.
    std::vector<NODE> english = xml.children("LANGUAGE", 0);
    EXPECT_EQ(english[3].name, "QUIT_MSG");
    // The parsed value comes back with a real line break and the special characters unescaped.
    EXPECT_EQ(english[3].attributes.at("string"), "Really quit?\nSay \"yes\" <or> no & \xE2\x82\xAC");
    // The raw form shows the escaping itself: the line break as &#xA; and the euro sign as a
    // character reference.
    EXPECT_NE(raw.find("<QUIT_MSG string=\"Really quit?&#xA;Say &quot;yes&quot; &lt;or&gt; no &amp; &#x20AC;\"/>"),
              std::string::npos);
}

} // namespace patch_fixture

#endif
