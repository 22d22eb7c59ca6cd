// Shell: starting programs and opening documents, and the folder browser.
#pragma once

#include "KesUser32.h"

#define SW_SHOWNORMAL 1

// Failures of ShellExecuteA, returned in place of an instance handle.
#define SE_ERR_FNF 2
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_NOASSOC 31

// Returns a value above 32 on success (an instance handle as Windows gives it).
// "rundll32.exe" with "desk.cpl,InstallScreenSaver NAME" makes NAME the current
// screensaver; any other file is opened by the host program named in the
// environment variable KES_OPEN_WITH, started as KES_OPEN_WITH HOSTPATH.
HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        INT showCommand);

// ---- COM results
typedef LONG HRESULT;
#define S_OK (static_cast<HRESULT>(0))
#define E_FAIL (static_cast<HRESULT>(0x80004005u))
#define E_INVALIDARG (static_cast<HRESULT>(0x80070057u))
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)

// ---- the folder browser
// An item list names one folder; it comes from SHBrowseForFolderA and is
// freed with the shell's allocator.
struct ITEMIDLIST;
typedef ITEMIDLIST* LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;

typedef int(CALLBACK* BFFCALLBACK)(HWND, UINT, LPARAM, LPARAM);

#define BIF_RETURNONLYFSDIRS 0x00000001u

struct BROWSEINFOA {
    HWND hwndOwner;
    LPCITEMIDLIST pidlRoot;  // the browser always starts at the desktop
    LPSTR pszDisplayName;    // receives the chosen folder's name, MAX_PATH bytes
    LPCSTR lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn;  // not called: the browser has no selection to report
    LPARAM lParam;
    int iImage;
};
typedef BROWSEINFOA* LPBROWSEINFOA;

// Null when the user cancels.
LPITEMIDLIST SHBrowseForFolderA(LPBROWSEINFOA browseInfo);
// path receives MAX_PATH bytes at most; FALSE (and an empty path) for an item
// list that names no file-system folder.
BOOL SHGetPathFromIDListA(LPCITEMIDLIST idList, LPSTR path);

// The shell's allocator. It is one object for the process: AddRef and Release
// count but never free it. Free ignores pointers it did not hand out.
struct IMalloc {
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual void* Alloc(size_t size) = 0;
    virtual void* Realloc(void* block, size_t size) = 0;
    virtual void Free(void* block) = 0;
    virtual size_t GetSize(void* block) = 0;
    virtual int DidAlloc(void* block) = 0;
    virtual void HeapMinimize() = 0;

protected:
    ~IMalloc() = default;
};
typedef IMalloc* LPMALLOC;

HRESULT SHGetMalloc(LPMALLOC* malloc);
