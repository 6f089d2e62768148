/*
 * Tests next_page and previous_page, which take the current page from db.settings.page and return
 * the neighbouring page. The result depends on language_count, installation_count,
 * skip_to_initialising, settings.language and which text entries the package holds. FLOW sets the
 * counts without building records and can give the database a package of one-byte entries such as
 * "licence-1". Its next and previous helpers store the page and then call the function under test.
 * Entries ending in a language index only count when that language is chosen.
 */
#include "engine/page_flow.h"

#include "engine/database.h"
#include "foundation/package.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A database with the given counts and a package holding the named entries.
struct FLOW {
    TEMP_HOME home;
    TEMP_DIR dir;
    DATABASE db;

    // With no entries no package is made, so no text page (licence, release notes, readme) is ever
    // offered.
    FLOW(INT_S16 languages, INT_S16 installations, std::vector<std::string> entries) {
        FOLDER folder(dir.path().c_str());
        db.language_count = languages;
        db.installation_count = installations;
        if (entries.empty()) return;
        db.package = new PACKAGE(&folder, "installer.pkg", true, 512, true, false);
        for (const std::string& e : entries) {
            // Each entry is a one-byte file packed under its own name; only the name matters to
            // the flow.
            write_file_bytes(dir.file(e), {'x'});
            db.package->pack(&folder, e.c_str(), nullptr, false, nullptr, 0);
        }
    }
    // Members are destroyed after this body, so db is torn down with zero counts and never looks
    // for the records that were never allocated.
    ~FLOW() {
        // The counts were set without records.
        db.language_count = db.installation_count = 0;
    }
    // The flow functions read the page from settings, so it is set before each call.
    INT_S32 next(INT_S32 page) {
        db.settings.page = page;
        return next_page(&db);
    }
    INT_S32 previous(INT_S32 page) {
        db.settings.page = page;
        return previous_page(&db);
    }
};

} // namespace

TEST(PageFlow, OneLanguageNoTextsOneType) {
    FLOW f(1, 1, {});
    EXPECT_EQ(f.next(PAGE_FIRST), PAGE_SELECT_OPTIONS);
    EXPECT_EQ(f.previous(PAGE_SELECT_OPTIONS), PAGE_FIRST);
    EXPECT_EQ(f.next(PAGE_INSTALLING), PAGE_COMPLETE);
    EXPECT_EQ(f.previous(PAGE_COMPLETE), PAGE_INSTALLING);
    // Raw page numbers with one language, one type and no texts. For example, pages 3 to 6 all
    // step forward to 7 and back to 2. Both 11 and -1 lie outside the table and map to 2 in either
    // direction.
    struct CASE {
        INT_S32 page, next, previous;
    } cases[] = {
        {0, 1, 0}, {1, 10, 1}, {3, 7, 2}, {4, 7, 2}, {5, 7, 2}, {6, 7, 2},
        {8, 10, 7}, {9, 10, 8}, {11, 2, 2}, {-1, 2, 2},
    };
    for (const CASE& c : cases) {
        EXPECT_EQ(f.next(c.page), c.next) << c.page;
        EXPECT_EQ(f.previous(c.page), c.previous) << c.page;
    }
}

TEST(PageFlow, TwoLanguagesAndSkipToInitialising) {
    FLOW f(2, 2, {});
    // With the flag set, leaving the language page jumps straight to PAGE_INITIALIZING.
    f.db.skip_to_initialising = 1;
    EXPECT_EQ(f.next(PAGE_FIRST), PAGE_SELECT_LANGUAGE);
    EXPECT_EQ(f.next(PAGE_SELECT_LANGUAGE), PAGE_INITIALIZING);
    f.db.skip_to_initialising = 0;
    EXPECT_EQ(f.next(PAGE_SELECT_LANGUAGE), PAGE_INSTALL_TYPE);
    EXPECT_EQ(f.previous(PAGE_SELECT_OPTIONS), PAGE_INSTALL_TYPE);
    EXPECT_EQ(f.previous(PAGE_INSTALL_TYPE), PAGE_SELECT_LANGUAGE);
    // With no licence entry in the package, going back from the licence page reaches language
    // selection.
    EXPECT_EQ(f.previous(PAGE_LICENCE), PAGE_SELECT_LANGUAGE);
}

TEST(PageFlow, TextPagesFollowTheChosenLanguage) {
    // Only language 1 has a licence; only language 0 has release notes and a readme.
    FLOW f(2, 2, {"licence-1", "release_notes-0", "readme-0"});
    f.db.settings.language = 0;
    EXPECT_EQ(f.next(PAGE_SELECT_LANGUAGE), PAGE_RELEASE_NOTES);
    EXPECT_EQ(f.previous(PAGE_RELEASE_NOTES), PAGE_SELECT_LANGUAGE);
    EXPECT_EQ(f.previous(PAGE_INSTALL_TYPE), PAGE_RELEASE_NOTES);
    EXPECT_EQ(f.next(PAGE_INSTALLING), PAGE_README);
    EXPECT_EQ(f.next(PAGE_README), PAGE_COMPLETE);
    EXPECT_EQ(f.previous(PAGE_COMPLETE), PAGE_README);
    f.db.settings.language = 1;
    EXPECT_EQ(f.next(PAGE_SELECT_LANGUAGE), PAGE_LICENCE);
    EXPECT_EQ(f.next(PAGE_LICENCE), PAGE_INSTALL_TYPE);
    EXPECT_EQ(f.previous(PAGE_INSTALL_TYPE), PAGE_LICENCE);
    EXPECT_EQ(f.previous(PAGE_RELEASE_NOTES), PAGE_LICENCE);
    EXPECT_EQ(f.next(PAGE_INSTALLING), PAGE_COMPLETE);
    // With one type and one language, going back skips both the install-type page and the language
    // page.
    f.db.installation_count = 1;
    f.db.language_count = 1;
    EXPECT_EQ(f.previous(PAGE_SELECT_OPTIONS), PAGE_LICENCE);
    EXPECT_EQ(f.previous(PAGE_LICENCE), PAGE_FIRST);
}

TEST(PageFlow, SpareHook) {
    // With a null database the results depend only on the second argument: 5 for 1 and 0 for 2.
    EXPECT_EQ(install_spare_hook(nullptr, 1), 5);
    EXPECT_EQ(install_spare_hook(nullptr, 2), 0);
}
