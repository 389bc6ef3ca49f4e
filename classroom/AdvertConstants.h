#pragma once
// The numbers, setting keys and texts of the adverts, the search for other
// consoles and the start of the student server, in one place.

#include "schooldata/SettingsCatalogue.h"

#include <cstddef>
#include <cstdint>

inline constexpr const char* kAdvertiseName = "Advertise";

// Attributes of the advert element, in the order this console writes them.
inline constexpr const char* kAdvAttrPc = "pc";
inline constexpr const char* kAdvAttrUser = "user";
inline constexpr const char* kAdvAttrAction = "action";
inline constexpr const char* kAdvAttrRaum = "raum";
inline constexpr const char* kAdvAttrKlasse = "klasse";
inline constexpr const char* kAdvAttrLehrer = "lehrer";
inline constexpr const char* kAdvAttrPcList = "pclist";
inline constexpr const char* kAdvAttrServer = "server";

inline constexpr const char* kAdvActionAdd = "add";
inline constexpr const char* kAdvActionDel = "del";
inline constexpr const char* kAdvActionFind = "find";
inline constexpr const char* kAdvActionGet = "get";

// The defaults of the settings (SettingsCatalogue.h), for the state before
// they are read.
inline constexpr const char* kLimitedBroadcast = "255.255.255.255";
inline constexpr int kDefaultAdvertisePort = SettingDefaultInt(settings::AdvertisePort);
inline constexpr int kDefaultAdvertiseTimeoutMs = SettingDefaultInt(settings::AdvertiseTimeout);
inline constexpr int kDefaultTcpCtrlServerPort = SettingDefaultInt(settings::TcpCtrlServerPort);

// The advert interval is kept within these bounds whenever the timer is armed.
inline constexpr int kAdvertIntervalMinMs = 1000;
inline constexpr int kAdvertIntervalMaxMs = 600000;

// The search for other consoles: passes, the wait for the first answer of a
// pass, the wait for each further one, and the answers handled per pass. They
// bound how long the teacher's window stays blocked.
inline constexpr int kSearchPasses = 2;
inline constexpr int kSearchFirstWaitMs = 200;
inline constexpr int kSearchNextWaitMs = 10;
inline constexpr int kSearchMaxPerPass = 50;

// Pauses of the main thread: after the "get" before the first "add", and
// between the two withdrawals, which go twice because a datagram can be lost.
inline constexpr int kAdvertAfterGetMs = 50;
inline constexpr int kAdvertDelPauseMs = 100;
// Another console's "get" or matching "find" is answered at once, but at
// most once in this time: every answer is a broadcast that reaches the asker
// anyway, and a flood of questions must not make the console flood the net.
inline constexpr int kAdvertAnswerSpacingMs = 100;

// One datagram is read into this many bytes; a longer one is no advert.
inline constexpr size_t kAdvertDatagramMax = 8192;
// Datagrams taken off the socket per wake-up of the event loop, so that a
// flood cannot keep the window from its other work.
inline constexpr int kAdvertReadsPerWake = 64;
// What the adverts of others make the log write: each sender's lines draw on
// its address's ration and on this pool for them all; what they drop is
// summed in one line a second at most. A console's own adverts and answers
// are a few lines a minute.
inline constexpr unsigned kAdvertLinesBurst = 64;
inline constexpr unsigned kAdvertLinesPerSecond = 8;
inline constexpr int kAdvertLinesSumIntervalMs = 1000;

// What one foreign advert may bring in: each text is cut to these lengths
// and freed of control characters before it is stored, logged or shown.
inline constexpr size_t kAdvertTextMax = 128;
inline constexpr size_t kAdvertPcListMax = 4096;
// Entries of other consoles kept at most, so that a flood of distinct
// adverts cannot grow the list without bound.
inline constexpr size_t kAdvertPeersMax = 256;
// A console that vanished without its withdrawal would block its room and
// class for good: an entry not refreshed for this many advert intervals, and
// never for less than the floor (other consoles may advertise more slowly
// than this one), no longer counts and is dropped. A live console that went
// unheard longer still answers the search's "find".
inline constexpr int kAdvertPeerExpiryIntervals = 3;
inline constexpr int kAdvertPeerExpiryMinMs = 30000;

// Adverts from this address are kept but never count as another console.
inline constexpr const char* kLoopbackAddress = "127.0.0.1";
// Rooms and classes of this name are shared by everybody and never conflict.
inline constexpr const char* kDefaultName = "DEFAULT";

// The teacher's messages.
inline constexpr const char* kPcInUseBegin = "Der PC \"";
inline constexpr const char* kPcInUseEnd = "\" wird bereits benutzt.\r\n";
inline constexpr const char* kRaumOfferedBegin = "Der Raum \"";
inline constexpr const char* kKlasseOfferedBegin = "Die Klasse \"";
inline constexpr const char* kOfferedEnd = "\" wird bereits angeboten.\r\n";
inline constexpr const char* kContactUser = "Kontaktieren Sie folgenden Benutzer\r\nPC=";
inline constexpr const char* kContactUserName = "   Benutzer=";
inline constexpr const char* kServerFailedBegin = "Netzwerkfehler\r\nDer ControlServer konnte";
inline constexpr const char* kServerFailedPort = " an Port ";
inline constexpr const char* kServerFailedEnd = " nicht gestartet werden!";
// A class that cannot be offered because the adverts do not start: the
// reason follows on the next line.
inline constexpr const char* kAdvertFailedBegin = "Netzwerkfehler\r\nDie Klasse konnte nicht angeboten werden.\r\n";
inline constexpr const char* kAdvertPortZeroText = "Die Anmeldung der Schüler ist ausgeschaltet (AdvertisePort=0).";
inline constexpr const char* kAdvertAddressUnknownBegin = "Die Adresse \"";
inline constexpr const char* kAdvertAddressUnknownEnd = "\" (AdvertiseIP) ist unbekannt.";
inline constexpr const char* kAdvertPortFailedBegin = "Der Port ";
inline constexpr const char* kAdvertPortFailedEnd = " (AdvertisePort) konnte nicht geöffnet werden: ";
inline constexpr const char* kAdvertInUseText = "PC, Raum oder Klasse wird bereits angeboten.";
