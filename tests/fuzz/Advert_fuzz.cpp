// Feeds arbitrary bytes as one datagram to the advert reading path and the
// list of other consoles. The first input byte picks the sender; the rest is
// the datagram. Checks: only an "Advertise" element is taken, no text that
// reaches the list holds a control character or exceeds its bound, and the
// list never grows beyond its maximum.

#include "classroom/AdvertConstants.h"
#include "classroom/KemAdvertiser.h"
#include "classroom/NetworkIdentity.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

void CheckClean(const std::string& text, size_t limit) {
    for (const char c : text)
        Check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    // The bound counts characters; each takes at most four bytes, and a cut
    // text ends in "...".
    Check(text.size() <= 4 * limit + 3);
}

TKemAdvList& List() {
    static TKemAdvList list;
    return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool identitySet = [] {
        const NetworkIdentity identity{"TEACHER", "lehrer", {"192.0.2.10"}};
        SetOwnNetworkIdentity(&identity);
        return true;
    }();
    (void)identitySet;
    if (size == 0)
        return 0;
    static const char* const senders[] = {"127.0.0.1", "10.0.0.2", "10.0.0.3", "192.0.2.10"};
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    TKemAdvertiser advert;
    if (!ReadAdvertDatagram(bytes, advert))
        return 0;
    Check(advert.Name == kAdvertiseName);
    for (const char* name : {kAdvAttrPc, kAdvAttrUser, kAdvAttrAction, kAdvAttrRaum, kAdvAttrKlasse, kAdvAttrLehrer})
        CheckClean(advert.GetAttr(name), kAdvertTextMax);
    CheckClean(advert.GetPcList(), kAdvertPcListMax);
    advert.SenderIp = senders[data[0] % 4];
    advert.SenderPort = data[0];

    TKemAdvList& list = List();
    list.AddOrUpdate(advert);
    Check(static_cast<size_t>(list.Count()) <= kAdvertPeersMax);
    (void)list.IndexOfDisplayText(advert.GetDisplayText());
    (void)list.FindByPc(advert.GetPc());
    Check(advert.SameAs(&advert));
    if (list.Count() == static_cast<int>(kAdvertPeersMax))
        list.Clear();
    return 0;
}
