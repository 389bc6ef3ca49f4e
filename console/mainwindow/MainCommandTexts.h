#pragma once
// Texts and numbers of the main window's commands, byte for byte as the
// teachers know them. Their settings are in the settings catalogue.

// The view styles of the choice list.
inline constexpr int kStyleStored = -1;
inline constexpr int kStyleSmallIcons = 0;
inline constexpr int kStyleMediumIcons = 1;
inline constexpr int kStyleLargeIcons = 2;
inline constexpr int kStyleList = 3;

// The name display of the student list.
inline constexpr int kShowFullName = 0;
inline constexpr int kShowShortName = 1;
inline constexpr int kShowSurname = 2;

// Questions before the class-list commands.
inline constexpr const char* kAddAllQuestion = "Möchten Sie wirklich alle neuen Schüler der Klasse/Kurs hinzufügen?";
inline constexpr const char* kRemoveAllQuestion = "Möchten Sie wirklich alle Schüler aus der Klasse/Kurs entfernen?";
// "Der Schüler <" + first name and name + ">\r\nkonnte nicht erstellt werden."
inline constexpr const char* kMemberNotCreatedBegin = "Der Schüler <";
inline constexpr const char* kMemberNotCreatedEnd = ">\r\nkonnte nicht erstellt werden.";

// The exchange share's boxes, owned by the main window.
inline constexpr const char* kShareInfoCaption = "Information";
inline constexpr const char* kShareErrorCaption = "Fehler";
inline constexpr const char* kShareCreated = "Die Netzwerkfreigabe 'OrvVandelTausch' wurde erstellt!";
inline constexpr const char* kShareNotCreated =
    "Die Netzwerkfreigabe 'OrvVandelTausch' konnte nicht erstellt werden!\r\n"
    "Wahrscheinlich haben Sie nicht die Berechtigung zum erstellen einer Freigabe.\r\n"
    "Bitte wenden Sie sich an Ihren Administrator.";
inline constexpr const char* kShareRemoved = "Die Netzwerkfreigabe 'OrvVandelTausch' wurde entfernt!";

// The info window: the splash with this mode word, shown this long.
inline constexpr const char* kInfoSplashMode = "Lehrer";
inline constexpr int kInfoSplashMs = 5000;

// The room settings dialog sits this far right of and below the main
// window's top-left corner.
inline constexpr int kRoomConfigOffset = 10;

