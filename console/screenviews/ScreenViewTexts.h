#pragma once
// The single-screen view's and the mosaic's own texts, object names and
// setting names, byte for byte as the teachers and the stored settings know
// them.

// Single-screen view.
inline constexpr const char* kScreenFormName = "ScreenForm";
inline constexpr const char* kScreenFormDesignCaption = "RemoteScreen";
// "%s" is the student's first name and surname, then the picture's size.
inline constexpr const char* kScreenFormUserCaption = "Desktop von %s (%u x %u)";
inline constexpr const char* kScreenFormNoUserCaption = "Desktop";

inline constexpr const char* kMenuRefresh = "Aktualisierung";
inline constexpr const char* kMenuSize = "Größe";
inline constexpr const char* kMenuClose = "Beenden";

// Drawn in the picture area of either view while the student's pictures
// fail; "%s" is his first name and surname.
inline constexpr const char* kNoPictureText = "Kein Bild von %s";

// Mosaic.
inline constexpr const char* kMosaicFormName = "frmMosaik";
inline constexpr const char* kMosaicCaption = "Mosaikdarstellung";

