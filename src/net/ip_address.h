#pragma once

// The peer link's address checks and error texts use the socket layer's IpAddress. Two classes of
// one name in brindlepot::net could never meet in one translation unit nor link into one program.
#include "net/sockets/ip_address.h"
