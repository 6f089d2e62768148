// The file and folder chooser driven as a user drives it: clicks on rows,
// menu items and buttons, typed names, on a temporary tree.
#include "wm_harness.h"

#include "controls/button.h"
#include "controls/dialog.h"
#include "controls/floating_menu.h"
#include "controls/grid.h"
#include "controls/image_widget.h"
#include "controls/menu.h"
#include "controls/script.h"
#include "controls/text_edit.h"
#include "dialogs/file_select.h"
#include "dialogs/text_edit_dialog.h"
#include "graphics/font.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Assigned to dialog_effect_defaults in SetUp and in the fit test, with the value from before put
// back when each test ends, so the effect globals never leak between tests.
const DIALOG_EFFECT NO_EFFECT = {0, 0, 0, 0xC0};

// One call of owner_event. The result comes from the callback's user pointer read as an integer:
// OK gives 1 and Cancel gives 0, as the tests check.
struct REPORT {
    WM_SCREEN_OBJECT* widget;
    PTR_INT_CAST id;
    PTR_INT_CAST result;
};
// Cleared in SetUp. Tests check its size to tell whether OK or Cancel reported, or whether nothing
// did.
std::vector<REPORT> reports;

// The owner callback given to every chooser. It only records the call and returns WM_RESULT_NONE,
// so the chooser stays open after OK and Cancel.
int owner_event(WM_SCREEN_OBJECT* widget, PTR_INT_CAST id, void* user) {
    reports.push_back({widget, id, reinterpret_cast<PTR_INT_CAST>(user)});
    return WM_RESULT_NONE;
}

