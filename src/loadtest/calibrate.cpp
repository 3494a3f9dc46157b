// Resistance factors from the statistics of measured / predicted, by the
// first-order second-moment method (lognormal resistance and loads).
#include <cmath>
#include <limits>

#include "torva/load_test.h"

namespace torva {

double resistance_factor(double lambda_r, double cov_r, double beta, const ReliabilityOptions& o) {
    const double q = o.dead_to_live;
    const double loads = 1 + o.cov_dead * o.cov_dead + o.cov_live * o.cov_live;
    const double resistance = 1 + cov_r * cov_r;
    const double numerator = lambda_r * (o.gamma_dead * q + o.gamma_live) * std::sqrt(loads / resistance);
    const double denominator = (o.lambda_dead * q + o.lambda_live) * std::exp(beta * std::sqrt(std::log(resistance * loads)));
    return numerator / denominator;
}

RatioStatistics ratio_statistics(const std::vector<double>& ratios, const ReliabilityOptions& o) {
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    RatioStatistics s;
    double sum = 0;
    for (double x : ratios)
        if (std::isfinite(x)) {
            ++s.n;
            sum += x;
        }
    s.mean = s.n > 0 ? sum / s.n : NaN;
    double ss = 0;
    for (double x : ratios)
        if (std::isfinite(x)) ss += (x - s.mean) * (x - s.mean);
    // The sample standard deviation: the ratios are a sample of the method's bias.
    s.sd = s.n > 1 ? std::sqrt(ss / (s.n - 1)) : NaN;
    s.cov = s.n > 1 ? s.sd / s.mean : NaN;
    for (double b : o.beta) s.phi.push_back(s.n > 1 ? resistance_factor(s.mean, s.cov, b, o) : NaN);
    return s;
}

}  // namespace torva
