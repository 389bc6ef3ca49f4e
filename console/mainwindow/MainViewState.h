#pragma once
// What the main window shows, as plain data: the controller decides it, the
// window draws it. Kept free of widgets so that the window's logic can be
// tested without a screen.

#include <map>
#include <string>
#include <vector>

// The three faces that share the one window.
enum class MainFace { Choice, Class, Bar };

// What the choice list holds.
enum class ChoiceKind { None, Schools, Classes };

// What the back item of the menu does.
enum class BackAction { Close, BackToChoice };

struct ChoiceItem {
    std::string text;
    int image = 0;
    bool operator==(const ChoiceItem&) const = default;
};

struct WindowRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const WindowRect&) const = default;
};

struct MainViewState {
    MainFace face = MainFace::Choice;
    std::string caption;
    // As shown, with its two leading blanks.
    std::string statusText;

    // Choice face.
    ChoiceKind choiceKind = ChoiceKind::None;
    std::string choiceHeader;  // rich text
    std::vector<ChoiceItem> choiceItems;  // in display order
    int choiceSelected = -1;

    // Class face.
    std::string listHeader;  // rich text
    int tabIndex = 0;
    int fileActionIndex = 0;
    int iconSize = 32;  // of the student list's cells
    int minimumWidth = 0;
    int minimumHeight = 0;

    // Menu items by object name: visibility and tick. An item not named here
    // keeps what it has.
    std::map<std::string, bool> menuVisible;
    std::map<std::string, bool> menuChecked;
    std::string backCaption;
    BackAction backAction = BackAction::Close;
    std::string barBackCaption;   // KvZurueck
    std::string formBackCaption;  // KvZurueck2
};
