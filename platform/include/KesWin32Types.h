// Basic types and constants of the Win32 API as this program uses them.
// 32-bit types stay 32-bit on a 64-bit host; anything that carries a pointer
// or a handle is pointer-sized.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int32_t INT;
typedef uint32_t UINT;
typedef int16_t SHORT;
typedef char CHAR;

typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef ULONG_PTR DWORD_PTR;

typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;

typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef DWORD* LPDWORD;
typedef LONG* PLONG;
typedef BYTE* LPBYTE;
typedef const BYTE* LPCBYTE;

typedef void* HANDLE;

// Distinct opaque handle types, so that the compiler keeps them apart.
#define KES_DECLARE_HANDLE(name) \
    struct name##__;             \
    typedef struct name##__* name
KES_DECLARE_HANDLE(HINSTANCE);
KES_DECLARE_HANDLE(HWND);
KES_DECLARE_HANDLE(HKEY);
KES_DECLARE_HANDLE(HDC);
KES_DECLARE_HANDLE(HFONT);
KES_DECLARE_HANDLE(HPALETTE);
KES_DECLARE_HANDLE(HBITMAP);
KES_DECLARE_HANDLE(HBRUSH);
KES_DECLARE_HANDLE(HICON);
KES_DECLARE_HANDLE(HMENU);
KES_DECLARE_HANDLE(HRSRC);
KES_DECLARE_HANDLE(HMONITOR);
#undef KES_DECLARE_HANDLE
typedef HINSTANCE HMODULE;
typedef void* HGLOBAL;
typedef void* HGDIOBJ;

#define TRUE 1
#define FALSE 0

#define MAX_PATH 260

#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))

#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xffff))
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xffff))
#define MAKELONG(a, b) \
    (static_cast<LONG>(static_cast<WORD>(a) | (static_cast<DWORD>(static_cast<WORD>(b)) << 16)))

// Integer resource names: the id travels in the low 16 bits of the pointer.
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define IS_INTRESOURCE(p) ((reinterpret_cast<ULONG_PTR>(p) >> 16) == 0)

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

struct POINT {
    LONG x;
    LONG y;
};

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef RECT* LPRECT;