// True only when stat succeeds and the path is a directory, so a missing path reads as false.
bool is_dir(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Each test gets a fresh temporary home and tree and a 640x480 harness. Members are built in
// declaration order, so home and dir exist before the harness.
class FileSelect : public ::testing::Test {
protected:
    TEMP_HOME home;
    TEMP_DIR dir;
    WM_HARNESS h{640, 480, 1, 5};
    // Set by open(); some tests clear it after closing the chooser so that no later step touches
    // it.
    WM_FILE_SELECT* chooser = nullptr;
    // Captured when the fixture is built, before SetUp overwrites dialog_effect_defaults, so
    // TearDown can restore the earlier value.
    DIALOG_EFFECT saved_effect = dialog_effect_defaults;

    // Real fonts, so that buttons and rows take their true sizes.
    static void SetUpTestSuite() {
        // Set before font_system_start so the start picks it up.
        load_builtin_fonts = 1;
        font_system_start();
    }
    static void TearDownTestSuite() { font_system_stop(); }

    void SetUp() override {
        // Dialog and text-edit globals are reset first so state from an earlier test cannot change
        // this one.
        reset_dialog_globals();
        reset_text_edit_globals();
        keyboard_dialog_switch = 0;
        dialog_effect_defaults = NO_EFFECT;
        reports.clear();
        h.set_background(0xFF000000);
        // beta is made before alpha, so the alphabetical listings the tests expect come from
        // sorting, not creation order. alpha must exist before alpha/inner, since mkdir does not
        // create parents.
        for (const char* d : {"beta", "alpha", "alpha/inner"}) ASSERT_EQ(mkdir(dir.file(d).c_str(), 0755), 0);
        // SETUP.XML differs from setup.xml only in case, so the tests can check that the suffix
        // match is case-sensitive. alpha/other.xml gives the subfolder a file to list.
        for (const char* f : {"setup.xml", "notes.txt", "SETUP.XML", "alpha/other.xml"})
            ASSERT_TRUE(write_file_bytes(dir.file(f), {'<', '>'}));
    }
    void TearDown() override {
        dialog_effect_defaults = saved_effect;
        reset_text_edit_globals();
        reset_dialog_globals();
    }

    // The -1, -1 position centres the chooser, as the first test works out. Id 77 is what reports
    // carry. Three frames let the popup lay out and draw before any clicks.
    void open(INT_U8 mode, const std::string& start, const char* name, const char* extension) {
        chooser = new WM_FILE_SELECT(-1, -1, true, owner_event, 77, "Open", nullptr, nullptr);
        FOLDER folder(start.c_str());
        chooser->start(mode, &folder, name, extension);
        h.wm().screens[0]->add_popup(chooser, false);
        h.frames(3);
    }
    // A row without a name becomes "?", so the mismatch shows in the comparison instead of pushing
    // a null into a string.
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (INT_S16 r = 0; r < chooser->entry_grid->row_count; ++r) {
            const char* n = chooser->row_name(r);
            out.push_back(n ? n : "?");
        }
        return out;
    }
    // Clicks the centre of the widget; integer halving means a 25-wide widget is clicked 12 pixels
    // in.
    void click_on(WM_SCREEN_OBJECT* w) {
        ASSERT_NE(w, nullptr);
        h.click(static_cast<INT_S16>(w->x + w->width / 2), static_cast<INT_S16>(w->y + w->height / 2), 1);
        h.frames(2);
    }
    // Column 1 of the row whose name is given.
    void click_row(const std::string& name) {
        std::vector<std::string> names = rows();
        for (size_t r = 0; r < names.size(); ++r)
            if (names[r] == name) {
                click_on(chooser->entry_grid->get_cell(1, static_cast<INT_S16>(r)));
                return;
            }
        FAIL() << "no row " << name;
    }
    // Rows of the location menu with no button item are skipped, so the result holds only
    // captions.
    std::vector<std::string> menu_items() {
        std::vector<std::string> out;
        WM_FLOATING_MENU* menu = chooser->location_menu->floating_menu;
        for (INT_S16 r = 0; r < menu->row_count; ++r)
            if (WM_BUTTON* item = menu->get_item(r)) out.push_back(item->caption);
        return out;
    }
    // The menu has to be opened and given frames to appear before its item widgets can be clicked.
    void choose_menu_item(INT_S16 row) {
        click_on(chooser->location_menu);
        h.frames(3);
        WM_BUTTON* item = chooser->location_menu->floating_menu->get_item(row);
        ASSERT_NE(item, nullptr);
        click_on(item);
        h.frames(2);
    }
    // Clicking gives the field focus. Each character is typed and followed by its own frame, so
    // every keystroke is handled on its own.
    void type_name(const char* text) {
        click_on(chooser->name_field);
        for (const char* p = text; *p; ++p) {
            char one[2] = {*p, 0};
            h.type(one);
            h.frame();
        }
        h.frames(2);
    }
};

