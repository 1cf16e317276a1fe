#pragma once

#include "net/link/motion_channel.h"

namespace brindlepot::app {

// One pointer-motion sample of the peer, as a MouseMotion message or a real-time datagram
// carries it: the targets are running sums since the peer's crossing began (before the motion
// scale), the stamps the peer's wall clock (sent_at_us 0 when unknown).
using net::MotionSample;

}  // namespace brindlepot::app
