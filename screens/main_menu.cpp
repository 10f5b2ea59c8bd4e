// The main menu: seven items chosen by digit, function key, arrows, space or
// Enter, and the two hidden keys that show and edit mflux.
#include <array>
#include <string_view>

#include "forms/validation.h"
#include "screens/lock_wait.h"
#include "screens/program.h"
#include "screens/screen_frame.h"
#include "settings/settings_file.h"

namespace tarvel {
namespace {

struct MenuItem {
    int row;
    std::string_view label;
};
// The position in the array gives the item number: index 0 is choice 1, the value mainMenu returns
// for it.
constexpr std::array<MenuItem, 7> kMenu{{
    {7, " F1:  Make a Tarvel "},
    {9, " F2:  Retrieve a Tarvel "},
    {12, " F3:  Make a Tarvelon "},
    {14, " F4:  Watch a Tarvelon "},
    {17, " F5:  Set Defaults "},
    {19, " F6:  DOS Shell "},
    {21, " F7:  Exit "},
}};

constexpr std::string_view kMenuHints =
    "F7 - exit program        F1-F7 or 1-7 choose   Arrows, Space and Enter select";

void drawMenu(Program& p) {
    clearScreen(p.con);
    drawScreenFrame(p.con, p.settings, "MAIN MENU", 36, kMenuHints);
    paintMenuItems(p);
}

}  // namespace

// Paints all seven items, so the item that was highlighted before loses its reversed colours
// without anyone having to remember which it was.
void paintMenuItems(Program& p) {
    for (int item = 1; item <= 7; ++item) {
        if (item == p.currentMenuItem) {
            setReversedPairColours(p.con, p.settings.textColours);
        } else {
            setPairColours(p.con, p.settings.textColours);
        }
        locate(p.con, kMenu[item - 1].row, 24);
        printText(p.con, kMenu[item - 1].label, true);
    }
}

// Returns the chosen item, 1 to 7, and leaves the loop in no other way. The highlighted item lives
// in the program, not here, so it is still set when the menu is entered again.
int mainMenu(Program& p) {
    Console& con = p.con;
    textMode(con);
    setColours(con, 15, 0);
    drawMenu(p);
    int choice = 0;
    while (true) {
        const KeyEvent k = nextKey(con);
        if (k.extended()) {
            // Computed for any extended key, arrows included. A scan code outside F1 to F7 gives a
            // number outside 1 to 7, such as 0 for the code just below F1, and the range test at
            // the end of the loop ignores it.
            choice = k.scan - key::F1.scan + 1;  // F1 to F7 choose items 1 to 7
            if (k == key::Up) {
                // Up from item 1 reaches 0 and wraps to 7; Down from 7 reaches 8 and wraps to 1.
                if (--p.currentMenuItem == 0) p.currentMenuItem = 7;
                paintMenuItems(p);
            } else if (k == key::Down) {
                if (++p.currentMenuItem == 8) p.currentMenuItem = 1;
                paintMenuItems(p);
            }
        } else {
            const char c = static_cast<char>(k.ch);
            if (c == ' ') {
                if (++p.currentMenuItem == 8) p.currentMenuItem = 1;
                paintMenuItems(p);
            } else if (c >= '1' && c <= '7') {
                choice = c - '0';
            } else if (c == '{') {
                locate(con, 1, 1);
                printMasked(con, "###.#######", {p.settings.mflux}, true);
            } else if (c == '}') {
                p.settings.mflux = inputNumber(con, "mflux#");
                // Declared in the condition, the wait lasts through the save and, if that fails,
                // through the message too.
                if (const ScreenLockWait wait(p, kSettingsFileName); !saveSettings(p.settings))
                    showMessage(con, p.settings,
                                "The settings file TARVELII.DAT could not be written");
                // Clears the screen as well, which removes the number that the other hidden key
                // prints in the corner.
                drawMenu(p);
            } else if (k == key::Enter) {
                choice = p.currentMenuItem;
            }
        }
        if (choice >= 1 && choice <= 7) {
            // A choice by digit or function key moves the highlight too, so the next visit starts
            // on that item.
            p.currentMenuItem = choice;
            return choice;
        }
    }
}

}  // namespace tarvel
