/*
 * Turns a key name from the script into a KesKeyStroke, describes a stroke back as a name, and
 * posts a stroke as keyboard messages. KesParseKeyStroke strips modifier prefixes in any order. It
 * then looks the rest up among the named keys, or takes it as one printable character.
 * KesDescribeKeyStroke writes the modifiers in the fixed order shift, ctrl, alt. KesPostKeyStroke
 * presses the held modifiers, then sends the key and its character, then releases the key and the
 * modifiers in reverse order.
 */
#include "KesKeyStroke.h"

#include <cctype>
#include <iterator>
#include <utility>

namespace {

// Named keys, and the character each makes (0: none the dialogs want).
struct NamedKey {
    const char* name;
    int virtualKey;
    char character;
};

// Parsing matches these names exactly, case and all, so "tab" is not "Tab". Describing matches by
// virtual key, so a stroke whose key is listed here always comes back under its name.
constexpr NamedKey kNamedKeys[] = {
    {"Tab", VK_TAB, 0},       {"Return", VK_RETURN, 0},     {"Escape", VK_ESCAPE, 0},
    {"space", VK_SPACE, ' '}, {"BackSpace", VK_BACK, '\b'}, {"Delete", VK_DELETE, 0},
    {"Left", VK_LEFT, 0},     {"Right", VK_RIGHT, 0},       {"Up", VK_UP, 0},
    {"Down", VK_DOWN, 0},     {"Home", VK_HOME, 0},         {"End", VK_END, 0},
};

// Matches case-insensitively against a lower-case prefix. The name must be longer than the prefix,
// so "shift+" alone is not taken and later fails as an unknown name.
bool TakePrefix(std::string_view& name, std::string_view prefix) {
    if (name.size() <= prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != prefix[i])
            return false;
    name.remove_prefix(prefix.size());
    return true;
}

// The virtual key of a typed character: letters and digits are their own
// upper-case characters; other characters make no virtual key of ours.
int VirtualKeyOf(char character) {
    const auto c = static_cast<unsigned char>(character);
    // The bound keeps only ASCII letters and digits. Example: 'n' gives 'N', '7' gives '7', and
    // '-' gives 0.
    if (std::isalnum(c) && c < 0x80)
        return std::toupper(c);
    return 0;
}

void Post(HWND target, UINT message, WPARAM wParam) {
    PostMessageA(target, message, wParam, 0);
}

}  // namespace

bool KesParseKeyStroke(std::string_view name, KesKeyStroke& stroke) {
    // Starts from an empty stroke and takes modifier prefixes until none matches, so
    // "ctrl+shift+Tab" and "shift+ctrl+Tab" parse alike.
    stroke = {};
    for (bool more = true; more;) {
        more = false;
        if (TakePrefix(name, "shift+"))
            more = stroke.shift = true;
        else if (TakePrefix(name, "ctrl+"))
            more = stroke.control = true;
        else if (TakePrefix(name, "alt+"))
            more = stroke.alt = true;
    }
    for (const NamedKey& key : kNamedKeys) {
        if (name == key.name) {
            stroke.virtualKey = key.virtualKey;
            stroke.character = key.character;
            return true;
        }
    }
    // Any name that is not a named key must be one printable ASCII character, from space through
    // '~'.
    if (name.size() != 1 || static_cast<unsigned char>(name[0]) < ' ' ||
        static_cast<unsigned char>(name[0]) >= 0x7F)
        return false;
    stroke.character = name[0];
    // Shift with a lower-case letter types its capital: "shift+n" makes character 'N' with virtual
    // key 'N'. A plain "N" gives the same character and key, but without shift.
    if (stroke.shift && std::islower(static_cast<unsigned char>(name[0])))
        stroke.character = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    stroke.virtualKey = VirtualKeyOf(name[0]);
    return true;
}

std::string KesDescribeKeyStroke(const KesKeyStroke& stroke) {
    std::string name = std::string(stroke.shift ? "shift+" : "") + (stroke.control ? "ctrl+" : "") +
                       (stroke.alt ? "alt+" : "");
    for (const NamedKey& key : kNamedKeys)
        if (key.virtualKey == stroke.virtualKey)
            return name + key.name;
    // A shifted character is written lower-cased, so both "shift+n" and "shift+N" describe as
    // "shift+n", while an unshifted "N" stays "N".
    const char shown =
        stroke.shift ? static_cast<char>(std::tolower(static_cast<unsigned char>(stroke.character)))
                     : stroke.character;
    return name + std::string(1, shown);
}

void KesPostKeyStroke(HWND topLevel, const KesKeyStroke& stroke) {
    const HWND focus = GetFocus();
    const HWND target = focus && IsChild(topLevel, focus) ? focus : topLevel;
    // With Alt held, keys are system keys and their characters WM_SYSCHAR.
    const UINT down = stroke.alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
    const UINT up = stroke.alt ? WM_SYSKEYUP : WM_KEYUP;
    const std::pair<bool, int> modifiers[] = {
        {stroke.shift, VK_SHIFT}, {stroke.control, VK_CONTROL}, {stroke.alt, VK_MENU}};
    // Modifiers go down in the order shift, control, alt. Alt itself goes down as a system key.
    for (const auto& [held, key] : modifiers)
        if (held)
            Post(target, key == VK_MENU ? WM_SYSKEYDOWN : WM_KEYDOWN, static_cast<WPARAM>(key));
    Post(target, down, static_cast<WPARAM>(stroke.virtualKey));
    // Control with a key makes a control character, which the dialogs leave alone.
    if (stroke.character && !stroke.control)
        Post(target, stroke.alt ? WM_SYSCHAR : WM_CHAR,
             static_cast<unsigned char>(stroke.character));
    Post(target, up, static_cast<WPARAM>(stroke.virtualKey));
    // Modifiers are released in the reverse order of pressing, so the last one down is the first
    // one up.
    for (auto at = std::rbegin(modifiers); at != std::rend(modifiers); ++at)
        if (at->first)
            Post(target, at->second == VK_MENU ? WM_SYSKEYUP : WM_KEYUP,
                 static_cast<WPARAM>(at->second));
}
