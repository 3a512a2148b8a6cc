#pragma once
// The spectrum of a stretch of audio by a small radix-2 FFT over a Hann
// window, for tests that hear aliases, images and noise floors.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace zeqtest {

class Spectrum {
public:
    // `n` samples (a power of two) from `from` on; fewer samples leave the
    // spectrum empty.
    Spectrum(const std::vector<int16_t>& samples, size_t from, size_t n, double rate) : m_binHz(rate / n)
    {
        if (from + n > samples.size() || n < 2 || (n & (n - 1)) != 0)
            return;
        std::vector<std::complex<double>> a(n);
        for (size_t i = 0; i < n; ++i)
            a[i] = samples[from + i] * (0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / n));
        Transform(a);
        // A sine on a bin of amplitude A gives |X| = A n / 4 under the window.
        m_amplitude.resize(n / 2);
        for (size_t k = 0; k < n / 2; ++k)
            m_amplitude[k] = std::abs(a[k]) * 4.0 / static_cast<double>(n);
    }

    bool Empty() const { return m_amplitude.empty(); }

    // The largest amplitude (in sample units) between lo and hi Hz.
    double Peak(double lo, double hi) const
    {
        double best = 0.0;
        for (size_t k = 0; k < m_amplitude.size(); ++k) {
            const double hz = static_cast<double>(k) * m_binHz;
            if (hz >= lo && hz <= hi)
                best = std::max(best, m_amplitude[k]);
        }
        return best;
    }

    // The median amplitude between lo and hi Hz: the noise floor there.
    double Median(double lo, double hi) const
    {
        std::vector<double> band;
        for (size_t k = 0; k < m_amplitude.size(); ++k) {
            const double hz = static_cast<double>(k) * m_binHz;
            if (hz >= lo && hz <= hi)
                band.push_back(m_amplitude[k]);
        }
        if (band.empty())
            return 0.0;
        std::nth_element(band.begin(), band.begin() + static_cast<std::ptrdiff_t>(band.size() / 2), band.end());
        return band[band.size() / 2];
    }

    // Peak(lo, hi) in dB relative to an amplitude.
    double PeakDb(double lo, double hi, double reference) const
    {
        return 20.0 * std::log10(std::max(Peak(lo, hi), 1e-9) / reference);
    }

private:
    static void Transform(std::vector<std::complex<double>>& a)
    {
        const size_t n = a.size();
        for (size_t i = 1, j = 0; i < n; ++i) {
            size_t bit = n >> 1;
            for (; j & bit; bit >>= 1)
                j ^= bit;
            j |= bit;
            if (i < j)
                std::swap(a[i], a[j]);
        }
        for (size_t len = 2; len <= n; len <<= 1) {
            const std::complex<double> step = std::polar(1.0, -2.0 * M_PI / static_cast<double>(len));
            for (size_t i = 0; i < n; i += len) {
                std::complex<double> w = 1.0;
                for (size_t k = 0; k < len / 2; ++k, w *= step) {
                    const std::complex<double> u = a[i + k];
                    const std::complex<double> v = a[i + k + len / 2] * w;
                    a[i + k] = u + v;
                    a[i + k + len / 2] = u - v;
                }
            }
        }
    }

    double m_binHz;
    std::vector<double> m_amplitude;
};

// The amplitude of a sine of `hz` in the samples by a single DFT bin; exact
// when the stretch holds whole periods.
inline double ToneAmplitude(const std::vector<int16_t>& samples, size_t from, size_t n, double rate, double hz)
{
    double re = 0.0;
    double im = 0.0;
    const double step = 2.0 * M_PI * hz / rate;
    for (size_t i = 0; i < n && from + i < samples.size(); ++i) {
        re += samples[from + i] * std::cos(step * static_cast<double>(i));
        im -= samples[from + i] * std::sin(step * static_cast<double>(i));
    }
    return 2.0 * std::sqrt(re * re + im * im) / static_cast<double>(n);
}

} // namespace zeqtest