// 500x350 is centred on the 640x480 screen: x = (640 - 500) / 2 = 70 and y = (480 - 350) / 2 = 65.
TEST_F(FileSelect, SizeTitlesAndStartStateByMode) {
    open(FILE_SELECT_EXISTING_FILE, dir.path(), "setup.xml", ".xml");
    EXPECT_EQ(chooser->width, 500);
    EXPECT_EQ(chooser->height, 350);
    EXPECT_EQ(chooser->x, 70);
    EXPECT_EQ(chooser->y, 65);
    EXPECT_TRUE(chooser->kind_mask & WM_KIND_FILE_SELECT);
    // the rows read from the top: header, grid, name field, buttons
    EXPECT_LT(chooser->header_grid->y, chooser->entry_grid->y);
    EXPECT_LT(chooser->entry_grid->y + chooser->entry_grid->height, chooser->name_field->y);
    EXPECT_LT(chooser->name_field->y + chooser->name_field->height, chooser->ok_button->y);
    EXPECT_LT(chooser->new_folder_button->x, chooser->cancel_button->x);
    EXPECT_LT(chooser->cancel_button->x, chooser->ok_button->x);
    EXPECT_STREQ(chooser->ok_button->caption, "Open");
    EXPECT_STREQ(chooser->cancel_button->caption, "Cancel");

    // The same open chooser is restarted in each mode. Folder mode empties the given name, while
    // the other two keep it.
    const struct {
        INT_U8 mode;
        const char* title;
        bool name_enabled, new_folder_enabled;
        const char* name;
    } cases[] = {
        {FILE_SELECT_EXISTING_FILE, "Select a File", false, false, "setup.xml"},
        {FILE_SELECT_NEW_FILE, "Select a New File", true, true, "setup.xml"},
        {FILE_SELECT_FOLDER, "Select a Folder", false, true, ""},
    };
    for (const auto& c : cases) {
        FOLDER folder(dir.path().c_str());
        chooser->start(c.mode, &folder, "setup.xml", ".xml");
        h.frames(2);
        EXPECT_STREQ(chooser->get_title(), c.title);
        EXPECT_EQ(chooser->name_field->enabled != 0, c.name_enabled) << c.title;
        EXPECT_EQ(chooser->new_folder_button->enabled != 0, c.new_folder_enabled) << c.title;
        EXPECT_STREQ(chooser->name_field->text.c_str(), c.name);
        EXPECT_TRUE(chooser->ok_button->enabled) << c.title;
    }

}

// 320x240 is smaller than the 500x350 chooser, so the chooser is cut to the screen size and placed
// at 0, 0. This test has no fixture, so it saves and restores the globals itself.
TEST(FileSelectFit, AChooserLargerThanTheScreenIsCutToItAndMovedToItsCorner) {
    TEMP_HOME home;
    WM_HARNESS small(320, 240);
    reset_dialog_globals();
    DIALOG_EFFECT saved = dialog_effect_defaults;
    dialog_effect_defaults = NO_EFFECT;
    {
        // The inner block ends the chooser's life before the effect defaults are put back.
        WM_FILE_SELECT fitted(-1, -1, true, owner_event, 1, nullptr, nullptr, nullptr);
        EXPECT_EQ(fitted.width, 320);
        EXPECT_EQ(fitted.height, 240);
        EXPECT_EQ(fitted.x, 0);
        EXPECT_EQ(fitted.y, 0);
        // the buttons still lie inside it
        EXPECT_LE(fitted.ok_button->x + fitted.ok_button->width, 320);
        EXPECT_LE(fitted.ok_button->y + fitted.ok_button->height, 240);
    }
    dialog_effect_defaults = saved;
    reset_dialog_globals();
}

