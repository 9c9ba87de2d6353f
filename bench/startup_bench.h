#pragma once
#include "bench_runner.h"

#include <functional>
#include <string>

class CDib;

// The program started as a child process under the offscreen platform with
// dib saved as a JPEG file on its command line, timed from the start of the
// process to its first painted frame and to the painted result; against a
// child that only decodes the same file. Prints "startup <label> to first
// paint ..." and "startup <label> to result ...".
void RunStartupBench(const CDib& dib, const std::string& strPictureLabel,
                     const std::function<void(const BenchCase&)>& runCase);
