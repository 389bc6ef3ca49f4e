#include "classroom/UserListSort.h"

#include "classroom/KemUser.h"
#include "classroom/NameCollation.h"

#include <QString>

#include <algorithm>

namespace {

struct SortKey {
    CKemUser* entry;
    bool isAll;
    int32_t state;
    bool named;
    QString display;
    QString vorname;
    QString pc;
};

}  // namespace

void SortUsers(std::vector<CKemUser*>& users) {
    std::vector<SortKey> keys;
    keys.reserve(users.size());
    for (CKemUser* entry : users) {
        keys.push_back({entry, entry->IsAll.load(), entry->State.load(),
                        !entry->Name.empty() && !entry->Vorname.empty(),
                        QString::fromStdString(entry->GetDisplayName()), QString::fromStdString(entry->Vorname),
                        QString::fromStdString(entry->Pc)});
    }
    const NameCollation collation;
    std::sort(keys.begin(), keys.end(), [&collation](const SortKey& a, const SortKey& b) {
        if (a.isAll != b.isAll) return a.isAll;
        if (a.state != b.state) return a.state > b.state;
        if (a.named != b.named) return a.named;
        if (int c = collation.Compare(a.display, b.display)) return c < 0;
        if (int c = collation.Compare(a.vorname, b.vorname)) return c < 0;
        return collation.Compare(a.pc, b.pc) < 0;
    });
    for (size_t i = 0; i < keys.size(); ++i) users[i] = keys[i].entry;
}