TEST_F(FileSelect, BrowsingAndChoosingAnExistingFile) {
    open(FILE_SELECT_EXISTING_FILE, dir.path(), nullptr, ".xml");
    // "..", the folders, then the files with the suffix (case-sensitive), sorted
    EXPECT_EQ(rows(), (std::vector<std::string>{"..", "alpha", "beta", "setup.xml"}));
    // No name is given and none is chosen yet, so OK starts disabled.
    EXPECT_FALSE(chooser->ok_button->enabled);

    // The last path component: "/tmp/abc" gives "abc". It is the first menu item and the menu's
    // caption.
    std::string leaf = dir.path().substr(dir.path().rfind('/') + 1);
    std::vector<std::string> items = menu_items();
    // The first item is the current folder, and the last two are "/" and "My Computer".
    ASSERT_GE(items.size(), 4u);
    EXPECT_EQ(items[0], leaf);
    EXPECT_EQ(items[items.size() - 2], "/");
    EXPECT_EQ(items.back(), "My Computer");
    EXPECT_STREQ(chooser->location_menu->caption, leaf.c_str());

    click_row("setup.xml");
    EXPECT_STREQ(chooser->name_field->text.c_str(), "setup.xml");
    // Index 3 is setup.xml in the listing above, and index 1 is alpha.
    EXPECT_EQ(chooser->entry_grid->rows[3]->selected, 1);
    EXPECT_EQ(chooser->entry_grid->rows[1]->selected, 0);
    EXPECT_TRUE(chooser->ok_button->enabled);
    // the chosen row is drawn in the highlight, the others are not
    h.mouse_move(0, 0);
    h.frames(2);
    const COLOUR band = chooser->entry_grid->cell_style.highlight_colour;
    for (INT_S16 r = 0; r < 4; ++r) {
        const GRID_ROW* row = chooser->entry_grid->rows[r];
        // Bounds are inclusive: x1 = 100 and x2 = 109 make a width of 10.
        const INT_S32 area = (row->screen_x2 - row->screen_x1 + 1) * (row->screen_y2 - row->screen_y1 + 1);
        const INT_S32 lit = h.count(row->screen_x1, row->screen_y1, row->screen_x2, row->screen_y2, band);
        if (r == 3)
            EXPECT_GT(lit, area / 2);
        else
            EXPECT_EQ(lit, 0) << r;
    }

    // opening a folder empties the name in this mode
    click_row("alpha");
    // Entering a folder makes folder.path the joined path.
    EXPECT_STREQ(chooser->folder.path, dir.file("alpha").c_str());
    EXPECT_EQ(rows(), (std::vector<std::string>{"..", "inner", "other.xml"}));
    EXPECT_STREQ(chooser->name_field->text.c_str(), "");
    EXPECT_FALSE(chooser->ok_button->enabled);

    click_row("..");
    EXPECT_STREQ(chooser->folder.path, dir.path().c_str());
    click_row("setup.xml");
    if (const char* png = getenv("VEXO_FILE_SELECT_PNG")) h.save_png(png);
    click_on(chooser->ok_button);
    // Exactly one report, carrying the chooser, its id 77 and result 1.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].widget, chooser);
    EXPECT_EQ(reports[0].id, 77);
    EXPECT_EQ(reports[0].result, 1);
    EXPECT_TRUE(is_open_popup(chooser)); // the owner closes it

    FOLDER out;
    char name[32];
    ASSERT_TRUE(chooser->get_selection(&out, name, sizeof name));
    EXPECT_STREQ(out.path, dir.path().c_str());
    EXPECT_STREQ(name, "setup.xml");
    // a buffer that cannot hold the name gets nothing
    char tiny[4] = "abc";
    EXPECT_FALSE(chooser->get_selection(&out, tiny, sizeof tiny));
    EXPECT_STREQ(tiny, "");

    // The chooser is still open after OK, so Cancel can still report, this time with 0.
    click_on(chooser->cancel_button);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].result, 0);
}

