/*
 * Reads the UI script line by line into KesUiAction values, and writes an action back in script
 * form. KesParseUiScript skips blank lines and '#' lines. It takes an optional "maybe " and an
 * optional on "TEXT": condition, then hands the rest to ParseAction, which picks the action by its
 * first word and checks its arguments. A line that cannot be read adds an error carrying its line
 * number and is left out, and parsing goes on to the end of the script. Texts arrive as UTF-8 and
 * are kept in Windows-1252. Describe rebuilds the script wording from the same fields.
 */
#include "KesUiScript.h"

#include <cctype>
#include <map>

#include "KesMachine.h"
#include "KesMessageBoxButtons.h"

namespace {

using Kind = KesUiAction::Kind;

// These verbs take no argument. "cancel" is also listed here, but ParseAction checks for "cancel
// at N%" before it looks in this table.
const std::map<std::string, Kind, std::less<>>& PlainVerbs() {
    static const std::map<std::string, Kind, std::less<>> verbs = {
        {"next", Kind::Next},
        {"back", Kind::Back},
        {"finish", Kind::Finish},
        {"cancel", Kind::Cancel},
        {"close", Kind::Close},
        {"ok", Kind::Ok},
        {"cancel-browser", Kind::CancelBrowser}};
    return verbs;
}

// Message box answers, mapped to the standard dialog result ids.
const std::map<std::string, int, std::less<>>& Answers() {
    static const std::map<std::string, int, std::less<>> answers = {
        {"ok", IDOK},         {"cancel", IDCANCEL}, {"abort", IDABORT}, {"retry", IDRETRY},
        {"ignore", IDIGNORE}, {"yes", IDYES},       {"no", IDNO}};
    return answers;
}

std::string_view TrimLeft(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    return text;
}

// Trim also strips a trailing '\r'; TrimLeft strips only blanks and tabs.
std::string_view Trim(std::string_view text) {
    text = TrimLeft(text);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The next word, and the rest after the one blank that ends it.
std::string_view Word(std::string_view& rest) {
    // Only the first blank after the word is consumed. "5  x" gives the word "5" and the rest "
    // x", so a text argument keeps any further leading blanks. With no blank at all, the rest is
    // empty.
    const size_t end = rest.find_first_of(" \t");
    const std::string_view word = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return word;
}

// A text argument: verbatim to the end of the line, or between quotes.
std::string TextArgument(std::string_view rest) {
    // Quotes are removed only when the text both starts and ends with one; otherwise the text is
    // taken as it stands, quotes included. The text is not trimmed here.
    if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"')
        rest = rest.substr(1, rest.size() - 2);
    return kes::machine::AnsiFromUtf8(rest);
}

bool Number(std::string_view text, int& value) {
    // Accepts at most nine digits, so the value stays below 10^9 and fits in an int. Signs, blanks
    // and empty text are refused. Example: "42" gives 4*10+2 = 42.
    if (text.empty() || text.size() > 9)
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// Reads one action; an empty result is fine, otherwise it says what is wrong.
std::string ParseAction(std::string_view rest, KesUiAction& action) {
    const std::string_view verb = Word(rest);
    std::string_view argument = rest;
    // A "cancel" with anything after it can only be "cancel at N%"; a bare "cancel" falls through
    // to the plain verbs. Example: "at 50%" splits into "at" and "50%", and the digits before '%'
    // read as 50.
    if (verb == "cancel" && !Trim(argument).empty()) {
        std::string_view at = Trim(argument);
        if (Word(at) != "at" || at.empty() || at.back() != '%' ||
            !Number(at.substr(0, at.size() - 1), action.percent) || action.percent > 100)
            return "expected 'cancel at N%' with N from 0 to 100";
        action.kind = Kind::CancelAtPercent;
        return {};
    }
    // A plain verb may be followed only by blanks.
    if (const auto plain = PlainVerbs().find(verb); plain != PlainVerbs().end()) {
        if (!Trim(argument).empty())
            return "'" + std::string(verb) + "' takes nothing after it";
        action.kind = plain->second;
        return {};
    }
    if (verb == "click" || verb == "tick" || verb == "untick" || verb == "type") {
        action.kind = verb == "click"    ? Kind::Click
                      : verb == "tick"   ? Kind::Tick
                      : verb == "untick" ? Kind::Untick
                                         : Kind::Type;
        argument = TrimLeft(argument);
        // For type, the id ends at the first blank and the text is the rest of the line. The other
        // three verbs take the whole trimmed rest as the id, so "click 5 x" fails.
        std::string_view idText = action.kind == Kind::Type ? Word(argument) : Trim(argument);
        if (!Number(idText, action.id))
            return "expected a control id after '" + std::string(verb) + "'";
        if (action.kind == Kind::Type)
            action.text = TextArgument(argument);
        return {};
    }
    if (verb == "key") {
        action.kind = Kind::Key;
        if (!KesParseKeyStroke(Trim(argument), action.key))
            return "expected a key after 'key' (Tab, shift+Tab, Return, Escape, space, alt+n, n)";
        return {};
    }
    if (verb == "answer") {
        const auto answer = Answers().find(Trim(argument));
        if (answer == Answers().end())
            return "expected 'answer' with yes, no, ok, cancel, retry, abort or ignore";
        action.kind = Kind::Answer;
        action.answer = answer->second;
        return {};
    }
    if (verb == "choose-folder" || verb == "choose-virtual") {
        action.kind = verb == "choose-folder" ? Kind::ChooseFolder : Kind::ChooseVirtual;
        // The folder is trimmed before its quotes are stripped, so quoting lets it keep blanks at
        // its edges. An empty folder is refused.
        action.text = TextArgument(Trim(argument));
        if (action.text.empty())
            return "expected a folder after '" + std::string(verb) + "'";
        return {};
    }
    return "unknown action '" + std::string(verb) + "'";
}

}  // namespace

std::string KesUiAction::Describe() const {
    // The prefix order matches what KesParseUiScript accepts: "maybe " first, then the on "TEXT":
    // part.
    std::string prefix =
        std::string(maybe ? "maybe " : "") + (when.empty() ? "" : "on \"" + when + "\": ");
    switch (kind) {
    case Kind::Next:
        return prefix + "next";
    case Kind::Back:
        return prefix + "back";
    case Kind::Finish:
        return prefix + "finish";
    case Kind::Cancel:
        return prefix + "cancel";
    case Kind::Close:
        return prefix + "close";
    case Kind::Ok:
        return prefix + "ok";
    case Kind::Click:
        return prefix + "click " + std::to_string(id);
    case Kind::Type:
        return prefix + "type " + std::to_string(id) + " \"" + text + "\"";
    case Kind::Tick:
        return prefix + "tick " + std::to_string(id);
    case Kind::Untick:
        return prefix + "untick " + std::to_string(id);
    case Kind::Answer: {
        // The button name is lower-cased to match the lower-case spelling in the parser's answer
        // table.
        std::string name = KesMessageBoxButtonName(answer);
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return prefix + "answer " + name;
    }
    case Kind::ChooseFolder:
        return prefix + "choose-folder " + text;
    case Kind::ChooseVirtual:
        return prefix + "choose-virtual " + text;
    case Kind::CancelBrowser:
        return prefix + "cancel-browser";
    case Kind::CancelAtPercent:
        return prefix + "cancel at " + std::to_string(percent) + "%";
    case Kind::Key:
        return prefix + "key " + KesDescribeKeyStroke(key);
    }
    // Reached only for a kind outside the enumeration, and it then gives the prefix alone.
    return prefix;
}

std::vector<KesUiAction> KesParseUiScript(std::string_view script,
                                          std::vector<std::string>& errors) {
    std::vector<KesUiAction> actions;
    int lineNumber = 0;
    // Every line is counted, blank and comment lines included, so error numbers match the script's
    // own lines.
    while (!script.empty()) {
        const size_t end = script.find('\n');
        std::string_view line = script.substr(0, end);
        script = end == std::string_view::npos ? std::string_view() : script.substr(end + 1);
        ++lineNumber;
        // A "\r\n" line end leaves a '\r', which is dropped here.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        line = TrimLeft(line);
        if (line.empty() || line.front() == '#')
            continue;
        KesUiAction action;
        action.line = lineNumber;
        // "maybe " must come before any on "TEXT": part. After an on part, "maybe" would be read
        // as an unknown action.
        if (line.substr(0, 6) == "maybe ") {
            action.maybe = true;
            line = TrimLeft(line.substr(6));
        }
        // The condition ends at the first "\":" after the opening quote, so its text cannot
        // contain that pair. A missing end makes the whole line an error.
        if (line.substr(0, 4) == "on \"") {
            const size_t close = line.find("\":", 4);
            if (close == std::string_view::npos) {
                errors.push_back("line " + std::to_string(lineNumber) +
                                 ": expected on \"TEXT\": ACTION");
                continue;
            }
            action.when = kes::machine::AnsiFromUtf8(line.substr(4, close - 4));
            line = TrimLeft(line.substr(close + 2));
        }
        // The line number, maybe and when are set before ParseAction runs; ParseAction fills in
        // only the kind and the arguments.
        const std::string problem = ParseAction(line, action);
        if (!problem.empty())
            errors.push_back("line " + std::to_string(lineNumber) + ": " + problem);
        else
            actions.push_back(action);
    }
    return actions;
}
