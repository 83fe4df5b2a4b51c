#include "listen/Fft.h"

#include <algorithm>
#include <fftw3.h>
#include <mutex>

namespace {

// FFTW's planner keeps global state: plans are made and destroyed one at a time.
std::mutex &plannerLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

RealFft::RealFft(int size)
    : m_size(size), m_input(fftwf_alloc_real(size_t(size))),
      m_output(reinterpret_cast<std::complex<float> *>(fftwf_alloc_complex(size_t(size / 2 + 1))))
{
    std::fill(m_input, m_input + size, 0.0f);
    const std::lock_guard<std::mutex> locked(plannerLock());
    // FFTW_ESTIMATE plans without timing trial runs, so every run transforms alike.
    m_plan = fftwf_plan_dft_r2c_1d(size, m_input, reinterpret_cast<fftwf_complex *>(m_output),
                                   FFTW_ESTIMATE);
}

RealFft::~RealFft()
{
    {
        const std::lock_guard<std::mutex> locked(plannerLock());
        fftwf_destroy_plan(m_plan);
    }
    fftwf_free(m_input);
    fftwf_free(m_output);
}

const std::complex<float> *RealFft::transform()
{
    fftwf_execute(m_plan);
    return m_output;
}