TEST_F(FileSelect, LocationMenuGoesUpAndTheRootLeadsToMyComputer) {
    // alpha/inner has no subfolders and folder mode lists no files, so only ".." remains.
    open(FILE_SELECT_FOLDER, dir.file("alpha/inner"), nullptr, nullptr);
    // folders only in this mode
    EXPECT_EQ(rows(), (std::vector<std::string>{".."}));
    // Item 0 is inner and item 1 is alpha, so item 2 is the tree's folder.
    choose_menu_item(2);
    EXPECT_STREQ(chooser->folder.path, dir.path().c_str());
    EXPECT_EQ(rows(), (std::vector<std::string>{"..", "alpha", "beta"}));

    // At the root the menu holds only "/" and "My Computer".
    FOLDER root("/");
    chooser->start(FILE_SELECT_FOLDER, &root, nullptr, nullptr);
    h.frames(2);
    EXPECT_EQ(menu_items(), (std::vector<std::string>{"/", "My Computer"}));
    // ".." at the root leads to the drive level, where neither OK nor New Folder is enabled.
    click_row("..");
    EXPECT_TRUE(chooser->at_drive_level);
    EXPECT_STREQ(chooser->location_menu->caption, "My Computer");
    EXPECT_FALSE(chooser->new_folder_button->enabled);
    EXPECT_FALSE(chooser->ok_button->enabled);
    if (const char* png = getenv("VEXO_FILE_SELECT_PNG")) h.save_png(std::string(png) + ".places.png");
    std::vector<std::string> places = rows();
    ASSERT_GE(places.size(), 2u);
    EXPECT_EQ(places[0], "/");
    EXPECT_EQ(places[1], "Home");

    // "Home" leads to the TEMP_HOME path and turns both buttons on again.
    click_row("Home");
    EXPECT_FALSE(chooser->at_drive_level);
    EXPECT_EQ(std::string(chooser->folder.path), home.path());
    EXPECT_TRUE(chooser->ok_button->enabled);
    EXPECT_TRUE(chooser->new_folder_button->enabled);

    // the last menu item is "My Computer" from anywhere
    choose_menu_item(static_cast<INT_S16>(menu_items().size() - 1));
    EXPECT_TRUE(chooser->at_drive_level);
    click_row("/");
    EXPECT_STREQ(chooser->folder.path, "/");

    // out starts as the tree path and name as "x". Both are overwritten: the folder becomes "/",
    // and the name is emptied in folder mode.
    FOLDER out(dir.path().c_str());
    char name[8] = "x";
    ASSERT_TRUE(chooser->get_selection(&out, name, sizeof name));
    EXPECT_STREQ(out.path, "/");
    EXPECT_STREQ(name, "");
}

TEST_F(FileSelect, NewFileNameSurvivesNavigationGetsItsSuffixAndBadNamesAreRefused) {
    open(FILE_SELECT_NEW_FILE, dir.path(), nullptr, ".xml");
    EXPECT_FALSE(chooser->ok_button->enabled);
    type_name("setup");
    EXPECT_STREQ(chooser->name_field->text.c_str(), "setup");
    EXPECT_TRUE(chooser->ok_button->enabled);
    // In new-file mode a typed name survives entering a folder, unlike the chosen name in
    // existing-file mode.
    click_row("beta");
    EXPECT_STREQ(chooser->name_field->text.c_str(), "setup");

    FOLDER out;
    std::string name;
    // The std::string overload of get_selection, which needs no buffer size.
    ASSERT_TRUE(chooser->get_selection(&out, &name));
    EXPECT_STREQ(out.path, dir.file("beta").c_str());
    EXPECT_EQ(name, "setup.xml");
    const struct {
        const char* typed;
        const char* chosen;
    } suffix_cases[] = {{"setup.xml", "setup.xml"}, {"SETUP.XML", "SETUP.XML.xml"}};
    for (const auto& c : suffix_cases) {
        chooser->name_field->set_text(c.typed);
        ASSERT_TRUE(chooser->get_selection(&out, &name));
        EXPECT_EQ(name, c.chosen);
    }

    // names that are not one entry of the shown folder are refused at accept,
    // typed or set
    chooser->name_field->set_text(nullptr);
    type_name("../up");
    EXPECT_STREQ(chooser->name_field->text.c_str(), "../up");
    // OK stays enabled for a walking name; the refusal comes only when OK is pressed.
    EXPECT_TRUE(chooser->ok_button->enabled);
    click_on(chooser->ok_button);
    EXPECT_TRUE(reports.empty());
    EXPECT_STREQ(chooser->message_label->text.value.text, FILE_SELECT_BAD_NAME_TEXT);
    // After set_text, apply_accept_rule is called and a frame is drawn before OK is clicked. A
    // refused name also makes get_selection fail and empty the output name.
    for (const char* bad : {"..", ".", "a/b", "..\\x"}) {
        chooser->name_field->set_text(bad);
        chooser->apply_accept_rule();
        h.frame();
        click_on(chooser->ok_button);
        EXPECT_TRUE(reports.empty()) << bad;
        EXPECT_STREQ(chooser->message_label->text.value.text, FILE_SELECT_BAD_NAME_TEXT) << bad;
        EXPECT_FALSE(chooser->get_selection(&out, &name)) << bad;
        EXPECT_EQ(name, "");
    }
    // the refusal stays until the chooser moves
    click_row("..");
    // Moving to another folder puts back the prompt in place of the refusal text.
    EXPECT_STREQ(chooser->message_label->text.value.text, "Select a new or existing file.");
}

