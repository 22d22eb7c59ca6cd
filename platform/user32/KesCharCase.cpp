// Letter case of Windows-1252 text, as the dialog manager matches mnemonics.
#include "KesAnsiText.h"
#include "KesWindows.h"

LPSTR CharUpperA(LPSTR text) {
    const auto value = reinterpret_cast<uintptr_t>(text);
    if (value >> 16 == 0) {
        const char upper = kes::kernel32::UpperAnsi(static_cast<char>(value & 0xFF));
        return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(static_cast<unsigned char>(upper)));
    }
    for (char* c = text; *c; ++c)
        *c = kes::kernel32::UpperAnsi(*c);
    return text;
}
