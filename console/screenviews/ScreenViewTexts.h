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

// Mosaic.
inline constexpr const char* kMosaicFormName = "frmMosaik";
inline constexpr const char* kMosaicCaption = "Mosaikdarstellung";

// The local settings of both views.
inline constexpr const char* kScreenShowXKey = "ScreenShowX";
inline constexpr const char* kScreenShowYKey = "ScreenShowY";
inline constexpr const char* kScreenShowWKey = "ScreenShowW";
inline constexpr const char* kScreenShowHKey = "ScreenShowH";
inline constexpr const char* kScreenShowIntervalKey = "ScreenShowInterval";
inline constexpr const char* kMosaikShowXKey = "MosaikShowX";
inline constexpr const char* kMosaikShowYKey = "MosaikShowY";
inline constexpr const char* kMosaikShowWKey = "MosaikShowW";
inline constexpr const char* kMosaikShowHKey = "MosaikShowH";
