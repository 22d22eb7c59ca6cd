#include "KesXLibraries.h"

#ifdef KES_X_LOADED_LATE

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <mutex>

namespace {

// A name is looked up in each in turn; each brings the ones it needs.
constexpr const char* kLibraries[] = {"libX11.so.6",    "libXext.so.6",     "libXrender.so.1",
                                      "libXfixes.so.3", "libXinerama.so.1", "libXcursor.so.1"};
void* gHandles[std::size(kLibraries)] = {};
std::once_flag gLoading;
bool gLoaded = false;
std::string gWhy;

void Load() {
    for (size_t i = 0; i < std::size(kLibraries); ++i) {
        gHandles[i] = dlopen(kLibraries[i], RTLD_NOW | RTLD_LOCAL);
        if (!gHandles[i]) {
            const char* error = dlerror();
            gWhy =
                std::string("the X libraries cannot be loaded: ") + (error ? error : kLibraries[i]);
            return;
        }
    }
    gLoaded = true;
}

}  // namespace

bool KesLoadXLibraries(std::string& why) {
    std::call_once(gLoading, Load);
    why = gWhy;
    return gLoaded;
}

extern "C" {

// Where the stub of one X function jumps: to the resolver until the first
// call has found the function.
struct KesXSlot {
    void (*target)();
    const char* name;
};

void kes_x_resolve_thunk();

// Called by the resolver with the slot of the stub that was called; nothing
// but the program's end can follow a function that is not there.
__attribute__((used, visibility("hidden"))) void (*KesResolveXFunction(KesXSlot* slot))() {
    std::string why;
    if (!KesLoadXLibraries(why)) {
        std::fprintf(stderr, "kessetup: %s\n", why.c_str());
        std::abort();
    }
    for (void* handle : gHandles) {
        if (void* found = dlsym(handle, slot->name)) {
            const auto target = reinterpret_cast<void (*)()>(found);
            __atomic_store_n(&slot->target, target, __ATOMIC_RELEASE);
            return target;
        }
    }
    std::fprintf(stderr, "kessetup: the X libraries have no %s\n", slot->name);
    std::abort();
}

}  // extern "C"

// The resolver keeps every register an argument may be in (and %al, the
// vector register count of a variadic call), asks for the function, and
// jumps to it as if it had been called in the first place.
asm(R"(
    .pushsection .text.kes_x_resolve_thunk,"ax",@progbits
    .globl kes_x_resolve_thunk
    .hidden kes_x_resolve_thunk
    .type kes_x_resolve_thunk, @function
kes_x_resolve_thunk:
    endbr64
    pushq %rbp
    movq %rsp, %rbp
    pushq %rdi
    pushq %rsi
    pushq %rdx
    pushq %rcx
    pushq %r8
    pushq %r9
    pushq %rax
    pushq %r11
    subq $128, %rsp
    movdqu %xmm0, 0(%rsp)
    movdqu %xmm1, 16(%rsp)
    movdqu %xmm2, 32(%rsp)
    movdqu %xmm3, 48(%rsp)
    movdqu %xmm4, 64(%rsp)
    movdqu %xmm5, 80(%rsp)
    movdqu %xmm6, 96(%rsp)
    movdqu %xmm7, 112(%rsp)
    movq %r11, %rdi
    call KesResolveXFunction
    movq %rax, %r11
    movdqu 0(%rsp), %xmm0
    movdqu 16(%rsp), %xmm1
    movdqu 32(%rsp), %xmm2
    movdqu 48(%rsp), %xmm3
    movdqu 64(%rsp), %xmm4
    movdqu 80(%rsp), %xmm5
    movdqu 96(%rsp), %xmm6
    movdqu 112(%rsp), %xmm7
    addq $136, %rsp
    popq %rax
    popq %r9
    popq %r8
    popq %rcx
    popq %rdx
    popq %rsi
    popq %rdi
    popq %rbp
    jmpq *%r11
    .size kes_x_resolve_thunk, .-kes_x_resolve_thunk
    .popsection
)");

// The stub of one X function: its slot's address in %r11, a jump through it.
// clang-format off
#define KES_X_FUNCTION(name)                                                   \
    extern "C" {                                                               \
    __attribute__((visibility("hidden")))                                      \
    KesXSlot kes_x_slot_##name = {&kes_x_resolve_thunk, #name};                \
    }                                                                          \
    asm(".pushsection .text.kes_x_stub_" #name ",\"ax\",@progbits\n"          \
        ".globl " #name "\n"                                                   \
        ".type " #name ", @function\n"                                         \
        #name ":\n"                                                            \
        "    endbr64\n"                                                        \
        "    leaq kes_x_slot_" #name "(%rip), %r11\n"                          \
        "    jmpq *(%r11)\n"                                                   \
        ".size " #name ", .-" #name "\n"                                       \
        ".popsection\n");
// clang-format on
#include "KesXFunctions.inc"

#else

bool KesLoadXLibraries(std::string& why) {
    why.clear();
    return true;
}

#endif