TEST_F(FileSelect, NewFolderCreatesOrEntersAndRefusesNamesThatWalk) {
    // finish_new_folder is called directly here, without the name dialog; the dialog path is
    // covered by the next test.
    open(FILE_SELECT_FOLDER, dir.path(), nullptr, nullptr);
    const struct {
        const char* name;
        bool accepted;
        const char* lands_in; // relative to the tree; null = stays
        bool refused;
    } cases[] = {
        {"fresh", true, "fresh", false},
        {"alpha", true, "alpha", false},    // an existing one is entered
        {"gamma", false, nullptr, false},   // cancelled
        {"", true, nullptr, false},
        {"..", true, nullptr, true},
        {".", true, nullptr, true},
        {"../escape", true, nullptr, true},
        {"a\\b", true, nullptr, true},
    };
    for (const auto& c : cases) {
        // Each case restarts at the tree root, so a case that entered a folder does not move the
        // next one.
        FOLDER start(dir.path().c_str());
        chooser->start(FILE_SELECT_FOLDER, &start, nullptr, nullptr);
        h.frames(2);
        chooser->finish_new_folder(c.name, c.accepted);
        h.frames(2);
        std::string expected = c.lands_in ? dir.file(c.lands_in) : dir.path();
        EXPECT_EQ(std::string(chooser->folder.path), expected) << c.name;
        EXPECT_EQ(std::string(chooser->message_label->text.value.text) == FILE_SELECT_BAD_NAME_TEXT, c.refused)
            << c.name;
    }
    // fresh was made, gamma was cancelled, and nothing appeared beside the tree.
    EXPECT_TRUE(is_dir(dir.file("fresh")));
    EXPECT_FALSE(is_dir(dir.file("gamma")));
    EXPECT_FALSE(is_dir(dir.path() + "/../escape"));
    // Six entries means the empty, ".", ".." and walking cases made no folder in the tree.
    EXPECT_EQ(names_in(dir.path()).size(), 6u); // alpha, beta, fresh and the three files
}

