/*
 * Finds the class elements of school files whose folder, the school file's folder with the cleaned
 * class name, is a given folder. Each listed file is read once as raw XML, its Schule and Klasse
 * elements walked by position, and each match recorded as file plus the two indexes.
 * IsFolderUsedByOtherClass builds on that list and asks whether any match is not the class being
 * changed.
 */
#include "configeditor/folders/ClassFolderUse.h"

#include "base/Paths.h"
#include "configeditor/folders/SchoolFolders.h"
#include "schooldata/TextHelpers.h"
#include "schooldata/XmlDocument.h"

#include <algorithm>

namespace {

// Only direct children named item of the first list child; empty when parent is null or has no
// such child.
std::vector<IXMLNode> ChildrenNamed(const IXMLNode& parent, const char* list, const char* item) {
    std::vector<IXMLNode> found;
    const IXMLNode wrapper = parent ? parent.FindChild(list) : IXMLNode();
    for (const IXMLNode& child : wrapper ? wrapper.ChildElements() : std::vector<IXMLNode>())
        if (child.NodeName() == item)
            found.push_back(child);
    return found;
}

// Read without the typed view, which would add what is missing.
void AddClassesUsing(const std::string& folder, const std::string& file, std::vector<TClassPlace>& places) {
    // A file that is missing or does not load adds nothing.
    XmlLoadResult loaded = LoadRoot(file);
    if (loaded.status != XmlLoadStatus::Ok)
        return;
    const std::string schoolFolder = AddBackslash(ExtractDirectory(file));
    const std::vector<IXMLNode> schools = ChildrenNamed(loaded.root.FindChild("Data"), "Schulen", "Schule");
    for (size_t s = 0; s < schools.size(); ++s) {
        const std::vector<IXMLNode> classes = ChildrenNamed(schools[s], "Klassen", "Klasse");
        for (size_t k = 0; k < classes.size(); ++k) {
            // A class without a name attribute is taken as named "".
            const std::string name = classes[k].Attribute("name").value_or("");
            if (IsSameFolder(schoolFolder + SafeFileName(name), folder))
                places.push_back({file, static_cast<int>(s), static_cast<int>(k)});
        }
    }
}

}  // namespace

bool IsSamePlace(const TClassPlace& a, const TClassPlace& b) {
    // Positions are compared first; two spellings of one file's path count as one through their
    // folders.
    return a.school == b.school && a.klasse == b.klasse &&
           (a.file == b.file || IsSameFolder(ExtractDirectory(a.file), ExtractDirectory(b.file)));
}

std::vector<TClassPlace> ClassesUsingFolder(const std::string& folder, const std::vector<std::string>& schoolFiles) {
    std::vector<TClassPlace> places;
    std::vector<std::string> read;
    for (const std::string& file : schoolFiles) {
        // Several list lines of a shared file name it once.
        if (file.empty() || std::find(read.begin(), read.end(), file) != read.end())
            continue;
        read.push_back(file);
        AddClassesUsing(folder, file, places);
    }
    return places;
}

bool IsFolderUsedByOtherClass(const std::string& folder, const std::vector<std::string>& schoolFiles,
                              const TClassPlace& self) {
    const std::vector<TClassPlace> places = ClassesUsingFolder(folder, schoolFiles);
    // A class found more than once counts as self each time; any other place makes the folder
    // used.
    return std::any_of(places.begin(), places.end(),
                       [&](const TClassPlace& place) { return !IsSamePlace(place, self); });
}
