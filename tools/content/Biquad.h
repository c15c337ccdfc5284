#pragma once
// A stereo second-order filter (RBJ cookbook low/high/band pass) whose cutoff may move.
namespace vz::tools {

class Biquad {
public:
    enum class Kind { LowPass, HighPass, BandPass };

    Biquad(Kind kind, double q) : kind_(kind), q_(q) {}
    void setCutoff(double hz);
    // One stereo frame, in place.
    void process(float& left, float& right);
    // One sample of a mono signal (the left state), for analysis of a mono sum.
    float processMono(float x) {
        const double y = b0_ * x + z1_[0];
        z1_[0] = b1_ * x - a1_ * y + z2_[0];
        z2_[0] = b2_ * x - a2_ * y;
        return static_cast<float>(y);
    }

private:
    Kind kind_;
    double q_;
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double z1_[2] = {0, 0};
    double z2_[2] = {0, 0};
};

}  // namespace vz::tools