TEST_F(FileSelect, NewFolderThroughItsDialog) {
    open(FILE_SELECT_FOLDER, dir.path(), nullptr, nullptr);
    // Returns null once the name dialog has closed.
    auto name_dialog = [] { return static_cast<WM_TEXT_EDIT_DIALOG*>(find_popup(WM_KIND_TEXT_EDIT_DIALOG)); };
    // Opens the New Folder dialog and types into its field one character at a time. It gives null
    // if no dialog appeared.
    auto ask = [&](const char* typed) -> WM_TEXT_EDIT_DIALOG* {
        click_on(chooser->new_folder_button);
        h.frames(3);
        WM_TEXT_EDIT_DIALOG* d = name_dialog();
        if (!d) return nullptr;
        click_on(d->edit_field);
        for (const char* p = typed; *p; ++p) {
            char one[2] = {*p, 0};
            h.type(one);
            h.frame();
        }
        return d;
    };

    // The slash is filtered out as it is typed, so "fresh/x" becomes "freshx".
    WM_TEXT_EDIT_DIALOG* d = ask("fresh/x");
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->get_title(), "New Folder");
    EXPECT_STREQ(d->message_label->text.value.text, "Enter new folder name");
    EXPECT_STREQ(d->ok_button->caption, "Open");
    // only characters of file names are taken
    EXPECT_STREQ(d->edit_field->text.c_str(), "freshx");
    click_on(d->ok_button);
    h.frames(3);
    EXPECT_EQ(name_dialog(), nullptr);
    EXPECT_TRUE(is_dir(dir.file("freshx")));
    EXPECT_STREQ(chooser->folder.path, dir.file("freshx").c_str());
    // The new folder is entered, and it is empty, so only ".." is listed.
    EXPECT_EQ(rows(), (std::vector<std::string>{".."}));
    // Making and entering a folder sends no report to the owner.
    EXPECT_TRUE(reports.empty());

    // cancelled: nothing made
    d = ask("later");
    ASSERT_NE(d, nullptr);
    click_on(d->cancel_button);
    h.frames(3);
    EXPECT_EQ(name_dialog(), nullptr);
    EXPECT_FALSE(is_dir(dir.file("freshx/later")));

    // ".." passes the character filter but is no name: refused, nothing walked
    d = ask("..");
    ASSERT_NE(d, nullptr);
    h.key(13); // Return accepts
    h.frames(3);
    EXPECT_EQ(name_dialog(), nullptr);
    EXPECT_STREQ(chooser->folder.path, dir.file("freshx").c_str());
    EXPECT_STREQ(chooser->message_label->text.value.text, FILE_SELECT_BAD_NAME_TEXT);

    // closed by its owner while the name dialog is open
    d = ask("gone");
    ASSERT_NE(d, nullptr);
    // The chooser is closed while its name dialog is still open, and the test drops its pointer
    // afterwards.
    chooser->skip_effect = 1;
    chooser->close(true);
    h.frames(3);
    EXPECT_FALSE(is_open_popup(chooser));
    chooser = nullptr;
    // Accepting the orphaned name dialog closes it but creates nothing.
    click_on(d->ok_button);
    h.frames(3);
    EXPECT_EQ(name_dialog(), nullptr);
    EXPECT_FALSE(is_dir(dir.file("freshx/gone")));
}

TEST_F(FileSelect, FolderSelectionEntersOnlyAnExistingNamedSubFolder) {
    open(FILE_SELECT_FOLDER, dir.path(), nullptr, nullptr);
    const struct {
        const char* name;
        const char* result;
    } cases[] = {{"", ""}, {"alpha", "/alpha"}, {"missing", ""}, {"..", ""}, {"alpha/inner", ""}};
    for (const auto& c : cases) {
        chooser->name_field->set_text(c.name);
        FOLDER out;
        // Folder mode succeeds with no name buffer at all.
        ASSERT_TRUE(chooser->get_selection(&out, nullptr, 0));
        EXPECT_EQ(std::string(out.path), dir.path() + c.result) << c.name;
    }
    // no mode: nothing is touched
    WM_FILE_SELECT idle(-1, -1, false, owner_event, 1, nullptr, nullptr, nullptr);
    FOLDER untouched("/x");
    char name[4] = "abc";
    EXPECT_FALSE(idle.get_selection(&untouched, name, sizeof name));
    EXPECT_STREQ(untouched.path, "/x");
    EXPECT_STREQ(name, "abc");
}

TEST_F(FileSelect, DriveIconsAreSharedAndSizeTheRows) {
    // A 3x40 picture in one colour. Reading width and pixel 5 back from file_select_drive_icons
    // shows the shared table now holds that image.
    IMAGE picture;
    picture.init(3, 40);
    COLOUR ink = 0xFF123456;
    picture.clear(&ink, true);
    WM_FILE_SELECT::set_drive_icon(&picture, 3);
    EXPECT_EQ(file_select_drive_icons[3].width, 3);
    EXPECT_EQ(file_select_drive_icons[3].pixels[5], 0xFF123456u);
    WM_FILE_SELECT::set_drive_icon(&picture, 10); // no such kind
    // At 44 pixels the folder icon is taller than a text row, so the row height plus its spacing
    // must grow to fit it.
    file_select_folder_icon.init(4, 44);
    open(FILE_SELECT_FOLDER, dir.path(), nullptr, nullptr);
    // a row and the spacing under it hold the tallest icon
    EXPECT_GE(chooser->entry_grid->rows[0]->height + chooser->entry_grid->cell_style.y_spacing, 44);
    // init(-1, -1) empties the shared icons so that later tests start without them.
    file_select_folder_icon.init(-1, -1);
    file_select_drive_icons[3].init(-1, -1);
}

