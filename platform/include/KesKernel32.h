// Kernel services: files, directories, temporary names, modules and their
// resources, synchronisation, debugger output, and the text formatting and
// string-table calls that go with them.
#pragma once

#include <cstdarg>

#include "KesWin32Types.h"

// ---- the program's entry, called by the process entry (platform/entry) with
// the main module, no previous instance, the command line and SW_SHOWNORMAL
int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

// ---- errors
DWORD GetLastError();
void SetLastError(DWORD error);

#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_HANDLE_EOF 38L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_BUFFER_OVERFLOW 111L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_DIRECTORY 267L
#define ERROR_DIR_NOT_EMPTY 145L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_MORE_DATA 234L
#define ERROR_NEGATIVE_SEEK 131L
#define ERROR_DISK_FULL 112L
#define ERROR_RESOURCE_NOT_FOUND 1814L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_NOT_SAME_DEVICE 17L
#define ERROR_BAD_EXE_FORMAT 193L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_NOT_OWNER 288L
#define ERROR_CANCELLED 1223L
#define ERROR_NOT_SUPPORTED 50L

// ---- files
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u

#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u

#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu

HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                   LPSECURITY_ATTRIBUTES securityAttributes, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE templateFile);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPVOID overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
               LPVOID overlapped);
DWORD SetFilePointer(HANDLE file, LONG distanceToMove, PLONG distanceToMoveHigh, DWORD moveMethod);
BOOL CloseHandle(HANDLE object);
BOOL DeleteFileA(LPCSTR fileName);
BOOL CopyFileA(LPCSTR existingFileName, LPCSTR newFileName, BOOL failIfExists);
// Renames a file within one drive. With MOVEFILE_REPLACE_EXISTING an existing
// target is replaced in one step, unless it is read-only or a directory.
#define MOVEFILE_REPLACE_EXISTING 0x00000001u
BOOL MoveFileExA(LPCSTR existingFileName, LPCSTR newFileName, DWORD flags);
DWORD GetFileAttributesA(LPCSTR fileName);
BOOL SetFileAttributesA(LPCSTR fileName, DWORD attributes);
// Sets the last-write time of a file open for writing from a local date and
// time (as a ZIP entry carries one).
BOOL KesSetHandleLocalTime(HANDLE file, WORD year, WORD month, WORD day, WORD hour, WORD minute,
                           WORD second);
DWORD GetShortPathNameA(LPCSTR longPath, LPSTR shortPath, DWORD bufferLength);
// True when the one name (no separators) is an 8.3 name as it stands: in a
// path, GetShortPathNameA keeps it as written, whatever else the folder holds.
BOOL KesIsShortName(LPCSTR name);

enum GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard, GetFileExMaxInfoLevel };
struct WIN32_FILE_ATTRIBUTE_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
};
// The attributes, times and size of a file or folder (WIN32_FILE_ATTRIBUTE_DATA).
BOOL GetFileAttributesExA(LPCSTR fileName, GET_FILEEX_INFO_LEVELS infoLevel,
                          LPVOID fileInformation);

// ---- claims: files and folders marked as in use
// A claim is an advisory mark that every process of the machine sees. It ends
// when its handle is closed with CloseHandle, or when the process ends, however
// it ends: a claim-free temporary file was left by a run that is gone.
// Claims the file or folder at path. The claim's handle, or
// INVALID_HANDLE_VALUE with ERROR_SHARING_VIOLATION when a live claim holds
// it, ERROR_FILE_NOT_FOUND when it was removed (or replaced) meanwhile, or
// the error of the lookup.
HANDLE KesClaimPath(LPCSTR path);
// Claims the file open under the handle, for as long as the claim's handle
// stays open (closing the file does not end it); ERROR_FILE_NOT_FOUND when the
// file was removed meanwhile.
HANDLE KesClaimOpenFile(HANDLE file);

// ---- unnamed files
// A new file in folder that has no name yet, open for writing: no other
// process sees it, and if the process ends before it is named nothing is
// left. ERROR_NOT_SUPPORTED where the host's file system cannot make one.
HANDLE KesCreateUnnamedFile(LPCSTR folder);
// Gives the file open under the handle a name, in one step. An entry of that
// name (in any letter case) is never replaced: ERROR_ALREADY_EXISTS.
BOOL KesNameUnnamedFile(HANDLE file, LPCSTR fileName);

