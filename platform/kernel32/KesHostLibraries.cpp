// Optional libraries of the host, loaded at run time: the program needs none
// of them to start.
#include <dlfcn.h>

#include "KesKernel32.h"

void* KesLoadHostLibrary(const char* fileName) {
    return fileName ? dlopen(fileName, RTLD_NOW | RTLD_LOCAL) : nullptr;
}

void* KesHostLibraryFunction(void* library, const char* name) {
    return library && name ? dlsym(library, name) : nullptr;
}
