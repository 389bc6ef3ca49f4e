#include "console/AdvertiserFactory.h"

// No advertiser yet: a session cannot be advertised until it exists.
std::shared_ptr<void> CreateAdvertiser() { return nullptr; }
