// Resistance factors by the first-order second-moment formula against hand
// computations, and the statistics of measured / predicted.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "torva/load_test.h"

// Worked by hand with the default loads (gamma_D 1.25, gamma_L 1.75,
// lambda_D 1.05, lambda_L 1.15, COV_D 0.1, COV_L 0.2, Q_D/Q_L 2):
//   lambda_R 1.0, COV_R 0.3: numerator 4.25 sqrt(1.05/1.09) = 4.171290,
//     beta 2.33: 3.25 exp(2.33 sqrt(ln 1.1445)) = 7.649379, phi 0.545297;
//     beta 3.0: 3.25 exp(3 x 0.367381) = 9.784202, phi 0.426318.
//   lambda_R 0.9, COV_R 0.45: numerator 0.9 x 4.25 sqrt(1.05/1.2025) = 3.574240,
//     beta 2.33: phi 0.356985; beta 3.0: phi 0.258308.
// Without load uncertainty (all load factors and biases 1, COVs 0, Q_D/Q_L 1):
//   phi = lambda_R / sqrt(1 + COV_R^2) / exp(beta sqrt(ln(1 + COV_R^2))):
//   lambda_R 1.2, COV_R 0.25, beta 2.5: 1.2 / 1.030776 / 1.850701 = 0.629051.
TEST(LoadTestCalibrate, ResistanceFactorByHand) {
    const torva::ReliabilityOptions defaults;
    torva::ReliabilityOptions plain;
    plain.gamma_dead = plain.gamma_live = plain.lambda_dead = plain.lambda_live = 1;
    plain.cov_dead = plain.cov_live = 0;
    plain.dead_to_live = 1;
    struct Case {
        const torva::ReliabilityOptions& o;
        double lambda, cov, beta, phi;
    } cases[] = {
        {defaults, 1.0, 0.3, 2.33, 0.545297}, {defaults, 1.0, 0.3, 3.0, 0.426318},
        {defaults, 0.9, 0.45, 2.33, 0.356985}, {defaults, 0.9, 0.45, 3.0, 0.258308},
        {plain, 1.2, 0.25, 2.5, 0.629051},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(torva::resistance_factor(c.lambda, c.cov, c.beta, c.o), c.phi, 2e-6)
            << c.lambda << " " << c.cov << " " << c.beta;
}

// Ratios 0.8, 1.0, 1.2 (and a test without a value): n 3, mean 1, sample
// standard deviation 0.2, COV 0.2; one ratio gives no spread and no factor.
TEST(LoadTestCalibrate, StatisticsOfTheRatios) {
    torva::ReliabilityOptions o;
    const torva::RatioStatistics s = torva::ratio_statistics({0.8, NAN, 1.0, 1.2}, o);
    EXPECT_EQ(s.n, 3);
    EXPECT_NEAR(s.mean, 1.0, 1e-15);
    EXPECT_NEAR(s.sd, 0.2, 1e-15);
    EXPECT_NEAR(s.cov, 0.2, 1e-15);
    ASSERT_EQ(s.phi.size(), 2u);
    EXPECT_DOUBLE_EQ(s.phi[0], torva::resistance_factor(1.0, s.cov, o.beta[0], o));
    const torva::RatioStatistics one = torva::ratio_statistics({0.9}, o);
    EXPECT_EQ(one.n, 1);
    EXPECT_TRUE(std::isnan(one.sd));
    EXPECT_TRUE(std::isnan(one.phi[0]));
}
