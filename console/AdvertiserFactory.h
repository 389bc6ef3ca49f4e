#pragma once
// The advertiser, made by main() right after the data module and destroyed
// right before it: it withdraws its advert and stops any server on the way.
// Held as an opaque owner so that main() needs nothing of its type.

#include <memory>

std::shared_ptr<void> CreateAdvertiser();
