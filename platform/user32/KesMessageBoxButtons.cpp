/*
 * Turns the button bits of a message box style into the answers it offers, in display order. The
 * default and withdrawal answers are picked from that same list, so an unknown button set gives 0
 * from both. The name and label functions turn an answer back into text.
 */
#include "KesMessageBoxButtons.h"

#include <algorithm>

std::vector<int> KesMessageBoxButtons(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OK:
        return {IDOK};
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    default:
        return {};
    }
}

int KesMessageBoxDefault(UINT type) {
    const std::vector<int> buttons = KesMessageBoxButtons(type);
    if (buttons.empty())
        return 0;
    // The MB_DEFMASK bits shifted right by 8 give a zero-based index. MB_DEFBUTTON2 (0x100) on
    // MB_YESNO gives 1, which is IDNO. MB_DEFBUTTON3 on MB_OK gives 2, which is out of range, so
    // IDOK is returned.
    const size_t index = (type & MB_DEFMASK) >> 8;
    return index < buttons.size() ? buttons[index] : buttons.front();
}

int KesMessageBoxWithdrawal(UINT type) {
    const std::vector<int> buttons = KesMessageBoxButtons(type);
    // Cancel is tried before No: MB_YESNOCANCEL gives IDCANCEL and MB_YESNO gives IDNO.
    // MB_ABORTRETRYIGNORE has neither, so its default button answers.
    for (int answer : {IDCANCEL, IDNO})
        if (std::find(buttons.begin(), buttons.end(), answer) != buttons.end())
            return answer;
    return KesMessageBoxDefault(type);
}

const char* KesMessageBoxButtonName(int answer) {
    switch (answer) {
    case IDOK:
        return "OK";
    case IDCANCEL:
        return "Cancel";
    case IDABORT:
        return "Abort";
    case IDRETRY:
        return "Retry";
    case IDIGNORE:
        return "Ignore";
    case IDYES:
        return "Yes";
    case IDNO:
        return "No";
    default:
        return "";
    }
}

const char* KesMessageBoxButtonLabel(int answer) {
    switch (answer) {
    case IDYES:
        return "&Yes";
    case IDNO:
        return "&No";
    case IDABORT:
        return "&Abort";
    case IDRETRY:
        return "&Retry";
    case IDIGNORE:
        return "&Ignore";
    default:
        return KesMessageBoxButtonName(answer);
    }
}
