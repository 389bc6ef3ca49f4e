#pragma once
// The lock bar's own texts and settings, byte for byte as the teachers know
// them.

inline constexpr const char* kNoKvComputers = "Es wurden keine Computer konfiguriert!";
inline constexpr const char* kBarQuit = "Beenden";
inline constexpr const char* kBarRestoreFull = "Zurück";
inline constexpr const char* kBarStatusText = "PC Sperren einstellen";
inline constexpr const char* kDisplayMenuCaption = "Darstellung2";
inline constexpr const char* kOnTopCaption = "On Top";
inline constexpr const char* kVerticalCaption = "Vertikal";

// Where a stored position below 0 puts the bar.
inline constexpr int kBarFallbackPosition = 10;
// Farther than any screen reaches, and near enough that the window's own
// rectangle can still hold it; a stored position beyond goes here first,
// and the layout then pulls the bar onto its screen's work area.
inline constexpr int kBarFarthestPosition = 1 << 24;
