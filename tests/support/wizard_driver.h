// Runs the interactive installer's wizard in this process, headless, on a
// package folder, the way a user does: the package is loaded as the main hook
// loads it, the wizard's window opens over a window-manager harness at the
// database's window size, and the driver clicks the dialog's buttons, runs
// frames and saves what the window shows.
#ifndef VEXO_WIZARD_DRIVER_H
#define VEXO_WIZARD_DRIVER_H

#include "wm_harness.h"

#include <functional>
#include <memory>
#include <string>

class DATABASE;
class INSTALL_DIALOG;
class WM_SCREEN_OBJECT;

class WIZARD_DRIVER {
public:
    // Loads data_folder/installer.pkg into the installer's database, lets
    // adjust change the database (when given) and opens the wizard; loaded()
    // tells whether the package could be read.
    explicit WIZARD_DRIVER(const std::string& data_folder, const std::function<void(DATABASE*)>& adjust = nullptr);
    ~WIZARD_DRIVER();

    bool loaded() const { return harness != nullptr; }
    WM_HARNESS& wm() { return *harness; }
    // The dialog on the screen now; null between a rebuild and the next build.
    INSTALL_DIALOG* dialog();
    INT_S32 page() const;
    // The result of the last frame that was not WM_RESULT_NONE.
    int last_result() const { return result; }
    bool quit() const { return result == -1; }

    // Runs frames (at most max) until the page's dialog is built and any
    // opening effect or question has settled; false when the wizard quit.
    bool settle(int max = 40);
    // Clicks the middle of the widget with the left button, then settles;
    // false when there was nothing to click (no widget, or the wizard quit).
    bool click(WM_SCREEN_OBJECT* widget);
    // The dialog's three buttons.
    bool forward();
    bool previous();
    bool quit_button();
    // On the installing page: frames until the worker finished (the forward
    // button is enabled) or max frames passed; true when it finished.
    bool install(int max = 2000);
    // What the window shows, as a PNG.
    bool save_png(const std::string& path) const;

private:
    int run_frame();
    std::unique_ptr<WM_HARNESS> harness;
    int result = 0;
    bool started_fonts = false;
};

#endif
