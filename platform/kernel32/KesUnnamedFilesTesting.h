// For tests only: runs the callers of unnamed files down their other path,
// as on a host whose file systems cannot make them.
#pragma once

// While false, KesCreateUnnamedFile fails with ERROR_NOT_SUPPORTED.
void KesAllowUnnamedFiles(bool allowed);
