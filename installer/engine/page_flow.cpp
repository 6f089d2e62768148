/*
 * Computes where the wizard's forward and back steps lead from the current page in the database's
 * settings. Both functions only read the database: the language and installation counts,
 * skip_to_initialising and, through has_entry, whether the open package holds a language-specific
 * entry. The caller stores the page they return. A page appears only when it has something to
 * show, and both directions apply the same tests when they skip a page.
 */
#include "engine/page_flow.h"

#include "engine/database.h"
#include "foundation/package.h"

#include <cstdio>

namespace {

// Whether the open package holds "<prefix>-<language>".
bool has_entry(DATABASE* db, const char* prefix) {
    // Without an open package no entry can exist, so every optional page is skipped. For prefix
    // "licence" and language 3, the name looked up is "licence-3".
    if (!db->package) return false;
    char name[256];
    snprintf(name, sizeof name, "%s-%d", prefix, static_cast<int>(db->settings.language));
    PACKAGE_ENTRY entry;
    return db->package->find_entry(name, &entry);
}

// With two or more installations the user picks a type. With one installation the wizard goes
// straight to the options.
INT_S32 type_page(DATABASE* db) { return db->installation_count >= 2 ? PAGE_INSTALL_TYPE : PAGE_SELECT_OPTIONS; }

INT_S32 language_page(DATABASE* db) { return db->language_count >= 2 ? PAGE_SELECT_LANGUAGE : PAGE_FIRST; }

} // namespace

INT_S32 next_page(DATABASE* db) {
    switch (db->settings.page) {
    case PAGE_INITIALIZING:
        return PAGE_ERROR_LOG;
    case PAGE_ERROR_LOG:
        return PAGE_COMPLETE;
    case PAGE_FIRST:
    case PAGE_SELECT_LANGUAGE: {
        bool licence = has_entry(db, "licence");
        bool notes = has_entry(db, "release_notes");
        // Both entries are looked up before this test but used only after it. From PAGE_FIRST with
        // several languages, the language page always comes next, even when skip_to_initialising
        // is set.
        if (db->settings.page == PAGE_FIRST && db->language_count > 1) return PAGE_SELECT_LANGUAGE;
        if (db->skip_to_initialising) return PAGE_INITIALIZING;
        if (licence) return PAGE_LICENCE;
        if (notes) return PAGE_RELEASE_NOTES;
        return type_page(db);
    }
    case PAGE_LICENCE:
        return has_entry(db, "release_notes") ? PAGE_RELEASE_NOTES : type_page(db);
    case PAGE_RELEASE_NOTES:
        return type_page(db);
    case PAGE_INSTALL_TYPE:
        return PAGE_SELECT_OPTIONS;
    case PAGE_SELECT_OPTIONS:
        return PAGE_INSTALLING;
    case PAGE_INSTALLING:
        return has_entry(db, "readme") ? PAGE_README : PAGE_COMPLETE;
    case PAGE_README:
    case PAGE_COMPLETE:
        return PAGE_COMPLETE;
    default:
        return PAGE_FIRST;
    }
}

INT_S32 previous_page(DATABASE* db) {
    switch (db->settings.page) {
    // The initializing and error-log pages have no way back: previous_page returns the page
    // itself.
    case PAGE_INITIALIZING:
        return PAGE_INITIALIZING;
    case PAGE_ERROR_LOG:
        return PAGE_ERROR_LOG;
    case PAGE_FIRST:
    case PAGE_SELECT_LANGUAGE:
        return PAGE_FIRST;
    case PAGE_LICENCE:
        return language_page(db);
    case PAGE_RELEASE_NOTES:
        return has_entry(db, "licence") ? PAGE_LICENCE : language_page(db);
    case PAGE_INSTALL_TYPE:
        if (has_entry(db, "release_notes")) return PAGE_RELEASE_NOTES;
        return has_entry(db, "licence") ? PAGE_LICENCE : language_page(db);
    case PAGE_SELECT_OPTIONS: {
        bool licence = has_entry(db, "licence");
        bool notes = has_entry(db, "release_notes");
        // This matches type_page: more than one installation means the type page came before the
        // options.
        if (db->installation_count > 1) return PAGE_INSTALL_TYPE;
        if (notes) return PAGE_RELEASE_NOTES;
        if (licence) return PAGE_LICENCE;
        return language_page(db);
    }
    case PAGE_INSTALLING:
        return PAGE_SELECT_OPTIONS;
    case PAGE_README:
        return PAGE_INSTALLING;
    case PAGE_COMPLETE:
        return has_entry(db, "readme") ? PAGE_README : PAGE_INSTALLING;
    default:
        return PAGE_FIRST;
    }
}

INT_S32 install_spare_hook(void*, INT_S32 value) { return value == 1 ? 5 : 0; }
