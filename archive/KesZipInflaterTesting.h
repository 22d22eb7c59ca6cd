// Test hook of the entry decoder.
#pragma once

// Lets the decoders made from now on use ISA-L when it is there (the
// default), or keeps them to zlib, so that tests can run both.
void KesZipAllowIsal(bool allowed);
