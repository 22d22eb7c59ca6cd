// One of a Wine prefix's registry files (system.reg, user.reg) in memory:
// its keys as a tree, each key's section and values kept as the file has
// them until changed, so that writing the file back changes nothing else.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "KesWin32Types.h"

namespace kes::registry {

struct WineValue {
    std::u16string name;
    std::string text;  // "name"=data, as written in the file, lines joined by "\n"
};

// A value decoded: its type and data as the registry calls hand them out
// (strings in Windows-1252 with their terminator).
struct WineValueData {
    DWORD type = 0;
    std::string data;
};

class WineHive {
public:
    static constexpr size_t kRoot = 0;
    static constexpr size_t kNone = static_cast<size_t>(-1);

    // False for a text that is not a registry file of Wine's.
    bool Parse(std::string_view text);
    std::string Text() const;

    size_t Find(size_t parent, std::u16string_view name) const;  // kNone when absent
    size_t Add(size_t parent, std::u16string_view name);
    bool Exists(size_t key) const { return key < keys.size() && !keys[key].removed; }
    const std::u16string& Name(size_t key) const { return keys[key].name; }
    size_t Parent(size_t key) const { return keys[key].parent; }
    // Live subkeys in name order.
    std::vector<size_t> Children(size_t key) const;
    bool HasChildren(size_t key) const;
    int64_t WrittenSeconds(size_t key) const { return keys[key].written; }
    std::u16string ClassName(size_t key) const;

    const std::vector<WineValue>& Values(size_t key) const { return keys[key].values; }
    // Sets or adds a value (a new one last), stamping the key's time.
    void SetValue(size_t key, std::u16string_view name, DWORD type, std::string_view data);
    bool DeleteValue(size_t key, std::u16string_view name);
    // Removes a key without subkeys.
    void Remove(size_t key);

    static bool Decode(const WineValue& value, WineValueData& out);

private:
    struct Key {
        std::u16string name;
        size_t parent = kNone;
        std::map<std::u16string, size_t> children;  // by folded name
        bool section = false;  // the file has a section for it
        bool changed = false;  // its section is written anew
        bool removed = false;
        std::string raw;       // the section as read, header line included
        std::vector<std::string> meta;  // "#time=", "#class=", "#link" lines
        std::vector<WineValue> values;
        int64_t written = 0;
    };

    size_t Walk(std::u16string_view path, bool create);
    void Touch(size_t key);
    std::string Path(size_t key) const;
    std::string Section(size_t key) const;
    bool ParseSection(size_t key, std::string_view header, const std::vector<std::string_view>& lines);

    std::string prelude;        // the lines before the first section
    std::vector<Key> keys{Key{}};
    std::vector<size_t> order;  // the sections in file order, new ones last
};

}  // namespace kes::registry
