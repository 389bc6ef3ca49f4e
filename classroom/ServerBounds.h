#pragma once
// What the student server may hold at once, from the process's limit on
// open descriptors: every connection is one, and the server must never find
// none left, or it stops accepting and a student who connects waits behind
// a flood. At full size (kWantedDescriptors and more) the bounds are those
// of ServerConstants.h; with fewer descriptors they shrink together, so that
// the connections that wait to log on, the newcomers that wait for their
// first words, one wake-up's accepts and a class still fit below the limit
// beside the console's own files.

#include <cstddef>
#include <cstdint>

struct ServerBounds {
    // Connections listed at once, of every kind (logged on, waiting to log
    // on, newcomers, closing); a connection beyond it is accepted and closed
    // at once.
    size_t connections = 0;
    // Connections that wait to log on, in all.
    size_t pending = 0;
    // Silent newcomers that wait for their first words.
    size_t newcomers = 0;
    // Connections accepted in one wake-up.
    size_t acceptsPerWake = 0;
    // What stays for logged-on students when the others fill their bounds.
    size_t LoggedOnRoom() const { return connections - pending - newcomers - acceptsPerWake; }
};

// The bounds for a soft limit of limit descriptors.
ServerBounds BoundsForDescriptors(uint64_t limit);
// The bounds for the process's soft limit now (for the usual 1024 when it
// cannot be read).
ServerBounds BoundsForThisProcess();
