#pragma once
// In-place radix-2 FFT (the size must be a power of two), for the spectra the analysis reports.
#include <complex>
#include <vector>

namespace vz::tools {

class Fft {
public:
    static void transform(std::vector<std::complex<double>>& a);
};

}  // namespace vz::tools
