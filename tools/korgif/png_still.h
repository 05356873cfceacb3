#pragma once
// A still picture of the screen as a 16-colour PNG.
#include <vector>

#include "viewer/gif/frame.h"

namespace korgif {

using kor::gif::Frame;

// The whole file, every screen pixel `scale` x `scale` pixels large.
std::vector<unsigned char> EncodePng(const Frame& f, int scale);

}  // namespace korgif