// ---- directories and temporary names
// The host drive (see KesMachine.h) takes no writes: making, changing,
// renaming or removing anything on it fails with ERROR_ACCESS_DENIED, as on a
// write-protected disk.
BOOL CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES securityAttributes);
BOOL RemoveDirectoryA(LPCSTR pathName);
// The process starts in C:\ unless its entry sets the folder it was started in.
BOOL SetCurrentDirectoryA(LPCSTR pathName);
DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer);
// The full, normalised form of a path against the current directory (a host
// path becomes its Windows form); a final separator is kept. filePart, when
// given, receives where the last name starts in buffer (null when the path
// ends in a separator). Nothing need exist.
DWORD GetFullPathNameA(LPCSTR fileName, DWORD bufferLength, LPSTR buffer, LPSTR* filePart);
DWORD GetTempPathA(DWORD bufferLength, LPSTR buffer);
// The kind of the drive a path starts with ("D:\", "D:" or any path on it;
// the current directory's drive without one): DRIVE_NO_ROOT_DIR when the
// machine has no such drive (or its folder is gone), DRIVE_CDROM for a drive
// that takes no writes (the host drive, a folder the host does not let us
// write), DRIVE_FIXED otherwise.
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_CDROM = 5;
UINT GetDriveTypeA(LPCSTR rootPathName);
UINT GetTempFileNameA(LPCSTR pathName, LPCSTR prefixString, UINT unique, LPSTR tempFileName);
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);
UINT GetSystemDirectoryA(LPSTR buffer, UINT size);

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
};
typedef WIN32_FIND_DATAA* LPWIN32_FIND_DATAA;

HANDLE FindFirstFileA(LPCSTR fileName, LPWIN32_FIND_DATAA findFileData);
BOOL FindNextFileA(HANDLE findFile, LPWIN32_FIND_DATAA findFileData);
BOOL FindClose(HANDLE findFile);

// ---- modules and resources
#define RT_BITMAP MAKEINTRESOURCEA(2)
#define RT_DIALOG MAKEINTRESOURCEA(5)
#define RT_STRING MAKEINTRESOURCEA(6)

// One resource linked into a module, as a resource compiler would place it.
// Strings: one entry per string id, the text in Windows-1252 without terminator.
// Bitmaps: the DIB as stored in a .bmp file without its 14-byte file header.
// Dialogs: a KesDialogTemplate (see KesUser32.h); size is its sizeof.
struct KesResource {
    WORD type;  // RT_* number
    WORD id;
    const void* data;
    DWORD size;
};

// Links a table of resources into the main module. The program does this once,
// from a static initialiser of its resource file, before WinMain runs.
void KesRegisterModuleResources(const KesResource* resources, size_t count);

HMODULE GetModuleHandleA(LPCSTR moduleName);  // null: the main module
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL resourceData);
DWORD SizeofResource(HMODULE module, HRSRC resource);
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax);

// ---- host libraries
// A shared library of the host by its file name ("libisal.so.2"), for work
// the program can also do without it: null when it is not installed.
void* KesLoadHostLibrary(const char* fileName);
// A function of a library KesLoadHostLibrary loaded; null when it has none by that name.
void* KesHostLibraryFunction(void* library, const char* name);

// ---- synchronisation and threads
struct CRITICAL_SECTION {
    void* impl;
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;
void InitializeCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);
DWORD GetCurrentThreadId();

// Mutexes. A named one is one object for every process of the machine (the
// system's global namespace); ownership belongs to a thread and may be taken
// again by it, once more for each release. ERROR_ALREADY_EXISTS tells that
// this process had the name open already.
#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u  // taken over from an owner that ended without releasing it
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES securityAttributes, BOOL initialOwner, LPCSTR name);
BOOL ReleaseMutex(HANDLE mutex);
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// While a call of the platform waits for something that another process
// holds (the registry store, a named mutex), it calls the thread's wait
// procedure about every 50 ms with what it waits for and how long it has
// waited; once it has called, it calls once more with a null reason when the
// wait is over. The procedure may let the thread's messages through. FALSE
// gives the wait up, and the call fails as if it had run out of time.
// Without a procedure the registry waits up to 30 s.
typedef BOOL (*KESWAITPROC)(LPCSTR reason, DWORD waitedMs, LPVOID context);
// Sets the calling thread's wait procedure (null for none); returns the
// previous one, and its context through previousContext when not null.
KESWAITPROC KesSetWaitProc(KESWAITPROC proc, LPVOID context, LPVOID* previousContext);

// ---- debugger output: nowhere unless KES_DEBUG_OUTPUT asks for standard error
void OutputDebugStringA(LPCSTR outputString);

// ---- formatting (integer and string conversions only, no floating point;
// output limited to 1024 characters including the terminator)
int wsprintfA(LPSTR buffer, LPCSTR format, ...);
int wvsprintfA(LPSTR buffer, LPCSTR format, va_list arguments);
