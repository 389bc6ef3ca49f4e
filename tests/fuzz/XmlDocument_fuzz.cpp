// Arbitrary bytes as an XML file: load them through the document model's load
// path, walk the typed view and the path settings (which create elements),
// save to memory, and check that what was saved loads again and saves to the
// same bytes.

#include "schooldata/XmlDocument.h"
#include "schooldata/XmlTools.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void WalkSchool(IXMLSchuleType schule) {
    schule.GetName();
    schule.GetInfo();
    schule.Created().GetDt();
    IXMLKlassenType klassen = schule.Klassen();
    for (int k = 0; k < klassen.Count() && k < 8; ++k) {
        IXMLKlasseType klasse = klassen.GetItem(k);
        klasse.GetName();
        klasse.GetAusteilen1();
        klasse.GetEinsammeln();
        XmlReadBool(klasse, "Config/UseWebWeaver", false);
        XmlReadString(klasse, "Config/WebWeaver/Server", "");
        IXMLMemberTypeList members = klasse.Schueler();
        for (int m = 0; m < members.Count() && m < 8; ++m) {
            IXMLMemberType member = members.GetItem(m);
            member.GetLogin();
            member.GetVorname();
        }
        if (members.Count() > 0)
            members.Delete(0);
        members.Add().SetLogin("AnnaMeier");
    }
    IXMLRoomsType rooms = schule.Rooms();
    for (int r = 0; r < rooms.Count() && r < 4; ++r)
        rooms.GetItem(r).PC().Count();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    XmlLoadResult loaded = LoadRootFromBytes(bytes);
    if (loaded.status != XmlLoadStatus::Ok)
        return 0;
    IXMLRootType root = loaded.root;
    IXMLNode config = root.Config();
    XmlReadInt(config, "Selection", 0);
    XmlReadString(config, "NetShareDir", "");
    XmlWriteString(config, "Fuzz/Value", bytes.substr(0, 16));
    XmlWriteBool(config, "Fuzz/Flag", true);
    IXMLSchulenType schulen = root.Data().Schulen();
    for (int s = 0; s < schulen.Count() && s < 4; ++s)
        WalkSchool(schulen.GetItem(s));

    std::optional<std::string> saved = root.OwnerDocument().SaveToBytes();
    if (!saved)
        return 0;  // a loaded name that XML or Windows-1252 cannot hold
    // The file says ISO-8859-1: bytes 0x80-0x9F would be control characters
    // to every other reader (text carries references for them, names never).
    for (char c : *saved) {
        if (static_cast<unsigned char>(c) >= 0x80 && static_cast<unsigned char>(c) < 0xA0)
            std::abort();
    }
    XmlLoadResult again = LoadRootFromBytes(*saved);
    if (again.status != XmlLoadStatus::Ok)
        std::abort();  // a saved file must always load
    std::optional<std::string> second = again.root.OwnerDocument().SaveToBytes();
    if (!second)
        std::abort();
    XmlLoadResult third = LoadRootFromBytes(*second);
    if (third.status != XmlLoadStatus::Ok || third.root.OwnerDocument().SaveToBytes() != second)
        std::abort();  // the saved form is stable
    return 0;
}
