// The script of user actions that drives the headless display driver
// (grammar in README.md beside this file).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "KesKeyStroke.h"

struct KesUiAction {
    enum class Kind {
        Next,
        Back,
        Finish,
        Cancel,
        Close,
        Ok,
        Click,
        Type,
        Tick,
        Untick,
        Answer,
        ChooseFolder,
        ChooseVirtual,
        CancelBrowser,
        CancelAtPercent,
        Key
    };
    Kind kind = Kind::Next;
    int line = 0;
    std::string when;  // Windows-1252; empty: whatever shows
    int id = 0;
    std::string text;  // Windows-1252
    int answer = 0;    // IDYES, IDNO, ...
    int percent = 0;
    KesKeyStroke key;
    // "maybe": taken when it fits in its turn, otherwise passed over without
    // holding up the actions after it.
    bool maybe = false;

    // The action as the script would say it, in Windows-1252.
    std::string Describe() const;
};

// Parses a UTF-8 script. A line that cannot be read adds a message to errors
// ("line 3: ...") and no action.
std::vector<KesUiAction> KesParseUiScript(std::string_view script,
                                          std::vector<std::string>& errors);
