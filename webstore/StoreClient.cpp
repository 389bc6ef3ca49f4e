#include "webstore/StoreClient.h"

const char* StoreErrorText(StoreError error) {
    switch (error) {
    case StoreError::None: return "done";
    case StoreError::RefusedPassword: return "refused password";
    case StoreError::NotFound: return "not found";
    case StoreError::Transient: return "no answer";
    case StoreError::Other: return "refused";
    }
    return "unknown";
}
