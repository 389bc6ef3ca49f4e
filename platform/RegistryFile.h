#pragma once
// The text form of one registry hive: a small, strict XML subset that we write
// and read ourselves, so that administrators can set values with an editor.
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <Registry>
//     <Key path="SOFTWARE\ORV\VANDEL">
//       <Value name="Raum" type="REG_SZ" data="Raum 101"/>
//       <Value name="KvOnly" type="REG_DWORD" data="1"/>
//       <Value name="Blob" type="REG_BINARY" hex="00FF10"/>
//     </Key>
//   </Registry>
//
// type is REG_NONE, REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD, REG_MULTI_SZ,
// REG_QWORD or a decimal type number. data holds the text of REG_SZ and
// REG_EXPAND_SZ (stored without a terminating NUL) and the decimal number of
// REG_DWORD and REG_QWORD; hex holds the raw bytes of any type. Key paths use
// "\" between their parts. Key paths and value names are unique without regard
// to ASCII case. Comments are allowed between elements; anything else that is
// not shown above (other elements, attributes, text, DTDs, CDATA, raw control
// characters or "<" in attribute values, invalid UTF-8) makes the file damaged.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

inline constexpr std::uint32_t kRegNone = 0;
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;
inline constexpr std::uint32_t kRegMultiSz = 7;
inline constexpr std::uint32_t kRegQword = 11;

// A hive file larger than this is treated as damaged rather than read.
inline constexpr size_t kMaxRegistryFileSize = 16 * 1024 * 1024;

struct RegistryValue {
    std::string name;
    std::uint32_t type = kRegNone;
    std::string data;  // raw bytes, little-endian for numbers

    bool operator==(const RegistryValue&) const = default;
};

struct RegistryKey {
    std::string path;  // "" is the hive's root
    std::vector<RegistryValue> values;

    RegistryValue* FindValue(std::string_view name);
    const RegistryValue* FindValue(std::string_view name) const;
    bool operator==(const RegistryKey&) const = default;
};

struct RegistryDocument {
    std::vector<RegistryKey> keys;

    RegistryKey* FindKey(std::string_view path);
    const RegistryKey* FindKey(std::string_view path) const;
    // A key exists when it is stored or when a stored key lies below it, as a
    // registry key exists once any of its sub-keys was created.
    bool KeyExists(std::string_view path) const;
    bool operator==(const RegistryDocument&) const = default;
};

// Registry names compare without regard to ASCII case, as on Windows.
bool RegistryNamesEqual(std::string_view a, std::string_view b);
// The form in which equal names are the same text (a-z upper-cased).
std::string FoldedRegistryName(std::string_view name);

// Turns "/" into "\" and drops separators at both ends; false for a path with
// an empty part ("A\\B") or a part that the file cannot hold.
bool NormalizeRegistryKeyPath(std::string_view path, std::string& out);

// Whether a key path or value name can be stored (valid UTF-8 without control
// characters).
bool IsStorableRegistryName(std::string_view name);

// Strict parse; on failure out is left empty and error says where and why.
bool ParseRegistryDocument(std::string_view text, RegistryDocument& out, std::string* error = nullptr);
std::string SerializeRegistryDocument(const RegistryDocument& document);

}  // namespace plat
