// The line every tool prints for --version.
#pragma once

// "kespack (kessetup) 1.0" on standard output.
void KesPrintVersion(const char* tool);
