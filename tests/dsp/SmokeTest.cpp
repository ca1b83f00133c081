#include <gtest/gtest.h>
#include <Eigen/Core>

TEST (Build, EigenStereoFrameArithmetic)
{
    Eigen::Array<float, 2, 1> a (1.0f, 2.0f);
    EXPECT_FLOAT_EQ ((a * 2.0f)(1), 4.0f);
}