// The icon as a row shows it: its cell's pixels where the picture lies,
// the picture scaled to the cell at its own shape.
std::vector<COLOUR> shown_icon(WM_HARNESS& h, const WM_SCREEN_OBJECT* cell, const IMAGE& scaled) {
    std::vector<COLOUR> out;
    // The scaled picture sits centred in the cell: a 30-wide cell and a 20-wide picture give x0 =
    // cell->x + 5.
    const INT_S32 x0 = cell->x + (cell->width - scaled.width) / 2, y0 = cell->y + (cell->height - scaled.height) / 2;
    for (INT_S32 y = y0; y < y0 + scaled.height; ++y)
        for (INT_S32 x = x0; x < x0 + scaled.width; ++x)
            out.push_back(h.pixel(static_cast<INT_S16>(x), static_cast<INT_S16>(y)));
    return out;
}

TEST_F(FileSelect, EveryRowShowsItsIconAtTheIconsOwnShape) {
    // Square, with bands along its top and its left that stretching would
    // thicken.
    file_select_folder_icon.init(20, 20);
    // The top and left bands are 5 pixels thick. Stretching to a non-square cell would thicken one
    // band more than the other.
    const COLOUR body = 0xFF2060C0, band = 0xFFE0A020;
    file_select_folder_icon.clear(&body, true);
    file_select_folder_icon.fill_rect(0, 0, 19, 4, &band, false);
    file_select_folder_icon.fill_rect(0, 0, 4, 19, &band, false);
    const std::string many = dir.file("many");
    ASSERT_EQ(mkdir(many.c_str(), 0755), 0);
    // d101 to d112 share one width and sort in number order, giving 13 rows with "..".
    for (int n = 1; n <= 12; ++n) ASSERT_EQ(mkdir((many + "/d" + std::to_string(100 + n)).c_str(), 0755), 0);
    open(FILE_SELECT_FOLDER, many, nullptr, nullptr);
    WM_GRID* grid = chooser->entry_grid;
    ASSERT_EQ(grid->row_count, 13);
    // Row 9 has to start out of view so that the check below also covers a row brought in by
    // scrolling.
    ASSERT_LT(grid->last_visible_row, 9) << "row 9 must start out of view";

    std::vector<COLOUR> first;
    for (INT_S16 row : {1, 9}) {
        SCOPED_TRACE(row);
        if (row > grid->last_visible_row) {
            grid->scroll_to_row(row);
            h.frames(3);
        }
        ASSERT_LE(row, grid->last_visible_row);
        const WM_SCREEN_OBJECT* cell = grid->get_cell(0, row);
        ASSERT_TRUE(cell);
        // The expected icon is a copy scaled to the cell with keep_aspect set, so a square icon
        // must stay square.
        IMAGE scaled(file_select_folder_icon);
        scaled.keep_aspect = 1;
        scaled.scale(cell->width, cell->height, no_filter == 0);
        EXPECT_EQ(scaled.width, scaled.height);
        std::vector<COLOUR> expected(scaled.pixels, scaled.pixels + scaled.width * scaled.height);
        std::vector<COLOUR> shown = shown_icon(h, cell, scaled);
        EXPECT_EQ(shown, expected);
        // Row 9, drawn after scrolling, must match row 1 pixel for pixel.
        if (first.empty())
            first = shown;
        else
            EXPECT_EQ(shown, first);
    }
    // The shared folder icon is emptied so that later tests do not draw it.
    file_select_folder_icon.init(-1, -1);
}

} // namespace
