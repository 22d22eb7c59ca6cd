// wsprintfA: the system's small formatter. Integers, characters and strings
// only; "%[-][#][0][width][.precision][h|l]type"; an unknown type is copied as
// it stands. The output stops at 1023 characters and is always terminated.
#include <cstdarg>
#include <cstring>
#include <string>

#include "KesKernel32.h"

namespace {

// Output keeps at most 1023 characters plus the terminator, so the buffer must hold 1024 bytes.
constexpr size_t kMaxOutput = 1024;

struct Spec {
    bool left = false;
    bool alternate = false;
    bool zeroPad = false;
    size_t width = 0;
    bool hasPrecision = false;
    size_t precision = 0;
    char size = '\0';  // 'h', 'l' or none
    char type = '\0';
};

class Output {
public:
    explicit Output(char* buffer) : buffer_(buffer) {}
    void Put(char c) {
        // Characters past the limit are dropped silently; length_ stays at most 1023, which leaves
        // room for Finish's terminator.
        if (length_ + 1 < kMaxOutput) {
            buffer_[length_++] = c;
        }
    }
    void Put(std::string_view text) {
        for (char c : text) {
            Put(c);
        }
    }
    void Pad(size_t count, char c) {
        for (size_t i = 0; i < count; ++i) {
            Put(c);
        }
    }
    int Finish() {
        buffer_[length_] = '\0';
        // The count excludes the terminator.
        return static_cast<int>(length_);
    }

private:
    char* buffer_;
    size_t length_ = 0;
};

size_t ReadNumber(const char*& p) {
    size_t value = 0;
    while (*p >= '0' && *p <= '9') {
        // Larger widths than the output can hold change nothing.
        value = value < kMaxOutput ? value * 10 + static_cast<size_t>(*p - '0') : value;
        ++p;
    }
    return value;
}

// Reads "%...type" after the '%'; p is left after the type character.
Spec ReadSpec(const char*& p) {
    Spec spec;
    // Flags may come in any order and may repeat.
    for (;; ++p) {
        if (*p == '-') {
            spec.left = true;
        } else if (*p == '#') {
            spec.alternate = true;
        } else if (*p == '0') {
            spec.zeroPad = true;
        } else {
            break;
        }
    }
    spec.width = ReadNumber(p);
    if (*p == '.') {
        ++p;
        spec.hasPrecision = true;
        spec.precision = ReadNumber(p);
    }
    if (*p == 'h' || *p == 'l') {
        spec.size = *p++;
    }
    spec.type = *p;
    // When the format ends right after '%', type is '\0' and p stays on the terminator, so the
    // outer loop ends.
    if (*p != '\0') {
        ++p;
    }
    return spec;
}

// Zero padding goes between prefix and body. Example: "-42" at width 6 with '0' gives "-" "000"
// "42" = "-00042".
void PutField(Output& out, const Spec& spec, std::string_view prefix, std::string_view body,
              bool zeroPadAllowed) {
    const size_t length = prefix.size() + body.size();
    const size_t padding = spec.width > length ? spec.width - length : 0;
    if (spec.left) {
        out.Put(prefix), out.Put(body), out.Pad(padding, ' ');
    } else if (spec.zeroPad && zeroPadAllowed) {
        out.Put(prefix), out.Pad(padding, '0'), out.Put(body);
    } else {
        out.Pad(padding, ' '), out.Put(prefix), out.Put(body);
    }
}

void PutInteger(Output& out, const Spec& spec, va_list& arguments) {
    const bool isSigned = spec.type == 'd' || spec.type == 'i';
    bool negative = false;
    uint32_t magnitude = 0;
    if (isSigned) {
        int32_t value = va_arg(arguments, int);
        if (spec.size == 'h') {
            // 'h' keeps the low 16 bits, read as signed.
            value = static_cast<int16_t>(value);
        }
        negative = value < 0;
        // Negation is done in unsigned arithmetic so INT32_MIN works: 0u - 0x80000000 is
        // 0x80000000, printed as 2147483648.
        magnitude = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    } else {
        magnitude = va_arg(arguments, unsigned);
        if (spec.size == 'h') {
            magnitude &= 0xFFFFu;
        }
    }
    const unsigned base = spec.type == 'x' || spec.type == 'X' ? 16 : 10;
    const char* digits = spec.type == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string body;
    for (uint32_t rest = magnitude; rest != 0; rest /= base) {
        body.insert(body.begin(), digits[rest % base]);
    }
    // Zero prints "0" without a precision and nothing with precision 0. Precision 5 turns "42"
    // into "00042".
    if (body.size() < spec.precision || (body.empty() && !spec.hasPrecision)) {
        body.insert(0, (spec.hasPrecision ? spec.precision : 1) - body.size(), '0');
    }
    std::string prefix = negative ? "-" : "";
    // The 0x prefix is added only for nonzero hex values.
    if (spec.alternate && base == 16 && magnitude != 0) {
        prefix = spec.type == 'X' ? "0X" : "0x";
    }
    // As with printf, a precision turns off zero padding.
    PutField(out, spec, prefix, body, !spec.hasPrecision);
}

}  // namespace

int wvsprintfA(LPSTR buffer, LPCSTR format, va_list arguments) {
    if (buffer == nullptr) {
        return 0;
    }
    Output out(buffer);
    va_list rest;
    // The copy is what gets passed by reference to PutInteger, so every argument read moves the
    // one list forward.
    va_copy(rest, arguments);
    for (const char* p = format == nullptr ? "" : format; *p != '\0';) {
        if (*p != '%') {
            out.Put(*p++);
            continue;
        }
        ++p;
        const Spec spec = ReadSpec(p);
        switch (spec.type) {
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
            PutInteger(out, spec, rest);
            break;
        case 'c': {
            const char c = static_cast<char>(va_arg(rest, int));
            PutField(out, spec, "", std::string_view(&c, 1), true);
            break;
        }
        case 's': {
            const char* text = va_arg(rest, const char*);
            std::string_view body = text == nullptr ? "(null)" : text;
            if (spec.hasPrecision && body.size() > spec.precision) {
                body = body.substr(0, spec.precision);
            }
            PutField(out, spec, "", body, true);
            break;
        }
        // A lone '%' at the end of the format writes nothing.
        case '\0':
            break;
        default:
            out.Put(spec.type);  // "%%" and unknown types alike
            break;
        }
    }
    va_end(rest);
    return out.Finish();
}

int wsprintfA(LPSTR buffer, LPCSTR format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int written = wvsprintfA(buffer, format, arguments);
    va_end(arguments);
    return written;
}
